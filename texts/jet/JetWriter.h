// Writer of small Jet 4 database files from scratch.
//
// The file has what the Jet 4 engine itself puts into a new database: the
// four system tables MSysObjects, MSysACEs, MSysQueries and
// MSysRelationships with their indexes, the catalog rows of the Tables,
// Databases and Relationships containers and of MSysDb, and access-control
// rows. Each user table gets a definition page, its data pages, usage maps,
// a catalog row with both catalog index entries and access-control rows
// with their index entries. User tables have no indexes of their own.
//
// Limits of this writer: Long Integer and Text columns only; at most 511
// pages; table names of letters, digits and blanks (so that the catalog's
// name index needs no extra sort codes).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "texts/jet/JetFormat.h"
#include "texts/jet/JetResult.h"

namespace jet {

struct NewColumn {
    std::u16string name;
    ColumnType type = ColumnType::Long;  // Long or Text
    uint16_t maxChars = 255;             // Text: 1..255
};

// Null, a Long Integer or a text.
using NewValue = std::variant<std::monostate, int32_t, std::u16string>;

struct NewTable {
    std::u16string name;
    std::vector<NewColumn> columns;
    std::vector<std::vector<NewValue>> rows;  // one value per column, in column order
};

struct WriteOptions {
    std::u16string password;  // at most 20 characters; empty: none
    // Creation date, days since 1899-12-30; also masks the password.
    // The default keeps the output of the same input byte-identical.
    double creationDate = 45292.5;  // 2024-01-01 12:00
    // The owned-pages map of each user table as a reference map: a map row
    // naming a bitmap page of its own, as other Jet writers make it for new
    // tables. Otherwise (and always for the free-space map) an inline map.
    bool referenceOwnedMaps = false;
};

// The bytes of a Jet 4 file holding the given tables, rows in the given
// order. Errc::Invalid when the input breaks a limit above.
Result<std::vector<uint8_t>> WriteDatabase(std::span<const NewTable> tables, const WriteOptions& options);

}  // namespace jet
