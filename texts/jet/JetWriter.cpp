/*
 * Builds a complete Jet 4 database file in memory from a list of new tables whose columns are Long
 * Integer or Text. WriteDatabase first validates the input with CheckTables. It then fills the
 * fixed system pages 0..15: the header, the global usage map, the definitions of the four system
 * tables, a page of usage-map rows, index leaves, and one data page each for the catalog and
 * access-control rows. Each user table follows from page 16 on as a definition page, its data
 * pages and, if requested, a usage bitmap page. A TableDef must pass through Finish before its
 * definition page is built or its rows are encoded, because Finish assigns the variable slots and
 * fixed offsets both depend on.
 */
#include "texts/jet/JetWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace jet {

namespace {

// Page plan of the system part, as the Jet 4 engine lays out a new file.
constexpr uint32_t kGlobalMapPage = 1;
constexpr uint32_t kObjectsDefPage = 2;
constexpr uint32_t kAcesDefPage = 3;
constexpr uint32_t kQueriesDefPage = 4;
constexpr uint32_t kRelationshipsDefPage = 5;
constexpr uint32_t kMapRowsPage = 6;
constexpr uint32_t kObjectsParentNameLeaf = 7;
constexpr uint32_t kObjectsIdLeaf = 8;
constexpr uint32_t kAcesObjectIdLeaf = 9;
constexpr uint32_t kQueriesLeaf = 10;
constexpr uint32_t kRelationshipsLeaf1 = 11;
constexpr uint32_t kRelationshipsLeaf2 = 12;
constexpr uint32_t kRelationshipsLeaf3 = 13;
constexpr uint32_t kObjectsDataPage = 14;
constexpr uint32_t kAcesDataPage = 15;
// Pages 0..15 have fixed numbers, so the system definitions below can name their leaves and data
// pages directly; user tables take the pages from here on, in the order they are given.
constexpr uint32_t kFirstUserPage = 16;
// Inline usage maps of 64 bitmap bytes cover pages 0..511.
constexpr size_t kMapBitmapBytes = 64;
// 64 bytes of 8 bits make 511 the highest page an inline map can mark. WriteDatabase refuses any
// file that would need page 512 or above, so every map bit it sets stays inside its 64 bytes.
constexpr uint32_t kMaxPages = kMapBitmapBytes * 8 - 1;
// Usage-map rows 0..30 of page 6 belong to the system tables.
constexpr unsigned kFirstUserMapRow = 31;

// These ids only need to agree between the catalog rows, the ParentId values that point at them
// and the access-control rows that name them.
constexpr int32_t kDatabasesContainerId = 0x0F000002;
constexpr int32_t kRelationshipsContainerId = 0x0F000003;
constexpr int32_t kMSysDbId = 0x10000000;
constexpr int32_t kSystemObjectFlags = static_cast<int32_t>(0x80000000u);

// Security identifiers of a new Jet 4 database: the engine (owner of the
// system objects), the database's creator, the creator placeholder of
// inheritable entries and the administrators.
const std::vector<uint8_t> kEngineSid = {0x65, 0x89};
const std::vector<uint8_t> kCreatorSid = {0x64, 0x8B};
const std::vector<uint8_t> kCreatorPlaceholderSid = {0x65, 0x8E};
const std::vector<uint8_t> kAdminsSid = {0x65, 0x8B};

// The page goes in the upper 24 bits and the slot in the low 8; page 14, slot 3 gives 0x0E03.
// DataPage::Fits keeps slots below 255, so a slot never spills into the page bits.
uint32_t RowPointer(uint32_t page, unsigned row) { return page << 8 | row; }

// The message becomes one sentence, e.g. "Cannot write the database: the password is longer than
// 20 characters."
Error Invalid(std::string what) { return Error{Errc::Invalid, "Cannot write the database: " + what + "."}; }

using Field = std::variant<std::monostate, int64_t, double, bool, std::u16string, std::vector<uint8_t>>;

// Text, Memo, Binary and Ole are stored in the variable part of a row; every other type counts as
// fixed, Boolean included, although Finish gives Boolean no fixed-area bytes.
bool IsFixedType(ColumnType t)
{
    switch (t) {
    case ColumnType::Binary:
    case ColumnType::Text:
    case ColumnType::Ole:
    case ColumnType::Memo: return false;
    default: return true;
    }
}

// `number` is both the column's bit in the null mask and the index EncodeRow uses into its values.
struct ColDef {
    std::u16string name;
    ColumnType type = ColumnType::Long;
    uint16_t number = 0;
    uint16_t length = 0;
    uint8_t flags = 0;
    uint8_t extraFlags = 0;
    // Filled by Finish().
    uint16_t varIndex = 0;
    uint16_t fixedOffset = 0;
};

// `columns` holds column numbers, written into ten slots of the definition; `map` is the row
// pointer of the index's usage map and `root` its single leaf page.
struct RealIndexDef {
    std::vector<uint16_t> columns;
    uint32_t map = 0;
    uint32_t root = 0;
    uint8_t flags = 0;
    uint32_t distinctKeys = 0;
};

// `realIndex` is the position in TableDef::realIndexes that this named index uses.
struct LogicalIndexDef {
    std::u16string name;
    uint32_t number = 0;
    uint32_t realIndex = 0;
    uint8_t kind = 0;  // 1 primary key
};

// Pairs a Memo or Ole column number with the row pointers of the owned and free usage maps of its
// long-value pages.
struct LongValueMapDef {
    uint16_t column = 0;
    uint32_t owned = 0;
    uint32_t free = 0;
};

// `tableType` is 'S' for the system tables here and the default 'N' for user tables.
struct TableDef {
    uint8_t tableType = 'N';
    bool columnIndexIsNumber = true;  // descriptor offset 9: the column number, or 0
    std::vector<ColDef> columns;      // in descriptor order
    std::vector<RealIndexDef> realIndexes;
    std::vector<LogicalIndexDef> logicalIndexes;
    std::vector<LongValueMapDef> longValueMaps;
    uint32_t ownedMap = 0;
    uint32_t freeMap = 0;
    uint32_t rowCount = 0;
    // Filled by Finish().
    uint16_t columnCount = 0;
    uint16_t varColumnCount = 0;
    size_t fixedAreaSize = 0;
};

// Variable columns take variable-table slots in column-number order; a
// fixed column's slot field holds the number of variable columns before
// it, and fixed columns lie one after the other in column-number order.
void Finish(TableDef& t)
{
    // Sorting by number means the list's own order (name order for the system tables) does not
    // matter. For MSysACEs (ObjectId 0 Long, SID 1 Binary, ACM 2 Long, FInheritable 3 Boolean)
    // this gives ObjectId offset 0 and slot 0, SID slot 0, ACM offset 4 and slot 1, and
    // FInheritable slot 1. The table ends with 1 variable column and 8 fixed bytes.
    std::vector<ColDef*> byNumber;
    for (ColDef& c : t.columns) byNumber.push_back(&c);
    std::sort(byNumber.begin(), byNumber.end(), [](const ColDef* a, const ColDef* b) { return a->number < b->number; });
    uint16_t vars = 0;
    uint16_t offset = 0;
    for (ColDef* c : byNumber) {
        c->varIndex = vars;
        if (!IsFixedType(c->type)) {
            ++vars;
        } else if (c->type != ColumnType::Boolean) {
            c->fixedOffset = offset;
            offset = static_cast<uint16_t>(offset + c->length);
        }
    }
    // Numbers are treated as 0..size-1, each used once: EncodeRow sizes the null mask from this
    // count and indexes its values by number.
    t.columnCount = static_cast<uint16_t>(t.columns.size());
    t.varColumnCount = vars;
    t.fixedAreaSize = offset;
}

ColDef SystemColumn(std::u16string name, ColumnType type, uint16_t number)
{
    ColDef c;
    c.name = std::move(name);
    c.type = type;
    c.number = number;
    // Every system column is system and updatable, and Fixed is added exactly when IsFixedType
    // says so, which is what Column::IsFixed reads back.
    c.flags = kColumnSystem | kColumnUpdatable | (IsFixedType(type) ? kColumnFixed : 0);
    switch (type) {
    case ColumnType::Boolean:
    case ColumnType::Byte: c.length = 1; break;
    case ColumnType::Integer: c.length = 2; break;
    case ColumnType::Long: c.length = 4; break;
    case ColumnType::DateTime: c.length = 8; break;
    case ColumnType::Text: c.length = 510; break;
    case ColumnType::Binary:
        c.length = 510;
        // Binary system columns get 0x20 on top of the usual flags; PlainBinary takes it off again
        // for the catalog columns that must not have it.
        c.flags |= 0x20;
        break;
    default: c.length = 0; break;
    }
    return c;
}

// Binary columns of the catalog other than the owner SIDs carry no 0x20.
ColDef PlainBinary(std::u16string name, uint16_t number)
{
    ColDef c = SystemColumn(std::move(name), ColumnType::Binary, number);
    c.flags &= static_cast<uint8_t>(~0x20);
    return c;
}

// All usage maps live as rows of page 6; MapRow(16) is 6 << 8 | 16 = 0x610.
uint32_t MapRow(unsigned row) { return RowPointer(kMapRowsPage, row); }

TableDef ObjectsDef()
{
    using T = ColumnType;
    TableDef t;
    // With columnIndexIsNumber false, descriptor offset 9 is written as 0 for every column of this
    // table.
    t.tableType = 'S';
    t.columnIndexIsNumber = false;
    t.columns = {
        SystemColumn(u"Connect", T::Memo, 9),     SystemColumn(u"Database", T::Memo, 8),
        SystemColumn(u"DateCreate", T::DateTime, 4), SystemColumn(u"DateUpdate", T::DateTime, 5),
        SystemColumn(u"Flags", T::Long, 7),       SystemColumn(u"ForeignName", T::Text, 10),
        SystemColumn(u"Id", T::Long, 0),          SystemColumn(u"Lv", T::Ole, 13),
        SystemColumn(u"LvExtra", T::Ole, 16),     SystemColumn(u"LvModule", T::Ole, 15),
        SystemColumn(u"LvProp", T::Ole, 14),      SystemColumn(u"Name", T::Text, 2),
        SystemColumn(u"Owner", T::Binary, 6),     SystemColumn(u"ParentId", T::Long, 1),
        SystemColumn(u"RmtInfoLong", T::Ole, 12), PlainBinary(u"RmtInfoShort", 11),
        SystemColumn(u"Type", T::Integer, 3),
    };
    // Real index 0 covers ParentId and Name (columns 1 and 2) and is filled with parentNameKeys;
    // index 1 covers Id and holds idKeys. Map rows 16 and 17 are later set to list their leaf
    // pages.
    t.realIndexes = {{{1, 2}, MapRow(16), kObjectsParentNameLeaf, 0x81, 0},
                     {{0}, MapRow(17), kObjectsIdLeaf, 0x81, 0}};
    // "Id" is logical index number 1 on real index 1 with kind 1, the primary key; "ParentIdName"
    // is number 0 on real index 0.
    t.logicalIndexes = {{u"Id", 1, 1, 1}, {u"ParentIdName", 0, 0, 0}};
    // Each Memo or Ole column gets its owned and free map rows among rows 2..15; all of them list
    // no pages, since no long values are written.
    t.longValueMaps = {{9, MapRow(4), MapRow(5)},   {8, MapRow(2), MapRow(3)},   {13, MapRow(8), MapRow(9)},
                       {16, MapRow(14), MapRow(15)}, {15, MapRow(12), MapRow(13)}, {14, MapRow(10), MapRow(11)},
                       {12, MapRow(6), MapRow(7)}};
    // Rows 0 and 1 are later set to list page 14, the catalog's only data page.
    t.ownedMap = MapRow(0);
    t.freeMap = MapRow(1);
    Finish(t);
    return t;
}

TableDef AcesDef()
{
    using T = ColumnType;
    TableDef t;
    t.tableType = 'S';
    t.columnIndexIsNumber = false;
    t.columns = {SystemColumn(u"ACM", T::Long, 2), SystemColumn(u"FInheritable", T::Boolean, 3),
                 SystemColumn(u"ObjectId", T::Long, 0), SystemColumn(u"SID", T::Binary, 1)};
    // A single index over ObjectId; its keys come from objectIdKeys and map row 20 lists leaf page
    // 9.
    t.realIndexes = {{{0}, MapRow(20), kAcesObjectIdLeaf, 0x88, 0}};
    t.logicalIndexes = {{u"ObjectId", 0, 0, 0}};
    t.ownedMap = MapRow(18);
    t.freeMap = MapRow(19);
    Finish(t);
    return t;
}

TableDef QueriesDef()
{
    using T = ColumnType;
    TableDef t;
    t.tableType = 'S';
    t.columnIndexIsNumber = false;
    t.columns = {SystemColumn(u"Attribute", T::Byte, 1), SystemColumn(u"Expression", T::Memo, 5),
                 SystemColumn(u"Flag", T::Integer, 6),    SystemColumn(u"LvExtra", T::Long, 7),
                 SystemColumn(u"Name1", T::Text, 3),      SystemColumn(u"Name2", T::Text, 4),
                 SystemColumn(u"ObjectId", T::Long, 0),   PlainBinary(u"Order", 2)};
    // An index over ObjectId, Attribute and Order whose leaf (page 10) is written empty, since the
    // writer stores no queries.
    t.realIndexes = {{{0, 1, 2}, MapRow(25), kQueriesLeaf, 0x81, 0}};
    t.logicalIndexes = {{u"ObjectIdAttribute", 0, 0, 1}};
    t.longValueMaps = {{5, MapRow(23), MapRow(24)}};
    t.ownedMap = MapRow(21);
    t.freeMap = MapRow(22);
    Finish(t);
    return t;
}

TableDef RelationshipsDef()
{
    using T = ColumnType;
    TableDef t;
    t.tableType = 'S';
    t.columnIndexIsNumber = false;
    t.columns = {SystemColumn(u"ccolumn", T::Long, 2),           SystemColumn(u"grbit", T::Long, 1),
                 SystemColumn(u"icolumn", T::Long, 3),           SystemColumn(u"szColumn", T::Text, 5),
                 SystemColumn(u"szObject", T::Text, 4),          SystemColumn(u"szReferencedColumn", T::Text, 7),
                 SystemColumn(u"szReferencedObject", T::Text, 6), SystemColumn(u"szRelationship", T::Text, 0)};
    // The three indexes cover szRelationship (0), szObject (4) and szReferencedObject (6); their
    // leaves 11..13 are written empty.
    t.realIndexes = {{{0}, MapRow(28), kRelationshipsLeaf1, 0x82, 0},
                     {{4}, MapRow(29), kRelationshipsLeaf2, 0x82, 0},
                     {{6}, MapRow(30), kRelationshipsLeaf3, 0x82, 0}};
    t.logicalIndexes = {{u"szObject", 1, 1, 0}, {u"szReferencedObject", 2, 2, 0}, {u"szRelationship", 0, 0, 0}};
    t.ownedMap = MapRow(26);
    t.freeMap = MapRow(27);
    Finish(t);
    return t;
}

// Little-endian: 0x1234 appends 34 12.
void Append16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A byte-length prefix, then the UTF-16LE units; "Id" appends 04 00 49 00 64 00.
void AppendName(std::vector<uint8_t>& out, std::u16string_view name)
{
    Append16(out, static_cast<uint16_t>(2 * name.size()));
    for (char16_t c : name) Append16(out, static_cast<uint16_t>(c));
}

// Appends the sections in the order they are laid out: the fixed header, 12 bytes per real index,
// 25 per column, the column names, 52 per real index, 28 per logical index, the logical index
// names, 10 per long-value map, and an FFFF end mark.
Result<std::vector<uint8_t>> BuildDefinitionPage(const TableDef& t)
{
    // The fixed header is zero-filled first, so every header field not set below stays 0.
    std::vector<uint8_t> d(kTdefRealIndexInfoOffset, 0);
    d[0] = kPageTableDef;
    d[1] = 0x01;
    PutLe32(&d[12], kTdefConstant);
    PutLe32(&d[kTdefRowCountOffset], t.rowCount);
    d[24] = 0x01;
    d[kTdefTableTypeOffset] = t.tableType;
    PutLe16(&d[kTdefMaxColumnsOffset], t.columnCount);
    PutLe16(&d[kTdefVarColumnsOffset], t.varColumnCount);
    PutLe16(&d[kTdefColumnCountOffset], t.columnCount);
    PutLe32(&d[kTdefLogicalIndexCountOffset], static_cast<uint32_t>(t.logicalIndexes.size()));
    PutLe32(&d[kTdefRealIndexCountOffset], static_cast<uint32_t>(t.realIndexes.size()));
    PutLe32(&d[kTdefOwnedMapOffset], t.ownedMap);
    PutLe32(&d[kTdefFreeMapOffset], t.freeMap);
    // Only the middle four bytes of each 12-byte entry carry data: the index's count of distinct
    // keys.
    for (const RealIndexDef& r : t.realIndexes) {
        Append32(d, 0);
        Append32(d, r.distinctKeys);
        Append32(d, 0);
    }
    for (const ColDef& c : t.columns) {
        d.push_back(static_cast<uint8_t>(c.type));
        Append32(d, kTdefConstant);
        Append16(d, c.number);
        // For a variable column this is its slot; for a fixed one, the number of variable columns
        // before it (see Finish).
        Append16(d, c.varIndex);
        Append16(d, t.columnIndexIsNumber ? c.number : 0);
        // Sort order "General" (LCID 0x0409, legacy version) on every column.
        Append32(d, 0x0409);
        d.push_back(c.flags);
        d.push_back(c.extraFlags);
        Append32(d, 0);
        Append16(d, (c.flags & kColumnFixed) ? c.fixedOffset : 0);
        Append16(d, c.length);
    }
    for (const ColDef& c : t.columns) AppendName(d, c.name);
    for (const RealIndexDef& r : t.realIndexes) {
        Append32(d, kRealIndexConstant);
        // Unused slots of the ten hold column FFFF with order byte 0.
        for (size_t slot = 0; slot < 10; ++slot) {
            if (slot < r.columns.size()) {
                Append16(d, r.columns[slot]);
                d.push_back(0x01);  // ascending
            } else {
                Append16(d, 0xFFFF);
                d.push_back(0x00);
            }
        }
        Append32(d, r.map);
        Append32(d, r.root);
        Append32(d, 0);
        d.push_back(r.flags);
        d.insert(d.end(), 5, 0);
    }
    for (const LogicalIndexDef& l : t.logicalIndexes) {
        Append32(d, kTdefConstant);
        Append32(d, l.number);
        Append32(d, l.realIndex);
        d.push_back(0);
        Append32(d, 0xFFFFFFFF);  // no related index
        Append32(d, 0);
        d.push_back(0x04);
        d.push_back(0x04);
        d.push_back(l.kind);
        Append32(d, 0);
    }
    for (const LogicalIndexDef& l : t.logicalIndexes) AppendName(d, l.name);
    for (const LongValueMapDef& m : t.longValueMaps) {
        Append16(d, m.column);
        Append32(d, m.owned);
        Append32(d, m.free);
    }
    Append16(d, 0xFFFF);
    // The size is checked before it is written as a length, and the page is padded to full size
    // only afterwards.
    if (d.size() > kPageSize) return Invalid("a table definition does not fit on one page");
    // The length field can only be filled here, once every section has been appended.
    PutLe32(&d[kTdefLengthOffset], static_cast<uint32_t>(d.size()));
    PutLe16(&d[kDataFreeSpaceOffset], static_cast<uint16_t>(kPageSize - d.size() - 8));
    d.resize(kPageSize, 0);
    return d;
}

// One row in the Jet 4 layout; `values` is indexed by column number.
std::vector<uint8_t> EncodeRow(const TableDef& t, const std::vector<Field>& values)
{
    // A row is the 2-byte column count, the fixed area, the variable data, then (only if the table
    // has variable columns) the end offset, the slot offsets in reverse and the variable column
    // count, and last the null mask. For a MSysACEs row with a 2-byte SID that is 10 + 2 + 2 + 2 +
    // 2 + 1 = 19 bytes.
    std::vector<uint8_t> row(2 + t.fixedAreaSize, 0);
    PutLe16(row.data(), t.columnCount);
    std::vector<uint8_t> mask((t.columnCount + 7u) / 8u, 0);
    // Bit n % 8 of byte n / 8, so column 10 sets bit 2 of mask[1].
    const auto setBit = [&](uint16_t n) { mask[n / 8] = static_cast<uint8_t>(mask[n / 8] | 1u << (n % 8)); };
    // Indexing by varIndex puts the variable data in slot order, which Finish made column-number
    // order.
    std::vector<const ColDef*> variable(t.varColumnCount, nullptr);
    for (const ColDef& c : t.columns) {
        // `values` must have an entry for every column number up to the highest.
        const Field& v = values[c.number];
        if (!IsFixedType(c.type)) {
            variable[c.varIndex] = &c;
            continue;
        }
        if (c.type == ColumnType::Boolean) {
            // A set bit means true. The field must hold a bool, because std::get throws on any
            // other alternative; the ACE rows always set FInheritable.
            if (std::get<bool>(v)) setBit(c.number);
            continue;
        }
        // A null fixed column keeps its bit clear and its bytes zero.
        if (std::holds_alternative<std::monostate>(v)) continue;
        setBit(c.number);
        uint8_t* p = row.data() + 2 + c.fixedOffset;
        if (c.type == ColumnType::DateTime) {
            uint64_t bits = 0;
            const double d = std::get<double>(v);
            // The double's bit pattern is copied and written low byte first.
            std::memcpy(&bits, &d, sizeof bits);
            for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
        } else {
            // The integer is cut to the column's length, low byte first; an Integer of -2 gives FE
            // FF.
            const auto n = static_cast<uint64_t>(std::get<int64_t>(v));
            for (size_t i = 0; i < c.length; ++i) p[i] = static_cast<uint8_t>(n >> (8 * i));
        }
    }
    std::vector<uint16_t> offsets;
    for (const ColDef* c : variable) {
        // The start is recorded before any data, so a null variable column gets a zero-length
        // entry that starts where the next one does.
        offsets.push_back(static_cast<uint16_t>(row.size()));
        const Field& v = values[c->number];
        if (std::holds_alternative<std::monostate>(v)) continue;
        setBit(c->number);
        if (const auto* text = std::get_if<std::u16string>(&v)) {
            // Text is passed through EncodeText, with compression allowed only when the column
            // carries the compressed extra flag.
            const auto bytes = EncodeText(*text, (c->extraFlags & kColumnExtraCompressed) != 0);
            row.insert(row.end(), bytes.begin(), bytes.end());
        } else {
            const auto& bytes = std::get<std::vector<uint8_t>>(v);
            row.insert(row.end(), bytes.begin(), bytes.end());
        }
    }
    if (t.varColumnCount > 0) {
        // The end offset closes the last column's data; the offsets then go in reverse slot order.
        // In the 19-byte example: end 12, offset 10, count 1.
        const auto end = static_cast<uint16_t>(row.size());
        Append16(row, end);
        for (size_t i = offsets.size(); i-- > 0;) Append16(row, offsets[i]);
        Append16(row, t.varColumnCount);
    }
    // The mask comes last, so the row's (columnCount + 7) / 8 final bytes are its null mask.
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

// Gathers the rows of one data page; `owner` is the definition page of the table the rows belong
// to.
struct DataPage {
    uint32_t number = 0;
    uint32_t owner = 0;
    std::vector<std::vector<uint8_t>> rows;
    size_t rowBytes = 0;

    // The page header and the row table are taken out, then the row bytes and 2 bytes per slot
    // already used.
    size_t FreeSpace() const { return kPageSize - kDataRowTableOffset - rowBytes - 2 * rows.size(); }
    // The cap of 255 rows keeps each slot inside the low byte of a row pointer, and the extra 2
    // bytes pay for the new slot.
    bool Fits(size_t length) const { return rows.size() < 255 && length + 2 <= FreeSpace(); }
    // Returns the new row's slot, which callers turn into a row pointer with RowPointer.
    unsigned Add(std::vector<uint8_t> row)
    {
        rowBytes += row.size();
        rows.push_back(std::move(row));
        return static_cast<unsigned>(rows.size() - 1);
    }
};

std::vector<uint8_t> BuildDataPage(const DataPage& d)
{
    std::vector<uint8_t> page(kPageSize, 0);
    page[0] = kPageData;
    page[1] = 0x01;
    PutLe16(&page[kDataFreeSpaceOffset], static_cast<uint16_t>(d.FreeSpace()));
    PutLe32(&page[kDataOwnerOffset], d.owner);
    PutLe16(&page[kDataRowCountOffset], static_cast<uint16_t>(d.rows.size()));
    // Rows go from the end of the page downwards, row 0 last.
    size_t end = kPageSize;
    for (size_t i = 0; i < d.rows.size(); ++i) {
        const size_t start = end - d.rows[i].size();
        std::copy(d.rows[i].begin(), d.rows[i].end(), page.begin() + static_cast<ptrdiff_t>(start));
        PutLe16(&page[kDataRowTableOffset + 2 * i], static_cast<uint16_t>(start));
        end = start;
    }
    return page;
}

// An inline usage map over pages 0..511; bit set = page listed.
std::vector<uint8_t> MapRowBytes(const std::vector<uint32_t>& pages)
{
    // The 5-byte head stays zero, unlike the reference map's kind 1. Page p sets bit p % 8 of byte
    // 5 + p / 8, so page 14 sets bit 6 of byte 6; p must not exceed 511.
    std::vector<uint8_t> row(5 + kMapBitmapBytes, 0);
    for (uint32_t p : pages) row[5 + p / 8] = static_cast<uint8_t>(row[5 + p / 8] | 1u << (p % 8));
    return row;
}

// A reference usage map: kind 1, then the numbers of its bitmap pages (the
// first covers pages 0..32735), unused ones 0; as long as an inline map.
std::vector<uint8_t> ReferenceMapRowBytes(uint32_t bitmapPage)
{
    // Keeping the same length as an inline map gives every map row the same size on page 6.
    std::vector<uint8_t> row(5 + kMapBitmapBytes, 0);
    row[0] = 0x01;
    PutLe32(&row[1], bitmapPage);
    return row;
}

std::vector<uint8_t> BitmapPage(const std::vector<uint32_t>& pages)
{
    // The bitmap starts at byte 4, so page p sets bit p % 8 of byte 4 + p / 8.
    std::vector<uint8_t> page(kPageSize, 0);
    page[0] = kPageUsageBitmap;
    page[1] = 0x01;
    for (uint32_t p : pages) page[4 + p / 8] = static_cast<uint8_t>(page[4 + p / 8] | 1u << (p % 8));
    return page;
}

// Index keys: a flag byte 0x7F (ascending, not null) before each column's
// value, then the row pointer as three big-endian page bytes and the row.
void AppendLongKey(std::vector<uint8_t>& key, int32_t v)
{
    // Flipping the sign bit makes signed order match byte order: -1 becomes 7F FF FF FF and 0
    // becomes 80 00 00 00, both written high byte first after the 7F flag.
    const uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
    key.push_back(0x7F);
    for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<uint8_t>(u >> shift));
}

// Text in the "General" legacy sort order: one code per letter, digit or
// blank (letters without case), then 01 and 00.
bool AppendTextKey(std::vector<uint8_t>& key, std::u16string_view text)
{
    static const uint8_t letters[26] = {0x4A, 0x4C, 0x4D, 0x4F, 0x51, 0x53, 0x55, 0x57, 0x59, 0x5B, 0x5C, 0x5E, 0x60,
                                        0x62, 0x64, 0x66, 0x68, 0x69, 0x6B, 0x6D, 0x6F, 0x71, 0x73, 0x75, 0x76, 0x78};
    // Upper and lower case letters index the same table entry, so keys ignore case. Digits run
    // from 0x36 for '0' to 0x48 for '9', keeping their order.
    key.push_back(0x7F);
    for (char16_t c : text) {
        if (c >= u'a' && c <= u'z') {
            key.push_back(letters[c - u'a']);
        } else if (c >= u'A' && c <= u'Z') {
            key.push_back(letters[c - u'A']);
        } else if (c >= u'0' && c <= u'9') {
            key.push_back(static_cast<uint8_t>(0x36 + 2 * (c - u'0')));
        } else if (c == u' ') {
            key.push_back(0x07);
        } else {
            // Any other character stops the encoding, leaving a partial key behind; CheckTables
            // therefore probes names in a throwaway vector.
            return false;
        }
    }
    key.push_back(0x01);
    key.push_back(0x00);
    return true;
}

void AppendRowPointerKey(std::vector<uint8_t>& key, uint32_t pointer)
{
    // Row pointer 0x0E03 (page 14, slot 3) appends 00 00 0E 03.
    const uint32_t page = pointer >> 8;
    key.push_back(static_cast<uint8_t>(page >> 16));
    key.push_back(static_cast<uint8_t>(page >> 8));
    key.push_back(static_cast<uint8_t>(page));
    key.push_back(static_cast<uint8_t>(pointer));
}

// Entries are packed from offset 0x1E0 on; the bitmap at byte 27 marks where each entry ends,
// counted from that offset.
constexpr size_t kLeafEntriesStart = 0x1E0;
constexpr size_t kLeafBitmapStart = 27;

Result<std::vector<uint8_t>> BuildLeafPage(uint32_t tableDefPage, std::vector<std::vector<uint8_t>> entries)
{
    // Comparing the byte vectors gives key order, because each key part is built so that byte
    // order follows value order. Keys never tie, since each one ends in a distinct row pointer.
    // The entries are taken by value because they are sorted here.
    std::sort(entries.begin(), entries.end());
    std::vector<uint8_t> page(kPageSize, 0);
    page[0] = kPageIndexLeaf;
    page[1] = 0x01;
    PutLe32(&page[4], tableDefPage);
    size_t at = kLeafEntriesStart;
    for (const auto& e : entries) {
        if (at + e.size() > kPageSize) return Invalid("too many catalog entries for one index page");
        std::copy(e.begin(), e.end(), page.begin() + static_cast<ptrdiff_t>(at));
        at += e.size();
        // A first entry of 10 bytes ends at offset 10, which sets bit 2 of byte 28.
        const size_t bit = at - kLeafEntriesStart;
        page[kLeafBitmapStart + bit / 8] = static_cast<uint8_t>(page[kLeafBitmapStart + bit / 8] | 1u << (bit % 8));
    }
    // The free space is whatever remains after the last entry, up to the end of the page.
    PutLe16(&page[kDataFreeSpaceOffset], static_cast<uint16_t>(kPageSize - at));
    return page;
}

std::vector<uint8_t> BuildHeaderPage(const WriteOptions& options, uint32_t engineBuild)
{
    std::vector<uint8_t> page(kPageSize, 0);
    // `sizeof` includes the terminating NUL, so 16 bytes are copied.
    static const char signature[] = "Standard Jet DB";
    page[1] = 0x01;
    std::memcpy(&page[4], signature, sizeof signature);
    page[kHeaderVersionOffset] = kVersionJet4;
    static const uint8_t constant[24] = {0, 1, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
    std::memcpy(&page[kHeaderMaskedOffset], constant, sizeof constant);
    PutLe16(&page[kHeaderCodePageOffset], 1252);
    // The password's encoded bytes depend on the creation date, and they are written before
    // ToggleHeaderMask so that they are masked with the other header fields.
    const auto password = EncodePassword(options.password, options.creationDate);
    std::copy(password.begin(), password.end(), page.begin() + kHeaderPasswordOffset);
    PutLe32(&page[kHeaderBuildOffset], engineBuild);
    PutLe16(&page[kHeaderSortOrderOffset], 0x0409);
    uint64_t bits = 0;
    std::memcpy(&bits, &options.creationDate, sizeof bits);
    for (int i = 0; i < 8; ++i) page[kHeaderDateOffset + i] = static_cast<uint8_t>(bits >> (8 * i));
    // The trailer and the bytes from 0xE00 on are written after the mask is applied, so they are
    // stored exactly as given.
    ToggleHeaderMask(page);
    static const uint8_t trailer[8] = {0x54, 0x06, 0x00, 0x00, '4', '.', '0', 0x00};
    std::memcpy(&page[0x98], trailer, sizeof trailer);
    page[0xE00] = 0x01;
    for (size_t i = 0xE01; i < kPageSize; i += 2) page[i] = 0x01;
    return page;
}

// Each field fills the MSysObjects column of the same name; every other column of the row stays
// null.
struct CatalogRow {
    int32_t id = 0;
    int32_t parentId = 0;
    std::u16string name;
    int16_t type = 0;
    std::vector<uint8_t> owner;
    int32_t flags = 0;
};

struct AceRow {
    int32_t objectId = 0;
    std::vector<uint8_t> sid;
    int32_t acm = 0;
    bool inheritable = false;
};

// Returns the first problem found, as an Invalid error, or nothing when every table can be
// written.
std::optional<Error> CheckTables(std::span<const NewTable> tables)
{
    for (const NewTable& t : tables) {
        const std::string tableName = "'" + Utf16ToUtf8(t.name) + "'";
        std::vector<uint8_t> probe;
        // Running the name through AppendTextKey proves it can become a catalog index key.
        if (t.name.empty() || t.name.size() > 64 || !AppendTextKey(probe, t.name)) {
            return Invalid("the table name " + tableName + " must be 1 to 64 letters, digits or blanks");
        }
        // The 255-column cap also keeps the column numbers, and so the null-mask indexes, small.
        if (t.columns.empty() || t.columns.size() > 255) {
            return Invalid("table " + tableName + " must have 1 to 255 columns");
        }
        for (const NewColumn& c : t.columns) {
            if (c.name.empty() || c.name.size() > 64) {
                return Invalid("a column name of table " + tableName + " is empty or longer than 64 characters");
            }
            if (c.type != ColumnType::Long && c.type != ColumnType::Text) {
                return Invalid("column '" + Utf16ToUtf8(c.name) + "' must be Long Integer or Text");
            }
            // At most 255 characters keeps the stored length, 2 × maxChars, at 510 or below.
            if (c.type == ColumnType::Text && (c.maxChars == 0 || c.maxChars > 255)) {
                return Invalid("text column '" + Utf16ToUtf8(c.name) + "' must allow 1 to 255 characters");
            }
        }
        for (const auto& row : t.rows) {
            if (row.size() != t.columns.size()) {
                return Invalid("a row of table " + tableName + " has the wrong number of values");
            }
            for (size_t i = 0; i < row.size(); ++i) {
                const NewColumn& c = t.columns[i];
                const std::string columnName = "'" + Utf16ToUtf8(c.name) + "'";
                // Null is accepted in every column, whatever its type.
                if (std::holds_alternative<std::monostate>(row[i])) continue;
                if (c.type == ColumnType::Long && !std::holds_alternative<int32_t>(row[i])) {
                    return Invalid("column " + columnName + " of table " + tableName + " takes numbers only");
                }
                if (c.type == ColumnType::Text) {
                    const auto* text = std::get_if<std::u16string>(&row[i]);
                    if (text == nullptr) {
                        return Invalid("column " + columnName + " of table " + tableName + " takes text only");
                    }
                    // Stored plainly it would read as the compression marker.
                    if (!text->empty() && text->front() == u'\uFEFF') {
                        return Invalid("a text of column " + columnName + " of table " + tableName +
                                       " begins with U+FEFF, which would read back as the compression marker");
                    }
                    // The length is counted in UTF-16 units, matching the units maxChars limits.
                    if (text->size() > c.maxChars) {
                        return Invalid("the text '" + Utf16ToUtf8(*text) + "' is longer than the " +
                                       std::to_string(c.maxChars) + " characters column " + columnName +
                                       " of table " + tableName + " allows");
                    }
                }
            }
        }
    }
    // NamesEqual is applied to each pair once, so two names that differ only in case also count as
    // used twice.
    for (size_t i = 0; i < tables.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (NamesEqual(tables[i].name, tables[j].name)) {
                return Invalid("the table name '" + Utf16ToUtf8(tables[i].name) + "' is used twice");
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Input errors and layout limits (512 pages, one catalog page, one access-control page, one
// usage-map page) come back as Invalid errors before any page is assembled into the file.
Result<std::vector<uint8_t>> WriteDatabase(std::span<const NewTable> tables, const WriteOptions& options)
{
    if (options.password.size() > 20) return Invalid("the password is longer than 20 characters");
    if (auto error = CheckTables(tables)) return *error;

    // `pages` holds only the fixed system pages 0..15; user pages are collected in userPages with
    // their numbers.
    std::vector<std::vector<uint8_t>> pages(kFirstUserPage);
    TableDef objects = ObjectsDef();
    TableDef aces = AcesDef();
    TableDef queries = QueriesDef();
    TableDef relationships = RelationshipsDef();

    // System tables use their definition page numbers as ids, and user tables do the same further
    // down, so a catalog Id always names a definition page.
    std::vector<CatalogRow> catalog = {
        {kTablesContainerId, kContainerParentId, u"Tables", 3, kEngineSid, kSystemObjectFlags},
        {kDatabasesContainerId, kContainerParentId, u"Databases", 3, kEngineSid, kSystemObjectFlags},
        {kRelationshipsContainerId, kContainerParentId, u"Relationships", 3, kEngineSid, kSystemObjectFlags},
        {kMSysDbId, kDatabasesContainerId, u"MSysDb", 2, kCreatorSid, kSystemObjectFlags},
        {static_cast<int32_t>(kObjectsDefPage), kTablesContainerId, u"MSysObjects", 1, kEngineSid, kSystemObjectFlags},
        {static_cast<int32_t>(kAcesDefPage), kTablesContainerId, u"MSysACEs", 1, kEngineSid, kSystemObjectFlags},
        {static_cast<int32_t>(kQueriesDefPage), kTablesContainerId, u"MSysQueries", 1, kEngineSid, kSystemObjectFlags},
        {static_cast<int32_t>(kRelationshipsDefPage), kTablesContainerId, u"MSysRelationships", 1, kEngineSid,
         kSystemObjectFlags},
    };
    // Objects 2..5 are the system tables, through their definition page numbers.
    std::vector<AceRow> aceRows = {
        {2, kCreatorSid, 393216, false},
        {3, kCreatorSid, 393216, false},
        {4, kCreatorSid, 393216, false},
        {5, kCreatorSid, 917504, false},
        {kTablesContainerId, kCreatorPlaceholderSid, 983294, true},
        {kTablesContainerId, kCreatorSid, 393217, false},
        {kRelationshipsContainerId, kCreatorPlaceholderSid, 983294, true},
        {kRelationshipsContainerId, kCreatorSid, 393217, false},
        {kDatabasesContainerId, kCreatorSid, 393216, false},
        {kMSysDbId, kCreatorSid, 393230, false},
        {kMSysDbId, kAdminsSid, 14, false},
        {4, kAdminsSid, 20, false},
        {5, kAdminsSid, 20, false},
        {2, kAdminsSid, 20, false},
        {kTablesContainerId, kAdminsSid, 1048319, true},
        {kRelationshipsContainerId, kAdminsSid, 1048575, true},
    };

    // User tables: definition page, then data pages.
    DataPage mapRows{kMapRowsPage, 0, {}, 0};
    // Rows 0..30 start empty and are filled once the catalog is done. Each user table pushes its
    // two rows from index 31 on, so the vector's index equals the map row number.
    std::vector<std::vector<uint8_t>> systemMaps(kFirstUserMapRow);
    uint32_t next = kFirstUserPage;
    struct Placed {
        uint32_t page;
        std::vector<uint8_t> bytes;
    };
    std::vector<Placed> userPages;
    for (size_t i = 0; i < tables.size(); ++i) {
        const NewTable& nt = tables[i];
        TableDef t;
        // Columns are numbered in input order, so row values can be indexed by position.
        for (size_t c = 0; c < nt.columns.size(); ++c) {
            ColDef col;
            col.name = nt.columns[c].name;
            col.type = nt.columns[c].type;
            col.number = static_cast<uint16_t>(c);
            if (col.type == ColumnType::Text) {
                // Text stores twice maxChars bytes and is marked compressible; Long is fixed and 4
                // bytes.
                col.length = static_cast<uint16_t>(2 * nt.columns[c].maxChars);
                col.flags = kColumnUpdatable;
                col.extraFlags = kColumnExtraCompressed;
            } else {
                col.length = 4;
                col.flags = kColumnUpdatable | kColumnFixed;
            }
            t.columns.push_back(std::move(col));
        }
        // Table i owns map rows 31 + 2i and 32 + 2i; for table 0 that is MapRow(31) = 0x61F and
        // MapRow(32).
        const unsigned ownedRow = kFirstUserMapRow + 2 * static_cast<unsigned>(i);
        t.ownedMap = MapRow(ownedRow);
        t.freeMap = MapRow(ownedRow + 1);
        t.rowCount = static_cast<uint32_t>(nt.rows.size());
        Finish(t);
        // The definition page is taken before the data pages. A first table needing two data pages
        // gets pages 16, 17 and 18, plus 19 for a bitmap when reference maps are requested.
        const uint32_t definitionPage = next++;
        std::vector<DataPage> data;
        for (const auto& values : nt.rows) {
            std::vector<Field> fields;
            for (const NewValue& v : values) {
                // An int32 widens to the int64 Field that EncodeRow expects; anything other than a
                // number or text becomes null.
                if (const auto* n = std::get_if<int32_t>(&v)) {
                    fields.emplace_back(static_cast<int64_t>(*n));
                } else if (const auto* s = std::get_if<std::u16string>(&v)) {
                    fields.emplace_back(*s);
                } else {
                    fields.emplace_back(std::monostate{});
                }
            }
            auto row = EncodeRow(t, fields);
            // A new page starts only when the row does not fit the current one, so rows keep their
            // input order across pages.
            if (data.empty() || !data.back().Fits(row.size())) {
                data.push_back(DataPage{next++, definitionPage, {}, 0});
                // If the row is too big for an empty page, no page can hold it.
                if (!data.back().Fits(row.size())) {
                    return Invalid("a row of table '" + Utf16ToUtf8(nt.name) + "' is too long for a page");
                }
            }
            data.back().Add(std::move(row));
        }
        const uint32_t bitmapPage = options.referenceOwnedMaps ? next++ : 0;
        // `next` is the first unused page, so more than 512 means a page above 511 would be
        // needed.
        if (next > kMaxPages + 1) return Invalid("the database would need more than 512 pages");
        std::vector<uint32_t> owned;
        for (const DataPage& d : data) owned.push_back(d.number);
        // Like Jet, only the last page, which still has room, is listed as free.
        std::vector<uint32_t> free;
        // A table without rows has no data pages, so both of its maps stay empty.
        if (!data.empty()) free.push_back(data.back().number);
        // Built only after Finish and rowCount are set, because both feed the definition.
        auto definition = BuildDefinitionPage(t);
        if (!definition) return definition.error();
        userPages.push_back({definitionPage, std::move(definition).value()});
        for (const DataPage& d : data) userPages.push_back({d.number, BuildDataPage(d)});
        if (options.referenceOwnedMaps) {
            userPages.push_back({bitmapPage, BitmapPage(owned)});
            systemMaps.push_back(ReferenceMapRowBytes(bitmapPage));
        } else {
            systemMaps.push_back(MapRowBytes(owned));
        }
        systemMaps.push_back(MapRowBytes(free));

        // The catalog row has type 1, lives in the Tables container, is owned by the creator and
        // carries flags 0.
        catalog.push_back({static_cast<int32_t>(definitionPage), kTablesContainerId, nt.name, 1, kCreatorSid, 0});
        // A new table inherits the Tables container's inheritable entries;
        // the creator placeholder's rights go to the creator.
        aceRows.push_back({static_cast<int32_t>(definitionPage), kCreatorSid, 983294, false});
        aceRows.push_back({static_cast<int32_t>(definitionPage), kAdminsSid, 1048319, false});
    }
    // The file holds pages 0..next-1 and nothing more.
    const uint32_t pageCount = next;

    // Catalog and access-control rows, and their index entries.
    DataPage objectsData{kObjectsDataPage, kObjectsDefPage, {}, 0};
    std::vector<std::vector<uint8_t>> parentNameKeys;
    std::vector<std::vector<uint8_t>> idKeys;
    for (const CatalogRow& r : catalog) {
        // One Field per column number; every slot not set below is null.
        std::vector<Field> f(objects.columnCount);
        f[0] = static_cast<int64_t>(r.id);
        f[1] = static_cast<int64_t>(r.parentId);
        f[2] = r.name;
        f[3] = static_cast<int64_t>(r.type);
        f[4] = options.creationDate;
        f[5] = options.creationDate;
        f[6] = r.owner;
        f[7] = static_cast<int64_t>(r.flags);
        auto row = EncodeRow(objects, f);
        // The whole catalog must fit on page 14, which caps the number of tables.
        if (!objectsData.Fits(row.size())) return Invalid("too many tables for one catalog page");
        const uint32_t pointer = RowPointer(kObjectsDataPage, objectsData.Add(std::move(row)));
        std::vector<uint8_t> key;
        AppendLongKey(key, r.parentId);
        // The return value is ignored, since the system names and the already checked user names
        // all encode.
        AppendTextKey(key, r.name);
        AppendRowPointerKey(key, pointer);
        parentNameKeys.push_back(std::move(key));
        key.clear();
        AppendLongKey(key, r.id);
        AppendRowPointerKey(key, pointer);
        idKeys.push_back(std::move(key));
    }
    DataPage acesData{kAcesDataPage, kAcesDefPage, {}, 0};
    std::vector<std::vector<uint8_t>> objectIdKeys;
    // Collects each distinct object id once, to count the index's distinct keys.
    std::vector<int32_t> aceObjects;
    for (const AceRow& r : aceRows) {
        std::vector<Field> f(aces.columnCount);
        f[0] = static_cast<int64_t>(r.objectId);
        f[1] = r.sid;
        f[2] = static_cast<int64_t>(r.acm);
        f[3] = r.inheritable;
        auto row = EncodeRow(aces, f);
        if (!acesData.Fits(row.size())) return Invalid("too many tables for one access-control page");
        const uint32_t pointer = RowPointer(kAcesDataPage, acesData.Add(std::move(row)));
        std::vector<uint8_t> key;
        AppendLongKey(key, r.objectId);
        AppendRowPointerKey(key, pointer);
        objectIdKeys.push_back(std::move(key));
        if (std::find(aceObjects.begin(), aceObjects.end(), r.objectId) == aceObjects.end()) {
            aceObjects.push_back(r.objectId);
        }
    }
    // The counts must be set before the system definition pages are built below.
    objects.rowCount = static_cast<uint32_t>(catalog.size());
    objects.realIndexes[0].distinctKeys = objects.rowCount;
    objects.realIndexes[1].distinctKeys = objects.rowCount;
    aces.rowCount = static_cast<uint32_t>(aceRows.size());
    aces.realIndexes[0].distinctKeys = static_cast<uint32_t>(aceObjects.size());

    // Usage maps of the system tables (rows 0..30 of page 6); the
    // long-value and empty tables' maps list nothing.
    systemMaps[0] = MapRowBytes({kObjectsDataPage});
    // Both the owned and the free map of the catalog list page 14.
    systemMaps[1] = MapRowBytes({kObjectsDataPage});
    for (unsigned row = 2; row <= 15; ++row) systemMaps[row] = MapRowBytes({});
    systemMaps[16] = MapRowBytes({kObjectsParentNameLeaf});
    systemMaps[17] = MapRowBytes({kObjectsIdLeaf});
    systemMaps[18] = MapRowBytes({kAcesDataPage});
    systemMaps[19] = MapRowBytes({kAcesDataPage});
    systemMaps[20] = MapRowBytes({kAcesObjectIdLeaf});
    for (unsigned row = 21; row <= 24; ++row) systemMaps[row] = MapRowBytes({});
    systemMaps[25] = MapRowBytes({kQueriesLeaf});
    systemMaps[26] = MapRowBytes({});
    systemMaps[27] = MapRowBytes({});
    systemMaps[28] = MapRowBytes({kRelationshipsLeaf1});
    systemMaps[29] = MapRowBytes({kRelationshipsLeaf2});
    systemMaps[30] = MapRowBytes({kRelationshipsLeaf3});
    // Rows are added in index order, so slot n of page 6 is exactly MapRow(n).
    for (auto& m : systemMaps) {
        if (!mapRows.Fits(m.size())) return Invalid("too many tables for one usage-map page");
        mapRows.Add(std::move(m));
    }

    // Global usage map: bit set = page free.
    DataPage global{kGlobalMapPage, 1, {}, 0};
    // Every page from pageCount through 511 is marked free; with 20 pages that is bits 20..511.
    std::vector<uint32_t> freePages;
    for (uint32_t p = pageCount; p <= kMaxPages; ++p) freePages.push_back(p);
    global.Add(MapRowBytes(freePages));
    // A second, all-zero map row follows the free-page map.
    global.Add(std::vector<uint8_t>(5 + kMapBitmapBytes, 0));

    pages[0] = BuildHeaderPage(options, 9756);
    pages[kGlobalMapPage] = BuildDataPage(global);
    // The definitions are built only now, when rowCount and distinctKeys are known.
    for (auto [page, def] : {std::pair{kObjectsDefPage, &objects}, std::pair{kAcesDefPage, &aces},
                             std::pair{kQueriesDefPage, &queries}, std::pair{kRelationshipsDefPage, &relationships}}) {
        auto built = BuildDefinitionPage(*def);
        if (!built) return built.error();
        pages[page] = std::move(built).value();
    }
    pages[kMapRowsPage] = BuildDataPage(mapRows);
    const std::pair<uint32_t, std::pair<uint32_t, std::vector<std::vector<uint8_t>>*>> leaves[] = {
        {kObjectsParentNameLeaf, {kObjectsDefPage, &parentNameKeys}},
        {kObjectsIdLeaf, {kObjectsDefPage, &idKeys}},
        {kAcesObjectIdLeaf, {kAcesDefPage, &objectIdKeys}},
    };
    // Each leaf records the definition page of the table its index belongs to.
    for (const auto& [page, owner] : leaves) {
        auto leaf = BuildLeafPage(owner.first, *owner.second);
        if (!leaf) return leaf.error();
        pages[page] = std::move(leaf).value();
    }
    std::vector<std::vector<uint8_t>> none;
    // With no entries, BuildLeafPage has no path to an error, so value() is taken directly.
    pages[kQueriesLeaf] = BuildLeafPage(kQueriesDefPage, none).value();
    for (uint32_t page : {kRelationshipsLeaf1, kRelationshipsLeaf2, kRelationshipsLeaf3}) {
        pages[page] = BuildLeafPage(kRelationshipsDefPage, none).value();
    }
    pages[kObjectsDataPage] = BuildDataPage(objectsData);
    pages[kAcesDataPage] = BuildDataPage(acesData);

    // The buffer is zero-filled, and every page from 0 to pageCount - 1 is then overwritten by
    // either a system page or a user page.
    std::vector<uint8_t> file(static_cast<size_t>(pageCount) * kPageSize, 0);
    for (uint32_t p = 0; p < kFirstUserPage; ++p) {
        std::copy(pages[p].begin(), pages[p].end(), file.begin() + static_cast<ptrdiff_t>(p * kPageSize));
    }
    for (const Placed& u : userPages) {
        std::copy(u.bytes.begin(), u.bytes.end(), file.begin() + static_cast<ptrdiff_t>(u.page * kPageSize));
    }
    return file;
}

}  // namespace jet
