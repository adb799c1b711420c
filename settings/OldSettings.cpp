#include "settings/OldSettings.h"

#include <array>

namespace OldSettings {

namespace {

// Bounded little-endian reads: a read that would pass the end of the bytes
// gives 0 and marks the reader failed.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }

    uint8_t U8(size_t offset) {
        if (!Fits(offset, 1)) return 0;
        return m_bytes[offset];
    }

    int32_t I32(size_t offset) {
        if (!Fits(offset, 4)) return 0;
        const uint32_t value = static_cast<uint32_t>(m_bytes[offset]) |
                               static_cast<uint32_t>(m_bytes[offset + 1]) << 8 |
                               static_cast<uint32_t>(m_bytes[offset + 2]) << 16 |
                               static_cast<uint32_t>(m_bytes[offset + 3]) << 24;
        return static_cast<int32_t>(value);
    }

    // Bytes from offset up to a zero or the end of a field of `width`
    // bytes.
    std::string Bytes8(size_t offset, size_t width) {
        if (!Fits(offset, width)) return {};
        std::string text;
        for (size_t i = 0; i < width && m_bytes[offset + i] != 0; ++i)
            text.push_back(static_cast<char>(m_bytes[offset + i]));
        return text;
    }

    // UTF-16LE code units from offset up to a zero unit or the last whole
    // unit of a field of `width` bytes.
    std::wstring Units16(size_t offset, size_t width) {
        if (!Fits(offset, width)) return {};
        std::wstring text;
        for (size_t i = 0; i + 2 <= width; i += 2) {
            const uint16_t unit = static_cast<uint16_t>(m_bytes[offset + i] | m_bytes[offset + i + 1] << 8);
            if (unit == 0) break;
            text.push_back(static_cast<wchar_t>(unit));
        }
        return text;
    }

private:
    bool Fits(size_t offset, size_t width) {
        if (offset <= m_bytes.size() && width <= m_bytes.size() - offset) return true;
        m_ok = false;
        return false;
    }

