// Reader of Jet 4 database files (.mdb of Access 2000 to 2003), held in
// memory. It finds tables through the catalog and reads their rows; it
// does not use indexes and never writes.
//
// Every structure of the file is checked before it is used: page numbers
// against the file's page count, lengths against their page or row, page
// chains against cycles. Bad input gives an Error, never a crash, a hang
// or a read outside the buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "texts/jet/JetFormat.h"
#include "texts/jet/JetResult.h"

namespace jet {

struct Column {
    std::u16string name;
    ColumnType type = ColumnType::Long;
    uint16_t number = 0;       // bit in the row's null mask
    uint16_t varIndex = 0;     // slot in the variable-offset table (variable columns)
    uint16_t fixedOffset = 0;  // offset in the fixed area (fixed columns)
    uint16_t length = 0;       // bytes; for Text twice the maximum characters
    uint8_t flags = 0;
    uint8_t extraFlags = 0;

    bool IsFixed() const { return (flags & kColumnFixed) != 0; }
};

// One field. Null is monostate; Text and Memo give UTF-16 text; Byte,
// Integer, Long and Currency (in ten-thousandths) give integers; Boolean a
// bool; Single, Double and Date/Time (days since 1899-12-30) a double;
// Binary, OLE, GUID and Decimal their bytes.
using Value = std::variant<std::monostate, bool, int64_t, double, std::u16string,
                           std::vector<uint8_t>>;
using Row = std::vector<Value>;

namespace detail {
struct File;
struct TableLoader;
}  // namespace detail

class Table {
public:
    const std::u16string& Name() const { return m_Name; }
    const std::vector<Column>& Columns() const { return m_Columns; }
    uint32_t DefinitionPage() const { return m_DefinitionPage; }
    // The row count the table definition records (not checked by a scan).
    uint32_t StoredRowCount() const { return m_StoredRowCount; }

    // Index into Columns() of the column with that name, compared without
    // regard to letter case as Jet compares names.
    Result<size_t> ColumnIndex(std::u16string_view name) const;

    // The values of the chosen columns (indexes into Columns()) of every
    // row, in storage order: the table's data pages in page order, rows in
    // slot order, deleted rows skipped, moved rows read where they live.
    Result<std::vector<Row>> ReadRows(std::span<const size_t> columns) const;
    Result<std::vector<Row>> ReadAllRows() const;

private:
    friend struct detail::TableLoader;

    std::shared_ptr<const detail::File> m_File;
    std::u16string m_Name;
    uint32_t m_DefinitionPage = 0;
    uint32_t m_StoredRowCount = 0;
    uint32_t m_OwnedPagesMap = 0;  // row pointer of the owned-pages usage map
    bool m_HasVariableColumns = false;
    std::vector<Column> m_Columns;
};

// Copies share the file and the catalog read from it; a Database and its
// copies and tables are meant for one thread at a time.
class Database {
public:
    // Opens a Jet 4 file. `name` (UTF-8; usually the file's path) appears
    // in every error message. A password-protected file opens only with its
    // password; a file without a password opens with any.
    static Result<Database> Open(std::vector<uint8_t> bytes, std::string name,
                                 std::u16string_view password = {});

    const std::string& Name() const;
    size_t PageCount() const;
    bool HasPassword() const;

    // Names of all local tables (system tables included), in catalog order.
    Result<std::vector<std::u16string>> TableNames() const;
    // The local table of that name, compared without regard to letter case.
    Result<Table> OpenTable(std::u16string_view name) const;

private:
    std::shared_ptr<const detail::File> m_File;
};

}  // namespace jet
