// A second start of the real Lumidor.exe under Windows (Wine here): two
// processes of the program, the second one started with a command line
// while the first runs. What the second start hands over is read back from
// the first one's behaviour: its dwell clicks on a big topmost window of
// this test process, the size of its frame, the configuration requests it
// has noted, and its quit question.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/ClickActions.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"

using namespace lumidor_test;

namespace {

// The first instance gets this dwell time by message in SetUp. It differs from the 800 and 900 ms
// that the option cases send, so a click near 300 ms shows that an option did not reach the
// running instance.
constexpr int kDwellMs = 300;
// Tolerance that the MotionTol range cases expect to remain. It is the same number as
// CursorMoveRange=12 in the default settings file.
constexpr int kDefaultTolerance = 12;
// Upper bound for waiting on button messages. It is well above every dwell time used here, the
// largest being 900 ms.
constexpr double kArrivalTimeoutMs = 6000;
// Longer than any dwell time these tests use, so that a click that should
// not come would have come.
constexpr double kQuietMs = 1500;
// Upper bound for the second start to end, for a message box to appear, and for the first instance
// to quit.
constexpr double kSecondStartMs = 10000;

// Away from Lumidor's frame at the top left and from the screen edges.
constexpr POINT kParking{640, 720};
// Rest points on the target window, each far from kParking, so moving there is a real move.
// ExpectTolerance uses kSpots[0], the option cases kSpots[1] and the menu test kSpots[2]. For
// example, kSpots[0] lies 140 and 320 pixels from the parking point.
constexpr POINT kSpots[] = {{500, 400}, {760, 460}, {600, 580}};

// Compared whole with the text of the question that the running instance shows for /CLOSE.
constexpr wchar_t kQuitQuestion[] = L"Lumidor beenden?";
// Text of the box the second start shows for an argument it does not take. Unlike the range
// messages below, it is in English.
constexpr wchar_t kUnknownCommand[] = L"Command line: Unknown command!";
// Each range message is compared whole. It names the option and its valid range; for ReleaseTime
// that range is 100 to 5000, so 99 is one below.
constexpr wchar_t kReleaseTimeRange[] =
    L"Kommandozeile: Parameter 'ReleaseTime' liegt au\u00dferhalb des g\u00fcltigen Bereichs (100-5000)!";
// Valid range 0 to 30, so both -1 and 31 fall just outside it.
constexpr wchar_t kMotionTolRange[] =
    L"Kommandozeile: Parameter 'MotionTol' liegt au\u00dferhalb des g\u00fcltigen Bereichs (0-30)!";
// Valid range 1 to 7, so 8 is one above it.
constexpr wchar_t kMenuSizeRange[] =
    L"Kommandozeile: Parameter 'MenuSize' liegt au\u00dferhalb des g\u00fcltigen Bereichs (1-7)!";

// ExpectTolerance calls this with (inside, -inside) and (inside + 1, inside + 1), so both axes
// change on every move.
POINT Offset(POINT p, int dx, int dy) {
    return {p.x + dx, p.y + dy};
}

// GetClientRect gives left and top as 0, so right and bottom are the size. If the call fails, the
// zeroed rect gives 0 x 0.
SIZE ClientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// Formats a size for failure messages, for example "120 x 80".
std::string Describe(SIZE s) {
    return std::to_string(s.cx) + " x " + std::to_string(s.cy);
}

// One topmost target window serves the whole suite. Each test gets a new first instance set to
// kDwellMs and left click, while m_second holds the second start.
class SecondStart : public ::testing::Test {
protected:
    // Created once and reused by every test; SetUp and TearDown only clear its recorded events.
    static void SetUpTestSuite() {
        s_target = new TargetWindow;
        s_target->Create();
    }

    // Runs after the last test of the suite, once every instance has been stopped.
    static void TearDownTestSuite() {
        delete s_target;
        s_target = nullptr;
    }

