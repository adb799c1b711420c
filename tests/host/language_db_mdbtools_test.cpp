// Our Jet files read by an independent reader, Debian's mdbtools: the
// tables are listed and every row exports unchanged, umlauts included.
// Skipped when mdbtools are not installed.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "JetTestFiles.h"
#include "texts/LanguageDatabase.h"

namespace {

// Asks the shell whether both mdb-export and mdb-tables can be found. system returns 0 only when
// both command -v checks succeed.
bool HaveMdbTools() { return std::system("command -v mdb-export >/dev/null 2>&1 && command -v mdb-tables >/dev/null 2>&1") == 0; }

// Skips the calling test with an install hint when the tools are missing; it must be used at the
// start of a test body.
#define SKIP_WITHOUT_MDBTOOLS() \
    if (!HaveMdbTools()) GTEST_SKIP() << "mdbtools (mdb-tables, mdb-export) not installed: apt-get install mdbtools"

std::string Quote(const std::string& s)
{
    std::string q = "'";
    // Wraps the text in single quotes for the shell. Each inner quote becomes '\'', which closes
    // the quote, adds an escaped quote and reopens it. For example, it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Standard output of a command; fails the test when it does not succeed.
std::string RunCommand(const std::string& command)
{
    std::string out;
    // Standard error is discarded, so only the tool's standard output is collected.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose returns the command's exit status. A non-zero status fails the expectation, but the
    // output read so far is still returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Splits on '\n' without keeping it, and a final newline adds no empty line: "a\nb\n" gives
    // {"a", "b"}, and "" gives no lines. A '\r' stays in its line.
    while (start < s.size()) {
        const size_t end = s.find('\n', start);
        lines.push_back(s.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// mdb-export's CSV: comma-separated, text in double quotes with inner quotes
// doubled, numbers bare, null fields empty.
std::vector<std::vector<std::string>> Csv(const std::string& s)
{
    // Starts with one open row. A comma ends a field, and a newline outside quotes ends the row
    // and opens the next. A carriage return outside quotes is dropped, while inside quotes every
    // character, newlines included, is kept.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, so "a""b" gives a"b.
            if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    // Output ending in a newline leaves an empty last row, which is removed. Otherwise the pending
    // field completes it: "x,y\n" gives {{"x","y"}}, and "x,y" gives the same.
    if (!rows.back().empty() || !field.empty()) {
        rows.back().push_back(field);
    } else {
        rows.pop_back();
    }
    return rows;
}

class TempFile {
public:
    // The name joins the process id and a per-process counter, so parallel test processes and
    // repeated instances get different files.
    explicit TempFile(const std::vector<uint8_t>& bytes)
        : m_Path(std::filesystem::temp_directory_path() /
                 ("lumidor-jet-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Count) + ".mdb"))
    {
        std::ofstream out(m_Path, std::ios::binary);
        // The stream closes when the constructor ends, so the whole file is on disk before Path is
        // handed to a tool.
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The file is removed when the object goes out of scope, after the tool has run.
    ~TempFile() { std::filesystem::remove(m_Path); }
    std::string Path() const { return m_Path.string(); }

private:
    // One counter shared by every instance in this process.
    inline static int s_Count = 0;
    std::filesystem::path m_Path;
};

TEST(MdbTools, ListsTheThreeTablesOfLanguageDat)
{
    SKIP_WITHOUT_MDBTOOLS();
    const std::string db = Quote(LUMIDOR_LANGUAGE_DB);
    // mdb-ver names the file format; the file must be reported as JET4.
    EXPECT_EQ(RunCommand("mdb-ver " + db), "JET4\n");
    // -1 lists one table per line; -S adds the system tables, which come first.
    EXPECT_EQ(Lines(RunCommand("mdb-tables -1 " + db)), (std::vector<std::string>{"Version", "Languages", "Texts"}));
    EXPECT_EQ(Lines(RunCommand("mdb-tables -S -1 " + db)),
              (std::vector<std::string>{"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships", "Version",
                                        "Languages", "Texts"}));
}

TEST(MdbTools, ExportsEveryRowOfLanguageDatUnchanged)
{
    SKIP_WITHOUT_MDBTOOLS();
    const std::string db = Quote(LUMIDOR_LANGUAGE_DB);
    // The expected rows come from the text sources the database is built from.
    const auto content = jet_test::SourceContent();

    EXPECT_EQ(Csv(RunCommand("mdb-export " + db + " Version")),
              (std::vector<std::vector<std::string>>{{"AppName", "Version", "DataVersion"},
                                                     {"ZEMTA Lumidor", "1.1", "1.1.0"}}));

    std::vector<std::vector<std::string>> languages = {{"Language", "Language-Code"}};
    std::vector<std::vector<std::string>> texts = {{"Language-Code", "ID", "Text"}};
    for (const LanguageSource& l : content.languages) {
        // Codes and text numbers are expected bare in decimal, as the CSV writes numbers without
        // quotes.
        languages.push_back({jet::Utf16ToUtf8(l.language), std::to_string(l.code)});
        for (const auto& [number, text] : l.texts) {
            texts.push_back({std::to_string(l.code), std::to_string(number), jet::Utf16ToUtf8(text)});
        }
    }
    EXPECT_EQ(Csv(RunCommand("mdb-export " + db + " Languages")), languages);
    const auto exported = Csv(RunCommand("mdb-export " + db + " Texts"));
    ASSERT_EQ(exported.size(), texts.size());
    ASSERT_EQ(texts.size(), 143u) << "71 texts in each language and the header";
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(exported[i], texts[i]) << "row " << i;
}

TEST(MdbTools, ReadsAWrittenFileOfManyPagesAndScripts)
{
    SKIP_WITHOUT_MDBTOOLS();
    jet::NewTable t{u"Wide", {{u"ID", jet::ColumnType::Long, 0}, {u"Text", jet::ColumnType::Text, 255}}, {}};
    const std::u16string samples[] = {u"\u00c4pfel \u00fcber \u00d6l, Stra\u00dfe", u"\u6f22\u5b57", u"\u20ac 5",
                                      u"\u041c\u0438\u0440", u"ab", u""};
    // 1200 rows cycle through the six samples by i % 6, so each script appears 200 times across
    // many pages. A row of nulls follows.
    for (int32_t i = 0; i < 1200; ++i) t.rows.push_back({i, samples[i % 6]});
    t.rows.push_back({std::monostate{}, std::monostate{}});
    // Written with a password, so the test also checks that mdbtools reads a protected file from
    // this writer.
    const TempFile file(jet_test::Write(std::vector<jet::NewTable>{t}, u"8642!"));
    const auto rows = Csv(RunCommand("mdb-export " + Quote(file.Path()) + " Wide"));
    // One header line, 1200 rows and the null row.
    ASSERT_EQ(rows.size(), 1202u);
    for (int32_t i = 0; i < 1200; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i) + 1],
                  (std::vector<std::string>{std::to_string(i), jet::Utf16ToUtf8(samples[i % 6])}))
            << "row " << i;
    }
    // A null cell exports as an empty unquoted field, and Csv drops quotes, so it reads the same
    // as the empty sample text.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"", ""}));
    // mdb-count counts data rows only: 1200 plus the null row.
    EXPECT_EQ(RunCommand("mdb-count " + Quote(file.Path()) + " Wide"), "1201\n");
}

}  // namespace
