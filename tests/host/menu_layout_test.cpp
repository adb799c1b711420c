/*
 * Tests MenuLayout::Compute, which turns an Input into a Result that says which menu buttons are
 * visible, where each one sits and how large the menu is. There are ten action buttons plus SETUP.
 * The helpers Menu, Paused, Slots32, Companion and ViewMode each return a changed copy of an
 * Input, so they compose. A parameterised table checks positions and sizes for each layout and
 * pause state. Further tests cover view mode 0, unknown layouts, the mapping between click-action
 * codes and button indexes, and InputFromProgramState, which reads globals that a fixture resets
 * before and after each test.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDwellPlatform.h"
#include "base/AppState.h"
#include "engine/ClickActions.h"
#include "menu/MenuLayout.h"
#include "settings/Settings.h"

namespace {

using MenuLayout::Compute;
using MenuLayout::Input;
using MenuLayout::Result;

// The first six action buttons (L to R, and A) are on and B to E are off; kNoButtons turns every
// action button off.
constexpr std::array<int32_t, 10> kDefaultButtons{1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
constexpr std::array<int32_t, 10> kNoButtons{};

// Indexes into Result::buttons. 0 to 4 are the click action buttons, 5 to 9 the key action buttons
// A to E, and SETUP is 10.
enum : int { L = 0, LL = 1, LLL = 2, M = 3, R = 4, A = 5, B = 6, C = 7, D = 8, E = 9, SETUP = 10 };

// The expected top-left corner of one visible button.
struct Placed {
    int index;
    int32_t x;
    int32_t y;
};

struct LayoutCase {
    std::string name;
    Input in;
    int layout;                  // layout used
    std::vector<Placed> placed;  // the visible buttons; every other one is hidden
    int32_t width;
    int32_t height;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// A menu of 40 x 30 slots (not square, so that a swapped width and height
// shows) in view mode 2, clicking with left click, nothing paused.
Input Menu(int layout, std::array<int32_t, 10> enabled, bool setup)
{
    Input in;
    in.layout = layout;
    in.slotWidth = 40;
    in.slotHeight = 30;
    in.effectiveViewMode = 2;
    in.clickAction = ClickActionLeft;
    in.prevClickAction = ClickActionNone;
    in.actionEnabled = enabled;
    in.showConfigButton = setup;
    return in;
}

// The same menu paused (no click action) under pause-minimise, after the
// previous action prev.
Input Paused(int layout, std::array<int32_t, 10> enabled, int prev)
{
    // showConfigButton is always true here, so when SETUP is hidden in the paused cases, that
    // comes from pause-minimise and not from this flag.
    Input in = Menu(layout, enabled, true);
    in.pauseMode = true;
    in.clickAction = ClickActionNone;
    in.prevClickAction = prev;
    return in;
}

// Square 32 x 32 slots, the size used by the default cases and by InputFromProgramState below.
Input Slots32(Input in)
{
    in.slotWidth = 32;
    in.slotHeight = 32;
    return in;
}

Input Companion(Input in)
{
    in.companionVariant = true;
    return in;
}

Input ViewMode(Input in, int mode)
{
    in.effectiveViewMode = mode;
    return in;
}

class LayoutButtonsTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutButtonsTest, PlacesTheVisibleButtonsAndSizesTheMenu)
{
    const LayoutCase& c = GetParam();
    const Result r = Compute(c.in);
    // act and placed must both hold before positions mean anything, so ASSERT stops the test early
    // otherwise.
    ASSERT_TRUE(r.act);
    ASSERT_TRUE(r.placed);
    EXPECT_EQ(r.layout, c.layout);

    // Every entry starts false, so the loop below also requires each button missing from c.placed
    // to be hidden.
    std::array<bool, kMenuButtonCount> expectedVisible{};
    for (const Placed& p : c.placed) {
        expectedVisible[static_cast<size_t>(p.index)] = true;
        EXPECT_TRUE(r.buttons[static_cast<size_t>(p.index)].visible) << "button " << p.index;
        EXPECT_EQ(r.buttons[static_cast<size_t>(p.index)].pos, (Point{p.x, p.y})) << "button " << p.index;
    }
    for (int i = 0; i < kMenuButtonCount; ++i)
        EXPECT_EQ(r.buttons[static_cast<size_t>(i)].visible, expectedVisible[static_cast<size_t>(i)]) << "button " << i;
    EXPECT_EQ(r.menuWidth, c.width);
    EXPECT_EQ(r.menuHeight, c.height);
}

// Buttons step by one slot. There is a 2-pixel margin and a 6-pixel gap before the first key
// action button and before SETUP, except in two columns. DefaultColumn gives R at y=130, then A at
// 130+32+6=168 and SETUP at 168+32+6=206; the height is 206+32+2=240 and the width is 2+32+2=36.
// In two columns with 40 x 30 slots, the width is 2+40+40+2=84.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutButtonsTest,
    ::testing::Values(
        // The default settings with 32 x 32 pictures: the key action button
        // A keeps 6 pixels more from R, SETUP 6 more again.
        LayoutCase{"DefaultColumn", Slots32(Menu(LayoutColumn, kDefaultButtons, true)), LayoutColumn,
                   {{L, 2, 2}, {LL, 2, 34}, {LLL, 2, 66}, {M, 2, 98}, {R, 2, 130}, {A, 2, 168}, {SETUP, 2, 206}},
                   36, 240},
        LayoutCase{"DefaultRow", Slots32(Menu(LayoutRow, kDefaultButtons, true)), LayoutRow,
                   {{L, 2, 2}, {LL, 34, 2}, {LLL, 66, 2}, {M, 98, 2}, {R, 130, 2}, {A, 168, 2}, {SETUP, 206, 2}},
                   240, 36},
        // Seven buttons in two columns: no gaps, SETUP in the next free cell.
        LayoutCase{"DefaultTwoColumns", Menu(LayoutTwoColumns, kDefaultButtons, true), LayoutTwoColumns,
                   {{L, 2, 2}, {LL, 42, 2}, {LLL, 2, 32}, {M, 42, 32}, {R, 2, 62}, {A, 42, 62}, {SETUP, 2, 92}},
                   84, 124},
        LayoutCase{"TwoColumnsEvenCountWithoutSetup", Menu(LayoutTwoColumns, {1, 0, 0, 1, 0, 0, 0, 0, 1, 1}, false),
                   LayoutTwoColumns, {{L, 2, 2}, {M, 42, 2}, {D, 2, 32}, {E, 42, 32}}, 84, 64},
        // The gap starts at the first visible key action button, wherever
        // it is, and stays for the buttons after it.
        LayoutCase{"RowGapFromFirstVisibleKeyButton", Menu(LayoutRow, {1, 0, 0, 0, 0, 0, 0, 1, 0, 1}, true),
                   LayoutRow, {{L, 2, 2}, {C, 48, 2}, {E, 88, 2}, {SETUP, 134, 2}}, 176, 34},
        LayoutCase{"ColumnOnlyKeyButtons", Menu(LayoutColumn, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0}, false), LayoutColumn,
                   {{A, 2, 8}, {B, 2, 38}}, 44, 70},
        LayoutCase{"ColumnAllTenAndSetup", Menu(LayoutColumn, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true), LayoutColumn,
                   {{L, 2, 2}, {LL, 2, 32}, {LLL, 2, 62}, {M, 2, 92}, {R, 2, 122}, {A, 2, 158}, {B, 2, 188},
                    {C, 2, 218}, {D, 2, 248}, {E, 2, 278}, {SETUP, 2, 314}},
                   44, 346},
        // Only SETUP: x = 8 in a row, the menu w + 10 wide.
        LayoutCase{"RowOnlySetup", Menu(LayoutRow, kNoButtons, true), LayoutRow, {{SETUP, 8, 2}}, 50, 34},
        LayoutCase{"ColumnOnlySetup", Menu(LayoutColumn, kNoButtons, true), LayoutColumn, {{SETUP, 2, 8}}, 44, 40},
        LayoutCase{"TwoColumnsOnlySetup", Menu(LayoutTwoColumns, kNoButtons, true), LayoutTwoColumns,
                   {{SETUP, 2, 2}}, 84, 34},
        // Nothing placed: the last position counts as (2, 2).
        LayoutCase{"RowNothing", Menu(LayoutRow, kNoButtons, false), LayoutRow, {}, 44, 34},
        LayoutCase{"ColumnNothing", Menu(LayoutColumn, kNoButtons, false), LayoutColumn, {}, 44, 34},
        LayoutCase{"TwoColumnsNothing", Menu(LayoutTwoColumns, kNoButtons, false), LayoutTwoColumns, {}, 84, 34},
        // Pause-minimise while paused: only the previous action's button,
        // no SETUP.
        LayoutCase{"PausedColumnShowsPreviousAction", Paused(LayoutColumn, kDefaultButtons, ClickActionRight),
                   LayoutColumn, {{R, 2, 2}}, 44, 34},
        LayoutCase{"PausedRowShowsPreviousDrag", Paused(LayoutRow, kDefaultButtons, ClickActionDrag), LayoutRow,
                   {{LLL, 2, 2}}, 44, 34},
        // The previous action's button is switched off: nothing is left.
        LayoutCase{"PausedPreviousButtonDisabled", Paused(LayoutColumn, {1, 1, 0, 1, 1, 1, 0, 0, 0, 0},
                                                          ClickActionDrag),
                   LayoutColumn, {}, 44, 34},
        // Previous code 0: only the enabled key action buttons (with their gap).
        LayoutCase{"PausedWithoutPreviousShowsKeyButtons", Paused(LayoutColumn, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0},
                                                                  ClickActionNone),
                   LayoutColumn, {{A, 2, 8}, {C, 2, 38}}, 44, 70},
        // Two columns paused become one row.
        LayoutCase{"PausedTwoColumnsBecomeARow", Paused(LayoutTwoColumns, kDefaultButtons, ClickActionDouble),
                   LayoutRow, {{LL, 2, 2}}, 44, 34},
        LayoutCase{"PausedTwoColumnsKeyButtonsInARow", Paused(LayoutTwoColumns, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0},
                                                              ClickActionNone),
                   LayoutRow, {{A, 8, 2}, {B, 48, 2}}, 90, 34},
        // Pause mode with an action selected: the whole menu.
        LayoutCase{"PauseModeNotPaused", [] {
                       // Paused turns pause mode on, and choosing Middle then selects an action,
                       // so the menu is not minimised.
                       Input in = Paused(LayoutTwoColumns, kDefaultButtons, ClickActionRight);
                       in.clickAction = ClickActionMiddle;
                       return in;
                   }(),
                   LayoutTwoColumns,
                   {{L, 2, 2}, {LL, 42, 2}, {LLL, 2, 32}, {M, 42, 32}, {R, 2, 62}, {A, 42, 62}, {SETUP, 2, 92}},
                   84, 124},
        // No pause-minimise in the companion variants or in the dynamic view.
        LayoutCase{"CompanionPausedKeepsWholeMenu",
                   Companion(Paused(LayoutTwoColumns, kDefaultButtons, ClickActionRight)), LayoutTwoColumns,
                   {{L, 2, 2}, {LL, 42, 2}, {LLL, 2, 32}, {M, 42, 32}, {R, 2, 62}, {A, 42, 62}, {SETUP, 2, 92}},
                   84, 124},
        LayoutCase{"DynamicViewPausedKeepsWholeMenu",
                   ViewMode(Paused(LayoutRow, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0}, ClickActionRight), 4), LayoutRow,
                   {{L, 2, 2}, {R, 42, 2}, {SETUP, 88, 2}}, 130, 34}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// View mode 0 clears act and placed and hides every button, whether paused or not.
TEST(LayoutButtonsTest, ViewModeZeroDoesNothing)
{
    for (bool paused : {false, true}) {
        Input in = paused ? Paused(LayoutColumn, kDefaultButtons, ClickActionRight)
                          : Menu(LayoutColumn, kDefaultButtons, true);
        in.effectiveViewMode = 0;
        const Result r = Compute(in);
        EXPECT_FALSE(r.act);
        EXPECT_FALSE(r.placed);
        for (const MenuLayout::ButtonSlot& b : r.buttons)
            EXPECT_FALSE(b.visible);
    }
}

TEST(LayoutButtonsTest, UnknownLayoutOnlyDecidesVisibility)
{
    // Layout 3 and beyond, and negative values, are not known layouts. Compute still acts and
    // passes the layout through, but places nothing. Visibility is still decided: paused after
    // Middle, only M shows.
    for (int layout : {3, -1, 99}) {
        const Result r = Compute(Paused(layout, kDefaultButtons, ClickActionMiddle));
        EXPECT_TRUE(r.act) << layout;
        EXPECT_FALSE(r.placed) << layout;
        EXPECT_EQ(r.layout, layout);
        for (int i = 0; i < kMenuButtonCount; ++i)
            EXPECT_EQ(r.buttons[static_cast<size_t>(i)].visible, i == M) << "layout " << layout << ", button " << i;
    }
}

TEST(ButtonCodesTest, ClickActionsAndButtonIndexesMatch)
{
    const struct {
        int code;
        int index;
    } cases[] = {
        {ClickActionNone, -1}, {ClickActionLeft, 0}, {ClickActionDouble, 1}, {ClickActionDrag, 2},
        {ClickActionMiddle, 3}, {ClickActionRight, 4}, {6, -2}, {-1, -2}, {100, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuLayout::GetIdFromClickAction(c.code), c.index) << "code " << c.code;

    // The click-action code of each button, indexed by button; key action buttons get 0, as do
    // SETUP and -1.
    const int codes[] = {1, 4, 5, 2, 3, 0, 0, 0, 0, 0};
    for (int i = 0; i < kActionButtonSlots; ++i)
        EXPECT_EQ(MenuLayout::ClickActionOfButton(i), codes[i]) << "button " << i;
    EXPECT_EQ(MenuLayout::ClickActionOfButton(kSetupButtonIndex), 0);
    EXPECT_EQ(MenuLayout::ClickActionOfButton(-1), 0);
    // Each click action button shows pressed for its own code.
    for (int i = 0; i < kFirstKeyActionButton; ++i)
        EXPECT_EQ(MenuLayout::GetIdFromClickAction(MenuLayout::ClickActionOfButton(i)), i);
}

class LayoutFromProgramStateTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown keeps changed globals such as g_ClickAction, g_Settings
    // and g_bCompanionVariant from leaking between tests.
    void SetUp() override { testing_support::ResetProgramState(); }
    void TearDown() override { testing_support::ResetProgramState(); }
};

TEST_F(LayoutFromProgramStateTest, DefaultSettingsGiveTheDefaultColumn)
{
    g_ClickAction = ClickActionLeft;
    // The reset state gives the same result as the DefaultColumn table case: A at y=168, SETUP at
    // y=206, and a 36 x 240 menu.
    const Result r = Compute(MenuLayout::InputFromProgramState(LayoutColumn, 32, 32));
    ASSERT_TRUE(r.placed);
    EXPECT_EQ(r.buttons[SETUP].pos, (Point{2, 206}));
    EXPECT_EQ(r.buttons[A].pos, (Point{2, 168}));
    EXPECT_FALSE(r.buttons[B].visible);
    EXPECT_EQ(r.menuWidth, 36);
    EXPECT_EQ(r.menuHeight, 240);
}

TEST_F(LayoutFromProgramStateTest, PauseModeFollowsTheCurrentAndPreviousAction)
{
    // The steps build on each other, because each later Compute reads the globals left by the
    // earlier ones. Pause mode with no current action and a previous Middle minimises the menu to
    // M alone.
    g_Settings.bPauseMode = 1;
    g_ClickAction = ClickActionNone;
    g_PrevClickAction = ClickActionMiddle;
    Result r = Compute(MenuLayout::InputFromProgramState(LayoutColumn, 32, 32));
    EXPECT_TRUE(r.pauseMinimise);
    for (int i = 0; i < kMenuButtonCount; ++i)
        EXPECT_EQ(r.buttons[static_cast<size_t>(i)].visible, i == M) << "button " << i;

    // The companion variant turns pause-minimise off, so the whole default column returns with its
    // height of 240.
    g_bCompanionVariant = true;
    r = Compute(MenuLayout::InputFromProgramState(LayoutColumn, 32, 32));
    EXPECT_FALSE(r.pauseMinimise);
    EXPECT_EQ(r.menuHeight, 240);

    g_bCompanionVariant = false;
    g_Settings.ShowConfigButton = 0;
    // ViewModeZeroDoesNothing shows that view mode 0 on its own clears act.
    g_Settings.EffectiveViewMode = 0;
    EXPECT_FALSE(Compute(MenuLayout::InputFromProgramState(LayoutColumn, 32, 32)).act);
}

}  // namespace
