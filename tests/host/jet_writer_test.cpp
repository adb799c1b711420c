// The Jet 4 writer: what it writes reads back unchanged, its system part is
// what the Jet engine itself writes into a new database, and input it
// cannot store is refused with a reason.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JetTestFiles.h"
#include "texts/jet/JetFormat.h"
#include "texts/jet/JetReader.h"
#include "texts/jet/JetWriter.h"

namespace {

using jet::ColumnType;
using jet::kPageSize;
using jet::NewTable;
using jet::NewValue;

// Moves the bytes into Database::Open under a fixed file name. A failed open is recorded as a
// non-fatal expectation carrying the reader's message, and the value is then taken anyway, so
// callers count on the open succeeding.
jet::Database OpenOrFail(std::vector<uint8_t> bytes, std::u16string_view password = {})
{
    auto db = jet::Database::Open(std::move(bytes), "written.mdb", password);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().message);
    return std::move(db).value();
}

// Reads every row of one table. A failure to open or to read adds a test failure and returns an
// empty vector, so the caller's row-count comparison fails instead of indexing rows that are not
// there.
std::vector<jet::Row> AllRows(const jet::Database& db, std::u16string_view table)
{
    auto t = db.OpenTable(table);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error().message);
    if (!t.ok()) return {};
    auto rows = t->ReadAllRows();
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message);
    return rows.ok() ? rows.value() : std::vector<jet::Row>{};
}

// Maps a value given to the writer to the value the reader returns. A 32-bit integer comes back
// widened to 64 bits, so int32 -2147483648 is expected as int64 -2147483648. A string comes back
// as itself, and any other alternative, including monostate for null, comes back as monostate.
jet::Value Expected(const NewValue& v)
{
    if (const auto* n = std::get_if<int32_t>(&v)) return static_cast<int64_t>(*n);
    if (const auto* s = std::get_if<std::u16string>(&v)) return *s;
    return std::monostate{};
}

TEST(JetWriter, ValuesReadBackUnchanged)
{
    // Builds a 255-character text cycling through a to z; i = 26 gives 'a' again. It fills the
    // Word column exactly to its declared maximum of 255.
    std::u16string longest;
    for (int i = 0; i < 255; ++i) longest.push_back(static_cast<char16_t>(u'a' + i % 26));
    // The rows cover both ends of the Long range, a null in each column, an empty string kept
    // apart from null, a character outside the Basic Multilingual Plane, and a row that is null
    // throughout.
    NewTable t{u"Mixed",
               {{u"Number", ColumnType::Long, 0}, {u"Word", ColumnType::Text, 255}, {u"Other Word", ColumnType::Text, 10}},
               {
                   {int32_t{0}, std::u16string(u"plain ASCII"), std::u16string(u"x")},
                   {int32_t{-2147483647 - 1}, std::u16string(u"\u00c4rger \u00fcber \u00df"), std::monostate{}},
                   {int32_t{2147483647}, std::u16string(u"\u6f22\u5b57 and \u20ac"), std::u16string(u"")},
                   {std::monostate{}, std::u16string(u"ab"), std::u16string(u"\U0001F600")},
                   {int32_t{42}, longest, std::monostate{}},
                   {std::monostate{}, std::monostate{}, std::monostate{}},
               }};
    const jet::Database db = OpenOrFail(jet_test::Write(std::vector<NewTable>{t}, u""));
    const auto rows = AllRows(db, u"Mixed");
    // Checking the count first keeps the nested loop from indexing past the rows that were read
    // back.
    ASSERT_EQ(rows.size(), t.rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < t.columns.size(); ++c) {
            EXPECT_EQ(rows[r][c], Expected(t.rows[r][c])) << "row " << r << " column " << c;
        }
    }
}

