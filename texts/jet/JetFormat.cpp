/*
 * Implements the byte-level codecs that the Jet reader and writer share. Page 0 is protected
 * twice: ToggleHeaderMask XORs a fixed RC4 keystream over header bytes, and inside that area the
 * password field is also XORed with a mask built from the creation date, so DecodePassword expects
 * a page whose header mask was already removed. Text values are converted between their stored
 * compressed or UCS-2 forms and UTF-16, and names are compared with a simple Latin-1 case folding.
 * The only state is the header mask, which is computed once.
 */
#include "texts/jet/JetFormat.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace jet {

void Rc4Xor(std::span<const uint8_t> key, std::span<uint8_t> data)
{
    // An empty key leaves the data unchanged and avoids the modulo by zero below.
    if (key.empty()) return;
    std::array<uint8_t, 256> s{};
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        j = static_cast<uint8_t>(j + s[i] + key[i % key.size()]);
        std::swap(s[i], s[j]);
    }
    uint8_t a = 0;
    uint8_t b = 0;
    for (uint8_t& byte : data) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        byte ^= s[static_cast<uint8_t>(s[a] + s[b])];
    }
}

void ToggleHeaderMask(std::span<uint8_t> page0)
{
    // The mask is the RC4 keystream over 128 zero bytes, computed once; XORing it in place both
    // removes and applies it.
    static const std::array<uint8_t, kHeaderMaskedSize> mask = [] {
        std::array<uint8_t, kHeaderMaskedSize> m{};
        const std::array<uint8_t, 4> key = {0xC7, 0xDA, 0x39, 0x6B};
        Rc4Xor(key, m);
        return m;
    }();
    // Covers bytes 0x18 up to 0x97, since 0x18 + 128 = 0x98.
    for (size_t i = 0; i < mask.size(); ++i) page0[kHeaderMaskedOffset + i] ^= mask[i];
}

std::array<uint8_t, 4> PasswordMask(double creationDate)
{
    // Integer part, saturating like a Java (int) cast: the date is whatever
    // the file holds and may be NaN or out of range.
    int32_t whole = 0;
    if (std::isnan(creationDate)) {
        whole = 0;
    } else if (creationDate >= 2147483647.0) {
        whole = std::numeric_limits<int32_t>::max();
    } else if (creationDate <= -2147483648.0) {
        whole = std::numeric_limits<int32_t>::min();
    } else {
        // Truncates toward zero, so -1.5 gives -1.
        whole = static_cast<int32_t>(creationDate);
    }
    // For example, a date of 36526.75 gives whole = 36526 = 0x8EAE, and the mask bytes AE 8E 00
    // 00.
    std::array<uint8_t, 4> m{};
    PutLe32(m.data(), static_cast<uint32_t>(whole));
    return m;
}

std::array<uint8_t, kHeaderPasswordSize> EncodePassword(std::u16string_view password,
                                                        double creationDate)
{
    std::array<uint8_t, kHeaderPasswordSize> out{};
    // Stops at 20 characters. The rest stays zero and is XORed too, so the unused part of the
    // field holds the repeated mask.
    for (size_t i = 0; i < password.size() && 2 * i + 1 < out.size(); ++i) {
        PutLe16(&out[2 * i], static_cast<uint16_t>(password[i]));
    }
    const auto mask = PasswordMask(creationDate);
    for (size_t i = 0; i < out.size(); ++i) out[i] ^= mask[i % 4];
    return out;
}

std::u16string DecodePassword(std::span<const uint8_t> unmaskedPage0)
{
    double date = 0;
    static_assert(sizeof(double) == 8);
    uint64_t bits = 0;
    // The 8 date bytes are assembled as a little-endian 64-bit value, and its bits are then copied
    // into the double.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | unmaskedPage0[kHeaderDateOffset + i];
    std::memcpy(&date, &bits, sizeof date);
    const auto mask = PasswordMask(date);
    std::u16string password;
    // Stops at the first character that decodes to zero, so a field holding only the mask gives an
    // empty password.
    for (size_t i = 0; i + 1 < kHeaderPasswordSize; i += 2) {
        const uint8_t lo = unmaskedPage0[kHeaderPasswordOffset + i] ^ mask[i % 4];
        const uint8_t hi = unmaskedPage0[kHeaderPasswordOffset + i + 1] ^ mask[(i + 1) % 4];
        const char16_t c = static_cast<char16_t>(lo | (hi << 8));
        if (c == 0) break;
        password.push_back(c);
    }
    return password;
}

