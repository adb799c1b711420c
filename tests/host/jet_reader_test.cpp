// The Jet 4 reader against real files made by Access and by the Jet
// engine: format checks, passwords, catalog, row counts and values.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JetTestFiles.h"
#include "texts/LanguageDatabase.h"
#include "texts/LanguageTexts.h"
#include "texts/jet/JetReader.h"
#include "texts/jet/JetWriter.h"

namespace {

using jet::Database;
using jet::Errc;
using jet::Row;
using jet::Value;

// Any alternative other than a UTF-16 string, including null, yields the marker "<not text>". A
// mismatch then shows up as a readable failed comparison instead of a thrown
// std::bad_variant_access.
std::string Text(const Value& v)
{
    if (const auto* s = std::get_if<std::u16string>(&v)) return jet::Utf16ToUtf8(*s);
    return "<not text>";
}

// Only the int64_t alternative counts as a number. Anything else records a non-fatal failure and
// returns -1, so the loop in the calling test goes on and reports the other rows too.
int64_t Number(const Value& v)
{
    if (const auto* n = std::get_if<int64_t>(&v)) return *n;
    ADD_FAILURE() << "value is not a number";
    return -1;
}

// A null column value is stored as the std::monostate alternative of Value.
bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The password defaults to an empty view, which is what the fixtures without a password are opened
// with. A failed open is reported with the reader's own error message.
Database OpenOrFail(std::vector<uint8_t> bytes, const std::string& name, std::u16string_view password = {})
{
    auto db = Database::Open(std::move(bytes), name, password);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
    return std::move(db).value();
}

// Named columns of every row of a table.
std::vector<Row> Rows(const Database& db, std::u16string_view table, std::initializer_list<std::u16string_view> names)
{
    // Each step that fails records its message and returns an empty vector. The caller's size
    // assertion then fails instead of indexing into missing rows. The values in each returned Row
    // follow the order of `names`, not the table's column order.
    auto t = db.OpenTable(table);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().message);
    if (!t.ok()) return {};
    std::vector<size_t> columns;
    for (auto name : names) {
        auto index = t->ColumnIndex(name);
        EXPECT_TRUE(index.ok()) << (index.ok() ? "" : index.error().message);
        if (!index.ok()) return {};
        columns.push_back(index.value());
    }
    auto rows = t->ReadRows(columns);
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message);
    return rows.ok() ? rows.value() : std::vector<Row>{};
}

// Four variants of a valid Jet 4 file: one with another format signature, one with only the
// version byte changed, one that is not a whole number of pages, and one that is the header page
// alone.
TEST(JetOpen, RefusesWhatIsNotAJet4File)
{
    LOAD_FIXTURE_OR_SKIP(jet3, "testV1997.mdb");
    LOAD_FIXTURE_OR_SKIP(jet4, "adox_jet4.mdb");
    std::vector<uint8_t> ace = jet4;
    // copy_n copies exactly the 15 characters, not the literal's terminating null. The signature
    // replaces bytes 4 to 18 of the header, and the version byte at 0x14 then marks it as the
    // newer format.
    std::copy_n("Standard ACE DB", 15, ace.begin() + 4);
    ace[0x14] = 2;
    std::vector<uint8_t> futureJet = jet4;
    futureJet[0x14] = 3;
    std::vector<uint8_t> pageShort = jet4;
    // Dropping 100 bytes leaves a partial last page, which must be reported as damage, not as a
    // wrong format.
    pageShort.resize(jet4.size() - 100);
    const std::string text = "Standard Jet DB? no, just text";

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Errc code;
        const char* says;
    };
    const Case cases[] = {
        {"Jet 3 file", jet3, Errc::Jet3, "Jet 3 (Access 97)"},
        {"empty file", {}, Errc::NotJet, "is empty"},
        {"text file", std::vector<uint8_t>(text.begin(), text.end()), Errc::NotJet, "not a Jet database"},
        {"first 20 bytes only", std::vector<uint8_t>(jet4.begin(), jet4.begin() + 20), Errc::NotJet,
         "not a Jet database"},
        {"ACE file", ace, Errc::NewerFormat, "Access 2007 or later"},
        {"unknown version byte", futureJet, Errc::NewerFormat, "Access 2007 or later"},
        {"last page cut", pageShort, Errc::Damaged, "cut short"},
        {"header page only", std::vector<uint8_t>(jet4.begin(), jet4.begin() + 4096), Errc::Damaged, "cut short"},
    };
    // Every case is opened under the same Windows-style path. The message must quote that path in
    // single quotes and contain the phrase for its case, and the error code must match, so callers
    // can branch on the code and show the message.
    for (const Case& c : cases) {
        auto db = Database::Open(c.bytes, "C:\\Lumidor\\LANGUAGE.DAT");
        ASSERT_FALSE(db.ok()) << c.what;
        EXPECT_EQ(db.error().code, c.code) << c.what;
        EXPECT_NE(db.error().message.find("'C:\\Lumidor\\LANGUAGE.DAT'"), std::string::npos)
            << c.what << ": " << db.error().message;
        EXPECT_NE(db.error().message.find(c.says), std::string::npos) << c.what << ": " << db.error().message;
    }
}

