// Damaged language databases: each damage gives its clear error, naming
// the file, through the loader's error guard; no damage crashes the reader
// or makes it read outside the file (the tests run under ASan and UBSan).
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JetCrafting.h"
#include "JetTestFiles.h"
#include "texts/LanguageTexts.h"
#include "texts/jet/JetFormat.h"
#include "texts/jet/JetReader.h"

namespace {

using jet::kPageSize;

const std::wstring kPath = L"C:\\Programme\\Lumidor\\LANGUAGE.DAT";

// Where the parts of the Texts table lie in a database of our writer,
// found through the reader itself.
struct TextsLayout {
    uint32_t definitionPage = 0;
    uint32_t mapPointer = 0;   // owned-pages usage map row
    uint32_t firstDataPage = 0;
};

TextsLayout Locate(const std::vector<uint8_t>& file)
{
    TextsLayout l;
    auto db = jet::Database::Open(file, "LANGUAGE.DAT", kLanguageDatabasePassword);
    EXPECT_TRUE(db.ok());
    if (!db.ok()) return l;
    auto texts = db->OpenTable(u"Texts");
    EXPECT_TRUE(texts.ok());
    if (!texts.ok()) return l;
    l.definitionPage = texts->DefinitionPage();
    l.mapPointer = jet::Le32(&file[l.definitionPage * kPageSize + jet::kTdefOwnedMapOffset]);
    // Data pages follow their definition page.
    l.firstDataPage = l.definitionPage + 1;
    return l;
}

size_t RowStart(const std::vector<uint8_t>& file, uint32_t page, unsigned slot)
{
    return page * kPageSize + (jet::Le16(&file[page * kPageSize + jet::kDataRowTableOffset + 2 * slot]) & 0x1FFF);
}

LanguageLoadResult LoadGerman(std::vector<uint8_t> file)
{
    TextTable table;
    return LoadLanguageTextsFromBytes(table, std::move(file), kPath, L"deutsch");
}

TEST(JetDamage, EachDamageGivesItsClearError)
{
    const std::vector<uint8_t> good = jet_test::BuiltLanguageDatabase();
    ASSERT_FALSE(good.empty());
    const TextsLayout at = Locate(good);
    ASSERT_NE(at.definitionPage, 0u);
    const size_t def = at.definitionPage * kPageSize;
    const uint32_t mapPage = at.mapPointer >> 8;
    const size_t mapRow = RowStart(good, mapPage, at.mapPointer & 0xFF);
    const size_t data = at.firstDataPage * kPageSize;

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* says;
    };
    const Case cases[] = {
        {"cut inside a page", [](auto& f) { f.resize(f.size() - 1000); }, "cut short"},
        {"only two pages left", [](auto& f) { f.resize(2 * kPageSize); }, "cut short"},
        {"definition chained to itself",
         [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefNextPageOffset], at.definitionPage); },
         "loop in its page chain"},
        {"definition chained past the end",
         [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefNextPageOffset], 0x00FFFFFF); }, "beyond the end of the file"},
        {"definition chained to a data page", [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefNextPageOffset], 1); },
         "not a table definition page"},
        {"catalog page is not a definition", [](auto& f) { f[2 * kPageSize] = jet::kPageData; },
         "not a table definition page"},
        {"absurd column count", [&](auto& f) { jet::PutLe16(&f[def + jet::kTdefColumnCountOffset], 0xFFFF); },
         "impossible counts"},
        {"absurd index count", [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefRealIndexCountOffset], 0xFFFFFFFF); },
         "impossible counts"},
        {"page map pointer names a missing row",
         [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefOwnedMapOffset], mapPage << 8 | 200); },
         "names row 200 of data page"},
        {"page map pointer past the end",
         [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefOwnedMapOffset], 0x7FFF00); }, "beyond the end of the file"},
        {"page map pointer to a definition page",
         [&](auto& f) { jet::PutLe32(&f[def + jet::kTdefOwnedMapOffset], at.definitionPage << 8); },
         "not a data page"},
        {"page map of unknown kind", [&](auto& f) { f[mapRow] = 7; }, "unknown kind"},
        {"reference page map without map pages", [&](auto& f) {
             f[mapRow] = 1;
             jet::PutLe32(&f[mapRow + 1], 3);
         },
         "not a map page"},
        {"row count beyond the page", [&](auto& f) { jet::PutLe16(&f[data + jet::kDataRowCountOffset], 3000); },
         "claims 3000 rows"},
        {"row offset inside the page header",
         [&](auto& f) { jet::PutLe16(&f[data + jet::kDataRowTableOffset], 0x0005); }, "impossible position"},
        {"variable offset outside the row", [&](auto& f) {
             const size_t row = RowStart(f, at.firstDataPage, 0);
             const size_t rowEnd = at.firstDataPage * kPageSize + kPageSize;
             // Row 0 ends the page: null mask (1 byte), count, then offset 0.
             jet::PutLe16(&f[rowEnd - 1 - 2 - 2], static_cast<uint16_t>(rowEnd - row + 50));
         },
         "lies outside its row"},
        {"moved row leading below a slot that lies past its page", [&](auto& f) {
             // The last page holds rows of Texts; its first slot gets an
             // offset past the page, so that row 1 would seem to end there.
             const size_t last = f.size() / kPageSize - 1;
             jet::PutLe16(&f[last * kPageSize + jet::kDataRowTableOffset], 0x1FFF);
             const size_t slot = data + jet::kDataRowTableOffset;
             jet::PutLe16(&f[slot], jet::Le16(&f[slot]) | jet::kRowOverflow);
             jet::PutLe32(&f[RowStart(f, at.firstDataPage, 0)], static_cast<uint32_t>(last << 8 | 1));
         },
         "impossible position"},
        {"moved row pointing at itself", [&](auto& f) {
             const size_t slot = data + jet::kDataRowTableOffset;
             jet::PutLe16(&f[slot], jet::Le16(&f[slot]) | jet::kRowOverflow);
             jet::PutLe32(&f[RowStart(f, at.firstDataPage, 0)], at.firstDataPage << 8);
         },
         "leads round in a loop"},
        {"password field damaged", [](auto& f) { f[jet::kHeaderPasswordOffset] ^= 0x20; }, "password is wrong"},
        {"signature damaged", [](auto& f) { f[5] = 'X'; }, "not a Jet database"},
        {"version byte of Jet 3", [](auto& f) { f[jet::kHeaderVersionOffset] = 0; }, "Jet 3"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.damage(file);
        const LanguageLoadResult r = LoadGerman(file);
        EXPECT_EQ(r.result, -1) << c.what;
        ASSERT_EQ(r.messages.size(), 1u) << c.what;
        EXPECT_EQ(r.messages[0].box, MessageBoxKind::Standard) << c.what;
        const std::string message = jet::Utf16ToUtf8(jet::WideToUtf16(r.messages[0].text));
        EXPECT_NE(message.find("'C:\\Programme\\Lumidor\\LANGUAGE.DAT'"), std::string::npos)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
}

