// Loading the text table from the language database: the texts of both
// languages, the version check, the three queries and every failure with
// its messages in their order.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JetTestFiles.h"
#include "texts/LanguageDatabase.h"
#include "texts/LanguageTexts.h"

namespace {

using jet_test::SourceContent;
using jet_test::Write;

// The loader is handed bytes, not this file. The path only appears in messages, which the checks
// below look for.
const std::wstring kPath = L"C:\\Programme\\Lumidor\\LANGUAGE.DAT";

std::wstring W(std::u16string_view s) { return jet::Utf16ToWide(s); }
// Goes from wide to UTF-16 to UTF-8 so that assertion output shows readable text.
std::string Narrow(const std::wstring& s) { return jet::Utf16ToUtf8(jet::WideToUtf16(s)); }

LanguageLoadResult Load(TextTable& table, std::vector<uint8_t> file, const std::wstring& language)
{
    return LoadLanguageTextsFromBytes(table, std::move(file), kPath, language);
}

std::vector<LanguageMessage> Messages(std::initializer_list<std::pair<MessageBoxKind, std::wstring>> list)
{
    std::vector<LanguageMessage> out;
    for (const auto& [box, text] : list) out.push_back({box, text});
    return out;
}

void ExpectMessages(const LanguageLoadResult& r, const std::vector<LanguageMessage>& expected)
{
    // Asserting the count first keeps the loop from reading past the actual messages. Texts are
    // then compared in order as UTF-8.
    ASSERT_EQ(r.messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.messages[i].box, expected[i].box) << "message " << i;
        EXPECT_EQ(Narrow(r.messages[i].text), Narrow(expected[i].text)) << "message " << i;
    }
}

// One Standard message that contains every given phrase.
void ExpectDatabaseError(const LanguageLoadResult& r, std::initializer_list<std::string> phrases)
{
    EXPECT_EQ(r.result, -1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].box, MessageBoxKind::Standard);
    const std::string text = Narrow(r.messages[0].text);
    for (const std::string& p : phrases) EXPECT_NE(text.find(p), std::string::npos) << "'" << p << "' in: " << text;
}

void ExpectDefaults(const TextTable& t)
{
    // A freshly built table holds the built-in defaults, so equality for every known number shows
    // that a failed load changed nothing.
    const TextTable defaults;
    for (int n : kTextNumbers) EXPECT_EQ(t.Get(n), defaults.Get(n)) << "text " << n;
}

TEST(TextTable, BuiltInDefaults)
{
    const TextTable t;
    EXPECT_EQ(t.Get(1), L"Ja");
    EXPECT_EQ(t.Get(2), L"Nein");
    EXPECT_EQ(t.Get(3), L"OK");
    EXPECT_EQ(t.Get(4), L"Abbrechen");
    EXPECT_EQ(t.Get(2004), L"Verzeichnis '%s' ist ung\u00fcltig!");
    EXPECT_EQ(t.Get(2005), L"Sprachversion konnte nicht gelesen werden!");
    EXPECT_EQ(t.Get(2010), L"Datei '%s' ist nicht kompatibel!");
    EXPECT_EQ(t.Get(2020), L"Could not create Directory '%s'!");
    EXPECT_EQ(t.RegistryText(), L"Registry '%s' konnte nicht ge\u00f6ffnet werden");
    // Only these eight numbers have built-in texts; every other known number must start empty.
    const std::set<int> withDefault = {1, 2, 3, 4, 2004, 2005, 2010, 2020};
    for (int n : kTextNumbers) {
        if (!withDefault.count(n)) {
            EXPECT_TRUE(t.Get(n).empty()) << "text " << n;
        }
    }
    // 17 is not a known number: Get returns an empty text and Slot returns nullptr, while a known
    // number such as 2016 has a slot.
    EXPECT_TRUE(t.Get(17).empty()) << "no slot for 17";
    TextTable writable;
    EXPECT_EQ(writable.Slot(17), nullptr);
    EXPECT_NE(writable.Slot(2016), nullptr);
}