TEST(JetOpen, DatabasePasswords)
{
    struct Case {
        const char* file;
        std::u16string password;
        bool opens;
    };
    // Matching is exact: a different case, an empty string, a longer string and a truncated string
    // are all refused.
    const Case cases[] = {
        {"V2003_with-password.mdb", u"password", true},
        {"V2003_with-password.mdb", u"Password", false},
        {"V2003_with-password.mdb", u"", false},
        {"V2003_with-password.mdb", u"password1", false},
        {"V2000_with-password.mdb", u"password", true},
        {"V2000_with-password.mdb", u"passwor", false},
        {"password.mdb", u"ucanaccess", true},
        {"password.mdb", u"password", false},
        // Without a password a file opens whatever password is given.
        {"V2003_no-password.mdb", u"", true},
        {"V2003_no-password.mdb", u"password", true},
    };
    for (const Case& c : cases) {
        LOAD_FIXTURE_OR_SKIP(bytes, c.file);
        auto db = Database::Open(bytes, c.file, c.password);
        const std::string label = std::string(c.file) + " with '" + jet::Utf16ToUtf8(c.password) + "'";
        ASSERT_EQ(db.ok(), c.opens) << label << (db.ok() ? "" : ": " + db.error().message);
        if (!c.opens) {
            EXPECT_EQ(db.error().code, Errc::WrongPassword) << label;
            EXPECT_NE(db.error().message.find("password is wrong"), std::string::npos) << db.error().message;
            EXPECT_NE(db.error().message.find(c.file), std::string::npos) << db.error().message;
        } else {
            // HasPassword must be true for every file that opened except the one saved without a
            // password.
            EXPECT_EQ(db->HasPassword(), std::string(c.file) != "V2003_no-password.mdb") << label;
        }
    }
}