TEST(JetWriter, ManyRowsOverManyPagesKeepTheirOrder)
{
    NewTable t{u"Big", {{u"ID", ColumnType::Long, 0}, {u"Text", ColumnType::Text, 255}}, {}};
    for (int32_t i = 0; i < 3000; ++i) {
        // Each text is built from the row number through UTF-8. For example, i = 7 gives "Zeile 7
        // äöü", so every row differs and a row that moved would show.
        t.rows.push_back({i, std::u16string(u"Zeile ") + jet::Utf8ToUtf16(std::to_string(i)) + u" \u00e4\u00f6\u00fc"});
    }
    const auto bytes = jet_test::Write(std::vector<NewTable>{t}, u"");
    // The integer division counts whole pages. Requiring more than 20 makes the order check below
    // cross many page boundaries.
    EXPECT_GT(bytes.size() / kPageSize, 20u) << "rows spread over many pages";
    const jet::Database db = OpenOrFail(bytes);
    const auto rows = AllRows(db, u"Big");
    ASSERT_EQ(rows.size(), t.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The ID equals the row index only if the rows come back in the order they were written.
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(rows[i][0], jet::Value(static_cast<int64_t>(i)));
        ASSERT_EQ(rows[i][1], Expected(t.rows[i][1]));
    }
}

TEST(JetWriter, RefusesWhatItCannotStore)
{
    // The baseline table that the writer accepts. "abc" fits the 5-character column, and every
    // case below copies this table and changes one thing.
    const NewTable good{u"T", {{u"A", ColumnType::Long, 0}, {u"B", ColumnType::Text, 5}}, {{int32_t{1}, u"abc"}}};
    struct Case {
        const char* what;
        std::vector<NewTable> tables;
        std::u16string password;
        const char* says;
    };
    NewTable tooLong = good;
    // Six characters, one more than the column's 5.
    tooLong.rows[0][1] = u"abcdef";
    NewTable wrongType = good;
    wrongType.rows[0][0] = u"1";
    NewTable shortRow = good;
    // Leaves one value for two columns.
    shortRow.rows[0].pop_back();
    NewTable hyphen = good;
    hyphen.name = u"Language-Table";
    NewTable memo = good;
    memo.columns[1].type = ColumnType::Memo;
    NewTable noColumns{u"Empty", {}, {}};
    NewTable textTooWide = good;
    // One more than the largest text width the writer accepts.
    textTooWide.columns[1].maxChars = 256;
    NewTable byteOrderMark = good;
    byteOrderMark.rows[0][1] = u"\uFEFFab";
    NewTable lowerT = good;
    // "t" differs from "T" only in letter case, yet the case below expects "used twice", so the
    // writer compares table names without regard to case.
    lowerT.name = u"t";
    // Each case names what was changed, the tables and password handed to the writer, and a phrase
    // its error message must contain. The last password has 21 characters, one over the limit.
    const Case cases[] = {
        {"text longer than its column", {tooLong}, u"", "longer than the 5 characters"},
        {"text in a number column", {wrongType}, u"", "takes numbers only"},
        {"row with too few values", {shortRow}, u"", "wrong number of values"},
        {"table name with a hyphen", {hyphen}, u"", "letters, digits or blanks"},
        {"memo column", {memo}, u"", "must be Long Integer or Text"},
        {"table without columns", {noColumns}, u"", "1 to 255 columns"},
        {"text column over 255", {textTooWide}, u"", "1 to 255 characters"},
        {"same name twice", {good, lowerT}, u"", "used twice"},
        {"text beginning with U+FEFF", {byteOrderMark}, u"", "begins with U+FEFF"},
        {"password over 20 characters", {good}, u"123456789012345678901", "longer than 20 characters"},
    };
    for (const Case& c : cases) {
        jet::WriteOptions options;
        options.password = c.password;
        auto file = jet::WriteDatabase(c.tables, options);
        // ASSERT stops here, so error() below is only read from a failed result.
        ASSERT_FALSE(file.ok()) << c.what;
        EXPECT_EQ(file.error().code, jet::Errc::Invalid) << c.what;
        EXPECT_NE(file.error().message.find(c.says), std::string::npos) << c.what << ": " << file.error().message;
    }
}

