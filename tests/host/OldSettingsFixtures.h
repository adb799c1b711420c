// Builds SETTINGS.DAT files of the earlier layouts byte by byte, from named
// values at the offsets of each layout. Used by the unit tests and by the
// seed writer of the importer fuzzer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace old_settings_fixtures {

inline constexpr size_t kVersion0Size = 26392;
inline constexpr size_t kVersion1Size = 13640;
inline constexpr size_t kVersion2Size = 27047;
inline constexpr size_t kVersion6Size = 27667;

// A zero-filled file with little-endian writers.
class FileBytes {
public:
    explicit FileBytes(size_t size) : m_bytes(size, 0) {}

    FileBytes& U8(size_t offset, uint8_t value) {
        m_bytes.at(offset) = value;
        return *this;
    }
    FileBytes& I32(size_t offset, int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (size_t i = 0; i < 4; ++i) m_bytes.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    // Bytes as given; a terminating zero only when `terminate`.
    FileBytes& Text8(size_t offset, std::string_view text, bool terminate = true) {
        for (size_t i = 0; i < text.size(); ++i) m_bytes.at(offset + i) = static_cast<uint8_t>(text[i]);
        if (terminate) m_bytes.at(offset + text.size()) = 0;
        return *this;
    }
    // UTF-16LE code units; a terminating zero unit only when `terminate`.
    FileBytes& Text16(size_t offset, std::u16string_view text, bool terminate = true) {
        for (size_t i = 0; i < text.size(); ++i) {
            m_bytes.at(offset + 2 * i) = static_cast<uint8_t>(text[i] & 0xFF);
            m_bytes.at(offset + 2 * i + 1) = static_cast<uint8_t>(text[i] >> 8);
        }
        if (terminate) {
            m_bytes.at(offset + 2 * text.size()) = 0;
            m_bytes.at(offset + 2 * text.size() + 1) = 0;
        }
        return *this;
    }
    FileBytes& Fill(size_t from, size_t to, uint8_t value) {
        for (size_t i = from; i < to; ++i) m_bytes.at(i) = value;
        return *this;
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The values of a version-1 file (also the first 13640 bytes of a
// version-0 file). Action flags in the old order: left, middle, right,
// double, drag.
struct Version1Values {
    int32_t at0 = 1;  // the version number; read as bAutoClickPreView
    int32_t bClickBeep = 1;
    int32_t AutoClickTime = 1500;
    int32_t CursorMoveRange = 12;
    int32_t DlgPosX = 34;
    int32_t DlgPosY = 28;
    int32_t ViewMode = 2;
    int32_t Zoom = 5;
    std::array<int32_t, 5> oldActionFlags{1, 1, 1, 1, 1};
    uint8_t bAll2Off = 0;
    uint8_t bAll2LClick = 0;
    uint8_t bStartWithLeftClick = 0;
    uint8_t bDbl2LClick = 0;
    std::string designName = "Maus";  // ANSI bytes
};

inline FileBytes Version1File(const Version1Values& v, size_t size = kVersion1Size) {
    FileBytes f(size);
    f.I32(0, v.at0).I32(4, v.bClickBeep);
    f.I32(8, v.AutoClickTime).I32(12, v.CursorMoveRange).I32(16, v.DlgPosX).I32(20, v.DlgPosY);
    f.I32(24, v.ViewMode).I32(28, v.Zoom);
    for (size_t i = 0; i < v.oldActionFlags.size(); ++i) f.I32(32 + 4 * i, v.oldActionFlags[i]);
    f.U8(478, v.bAll2Off).U8(479, v.bAll2LClick).U8(480, v.bStartWithLeftClick).U8(481, v.bDbl2LClick);
    f.Text8(888, v.designName);
    return f;
}

// A version-0 file: the version-1 layout in the first 13640 bytes of a
// 26392-byte file.
inline FileBytes Version0File(const Version1Values& v) { return Version1File(v, kVersion0Size); }

struct KeyActionValues {
    uint8_t VirtualKey = 0;
    int32_t bControl = 0;
    int32_t bAlt = 0;
    int32_t bShift = 0;
    int32_t bKeyRepeat = 0;
    int32_t RepeatInterval = 500;
    std::u16string KeyText;
};

// The values of a file in the version-2 layout (versions 2 to 6).
struct Version2Values {
    int32_t version = 6;
    int32_t AutoClickTime = 1500;
    int32_t CursorMoveRange = 12;
    int32_t DlgPosX = 34;
    int32_t DlgPosY = 28;
    int32_t ViewMode = 2;
    int32_t Zoom = 5;
    // Versions 2 to 5: the first five in the old order; version 6: all ten
    // in the present order.
    std::array<int32_t, 10> actionFlags{1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    int32_t bPauseMode = 0;
    int32_t bShowDynamicLeft = 0;
    int32_t bShowDynamicRight = 0;
    int32_t bShowDynamicTop = 0;
    int32_t bShowDynamicBottom = 0;
    int32_t bDynamicViewLeft = 1;
    int32_t bDynamicViewTop = 1;
    int32_t bDynamicViewRight = 1;
    int32_t bDynamicViewBottom = 0;
    int32_t bRepeatClick = 0;
    int32_t bOnlyTorvex = 0;
    int32_t bAutoRun = 0;
    int32_t bAll2Off = 0;
    int32_t bAll2LClick = 0;
    int32_t bStartWithLeftClick = 0;
    int32_t bDbl2LClick = 0;
    int32_t bAutoClickPreView = 1;
    int32_t bClickBeep = 1;
    std::u16string designName = u"Maus";
    std::array<KeyActionValues, 5> keyActions{};  // written for version 6 only
};

inline FileBytes Version2File(const Version2Values& v) {
    FileBytes f(v.version == 6 ? kVersion6Size : kVersion2Size);
    f.I32(0, v.version);
    f.I32(4, v.AutoClickTime).I32(8, v.CursorMoveRange).I32(12, v.DlgPosX).I32(16, v.DlgPosY);
    f.I32(20, v.ViewMode).I32(24, v.Zoom);
    for (size_t i = 0; i < v.actionFlags.size(); ++i) f.I32(28 + 4 * i, v.actionFlags[i]);
    f.I32(432, v.bPauseMode);
    f.I32(436, v.bShowDynamicLeft).I32(440, v.bShowDynamicRight);
    f.I32(444, v.bShowDynamicTop).I32(448, v.bShowDynamicBottom);
    f.I32(452, v.bDynamicViewLeft).I32(456, v.bDynamicViewTop);
    f.I32(460, v.bDynamicViewRight).I32(464, v.bDynamicViewBottom);
    f.I32(468, v.bRepeatClick).I32(472, v.bOnlyTorvex).I32(476, v.bAutoRun);
    f.I32(612, v.bAll2Off).I32(616, v.bAll2LClick).I32(620, v.bStartWithLeftClick).I32(624, v.bDbl2LClick);
    f.I32(628, v.bAutoClickPreView).I32(632, v.bClickBeep);
    f.Text16(26536, v.designName, v.designName.size() < 255);
    if (v.version == 6) {
        for (size_t k = 0; k < v.keyActions.size(); ++k) {
            const size_t at = kVersion2Size + 124 * k;
            const KeyActionValues& key = v.keyActions[k];
            f.U8(at, key.VirtualKey);
            f.I32(at + 4, key.bControl).I32(at + 8, key.bAlt).I32(at + 12, key.bShift);
            f.I32(at + 16, key.bKeyRepeat).I32(at + 20, key.RepeatInterval);
            f.Text16(at + 24, key.KeyText, key.KeyText.size() < 50);
        }
    }
    return f;
}

}  // namespace old_settings_fixtures