// The build's LANGUAGE.DAT gives, in both languages, exactly the texts of
// the sources, all 70 present and not empty.
TEST(LanguageTexts, BothLanguagesFromTheBuiltDatabase)
{
    for (const char* source : {"deutsch.txt", "english.txt"}) {
        const LanguageSource s = jet_test::Source(source);
        // The source must give every known number and no unknown one before the comparison below
        // means anything.
        EXPECT_TRUE(MissingTextNumbers(s).empty()) << source;
        EXPECT_TRUE(UnknownTextNumbers(s).empty()) << source;
        TextTable table;
        const LanguageLoadResult r = Load(table, jet_test::BuiltLanguageDatabase(), W(s.language));
        // On failure, the first message is appended to the assertion output.
        ASSERT_EQ(r.result, 0) << source << (r.messages.empty() ? "" : ": " + Narrow(r.messages[0].text));
        EXPECT_TRUE(r.messages.empty());
        for (const auto& [number, text] : s.texts) {
            EXPECT_EQ(table.Get(number), W(text)) << source << " text " << number;
            EXPECT_FALSE(table.Get(number).empty()) << source << " text " << number;
        }
    }
}

TEST(LanguageTexts, TextsForThePlacesThatShowThem)
{
    TextTable de;
    TextTable en;
    ASSERT_EQ(Load(de, jet_test::BuiltLanguageDatabase(), L"deutsch").result, 0);
    ASSERT_EQ(Load(en, jet_test::BuiltLanguageDatabase(), L"english").result, 0);
    // Quit question and its buttons; the message box buttons are 1 and 2.
    EXPECT_EQ(de.Get(2014), L"Lumidor beenden?");
    EXPECT_EQ(en.Get(2014), L"Quit Lumidor?");
    EXPECT_EQ(en.Get(1), L"Yes");
    EXPECT_EQ(en.Get(2), L"No");
    // Umlauts arrive unchanged.
    EXPECT_EQ(de.Get(20), L"\u00dcbernehmen");
    EXPECT_EQ(de.Get(24), L"Vergr\u00f6\u00dferung");
    // Units after "%.1f" and "%d".
    EXPECT_EQ(FormatText(L"%s %s", {L"1.5", en.Get(12)}), L"1.5 s");
    EXPECT_EQ(FormatText(L"%d %s", {12, de.Get(13)}), L"12 Pixel");
}

// Where the program formats a text, both languages carry the same
// placeholders; nowhere else is there a '%'.
TEST(LanguageTexts, PlaceholdersWhereTheProgramFormats)
{
    // Only these numbers must carry exactly one '%', and it must be part of a "%s". Every other
    // text must have none.
    const std::set<int> formattedWithOneString = {2000, 2001, 2003, 2004, 2006, 2010, 2020, 2021};
    for (const char* source : {"deutsch.txt", "english.txt"}) {
        for (const auto& [number, text] : jet_test::Source(source).texts) {
            const std::wstring t = W(text);
            const size_t percents = static_cast<size_t>(std::count(t.begin(), t.end(), L'%'));
            if (formattedWithOneString.count(number)) {
                EXPECT_EQ(percents, 1u) << source << " text " << number;
                EXPECT_NE(t.find(L"%s"), std::wstring::npos) << source << " text " << number;
            } else {
                EXPECT_EQ(percents, 0u) << source << " text " << number;
            }
        }
    }
}