    // The pointer is parked before the launch, and the settings files are removed so the instance
    // starts without files left by earlier tests. The dwell time and click action are then set by
    // message, so every test starts from 300 ms and a left click.
    void SetUp() override {
        ASSERT_NE(s_target->Handle(), nullptr) << "could not create the target window";
        ReleaseHeldButtons();
        // Parked before the start, the pointer counts as resting at the
        // engine's first rest point: no click until a test moves it.
        MovePointer(kParking);
        RemoveSettingsFiles();
        std::string error;
        ASSERT_TRUE(m_first.Launch(L"", &error)) << error;
        ASSERT_TRUE(m_first.WaitUntilShown()) << "the first instance did not come up";
        ASSERT_TRUE(m_first.Send(kMsgSetValue, kValueDwellTime, kDwellMs));
        ASSERT_TRUE(m_first.Send(kMsgSetClickAction, ClickActionLeft, 0));
        // Measured after the setup messages. The menu tests compare against this size to show that
        // a MenuSize argument was ignored or rejected.
        m_frameAtStart = ClientSize(m_first.Window());
        // Events are cleared after startup so that each test counts from zero; ExpectTolerance
        // waits for exactly 2 and then 4 events.
        s_target->ClearEvents();
    }

    // The second start is stopped before the first instance, because a /CLOSE start may still be
    // waiting on the first one.
    void TearDown() override {
        m_second.Stop();
        m_first.Stop();
        ReleaseHeldButtons();
        s_target->ClearEvents();
    }

    // Starts the second instance; it is still running when this returns.
    void LaunchSecond(const std::wstring& arguments) {
        std::string error;
        ASSERT_TRUE(m_second.Launch(arguments, &error)) << error;
    }

    // Starts the second instance and waits until it has ended.
    void RunSecond(const std::wstring& arguments) {
        // LaunchSecond asserts inside a void helper. Without this check, a failed launch would not
        // stop RunSecond from waiting on an instance that was never started.
        ASSERT_NO_FATAL_FAILURE(LaunchSecond(arguments));
        ASSERT_TRUE(m_second.WaitForExit(kSecondStartMs)) << "the second start is still running";
        EXPECT_EQ(m_second.ExitCode(), 0u);
        EXPECT_FALSE(m_second.VisibleWindowSeen()) << "the second start showed a window";
    }

    // Rests at p and returns the time from the move to the first button
    // message, or a negative value when none arrived.
    double DwellClickDelay(POINT p) {
        // The first button message after this move will sit at index `before`.
        const size_t before = s_target->Events().size();
        const double moved = MovePointer(p);
        // No message within kArrivalTimeoutMs gives -1, which ExpectDwellTime reports as "no
        // click".
        if (!s_target->WaitForEvents(before + 1, kArrivalTimeoutMs)) return -1;
        // Both times are on the same clock. For example, a move at 1000.0 and a first message at
        // 1302.5 give 302.5.
        const double delay = s_target->Events()[before].timeMs - moved;
        // The result is ignored. The wait lets the second button message arrive now so it is not
        // counted by the next step.
        s_target->WaitForEvents(before + 2, kArrivalTimeoutMs);
        return delay;
    }

    void ExpectDwellTime(int ms, POINT spot) {
        const double delay = DwellClickDelay(spot);
        ASSERT_GE(delay, 0.0) << "no click: " << Describe(s_target->Events());
        // Timers here are never early; far later would be the default
        // dwell time of 1500 ms.
        EXPECT_GE(delay, ms - 1.0);
        // For 300 ms the accepted window is 299 up to 1300; the second of slack allows for
        // scheduling on a busy machine.
        EXPECT_LT(delay, ms + 1000.0);
    }

    // After a click at a rest point, a move by `inside` on both axes gives
    // no click and a move by `inside + 1` does.
    void ExpectTolerance(int inside) {
        // The first move to the rest point must give a click, which is two button messages.
        const POINT rest = kSpots[0];
        MovePointer(rest);
        ASSERT_TRUE(s_target->WaitForEvents(2, kArrivalTimeoutMs)) << Describe(s_target->Events());
        // With inside 12 and rest (500, 400), the pointer goes to (512, 388); within the
        // tolerance, no message may come during kQuietMs.
        MovePointer(Offset(rest, inside, -inside));
        PumpFor(kQuietMs);
        EXPECT_EQ(s_target->Events().size(), 2u)
            << "moved by " << inside << ": " << Describe(s_target->Events());
        // With inside 12, (513, 413) is 13 from the rest point on both axes, so a click, two more
        // messages, must follow.
        MovePointer(Offset(rest, inside + 1, inside + 1));
        EXPECT_TRUE(s_target->WaitForEvents(4, kArrivalTimeoutMs))
            << "moved by " << inside + 1 << ": " << Describe(s_target->Events());
    }