TEST(JetCatalog, TableNamesOfJetAndAccessFiles)
{
    struct Case {
        const char* file;
        std::u16string password;
        std::vector<std::u16string> tables;
    };
    const Case cases[] = {
        {"adox_jet4.mdb", u"", {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships"}},
        {"V2003_with-password.mdb",
         u"password",
         {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships", u"MSysAccessStorage", u"MSysNameMap",
          u"MSysNavPaneGroupCategories", u"MSysNavPaneGroups", u"MSysNavPaneGroupToObjects",
          u"MSysNavPaneObjectIDs", u"Table1"}},
        {"password.mdb",
         u"ucanaccess",
         {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships", u"MSysAccessStorage"}},
    };
    // The catalog's order is not checked, only the set of names: both lists are sorted before
    // comparing.
    for (const Case& c : cases) {
        LOAD_FIXTURE_OR_SKIP(bytes, c.file);
        const Database db = OpenOrFail(bytes, c.file, c.password);
        auto names = db.TableNames();
        ASSERT_TRUE(names.ok()) << names.error().message;
        std::vector<std::u16string> got = names.value();
        std::vector<std::u16string> want = c.tables;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.file;
    }
}

TEST(JetCatalog, FindsTablesByNameIgnoringCase)
{
    struct Case {
        const char* file;
        std::u16string password;
        std::u16string table;
        uint32_t definitionPage;
    };
    // The lookup ignores case ("TABLE1", "table1", "msysaces"), and the expected page number is
    // where that table's definition sits in each file.
    const Case cases[] = {
        {"V2003_with-password.mdb", u"password", u"Table1", 46},
        {"V2003_with-password.mdb", u"password", u"TABLE1", 46},
        {"V2000_with-password.mdb", u"password", u"table1", 45},
        {"testUnicodeCompV2003.mdb", u"", u"Table", 53},
        {"compIndexTestV2000.mdb", u"", u"Table1", 15},
        {"delTestV2000.mdb", u"", u"Table", 23},
        {"db-enc.mdb", u"", u"Table1", 22},
        {"adox_jet4.mdb", u"", u"msysaces", 3},
    };
    for (const Case& c : cases) {
        LOAD_FIXTURE_OR_SKIP(bytes, c.file);
        const Database db = OpenOrFail(bytes, c.file, c.password);
        auto table = db.OpenTable(c.table);
        ASSERT_TRUE(table.ok()) << c.file << ": " << table.error().message;
        EXPECT_EQ(table->DefinitionPage(), c.definitionPage) << c.file;
    }
}

// Both errors give the exact message text, with the path exactly as it was passed to Open.
TEST(JetCatalog, MissingTableAndColumnNameTheFile)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "V2003_no-password.mdb");
    const Database db = OpenOrFail(bytes, "/opt/lumidor/LANGUAGE.DAT");
    auto missing = db.OpenTable(u"Texts");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, Errc::TableMissing);
    EXPECT_EQ(missing.error().message, "'/opt/lumidor/LANGUAGE.DAT' has no table 'Texts'.");

    auto table = db.OpenTable(u"Table1");
    ASSERT_TRUE(table.ok()) << table.error().message;
    auto column = table->ColumnIndex(u"Language-Code");
    ASSERT_FALSE(column.ok());
    EXPECT_EQ(column.error().code, Errc::ColumnMissing);
    EXPECT_EQ(column.error().message,
              "'/opt/lumidor/LANGUAGE.DAT': table 'Table1' has no column 'Language-Code'.");
    // "data" finds the column named "Data" in Table1, the one read in the value tests.
    EXPECT_TRUE(table->ColumnIndex(u"data").ok()) << "column names ignore case";
}

TEST(JetRows, RowCountsOfEveryFixture)
{
    struct Case {
        const char* file;
        std::u16string password;
        std::u16string table;
        size_t rows;
    };
    // System tables, tables with no rows, and a table of 512 rows spread over several data pages
    // are included.
    const Case cases[] = {
        {"V2003_with-password.mdb", u"password", u"Table1", 3},
        {"V2003_with-password.mdb", u"password", u"MSysObjects", 25},
        {"V2003_with-password.mdb", u"password", u"MSysACEs", 76},
        {"V2003_no-password.mdb", u"", u"Table1", 3},
        {"V2000_with-password.mdb", u"password", u"Table1", 3},
        {"V2000_with-password.mdb", u"password", u"MSysObjects", 25},
        {"password.mdb", u"ucanaccess", u"MSysObjects", 18},
        {"password.mdb", u"ucanaccess", u"MSysACEs", 52},
        {"testUnicodeCompV2003.mdb", u"", u"Table", 8},
        {"compIndexTestV2000.mdb", u"", u"Table1", 512},
        {"overflowTestV2000.mdb", u"", u"Table1", 7},
        {"delTestV2000.mdb", u"", u"Table", 2},
        {"test2V2000.mdb", u"", u"MSP_PROJECTS", 1},
        {"adox_jet4.mdb", u"", u"MSysObjects", 8},
        {"adox_jet4.mdb", u"", u"MSysACEs", 16},
        {"adox_jet4.mdb", u"", u"MSysQueries", 0},
        {"adox_jet4.mdb", u"", u"MSysRelationships", 0},
        {"empty.mdb", u"", u"MSysObjects", 18},
        {"empty.mdb", u"", u"MSysACEs", 52},
        {"empty2003.mdb", u"", u"MSysObjects", 22},
        {"empty2003.mdb", u"", u"MSysACEs", 69},
        {"db-enc.mdb", u"", u"Table1", 2},
    };
    // Two independent counts must agree: the rows actually read from the data pages, and the count
    // stored in the table definition.
    for (const Case& c : cases) {
        LOAD_FIXTURE_OR_SKIP(bytes, c.file);
        const Database db = OpenOrFail(bytes, c.file, c.password);
        auto table = db.OpenTable(c.table);
        ASSERT_TRUE(table.ok()) << c.file << ": " << table.error().message;
        auto rows = table->ReadAllRows();
        ASSERT_TRUE(rows.ok()) << c.file << " " << jet::Utf16ToUtf8(c.table) << ": " << rows.error().message;
        EXPECT_EQ(rows->size(), c.rows) << c.file << " " << jet::Utf16ToUtf8(c.table);
        EXPECT_EQ(table->StoredRowCount(), c.rows) << c.file << " " << jet::Utf16ToUtf8(c.table);
    }
}

TEST(JetRows, LongIntegerAndTextValues)
{
    struct Case {
        const char* file;
        std::u16string password;
        std::u16string table;
        std::u16string numberColumn;
        std::u16string textColumn;
        std::vector<std::pair<int64_t, std::string>> rows;
    };
    // The two columns are requested as number then text, so rows[i][0] is the number and
    // rows[i][1] the text. Rows are expected in stored order.
    const Case cases[] = {
        {"V2003_with-password.mdb", u"password", u"Table1", u"ID", u"Data", {{1, "One"}, {2, "Two"}, {3, "Three"}}},
        {"V2000_with-password.mdb", u"password", u"Table1", u"ID", u"Data", {{1, "One"}, {2, "Two"}, {3, "Three"}}},
        // Every page but the header RC4-encoded.
        {"db-enc.mdb", u"", u"Table1", u"col2", u"col1", {{0, "hello"}, {42, "world"}}},
    };
    for (const Case& c : cases) {
        LOAD_FIXTURE_OR_SKIP(bytes, c.file);
        const Database db = OpenOrFail(bytes, c.file, c.password);
        const auto rows = Rows(db, c.table, {c.numberColumn, c.textColumn});
        ASSERT_EQ(rows.size(), c.rows.size()) << c.file;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(Number(rows[i][0]), c.rows[i].first) << c.file << " row " << i;
            EXPECT_EQ(Text(rows[i][1]), c.rows[i].second) << c.file << " row " << i;
        }
    }
}

