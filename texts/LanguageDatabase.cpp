/*
 * Turns the text source files of the languages into the tables of a password-protected jet
 * database. Each source is parsed line by line into a name, a code and numbered texts in file
 * order, and parsing fails at the first bad line with its file and line number. The parsed texts
 * can be compared with kTextNumbers. The parsed sources then become three tables, Version,
 * Languages and Texts, which are written out together.
 */
#include "texts/LanguageDatabase.h"

#include <algorithm>
#include <charconv>

#include "texts/LanguageTexts.h"
#include "texts/jet/JetFormat.h"

namespace {

jet::Error SourceError(const std::string& fileName, size_t line, const std::string& what)
{
    return jet::Error{jet::Errc::Invalid, fileName + ":" + std::to_string(line) + ": " + what + "."};
}

// The whole string must be a number: "12a", "" and values beyond int32_t fail, while a leading
// minus is accepted.
bool ParseNumber(std::string_view s, int32_t& value)
{
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc{} && end == s.data() + s.size();
}

// Resolves \n, \t and \\; false for any other escape.
bool Unescape(std::string_view in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        // A backslash at the very end has nothing to escape and fails.
        if (++i == in.size()) return false;
        switch (in[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

jet::Result<LanguageSource> ParseLanguageSource(std::string_view content, const std::string& fileName)
{
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    LanguageSource source;
    bool haveLanguage = false;
    bool haveCode = false;
    size_t lineNumber = 0;
    while (!content.empty()) {
        // Every line, blank and comment lines included, is counted, so error numbers match the
        // line in an editor.
        ++lineNumber;
        const size_t eol = content.find('\n');
        std::string_view line = content.substr(0, eol);
        content.remove_prefix(eol == std::string_view::npos ? content.size() : eol + 1);
        // Lines ending in CRLF are accepted too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return SourceError(fileName, lineNumber, "expected NUMBER<TAB>text or KEY<TAB>value");
        }
        const std::string_view key = line.substr(0, tab);
        std::string value;
        if (!Unescape(line.substr(tab + 1), value)) {
            return SourceError(fileName, lineNumber, "unknown escape; only \\n, \\t and \\\\ are allowed");
        }
        const std::u16string text = jet::Utf8ToUtf16(value);
        // Converting to UTF-16 and back returns the same bytes only for valid UTF-8, so any
        // difference rejects the line.
        if (jet::Utf16ToUtf8(text) != value) return SourceError(fileName, lineNumber, "the text is not valid UTF-8");
        int32_t number = 0;
        // Keys are tried in this order; a key that is neither name nor number, including an empty
        // one, is rejected.
        if (key == "Language") {
            if (haveLanguage) return SourceError(fileName, lineNumber, "Language is given twice");
            if (text.empty()) return SourceError(fileName, lineNumber, "the language name is empty");
            source.language = text;
            haveLanguage = true;
        } else if (key == "Language-Code") {
            if (haveCode) return SourceError(fileName, lineNumber, "Language-Code is given twice");
            if (!ParseNumber(value, source.code)) {
                return SourceError(fileName, lineNumber, "Language-Code must be a whole number");
            }
            haveCode = true;
        } else if (ParseNumber(key, number)) {
            // Each number is checked against every earlier one, so a repeat fails with its line
            // instead of overwriting.
            const bool duplicate = std::any_of(source.texts.begin(), source.texts.end(),
                                               [&](const auto& t) { return t.first == number; });
            if (duplicate) {
                return SourceError(fileName, lineNumber, "text number " + std::to_string(number) + " is given twice");
            }
            source.texts.emplace_back(number, text);
        } else {
            return SourceError(fileName, lineNumber, "unknown key '" + std::string(key) + "'");
        }
    }
    // A file that has texts but no Language or Language-Code line fails as a whole.
    if (!haveLanguage || !haveCode) {
        return jet::Error{jet::Errc::Invalid, fileName + ": Language and Language-Code must both be given."};
    }
    return source;
}

std::vector<int32_t> MissingTextNumbers(const LanguageSource& source)
{
    std::vector<int32_t> missing;
    // Results follow the order of kTextNumbers, while UnknownTextNumbers reports in file order.
    for (int n : kTextNumbers) {
        const bool present =
            std::any_of(source.texts.begin(), source.texts.end(), [&](const auto& t) { return t.first == n; });
        if (!present) missing.push_back(n);
    }
    return missing;
}

std::vector<int32_t> UnknownTextNumbers(const LanguageSource& source)
{
    std::vector<int32_t> unknown;
    for (const auto& t : source.texts) {
        if (std::find(kTextNumbers.begin(), kTextNumbers.end(), t.first) == kTextNumbers.end()) {
            unknown.push_back(t.first);
        }
    }
    return unknown;
}

std::vector<jet::NewTable> LanguageTables(const LanguageDatabaseContent& content)
{
    using jet::ColumnType;
    // The Version table has one row, made from the content's app name, version and data version.
    jet::NewTable version{u"Version",
                          {{u"AppName", ColumnType::Text, 50},
                           {u"Version", ColumnType::Text, 20},
                           {u"DataVersion", ColumnType::Text, 20}},
                          {{content.appName, content.version, content.dataVersion}}};
    jet::NewTable languages{u"Languages",
                            {{u"Language", ColumnType::Text, 50}, {u"Language-Code", ColumnType::Long, 0}},
                            {}};
    jet::NewTable texts{
        u"Texts",
        {{u"Language-Code", ColumnType::Long, 0}, {u"ID", ColumnType::Long, 0}, {u"Text", ColumnType::Text, 255}},
        {}};
    // Each language adds one Languages row and, for each of its texts, one Texts row keyed by its
    // code and number.
    for (const LanguageSource& l : content.languages) {
        languages.rows.push_back({l.language, l.code});
        for (const auto& [number, text] : l.texts) texts.rows.push_back({l.code, number, text});
    }
    return {std::move(version), std::move(languages), std::move(texts)};
}

jet::Result<std::vector<uint8_t>> WriteLanguageDatabase(const LanguageDatabaseContent& content)
{
    const auto tables = LanguageTables(content);
    jet::WriteOptions options;
    // The password is the constant kLanguageDatabasePassword, the same for every database written
    // here.
    options.password = std::u16string(kLanguageDatabasePassword);
    return jet::WriteDatabase(tables, options);
}