    static TargetWindow* s_target;
    LumidorInstance m_first;
    LumidorInstance m_second;
    SIZE m_frameAtStart{};
};

TargetWindow* SecondStart::s_target = nullptr;

TEST_F(SecondStart, WithoutArgumentsOpensTheConfigurationOfTheRunningInstanceAndAddsNothing) {
    // There is no sheet before the start. The tray icons are counted so the test can show that the
    // second start added none.
    ASSERT_TRUE(ConfigurationSheets(m_first.Pid()).empty());
    const size_t icons = TrayIconRects().size();

    ASSERT_NO_FATAL_FAILURE(RunSecond(L""));

    // After the sheet appears, the pump lets a second sheet show up before the count.
    ASSERT_NE(WaitForConfigurationSheet(m_first.Pid(), 3000), nullptr) << "no configuration sheet";
    PumpFor(200);
    EXPECT_EQ(ConfigurationSheets(m_first.Pid()).size(), 1u);
    // Still one main window and the same icons: the second start handed over and created nothing
    // of its own.
    EXPECT_EQ(LumidorMainWindows().size(), 1u);
    EXPECT_EQ(TrayIconRects().size(), icons);
    EXPECT_TRUE(TrayIconExists(m_first.Window()));
}

// The name becomes the test name suffix. The arguments are the second start's command line, and
// dwellMs is the dwell time expected afterwards.
struct DwellOptionCase {
    const char* name;
    const wchar_t* arguments;
    int dwellMs;
};

// Lets gtest print the command line of a case instead of the raw bytes of the struct.
void PrintTo(const DwellOptionCase& c, std::ostream* os) {
    *os << Narrow(c.arguments);
}

class SecondStartDwellOption : public SecondStart, public ::testing::WithParamInterface<DwellOptionCase> {};

TEST_P(SecondStartDwellOption, SetsTheDwellTimeOfTheNextClickAndNothingElse) {
    ASSERT_NO_FATAL_FAILURE(RunSecond(GetParam().arguments));
    // A spot other than the parking point, so the move starts a new dwell.
    ExpectDwellTime(GetParam().dwellMs, kSpots[1]);
    // "/MENUSIZE" comes after "/RELEASETIME" in the order: it is ignored.
    const SIZE frame = ClientSize(m_first.Window());
    EXPECT_EQ(frame.cx, m_frameAtStart.cx) << Describe(frame);
    EXPECT_EQ(frame.cy, m_frameAtStart.cy) << Describe(frame);
    EXPECT_TRUE(ConfigurationSheets(m_first.Pid()).empty());
}

// Upper case with a blank, lower case with no blank, and after another option: each expects the
// number that follows /RELEASETIME.
INSTANTIATE_TEST_SUITE_P(
    Options, SecondStartDwellOption,
    ::testing::Values(DwellOptionCase{"Blank", L"/RELEASETIME 800", 800},
                      DwellOptionCase{"LowerCaseWithoutBlank", L"/releasetime900", 900},
                      DwellOptionCase{"AfterMenuSize", L"/MENUSIZE 1 /RELEASETIME 800", 800}),
    [](const ::testing::TestParamInfo<DwellOptionCase>& info) { return info.param.name; });

// 30 is the top of the valid range 0 to 30.
TEST_F(SecondStart, MotionTolSetsTheToleranceSquare) {
    ASSERT_NO_FATAL_FAILURE(RunSecond(L"/MOTIONTOL 30"));
    ExpectTolerance(30);
}

// The smallest zoom first, then 2 in mixed case. The frame must grow on both axes and be visible
// after each start.
TEST_F(SecondStart, MenuSizeSetsTheZoomOfTheMenu) {
    ASSERT_NO_FATAL_FAILURE(RunSecond(L"/MENUSIZE 1"));
    const SIZE smallest = ClientSize(m_first.Window());
    EXPECT_TRUE(IsWindowVisible(m_first.Window())) << "the frame stayed hidden";
    ASSERT_NO_FATAL_FAILURE(RunSecond(L"/MenuSize 2"));
    const SIZE larger = ClientSize(m_first.Window());
    EXPECT_TRUE(IsWindowVisible(m_first.Window())) << "the frame stayed hidden";
    EXPECT_GT(larger.cx, smallest.cx) << Describe(smallest) << " then " << Describe(larger);
    EXPECT_GT(larger.cy, smallest.cy) << Describe(smallest) << " then " << Describe(larger);
    // The dwell time is untouched.
    ExpectDwellTime(kDwellMs, kSpots[2]);
}

// The setting that each out-of-range case checks was left as it was.
enum class Unchanged { DwellTime, Tolerance, Menu };

struct RangeCase {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* message;
    Unchanged check;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << Narrow(c.arguments);
}

class SecondStartOutOfRange : public SecondStart, public ::testing::WithParamInterface<RangeCase> {};

// The second start shows the box and ends only after OK. The first instance must then keep its old
// setting and open nothing.
TEST_P(SecondStartOutOfRange, ShowsTheGermanRangeMessageAndChangesNothing) {
    const RangeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LaunchSecond(c.arguments));
    const std::optional<SeenBox> box = WaitForMessageBox(m_second.Pid(), kSecondStartMs);
    ASSERT_TRUE(box) << "no message from the second start";
    EXPECT_FALSE(box->own) << Describe(*box);
    EXPECT_EQ(box->title, L"Lumidor") << Describe(*box);
    EXPECT_EQ(box->text, c.message) << Describe(*box);
    ASSERT_TRUE(AnswerBox(*box, IDOK));
    ASSERT_TRUE(m_second.WaitForExit(kSecondStartMs)) << "the second start did not end after OK";

