// The one settings record of the program: every user setting with its
// default, the validation applied when the settings are loaded, and the
// view mode in force. Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct KeyActionRecord {
    uint8_t VirtualKey = 0;      // virtual-key code; only this byte is sent
    int32_t bControl = 0;
    int32_t bAlt = 0;
    int32_t bShift = 0;
    int32_t bKeyRepeat = 0;      // repeat while the pointer stays on the button
    int32_t RepeatInterval = 500;  // ms
    std::wstring KeyText;        // name of the combination, display only

    friend bool operator==(const KeyActionRecord&, const KeyActionRecord&) = default;
};

inline constexpr int kKeyActionCount = 5;
inline constexpr int kActionButtonCount = 10;

struct SettingsRecord {
    // Settings file fields.
    int32_t AutoClickTime = 0;       // dwell time, ms
    int32_t CursorMoveRange = 0;     // motion tolerance, pixels
    int32_t DlgPosX = 0;
    int32_t DlgPosY = 0;
    int32_t ViewMode = 0;            // 0 none, 1 row, 2 column, 3 two rows, 4 dynamic
    int32_t Zoom = 0;                // 1..7
    std::array<int32_t, kActionButtonCount> ActionEnabled{};
    int32_t bPauseMode = 0;
    int32_t bShowDynamicLeft = 0;
    int32_t bShowDynamicRight = 0;
    int32_t bShowDynamicTop = 0;
    int32_t bShowDynamicBottom = 0;
    int32_t bDynamicViewLeft = 0;
    int32_t bDynamicViewTop = 0;
    int32_t bDynamicViewRight = 0;
    int32_t bDynamicViewBottom = 0;
    int32_t bRepeatClick = 0;
    int32_t bOnlyTorvex = 0;
    int32_t bAutoRun = 0;
    int32_t bStartWithLeftClick = 0;
    int32_t bAll2Off = 0;
    int32_t bAll2LClick = 0;
    int32_t bDbl2LClick = 0;
    int32_t bAutoClickPreView = 0;
    int32_t bClickBeep = 0;
    std::wstring DesignName;
    std::array<KeyActionRecord, kKeyActionCount> KeyActions{};
    // Program options file fields.
    int32_t ShowConfigButton = 0;
    int32_t BeepClick = 0;
    int32_t WaitRepeatClick = 0;
    int32_t KeyPressTime = 0;        // ms between key down and key up
    int32_t MousePressTime = 0;
    // Never stored: the menu layout in force.
    int32_t EffectiveViewMode = 0;

    SettingsRecord() { SetDefaults(); }

    // Every stored field to its default; EffectiveViewMode is left alone.
    void SetDefaults();
    // Replaces out-of-range values, in a fixed order; run only on load. A
    // record without any action button gets the left click button back.
    void ValidateSettings();
    // ViewMode, except that the dynamic layout becomes a row in the
    // companion variants.
    void ComputeEffectiveViewMode(bool companionVariant);

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

extern SettingsRecord g_Settings;