// The file holds two live rows after a deletion, and the two columns are concatenated per row so
// one check covers both.
TEST(JetRows, DeletedRowIsSkipped)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "delTestV2000.mdb");
    const Database db = OpenOrFail(bytes, "delTestV2000.mdb");
    const auto rows = Rows(db, u"Table", {u"a", u"b"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Text(rows[0][0]) + Text(rows[0][1]), "zy");
    EXPECT_EQ(Text(rows[1][0]) + Text(rows[1][1]), "vu");
}

// What a real file may hold and the database engine reads past: a deleted
// slot's offset that points nowhere, usage-map bits for pages beyond the
// end of the file, and reference usage maps with their bitmap pages.
namespace tolerance {

// The result of Build: the written file, the page of the Texts definition in it, and the rows read
// back, which serve as the baseline every altered copy must reproduce.
struct Built {
    std::vector<uint8_t> file;
    uint32_t definitionPage = 0;
    std::vector<Row> rows;  // Texts, all columns, as written
};

// Opens with the same password Build writes with. Any failure records its message and returns no
// rows, which makes the later equality with the baseline fail.
std::vector<Row> AllTexts(const std::vector<uint8_t>& file)
{
    auto db = Database::Open(file, "LANGUAGE.DAT", u"8642!");
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
    if (!db.ok()) return {};
    auto texts = db->OpenTable(u"Texts");
    EXPECT_TRUE(texts.ok()) << (texts.ok() ? "" : texts.error().message);
    if (!texts.ok()) return {};
    auto rows = texts->ReadAllRows();
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message);
    return rows.ok() ? rows.value() : std::vector<Row>{};
}

// Writes the language tables from the shared test source with the writer. referenceOwnedMaps
// chooses between the two owned-map forms the tests check: inline and reference. The file is then
// read back once to learn where Texts is defined and what rows it holds.
Built Build(bool referenceOwnedMaps)
{
    jet::WriteOptions options;
    options.password = u"8642!";
    options.referenceOwnedMaps = referenceOwnedMaps;
    auto file = jet::WriteDatabase(LanguageTables(jet_test::SourceContent()), options);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().message);
    Built b;
    if (!file.ok()) return b;
    b.file = std::move(file).value();
    const Database db = OpenOrFail(b.file, "LANGUAGE.DAT", u"8642!");
    b.definitionPage = db.OpenTable(u"Texts")->DefinitionPage();
    b.rows = AllTexts(b.file);
    return b;
}