TEST(LanguageTexts, RowsInAnyOrderGiveTheSameTable)
{
    LanguageDatabaseContent content = SourceContent();
    TextTable inOrder;
    ASSERT_EQ(Load(inOrder, Write(content), L"deutsch").result, 0);

    // A fixed seed makes the shuffles the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        LanguageDatabaseContent shuffled = SourceContent();
        for (LanguageSource& l : shuffled.languages) {
            // Round 0 reverses the rows, and rounds 1 and 2 shuffle them; round 2 also puts
            // English before German. Each result must equal the in-order load, so lookups go by
            // number, not by row position.
            if (round == 0) {
                std::reverse(l.texts.begin(), l.texts.end());
            } else {
                std::shuffle(l.texts.begin(), l.texts.end(), random);
            }
        }
        // English rows before German ones, too.
        if (round == 2) std::swap(shuffled.languages[0], shuffled.languages[1]);
        TextTable table;
        const LanguageLoadResult r = Load(table, Write(shuffled), L"deutsch");
        ASSERT_EQ(r.result, 0) << "round " << round;
        for (int n : kTextNumbers) EXPECT_EQ(table.Get(n), inOrder.Get(n)) << "round " << round << " text " << n;
    }
}

TEST(LanguageTexts, MissingLastNumberFailsAfterAllOthersWereRead)
{
    LanguageDatabaseContent content = SourceContent();
    auto& texts = content.languages[0].texts;
    // Removes text 2021 from the first language in the source content, which is German.
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == 2021; }),
                texts.end());
    TextTable table;
    const LanguageLoadResult r = Load(table, Write(content), L"deutsch");
    EXPECT_EQ(r.result, -1);
    ExpectMessages(r, Messages({{MessageBoxKind::Standard, L"Index 2021 in LANGUAGE.DAT not found!"}}));
    // Every text present was filled before the load stopped at the missing number.
    for (const auto& [number, text] : content.languages[0].texts) {
        EXPECT_EQ(table.Get(number), W(text)) << "text " << number;
    }
    // The slot stays empty because 2021 has no built-in text to fall back to.
    EXPECT_EQ(table.Get(2021), L"") << "has no default";
}

TEST(LanguageTexts, MissingNumberStopsTheLoadThere)
{
    LanguageDatabaseContent content = SourceContent();
    // Removes text 1000 from the second language, English.
    auto& texts = content.languages[1].texts;
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const auto& t) { return t.first == 1000; }),
                texts.end());
    TextTable table;
    const LanguageLoadResult r = Load(table, Write(content), L"english");
    EXPECT_EQ(r.result, -1);
    ExpectMessages(r, Messages({{MessageBoxKind::Standard, L"Index 1000 in LANGUAGE.DAT not found!"}}));
    // Texts are filled one number at a time, and filling stops at the first missing one. Text 40
    // came before 1000 and is filled. Text 1001 stays empty, and 2010 keeps its German built-in
    // text.
    EXPECT_EQ(table.Get(40), L"of key action") << "read before 1000";
    EXPECT_TRUE(table.Get(1001).empty()) << "not read after 1000";
    EXPECT_EQ(table.Get(2010), L"Datei '%s' ist nicht kompatibel!") << "not read after 1000";
}

TEST(LanguageTexts, IncompatibleVersionOrApplication)
{
    struct Case {
        std::u16string appName;
        std::u16string version;
        bool accepted;
    };
    // Only the exact application name with version "1.1" passes. "1.10", a trailing blank, an
    // empty version and a lower-case name are all refused.
    const Case cases[] = {
        {u"ZEMTA Lumidor", u"1.1", true},   {u"ZEMTA Lumidor", u"1.10", false}, {u"ZEMTA Lumidor", u"1.2", false},
        {u"ZEMTA Lumidor", u"1.1 ", false}, {u"ZEMTA Lumidor", u"", false},     {u"zemta lumidor", u"1.1", false},
        {u"ZEMTA Quillon", u"1.1", false},  {u"", u"1.1", false},
    };
    for (const Case& c : cases) {
        LanguageDatabaseContent content = SourceContent();
        content.appName = c.appName;
        content.version = c.version;
        TextTable table;
        const LanguageLoadResult r = Load(table, Write(content), L"deutsch");
        const std::string label = jet::Utf16ToUtf8(c.appName) + " / " + jet::Utf16ToUtf8(c.version);
        if (c.accepted) {
            EXPECT_EQ(r.result, 0) << label;
            continue;
        }
        EXPECT_EQ(r.result, -1) << label;
        // A refused version gives one message in the Own box, not the Standard box.
        ExpectMessages(r, Messages({{MessageBoxKind::Own, L"Datei 'LANGUAGE.DAT' ist nicht kompatibel!"}}));
        // The table keeps its defaults, so the version is checked before any text is filled.
        ExpectDefaults(table);
    }
}

