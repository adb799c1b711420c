/*
 * Checks the stored settings record against fixed expectations: SetDefaults must overwrite every
 * persisted field and nothing else, a newly built record must already equal a reset one,
 * ValidateSettings must replace only out-of-range values and with which fallback, and
 * ComputeEffectiveViewMode must derive the layout in force without touching the stored one. The
 * validation and view-mode checks are tables of cases run through gtest's value-parameterised
 * tests, each row named after its case. Every test first resets the program's shared state through
 * the fake platform's support code, so no case sees another's leftovers.
 */
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FakeDwellPlatform.h"
#include "settings/Settings.h"

namespace {

// Fixture base for every test here; the parameterised fixtures below derive from it so they get
// the same reset.
class SettingsTest : public ::testing::Test {
protected:
    // Runs before each test, so globals changed by one case cannot leak into the next.
    void SetUp() override { testing_support::ResetProgramState(); }
};

TEST_F(SettingsTest, DefaultsOfEveryStoredField)
{
    // -7 matches no default, so each EXPECT below can only pass if SetDefaults wrote that field;
    // VirtualKey gets 0 instead, which likewise differs from the expected 112..116.
    SettingsRecord s;
    // Scribble over every field first, so that SetDefaults must set each one.
    s.AutoClickTime = s.CursorMoveRange = s.DlgPosX = s.DlgPosY = -7;
    s.ViewMode = s.Zoom = -7;
    s.ActionEnabled.fill(-7);
    s.bPauseMode = s.bShowDynamicLeft = s.bShowDynamicRight = s.bShowDynamicTop = -7;
    s.bShowDynamicBottom = s.bDynamicViewLeft = s.bDynamicViewTop = -7;
    s.bDynamicViewRight = s.bDynamicViewBottom = s.bRepeatClick = s.bOnlyTorvex = -7;
    s.bAutoRun = s.bStartWithLeftClick = s.bAll2Off = s.bAll2LClick = -7;
    s.bDbl2LClick = s.bAutoClickPreView = s.bClickBeep = -7;
    s.DesignName = L"x";
    for (auto& k : s.KeyActions) {
        k.VirtualKey = 0;
        k.bControl = k.bAlt = k.bShift = k.bKeyRepeat = k.RepeatInterval = -7;
        k.KeyText = L"x";
    }
    s.ShowConfigButton = s.BeepClick = s.WaitRepeatClick = -7;
    s.KeyPressTime = s.MousePressTime = -7;
    // 3 is a marker: it is not 0, the value of a fresh record, so the last check proves
    // SetDefaults leaves EffectiveViewMode as it found it.
    s.EffectiveViewMode = 3;

    s.SetDefaults();

    EXPECT_EQ(s.AutoClickTime, 1500);
    EXPECT_EQ(s.CursorMoveRange, 12);
    EXPECT_EQ(s.DlgPosX, 34);
    EXPECT_EQ(s.DlgPosY, 28);
    EXPECT_EQ(s.ViewMode, 2);
    EXPECT_EQ(s.Zoom, 5);
    // The first six enable flags default to on and the last four to off.
    EXPECT_EQ(s.ActionEnabled, (std::array<int32_t, 10>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s.bPauseMode, 0);
    EXPECT_EQ(s.bShowDynamicLeft, 0);
    EXPECT_EQ(s.bShowDynamicRight, 0);
    EXPECT_EQ(s.bShowDynamicTop, 0);
    EXPECT_EQ(s.bShowDynamicBottom, 0);
    EXPECT_EQ(s.bDynamicViewLeft, 1);
    EXPECT_EQ(s.bDynamicViewTop, 1);
    EXPECT_EQ(s.bDynamicViewRight, 1);
    EXPECT_EQ(s.bDynamicViewBottom, 0);
    EXPECT_EQ(s.bRepeatClick, 0);
    EXPECT_EQ(s.bOnlyTorvex, 0);
    EXPECT_EQ(s.bAutoRun, 0);
    EXPECT_EQ(s.bStartWithLeftClick, 0);
    EXPECT_EQ(s.bAll2Off, 0);
    EXPECT_EQ(s.bAll2LClick, 0);
    EXPECT_EQ(s.bDbl2LClick, 0);
    EXPECT_EQ(s.bAutoClickPreView, 1);
    EXPECT_EQ(s.bClickBeep, 1);
    EXPECT_EQ(s.DesignName, L"Maus");
    // k runs from 1, so for k = 3 the expected key code is 114 and the text L"F3"; SCOPED_TRACE
    // adds k to any failure inside the loop.
    for (int k = 1; k <= kKeyActionCount; ++k) {
        SCOPED_TRACE(k);
        const KeyActionRecord& key = s.KeyActions[static_cast<size_t>(k - 1)];
        EXPECT_EQ(key.VirtualKey, 111 + k);  // F1..F5
        EXPECT_EQ(key.bControl, 0);
        EXPECT_EQ(key.bAlt, 0);
        EXPECT_EQ(key.bShift, 0);
        EXPECT_EQ(key.bKeyRepeat, 0);
        EXPECT_EQ(key.RepeatInterval, 500);
        EXPECT_EQ(key.KeyText, L"F" + std::to_wstring(k));
    }
    EXPECT_EQ(s.ShowConfigButton, 1);
    EXPECT_EQ(s.BeepClick, 0);
    EXPECT_EQ(s.WaitRepeatClick, 0);
    EXPECT_EQ(s.KeyPressTime, 100);
    EXPECT_EQ(s.MousePressTime, 100);
    EXPECT_EQ(s.EffectiveViewMode, 3) << "SetDefaults leaves the view mode in force alone";
}

TEST_F(SettingsTest, ANewRecordHasTheDefaultsAndNoViewModeInForce)
{
    // A default-constructed record must equal one that was dirtied and then reset, so the
    // constructor gives the same defaults; both records start with EffectiveViewMode 0, which
    // SetDefaults keeps.
    SettingsRecord fresh;
    SettingsRecord reset;
    // 999 is not the default, so the equality below also shows SetDefaults overwrote it.
    reset.DlgPosX = 999;
    reset.SetDefaults();
    EXPECT_TRUE(fresh == reset);
    EXPECT_EQ(fresh.EffectiveViewMode, 0);
}

// One table row: both mutators start from a default-constructed record; stored writes the values
// to be checked, expected writes what ValidateSettings must leave behind.
struct ValidationCase {
    const char* name;
    std::function<void(SettingsRecord&)> stored;    // applied to defaults
    std::function<void(SettingsRecord&)> expected;  // applied to defaults
};

// Lets gtest print a failing case by its name instead of dumping the bytes of its std::function
// members.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class ValidationTest : public SettingsTest,
                       public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationTest, ReplacesOnlyWhatIsOutOfRange)
{
    const ValidationCase& c = GetParam();
    // got holds the stored values; want is built separately from defaults, so any field a case
    // does not mention must come out unchanged.
    SettingsRecord got;
    c.stored(got);
    SettingsRecord want;
    c.expected(want);

    got.ValidateSettings();

    // Whole-record comparison: no other field may change.
    EXPECT_TRUE(got == want);
    // operator== only reports true or false; these per-field checks name the field that differs,
    // for the fields the table alters.
    EXPECT_EQ(got.AutoClickTime, want.AutoClickTime);
    EXPECT_EQ(got.CursorMoveRange, want.CursorMoveRange);
    EXPECT_EQ(got.ViewMode, want.ViewMode);
    EXPECT_EQ(got.Zoom, want.Zoom);
    EXPECT_EQ(got.KeyPressTime, want.KeyPressTime);
    EXPECT_EQ(got.MousePressTime, want.MousePressTime);
    EXPECT_EQ(got.bAll2Off, want.bAll2Off);
    EXPECT_EQ(got.bAll2LClick, want.bAll2LClick);
    EXPECT_EQ(got.bDbl2LClick, want.bDbl2LClick);
    // Each key action record is checked on its own; the message counts records from 1.
    for (size_t k = 0; k < got.KeyActions.size(); ++k)
        EXPECT_EQ(got.KeyActions[k].RepeatInterval, want.KeyActions[k].RepeatInterval) << "record " << k + 1;
}

using S = SettingsRecord;
// Mutator that changes nothing, used where a record must stay at its defaults.
const auto kSame = [](S&) {};

// Fallbacks are fixed values, not the nearest bound: a dwell time of 99 or 5001 becomes 1000, a
// tolerance of 32 or -3 becomes 5 though the default is 12, and a view mode of -1 or 5 becomes 1
// though the default is 2. Repeat intervals and press times are checked as unsigned, so -1 counts
// as huge: an interval of -1 falls back to 500, a press time of -1 is cut to 1000. The after-click
// flags only test for nonzero, so bAll2LClick = -1 still wins over bAll2Off.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationTest,
    ::testing::Values(
        ValidationCase{"Defaults", kSame, kSame},
        // Dwell time: 100..5000, anything else becomes 1000 (not the bound).
        ValidationCase{"DwellTime50", [](S& s) { s.AutoClickTime = 50; }, [](S& s) { s.AutoClickTime = 1000; }},
        ValidationCase{"DwellTime99", [](S& s) { s.AutoClickTime = 99; }, [](S& s) { s.AutoClickTime = 1000; }},
        ValidationCase{"DwellTime100", [](S& s) { s.AutoClickTime = 100; }, [](S& s) { s.AutoClickTime = 100; }},
        ValidationCase{"DwellTime5000", [](S& s) { s.AutoClickTime = 5000; }, [](S& s) { s.AutoClickTime = 5000; }},
        ValidationCase{"DwellTime5001", [](S& s) { s.AutoClickTime = 5001; }, [](S& s) { s.AutoClickTime = 1000; }},
        ValidationCase{"DwellTime6000", [](S& s) { s.AutoClickTime = 6000; }, [](S& s) { s.AutoClickTime = 1000; }},
        ValidationCase{"DwellTimeNegative", [](S& s) { s.AutoClickTime = -200; }, [](S& s) { s.AutoClickTime = 1000; }},
        ValidationCase{"DwellTimeIntMin", [](S& s) { s.AutoClickTime = INT32_MIN; }, [](S& s) { s.AutoClickTime = 1000; }},
        // Tolerance: 0..31; a negative one would never let a dwell start.
        ValidationCase{"Tolerance32", [](S& s) { s.CursorMoveRange = 32; }, [](S& s) { s.CursorMoveRange = 5; }},
        ValidationCase{"Tolerance31", [](S& s) { s.CursorMoveRange = 31; }, [](S& s) { s.CursorMoveRange = 31; }},
        ValidationCase{"Tolerance0", [](S& s) { s.CursorMoveRange = 0; }, [](S& s) { s.CursorMoveRange = 0; }},
        ValidationCase{"ToleranceMinus3", [](S& s) { s.CursorMoveRange = -3; }, [](S& s) { s.CursorMoveRange = 5; }},
        ValidationCase{"ToleranceIntMin", [](S& s) { s.CursorMoveRange = INT32_MIN; }, [](S& s) { s.CursorMoveRange = 5; }},
        // View mode and zoom become fixed values, not the nearest bound.
        ValidationCase{"ViewModeMinus1", [](S& s) { s.ViewMode = -1; }, [](S& s) { s.ViewMode = 1; }},
        ValidationCase{"ViewMode5", [](S& s) { s.ViewMode = 5; }, [](S& s) { s.ViewMode = 1; }},
        ValidationCase{"ViewMode0", [](S& s) { s.ViewMode = 0; }, [](S& s) { s.ViewMode = 0; }},
        ValidationCase{"ViewMode4", [](S& s) { s.ViewMode = 4; }, [](S& s) { s.ViewMode = 4; }},
        ValidationCase{"Zoom0", [](S& s) { s.Zoom = 0; }, [](S& s) { s.Zoom = 5; }},
        ValidationCase{"Zoom9", [](S& s) { s.Zoom = 9; }, [](S& s) { s.Zoom = 5; }},
        ValidationCase{"Zoom1", [](S& s) { s.Zoom = 1; }, [](S& s) { s.Zoom = 1; }},
        ValidationCase{"Zoom7", [](S& s) { s.Zoom = 7; }, [](S& s) { s.Zoom = 7; }},
        // Repetition interval: unsigned 100..5000, per record.
        ValidationCase{"RepeatInterval2Minus1", [](S& s) { s.KeyActions[1].RepeatInterval = -1; },
                       [](S& s) { s.KeyActions[1].RepeatInterval = 500; }},
        ValidationCase{"RepeatInterval99", [](S& s) { s.KeyActions[4].RepeatInterval = 99; },
                       [](S& s) { s.KeyActions[4].RepeatInterval = 500; }},
        ValidationCase{"RepeatInterval100And5000",
                       [](S& s) { s.KeyActions[0].RepeatInterval = 100; s.KeyActions[2].RepeatInterval = 5000; },
                       [](S& s) { s.KeyActions[0].RepeatInterval = 100; s.KeyActions[2].RepeatInterval = 5000; }},
        ValidationCase{"RepeatInterval5001", [](S& s) { s.KeyActions[3].RepeatInterval = 5001; },
                       [](S& s) { s.KeyActions[3].RepeatInterval = 500; }},
        ValidationCase{"RepeatIntervalIntMin", [](S& s) { s.KeyActions[0].RepeatInterval = INT32_MIN; },
                       [](S& s) { s.KeyActions[0].RepeatInterval = 500; }},
        // Press times: unsigned, at most 1000; 0 stays.
        ValidationCase{"KeyPressTimeMinus1", [](S& s) { s.KeyPressTime = -1; }, [](S& s) { s.KeyPressTime = 1000; }},
        ValidationCase{"KeyPressTime0", [](S& s) { s.KeyPressTime = 0; }, [](S& s) { s.KeyPressTime = 0; }},
        ValidationCase{"KeyPressTime1000", [](S& s) { s.KeyPressTime = 1000; }, [](S& s) { s.KeyPressTime = 1000; }},
        ValidationCase{"KeyPressTime1001", [](S& s) { s.KeyPressTime = 1001; }, [](S& s) { s.KeyPressTime = 1000; }},
        ValidationCase{"MousePressTimeMinus1", [](S& s) { s.MousePressTime = -1; }, [](S& s) { s.MousePressTime = 1000; }},
        ValidationCase{"MousePressTime0", [](S& s) { s.MousePressTime = 0; }, [](S& s) { s.MousePressTime = 0; }},
        // After-click rules: all-to-left beats all-off beats double-to-left.
        ValidationCase{"AllThreeRules",
                       [](S& s) { s.bAll2Off = 1; s.bAll2LClick = 1; s.bDbl2LClick = 1; },
                       [](S& s) { s.bAll2LClick = 1; }},
        ValidationCase{"AllOffAndDoubleToLeft",
                       [](S& s) { s.bAll2Off = 1; s.bDbl2LClick = 1; },
                       [](S& s) { s.bAll2Off = 1; }},
        ValidationCase{"AllToLeftAndDoubleToLeft",
                       [](S& s) { s.bAll2LClick = 7; s.bDbl2LClick = 1; },
                       [](S& s) { s.bAll2LClick = 7; }},
        ValidationCase{"AllOffAndAllToLeft",
                       [](S& s) { s.bAll2Off = 1; s.bAll2LClick = -1; },
                       [](S& s) { s.bAll2LClick = -1; }},
        ValidationCase{"DoubleToLeftAlone", [](S& s) { s.bDbl2LClick = 1; }, [](S& s) { s.bDbl2LClick = 1; }},
        // At least one action button: none at all brings the left click
        // back; any one button, a key action too, is enough.
        ValidationCase{"NoActionButton", [](S& s) { s.ActionEnabled.fill(0); },
                       [](S& s) { s.ActionEnabled = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }},
        ValidationCase{"OnlyKeyActionC", [](S& s) { s.ActionEnabled = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}; },
                       [](S& s) { s.ActionEnabled = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0}; }},
        // Fields without a range keep any value.
        ValidationCase{"UncheckedFields",
                       [](S& s) {
                           // Values no range check covers, including empty strings, a zero key
                           // code and an EffectiveViewMode of 9, which validation must leave as
                           // written.
                           s.DlgPosX = -99999; s.DlgPosY = INT32_MAX; s.DesignName = L"";
                           s.KeyActions[2].VirtualKey = 0; s.KeyActions[2].KeyText = L"";
                           s.BeepClick = -7; s.WaitRepeatClick = 42; s.EffectiveViewMode = 9;
                       },
                       [](S& s) {
                           // The expected record repeats the stored values exactly.
                           s.DlgPosX = -99999; s.DlgPosY = INT32_MAX; s.DesignName = L"";
                           s.KeyActions[2].VirtualKey = 0; s.KeyActions[2].KeyText = L"";
                           s.BeepClick = -7; s.WaitRepeatClick = 42; s.EffectiveViewMode = 9;
                       }},
        // Several at once: every rule applies.
        ValidationCase{"SeveralAtOnce",
                       [](S& s) { s.AutoClickTime = 20; s.CursorMoveRange = 100; s.Zoom = -1; s.KeyPressTime = 5000; },
                       [](S& s) { s.AutoClickTime = 1000; s.CursorMoveRange = 5; s.Zoom = 5; s.KeyPressTime = 1000; }}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.name); });