// Byte position of the owned-pages map row of the table on `definitionPage`.
size_t OwnedMapRow(const std::vector<uint8_t>& file, uint32_t definitionPage)
{
    // The 32-bit pointer stored in the definition packs a page number in its upper 24 bits and a
    // row slot in its low 8 bits. For example, 0x00000A03 means page 10, slot 3: the slot entry is
    // read at page start + kDataRowTableOffset + 6. kRowOffsetMask strips the flag bits, leaving
    // the row's offset within the page.
    const uint32_t pointer = jet::Le32(&file[definitionPage * jet::kPageSize + jet::kTdefOwnedMapOffset]);
    const size_t page = (pointer >> 8) * jet::kPageSize;
    return page + (jet::Le16(&file[page + jet::kDataRowTableOffset + 2 * (pointer & 0xFF)]) & jet::kRowOffsetMask);
}

}  // namespace tolerance

// The last page must be a data page of Texts with more than two rows and at least two free bytes,
// so one more 2-byte slot entry fits. The test tries three offsets (zero, small, the largest
// 13-bit value) at three positions (first, second, after the last slot), nine files in all.
TEST(JetRows, DeletedSlotIsSkippedWhateverItsOffset)
{
    const tolerance::Built good = tolerance::Build(false);
    ASSERT_GT(good.rows.size(), 100u);
    // The last page holds the last rows of Texts, with room for a slot more.
    const size_t page = good.file.size() - jet::kPageSize;
    ASSERT_EQ(jet::Le32(&good.file[page + jet::kDataOwnerOffset]), good.definitionPage);
    const unsigned count = jet::Le16(&good.file[page + jet::kDataRowCountOffset]);
    ASSERT_GT(count, 2u);
    ASSERT_GE(jet::Le16(&good.file[page + jet::kDataFreeSpaceOffset]), 2u);
    for (const uint16_t offset : {0x0000, 0x0005, 0x1FFF}) {
        for (const unsigned position : {0u, 1u, count}) {
            // A deleted slot that takes no room, inserted before slot
            // `position`: the slots after it move up by one.
            std::vector<uint8_t> file = good.file;
            uint8_t* table = &file[page + jet::kDataRowTableOffset];
            // This moves the entries from `position` to the end up one slot, 2 bytes.
            // copy_backward is needed because source and destination overlap and the move goes to
            // higher addresses.
            std::copy_backward(table + 2 * position, table + 2 * count, table + 2 * count + 2);
            // A slot flagged both deleted and overflow, with an offset that need not point at a
            // row. The reader must skip it and not treat the offset as a row.
            jet::PutLe16(table + 2 * position, static_cast<uint16_t>(jet::kRowDeleted | jet::kRowOverflow | offset));
            jet::PutLe16(&file[page + jet::kDataRowCountOffset], static_cast<uint16_t>(count + 1));
            // The altered file must give exactly the baseline rows, in the same order.
            EXPECT_TRUE(tolerance::AllTexts(file) == good.rows) << "offset " << offset << " before slot " << position;
        }
    }
}