TEST(LanguageTexts, NullVersionReadsAsEmptyAndIsIncompatible)
{
    auto tables = LanguageTables(SourceContent());
    // Table 0 is Version, and value 1 of its first row is the version, set to null here. Null
    // reads as an empty version and is refused.
    tables[0].rows[0][1] = std::monostate{};
    TextTable table;
    const LanguageLoadResult r = Load(table, Write(tables, u"8642!"), L"deutsch");
    EXPECT_EQ(r.result, -1);
    ExpectMessages(r, Messages({{MessageBoxKind::Own, L"Datei 'LANGUAGE.DAT' ist nicht kompatibel!"}}));
}

TEST(LanguageTexts, OnlyTheFirstVersionRowCounts)
{
    auto tables = LanguageTables(SourceContent());
    // A second Version row with other values is ignored while the good row comes first. Once
    // swapped to the front, it makes the load fail.
    tables[0].rows.push_back({u"Other", u"9.9", u"x"});
    TextTable table;
    EXPECT_EQ(Load(table, Write(tables, u"8642!"), L"deutsch").result, 0);
    std::swap(tables[0].rows[0], tables[0].rows[1]);
    EXPECT_EQ(Load(table, Write(tables, u"8642!"), L"deutsch").result, -1);
}

TEST(LanguageTexts, LanguageNameIsAValueNotQueryText)
{
    LanguageDatabaseContent content = SourceContent();
    LanguageSource quoted = content.languages[1];
    quoted.language = u"o'zzy \"]; DROP";
    quoted.code = 7;
    content.languages.push_back(quoted);
    const auto file = Write(content);

    TextTable table;
    // The name holds a quote, a double quote and a bracket, yet it must still match its row
    // exactly.
    const LanguageLoadResult r = Load(table, file, L"o'zzy \"]; DROP");
    EXPECT_EQ(r.result, 0) << "an apostrophe is an ordinary character";
    EXPECT_EQ(table.Get(2014), L"Quit Lumidor?");

    // Letter case does not count, as with the database's "=".
    TextTable upper;
    // "DEUTSCH" still matches "deutsch".
    EXPECT_EQ(Load(upper, file, L"DEUTSCH").result, 0);
    EXPECT_EQ(upper.Get(2014), L"Lumidor beenden?");

    // A prefix of a stored name, a quoted expression, an empty name and a trailing blank all match
    // no row. The message names the path, the Languages table and the quoted name, and the table
    // keeps its defaults.
    for (const std::wstring name : {L"o'zzy", L"' OR ''='", L"", L"deutsch "}) {
        TextTable t;
        const LanguageLoadResult miss = Load(t, file, name);
        ExpectDatabaseError(miss, {"'C:\\Programme\\Lumidor\\LANGUAGE.DAT'", "Languages",
                                   "'" + Narrow(name) + "'"});
        ExpectDefaults(t);
    }
}

TEST(LanguageTexts, LanguageWithoutTexts)
{
    LanguageDatabaseContent content = SourceContent();
    // A language row with a code but no Texts rows for it.
    LanguageSource empty;
    empty.language = u"latina";
    empty.code = 9;
    content.languages.push_back(empty);
    TextTable table;
    const LanguageLoadResult r = Load(table, Write(content), L"latina");
    EXPECT_EQ(r.result, -1);
    ExpectMessages(r, Messages({{MessageBoxKind::Standard, L"No words found for current country code!!"}}));
    ExpectDefaults(table);
}

