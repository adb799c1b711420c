#include "texts/jet/JetReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace jet {

namespace detail {

struct CatalogEntry {
    std::u16string name;
    uint32_t definitionPage = 0;
};

struct File {
    std::vector<uint8_t> bytes;  // pages 1.. decoded when the file is encoded
    std::string name;
    size_t pageCount = 0;
    bool hasPassword = false;
    // The local tables of the catalog, once it has been read without error.
    mutable std::optional<std::vector<CatalogEntry>> catalog;
};

}  // namespace detail

namespace {

using detail::File;

// Pages a usage map of the reference kind covers per bitmap page.
constexpr uint64_t kPagesPerMapPage = (kPageSize - 4) * 8;
// How many overflow pointers a row may follow before it counts as a loop.
constexpr int kMaxOverflowHops = 8;
// The read budget of one ReadRows: the memory it may fill with values, and
// the work of following long-value chains. Damaged row tables can make rows
// or long values repeat, rows may claim many columns, and a chain may be
// made of many small pieces that every row walks again.
constexpr size_t kReadBudgetBytes = size_t{64} << 20;
// What one step along a long-value chain costs of the budget besides the
// bytes it takes: the lookup of the piece and the record that catches a
// loop. A chain of full pieces (4072 bytes each) pays about 6 % more.
constexpr size_t kChainStepCost = 256;

class ReadBudget {
public:
    // False once more than the whole budget has been asked for.
    bool Spend(size_t bytes)
    {
        if (bytes > m_Left) {
            m_Left = 0;
            return false;
        }
        m_Left -= bytes;
        return true;
    }

private:
    size_t m_Left = kReadBudgetBytes;
};

size_t DecodedSize(const Value& v)
{
    size_t size = sizeof(Value);
    if (const auto* s = std::get_if<std::u16string>(&v)) size += 2 * s->size();
    if (const auto* b = std::get_if<std::vector<uint8_t>>(&v)) size += b->size();
    return size;
}

std::string Quoted(std::u16string_view name) { return "'" + Utf16ToUtf8(name) + "'"; }

Error Damaged(const File& f, const std::string& what)
{
    return Error{Errc::Damaged, "'" + f.name + "' is damaged: " + what + "."};
}

// Row pointers are page << 8 | row.
std::string PointerText(uint32_t pointer)
{
    return "row " + std::to_string(pointer & 0xFF) + " of page " + std::to_string(pointer >> 8);
}

const uint8_t* PageAt(const File& f, uint32_t page)
{
    if (page >= f.pageCount) return nullptr;
    return f.bytes.data() + static_cast<size_t>(page) * kPageSize;
}

uint16_t SlotWord(const uint8_t* page, unsigned slot) { return Le16(page + kDataRowTableOffset + 2 * slot); }

// The number of row slots of a data page, checked against the page.
Result<unsigned> SlotCount(const File& f, uint32_t pageNumber, const uint8_t* page)
{
    const unsigned count = Le16(page + kDataRowCountOffset);
    if (kDataRowTableOffset + 2 * static_cast<size_t>(count) > kPageSize) {
        return Damaged(f, "data page " + std::to_string(pageNumber) + " claims " +
                              std::to_string(count) + " rows, more than fit on a page");
    }
    return count;
}

// Byte range [start, end) of row slot `row` of a data page, checked
// against the page and the row offset table. Rows lie one below the other
// from the end of the page, so a row ends where the row of the slot before
// it starts, the first row at the end of the page. A deleted slot's offset
// may point anywhere; where it cannot be this row's end, the slot is passed
// over. Deleted rows may be empty.
struct RowExtent {
    uint16_t word = 0;
    size_t start = 0;
    size_t end = 0;
};

Result<RowExtent> ExtentOf(const File& f, uint32_t pageNumber, const uint8_t* page, unsigned row)
{
    auto count = SlotCount(f, pageNumber, page);
    if (!count) return count.error();
    if (row >= count.value()) {
        return Damaged(f, "a pointer names row " + std::to_string(row) + " of data page " +
                              std::to_string(pageNumber) + ", which has " + std::to_string(count.value()) +
                              " rows");
    }
    const size_t tableEnd = kDataRowTableOffset + 2 * static_cast<size_t>(count.value());
    RowExtent e;
    e.word = SlotWord(page, row);
    e.start = e.word & kRowOffsetMask;
    e.end = kPageSize;
    for (unsigned before = row; before-- > 0;) {
        const uint16_t word = SlotWord(page, before);
        const size_t start = word & kRowOffsetMask;
        if ((word & kRowDeleted) != 0 && (start < e.start || start > kPageSize)) continue;
        e.end = start;
        break;
    }
    if (e.start < tableEnd || e.start > e.end || e.end > kPageSize) {
        return Damaged(f, "row " + std::to_string(row) + " of data page " + std::to_string(pageNumber) +
                              " has an impossible position");
    }
    return e;
}

// The bytes of the row a row pointer names (any flags of its slot ignored).
Result<std::span<const uint8_t>> RowAt(const File& f, uint32_t pointer)
{
    const uint32_t pageNumber = pointer >> 8;
    const uint8_t* page = PageAt(f, pageNumber);
    if (page == nullptr) {
        return Damaged(f, "a pointer names " + PointerText(pointer) + ", beyond the end of the file (" +
                              std::to_string(f.pageCount) + " pages)");
    }
    if (page[0] != kPageData) {
        return Damaged(f, "a pointer names " + PointerText(pointer) + ", which is not a data page");
    }
    auto extent = ExtentOf(f, pageNumber, page, pointer & 0xFF);
    if (!extent) return extent.error();
    return std::span<const uint8_t>(page + extent->start, extent->end - extent->start);
}

// Pages a usage map marks, in page order. Like the database engine, the
// reader takes a mark for a page past the end of the file as no mark.
Result<std::vector<uint32_t>> PagesOfMap(const File& f, uint32_t mapPointer, const std::u16string& table)
{
    auto row = RowAt(f, mapPointer);
    if (!row) return row.error();
    const std::span<const uint8_t> map = row.value();
    std::vector<bool> marked(f.pageCount, false);
    const auto mark = [&](uint64_t page) {
        if (page < f.pageCount) marked[static_cast<size_t>(page)] = true;
    };
    if (map.empty()) return Damaged(f, "the page map of table " + Quoted(table) + " is empty");
    if (map[0] == 0) {
        if (map.size() < 5) return Damaged(f, "the page map of table " + Quoted(table) + " is cut short");
        const uint64_t first = Le32(map.data() + 1);
        for (size_t i = 5; i < map.size(); ++i) {
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((map[i] >> bit & 1) != 0) mark(first + (i - 5) * 8 + bit);
            }
        }
    } else if (map[0] == 1) {
        // Bitmap page k covers the pages from k * kPagesPerMapPage on; one
        // for pages the file does not have is not looked at.
        for (size_t k = 0; 1 + 4 * k + 4 <= map.size() && k * kPagesPerMapPage < f.pageCount; ++k) {
            const uint32_t bitmapPage = Le32(map.data() + 1 + 4 * k);
            if (bitmapPage == 0) continue;
            const uint8_t* page = PageAt(f, bitmapPage);
            if (page == nullptr || page[0] != kPageUsageBitmap) {
                return Damaged(f, "the page map of table " + Quoted(table) + " refers to page " +
                                      std::to_string(bitmapPage) + ", which is not a map page");
            }
            for (size_t i = 4; i < kPageSize; ++i) {
                for (unsigned bit = 0; bit < 8; ++bit) {
                    if ((page[i] >> bit & 1) != 0) mark(k * kPagesPerMapPage + (i - 4) * 8 + bit);
                }
            }
        }
    } else {
        return Damaged(f, "the page map of table " + Quoted(table) + " has the unknown kind " +
                              std::to_string(map[0]));
    }
    std::vector<uint32_t> pages;
    for (size_t p = 0; p < marked.size(); ++p) {
        if (marked[p]) pages.push_back(static_cast<uint32_t>(p));
    }
    return pages;
}

