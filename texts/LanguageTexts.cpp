/*
 * Loads the numbered texts of one language from the language database into a TextTable and turns
 * every problem into a message for the caller to show. LoadLanguageTexts reads the file into
 * memory, LoadLanguageTextsFromBytes opens it with the database password, and Load checks the
 * first Version row, finds the language's code in Languages, selects that code's Texts rows and
 * fills each slot through ReadText in kTextNumbers order. Each failure appends one message and
 * leaves the result at -1; slots filled before a failure keep their new text. FormatText fills the
 * %s and %d placeholders of messages and texts.
 */
#include "texts/LanguageTexts.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "texts/jet/JetReader.h"

namespace {

// A language database is small; anything far bigger is not one.
constexpr std::uintmax_t kMaxDatabaseBytes = 64u << 20;

// Linear search where a number's slot is its position in kTextNumbers, so 1000 is at position 34;
// numbers not listed give -1.
int SlotIndex(int number)
{
    const auto it = std::find(kTextNumbers.begin(), kTextNumbers.end(), number);
    return it == kTextNumbers.end() ? -1 : static_cast<int>(it - kTextNumbers.begin());
}

std::wstring Wide(const std::string& utf8) { return jet::Utf16ToWide(jet::Utf8ToUtf16(utf8)); }

// A field read as a string, as the database layer converts it.
std::wstring TextOf(const jet::Value& v)
{
    // Text fields give their string and integer fields their decimal digits; null and every other
    // type give an empty string.
    if (const auto* s = std::get_if<std::u16string>(&v)) return jet::Utf16ToWide(*s);
    if (const auto* n = std::get_if<int64_t>(&v)) return std::to_wstring(*n);
    return L"";
}

// Only integers that fit in 32 bits count. Null, text or a value such as 2^31 gives no number, so
// that row matches no code and no ID.
std::optional<int32_t> NumberOf(const jet::Value& v)
{
    const auto* n = std::get_if<int64_t>(&v);
    if (n == nullptr || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(*n);
}

bool IsIntegerColumn(const jet::Column& c)
{
    return c.type == jet::ColumnType::Byte || c.type == jet::ColumnType::Integer || c.type == jet::ColumnType::Long;
}

// The failures the database layer reports; their description is shown.
struct DatabaseError {
    std::wstring description;
};

// Either the wanted result or the error whose description ends the load.
template <class T>
using Step = std::variant<T, DatabaseError>;

DatabaseError FromJet(const jet::Error& e) { return {Wide(e.message)}; }

struct OpenedTable {
    jet::Table table;
    std::vector<size_t> columns;
};

// A table and the columns the program reads from it, all required.
Step<OpenedTable> OpenWithColumns(const jet::Database& db, std::u16string_view name,
                                  std::initializer_list<std::u16string_view> columns)
{
    auto table = db.OpenTable(name);
    if (!table) return FromJet(table.error());
    OpenedTable opened{std::move(table).value(), {}};
    // Indexes are pushed in the order of `columns`, so callers address row fields by that
    // position; the first absent column ends the step.
    for (std::u16string_view column : columns) {
        auto index = opened.table.ColumnIndex(column);
        if (!index) return FromJet(index.error());
        opened.columns.push_back(index.value());
    }
    return opened;
}

DatabaseError NotNumeric(const jet::Database& db, const jet::Table& t, const jet::Column& c)
{
    return {Wide("'" + db.Name() + "': column '" + jet::Utf16ToUtf8(c.name) + "' of table '" +
                 jet::Utf16ToUtf8(t.Name()) + "' does not hold numbers.")};
}

// Steps 2 to 8 of the load; the messages go into `out`.
int Load(TextTable& table, const jet::Database& db, const std::wstring& languageName,
         std::vector<LanguageMessage>& out)
{
    // Each database failure becomes one standard-box message and the result -1.
    const auto fail = [&](const DatabaseError& e) {
        out.push_back({MessageBoxKind::Standard, e.description});
        return -1;
    };

    // "SELECT * FROM Version": the first row only.
    auto version = OpenWithColumns(db, u"Version", {u"AppName", u"Version", u"DataVersion"});
    if (auto* e = std::get_if<DatabaseError>(&version)) return fail(*e);
    OpenedTable& v = std::get<OpenedTable>(version);
    auto versionRows = v.table.ReadRows(v.columns);
    if (!versionRows) return fail(FromJet(versionRows.error()));
    if (versionRows->empty()) return fail({Wide("'" + db.Name() + "': the table 'Version' has no rows.")});
    const std::wstring appName = TextOf(versionRows->front()[0]);
    const std::wstring dataFormat = TextOf(versionRows->front()[1]);
    // Both values must match exactly, letter case included; a mismatch is reported with text 2010
    // in the program's own box instead of as a database error.
    if (dataFormat != kLanguageDataFormat || appName != kLanguageAppName) {
        out.push_back({MessageBoxKind::Own, FormatText(table.Get(2010), {kLanguageDatabaseFile})});
        return -1;
    }

    // "SELECT * FROM Languages WHERE [Language] = '<name>'": the name is
    // compared as a value, so quotes in it are ordinary characters; like
    // Jet's "=", letter case does not count.
    auto languages = OpenWithColumns(db, u"Languages", {u"Language", u"Language-Code"});
    if (auto* e = std::get_if<DatabaseError>(&languages)) return fail(*e);
    OpenedTable& l = std::get<OpenedTable>(languages);
    // The code column's type is checked before any row is read, so a non-numeric column is
    // reported even when no language would match.
    const jet::Column& codeColumn = l.table.Columns()[l.columns[1]];
    if (!IsIntegerColumn(codeColumn)) return fail(NotNumeric(db, l.table, codeColumn));
    auto languageRows = l.table.ReadRows(l.columns);
    if (!languageRows) return fail(FromJet(languageRows.error()));
    const std::u16string wanted = jet::WideToUtf16(languageName);
    // When names repeat, the first matching row wins; rows whose Language field is not text are
    // skipped.
    const auto match = std::find_if(languageRows->begin(), languageRows->end(), [&](const jet::Row& r) {
        const auto* name = std::get_if<std::u16string>(&r[0]);
        return name != nullptr && jet::NamesEqual(*name, wanted);
    });
    if (match == languageRows->end()) {
        return fail({Wide("'" + db.Name() + "': the table 'Languages' has no row for the language '" +
                          jet::Utf16ToUtf8(wanted) + "'.")});
    }
    // A null or non-integer code in the matched row is reported instead of being compared with
    // Texts.
    const std::optional<int32_t> code = NumberOf((*match)[1]);
    if (!code) {
        return fail({Wide("'" + db.Name() + "': the language '" + jet::Utf16ToUtf8(wanted) +
                          "' has no Language-Code.")});
    }

    // "SELECT * FROM Texts WHERE [Language-Code] = <code>". ID and Text are
    // first needed by ReadText, after the check for an empty result.
    auto texts = db.OpenTable(u"Texts");
    if (!texts) return fail(FromJet(texts.error()));
    auto codeIndex = texts->ColumnIndex(u"Language-Code");
    if (!codeIndex) return fail(FromJet(codeIndex.error()));
    if (!IsIntegerColumn(texts->Columns()[codeIndex.value()])) {
        return fail(NotNumeric(db, texts.value(), texts->Columns()[codeIndex.value()]));
    }
    // ID and Text may be missing here. Their errors are held back until rows for the code exist,
    // so an empty selection reports 'No words found' first.
    auto idIndex = texts->ColumnIndex(u"ID");
    auto textIndex = texts->ColumnIndex(u"Text");
    // Field 0 of each row is Language-Code. Fields 1 and 2 are ID and Text only when both columns
    // exist, and that is checked below before they are used.
    std::vector<size_t> columns = {codeIndex.value()};
    if (idIndex) columns.push_back(idIndex.value());
    if (textIndex) columns.push_back(textIndex.value());
    auto textRows = texts->ReadRows(columns);
    if (!textRows) return fail(FromJet(textRows.error()));
    std::vector<const jet::Row*> selected;
    for (const jet::Row& r : textRows.value()) {
        // This compares optionals, so a row without a usable code never equals the found code.
        if (NumberOf(r[0]) == code) selected.push_back(&r);
    }
    if (selected.empty()) {
        out.push_back({MessageBoxKind::Standard, L"No words found for current country code!!"});
        return -1;
    }
    if (!idIndex) return fail(FromJet(idIndex.error()));
    if (!textIndex) return fail(FromJet(textIndex.error()));
    if (!IsIntegerColumn(texts->Columns()[idIndex.value()])) {
        return fail(NotNumeric(db, texts.value(), texts->Columns()[idIndex.value()]));
    }
    std::vector<TextRow> query;
    query.reserve(selected.size());
    // IDs that are null or out of range become empty optionals and match no number in ReadText.
    for (const jet::Row* r : selected) query.push_back({NumberOf((*r)[1]), TextOf((*r)[2])});

    // Stops at the first number that has no row, so at most one 'not found' message is added.
    for (int n : kTextNumbers) {
        if (ReadText(*table.Slot(n), query, n, out) != 0) return -1;
    }
    return 0;
}

}  // namespace

// Defaults for a few numbers, used until a load replaces them; every other slot starts empty.
TextTable::TextTable() : m_RegistryText(L"Registry '%s' konnte nicht ge\u00f6ffnet werden")
{
    *Slot(1) = L"Ja";
    *Slot(2) = L"Nein";
    *Slot(3) = L"OK";
    *Slot(4) = L"Abbrechen";
    *Slot(2004) = L"Verzeichnis '%s' ist ung\u00fcltig!";
    *Slot(2005) = L"Sprachversion konnte nicht gelesen werden!";
    *Slot(2010) = L"Datei '%s' ist nicht kompatibel!";
    *Slot(2020) = L"Could not create Directory '%s'!";
}

const std::wstring& TextTable::Get(int number) const
{
    static const std::wstring empty;
    const int i = SlotIndex(number);
    // Unknown numbers get a shared static empty string, so any number may be asked for.
    return i < 0 ? empty : m_Slots[static_cast<size_t>(i)];
}

std::wstring* TextTable::Slot(int number)
{
    const int i = SlotIndex(number);
    // Callers that write through the pointer must handle nullptr for unlisted numbers; Load passes
    // only numbers from kTextNumbers.
    return i < 0 ? nullptr : &m_Slots[static_cast<size_t>(i)];
}

int ReadText(std::wstring& slot, const std::vector<TextRow>& query, int n, std::vector<LanguageMessage>& messages)
{
    for (const TextRow& row : query) {
        if (row.id == n) {
            slot = row.text;
            return 0;
        }
    }
    // For example, n = 2014 gives "Index 2014 in LANGUAGE.DAT not found!".
    messages.push_back({MessageBoxKind::Standard, FormatText(L"Index %d in %s not found!", {n, kLanguageDatabaseFile})});
    return -1;
}

LanguageLoadResult LoadLanguageTextsFromBytes(TextTable& table, std::vector<uint8_t> bytes,
                                              const std::wstring& filePath, const std::wstring& languageName)
{
    LanguageLoadResult r;
    auto db = jet::Database::Open(std::move(bytes), jet::Utf16ToUtf8(jet::WideToUtf16(filePath)),
                                  kLanguageDatabasePassword);
    // If the database cannot be opened, its error text is the only message and the result stays
    // -1.
    if (!db) {
        r.messages.push_back({MessageBoxKind::Standard, Wide(db.error().message)});
        return r;
    }
    // r.result starts at -1 and is replaced by Load's 0 or -1.
    r.result = Load(table, db.value(), languageName, r.messages);
    return r;
}

LanguageLoadResult LoadLanguageTexts(TextTable& table, const std::wstring& programFolder,
                                     const std::wstring& languageName)
{
    const std::wstring path = programFolder + std::wstring(kLanguageDatabaseFile);
    const std::string shownPath = jet::Utf16ToUtf8(jet::WideToUtf16(path));
    LanguageLoadResult r;
    std::error_code ec;
    const std::filesystem::path file(path);
    // file_size reports failure through ec instead of throwing. A missing file and a stream that
    // cannot be opened give the same message.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        r.messages.push_back({MessageBoxKind::Standard,
                              Wide("'" + shownPath + "' could not be opened: the file is missing or not readable.")});
        return r;
    }
    // The limit is 64 << 20 = 67,108,864 bytes. It is checked before the buffer is allocated.
    if (size > kMaxDatabaseBytes) {
        r.messages.push_back({MessageBoxKind::Standard,
                              Wide("'" + shownPath + "' is too large (" + std::to_string(size) +
                                   " bytes) to be the language database.")});
        return r;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank between file_size and read leaves gcount short and is rejected.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        r.messages.push_back({MessageBoxKind::Standard, Wide("'" + shownPath + "' could not be read completely.")});
        return r;
    }
    return LoadLanguageTextsFromBytes(table, std::move(bytes), path, languageName);
}

// Walks the format once, and `next` advances only when a placeholder uses an argument. For
// example, "Datei '%s' ist nicht kompatibel!" with {L"LANGUAGE.DAT"} puts the file name in place
// of %s.
std::wstring FormatText(std::wstring_view format, std::initializer_list<FormatArg> args)
{
    std::wstring out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        // A lone '%' at the end of the format is copied as it is.
        if (c != L'%' || i + 1 >= format.size()) {
            out.push_back(c);
            continue;
        }
        const wchar_t conversion = format[i + 1];
        if (conversion == L'%') {
            out.push_back(L'%');
            ++i;
        } else if ((conversion == L's' || conversion == L'd') && next != args.end()) {
            // The argument's type decides the output, not the letter: %d with a string argument
            // appends the string, and %s with an int appends its digits.
            if (const auto* s = std::get_if<std::wstring_view>(&*next)) {
                out.append(*s);
            } else {
                out.append(std::to_wstring(std::get<int>(*next)));
            }
            ++next;
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