    std::span<const uint8_t> m_bytes;
    bool m_ok = true;
};

// Version-1 layout: the fields the conversion uses.
namespace V1 {
constexpr size_t kPreView = 0;  // the version number of a version-1 file
constexpr size_t kClickBeep = 4;
constexpr size_t kValues = 8;   // AutoClickTime .. Zoom, six values
constexpr size_t kActionArea = 32;
constexpr size_t kActionAreaBytes = 50;
constexpr size_t kAll2Off = 478;
constexpr size_t kAll2LClick = 479;
constexpr size_t kStartWithLeftClick = 480;
constexpr size_t kDbl2LClick = 481;
constexpr size_t kDesignName = 888;
}  // namespace V1

// Version-2 layout (versions 2 to 6).
namespace V2 {
constexpr size_t kValues = 4;   // AutoClickTime, CursorMoveRange, DlgPosX, DlgPosY, ViewMode, Zoom
constexpr size_t kActionArea = 28;
constexpr size_t kPauseMode = 432;
constexpr size_t kShowDynamic = 436;  // left, right, top, bottom
constexpr size_t kDynamicView = 452;  // left, top, right, bottom
constexpr size_t kRepeatClick = 468;
constexpr size_t kOnlyTorvex = 472;
constexpr size_t kAutoRun = 476;
constexpr size_t kAfterClick = 612;   // bAll2Off, bAll2LClick, bStartWithLeftClick, bDbl2LClick
constexpr size_t kPreView = 628;
constexpr size_t kClickBeep = 632;
constexpr size_t kDesignName = 26536;
constexpr size_t kDesignNameBytes = 511;
constexpr size_t kKeyRecords = 27047;  // version 6 only
constexpr size_t kKeyRecordBytes = 124;
constexpr size_t kKeyTextBytes = 100;
}  // namespace V2

// Room for the design name in the version-2 layout, in code units with the
// terminating zero.
constexpr size_t kDesignNameUnits = 255;
// Action flag entries that can reach the record.
constexpr size_t kActionEntries = 10;

// The version-1 contents that reach later versions.
struct Layout1 {
    int32_t at0 = 0;
    int32_t at4 = 0;
    std::array<int32_t, 6> values{};
    std::array<int32_t, kActionEntries> actionFlags{};
    std::array<uint8_t, 4> byteFlags{};  // at 478, 479, 480, 481
    std::string designName;
};

// The version-2 to version-6 contents that reach the record.
struct Layout2 {
    int32_t version = 0;
    std::array<int32_t, 6> values{};
    std::array<int32_t, kActionEntries> actionFlags{};
    int32_t bPauseMode = 0;
    std::array<int32_t, 4> showDynamic{};  // left, right, top, bottom
    std::array<int32_t, 4> dynamicView{};  // left, top, right, bottom
    int32_t bRepeatClick = 0;
    int32_t bOnlyTorvex = 0;
    int32_t bAutoRun = 0;
    std::array<int32_t, 4> afterClick{};   // bAll2Off, bAll2LClick, bStartWithLeftClick, bDbl2LClick
    int32_t bAutoClickPreView = 0;
    int32_t bClickBeep = 0;
    std::optional<std::wstring> designName;  // none: the record keeps its own
    std::array<KeyActionRecord, kKeyActionCount> keyActions{};
};

Layout1 ReadLayout1(ByteReader& in, size_t size) {
    Layout1 l;
    l.at0 = in.I32(V1::kPreView);
    l.at4 = in.I32(V1::kClickBeep);
    for (size_t i = 0; i < l.values.size(); ++i) l.values[i] = in.I32(V1::kValues + 4 * i);
    static_assert(kActionEntries * 4 <= V1::kActionAreaBytes);
    for (size_t i = 0; i < kActionEntries; ++i) l.actionFlags[i] = in.I32(V1::kActionArea + 4 * i);
    l.byteFlags = {in.U8(V1::kAll2Off), in.U8(V1::kAll2LClick), in.U8(V1::kStartWithLeftClick),
                   in.U8(V1::kDbl2LClick)};
    if (size > V1::kDesignName) l.designName = in.Bytes8(V1::kDesignName, size - V1::kDesignName);
    return l;
}

Layout2 ReadLayout2(ByteReader& in, bool withKeyActions) {
    Layout2 l;
    l.version = in.I32(0);
    for (size_t i = 0; i < l.values.size(); ++i) l.values[i] = in.I32(V2::kValues + 4 * i);
    for (size_t i = 0; i < kActionEntries; ++i) l.actionFlags[i] = in.I32(V2::kActionArea + 4 * i);
    l.bPauseMode = in.I32(V2::kPauseMode);
    for (size_t i = 0; i < 4; ++i) {
        l.showDynamic[i] = in.I32(V2::kShowDynamic + 4 * i);
        l.dynamicView[i] = in.I32(V2::kDynamicView + 4 * i);
        l.afterClick[i] = in.I32(V2::kAfterClick + 4 * i);
    }
    l.bRepeatClick = in.I32(V2::kRepeatClick);
    l.bOnlyTorvex = in.I32(V2::kOnlyTorvex);
    l.bAutoRun = in.I32(V2::kAutoRun);
    l.bAutoClickPreView = in.I32(V2::kPreView);
    l.bClickBeep = in.I32(V2::kClickBeep);
    l.designName = in.Units16(V2::kDesignName, V2::kDesignNameBytes);
    if (withKeyActions) {
        for (size_t k = 0; k < l.keyActions.size(); ++k) {
            const size_t at = V2::kKeyRecords + k * V2::kKeyRecordBytes;
            KeyActionRecord& key = l.keyActions[k];
            key.VirtualKey = in.U8(at);
            key.bControl = in.I32(at + 4);
            key.bAlt = in.I32(at + 8);
            key.bShift = in.I32(at + 12);
            key.bKeyRepeat = in.I32(at + 16);
            key.RepeatInterval = in.I32(at + 20);
            key.KeyText = in.Units16(at + 24, V2::kKeyTextBytes);
        }
    }
    return l;
}

// Version 0 to 1: the three after-click byte flags that version 0 lacks.
void Step0To1(Layout1& l) {
    l.byteFlags[0] = 0;
    l.byteFlags[1] = 0;
    l.byteFlags[2] = 0;
}

// Version 1 to 2: the fields move; what version 1 does not carry comes
// from the defaults, and later steps set most of it.
Layout2 Step1To2(const Layout1& v1, const AnsiDecoder& decodeAnsi) {
    const SettingsRecord defaults;
    Layout2 l;
    l.version = 2;
    l.values = v1.values;
    l.actionFlags = v1.actionFlags;
    l.bPauseMode = defaults.bPauseMode;
    l.showDynamic = {defaults.bShowDynamicLeft, defaults.bShowDynamicRight, defaults.bShowDynamicTop,
                     defaults.bShowDynamicBottom};
    l.dynamicView = {defaults.bDynamicViewLeft, defaults.bDynamicViewTop, defaults.bDynamicViewRight,
                     defaults.bDynamicViewBottom};
    l.bRepeatClick = defaults.bRepeatClick;
    l.bOnlyTorvex = defaults.bOnlyTorvex;
    l.bAutoRun = defaults.bAutoRun;
    for (size_t i = 0; i < 4; ++i) l.afterClick[i] = v1.byteFlags[i];
    l.bAutoClickPreView = v1.at0;
    l.bClickBeep = v1.at4;
    if (decodeAnsi) {
        std::optional<std::wstring> name = decodeAnsi(v1.designName);
        if (name && name->size() < kDesignNameUnits) l.designName = std::move(*name);
    }
    l.keyActions = defaults.KeyActions;
    return l;
}

// Version 3 to 4: the dynamic layout moves from 0 to 4, and the fields
// that became meaningful get their values.
void Step3To4(Layout2& l) {
    int32_t& viewMode = l.values[4];
    if (viewMode == 0)
        viewMode = 4;
    else if (viewMode == 4)
        viewMode = 0;
    l.bPauseMode = 0;
    l.dynamicView = {1, 1, 1, 0};
}

void Step4To5(Layout2& l) { l.bOnlyTorvex = 0; }

// Version 5 to 6: key actions, and the five action flags in the present
// order (left, double, drag, middle, right) from the old one (left,
// middle, right, double, drag).
void Step5To6(Layout2& l) {
    l.bAutoRun = 0;
    l.keyActions = SettingsRecord{}.KeyActions;
    const std::array<int32_t, kActionEntries> old = l.actionFlags;
    l.actionFlags.fill(0);
    l.actionFlags[0] = old[0];
    l.actionFlags[1] = old[3];
    l.actionFlags[2] = old[4];
    l.actionFlags[3] = old[1];
    l.actionFlags[4] = old[2];
}

void CopyToRecord(const Layout2& l, SettingsRecord& r) {
    r.AutoClickTime = l.values[0];
    r.CursorMoveRange = l.values[1];
    r.DlgPosX = l.values[2];
    r.DlgPosY = l.values[3];
    r.ViewMode = l.values[4];
    r.Zoom = l.values[5];
    r.ActionEnabled = l.actionFlags;
    r.bPauseMode = l.bPauseMode;
    r.bShowDynamicLeft = l.showDynamic[0];
    r.bShowDynamicRight = l.showDynamic[1];
    r.bShowDynamicTop = l.showDynamic[2];
    r.bShowDynamicBottom = l.showDynamic[3];
    r.bDynamicViewLeft = l.dynamicView[0];
    r.bDynamicViewTop = l.dynamicView[1];
    r.bDynamicViewRight = l.dynamicView[2];
    r.bDynamicViewBottom = l.dynamicView[3];
    r.bRepeatClick = l.bRepeatClick;
    r.bOnlyTorvex = l.bOnlyTorvex;
    r.bAutoRun = l.bAutoRun;
    r.bAll2Off = l.afterClick[0];
    r.bAll2LClick = l.afterClick[1];
    r.bStartWithLeftClick = l.afterClick[2];
    r.bDbl2LClick = l.afterClick[3];
    r.bAutoClickPreView = l.bAutoClickPreView;
    r.bClickBeep = l.bClickBeep;
    if (l.designName) r.DesignName = *l.designName;
    r.KeyActions = l.keyActions;
}

}  // namespace