Error OverBudget(const File& f, const std::u16string& table)
{
    return Error{Errc::Unsupported, "'" + f.name + "': reading table " + Quoted(table) +
                                        " takes more than the read budget of 64 MiB this reader allows at once."};
}

// A long value (Memo, OLE): a 12-byte header in the row, the data inline,
// in one separate row or in a chain of rows. Each step along a chain is
// paid from `budget`, with the bytes it takes.
Result<std::vector<uint8_t>> ReadLongValue(const File& f, std::span<const uint8_t> field,
                                           const std::u16string& column, const std::u16string& table,
                                           ReadBudget& budget)
{
    const std::string where = "the long value of column " + Quoted(column);
    if (field.size() < 12) return Damaged(f, where + " has a short header");
    const uint32_t word = Le32(field.data());
    const size_t length = word & 0x3FFFFFFF;
    const uint8_t kind = static_cast<uint8_t>(word >> 24) & 0xC0;
    if (length > f.bytes.size()) return Damaged(f, where + " is longer than the file");
    if (kind == 0x80) {
        if (length > field.size() - 12) return Damaged(f, where + " runs past its row");
        return std::vector<uint8_t>(field.begin() + 12, field.begin() + 12 + static_cast<ptrdiff_t>(length));
    }
    uint32_t pointer = Le32(field.data() + 4);
    if (kind == 0x40) {
        auto row = RowAt(f, pointer);
        if (!row) return row.error();
        if (length > row->size()) return Damaged(f, where + " runs past its row");
        return std::vector<uint8_t>(row->begin(), row->begin() + static_cast<ptrdiff_t>(length));
    }
    if (kind != 0x00) return Damaged(f, where + " has an unknown storage kind");
    std::vector<uint8_t> data;
    std::unordered_set<uint32_t> visited;
    while (data.size() < length) {
        if (pointer == 0) return Damaged(f, where + " ends before its length");
        if (!visited.insert(pointer).second) return Damaged(f, where + " has a loop in its chain");
        auto row = RowAt(f, pointer);
        if (!row) return row.error();
        if (row->size() < 4) return Damaged(f, where + " has a short piece");
        // Every piece carries data; one without would let a chain go on
        // without bringing its value any nearer to its length.
        if (row->size() == 4) return Damaged(f, where + " has a piece without data");
        const size_t take = std::min(row->size() - 4, length - data.size());
        if (!budget.Spend(kChainStepCost + take)) return OverBudget(f, table);
        data.insert(data.end(), row->begin() + 4, row->begin() + 4 + static_cast<ptrdiff_t>(take));
        pointer = Le32(row->data());
    }
    return data;
}

