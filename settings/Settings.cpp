#include "settings/Settings.h"

SettingsRecord g_Settings;

void SettingsRecord::SetDefaults()
{
    AutoClickTime = 1500;
    CursorMoveRange = 12;
    DlgPosX = 34;
    DlgPosY = 28;
    ViewMode = 2;
    Zoom = 5;
    ActionEnabled = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    bPauseMode = 0;
    bShowDynamicLeft = 0;
    bShowDynamicRight = 0;
    bShowDynamicTop = 0;
    bShowDynamicBottom = 0;
    bDynamicViewLeft = 1;
    bDynamicViewTop = 1;
    bDynamicViewRight = 1;
    bDynamicViewBottom = 0;
    bRepeatClick = 0;
    bOnlyTorvex = 0;
    bAutoRun = 0;
    bStartWithLeftClick = 0;
    bAll2Off = 0;
    bAll2LClick = 0;
    bDbl2LClick = 0;
    bAutoClickPreView = 1;
    bClickBeep = 1;
    DesignName = L"Maus";
    // Key actions A..E press F1..F5 (virtual-key codes 0x70..0x74).
    for (int k = 1; k <= kKeyActionCount; ++k) {
        KeyActionRecord& key = KeyActions[static_cast<size_t>(k - 1)];
        key.VirtualKey = static_cast<uint8_t>(111 + k);
        key.bControl = 0;
        key.bAlt = 0;
        key.bShift = 0;
        key.bKeyRepeat = 0;
        key.RepeatInterval = 500;
        key.KeyText = L"F" + std::to_wstring(k);
    }
    ShowConfigButton = 1;
    BeepClick = 0;
    WaitRepeatClick = 0;
    KeyPressTime = 100;
    MousePressTime = 100;
}

void SettingsRecord::ValidateSettings()
{
    // Out-of-range values are replaced by a fixed value, not clamped to the
    // nearest bound.
    if (ViewMode < 0 || ViewMode > 4)
        ViewMode = 1;
    if (Zoom < 1 || Zoom > 7)
        Zoom = 5;
    if (AutoClickTime < 100 || AutoClickTime > 5000)
        AutoClickTime = 1000;
    // A tolerance of 0 still lets a pointer that does not move at all dwell;
    // below 0 no position is ever inside the square and no dwell could ever
    // start, so a negative value is replaced like one that is too large.
    if (CursorMoveRange > 31 || CursorMoveRange < 0)
        CursorMoveRange = 5;
    // Unsigned comparisons below: a negative value reads as a huge one and
    // is therefore replaced too.
    for (KeyActionRecord& key : KeyActions) {
        const uint32_t interval = static_cast<uint32_t>(key.RepeatInterval);
        if (interval < 100u || interval > 5000u)
            key.RepeatInterval = 500;
    }
    // The after-click rules exclude each other; the order of the tests
    // decides which one survives: all-to-left wins over all-off, all-off
    // wins over double-to-left.
    if (bAll2LClick) {
        bAll2Off = 0;
        bDbl2LClick = 0;
    }
    if (bAll2Off) {
        bAll2LClick = 0;
        bDbl2LClick = 0;
    }
    if (bDbl2LClick) {
        bAll2Off = 0;
        bAll2LClick = 0;
    }
    if (static_cast<uint32_t>(KeyPressTime) > 1000u)
        KeyPressTime = 1000;
    if (static_cast<uint32_t>(MousePressTime) > 1000u)
        MousePressTime = 1000;
    // A menu without any action button (only a hand-edited file can hold
    // that; the configuration insists on one) would leave a user who clicks
    // by dwelling no way to choose a click at all: left click comes back.
    bool anyAction = false;
    for (int32_t enabled : ActionEnabled)
        anyAction = anyAction || enabled != 0;
    if (!anyAction)
        ActionEnabled[0] = 1;
}

void SettingsRecord::ComputeEffectiveViewMode(bool companionVariant)
{
    // The dynamic layout is not offered in the companion variants.
    EffectiveViewMode = (companionVariant && ViewMode == 4) ? 1 : ViewMode;
}