TEST(LanguageTexts, NullTextReadsAsEmptyAndDuplicatesTakeTheFirst)
{
    auto tables = LanguageTables(SourceContent());
    auto& rows = tables[2].rows;
    // Column 0 is the language code and column 1 the text number. Nulling the text of German 2007
    // must read back as an empty text, not as the default.
    for (auto& row : rows) {
        if (std::get<int32_t>(row[0]) == 1 && std::get<int32_t>(row[1]) == 2007) row[2] = std::monostate{};
    }
    // A second German 2014 row added at the end; the first one stays in effect.
    rows.push_back({int32_t{1}, int32_t{2014}, std::u16string(u"zweites Mal")});
    TextTable table;
    const LanguageLoadResult r = Load(table, Write(tables, u"8642!"), L"deutsch");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(table.Get(2007), L"");
    EXPECT_EQ(table.Get(2014), L"Lumidor beenden?");
}

TEST(ReadText, SearchesFromTheFirstRow)
{
    // The row with no ID never matches. The two rows for 5 show that the first match wins.
    const std::vector<TextRow> query = {{5, L"a"}, {std::nullopt, L"null id"}, {3, L"b"}, {5, L"c"}};
    std::vector<LanguageMessage> messages;
    std::wstring slot = L"old";
    EXPECT_EQ(ReadText(slot, query, 5, messages), 0);
    EXPECT_EQ(slot, L"a");
    EXPECT_EQ(ReadText(slot, query, 3, messages), 0);
    EXPECT_EQ(slot, L"b");
    EXPECT_TRUE(messages.empty());
    // A number with no row returns -1, leaves the slot as it was and appends one message.
    EXPECT_EQ(ReadText(slot, query, 7, messages), -1);
    EXPECT_EQ(slot, L"b");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"Index 7 in LANGUAGE.DAT not found!");
}

TEST(LanguageTexts, DatabaseLayerErrors)
{
    using jet::ColumnType;
    // Each call builds fresh tables: 0 Version, 1 Languages, 2 Texts.
    const auto base = [] { return LanguageTables(SourceContent()); };
    struct Case {
        const char* what;
        std::function<void(std::vector<jet::NewTable>&)> change;
        std::u16string password;
        std::vector<std::string> says;
    };
    // A case with no phrases must load. The rest must fail with one Standard message containing
    // the phrases and the path, and must leave the defaults in place.
    const Case cases[] = {
        {"wrong password", [](auto&) {}, u"8642", {"password is wrong"}},
        {"no password is fine", [](auto&) {}, u"", {}},
        {"no Version table", [](auto& t) { t.erase(t.begin()); }, u"8642!", {"has no table 'Version'"}},
        {"no Languages table", [](auto& t) { t.erase(t.begin() + 1); }, u"8642!", {"has no table 'Languages'"}},
        {"no Texts table", [](auto& t) { t.pop_back(); }, u"8642!", {"has no table 'Texts'"}},
        {"Version without rows", [](auto& t) { t[0].rows.clear(); }, u"8642!", {"'Version' has no rows"}},
        {"no DataVersion column", [](auto& t) {
             // The value goes together with its column, since the writer refuses a row whose value
             // count differs from the column count.
             t[0].columns.pop_back();
             t[0].rows[0].pop_back();
         },
         u"8642!", {"table 'Version' has no column 'DataVersion'"}},
        {"no Language-Code in Languages", [](auto& t) { t[1].columns[1].name = u"Code"; }, u"8642!",
         {"table 'Languages' has no column 'Language-Code'"}},
        {"Language-Code as text", [](auto& t) {
             // The column becomes text, and every code becomes the text "1", so the writer accepts
             // the rows while the loader sees no numbers.
             t[1].columns[1] = {u"Language-Code", ColumnType::Text, 10};
             for (auto& row : t[1].rows) row[1] = u"1";
         },
         u"8642!", {"'Language-Code' of table 'Languages' does not hold numbers"}},
        {"language without code", [](auto& t) { t[1].rows[0][1] = std::monostate{}; }, u"8642!",
         {"'deutsch' has no Language-Code"}},
        {"no Language-Code in Texts", [](auto& t) { t[2].columns[0].name = u"Sprache"; }, u"8642!",
         {"table 'Texts' has no column 'Language-Code'"}},
        {"no ID in Texts", [](auto& t) { t[2].columns[1].name = u"Nummer"; }, u"8642!",
         {"table 'Texts' has no column 'ID'"}},
        {"no Text in Texts", [](auto& t) { t[2].columns[2].name = u"Wort"; }, u"8642!",
         {"table 'Texts' has no column 'Text'"}},
    };
    for (const Case& c : cases) {
        auto tables = base();
        c.change(tables);
        TextTable table;
        const LanguageLoadResult r = Load(table, Write(tables, c.password), L"deutsch");
        if (c.says.empty()) {
            EXPECT_EQ(r.result, 0) << c.what;
            continue;
        }
        SCOPED_TRACE(c.what);
        std::vector<std::string> phrases = c.says;
        phrases.push_back("'C:\\Programme\\Lumidor\\LANGUAGE.DAT'");
        EXPECT_EQ(r.result, -1);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].box, MessageBoxKind::Standard);
        for (const std::string& p : phrases) {
            EXPECT_NE(Narrow(r.messages[0].text).find(p), std::string::npos) << Narrow(r.messages[0].text);
        }
        ExpectDefaults(table);
    }
}