std::u16string DecodeText(std::span<const uint8_t> bytes)
{
    std::u16string text;
    // The compressed form starts in one-byte mode, and each zero byte flips the mode. For example,
    // FF FE 41 42 00 AC 20 gives 'A', 'B', then U+20AC.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.reserve(bytes.size() - 2);
        bool compressed = true;
        size_t i = 2;
        while (i < bytes.size()) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.push_back(bytes[i]);
                ++i;
            } else {
                // A lone trailing byte in a two-byte run is dropped.
                if (i + 1 >= bytes.size()) break;
                text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            }
        }
        return text;
    }
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

std::vector<uint8_t> EncodeText(std::u16string_view text, bool compressionAllowed)
{
    // Characters must lie in U+0001..U+00FF because a zero byte would read back as a mode switch
    // in DecodeText.
    bool compress = compressionAllowed && text.size() > 2 && text.size() <= 1024;
    for (size_t i = 0; compress && i < text.size(); ++i) {
        compress = text[i] >= 0x01 && text[i] <= 0xFF;
    }
    std::vector<uint8_t> out;
    if (compress) {
        out.reserve(text.size() + 2);
        out.push_back(0xFF);
        out.push_back(0xFE);
        // Compressed output never switches mode, so after the FF FE marker it holds no zero byte.
        for (char16_t c : text) out.push_back(static_cast<uint8_t>(c));
        return out;
    }
    out.reserve(2 * text.size());
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp)
{
    // Code points above U+FFFF become a surrogate pair, so U+1F600 gives D83D DE00. Lone surrogate
    // values and values beyond U+10FFFF become U+FFFD.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else if (cp < 0x10000 && (cp < 0xD800 || cp > 0xDFFF)) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        out.push_back(static_cast<char16_t>(kReplacement));
    }
}

// Next code point of UTF-16 text; unpaired surrogates give U+FFFD.
char32_t NextCodePoint(std::u16string_view s, size_t& i)
{
    const char16_t c = s[i++];
    // A high surrogate is joined only when a low surrogate follows. Otherwise it alone is
    // replaced, and the next unit is read on its own.
    if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        const char16_t low = s[i++];
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
    }
    if (c >= 0xD800 && c <= 0xDFFF) return kReplacement;
    return c;
}

char16_t FoldCase(char16_t c)
{
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    // Latin-1 lower-case letters U+00E0..U+00FE fold to upper case, except the division sign
    // U+00F7; U+00FF stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    return c;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b0 = static_cast<uint8_t>(utf8[i]);
        size_t length = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            length = 1;
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
        }
        bool valid = length != 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto b = static_cast<uint8_t>(utf8[i + k]);
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms and surrogates are not valid UTF-8.
        if (valid && ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                      (cp >= 0xD800 && cp <= 0xDFFF))) {
            valid = false;
        }
        // An invalid sequence advances only one byte, so each of its continuation bytes is
        // rejected on its own; a truncated E2 82 at the end gives two U+FFFD.
        if (!valid) {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    size_t i = 0;
    while (i < utf16.size()) {
        const char32_t cp = NextCodePoint(utf16, i);
        // Unpaired surrogates arrive here as U+FFFD and every code point is at most U+10FFFF, so
        // the output is well-formed UTF-8.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16)
{
    // With a 16-bit wchar_t the units are copied unchanged, surrogates included; with a 32-bit
    // wchar_t, pairs are joined into code points.
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        return std::wstring(utf16.begin(), utf16.end());
    } else {
        std::wstring out;
        out.reserve(utf16.size());
        size_t i = 0;
        while (i < utf16.size()) out.push_back(static_cast<wchar_t>(NextCodePoint(utf16, i)));
        return out;
    }
}

std::u16string WideToUtf16(std::wstring_view wide)
{
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        return std::u16string(wide.begin(), wide.end());
    } else {
        std::u16string out;
        out.reserve(wide.size());
        // Each 32-bit wchar_t is taken as one code point, and values that are not valid code
        // points become U+FFFD.
        for (wchar_t c : wide) AppendUtf16(out, static_cast<char32_t>(c));
        return out;
    }
}

bool NamesEqual(std::u16string_view a, std::u16string_view b)
{
    // Folding maps each unit to one unit, so names of different lengths can never be equal;
    // "deutsch" equals "DEUTSCH".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

}  // namespace jet