    switch (c.check) {
    case Unchanged::DwellTime:
        ExpectDwellTime(kDwellMs, kSpots[1]);
        break;
    case Unchanged::Tolerance:
        ExpectTolerance(kDefaultTolerance);
        break;
    case Unchanged::Menu: {
        const SIZE frame = ClientSize(m_first.Window());
        EXPECT_EQ(frame.cx, m_frameAtStart.cx) << Describe(frame);
        EXPECT_EQ(frame.cy, m_frameAtStart.cy) << Describe(frame);
        break;
    }
    }
    EXPECT_TRUE(ConfigurationSheets(m_first.Pid()).empty());
}

// 99 is below 100. "=1500" is in range, but the equals sign still draws the range message. -1 and
// 31 lie just outside 0 to 30, and 8 lies above 1 to 7.
INSTANTIATE_TEST_SUITE_P(
    Options, SecondStartOutOfRange,
    ::testing::Values(RangeCase{"ReleaseTimeBelow", L"/RELEASETIME 99", kReleaseTimeRange, Unchanged::DwellTime},
                      RangeCase{"ReleaseTimeWithEquals", L"/RELEASETIME=1500", kReleaseTimeRange,
                                Unchanged::DwellTime},
                      RangeCase{"MotionTolNegative", L"/MOTIONTOL -1", kMotionTolRange, Unchanged::Tolerance},
                      RangeCase{"MotionTolAbove", L"/motiontol 31", kMotionTolRange, Unchanged::Tolerance},
                      RangeCase{"MenuSizeAbove", L"/MENUSIZE 8", kMenuSizeRange, Unchanged::Menu}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

class SecondStartUnknown : public SecondStart, public ::testing::WithParamInterface<const wchar_t*> {};

// A leading underscore instead of a slash, lower case, and "/RELEASE", a cut-off known option with
// a number, each count as unknown.
TEST_P(SecondStartUnknown, SaysUnknownCommandAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(LaunchSecond(GetParam()));
    const std::optional<SeenBox> box = WaitForMessageBox(m_second.Pid(), kSecondStartMs);
    ASSERT_TRUE(box) << "no message from the second start";
    EXPECT_FALSE(box->own) << Describe(*box);
    EXPECT_EQ(box->text, kUnknownCommand) << Describe(*box);
    ASSERT_TRUE(AnswerBox(*box, IDOK));
    ASSERT_TRUE(m_second.WaitForExit(kSecondStartMs));
    // The first instance must be left as it was: still running, with no sheet and no box.
    EXPECT_TRUE(m_first.Running());
    PumpFor(200);
    EXPECT_TRUE(ConfigurationSheets(m_first.Pid()).empty());
    EXPECT_FALSE(HasMessageBox(m_first.Pid())) << "the first instance asks something";
}

INSTANTIATE_TEST_SUITE_P(Arguments, SecondStartUnknown,
                         ::testing::Values(L"_NOAUTOCLICK", L"_tessary", L"/RELEASE 800"));

// The question is asked by the running instance, and the second start stays alive until it is
// answered. OK ends the first instance, then the second exits with code 0 and no main window is
// left.
TEST_F(SecondStart, CloseAsksTheQuitQuestionAndEndsBothWhenItIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(LaunchSecond(L"/CLOSE"));
    const std::optional<SeenBox> question = WaitForMessageBox(m_first.Pid(), kSecondStartMs);
    ASSERT_TRUE(question) << "the running instance did not ask";
    EXPECT_TRUE(question->own) << Describe(*question);
    EXPECT_EQ(question->text, kQuitQuestion) << Describe(*question);
    EXPECT_TRUE(m_second.Running()) << "the second start did not wait for the answer";

    ASSERT_TRUE(AnswerBox(*question, IDOK));
    // Polls the first instance's state while pumping messages, for up to kSecondStartMs.
    EXPECT_TRUE(PumpUntil([&] { return !m_first.Running(); }, kSecondStartMs)) << "the first instance still runs";
    EXPECT_TRUE(m_second.WaitForExit(kSecondStartMs)) << "the second start still waits";
    EXPECT_EQ(m_second.ExitCode(), 0u);
    EXPECT_TRUE(LumidorMainWindows().empty());
}

TEST_F(SecondStart, CloseKeepsWaitingAfterTheQuestionIsDeclinedUntilTheInstanceEnds) {
    ASSERT_NO_FATAL_FAILURE(LaunchSecond(L"/close"));
    const std::optional<SeenBox> question = WaitForMessageBox(m_first.Pid(), kSecondStartMs);
    ASSERT_TRUE(question) << "the running instance did not ask";
    ASSERT_TRUE(AnswerBox(*question, IDCANCEL));

    // After Cancel both keep running for a second; the second start does not give up.
    PumpFor(1000);
    EXPECT_TRUE(m_first.Running());
    EXPECT_TRUE(m_second.Running()) << "the second start gave up waiting";

    // A log-off ends the first instance without a question.
    LRESULT answer = 0;
    // WM_QUERYENDSESSION goes to the first instance's window and its answer is not checked. The
    // second start must end once the first instance has gone.
    ASSERT_TRUE(m_first.Send(WM_QUERYENDSESSION, 0, 0, &answer));
    EXPECT_TRUE(m_second.WaitForExit(kSecondStartMs)) << "the second start still waits";
}

// Starts of the program while none runs.
struct FirstStartCase {
    const char* name;
    const wchar_t* arguments;
};

void PrintTo(const FirstStartCase& c, std::ostream* os) {
    *os << Narrow(c.arguments);
}

// Not derived from SecondStart, so no first instance and no target window exist.
class FirstStartWithOption : public ::testing::TestWithParam<FirstStartCase> {};

TEST_P(FirstStartWithOption, EndsAtOnceWithoutAWindow) {
    // Another running instance would turn this start into a second start.
    ASSERT_TRUE(LumidorMainWindows().empty()) << "a Lumidor from elsewhere is running";
    LumidorInstance lumidor;
    std::string error;
    ASSERT_TRUE(lumidor.Launch(GetParam().arguments, &error)) << error;
    ASSERT_TRUE(lumidor.WaitForExit(kSecondStartMs)) << "still running";
    EXPECT_EQ(lumidor.ExitCode(), 0u);
    EXPECT_FALSE(lumidor.VisibleWindowSeen());
    EXPECT_TRUE(TrayIconRects().empty()) << "a tray icon was left behind";
}

// With no instance running, both /CLOSE and /RELEASETIME 800 end with code 0 and show nothing.
INSTANTIATE_TEST_SUITE_P(Arguments, FirstStartWithOption,
                         ::testing::Values(FirstStartCase{"Close", L"/CLOSE"},
                                           FirstStartCase{"ReleaseTime", L"/RELEASETIME 800"}),
                         [](const ::testing::TestParamInfo<FirstStartCase>& info) { return info.param.name; });

}  // namespace