// One row: the stored layout, whether the companion variant is running, and the EffectiveViewMode
// that must result.
struct ViewModeCase {
    int viewMode;
    bool companion;
    int effective;
};

// Failure output shows the row as its layout and variant.
void PrintTo(const ViewModeCase& c, std::ostream* os)
{
    *os << "ViewMode " << c.viewMode << (c.companion ? " companion" : " normal");
}

class EffectiveViewModeTest : public SettingsTest,
                              public ::testing::WithParamInterface<ViewModeCase> {};

TEST_P(EffectiveViewModeTest, DynamicLayoutBecomesARowOnlyInCompanionVariants)
{
    const ViewModeCase& c = GetParam();
    // Starts from defaults, so only ViewMode differs between rows.
    SettingsRecord s;
    s.ViewMode = c.viewMode;
    // In the rows below only layout 4 in the companion variant changes, to 1; every other pair
    // keeps its stored number.
    s.ComputeEffectiveViewMode(c.companion);
    EXPECT_EQ(s.EffectiveViewMode, c.effective);
    EXPECT_EQ(s.ViewMode, c.viewMode) << "the stored layout is kept";
}

INSTANTIATE_TEST_SUITE_P(Table, EffectiveViewModeTest,
                         ::testing::Values(ViewModeCase{4, false, 4}, ViewModeCase{4, true, 1},
                                           ViewModeCase{0, false, 0}, ViewModeCase{0, true, 0},
                                           ViewModeCase{2, true, 2}, ViewModeCase{3, false, 3}),
                         [](const ::testing::TestParamInfo<ViewModeCase>& info) {
                             // Builds names such as ViewMode4Companion; each pair occurs once in
                             // the table, so the names are unique as gtest requires.
                             return "ViewMode" + std::to_string(info.param.viewMode) +
                                    (info.param.companion ? "Companion" : "Normal");
                         });

}  // namespace
