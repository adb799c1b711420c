/*
 * Plans the menu as plain data. InputFromProgramState copies settings and click state into an
 * Input, and Compute turns it into button visibility, positions and menu size. Compute reads no
 * globals, so any Input can be planned. ClickActionOfButton and GetIdFromClickAction map between
 * button indexes and click actions.
 */
#include "menu/MenuLayout.h"

#include "base/AppState.h"
#include "engine/ClickActions.h"
#include "settings/Settings.h"

namespace MenuLayout {

namespace {

// Extra distance before the first key action button in rows and columns,
// and the SETUP button's extra distance from the action buttons.
constexpr int32_t kKeyActionGap = 6;
constexpr int32_t kSetupGap = 6;
constexpr int32_t kBorder = 2;

}  // namespace

int ClickActionOfButton(int index)
{
    switch (index) {
    case 0: return ClickActionLeft;
    case 1: return ClickActionDouble;
    case 2: return ClickActionDrag;
    case 3: return ClickActionMiddle;
    case 4: return ClickActionRight;
    // Indexes from 5 on, the key action buttons, have no click action.
    default: return ClickActionNone;
    }
}

int GetIdFromClickAction(int code)
{
    switch (code) {
    case ClickActionNone: return -1;
    case ClickActionLeft: return 0;
    case ClickActionDouble: return 1;
    case ClickActionDrag: return 2;
    case ClickActionMiddle: return 3;
    case ClickActionRight: return 4;
    default: return -2;
    }
}

Input InputFromProgramState(int layout, int32_t slotWidth, int32_t slotHeight)
{
    Input in;
    in.layout = layout;
    in.slotWidth = slotWidth;
    in.slotHeight = slotHeight;
    in.effectiveViewMode = g_Settings.EffectiveViewMode;
    in.pauseMode = g_Settings.bPauseMode != 0;
    in.companionVariant = g_bCompanionVariant;
    in.clickAction = g_ClickAction;
    in.prevClickAction = g_PrevClickAction;
    in.actionEnabled = g_Settings.ActionEnabled;
    in.showConfigButton = g_Settings.ShowConfigButton != 0;
    return in;
}

Result Compute(const Input& in)
{
    Result r;
    // With view mode 0 the result keeps its defaults: act and placed are false.
    if (in.effectiveViewMode == 0)
        return r;
    r.act = true;
    r.pauseMinimise = in.pauseMode && in.effectiveViewMode != 4 && !in.companionVariant;
    // Paused under pause-minimise the menu shrinks to the way back: the
    // button of the previous action, or the key action buttons when there
    // was none, and no SETUP.
    const bool minimised = r.pauseMinimise && in.clickAction == ClickActionNone;
    // A minimised two-column menu becomes a row.
    r.layout = minimised && in.layout == LayoutTwoColumns ? LayoutRow : in.layout;

    for (int i = 0; i < kActionButtonSlots; ++i) {
        // When minimised, only the button whose action equals prevClickAction stays. If that was
        // none, the key action buttons stay, because their ClickActionOfButton is ClickActionNone.
        r.buttons[i].visible = in.actionEnabled[i] != 0 &&
                               !(minimised && ClickActionOfButton(i) != in.prevClickAction);
    }
    r.buttons[kSetupButtonIndex].visible = in.showConfigButton && !minimised;

    // Other layouts get visibility only; no positions or size.
    if (r.layout != LayoutRow && r.layout != LayoutColumn && r.layout != LayoutTwoColumns)
        return r;
    r.placed = true;

    const int32_t w = in.slotWidth;
    const int32_t h = in.slotHeight;
    Point last{kBorder, kBorder};
    int32_t n = 0;
    int32_t gap = 0;
    for (int i = 0; i < kActionButtonSlots; ++i) {
        if (!r.buttons[i].visible)
            continue;
        // The gap is set at the first visible key action button and kept for all later ones; two
        // columns get no gap.
        if (i >= kFirstKeyActionButton && r.layout != LayoutTwoColumns)
            gap = kKeyActionGap;
        Point pos;
        switch (r.layout) {
        // Example: in a row with w = 40, three click buttons at n = 0..2, the first key action
        // button gets x = 2 + 6 + 3 * 40 = 128.
        case LayoutRow: pos = {kBorder + gap + n * w, kBorder}; break;
        case LayoutColumn: pos = {kBorder, kBorder + gap + n * h}; break;
        default: pos = {kBorder + (n % 2) * w, kBorder + (n / 2) * h}; break;
        }
        r.buttons[i].pos = pos;
        last = pos;
        ++n;
    }
    if (r.buttons[kSetupButtonIndex].visible) {
        Point pos;
        switch (r.layout) {
        case LayoutRow: pos = {kBorder + kSetupGap + gap + n * w, kBorder}; break;
        case LayoutColumn: pos = {kBorder, kBorder + kSetupGap + gap + n * h}; break;
        // In two columns SETUP takes the next cell with no extra gap.
        default: pos = {kBorder + (n % 2) * w, kBorder + (n / 2) * h}; break;
        }
        r.buttons[kSetupButtonIndex].pos = pos;
        last = pos;
    }

    switch (r.layout) {
    case LayoutRow:
        // Continuing the example, a last button at x = 128 gives a width of 128 + 40 + 2 = 170.
        r.menuWidth = last.x + w + kBorder;
        r.menuHeight = h + 2 * kBorder;
        break;
    case LayoutColumn:
        r.menuWidth = w + 2 * kBorder;
        r.menuHeight = last.y + h + kBorder;
        break;
    default:
        // Two columns are always two cells wide, even with a single visible button.
        r.menuWidth = 2 * w + 2 * kBorder;
        r.menuHeight = last.y + h + kBorder;
        break;
    }
    return r;
}

}  // namespace MenuLayout