std::optional<Probe> ProbeHeader(std::span<const uint8_t> firstBytes, uint64_t fileSize) {
    if (firstBytes.size() < 4) return std::nullopt;
    Probe probe;
    probe.size = fileSize;
    ByteReader in(firstBytes);
    probe.version = fileSize == kVersion0Size ? 0 : in.I32(0);
    return probe;
}

std::optional<uint64_t> AcceptedSize(int32_t version) {
    switch (version) {
    case 0: return kVersion0Size;
    case 1: return kVersion1Size;
    case 2:
    case 3:
    case 4:
    case 5: return kVersion2Size;
    case 6: return kVersion6Size;
    default: return std::nullopt;
    }
}

std::optional<size_t> BytesToRead(const Probe& probe) {
    const std::optional<uint64_t> accepted = AcceptedSize(probe.version);
    if (!accepted || *accepted != probe.size) return std::nullopt;
    if (probe.version <= 1) return static_cast<size_t>(kVersion1Size);
    return static_cast<size_t>(probe.size);
}

bool ImportBytes(const Probe& probe, std::span<const uint8_t> bytes, const AnsiDecoder& decodeAnsi,
                 SettingsRecord& record) {
    const std::optional<size_t> expected = BytesToRead(probe);
    if (!expected || bytes.size() != *expected) return false;

    ByteReader in(bytes);
    Layout2 contents;
    if (probe.version <= 1) {
        Layout1 v1 = ReadLayout1(in, bytes.size());
        if (probe.version == 0) Step0To1(v1);
        contents = Step1To2(v1, decodeAnsi);
    } else {
        contents = ReadLayout2(in, probe.version >= 6);
    }
    if (!in.Ok()) return false;
    // Version 2 to 3 changes nothing that reaches the record.
    if (probe.version <= 3) Step3To4(contents);
    if (probe.version <= 4) Step4To5(contents);
    if (probe.version <= 5) Step5To6(contents);
    CopyToRecord(contents, record);
    return true;
}

bool ImportFile(std::span<const uint8_t> file, const AnsiDecoder& decodeAnsi, SettingsRecord& record) {
    const std::optional<Probe> probe = ProbeHeader(file.first(file.size() < 4 ? file.size() : 4), file.size());
    if (!probe) return false;
    const std::optional<size_t> length = BytesToRead(*probe);
    if (!length || *length > file.size()) return false;
    return ImportBytes(*probe, file.first(*length), decodeAnsi, record);
}

}  // namespace OldSettings