TEST(JetRows, UsageMapBitsForPagesPastTheEndAreIgnored)
{
    const tolerance::Built good = tolerance::Build(false);
    const size_t map = tolerance::OwnedMapRow(good.file, good.definitionPage);
    // A first byte of 0 is the inline form; the reference form tested below has 1.
    ASSERT_EQ(good.file[map], 0) << "an inline map";
    const size_t pageCount = good.file.size() / jet::kPageSize;

    // Every page from the end of the file to the end of the map listed.
    std::vector<uint8_t> file = good.file;
    // The inline bitmap starts 5 bytes into the map row, after the type byte and a 4-byte field.
    // Page p is bit p % 8 of byte p / 8: page 100 is bit 4 of byte 12. The loop marks every page
    // from the end of the file up to page 511.
    for (size_t p = pageCount; p < 512; ++p) file[map + 5 + p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    EXPECT_TRUE(tolerance::AllTexts(file) == good.rows);

    // The last page cut off: the map still lists it, the rows on it are
    // gone, those before it are read.
    file = good.file;
    // The number of rows on the last page is taken before the cut, so the expected rows can be the
    // baseline minus that many from its end.
    const size_t lastRows = jet::Le16(&file[file.size() - jet::kPageSize + jet::kDataRowCountOffset]);
    file.resize(file.size() - jet::kPageSize);
    const std::vector<Row> before(good.rows.begin(), good.rows.end() - static_cast<ptrdiff_t>(lastRows));
    EXPECT_TRUE(tolerance::AllTexts(file) == before);

    // A map whose pages all lie past the end: a table without rows.
    file = good.file;
    // The 4-byte field after the type byte is overwritten so that, as the comment above says,
    // every page the map lists lies past the end. Reading must then give an empty result, not an
    // error.
    jet::PutLe32(&file[map + 1], 0x7FFFFF00);
    const Database db = OpenOrFail(file, "LANGUAGE.DAT", u"8642!");
    auto rows = db.OpenTable(u"Texts")->ReadAllRows();
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    EXPECT_TRUE(rows->empty());
}

TEST(JetRows, ReferenceUsageMaps)
{
    const tolerance::Built inlineMaps = tolerance::Build(false);
    const tolerance::Built good = tolerance::Build(true);
    const size_t map = tolerance::OwnedMapRow(good.file, good.definitionPage);
    // A first byte of 1 is the reference form. The 4 bytes after it hold the page number of the
    // first bitmap page, and that page must start with the bitmap page type.
    ASSERT_EQ(good.file[map], 1) << "a reference map";
    const uint32_t bitmapPage = jet::Le32(&good.file[map + 1]);
    ASSERT_EQ(good.file[bitmapPage * jet::kPageSize], jet::kPageUsageBitmap);
    // Both map forms must give the same rows, and as many as the source table at index 2 holds.
    // Loading the text table from these bytes must also succeed with result 0, with entry 1
    // reading "Yes".
    EXPECT_TRUE(good.rows == inlineMaps.rows);
    EXPECT_EQ(good.rows.size(), LanguageTables(jet_test::SourceContent())[2].rows.size());
    TextTable table;
    EXPECT_EQ(LoadLanguageTextsFromBytes(table, good.file, L"LANGUAGE.DAT", L"english").result, 0);
    EXPECT_EQ(table.Get(1), L"Yes");

    // Bits past the end of the file in the bitmap page, and a second
    // bitmap page for pages 32736 on that is no bitmap page at all: the
    // file has no such pages, so neither is looked at.
    std::vector<uint8_t> file = good.file;
    const size_t pageCount = file.size() / jet::kPageSize;
    // The bitmap's bits start at byte 4 of its page. Starting at byte 4 + pageCount/8 + 1 touches
    // only pages at or past the end: with 60 pages, 60/8 = 7, so filling starts at byte 12, which
    // covers page 64 on, while byte 11 (pages 56 to 63) is left alone.
    for (size_t i = 4 + pageCount / 8 + 1; i < jet::kPageSize; ++i) file[bitmapPage * jet::kPageSize + i] = 0xFF;
    // The second entry names page 3, which is not a bitmap page. With 4096-byte pages each bitmap
    // page covers (4096 - 4) * 8 = 32736 pages, so this entry would only be consulted for page
    // 32736 or later.
    jet::PutLe32(&file[map + 5], 3);
    EXPECT_TRUE(tolerance::AllTexts(file) == good.rows);
}

TEST(JetRows, CompressedAndPlainUnicodeText)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "testUnicodeCompV2003.mdb");
    const Database db = OpenOrFail(bytes, "testUnicodeCompV2003.mdb");
    auto rows = Rows(db, u"Table", {u"ID", u"Unicode"});
    ASSERT_EQ(rows.size(), 8u);
    // Rows are sorted by ID, so expected[i] belongs to ID i + 1 whatever order the pages return.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return Number(a[0]) < Number(b[0]); });
    std::u16string all;
    // Every code unit from 1 to 255: it checks that each value that fits in one byte is read back
    // unchanged.
    for (char16_t c = 1; c <= 0xFF; ++c) all.push_back(c);
    const std::u16string expected[] = {
        u"only ascii chars",
        u"\u00e4\u00e4kk\u00f6si\u00e4",
        u"\u041c\u0438\u0440",
        // The file holds U+1F79 and U+1F7B (with oxia), not their
        // canonical equivalents U+03CC and U+03CD.
        u"\u03f0\u03b1\u1f76 \u03c4\u1f79\u03c4' \u1f10\u03b3\u1f7c \u039a\u1f7b\u03f0\u03bb\u03c9\u03c0\u03b1",
        u"\u6f22\u5b57\u4eee\u540d\u4ea4\u3058\u308a\u6587",
        u"3L9\u001d52\u0002_AB(\u00a5\u0005!!V",
        u"\u00fcmlaut",
        all,
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Number(rows[i][0]), static_cast<int64_t>(i + 1));
        ASSERT_TRUE(std::holds_alternative<std::u16string>(rows[i][1])) << "row " << i;
        EXPECT_EQ(std::get<std::u16string>(rows[i][1]), expected[i]) << "row " << i;
    }
}

