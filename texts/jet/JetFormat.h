// Layout constants of Jet 4 files and the small codecs that the reader and
// the writer share: little-endian access, RC4, the header mask, the
// database password and the text encodings ("Unicode compression").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

inline constexpr size_t kPageSize = 4096;

// Page type bytes.
inline constexpr uint8_t kPageHeader = 0x00;
inline constexpr uint8_t kPageData = 0x01;
inline constexpr uint8_t kPageTableDef = 0x02;
inline constexpr uint8_t kPageIndexNode = 0x03;
inline constexpr uint8_t kPageIndexLeaf = 0x04;
inline constexpr uint8_t kPageUsageBitmap = 0x05;

// Page 0.
inline constexpr size_t kHeaderVersionOffset = 0x14;
inline constexpr size_t kHeaderMaskedOffset = 0x18;
inline constexpr size_t kHeaderMaskedSize = 128;
inline constexpr size_t kHeaderCodePageOffset = 0x3C;
inline constexpr size_t kHeaderKeyOffset = 0x3E;
inline constexpr size_t kHeaderPasswordOffset = 0x42;
inline constexpr size_t kHeaderPasswordSize = 40;
inline constexpr size_t kHeaderBuildOffset = 0x6A;
inline constexpr size_t kHeaderSortOrderOffset = 0x6E;
inline constexpr size_t kHeaderDateOffset = 0x72;
inline constexpr uint8_t kVersionJet3 = 0;
inline constexpr uint8_t kVersionJet4 = 1;

// Data pages: 14-byte header, then the row offset table.
inline constexpr size_t kDataFreeSpaceOffset = 2;
inline constexpr size_t kDataOwnerOffset = 4;
inline constexpr size_t kDataRowCountOffset = 12;
inline constexpr size_t kDataRowTableOffset = 14;
inline constexpr uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr uint16_t kRowDeleted = 0x8000;
inline constexpr uint16_t kRowOverflow = 0x4000;

// Table definition (offsets into the logical definition buffer).
inline constexpr size_t kTdefNextPageOffset = 4;
inline constexpr size_t kTdefLengthOffset = 8;
inline constexpr size_t kTdefRowCountOffset = 16;
inline constexpr size_t kTdefTableTypeOffset = 40;
inline constexpr size_t kTdefMaxColumnsOffset = 41;
inline constexpr size_t kTdefVarColumnsOffset = 43;
inline constexpr size_t kTdefColumnCountOffset = 45;
inline constexpr size_t kTdefLogicalIndexCountOffset = 47;
inline constexpr size_t kTdefRealIndexCountOffset = 51;
inline constexpr size_t kTdefOwnedMapOffset = 55;
inline constexpr size_t kTdefFreeMapOffset = 59;
inline constexpr size_t kTdefRealIndexInfoOffset = 63;
inline constexpr size_t kTdefRealIndexInfoSize = 12;
inline constexpr size_t kColumnDescriptorSize = 25;
inline constexpr size_t kRealIndexEntrySize = 52;
inline constexpr size_t kLogicalIndexEntrySize = 28;
inline constexpr uint32_t kTdefConstant = 1625;
inline constexpr uint32_t kRealIndexConstant = 1923;

// Column descriptor flags.
inline constexpr uint8_t kColumnFixed = 0x01;
inline constexpr uint8_t kColumnUpdatable = 0x02;
inline constexpr uint8_t kColumnSystem = 0x10;
inline constexpr uint8_t kColumnExtraCompressed = 0x01;

// Column type codes.
enum class ColumnType : uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Decimal = 0x10,
};

// Catalog (MSysObjects) constants.
inline constexpr uint32_t kCatalogPage = 2;
inline constexpr int32_t kContainerParentId = 0x0F000000;
inline constexpr int32_t kTablesContainerId = 0x0F000001;
inline constexpr int32_t kObjectTypeTable = 1;

// Little-endian access; callers check the bounds.
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// XORs `data` with the RC4 keystream of `key`.
void Rc4Xor(std::span<const uint8_t> key, std::span<uint8_t> data);

// Undoes (and, being an XOR, redoes) the fixed mask over header bytes
// 0x18..0x97 of page 0. `page0` must hold at least 0x98 bytes.
void ToggleHeaderMask(std::span<uint8_t> page0);

// The 4-byte mask of the password field: the integer part of the creation
// date, little-endian.
std::array<uint8_t, 4> PasswordMask(double creationDate);

// Stored form of a password (before the header mask): UCS-2LE, padded with
// zeros to 40 bytes, XORed with the date mask. Characters beyond the 20th
// are dropped; the caller checks the length.
std::array<uint8_t, kHeaderPasswordSize> EncodePassword(std::u16string_view password,
                                                        double creationDate);
// The password of an unmasked page 0 (empty: none).
std::u16string DecodePassword(std::span<const uint8_t> unmaskedPage0);

// Text values: "FF FE" starts the compressed form (one byte per character,
// a zero byte switches between one- and two-byte runs); anything else is
// UCS-2LE. A dangling odd byte is ignored.
std::u16string DecodeText(std::span<const uint8_t> bytes);
// Encodes a text value. Compresses when allowed and every character fits
// in one byte (U+0001..U+00FF) and the text is 3 to 1024 characters long.
std::vector<uint8_t> EncodeText(std::u16string_view text, bool compressionAllowed);

// Encoding conversions. Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::wstring Utf16ToWide(std::u16string_view utf16);
std::u16string WideToUtf16(std::wstring_view wide);

// Case-insensitive comparison of names as Jet compares object names:
// ASCII and Latin-1 letters fold to upper case, everything else is exact.
bool NamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace jet