int64_t SignedLe(const uint8_t* p, size_t size)
{
    uint64_t v = 0;
    for (size_t i = size; i-- > 0;) v = (v << 8) | p[i];
    if (size < 8 && (v >> (8 * size - 1) & 1) != 0) v |= ~uint64_t{0} << (8 * size);
    return static_cast<int64_t>(v);
}

size_t FixedSize(ColumnType type, uint16_t declared)
{
    switch (type) {
    case ColumnType::Byte: return 1;
    case ColumnType::Integer: return 2;
    case ColumnType::Long:
    case ColumnType::Single: return 4;
    case ColumnType::Currency:
    case ColumnType::Double:
    case ColumnType::DateTime: return 8;
    default: return declared;
    }
}

Value FixedValue(ColumnType type, const uint8_t* p, size_t size)
{
    switch (type) {
    case ColumnType::Byte: return static_cast<int64_t>(p[0]);
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency: return SignedLe(p, size);
    case ColumnType::Single: {
        float v = 0;
        const uint32_t bits = Le32(p);
        std::memcpy(&v, &bits, sizeof v);
        return static_cast<double>(v);
    }
    case ColumnType::Double:
    case ColumnType::DateTime: {
        double v = 0;
        const uint64_t bits = static_cast<uint64_t>(SignedLe(p, 8));
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    default: return std::vector<uint8_t>(p, p + size);
    }
}

struct RowLayout {
    unsigned columnCount = 0;  // columns the row was written with
    size_t maskStart = 0;
    size_t varCount = 0;
    size_t varTableEnd = 0;  // where the variable-offset table starts (its lowest byte)
};

Result<RowLayout> LayoutOf(const File& f, std::span<const uint8_t> row, bool hasVariableColumns,
                           const std::u16string& table)
{
    RowLayout l;
    const auto bad = [&] { return Damaged(f, "a row of table " + Quoted(table) + " is malformed"); };
    if (row.size() < 2) return bad();
    l.columnCount = Le16(row.data());
    const size_t maskSize = (static_cast<size_t>(l.columnCount) + 7) / 8;
    if (2 + maskSize > row.size()) return bad();
    l.maskStart = row.size() - maskSize;
    l.varTableEnd = l.maskStart;
    if (hasVariableColumns) {
        if (l.maskStart < 4) return bad();
        l.varCount = Le16(row.data() + l.maskStart - 2);
        // M offsets plus the end-of-data word, below the count.
        const size_t tableBytes = 2 + 2 * (l.varCount + 1);
        if (tableBytes + 2 > l.maskStart) return bad();
        l.varTableEnd = l.maskStart - tableBytes;
    }
    return l;
}

Result<Value> FieldOf(const File& f, std::span<const uint8_t> row, const RowLayout& l, const Column& c,
                      const std::u16string& table, ReadBudget& budget)
{
    const bool present = c.number < l.columnCount && (row[l.maskStart + c.number / 8] >> (c.number % 8) & 1) != 0;
    if (c.type == ColumnType::Boolean) {
        if (c.number >= l.columnCount) return Value{};
        return Value{present};
    }
    if (!present) return Value{};
    const auto bad = [&] {
        return Damaged(f, "the value of column " + Quoted(c.name) + " in a row of table " + Quoted(table) +
                              " lies outside its row");
    };
    if (c.IsFixed()) {
        const size_t size = FixedSize(c.type, c.length);
        const size_t start = 2 + static_cast<size_t>(c.fixedOffset);
        if (size == 0 || start + size > l.varTableEnd) return bad();
        return FixedValue(c.type, row.data() + start, size);
    }
    if (c.varIndex >= l.varCount) return Value{};
    const auto offsetAt = [&](size_t v) { return static_cast<size_t>(Le16(row.data() + l.maskStart - 4 - 2 * v)); };
    const size_t start = offsetAt(c.varIndex);
    const size_t end = offsetAt(static_cast<size_t>(c.varIndex) + 1);  // the last one reads the end-of-data word
    if (start < 2 || start > end || end > l.varTableEnd) return bad();
    const std::span<const uint8_t> field = row.subspan(start, end - start);
    switch (c.type) {
    case ColumnType::Text: return Value{DecodeText(field)};
    case ColumnType::Memo: {
        auto data = ReadLongValue(f, field, c.name, table, budget);
        if (!data) return data.error();
        return Value{DecodeText(data.value())};
    }
    case ColumnType::Ole: {
        auto data = ReadLongValue(f, field, c.name, table, budget);
        if (!data) return data.error();
        return Value{std::move(data).value()};
    }
    default: return Value{std::vector<uint8_t>(field.begin(), field.end())};
    }
}

}  // namespace