TEST(JetRows, TableOverFourDataPagesWithNullLongs)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "compIndexTestV2000.mdb");
    const Database db = OpenOrFail(bytes, "compIndexTestV2000.mdb");
    // Of the 512 rows, two have a null code; they are told apart by their third column.
    const auto rows = Rows(db, u"Table1", {u"CD_AGENTE", u"RS_AGENTE", u"DC_AGENTE"});
    ASSERT_EQ(rows.size(), 512u);
    EXPECT_EQ(Number(rows[0][0]), 19);
    std::vector<int64_t> codes;
    std::vector<std::string> nullRowsDc;
    for (const Row& r : rows) {
        if (IsNull(r[0])) {
            nullRowsDc.push_back(Text(r[2]));
            continue;
        }
        codes.push_back(Number(r[0]));
        EXPECT_EQ(Text(r[1]), "abc");
        EXPECT_EQ(Text(r[2]), "def");
    }
    // Instead of listing 510 values, the test checks the smallest, the largest, the sum and that
    // no two are equal.
    ASSERT_EQ(codes.size(), 510u);
    EXPECT_EQ(*std::min_element(codes.begin(), codes.end()), 19);
    EXPECT_EQ(*std::max_element(codes.begin(), codes.end()), 4813);
    EXPECT_EQ(std::accumulate(codes.begin(), codes.end(), int64_t{0}), 1563456);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "codes are distinct";
    std::sort(nullRowsDc.begin(), nullRowsDc.end());
    EXPECT_EQ(nullRowsDc, (std::vector<std::string>{"ddd", "efg"}));
}

TEST(JetRows, OverflowRowsShortRowsAndDeletedColumn)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "overflowTestV2000.mdb");
    const Database db = OpenOrFail(bytes, "overflowTestV2000.mdb");
    auto table = db.OpenTable(u"Table1");
    ASSERT_TRUE(table.ok()) << table.error().message;
    // The definition lists 9 columns, while the rows are read through 6 of them, chosen by name.
    EXPECT_EQ(table->Columns().size(), 9u);
    const auto rows = Rows(db, u"Table1", {u"data1", u"data3", u"data4", u"data7", u"data9", u"data10"});
    // Rows 3 and 5 live elsewhere; they are read in their slot's place.
    const std::vector<std::vector<std::string>> expected = {
        {"row1col1", "", "", "", "", ""},         {"row2col1", "row2col3", "", "", "", ""},
        {"", "row3col3", "", "", "row3col9", ""}, {"row4col1", "row4col2", "", "", "", ""},
        {"", "row5col2", "", "", "", ""},         {"", "row6col2", "row6col3", "", "", ""},
        {"row7col1", "", "", "row7col7", "", ""},
    };
    // An empty expected string stands for a null value, not an empty text.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < expected[r].size(); ++c) {
            if (expected[r][c].empty()) {
                EXPECT_TRUE(IsNull(rows[r][c])) << "row " << r << " column " << c;
            } else {
                EXPECT_EQ(Text(rows[r][c]), expected[r][c]) << "row " << r << " column " << c;
            }
        }
    }
}