TEST(LanguageTexts, EmptyTextsQueryComesBeforeMissingColumns)
{
    auto tables = LanguageTables(SourceContent());
    // With its ID column renamed and no rows, Texts still reports "no words" first, so an empty
    // result is checked before the column names.
    tables[2].columns[1].name = u"Nummer";
    tables[2].rows.clear();
    TextTable table;
    const LanguageLoadResult r = Load(table, Write(tables, u"8642!"), L"deutsch");
    ExpectMessages(r, Messages({{MessageBoxKind::Standard, L"No words found for current country code!!"}}));
}

TEST(LanguageTexts, FromTheProgramFolder)
{
    const std::filesystem::path db(LUMIDOR_LANGUAGE_DB);
    // A separator is appended to the folder, and the loader adds the file name directly to it, as
    // the message checked below shows.
    std::wstring folder = db.parent_path().wstring();
    folder.push_back(std::filesystem::path::preferred_separator);
    TextTable table;
    const LanguageLoadResult r = LoadLanguageTexts(table, folder, L"english");
    ASSERT_EQ(r.result, 0) << (r.messages.empty() ? "" : Narrow(r.messages[0].text));
    EXPECT_EQ(table.Get(5), L"Settings");

    const std::wstring missing = folder + L"no-such-folder/";
    TextTable untouched;
    // A folder that does not exist gives a could-not-be-opened message naming the full file path,
    // and the table keeps its defaults.
    const LanguageLoadResult none = LoadLanguageTexts(untouched, missing, L"english");
    ExpectDatabaseError(none, {"'" + Narrow(missing) + "LANGUAGE.DAT' could not be opened"});
    ExpectDefaults(untouched);
}

TEST(LanguageTexts, ForeignFilesAsTheDatabase)
{
    struct Case {
        const char* file;
        std::string says;
    };
    const Case cases[] = {
        {"testV1997.mdb", "is a Jet 3 (Access 97) database"},
        {"V2003_with-password.mdb", "password is wrong"},
        {"V2003_no-password.mdb", "has no table 'Version'"},
    };
    for (const Case& c : cases) {
        // Skips the whole test if a fixture cannot be loaded.
        LOAD_FIXTURE_OR_SKIP(bytes, c.file);
        TextTable table;
        const LanguageLoadResult r = Load(table, bytes, L"deutsch");
        SCOPED_TRACE(c.file);
        ExpectDatabaseError(r, {c.says, "'C:\\Programme\\Lumidor\\LANGUAGE.DAT'"});
    }
}