namespace detail {

struct TableLoader {
    // Reads the table definition on `firstPage` and its continuation pages.
    static Result<Table> Load(const std::shared_ptr<const File>& file, uint32_t firstPage, std::u16string name);
};

}  // namespace detail

Result<size_t> Table::ColumnIndex(std::u16string_view name) const
{
    for (size_t i = 0; i < m_Columns.size(); ++i) {
        if (NamesEqual(m_Columns[i].name, name)) return i;
    }
    return Error{Errc::ColumnMissing,
                 "'" + m_File->name + "': table " + Quoted(m_Name) + " has no column " + Quoted(name) + "."};
}

Result<std::vector<Row>> Table::ReadAllRows() const
{
    std::vector<size_t> all(m_Columns.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return ReadRows(all);
}

Result<std::vector<Row>> Table::ReadRows(std::span<const size_t> columns) const
{
    const File& f = *m_File;
    for (size_t c : columns) {
        if (c >= m_Columns.size()) {
            return Error{Errc::ColumnMissing, "'" + f.name + "': table " + Quoted(m_Name) + " has no column number " +
                                                  std::to_string(c) + "."};
        }
    }
    auto pages = PagesOfMap(f, m_OwnedPagesMap, m_Name);
    if (!pages) return pages.error();
    std::vector<Row> rows;
    ReadBudget budget;
    for (uint32_t pageNumber : pages.value()) {
        const uint8_t* page = PageAt(f, pageNumber);
        // Stale bits may name pages that now belong to something else.
        if (page[0] != kPageData || Le32(page + kDataOwnerOffset) != m_DefinitionPage) continue;
        auto count = SlotCount(f, pageNumber, page);
        if (!count) return count.error();
        for (unsigned slot = 0; slot < count.value(); ++slot) {
            // A deleted slot is not read at all: its offset may be anything.
            if (SlotWord(page, slot) & kRowDeleted) continue;
            auto extent = ExtentOf(f, pageNumber, page, slot);
            if (!extent) return extent.error();
            std::span<const uint8_t> bytes(page + extent->start, extent->end - extent->start);
            bool moved = (extent->word & kRowOverflow) != 0;
            for (int hop = 0; moved; ++hop) {
                if (hop == kMaxOverflowHops) {
                    return Damaged(f, "a moved row of table " + Quoted(m_Name) + " leads round in a loop");
                }
                if (bytes.size() < 4) {
                    return Damaged(f, "a moved row of table " + Quoted(m_Name) + " has no forwarding pointer");
                }
                const uint32_t pointer = Le32(bytes.data());
                auto target = RowAt(f, pointer);
                if (!target) return target.error();
                bytes = target.value();
                const uint8_t* targetPage = PageAt(f, pointer >> 8);
                moved = (Le16(targetPage + kDataRowTableOffset + 2 * (pointer & 0xFF)) & kRowOverflow) != 0;
            }
            auto layout = LayoutOf(f, bytes, m_HasVariableColumns, m_Name);
            if (!layout) return layout.error();
            Row row;
            row.reserve(columns.size());
            if (!budget.Spend(sizeof(Row))) return OverBudget(f, m_Name);
            for (size_t c : columns) {
                auto value = FieldOf(f, bytes, layout.value(), m_Columns[c], m_Name, budget);
                if (!value) return value.error();
                if (!budget.Spend(DecodedSize(value.value()))) return OverBudget(f, m_Name);
                row.push_back(std::move(value).value());
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

Result<Table> detail::TableLoader::Load(const std::shared_ptr<const File>& file, uint32_t firstPage,
                                        std::u16string name)
{
    const File& f = *file;
    const std::string what = "the definition of table " + Quoted(name);
    // The logical definition: the first page whole, then bytes 8.. of each
    // continuation page.
    std::vector<uint8_t> def;
    std::unordered_set<uint32_t> visited;
    for (uint32_t page = firstPage; page != 0;) {
        const uint8_t* p = PageAt(f, page);
        if (p == nullptr) {
            return Damaged(f, what + " is expected on page " + std::to_string(page) + ", beyond the end of the file (" +
                                  std::to_string(f.pageCount) + " pages)");
        }
        if (p[0] != kPageTableDef) {
            return Damaged(f, what + " is expected on page " + std::to_string(page) +
                                  ", which is not a table definition page");
        }
        if (!visited.insert(page).second) return Damaged(f, what + " has a loop in its page chain");
        def.insert(def.end(), p + (def.empty() ? 0 : 8), p + kPageSize);
        page = Le32(p + kTdefNextPageOffset);
    }
    const auto cut = [&] { return Damaged(f, what + " is cut short or has impossible counts"); };
    if (def.size() < kTdefRealIndexInfoOffset) return cut();
    const size_t columnCount = Le16(def.data() + kTdefColumnCountOffset);
    const uint64_t realIndexCount = Le32(def.data() + kTdefRealIndexCountOffset);
    uint64_t pos = kTdefRealIndexInfoOffset + realIndexCount * kTdefRealIndexInfoSize;
    if (pos + static_cast<uint64_t>(columnCount) * kColumnDescriptorSize > def.size()) return cut();

    Table t;
    t.m_File = file;
    t.m_Name = std::move(name);
    t.m_DefinitionPage = firstPage;
    t.m_StoredRowCount = Le32(def.data() + kTdefRowCountOffset);
    t.m_OwnedPagesMap = Le32(def.data() + kTdefOwnedMapOffset);
    t.m_Columns.resize(columnCount);
    for (Column& c : t.m_Columns) {
        const uint8_t* d = def.data() + pos;
        c.type = static_cast<ColumnType>(d[0]);
        c.number = Le16(d + 5);
        c.varIndex = Le16(d + 7);
        c.flags = d[15];
        c.extraFlags = d[16];
        c.fixedOffset = Le16(d + 21);
        c.length = Le16(d + 23);
        if (!c.IsFixed()) t.m_HasVariableColumns = true;
        pos += kColumnDescriptorSize;
    }
    for (Column& c : t.m_Columns) {
        if (pos + 2 > def.size()) return cut();
        const size_t length = Le16(def.data() + pos);
        pos += 2;
        if (pos + length > def.size()) return cut();
        c.name = DecodeText(std::span<const uint8_t>(def.data() + pos, length));
        pos += length;
    }
    return t;
}

Result<Database> Database::Open(std::vector<uint8_t> bytes, std::string name, std::u16string_view password)
{
    auto file = std::make_shared<File>();
    file->name = std::move(name);
    File& f = *file;
    const std::string quoted = "'" + f.name + "'";
    if (bytes.empty()) return Error{Errc::NotJet, quoted + " is not a Jet database: the file is empty."};
    static const uint8_t jetSignature[] = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n', 'd', 'a', 'r',
                                           'd',  ' ',  'J',  'e',  't', ' ', 'D', 'B', 0x00};
    static const uint8_t aceSignature[] = {0x00, 0x01, 0x00, 0x00, 'S', 't', 'a', 'n', 'd', 'a', 'r',
                                           'd',  ' ',  'A',  'C',  'E', ' ', 'D', 'B', 0x00};
    const bool isJet = bytes.size() > kHeaderVersionOffset &&
                       std::equal(std::begin(jetSignature), std::end(jetSignature), bytes.begin());
    const bool isAce = bytes.size() > kHeaderVersionOffset &&
                       std::equal(std::begin(aceSignature), std::end(aceSignature), bytes.begin());
    if (!isJet && !isAce) {
        return Error{Errc::NotJet, quoted + " is not a Jet database: it does not begin with the Jet signature."};
    }
    const uint8_t version = bytes[kHeaderVersionOffset];
    if (isAce || version > kVersionJet4) {
        return Error{Errc::NewerFormat, quoted + " is an Access 2007 or later (ACE) database; only Jet 4 "
                                                 "databases (Access 2000 to 2003) can be read."};
    }
    if (version == kVersionJet3) {
        return Error{Errc::Jet3, quoted + " is a Jet 3 (Access 97) database; only Jet 4 databases "
                                          "(Access 2000 to 2003) can be read."};
    }
    if (bytes.size() % kPageSize != 0 || bytes.size() < 3 * kPageSize) {
        return Damaged(f, "its length of " + std::to_string(bytes.size()) +
                              " bytes is not a whole number of 4096-byte pages, at least 3, so the file is "
                              "cut short");
    }
    f.bytes = std::move(bytes);
    f.pageCount = f.bytes.size() / kPageSize;

    // The header keeps key and password under a fixed mask; page 0 itself
    // stays as it is in the buffer.
    std::vector<uint8_t> header(f.bytes.begin(), f.bytes.begin() + kPageSize);
    ToggleHeaderMask(header);
    const std::u16string stored = DecodePassword(header);
    f.hasPassword = !stored.empty();
    if (f.hasPassword && std::u16string_view(stored) != password) {
        return Error{Errc::WrongPassword, quoted + " cannot be opened: the database password is wrong."};
    }
    // Encoded ("encrypted") files: every page but the header is RC4 with
    // the database key XOR the page number.
    const uint32_t key = Le32(header.data() + kHeaderKeyOffset);
    if (key != 0) {
        for (size_t page = 1; page < f.pageCount; ++page) {
            std::array<uint8_t, 4> pageKey{};
            PutLe32(pageKey.data(), key ^ static_cast<uint32_t>(page));
            Rc4Xor(pageKey, std::span<uint8_t>(f.bytes.data() + page * kPageSize, kPageSize));
        }
    }
    Database db;
    db.m_File = std::move(file);
    return db;
}

const std::string& Database::Name() const { return m_File->name; }
size_t Database::PageCount() const { return m_File->pageCount; }
bool Database::HasPassword() const { return m_File->hasPassword; }

namespace {

using detail::CatalogEntry;

Result<std::vector<CatalogEntry>> ReadCatalog(const std::shared_ptr<const File>& file)
{
    const File& f = *file;
    if (f.catalog) return *f.catalog;
    auto catalog = detail::TableLoader::Load(file, kCatalogPage, u"MSysObjects");
    if (!catalog) return catalog.error();
    std::vector<size_t> columns;
    for (std::u16string_view name : {u"Id", u"ParentId", u"Name", u"Type"}) {
        auto index = catalog->ColumnIndex(name);
        if (!index) return Damaged(f, "the catalog has no column " + Quoted(name));
        columns.push_back(index.value());
    }
    auto rows = catalog->ReadRows(columns);
    if (!rows) return rows.error();
    const auto integer = [](const Value& v) -> std::optional<int64_t> {
        if (const auto* i = std::get_if<int64_t>(&v)) return *i;
        return std::nullopt;
    };
    std::optional<int64_t> tablesId;
    for (const Row& r : rows.value()) {
        const auto* name = std::get_if<std::u16string>(&r[2]);
        if (name != nullptr && *name == u"Tables" && integer(r[1]) == kContainerParentId) {
            tablesId = integer(r[0]);
            break;
        }
    }
    if (!tablesId) return Damaged(f, "the catalog has no \"Tables\" container");
    std::vector<CatalogEntry> tables;
    for (const Row& r : rows.value()) {
        const auto* name = std::get_if<std::u16string>(&r[2]);
        const auto id = integer(r[0]);
        const auto type = integer(r[3]);
        if (name == nullptr || !id || !type || integer(r[1]) != tablesId) continue;
        if ((*type & 0x7F) != kObjectTypeTable) continue;
        tables.push_back({*name, static_cast<uint32_t>(*id) & 0x00FFFFFF});
    }
    f.catalog = tables;
    return tables;
}

}  // namespace

Result<std::vector<std::u16string>> Database::TableNames() const
{
    auto catalog = ReadCatalog(m_File);
    if (!catalog) return catalog.error();
    std::vector<std::u16string> names;
    for (const CatalogEntry& e : catalog.value()) names.push_back(e.name);
    return names;
}

Result<Table> Database::OpenTable(std::u16string_view name) const
{
    auto catalog = ReadCatalog(m_File);
    if (!catalog) return catalog.error();
    for (const CatalogEntry& e : catalog.value()) {
        if (NamesEqual(e.name, name)) return detail::TableLoader::Load(m_File, e.definitionPage, e.name);
    }
    return Error{Errc::TableMissing, "'" + m_File->name + "' has no table " + Quoted(name) + "."};
}

}  // namespace jet