TEST(JetWriter, PasswordStoredAsJetStoresIt)
{
    const std::vector<NewTable> none;
    jet::WriteOptions options;
    options.password = u"8642!";
    // A fixed date makes the header bytes reproducible, because its integer part is folded into
    // the stored password.
    options.creationDate = 44568.68475645834;
    auto file = jet::WriteDatabase(none, options);
    ASSERT_TRUE(file.ok());
    // The password is only accepted in full: a prefix of it fails, and so does an empty one.
    EXPECT_FALSE(jet::Database::Open(file.value(), "x", u"8642").ok());
    EXPECT_FALSE(jet::Database::Open(file.value(), "x", u"").ok());
    EXPECT_TRUE(jet::Database::Open(file.value(), "x", u"8642!").ok());

    // The header after the fixed mask: date, then the password XOR the
    // date's integer part (44568 = 0xAE18), as in the fixture of that day.
    std::vector<uint8_t> header(file->begin(), file->begin() + kPageSize);
    // The fixed mask is toggled on a copy of page 0, so the bytes compared below are the ones
    // under the mask.
    jet::ToggleHeaderMask(header);
    // Ten bytes at 0x42 hold the five UTF-16 characters, low byte first. The key pattern 0x18,
    // 0xAE, 0x00, 0x00 repeats over them. For '8', the low byte 0x38 XOR 0x18 gives 0x20, and the
    // high byte 0x00 XOR 0xAE leaves 0xAE itself.
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 0x42, header.begin() + 0x4C),
              (std::vector<uint8_t>{'8' ^ 0x18, 0xAE, '6' ^ 0x00, 0x00, '4' ^ 0x18, 0xAE, '2', 0x00, '!' ^ 0x18, 0xAE}));
    // DecodePassword undoes the XOR and gives back the full password from the unmasked header.
    EXPECT_EQ(jet::DecodePassword(header), u"8642!");

    // No password: the mask alone, ten times, as Access leaves it.
    options.password.clear();
    auto open = jet::WriteDatabase(none, options);
    ASSERT_TRUE(open.ok());
    std::vector<uint8_t> plain(open->begin(), open->begin() + kPageSize);
    jet::ToggleHeaderMask(plain);
    // Forty bytes from 0x42 are checked in steps of 4. With no password, each of the ten steps
    // holds the bare 4-byte key pattern.
    for (size_t i = 0; i < 40; i += 4) {
        EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 0x42 + i, plain.begin() + 0x46 + i),
                  (std::vector<uint8_t>{0x18, 0xAE, 0x00, 0x00}));
    }
}

// A database without user tables is, page for page, the file the Jet
// engine itself creates, apart from the creation date, the password and
// bytes that Jet leaves undefined in table definitions.
TEST(JetWriter, SystemPartIsWhatJetWrites)
{
    // Skips the test when the fixture file cannot be loaded.
    LOAD_FIXTURE_OR_SKIP(jetMade, "adox_jet4.mdb");
    jet::WriteOptions options;
    options.creationDate = 42329.94480300926;  // the fixture's
    auto file = jet::WriteDatabase(std::vector<NewTable>{}, options);
    ASSERT_TRUE(file.ok());
    // Equal sizes mean the same page count, so every page index used below exists in both files.
    ASSERT_EQ(file->size(), jetMade.size());
    // Global map, relationship table, usage maps, all index pages, the
    // access-control rows.
    for (uint32_t page : {1u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 15u}) {
        // These pages must match byte for byte. Page 0 is compared separately below, and pages
        // left out of the list are only compared through the catalog and table definitions that
        // follow.
        EXPECT_TRUE(std::equal(file->begin() + page * kPageSize, file->begin() + (page + 1) * kPageSize,
                               jetMade.begin() + page * kPageSize))
            << "page " << page;
    }
    // The header, with the same creation date and no password.
    for (size_t i = 0; i < kPageSize; ++i) EXPECT_EQ(file.value()[i], jetMade[i]) << "header byte " << i;

    // Catalog and definitions, field by field.
    const jet::Database ours = OpenOrFail(file.value());
    const jet::Database jets = OpenOrFail(jetMade);
    // Compares the four system tables' column definitions pairwise, in column order.
    for (std::u16string_view table : {u"MSysObjects", u"MSysACEs", u"MSysQueries", u"MSysRelationships"}) {
        auto a = ours.OpenTable(table);
        auto b = jets.OpenTable(table);
        ASSERT_TRUE(a.ok() && b.ok());
        // Equal counts let the loop index both column lists with the same i.
        ASSERT_EQ(a->Columns().size(), b->Columns().size());
        for (size_t i = 0; i < a->Columns().size(); ++i) {
            const jet::Column& x = a->Columns()[i];
            const jet::Column& y = b->Columns()[i];
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.type, y.type) << jet::Utf16ToUtf8(x.name);
            EXPECT_EQ(x.number, y.number) << jet::Utf16ToUtf8(x.name);
            EXPECT_EQ(x.flags, y.flags) << jet::Utf16ToUtf8(x.name);
            EXPECT_EQ(x.length, y.length) << jet::Utf16ToUtf8(x.name);
            // A fixed-width column is matched by its fixed offset, and a variable one by its
            // variable index. The other field is left uncompared.
            if (x.IsFixed()) {
                EXPECT_EQ(x.fixedOffset, y.fixedOffset) << jet::Utf16ToUtf8(x.name);
            } else {
                EXPECT_EQ(x.varIndex, y.varIndex) << jet::Utf16ToUtf8(x.name);
            }
        }
    }
    const auto a = AllRows(ours, u"MSysObjects");
    const auto b = AllRows(jets, u"MSysObjects");
    // The catalogs must have the same number of rows before cells are compared row by row.
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < a[r].size(); ++c) {
            if (c == 2 || c == 3) continue;  // DateCreate, DateUpdate: written at another moment
            EXPECT_EQ(a[r][c], b[r][c]) << "catalog row " << r << " column " << c;
        }
    }
}

