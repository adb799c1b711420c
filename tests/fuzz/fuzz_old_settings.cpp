// libFuzzer target: the import of SETTINGS.DAT of earlier versions on
// arbitrary bytes. Built by tests/fuzz/CMakeLists.txt (clang, ASan, UBSan),
// run by tests/fuzz/fuzz.sh.
//
// Each input is imported twice: as the file itself, and shaped into a file
// of an accepted size (the first byte picks the version, the rest is
// repeated over the whole file and the version number is set), so that
// mutations reach the conversion of every version, texts without their
// terminating zero included, and not only the size check.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/OldSettings.h"
#include "settings/Settings.h"

namespace {

std::optional<std::wstring> Latin1(std::string_view text) {
    std::wstring wide;
    for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// A record whose program options the import must leave alone.
SettingsRecord StartRecord() {
    SettingsRecord r;
    r.ShowConfigButton = 11;
    r.BeepClick = 12;
    r.WaitRepeatClick = 13;
    r.KeyPressTime = 14;
    r.MousePressTime = 15;
    r.EffectiveViewMode = 16;
    return r;
}

void CheckOptionsKept(const SettingsRecord& r) {
    const SettingsRecord start = StartRecord();
    Check(r.ShowConfigButton == start.ShowConfigButton && r.BeepClick == start.BeepClick &&
          r.WaitRepeatClick == start.WaitRepeatClick && r.KeyPressTime == start.KeyPressTime &&
          r.MousePressTime == start.MousePressTime && r.EffectiveViewMode == start.EffectiveViewMode);
}

// What the conversion guarantees whatever the bytes are.
void CheckImported(int32_t version, const SettingsRecord& r) {
    CheckOptionsKept(r);
    const SettingsRecord defaults;
    if (version < 6) {
        Check(r.KeyActions == defaults.KeyActions);
        Check(r.bAutoRun == 0);
        for (size_t i = 5; i < r.ActionEnabled.size(); ++i) Check(r.ActionEnabled[i] == 0);
    }
    if (version < 5) Check(r.bOnlyTorvex == 0);
    if (version < 4) {
        Check(r.bPauseMode == 0);
        Check(r.bDynamicViewLeft == 1 && r.bDynamicViewTop == 1 && r.bDynamicViewRight == 1 &&
              r.bDynamicViewBottom == 0);
    }
    if (version <= 1) {
        Check(r.bShowDynamicLeft == defaults.bShowDynamicLeft && r.bShowDynamicRight == defaults.bShowDynamicRight &&
              r.bShowDynamicTop == defaults.bShowDynamicTop && r.bShowDynamicBottom == defaults.bShowDynamicBottom &&
              r.bRepeatClick == defaults.bRepeatClick);
        // Byte flags: 0 to 255.
        for (int32_t flag : {r.bAll2Off, r.bAll2LClick, r.bStartWithLeftClick, r.bDbl2LClick})
            Check(flag >= 0 && flag <= 255);
        Check(r.DesignName.size() < 255);
    }
    if (version == 0) Check(r.bAll2Off == 0 && r.bAll2LClick == 0 && r.bStartWithLeftClick == 0);
    if (version >= 2) Check(r.DesignName.size() <= 255);
    for (const KeyActionRecord& key : r.KeyActions) Check(key.KeyText.size() <= 50);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);

    SettingsRecord asIs = StartRecord();
    const bool taken = OldSettings::ImportFile(input, Latin1, asIs);
    if (!taken) Check(asIs == StartRecord());
    else CheckOptionsKept(asIs);
    const std::optional<OldSettings::Probe> probe =
        OldSettings::ProbeHeader(input.first(size < 4 ? size : 4), size);
    Check(taken == (probe && OldSettings::BytesToRead(*probe).has_value()));

    if (size == 0) return 0;
    const int32_t version = data[0] % 7;
    const uint64_t accepted = *OldSettings::AcceptedSize(version);
    std::vector<uint8_t> shaped(static_cast<size_t>(accepted), 0);
    const size_t payload = size - 1;
    for (size_t i = 0; payload > 0 && i < shaped.size(); ++i) shaped[i] = data[1 + i % payload];
    if (version != 0) {
        for (size_t i = 0; i < 4; ++i) shaped[i] = static_cast<uint8_t>(static_cast<uint32_t>(version) >> (8 * i));
    }
    SettingsRecord record = StartRecord();
    Check(OldSettings::ImportFile(shaped, Latin1, record));
    CheckImported(version, record);
    return 0;
}