// Every byte of the structures the load reads, changed in turn: page
// headers and row tables of data pages, table definitions up to the end
// of their column descriptors. The load ends with success or with one
// message, never with a fault.
TEST(JetDamage, ByteFlipsInStructuresNeverFault)
{
    const std::vector<uint8_t> good = jet_test::BuiltLanguageDatabase();
    ASSERT_FALSE(good.empty());
    size_t failures = 0;
    size_t loads = 0;
    for (size_t page = 1; page < good.size() / kPageSize; ++page) {
        const uint8_t* p = &good[page * kPageSize];
        size_t end = 0;
        if (p[0] == jet::kPageData) {
            end = jet::kDataRowTableOffset + 2 * jet::Le16(p + jet::kDataRowCountOffset);
        } else if (p[0] == jet::kPageTableDef) {
            end = jet::kTdefRealIndexInfoOffset + jet::kTdefRealIndexInfoSize * jet::Le32(p + jet::kTdefRealIndexCountOffset) +
                  jet::kColumnDescriptorSize * jet::Le16(p + jet::kTdefColumnCountOffset);
        }
        for (size_t offset = 0; offset < end; ++offset) {
            static const uint8_t flips[] = {0x01, 0x80, 0xFF};
            std::vector<uint8_t> file = good;
            file[page * kPageSize + offset] ^= flips[offset % 3];
            const LanguageLoadResult r = LoadGerman(std::move(file));
            ++loads;
            if (r.result != 0) {
                ++failures;
                ASSERT_EQ(r.messages.size(), 1u) << "page " << page << " offset " << offset;
                EXPECT_FALSE(r.messages[0].text.empty()) << "page " << page << " offset " << offset;
            }
        }
    }
    EXPECT_GT(failures, 0u);
    EXPECT_LT(failures, loads) << "some flips hit bytes the load does not use";
}

TEST(JetDamage, RandomCorruptionNeverFaults)
{
    const std::vector<uint8_t> good = jet_test::BuiltLanguageDatabase();
    ASSERT_FALSE(good.empty());
    std::mt19937 random(20240101);
    std::uniform_int_distribution<size_t> position(0, good.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 600; ++round) {
        std::vector<uint8_t> file = good;
        for (int k = 0; k < 1 + round % 8; ++k) file[position(random)] = static_cast<uint8_t>(value(random));
        const LanguageLoadResult r = LoadGerman(std::move(file));
        if (r.result != 0) {
            ASSERT_FALSE(r.messages.empty()) << "round " << round;
        }
    }
}