// A user table is entered in the catalog, in both catalog indexes and in
// the access-control table with its index, as for a table Jet creates.
TEST(JetWriter, UserTableIsCataloguedAndIndexed)
{
    // A minimal user table: one Long column and one row.
    const NewTable t{u"Texts", {{u"ID", ColumnType::Long, 0}}, {{int32_t{1}}}};
    const auto file = jet_test::Write(std::vector<NewTable>{t}, u"");
    const jet::Database db = OpenOrFail(file);
    auto table = db.OpenTable(u"Texts");
    ASSERT_TRUE(table.ok());
    // The table's definition page doubles as its object id in the id-index entry and in the
    // access-control rows checked below.
    const uint32_t id = table->DefinitionPage();

    // ParentIdName leaf: 0x7F, ParentId 0x0F000001 with the sign flipped,
    // 0x7F, "Texts" in sort codes, end codes, then page 14 row 8.
    const std::vector<uint8_t> nameEntry = {0x7F, 0x8F, 0x00, 0x00, 0x01, 0x7F, 0x6D, 0x51, 0x75,
                                            0x6D, 0x6B, 0x01, 0x00, 0x00, 0x00, 0x0E, 0x08};
    const auto leaf = file.begin() + 7 * kPageSize;
    // The search starts at offset 0x1E0 of page 7. Finding the entry anywhere before the page end
    // counts as indexed.
    EXPECT_NE(std::search(leaf + 0x1E0, leaf + kPageSize, nameEntry.begin(), nameEntry.end()), leaf + kPageSize);
    // The entry ends with the same four bytes as the name entry, so both indexes point at the same
    // catalog row.
    const std::vector<uint8_t> idEntry = {0x7F, 0x80, 0x00, 0x00, static_cast<uint8_t>(id), 0x00, 0x00, 0x0E, 0x08};
    const auto idLeaf = file.begin() + 8 * kPageSize;
    EXPECT_NE(std::search(idLeaf + 0x1E0, idLeaf + kPageSize, idEntry.begin(), idEntry.end()), idLeaf + kPageSize);

    const auto aces = AllRows(db, u"MSysACEs");
    size_t forTable = 0;
    // Counts the access-control rows whose third column holds the new table's id.
    for (const auto& r : aces) forTable += r[2] == jet::Value(static_cast<int64_t>(id)) ? 1 : 0;
    EXPECT_EQ(forTable, 2u);
    EXPECT_EQ(aces.size(), 18u);
    const auto catalog = AllRows(db, u"MSysObjects");
    // With one user table the catalog has nine rows. The last one is the new table, whose name
    // sits in column 11.
    ASSERT_EQ(catalog.size(), 9u);
    EXPECT_EQ(catalog.back()[11], jet::Value(std::u16string(u"Texts")));
}

}  // namespace
