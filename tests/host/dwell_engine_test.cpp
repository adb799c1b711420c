/*
 * Drives DwellEngine through EngineSim, which pairs it with a fake platform that records each side
 * effect as a line of text and advances a simulated clock, so tests compare the engine's actions
 * as logs. Before each test the fixture resets the program-wide globals, places the menu area in
 * the top-left corner and the pointer far away, and re-anchors the rest point there. The tests
 * cover the tolerance square, when a dwell may start, dwell timing and targets, and continuous
 * clicking. They also cover the drag state machine, after-action rules, input retries, swapped
 * buttons, click sounds, key actions and shut-down.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDwellPlatform.h"

namespace {

using testing_support::EngineSim;
using testing_support::ResetProgramState;
using testing_support::Without;
using Log = std::vector<std::string>;

// The menu's frame sits in the top-left corner; the pointer normally rests
// far away from it.
constexpr Rect kMenu{0, 0, 100, 300};
constexpr Point kInMenu{50, 50};
constexpr Point kAway{500, 500};

class EngineTest : public ::testing::Test {
protected:
    // ResetProgramState must come first because the following lines overwrite defaults it
    // restores. ResetRestPoint comes last, so the rest point is taken from the cursor just set and
    // the first tick sees no movement.
    void SetUp() override
    {
        ResetProgramState();
        g_MenuArea = kMenu;
        g_ClickAction = ClickActionLeft;
        sim.fake.cursor = kAway;
        sim.engine.ResetRestPoint();
    }

    // Puts the pointer somewhere else (far outside the tolerance square)
    // and lets the next tick notice it.
    void MoveTo(Point p)
    {
        sim.fake.cursor = p;
        sim.Run(10);
    }

    // What the engine did, without the cancel calls that every tick of a
    // moving pointer makes.
    Log Actions() { return Without(sim.fake.Take(), {"kill dwell timer", "progress cancel"}); }

    // engine and fake are declared after sim and refer into it, so tests can reach both directly.
    EngineSim sim;
    DwellEngine& engine = sim.engine;
    testing_support::FakeDwellPlatform& fake = sim.fake;
};

// ---------------------------------------------------------------------------
// Tolerance square

struct ToleranceCase {
    // The name also becomes the test name, so it must be unique and a valid identifier.
    const char* name;
    int32_t range;
    Point rest;
    Point pointer;
    bool inside;
};

void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.name; }

class ToleranceTest : public EngineTest, public ::testing::WithParamInterface<ToleranceCase> {};

// The square is inclusive and checked per axis: with range 12 around 200,200, x and y from 188 to
// 212 are inside, and 213 or 187 on either axis is outside.
TEST_P(ToleranceTest, InclusiveSquareAroundTheRestPoint)
{
    const ToleranceCase& c = GetParam();
    g_Settings.CursorMoveRange = c.range;
    engine.m_ptRest = c.rest;
    fake.cursor = c.pointer;

    EXPECT_EQ(engine.IsInTolerance(), c.inside);
    // Leaving the square moves the rest point to the pointer; inside it the
    // rest point stays where it was.
    EXPECT_EQ(engine.m_ptRest, c.inside ? c.rest : c.pointer);
}

// The last row guards against wrapping: INT32_MIN minus INT32_MAX does not fit in int32_t, and
// wrapped to 32 bits it would be 1, which would wrongly put that pair inside range 31.
INSTANTIATE_TEST_SUITE_P(
    Table, ToleranceTest,
    ::testing::Values(
        ToleranceCase{"Range0Still", 0, {200, 200}, {200, 200}, true},
        ToleranceCase{"Range0OnePixelRight", 0, {200, 200}, {201, 200}, false},
        ToleranceCase{"Range0OnePixelUp", 0, {200, 200}, {200, 199}, false},
        ToleranceCase{"ExactlyRangeAwayBothAxes", 12, {200, 200}, {212, 212}, true},
        ToleranceCase{"ExactlyRangeAwayNegative", 12, {200, 200}, {188, 188}, true},
        ToleranceCase{"ExactlyRangeAwayMixed", 12, {200, 200}, {188, 212}, true},
        ToleranceCase{"RangePlusOneRight", 12, {200, 200}, {213, 200}, false},
        ToleranceCase{"RangePlusOneLeft", 12, {200, 200}, {187, 200}, false},
        ToleranceCase{"RangePlusOneDown", 12, {200, 200}, {200, 213}, false},
        ToleranceCase{"RangePlusOneUp", 12, {200, 200}, {200, 187}, false},
        ToleranceCase{"NegativeScreenCoordinates", 5, {-1920, -10}, {-1915, -15}, true},
        // A negative tolerance is kept by validation; nothing is inside then.
        ToleranceCase{"NegativeRangeNeverRests", -1, {200, 200}, {200, 200}, false},
        // No overflow at the ends of the coordinate range.
        ToleranceCase{"HugeRangeAtExtremes", INT32_MAX, {INT32_MAX, INT32_MIN}, {INT32_MAX - 5, INT32_MIN + 5}, true},
        ToleranceCase{"ExtremePointsApart", 31, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, false}),
    [](const ::testing::TestParamInfo<ToleranceCase>& info) { return std::string(info.param.name); });

// The square does not follow a pointer inside it: at range 5, a drift of 1 px per step stays
// inside up to 105, leaves at 106, and the new square is centred on 106, so 107 is inside again.
TEST_F(EngineTest, ToleranceSquareStaysAnchoredWhileThePointerDrifts)
{
    g_Settings.CursorMoveRange = 5;
    engine.m_ptRest = {100, 100};
    // A slow drift is measured against the old rest point...
    for (int32_t x = 101; x <= 105; ++x) {
        fake.cursor = {x, 100};
        ASSERT_TRUE(engine.IsInTolerance()) << x;
        ASSERT_EQ(engine.m_ptRest, (Point{100, 100}));
    }
    // ...until it leaves the square, which then moves to the pointer.
    fake.cursor = {106, 100};
    EXPECT_FALSE(engine.IsInTolerance());
    EXPECT_EQ(engine.m_ptRest, (Point{106, 100}));
    fake.cursor = {107, 100};
    EXPECT_TRUE(engine.IsInTolerance());
    EXPECT_EQ(engine.m_ptRest, (Point{106, 100}));
}

// ---------------------------------------------------------------------------
// When a dwell may start

struct CanStartCase {
    // The defaults describe a paused program with the menu visible and the pointer away from it;
    // each row changes only the fields its name mentions.
    const char* name;
    bool noAutoClick = false;
    bool onlySwitchBox = false;
    Point pointer = kAway;
    bool setupOpen = false;
    bool dwellInSetup = false;
    bool msgBoxOpen = false;
    bool mainVisible = true;
    int clickAction = ClickActionNone;
    bool expected = false;
};

void PrintTo(const CanStartCase& c, std::ostream* os) { *os << c.name; }

class CanStartDwellTest : public EngineTest, public ::testing::WithParamInterface<CanStartCase> {};

// Copies the case into the globals that CanStartDwell reads; the pointer and the menu's visibility
// are passed as arguments instead.
TEST_P(CanStartDwellTest, FollowsTheProgramState)
{
    const CanStartCase& c = GetParam();
    g_bNoAutoClick = c.noAutoClick;
    g_OnlySwitchBox = c.onlySwitchBox;
    g_SetupOpen = c.setupOpen;
    g_DwellInSetup = c.dwellInSetup;
    g_MsgBoxOpen = c.msgBoxOpen;
    g_ClickAction = c.clickAction;
    EXPECT_EQ(CanStartDwell(c.pointer, c.mainVisible), c.expected);
}

// Builds a row from the defaults and a setter lambda, so rows need not list every field in order
// as aggregate initialisation would.
CanStartCase Case(const char* name, std::function<void(CanStartCase&)> set)
{
    CanStartCase c;
    c.name = name;
    set(c);
    return c;
}

// The rows give an order of precedence. The variants and the switch box veto everything. Over the
// menu area an open configuration sheet decides by its check box, and then an open message box
// defers to the selected action. Otherwise a visible menu accepts a dwell, and elsewhere only a
// selected action does. The area is half-open: x 0 to 99 and y 0 to 299 lie inside kMenu.
INSTANTIATE_TEST_SUITE_P(
    Table, CanStartDwellTest,
    ::testing::Values(
        // Elsewhere on the screen: only while an action is selected.
        Case("AwayPaused", [](auto& c) { c.expected = false; }),
        Case("AwayLeft", [](auto& c) { c.clickAction = 1; c.expected = true; }),
        Case("AwayDrag", [](auto& c) { c.clickAction = 5; c.expected = true; }),
        Case("AwayPausedSheetOpenWithDwell",
             [](auto& c) { c.setupOpen = c.dwellInSetup = true; c.expected = false; }),
        Case("AwayPausedMenuHidden", [](auto& c) { c.mainVisible = false; c.expected = false; }),
        // The variants and the switch box switch dwell clicking off entirely.
        Case("NoAutoClickVariant",
             [](auto& c) { c.noAutoClick = true; c.pointer = kInMenu; c.clickAction = 1; c.expected = false; }),
        Case("OnlySwitchBox",
             [](auto& c) { c.onlySwitchBox = true; c.pointer = kInMenu; c.clickAction = 1; c.expected = false; }),
        Case("OnlySwitchBoxAway", [](auto& c) { c.onlySwitchBox = true; c.clickAction = 1; c.expected = false; }),
        // Over the configuration sheet: its check box decides.
        Case("SheetWithDwellPaused",
             [](auto& c) { c.pointer = kInMenu; c.setupOpen = c.dwellInSetup = true; c.expected = true; }),
        Case("SheetWithoutDwellLeft",
             [](auto& c) { c.pointer = kInMenu; c.setupOpen = true; c.clickAction = 1; c.expected = false; }),
        Case("SheetBeatsMessageBox",
             [](auto& c) {
                 c.pointer = kInMenu; c.setupOpen = c.dwellInSetup = c.msgBoxOpen = true; c.expected = true;
             }),
        // Message box open: the selected action decides.
        Case("MessageBoxPaused", [](auto& c) { c.pointer = kInMenu; c.msgBoxOpen = true; c.expected = false; }),
        Case("MessageBoxRight",
             [](auto& c) { c.pointer = kInMenu; c.msgBoxOpen = true; c.clickAction = 3; c.expected = true; }),
        // The visible menu always takes a dwell, even while paused.
        Case("VisibleMenuPaused", [](auto& c) { c.pointer = kInMenu; c.expected = true; }),
        Case("HiddenMenuPaused", [](auto& c) { c.pointer = kInMenu; c.mainVisible = false; c.expected = false; }),
        Case("HiddenMenuMiddle",
             [](auto& c) { c.pointer = kInMenu; c.mainVisible = false; c.clickAction = 2; c.expected = true; }),
        // Edges of the area: left and top inside, right and bottom outside.
        Case("TopLeftCornerIsInMenu", [](auto& c) { c.pointer = {0, 0}; c.expected = true; }),
        Case("RightEdgeIsOutside", [](auto& c) { c.pointer = {100, 50}; c.expected = false; }),
        Case("BottomEdgeIsOutside", [](auto& c) { c.pointer = {50, 300}; c.expected = false; })),
    [](const ::testing::TestParamInfo<CanStartCase>& info) { return std::string(info.param.name); });

// An empty rectangle contains no point, not even its own corner at 0,0, so with nothing selected
// there is nowhere a dwell may start.
TEST_F(EngineTest, HiddenFrameLeavesNoAreaToDwellOnWhilePaused)
{
    g_MenuArea = {};
    g_ClickAction = ClickActionNone;
    EXPECT_FALSE(CanStartDwell({0, 0}, true));
}

// ---------------------------------------------------------------------------
// Dwell timing

TEST_F(EngineTest, OneRestGivesOneClick)
{
    sim.Run(3000);
    EXPECT_TRUE(fake.injected.empty()) << "no dwell before the first movement";

    MoveTo({600, 600});
    // The click is expected one dwell time of 1500 ms after the move, with up to 20 ms for the
    // poll tick that notices the move and for the timer firing.
    const uint64_t moved = fake.now;
    sim.Run(1600);
    const auto clicks = sim.TimesOf(MouseFlags::LeftClick);
    ASSERT_EQ(clicks.size(), 1u);
    // The dwell starts on the tick after the movement and lasts the dwell time.
    EXPECT_GE(clicks[0], moved + 1500);
    EXPECT_LE(clicks[0], moved + 1500 + 20);

    // A completed dwell clears m_bMoved, so a pointer that stays in the square starts no further
    // dwell; only leaving the square arms the engine again.
    sim.Run(10000);
    EXPECT_EQ(sim.TimesOf(MouseFlags::LeftClick).size(), 1u) << "a resting pointer clicks once";

    MoveTo({650, 600});
    sim.Run(1600);
    EXPECT_EQ(sim.TimesOf(MouseFlags::LeftClick).size(), 2u) << "leaving the square and resting again clicks again";
}

TEST_F(EngineTest, DwellRunsTimerAndProgressTogether)
{
    MoveTo({600, 600});
    fake.Take();
    sim.Run(1600);
    // The timer and the progress bar start together, and the timer is killed before the progress
    // completes and the click goes out; the sound follows only the click.
    EXPECT_EQ(fake.Take(), (Log{"dwell timer 1500", "progress start 1500", "kill dwell timer",
                                "progress complete", "inject 0x0006", "sound Click2"}));
    EXPECT_FALSE(engine.m_nDwellTimer);
    EXPECT_FALSE(engine.m_bMoved);
}

TEST_F(EngineTest, MovingOutOfTheSquareCancelsTheDwell)
{
    MoveTo({600, 600});
    sim.Run(1000);
    ASSERT_TRUE(engine.m_nDwellTimer);
    fake.Take();

    // Leaving the square mid-dwell kills the timer and cancels the progress bar, but it also sets
    // m_bMoved, so the next rest starts a full dwell instead of resuming the 1000 ms already
    // spent.
    MoveTo({700, 600});
    EXPECT_EQ(fake.Take(), (Log{"kill dwell timer", "progress cancel"}));
    EXPECT_FALSE(engine.m_nDwellTimer);
    EXPECT_TRUE(engine.m_bMoved);

    // The new rest starts a full dwell time again.
    const uint64_t moved = fake.now;
    sim.Run(1600);
    const auto clicks = sim.TimesOf(MouseFlags::LeftClick);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_GE(clicks[0], moved + 1500);
}

TEST_F(EngineTest, SmallMovementsInsideTheSquareDoNotDisturbTheDwell)
{
    MoveTo({600, 600});
    for (int i = 0; i < 20; ++i) {
        // The pointer alternates between 12 px either side of 600,600 on each axis. It stays
        // inside the unmoved square only if the default tolerance is at least 12, which this test
        // relies on.
        fake.cursor = {600 + (i % 2 ? 12 : -12), 600 + (i % 3 ? 12 : -12)};
        sim.Run(100);
    }
    EXPECT_EQ(sim.TimesOf(MouseFlags::LeftClick).size(), 1u);
}

TEST_F(EngineTest, NothingStartsOrCompletesDuringStartUp)
{
    // While g_bStartupPending is set, neither ticks nor a direct OnDwellElapsed log anything. The
    // rest point therefore stays at kAway, so once start-up ends the pointer at 600,600 counts as
    // moved.
    g_bStartupPending = true;
    MoveTo({600, 600});
    sim.Run(5000);
    engine.OnDwellElapsed();
    EXPECT_EQ(fake.Take(), Log{});

    // Once start-up is over, the pointer away from the rest point counts as
    // a movement and the dwell runs.
    g_bStartupPending = false;
    sim.Run(1600);
    EXPECT_EQ(sim.TimesOf(MouseFlags::LeftClick).size(), 1u);
}

TEST_F(EngineTest, PausedClickingStartsNoDwellAwayFromTheMenu)
{
    g_ClickAction = ClickActionNone;
    MoveTo({600, 600});
    sim.Run(5000);
    EXPECT_EQ(Actions(), Log{}) << "no timer, no progress bar";
}

TEST_F(EngineTest, PausedClickingStillClicksTheVisibleMenu)
{
    g_ClickAction = ClickActionNone;
    // The menu button under the pointer gets a click posted with the pointer's coordinates, not
    // injected mouse input.
    fake.menuButtonUnderPointer = true;
    MoveTo({40, 60});
    sim.Run(1600);
    EXPECT_EQ(Actions(), (Log{"dwell timer 1500", "progress start 1500", "progress complete",
                              "post menu button click 40,60", "sound Click2"}));
    EXPECT_TRUE(fake.injected.empty());
}

TEST_F(EngineTest, StopDwellCancelsAndDemandsANewMovement)
{
    MoveTo({600, 600});
    sim.Run(500);
    ASSERT_TRUE(engine.m_nDwellTimer);
    fake.cursor = {605, 603};
    fake.Take();

    // StopDwell re-anchors the rest point at the current pointer, 605,603 here, and clears
    // m_bMoved, so resting there starts nothing until the pointer leaves the square again.
    engine.StopDwell();
    EXPECT_EQ(fake.Take(), (Log{"kill dwell timer", "progress cancel"}));
    EXPECT_FALSE(engine.m_nDwellTimer);
    EXPECT_FALSE(engine.m_bMoved);
    EXPECT_EQ(engine.m_ptRest, (Point{605, 603}));

    sim.Run(5000);
    EXPECT_TRUE(fake.injected.empty());
}

// Where a dwell ends decides what is clicked.
struct TargetCase {
    const char* name;
    // Click action code as these tables use it: 0 paused, 1 left, 2 middle, 3 right, 4 double, 5
    // drag.
    int code;
    Point pointer;
    bool onMenuButton;
    Log expected;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class DwellTargetTest : public EngineTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(DwellTargetTest, PerformsAtThePointer)
{
    const TargetCase& c = GetParam();
    fake.cursor = c.pointer;
    fake.menuButtonUnderPointer = c.onMenuButton;
    engine.PerformClickAction(c.code);
    EXPECT_EQ(fake.Take(), c.expected);
}

// Inside the menu area, a button under the pointer gets a posted click whatever the code. The
// menu's background gets a single left click, even for right or double or while paused. Outside
// the area the code decides: a double click is two left clicks 100 ms apart with a sound each, and
// codes outside 1 to 5 do nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, DwellTargetTest,
    ::testing::Values(
        TargetCase{"Left", 1, kAway, false, {"inject 0x0006", "sound Click2"}},
        TargetCase{"Middle", 2, kAway, false, {"inject 0x0060", "sound Click2"}},
        TargetCase{"Right", 3, kAway, false, {"inject 0x0018", "sound Click2"}},
        TargetCase{"Double", 4, kAway, false,
                   {"inject 0x0006", "sound Click2", "sleep 100", "inject 0x0006", "sound Click2"}},
        TargetCase{"PausedDoesNothing", 0, kAway, false, {}},
        TargetCase{"UnknownCodeDoesNothing", 9, kAway, false, {}},
        TargetCase{"MenuButtonGetsAPostedClick", 3, kInMenu, true,
                   {"post menu button click 50,50", "sound Click2"}},
        TargetCase{"MenuBackgroundGetsALeftClick", 3, kInMenu, false, {"inject 0x0006", "sound Click2"}},
        TargetCase{"MenuBackgroundDoubleBecomesSingle", 4, kInMenu, false, {"inject 0x0006", "sound Click2"}},
        TargetCase{"MenuBackgroundWhilePaused", 0, kInMenu, false, {"inject 0x0006", "sound Click2"}},
        // The frame's caption lies just outside the area: the current code.
        TargetCase{"JustRightOfTheMenu", 3, {100, 50}, false, {"inject 0x0018", "sound Click2"}}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Continuous clicking

TEST_F(EngineTest, ContinuousClickingIgnoresMovementAndKeepsTheAction)
{
    // Without WaitRepeatClick, dwells follow one another regardless of movement. The rest-point
    // check and its cancel calls are skipped, and the bAll2Off rule is not applied.
    g_Settings.bRepeatClick = 1;
    g_Settings.WaitRepeatClick = 0;
    g_Settings.bAll2Off = 1;
    // The pointer never rests: it jumps out of the square on every tick.
    for (int i = 0; i < 1000; ++i) {
        fake.cursor = {500 + (i % 2) * 40, 500};
        sim.Run(10);
    }
    const auto clicks = sim.TimesOf(MouseFlags::LeftClick);
    // 1000 ticks of 10 ms give 10000 ms, enough for six 1500 ms dwells. Each gap must lie between
    // the dwell time and 10 ms more, so the next dwell begins on the first tick after a click.
    ASSERT_GE(clicks.size(), 6u);
    EXPECT_LE(clicks[0], 1500u + 20);
    for (size_t i = 1; i < clicks.size(); ++i) {
        EXPECT_GE(clicks[i] - clicks[i - 1], 1500u) << i;
        EXPECT_LE(clicks[i] - clicks[i - 1], 1500u + 10) << i;
    }
    const Log log = fake.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "kill dwell timer"), static_cast<long>(clicks.size()))
        << "only the completed dwells stop the timer";
    EXPECT_EQ(std::count(log.begin(), log.end(), "progress cancel"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "post main 0"), 0) << "no after-action rule";
    EXPECT_EQ(g_ClickAction, ClickActionLeft);
}

TEST_F(EngineTest, ContinuousClickingWithWaitRepeatsWhileResting)
{
    g_Settings.bRepeatClick = 1;
    g_Settings.WaitRepeatClick = 1;
    g_Settings.bAll2LClick = 1;
    g_ClickAction = ClickActionRight;
    // 10000 ms at 1500 ms per dwell gives the six clicks counted below, with no movement before
    // the first.
    sim.Run(10000);
    // No movement is needed, before the first click or between clicks; the
    // after-action rule applies, so from the second click on it is a left
    // click.
    ASSERT_EQ(fake.injected.size(), 6u);
    EXPECT_EQ(sim.TimesOf(MouseFlags::RightClick).size(), 1u);
    EXPECT_EQ(g_ClickAction, ClickActionLeft);
    for (size_t i = 1; i < fake.injected.size(); ++i) {
        EXPECT_GE(fake.injected[i].atMs - fake.injected[i - 1].atMs, 1500u) << i;
        EXPECT_LE(fake.injected[i].atMs - fake.injected[i - 1].atMs, 1500u + 10) << i;
    }
}

TEST_F(EngineTest, ContinuousClickingWithWaitRestartsOnMovement)
{
    g_Settings.bRepeatClick = 1;
    g_Settings.WaitRepeatClick = 1;
    // Resting 4000 ms gives clicks at about 1500 and 3000 ms; the 4000 ms of jumping that follows
    // must add none.
    sim.Run(4000);
    const size_t restingClicks = fake.injected.size();
    ASSERT_EQ(restingClicks, 2u);

    for (int i = 0; i < 400; ++i) {
        fake.cursor = {500 + (i % 2) * 40, 500};
        sim.Run(10);
    }
    EXPECT_EQ(fake.injected.size(), restingClicks) << "a moving pointer never completes a dwell";
}

TEST_F(EngineTest, ContinuousClickingDoesNotRepeatOverTheMenu)
{
    g_Settings.bRepeatClick = 1;
    g_Settings.WaitRepeatClick = 0;
    fake.menuButtonUnderPointer = true;
    MoveTo(kInMenu);
    sim.Run(10000);
    const Log log = fake.Take();
    // Over a menu button continuous clicking does not repeat, so 10000 ms of rest posts the button
    // click only once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "post menu button click 50,50"), 1);
}

// ---------------------------------------------------------------------------
// Drag state

enum class DragEvent { PerformDrag, PerformLeft, Tick };

struct DragCase {
    const char* name;
    bool holding;            // state before the event
    Point pointer;
    bool onMenuButton;
    unsigned buttons;        // button state the system reports
    DragEvent event;
    Log expected;
    int stateAfter;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragStateTest : public EngineTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragStateTest, Transition)
{
    const DragCase& c = GetParam();
    g_Settings.bAll2Off = 1;  // shows where the after-action rules run
    fake.cursor = c.pointer;
    fake.menuButtonUnderPointer = c.onMenuButton;
    fake.buttons = c.buttons;
    // Anchoring the rest point at the case's pointer means the Tick event sees no movement, so
    // only the drag's button check can act.
    engine.ResetRestPoint();
    engine.m_nDragState = c.holding ? DragHolding : DragIdle;

    switch (c.event) {
    case DragEvent::PerformDrag: engine.PerformClickAction(ClickActionDrag); break;
    case DragEvent::PerformLeft: engine.PerformClickAction(ClickActionLeft); break;
    case DragEvent::Tick: engine.OnPollTick(); break;
    }

    EXPECT_EQ(fake.Take(), c.expected);
    EXPECT_EQ(engine.m_nDragState, c.stateAfter);
}

constexpr unsigned kLeft = ButtonStateBits::Left;

// A drag started outside the menu moves the cursor to the pointer, presses left and switches to
// the drag cursors; the next drag dwell releases there and applies the after-action rule. Over the
// menu a held drag is released first and the menu click follows, and a drag never starts in the
// menu, where it is a plain left click. While holding, a tick ends the drag only when no button at
// all is reported down, right or switch included.
INSTANTIATE_TEST_SUITE_P(
    Table, DragStateTest,
    ::testing::Values(
        DragCase{"StartOutsideHoldsTheButton", false, kAway, false, 0, DragEvent::PerformDrag,
                 {"set cursor 500,500", "inject 0x0002", "sound Click2", "post menu drag state", "drag cursors"},
                 DragHolding},
        DragCase{"SecondDragReleasesWithRules", true, kAway, false, kLeft, DragEvent::PerformDrag,
                 {"set cursor 500,500", "inject 0x0004", "sound Click2", "post main 0", "post menu drag state",
                  "restore cursors"},
                 DragIdle},
        DragCase{"MenuButtonReleasesFirst", true, kInMenu, true, kLeft, DragEvent::PerformDrag,
                 {"inject 0x0004", "sound Click2", "post menu drag state", "restore cursors",
                  "post menu button click 50,50", "sound Click2"},
                 DragIdle},
        DragCase{"MenuBackgroundReleasesThenLeftClicks", true, kInMenu, false, kLeft, DragEvent::PerformDrag,
                 {"inject 0x0004", "sound Click2", "post menu drag state", "restore cursors", "inject 0x0006",
                  "sound Click2", "post main 0"},
                 DragIdle},
        DragCase{"StartInMenuIsALeftClick", false, kInMenu, false, 0, DragEvent::PerformDrag,
                 {"inject 0x0006", "sound Click2", "post main 0"}, DragIdle},
        DragCase{"OtherClicksWhileHolding", true, kAway, false, kLeft, DragEvent::PerformLeft,
                 {"inject 0x0006", "sound Click2", "post main 0"}, DragHolding},
        DragCase{"PhysicalReleaseEndsTheDrag", true, kAway, false, 0, DragEvent::Tick,
                 {"post menu drag state", "restore cursors"}, DragIdle},
        DragCase{"LeftStillDown", true, kAway, false, kLeft, DragEvent::Tick, {}, DragHolding},
        DragCase{"RightDownKeepsTheDrag", true, kAway, false, ButtonStateBits::Right, DragEvent::Tick, {},
                 DragHolding},
        DragCase{"SwitchPressedKeepsTheDrag", true, kAway, false, ButtonStateBits::Switch, DragEvent::Tick, {},
                 DragHolding},
        DragCase{"IdleIgnoresButtons", false, kAway, false, 0, DragEvent::Tick, {}, DragIdle}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// The held state survives 3000 ms of rest because, as the assertion message states, the
// synthesized press keeps the button reported down for the poll tick's release check.
TEST_F(EngineTest, DragByTwoDwells)
{
    g_ClickAction = ClickActionDrag;
    MoveTo({600, 600});
    sim.Run(1600);
    EXPECT_EQ(engine.m_nDragState, DragHolding);
    sim.Run(3000);
    EXPECT_EQ(engine.m_nDragState, DragHolding) << "the synthesized press keeps the button down";

    MoveTo({800, 700});
    sim.Run(1600);
    EXPECT_EQ(engine.m_nDragState, DragIdle);
    const Log log = Actions();
    EXPECT_EQ(Without(log, {"dwell timer 1500", "progress start 1500", "progress complete"}),
              (Log{"set cursor 600,600", "inject 0x0002", "sound Click2", "post menu drag state", "drag cursors",
                   "set cursor 800,700", "inject 0x0004", "sound Click2", "post menu drag state",
                   "restore cursors"}));
}

TEST_F(EngineTest, PhysicalReleaseCancelsTheRunningDwell)
{
    g_ClickAction = ClickActionDrag;
    MoveTo({600, 600});
    sim.Run(1600);
    ASSERT_EQ(engine.m_nDragState, DragHolding);
    MoveTo({800, 700});
    sim.Run(500);
    ASSERT_TRUE(engine.m_nDwellTimer);
    fake.Take();

    // Clearing fake.buttons acts as a physical click that lifted the held button. On the next tick
    // the engine leaves the drag, then cancels the half-run dwell and clears m_bMoved, so no dwell
    // follows at the release position.
    fake.buttons = 0;  // the user clicked: the held button is up
    sim.Run(10);
    EXPECT_EQ(fake.Take(), (Log{"post menu drag state", "restore cursors", "kill dwell timer", "progress cancel"}));
    EXPECT_EQ(engine.m_nDragState, DragIdle);
    EXPECT_FALSE(engine.m_nDwellTimer);
    EXPECT_FALSE(engine.m_bMoved);

    sim.Run(5000);
    EXPECT_EQ(fake.injected.size(), 1u) << "the next drag needs a new movement";
}

TEST_F(EngineTest, DwellOnTheMenuWhileHoldingReleasesFirst)
{
    g_ClickAction = ClickActionDrag;
    MoveTo({600, 600});
    sim.Run(1600);
    ASSERT_EQ(engine.m_nDragState, DragHolding);
    fake.Take();

    fake.menuButtonUnderPointer = true;
    MoveTo({30, 40});
    sim.Run(1600);
    // The posted menu click at 30,40 comes only after the release and the cursor restore, so the
    // menu is never clicked while the synthesized button is still down.
    EXPECT_EQ(Actions(), (Log{"dwell timer 1500", "progress start 1500", "progress complete", "inject 0x0004",
                              "sound Click2", "post menu drag state", "restore cursors",
                              "post menu button click 30,40", "sound Click2"}));
    EXPECT_EQ(engine.m_nDragState, DragIdle);
}

// ---------------------------------------------------------------------------
// After-action rules

struct RuleCase {
    const char* name;
    // Changes the default settings record for this case only.
    std::function<void(SettingsRecord&)> settings;
    bool setupOpen;
    int code;
    bool holding;
    // Action codes expected in fake.postedToMain, where the engine's after-action rule posts the
    // new current action.
    std::vector<int> posted;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class AfterActionTest : public EngineTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AfterActionTest, SwitchesTheCurrentActionAfterTheClick)
{
    const RuleCase& c = GetParam();
    c.settings(g_Settings);
    g_SetupOpen = c.setupOpen;
    engine.m_nDragState = c.holding ? DragHolding : DragIdle;

    engine.PerformClickAction(c.code);

    // The rule's new action is posted to the main window; the check below compares the log
    // positions of the first inject line and the matching post.
    EXPECT_EQ(fake.postedToMain, c.posted);
    // Posted only after the click has gone out.
    if (!c.posted.empty()) {
        const Log log = fake.Take();
        const auto post = std::find(log.begin(), log.end(), "post main " + std::to_string(c.posted[0]));
        const auto click = std::find_if(log.begin(), log.end(),
                                        [](const std::string& e) { return e.rfind("inject", 0) == 0; });
        EXPECT_LT(click - log.begin(), post - log.begin());
    }
}

using S = SettingsRecord;

// bAll2Off posts 0 and wins over bAll2LClick, which posts 1 after any click, while bDbl2LClick
// posts 1 only after a double click. No rule runs with the sheet open, EffectiveViewMode 0,
// continuous clicking without wait, paused clicking, or the press that starts a drag. The release
// that ends a drag follows bAll2LClick but not bDbl2LClick.
INSTANTIATE_TEST_SUITE_P(
    Table, AfterActionTest,
    ::testing::Values(
        RuleCase{"NoRule", [](S&) {}, false, 1, false, {}},
        RuleCase{"AllOff", [](S& s) { s.bAll2Off = 1; }, false, 1, false, {0}},
        RuleCase{"AllToLeftAfterRight", [](S& s) { s.bAll2LClick = 1; }, false, 3, false, {1}},
        RuleCase{"AllToLeftAfterMiddle", [](S& s) { s.bAll2LClick = 1; }, false, 2, false, {1}},
        RuleCase{"DoubleToLeftAfterDouble", [](S& s) { s.bDbl2LClick = 1; }, false, 4, false, {1}},
        RuleCase{"DoubleToLeftNotAfterRight", [](S& s) { s.bDbl2LClick = 1; }, false, 3, false, {}},
        RuleCase{"AllOffWinsWhenBothAreSet", [](S& s) { s.bAll2Off = 1; s.bAll2LClick = 1; }, false, 4, false, {0}},
        RuleCase{"NothingWhileTheSheetIsOpen", [](S& s) { s.bAll2Off = 1; }, true, 1, false, {}},
        RuleCase{"NothingWithoutAMenu", [](S& s) { s.bAll2Off = 1; s.EffectiveViewMode = 0; }, false, 1, false, {}},
        RuleCase{"NothingInContinuousClicking",
                 [](S& s) { s.bAll2Off = 1; s.bRepeatClick = 1; s.WaitRepeatClick = 0; }, false, 1, false, {}},
        RuleCase{"ContinuousClickingWithWait",
                 [](S& s) { s.bAll2LClick = 1; s.bRepeatClick = 1; s.WaitRepeatClick = 1; }, false, 3, false, {1}},
        RuleCase{"NothingAfterTheStartOfADrag", [](S& s) { s.bAll2Off = 1; }, false, 5, false, {}},
        RuleCase{"AfterTheEndOfADrag", [](S& s) { s.bAll2LClick = 1; }, false, 5, true, {1}},
        RuleCase{"DoubleToLeftNotAfterADrag", [](S& s) { s.bDbl2LClick = 1; }, false, 5, true, {}},
        RuleCase{"NothingWhenPaused", [](S& s) { s.bAll2LClick = 1; }, false, 0, false, {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, NoRuleAfterAClickOnAMenuButton)
{
    g_Settings.bAll2Off = 1;
    fake.cursor = kInMenu;
    fake.menuButtonUnderPointer = true;
    engine.PerformClickAction(ClickActionRight);
    EXPECT_TRUE(fake.postedToMain.empty());
}

TEST_F(EngineTest, AllOffPausesClickingAfterOneClick)
{
    g_Settings.bAll2Off = 1;
    MoveTo({600, 600});
    sim.Run(1600);
    // After the first click g_ClickAction is 0, so the later rest at 700,600 outside the menu
    // injects nothing.
    EXPECT_EQ(g_ClickAction, ClickActionNone);
    MoveTo({700, 600});
    sim.Run(5000);
    EXPECT_EQ(fake.injected.size(), 1u);
}

// ---------------------------------------------------------------------------
// Sending mouse input

struct InjectCase {
    const char* name;
    // Outcomes of successive inject attempts, in the order the fake hands them out.
    std::deque<bool> results;
    int code;
    Log expected;
};

void PrintTo(const InjectCase& c, std::ostream* os) { *os << c.name; }

class SendInputTest : public EngineTest, public ::testing::WithParamInterface<InjectCase> {};

TEST_P(SendInputTest, RetriesOnceAndSoundsOnlyOnSuccess)
{
    const InjectCase& c = GetParam();
    fake.injectResults = c.results;
    engine.PerformClickAction(c.code);
    EXPECT_EQ(fake.Take(), c.expected);
}

// Each send is tried at most twice, with a 100 ms sleep between attempts, and the sound plays only
// after a send that succeeded. A double click retries each half on its own, with a 100 ms pause
// between the halves.
INSTANTIATE_TEST_SUITE_P(
    Table, SendInputTest,
    ::testing::Values(
        InjectCase{"FirstAttempt", {true}, 1, {"inject 0x0006", "sound Click2"}},
        InjectCase{"SecondAttempt", {false, true}, 1, {"inject 0x0006 failed", "sleep 100", "inject 0x0006", "sound Click2"}},
        InjectCase{"BothFail", {false, false}, 1, {"inject 0x0006 failed", "sleep 100", "inject 0x0006 failed"}},
        InjectCase{"DoubleClickRetriesEachHalf", {false, true, false, false}, 4,
                   {"inject 0x0006 failed", "sleep 100", "inject 0x0006", "sound Click2", "sleep 100",
                    "inject 0x0006 failed", "sleep 100", "inject 0x0006 failed"}}),
    [](const ::testing::TestParamInfo<InjectCase>& info) { return std::string(info.param.name); });

// A failed press still sets DragHolding and the drag cursors; since the fake then reports no
// button down, the next tick sees a release and restores them.
TEST_F(EngineTest, DragStartThatFailsStillHoldsTheState)
{
    fake.injectResults = {false, false};
    engine.PerformClickAction(ClickActionDrag);
    EXPECT_EQ(fake.Take(), (Log{"set cursor 500,500", "inject 0x0002 failed", "sleep 100", "inject 0x0002 failed",
                                "post menu drag state", "drag cursors"}));
    EXPECT_EQ(engine.m_nDragState, DragHolding);
    // Nothing holds the button, so the next tick gives the cursors back.
    sim.Run(10);
    EXPECT_EQ(engine.m_nDragState, DragIdle);
}

struct SwapEngineCase {
    int code;
    bool holding;
    std::vector<uint32_t> sent;
};

void PrintTo(const SwapEngineCase& c, std::ostream* os)
{
    *os << "code " << c.code << (c.holding ? " holding" : " idle");
}

class SwappedButtonsTest : public EngineTest, public ::testing::WithParamInterface<SwapEngineCase> {};

TEST_P(SwappedButtonsTest, SendsTheMirroredButton)
{
    const SwapEngineCase& c = GetParam();
    fake.swapped = true;
    engine.m_nDragState = c.holding ? DragHolding : DragIdle;
    engine.PerformClickAction(c.code);
    std::vector<uint32_t> sent;
    for (const auto& i : fake.injected)
        sent.push_back(i.flags);
    EXPECT_EQ(sent, c.sent);
}

// With swapped buttons left goes out as 0x0018, right as 0x0006, middle unchanged, double as two
// mirrored clicks, and the drag's press and release become 0x0008 and 0x0010.
INSTANTIATE_TEST_SUITE_P(Table, SwappedButtonsTest,
                         ::testing::Values(SwapEngineCase{1, false, {0x0018}}, SwapEngineCase{3, false, {0x0006}},
                                           SwapEngineCase{2, false, {0x0060}},
                                           SwapEngineCase{4, false, {0x0018, 0x0018}},
                                           SwapEngineCase{5, false, {0x0008}}, SwapEngineCase{5, true, {0x0010}}),
                         [](const ::testing::TestParamInfo<SwapEngineCase>& info) {
                             return "Code" + std::to_string(info.param.code) +
                                    (info.param.holding ? "Holding" : "Idle");
                         });

// The drag is held by the other physical button. The tick's release check must count that button
// as down, or the drag would end during the 3000 ms rest; the final release leaves no button down.
TEST_F(EngineTest, SwappedDragIsHeldByTheOtherPhysicalButton)
{
    fake.swapped = true;
    g_ClickAction = ClickActionDrag;
    MoveTo({600, 600});
    sim.Run(3000);
    EXPECT_EQ(engine.m_nDragState, DragHolding);
    MoveTo({700, 600});
    sim.Run(1600);
    EXPECT_EQ(engine.m_nDragState, DragIdle);
    EXPECT_EQ(fake.buttons, 0u);
}

struct SoundCase {
    int32_t clickBeep;
    int32_t beepClick;
    Log expected;
};

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << "bClickBeep " << c.clickBeep << ", BeepClick " << c.beepClick;
}

// Test names cannot contain '-', so -3 becomes Minus3; widening to int64_t before negating keeps
// INT32_MIN from overflowing.
std::string SignedName(int32_t v)
{
    return v < 0 ? "Minus" + std::to_string(-static_cast<int64_t>(v)) : std::to_string(v);
}

class ClickSoundTest : public EngineTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ClickSoundTest, ChoosesTheSound)
{
    const SoundCase& c = GetParam();
    g_Settings.bClickBeep = c.clickBeep;
    g_Settings.BeepClick = c.beepClick;
    engine.PerformClickAction(ClickActionMiddle);
    EXPECT_EQ(Without(fake.Take(), {"inject 0x0060"}), c.expected);
}

// bClickBeep 0 silences every sound; any other value, negative included, counts as on. Then
// BeepClick 0 chooses Click2, and any other value, negative included, chooses Click.
INSTANTIATE_TEST_SUITE_P(Table, ClickSoundTest,
                         ::testing::Values(SoundCase{1, 0, {"sound Click2"}}, SoundCase{1, 1, {"sound Click"}},
                                           SoundCase{-3, -5, {"sound Click"}}, SoundCase{0, 1, {}},
                                           SoundCase{0, 0, {}}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                             return "ClickBeep" + SignedName(info.param.clickBeep) + "BeepClick" +
                                    SignedName(info.param.beepClick);
                         });

// ---------------------------------------------------------------------------
// Key actions

class KeyActionTest : public EngineTest {
protected:
    // Key timer kills are dropped because each StartKeyAction first stops a previous repetition.
    Log KeyLog() { return Without(fake.Take(), {"kill key timer"}); }
};

TEST_F(KeyActionTest, ModifiersThenKeyWithoutPause)
{
    KeyActionRecord& c = g_Settings.KeyActions[2];
    c.VirtualKey = 'A';
    c.bAlt = c.bControl = c.bShift = 1;
    g_Settings.KeyPressTime = 0;

    engine.StartKeyAction(2);
    // Modifiers go down as Alt, Control, Shift (0x12, 0x11, 0x10) before the key and come up in
    // that same order after it. With KeyPressTime 0 there is no sleep, and without repetition no
    // key timer.
    EXPECT_EQ(KeyLog(), (Log{"key 0x0012 down", "key 0x0011 down", "key 0x0010 down", "key 0x0041 down",
                             "key 0x0041 up", "key 0x0012 up", "key 0x0011 up", "key 0x0010 up", "sound Click2"}));
    EXPECT_FALSE(engine.m_bModifiersHeld);
    EXPECT_FALSE(fake.keyDue.has_value());
}

struct PressTimeCase {
    int32_t pressTime;
    Log expected;
};

void PrintTo(const PressTimeCase& c, std::ostream* os) { *os << c.pressTime << " ms"; }

class KeyPressTimeTest : public KeyActionTest, public ::testing::WithParamInterface<PressTimeCase> {};

TEST_P(KeyPressTimeTest, PausesBetweenDownAndUpOnlyWhenPositive)
{
    g_Settings.KeyPressTime = GetParam().pressTime;
    g_Settings.KeyActions[0].bControl = 1;
    engine.StartKeyAction(0);  // F1
    EXPECT_EQ(KeyLog(), GetParam().expected);
}

// Only a positive press time adds a sleep between the key's down and up; the modifiers stay
// pressed around it.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPressTimeTest,
    ::testing::Values(
        PressTimeCase{0, {"key 0x0011 down", "key 0x0070 down", "key 0x0070 up", "key 0x0011 up", "sound Click2"}},
        PressTimeCase{250,
                      {"key 0x0011 down", "key 0x0070 down", "sleep 250", "key 0x0070 up", "key 0x0011 up",
                       "sound Click2"}},
        PressTimeCase{1000,
                      {"key 0x0011 down", "key 0x0070 down", "sleep 1000", "key 0x0070 up", "key 0x0011 up",
                       "sound Click2"}},
        // Negative values are only mended when the settings are loaded.
        PressTimeCase{-5, {"key 0x0011 down", "key 0x0070 down", "key 0x0070 up", "key 0x0011 up", "sound Click2"}}),
    [](const ::testing::TestParamInfo<PressTimeCase>& info) { return "PressTime" + SignedName(info.param.pressTime); });

TEST_F(KeyActionTest, EachButtonPressesItsOwnRecord)
{
    g_Settings.KeyPressTime = 0;
    // Default records press no modifiers, and record k presses key 0x70 + k.
    for (int k = 0; k < kKeyActionCount; ++k) {
        engine.StartKeyAction(k);
        const std::string key = testing_support::Hex4(static_cast<uint32_t>(0x70 + k));
        EXPECT_EQ(KeyLog(), (Log{"key " + key + " down", "key " + key + " up", "sound Click2"})) << k;
    }
    g_Settings.KeyActions[4].VirtualKey = 0;
    engine.StartKeyAction(4);
    EXPECT_EQ(KeyLog(), (Log{"key 0x0000 down", "key 0x0000 up", "sound Click2"})) << "code 0 is sent as it is";
}

TEST_F(KeyActionTest, OutOfRangeIndexPressesNothing)
{
    // Indices outside 0 to kKeyActionCount - 1 press no key and leave m_pKeyAction empty.
    engine.StartKeyAction(-1);
    engine.StartKeyAction(kKeyActionCount);
    EXPECT_EQ(KeyLog(), Log{});
    EXPECT_EQ(engine.m_pKeyAction, nullptr);
}

TEST_F(KeyActionTest, RepetitionKeepsModifiersDownUntilStopped)
{
    KeyActionRecord& c = g_Settings.KeyActions[1];
    c.VirtualKey = 'X';
    c.bControl = c.bShift = 1;
    c.bAlt = 1;
    c.bKeyRepeat = 1;
    c.RepeatInterval = 300;
    g_Settings.KeyPressTime = 0;

    engine.StartKeyAction(1);
    // With bKeyRepeat the modifiers stay down after the first press and a 300 ms key timer is set.
    // Each timer tick repeats the modifier downs, the key and the sound, so 650 ms gives repeats
    // at 300 and 600.
    EXPECT_EQ(KeyLog(), (Log{"key 0x0012 down", "key 0x0011 down", "key 0x0010 down", "key 0x0058 down",
                             "key 0x0058 up", "sound Click2", "key timer 300"}));
    EXPECT_TRUE(engine.m_bModifiersHeld);

    sim.Run(650);  // two repetitions, at 300 and 600 ms
    const Log once{"key 0x0012 down", "key 0x0011 down", "key 0x0010 down", "key 0x0058 down", "key 0x0058 up",
                   "sound Click2"};
    Log twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(KeyLog(), twice);
    EXPECT_TRUE(engine.m_bModifiersHeld);

    engine.StopKeyRepeat();
    // StopKeyRepeat kills the timer and releases the held modifiers; a second call releases
    // nothing because m_bModifiersHeld is already false.
    EXPECT_EQ(fake.Take(), (Log{"kill key timer", "key 0x0012 up", "key 0x0011 up", "key 0x0010 up"}));
    EXPECT_FALSE(engine.m_bModifiersHeld);
    sim.Run(1000);
    EXPECT_EQ(fake.Take(), Log{}) << "no repetition after stopping";

    engine.StopKeyRepeat();
    EXPECT_EQ(fake.Take(), Log{"kill key timer"}) << "modifiers are released once";
}

TEST_F(KeyActionTest, RepetitionWithPressTimeSleepsEachTime)
{
    KeyActionRecord& c = g_Settings.KeyActions[0];
    c.bShift = 1;
    c.bKeyRepeat = 1;
    c.RepeatInterval = 500;
    g_Settings.KeyPressTime = 100;

    engine.StartKeyAction(0);
    // The press-time sleep recurs on every repetition; 500 ms at interval 500 gives exactly one
    // repeat.
    sim.Run(500);
    EXPECT_EQ(KeyLog(), (Log{"key 0x0010 down", "key 0x0070 down", "sleep 100", "key 0x0070 up", "sound Click2",
                             "key timer 500", "key 0x0010 down", "key 0x0070 down", "sleep 100", "key 0x0070 up",
                             "sound Click2"}));
}

TEST_F(KeyActionTest, NextKeyActionReleasesTheModifiersOfTheRepeatingOne)
{
    KeyActionRecord& a = g_Settings.KeyActions[0];
    a.bControl = 1;
    a.bKeyRepeat = 1;
    KeyActionRecord& b = g_Settings.KeyActions[1];
    b.bAlt = 1;
    g_Settings.KeyPressTime = 0;

    engine.StartKeyAction(0);
    fake.Take();
    engine.StartKeyAction(1);
    // Starting another key action stops the repetition and releases the held Control before the
    // new record's Alt goes down, so the old action's modifier does not reach the new key.
    EXPECT_EQ(fake.Take(), (Log{"kill key timer", "kill key timer", "key 0x0011 up", "key 0x0012 down",
                                "key 0x0071 down", "key 0x0071 up", "key 0x0012 up", "sound Click2"}));
    EXPECT_FALSE(fake.keyDue.has_value());
    EXPECT_FALSE(engine.m_bModifiersHeld);
}

TEST_F(KeyActionTest, NoSoundWhenSwitchedOff)
{
    g_Settings.bClickBeep = 0;
    g_Settings.KeyPressTime = 0;
    engine.StartKeyAction(3);
    EXPECT_EQ(KeyLog(), (Log{"key 0x0073 down", "key 0x0073 up"}));
}

// ---------------------------------------------------------------------------
// Shut-down

TEST_F(EngineTest, ExitReleasesAHeldDragAndTheModifiers)
{
    g_Settings.KeyActions[0].bControl = 1;
    g_Settings.KeyActions[0].bKeyRepeat = 1;
    g_Settings.KeyPressTime = 0;
    engine.StartKeyAction(0);
    engine.PerformClickAction(ClickActionDrag);
    fake.Take();

    engine.ReleaseDragOnExit();
    // On exit the key timer and held modifiers go first, then the held button is released and the
    // cursors restored, without the sound or menu notification of a normal release.
    EXPECT_EQ(fake.Take(), (Log{"kill key timer", "key 0x0011 up", "inject 0x0004", "restore cursors"}));
    EXPECT_EQ(engine.m_nDragState, DragIdle);
    EXPECT_EQ(fake.buttons, 0u);
    EXPECT_FALSE(engine.m_bModifiersHeld);
}

TEST_F(EngineTest, ExitRestoresCursorsEvenWhenTheReleaseFails)
{
    engine.m_nDragState = DragHolding;
    fake.injectResults = {false, false};
    engine.ReleaseDragOnExit();
    EXPECT_EQ(fake.Take(), (Log{"kill key timer", "inject 0x0004 failed", "sleep 100", "inject 0x0004 failed",
                                "restore cursors"}));
    EXPECT_EQ(engine.m_nDragState, DragIdle);
}

TEST_F(EngineTest, ExitWithoutDragTouchesNoButton)
{
    engine.ReleaseDragOnExit();
    EXPECT_EQ(fake.Take(), Log{"kill key timer"});
}

}  // namespace