// Memo texts: Texts.Text as a Memo column whose values lie in long-value
// chains. Each chain step costs the reader a fixed share of its read
// budget, and a piece without data is damage, so a crafted chain cannot
// keep the load walking pointers.
struct ChainCase {
    const char* what;
    jet_craft::MemoChains chains;
    size_t firstTextChars;  // 0: the texts as the sources give them
    const char* says;       // nullptr: the load succeeds
};

TEST(JetLongValues, MemoTextsInChains)
{
    const ChainCase cases[] = {
        {"pieces of 7 bytes", {7, 0, false}, 0, nullptr},
        {"one piece per text", {4072, 0, false}, 0, nullptr},
        {"pieces of one byte, every row its own chain", {1, 0, false}, 0, nullptr},
        // Before the texts' pieces, one that carries nothing.
        {"an empty piece first", {7, 1, false}, 0, "piece without data"},
        // The shape of the crafted file: every row walks the same long
        // chain of pieces without data.
        {"every row the same chain of empty pieces", {4072, 5000, true}, 0, "piece without data"},
        // 140 rows walking the same chain of 3000 one-byte pieces: 420,000
        // steps, more than the budget pays for.
        {"every row the same chain of one-byte pieces", {1, 0, true}, 2998, "read budget"},
    };
    for (const ChainCase& c : cases) {
        LanguageDatabaseContent content = jet_test::SourceContent();
        if (c.firstTextChars > 0) content.languages[0].texts[0].second = std::u16string(c.firstTextChars, u'x');
        auto crafted = jet_craft::LanguageDatabaseWithMemoTexts(content, c.chains);
        ASSERT_TRUE(crafted.ok()) << c.what << ": " << crafted.error().message;
        TextTable table;
        const LanguageLoadResult r = LoadLanguageTextsFromBytes(table, crafted.value(), kPath, L"deutsch");
        if (c.says == nullptr) {
            ASSERT_EQ(r.result, 0) << c.what << ": "
                                   << (r.messages.empty() ? "" : jet::Utf16ToUtf8(jet::WideToUtf16(r.messages[0].text)));
            for (const auto& [number, text] : content.languages[0].texts) {
                EXPECT_EQ(table.Get(number), jet::Utf16ToWide(text)) << c.what << ": text " << number;
            }
            continue;
        }
        EXPECT_EQ(r.result, -1) << c.what;
        ASSERT_EQ(r.messages.size(), 1u) << c.what;
        const std::string message = jet::Utf16ToUtf8(jet::WideToUtf16(r.messages[0].text));
        EXPECT_NE(message.find("'C:\\Programme\\Lumidor\\LANGUAGE.DAT'"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
}

// The read budget is counted per table read: each of the 140 rows reading
// the same chain costs its steps again, while one row alone stays within it.
TEST(JetLongValues, ChainStepsAreCountedForEveryRow)
{
    LanguageDatabaseContent content = jet_test::SourceContent();
    content.languages[0].texts[0].second = std::u16string(2998, u'x');
    auto crafted = jet_craft::LanguageDatabaseWithMemoTexts(content, {1, 0, true});
    ASSERT_TRUE(crafted.ok()) << crafted.error().message;
    auto db = jet::Database::Open(crafted.value(), "LANGUAGE.DAT", kLanguageDatabasePassword);
    ASSERT_TRUE(db.ok()) << db.error().message;
    auto texts = db->OpenTable(u"Texts");
    ASSERT_TRUE(texts.ok()) << texts.error().message;
    const size_t text = texts->ColumnIndex(u"Text").value();
    const std::vector<size_t> onlyText = {text};
    auto all = texts->ReadRows(onlyText);
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error().code, jet::Errc::Unsupported);
    EXPECT_NE(all.error().message.find("read budget"), std::string::npos) << all.error().message;

    // The same chain once: the first row's value, 3000 steps.
    auto single = jet_craft::LanguageDatabaseWithMemoTexts(content, {1, 0, false});
    ASSERT_TRUE(single.ok()) << single.error().message;
    auto singleDb = jet::Database::Open(single.value(), "LANGUAGE.DAT", kLanguageDatabasePassword);
    ASSERT_TRUE(singleDb.ok()) << singleDb.error().message;
    auto rows = singleDb->OpenTable(u"Texts")->ReadRows(onlyText);
    ASSERT_TRUE(rows.ok()) << rows.error().message;
    ASSERT_FALSE(rows->empty());
    EXPECT_EQ(std::get<std::u16string>(rows->front()[0]), std::u16string(2998, u'x'));
}

}  // namespace
