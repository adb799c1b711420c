// Where the menu window puts its eleven picture buttons and how large it
// becomes, for each layout, including the pause-minimise rule. Portable:
// the menu window reads the slot size from its first button, asks Compute
// for the geometry and then hides, moves and shows the controls as told.
#pragma once

#include <array>
#include <cstdint>

#include "base/Geometry.h"

// Layout of the menu, argument of the menu's and the frame's layout calls.
enum MenuLayoutCode : int {
    LayoutRow = 0,
    LayoutColumn = 1,
    LayoutTwoColumns = 2,
};

// Button indexes: 0..4 the click action buttons L, LL, LLL, M, R; 5..9 the
// key action buttons A..E; 10 the SETUP button.
inline constexpr int kMenuButtonCount = 11;
inline constexpr int kActionButtonSlots = 10;
inline constexpr int kFirstKeyActionButton = 5;
inline constexpr int kSetupButtonIndex = 10;

namespace MenuLayout {

// Click action code of an action button index for the pause-minimise rule:
// 1, 4, 5, 2, 3 for the indexes 0..4; 0 for the key action buttons and for
// every index outside 0..4.
int ClickActionOfButton(int index);

// Button index of a click action code: 0 -> -1 (no button), 1 -> 0,
// 4 -> 1, 5 -> 2, 2 -> 3, 3 -> 4, any other code -> -2. Reporting the bad
// code to the user is the caller's business.
int GetIdFromClickAction(int code);

struct Input {
    int layout = LayoutColumn;      // MenuLayoutCode, or any other value
    int32_t slotWidth = 0;          // client size of button 0: every slot's size
    int32_t slotHeight = 0;
    int effectiveViewMode = 0;
    bool pauseMode = false;         // bPauseMode
    bool companionVariant = false;  // g_bCompanionVariant
    int clickAction = 0;            // g_ClickAction
    int prevClickAction = 0;        // g_PrevClickAction
    std::array<int32_t, kActionButtonSlots> actionEnabled{};  // flags, nonzero = on
    bool showConfigButton = false;
};

// The input as the program state has it now: the settings record, the
// variant flag and the current and previous click actions.
Input InputFromProgramState(int layout, int32_t slotWidth, int32_t slotHeight);

struct ButtonSlot {
    bool visible = false;
    Point pos{};  // top-left in the menu's client area; meaningful when placed
    friend bool operator==(const ButtonSlot&, const ButtonSlot&) = default;
};

struct Result {
    // False when EffectiveViewMode is 0: the layout call does nothing at all
    // (no pictures refreshed, no button touched, the layout zoom unchanged).
    bool act = false;
    // bPauseMode is on, the view is not dynamic and the program is not a
    // companion variant.
    bool pauseMinimise = false;
    // The layout used: the requested one, except that a paused two-column
    // menu under pause-minimise becomes one row.
    int layout = -1;
    // True for the three known layouts: every visible button is moved to its
    // position (size slotWidth x slotHeight) and shown, and the menu window
    // gets menuWidth x menuHeight at (0, 0). False for any other layout
    // code: invisible buttons are still hidden, nothing is moved or sized.
    bool placed = false;
    std::array<ButtonSlot, kMenuButtonCount> buttons{};
    int32_t menuWidth = 0;
    int32_t menuHeight = 0;
};

Result Compute(const Input& in);

}  // namespace MenuLayout