TEST(FormatText, OnlyPercentSDAndPercentPercent)
{
    struct Case {
        std::wstring format;
        std::vector<FormatArg> args;
        std::wstring expected;
    };
    // Only %s, %d and %% are replaced. A placeholder with no argument left, an unknown one such as
    // %x or %5d, and a lone '%' at the end stay as written. Unused arguments are dropped.
    const std::vector<Case> cases = {
        {L"Index %d in %s not found!", {2020, L"LANGUAGE.DAT"}, L"Index 2020 in LANGUAGE.DAT not found!"},
        {L"Datei '%s' ist nicht kompatibel!", {L"LANGUAGE.DAT"}, L"Datei 'LANGUAGE.DAT' ist nicht kompatibel!"},
        {L"100%% %s", {L"x"}, L"100% x"},
        {L"%s and %s", {L"one"}, L"one and %s"},
        {L"%x %5d %", {7}, L"%x %5d %"},
        {L"no placeholder", {L"unused"}, L"no placeholder"},
        {L"%d", {-12}, L"-12"},
    };
    for (const Case& c : cases) {
        std::wstring out;
        // The initializer list is spelled out per argument count. The case with 7 has one argument
        // and comes back unchanged.
        switch (c.args.size()) {
        case 1: out = FormatText(c.format, {c.args[0]}); break;
        case 2: out = FormatText(c.format, {c.args[0], c.args[1]}); break;
        default: out = FormatText(c.format, {}); break;
        }
        EXPECT_EQ(out, c.expected) << Narrow(c.format);
    }
}

TEST(LanguageSource, ParsesAndRejects)
{
    // The input has a UTF-8 byte order mark, a comment line, CRLF and LF line ends, a blank line,
    // escapes and a number with an empty text after its tab.
    auto ok = ParseLanguageSource("\xEF\xBB\xBF# comment\r\nLanguage\tdeutsch\r\nLanguage-Code\t1\n\n"
                                  "1\tJa\n2014\tZeile 1\\nZeile 2\\t\\\\\n2015\t\n",
                                  "de.txt");
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_EQ(ok->language, u"deutsch");
    EXPECT_EQ(ok->code, 1);
    ASSERT_EQ(ok->texts.size(), 3u);
    // The source text holds backslash-n, backslash-t and a doubled backslash, which parse to a
    // newline, a tab and one backslash.
    EXPECT_EQ(ok->texts[1].second, u"Zeile 1\nZeile 2\t\\");
    EXPECT_EQ(ok->texts[2].second, u"");

    struct Case {
        const char* content;
        const char* says;
    };
    // Each error names the file and the line it occurred on. The last one has no line, because it
    // is only found once the whole input has been read.
    const Case cases[] = {
        {"Language\tx\nLanguage-Code\t1\n1 Ja\n", "de.txt:3: expected NUMBER<TAB>text"},
        {"Language\tx\nLanguage-Code\t1\n1\tJa\n1\tNein\n", "de.txt:4: text number 1 is given twice"},
        {"Language\tx\nLanguage-Code\teins\n", "de.txt:2: Language-Code must be a whole number"},
        {"Language\tx\nLanguage-Code\t1\nZahl\tJa\n", "de.txt:3: unknown key 'Zahl'"},
        {"Language\tx\nLanguage-Code\t1\n1\tJa\\q\n", "de.txt:3: unknown escape"},
        {"Language\tx\nLanguage-Code\t1\n1\t\xC3\n", "de.txt:3: the text is not valid UTF-8"},
        {"Language-Code\t1\n1\tJa\n", "de.txt: Language and Language-Code must both be given"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseLanguageSource(c.content, "de.txt");
        ASSERT_FALSE(parsed.ok()) << c.says;
        EXPECT_NE(parsed.error().message.find(c.says), std::string::npos) << parsed.error().message;
    }
}

}  // namespace