TEST(JetRows, MemoAndOleInlineInOneRowAndInAChain)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "test2V2000.mdb");
    const Database db = OpenOrFail(bytes, "test2V2000.mdb");
    auto table = db.OpenTable(u"MSP_PROJECTS");
    ASSERT_TRUE(table.ok()) << table.error().message;
    // The 74 columns come from a definition stored over two pages.
    EXPECT_EQ(table->Columns().size(), 74u) << "definition spread over two pages";
    const auto rows = Rows(db, u"MSP_PROJECTS",
                           {u"PROJ_ID", u"PROJ_NAME", u"PROJ_PROP_TITLE", u"PROJ_INFO_CAL_NAME", u"PROJ_PROP_COMPANY",
                            u"PROJ_OPT_CURRENCY_SYMBOL", u"PROJ_OPT_MINUTES_PER_DAY", u"PROJ_PROP_AUTHOR",
                            u"RESERVED_BINARY_DATA"});
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    EXPECT_EQ(Number(r[0]), 1);
    EXPECT_EQ(Text(r[1]), "Project1");
    EXPECT_EQ(Text(r[2]), "Project1");
    EXPECT_EQ(Text(r[3]), "Standard");
    EXPECT_EQ(Text(r[4]), "T");
    EXPECT_EQ(Text(r[5]), "\u00a3");
    EXPECT_EQ(Number(r[6]), 480);
    const std::string author = Text(r[7]);
    // The length is counted in UTF-16 code units, as stored, not in UTF-8 bytes; rfind at position
    // 0 is a starts-with check.
    EXPECT_EQ(jet::Utf8ToUtf16(author).size(), 348u);
    EXPECT_EQ(author.rfind("Jon Iles this is a a vawesrasoih", 0), 0u) << author;
    ASSERT_TRUE(std::holds_alternative<std::vector<uint8_t>>(r[8]));
    const auto& blob = std::get<std::vector<uint8_t>>(r[8]);
    // The binary column comes back as a byte vector, checked for its exact length and its first
    // eight bytes.
    EXPECT_EQ(blob.size(), 22970u);
    EXPECT_EQ(std::vector<uint8_t>(blob.begin(), blob.begin() + 8),
              (std::vector<uint8_t>{0x15, 0x1C, 0x2D, 0x00, 0x02, 0x00, 0x00, 0x00}));
}

TEST(JetRows, CatalogRowOfAUserTable)
{
    LOAD_FIXTURE_OR_SKIP(bytes, "V2003_with-password.mdb");
    const Database db = OpenOrFail(bytes, "V2003_with-password.mdb", u"password");
    const auto rows = Rows(db, u"MSysObjects", {u"Name", u"Id", u"ParentId", u"Flags", u"Type"});
    const auto it = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return Text(r[0]) == "Table1"; });
    ASSERT_NE(it, rows.end());
    // The catalog Id of Table1 is the same 46 that the lookup test finds as its definition page.
    EXPECT_EQ(Number((*it)[1]), 46);
    EXPECT_EQ(Number((*it)[2]), 251658241);
    EXPECT_EQ(Number((*it)[3]), 0);
    EXPECT_EQ(Number((*it)[4]), 1);
}

TEST(JetText, DecodesMixedCompressedRuns)
{
    // No fixture switches modes inside a value: "ab", then UCS-2 "€" and
    // "Ω" (both bytes non-zero), then back to one byte per character.
    const std::vector<uint8_t> mixed = {0xFF, 0xFE, 'a', 'b', 0x00, 0xAC, 0x20, 0xA9, 0x03, 0x00, 'c'};
    EXPECT_EQ(jet::DecodeText(mixed), u"ab\u20ac\u03a9c");
    // The marker alone decodes to an empty string.
    EXPECT_EQ(jet::DecodeText(std::vector<uint8_t>{0xFF, 0xFE}), u"");
    // Without the marker the bytes are plain UCS-2: 'A',0 gives "A", and the odd trailing 'B' is
    // dropped.
    EXPECT_EQ(jet::DecodeText(std::vector<uint8_t>{'A', 0, 'B'}), u"A") << "odd trailing byte dropped";
    // Compression only where every character fits in a byte.
    EXPECT_EQ(jet::EncodeText(u"\u00fcber", true), (std::vector<uint8_t>{0xFF, 0xFE, 0xFC, 'b', 'e', 'r'}));
    EXPECT_EQ(jet::EncodeText(u"\u00fcber", false).size(), 8u);
    // The compressed form of "ab" would take 4 bytes, the marker plus two, the same as plain
    // UCS-2. The plain form is the one returned.
    EXPECT_EQ(jet::EncodeText(u"ab", true), (std::vector<uint8_t>{'a', 0, 'b', 0}));
    // The euro sign needs two bytes, so the whole string stays plain: 4 characters times 2 is 8
    // bytes.
    EXPECT_EQ(jet::EncodeText(u"\u20acuro", true).size(), 8u);
}

}  // namespace
