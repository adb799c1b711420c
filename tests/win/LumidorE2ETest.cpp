// End-to-end tests of the real Lumidor.exe under Windows (Wine here): the
// test process owns a big topmost window that records the mouse button
// messages, starts Lumidor, talks to its main window by messages, moves the
// pointer and checks what the dwell clicks deliver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ClickActions.h"
#include "tests/win/harness/Harness.h"

using namespace lumidor_test;

namespace {

constexpr int kDwellMs = 300;
constexpr int kDefaultTolerance = 12;
// How long a click may take to arrive before a wait gives up.
constexpr double kArrivalTimeoutMs = kDwellMs + 3000.0;
// Long enough for any further dwell click to have happened.
constexpr double kQuietMs = 4.0 * kDwellMs;

// Points in the middle of the screen, far apart, away from Lumidor's frame
// at the top left and from the screen edges.
constexpr POINT kParking{640, 720};
constexpr POINT kSpots[] = {{500, 400}, {760, 460}, {600, 580}, {860, 340}};

bool SamePoint(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

POINT Offset(POINT p, int dx, int dy) {
    return {p.x + dx, p.y + dy};
}

std::vector<UINT> Messages(const std::vector<ButtonEvent>& events) {
    std::vector<UINT> messages;
    for (const ButtonEvent& e : events) messages.push_back(e.message);
    return messages;
}

std::wstring ExeFolder() {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    std::wstring path(buffer, n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

// Runs a console program and returns its exit code, or -1 when it could not
// be started or did not end within 10 s.
int RunProgram(const std::wstring& exe, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    bool ended = PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; },
                           10000);
    DWORD code = static_cast<DWORD>(-1);
    if (ended) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 2000);
    }
    CloseHandle(pi.hProcess);
    return ended ? static_cast<int>(code) : -1;
}

class LumidorE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_target = new TargetWindow;
        s_target->Create();
    }

    static void TearDownTestSuite() {
        delete s_target;
        s_target = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_target->Handle(), nullptr) << "could not create the target window";
        ReleaseHeldButtons();
        // The engine takes the pointer position at its start as the rest
        // point: parked here, the pointer has not moved until a test moves it.
        MovePointer(kParking);
        RemoveSettingsFiles();
        std::string error;
        ASSERT_TRUE(m_lumidor.Start(FindLumidorExe(), &error)) << error;
        ASSERT_TRUE(m_lumidor.SetDwellTime(kDwellMs)) << "WM_USER+103 not answered";
        ASSERT_TRUE(PointsReachTarget()) << "Lumidor's windows cover the test points: "
                                         << DescribeLumidorWindows();
        s_target->ClearEvents();
    }

    void TearDown() override {
        m_lumidor.Stop();
        ReleaseHeldButtons();
        s_target->ClearEvents();
    }

    const std::vector<ButtonEvent>& Events() const { return s_target->Events(); }

    // Moves the pointer to p and returns the moment of the move.
    double RestAt(POINT p) { return MovePointer(p); }

    bool WaitForEvents(size_t n, double timeoutMs = kArrivalTimeoutMs) {
        return s_target->WaitForEvents(n, timeoutMs);
    }

    // Rests at p and returns the time from the move to the first button
    // message, or a negative value when no message arrived.
    double DwellClickDelay(POINT p) {
        size_t before = Events().size();
        double moved = RestAt(p);
        if (!WaitForEvents(before + 1)) return -1;
        return Events()[before].timeMs - moved;
    }

    bool PointsReachTarget() const {
        if (!s_target->OwnsPoint(kParking)) return false;
        for (POINT p : kSpots)
            if (!s_target->OwnsPoint(p) || !s_target->OwnsPoint(Offset(p, 60, 60))) return false;
        return true;
    }

    std::string DescribeLumidorWindows() const {
        std::string text;
        for (const RECT& r : m_lumidor.VisibleWindowRects()) {
            text += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                    std::to_string(r.right) + "," + std::to_string(r.bottom) + "] ";
        }
        return text.empty() ? "(no visible window)" : text;
    }

    static TargetWindow* s_target;
    LumidorProcess m_lumidor;
};

TargetWindow* LumidorE2E::s_target = nullptr;

TEST_F(LumidorE2E, AtStartNoActionIsSelectedAndARestGivesNoClick) {
    RestAt(kSpots[0]);
    PumpFor(kQuietMs);
    EXPECT_TRUE(Events().empty()) << Describe(Events());
}

TEST_F(LumidorE2E, OneRestGivesExactlyOneLeftClickAtThePointerAfterTheDwellTime) {
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionLeft));
    const POINT p = kSpots[0];
    double moved = RestAt(p);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    PumpFor(kQuietMs);

    ASSERT_EQ(Messages(Events()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << Describe(Events());
    for (const ButtonEvent& e : Events())
        EXPECT_TRUE(SamePoint(e.screen, p)) << Describe(Events());
    // The dwell time runs from the moment the pointer came to rest; timers
    // here are never early, so allow only the counter's rounding.
    EXPECT_GE(Events()[0].timeMs - moved, kDwellMs - 1.0);
}

TEST_F(LumidorE2E, LeavingTheSquareAndRestingAgainGivesTheNextClick) {
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionLeft));
    RestAt(kSpots[0]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());

    RestAt(kSpots[1]);
    ASSERT_TRUE(WaitForEvents(4)) << Describe(Events());
    RestAt(kSpots[2]);
    ASSERT_TRUE(WaitForEvents(6)) << Describe(Events());
    PumpFor(kQuietMs);

    ASSERT_EQ(Events().size(), 6u) << Describe(Events());
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Events()[i].message, i % 2 ? UINT(WM_LBUTTONUP) : UINT(WM_LBUTTONDOWN))
            << Describe(Events());
        EXPECT_TRUE(SamePoint(Events()[i].screen, kSpots[i / 2])) << Describe(Events());
    }
}

struct ToleranceCase {
    const char* name;
    int tolerance;  // sent by WM_USER+103 wParam 2; 0 keeps the default
    int inside;     // offset on both axes that still counts as resting
    int outside;    // offset on both axes that leaves the square
};

void PrintTo(const ToleranceCase& c, std::ostream* os) {
    *os << c.name << " (tolerance " << c.tolerance << ")";
}

class LumidorTolerance : public LumidorE2E, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(LumidorTolerance, MovesInsideTheSquareGiveNoClickAndLeavingItDoes) {
    const ToleranceCase& c = GetParam();
    if (c.tolerance) {
        ASSERT_TRUE(m_lumidor.SetTolerance(c.tolerance));
    }
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionLeft));
    const POINT rest = kSpots[3];
    RestAt(rest);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());

    // The square stays anchored at the rest point: creeping towards its edge
    // in two steps gives no click.
    RestAt(Offset(rest, c.inside / 2, -c.inside / 2));
    PumpFor(kQuietMs / 2);
    RestAt(Offset(rest, c.inside, -c.inside));
    PumpFor(kQuietMs);
    EXPECT_EQ(Events().size(), 2u) << "moved by " << c.inside << ": " << Describe(Events());

    const POINT out = Offset(rest, c.outside, c.outside);
    RestAt(out);
    ASSERT_TRUE(WaitForEvents(4)) << "moved by " << c.outside << ": " << Describe(Events());
    PumpFor(kQuietMs);
    ASSERT_EQ(Messages(Events()),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << Describe(Events());
    EXPECT_TRUE(SamePoint(Events()[2].screen, out)) << Describe(Events());
}

INSTANTIATE_TEST_SUITE_P(
    Squares, LumidorTolerance,
    ::testing::Values(ToleranceCase{"Default", 0, kDefaultTolerance, kDefaultTolerance + 1},
                      ToleranceCase{"Widened", 40, 40, 41},
                      ToleranceCase{"Narrowed", 3, 3, 4}),
    [](const ::testing::TestParamInfo<ToleranceCase>& info) { return info.param.name; });

struct ActionCase {
    const char* name;
    int code;
    std::vector<UINT> messages;
};

const ActionCase kActionCases[] = {
    {"Left", ClickActionLeft, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"Middle", ClickActionMiddle, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
    {"Right", ClickActionRight, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
    {"Double", ClickActionDouble, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
    {"DragPress", ClickActionDrag, {WM_LBUTTONDOWN}},
};

void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name << " (code " << c.code << ")";
}

class LumidorAction : public LumidorE2E, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(LumidorAction, ADwellPerformsTheSelectedActionAtThePointer) {
    const ActionCase& c = GetParam();
    ASSERT_TRUE(m_lumidor.SetClickAction(c.code));
    const POINT p = kSpots[1];
    RestAt(p);
    ASSERT_TRUE(WaitForEvents(c.messages.size())) << Describe(Events());
    PumpFor(kQuietMs);

    EXPECT_EQ(Messages(Events()), c.messages) << Describe(Events());
    for (const ButtonEvent& e : Events())
        EXPECT_TRUE(SamePoint(e.screen, p)) << Describe(Events());
    if (c.code == ClickActionDouble && Events().size() == 4) {
        // Two clicks with a pause of about 100 ms between them.
        EXPECT_GE(Events()[2].timeMs - Events()[1].timeMs, 80.0) << Describe(Events());
    }
}

TEST_P(LumidorAction, ExternClickPerformsTheCurrentActionAtOnce) {
    const ActionCase& c = GetParam();
    // The pointer stays parked: no dwell can start, only the message clicks.
    ASSERT_TRUE(m_lumidor.SetClickAction(c.code));
    const UINT externClick = RegisterWindowMessageW(protocol::kExternClickMessage);
    LRESULT answer = 0;
    const DWORD sent = GetTickCount();
    ASSERT_TRUE(m_lumidor.Send(externClick, 0, 0, &answer));
    const DWORD answered = GetTickCount();
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(WaitForEvents(c.messages.size(), 2000)) << Describe(Events());
    PumpFor(kQuietMs);

    EXPECT_EQ(Messages(Events()), c.messages) << Describe(Events());
    for (const ButtonEvent& e : Events())
        EXPECT_TRUE(SamePoint(e.screen, kParking)) << Describe(Events());
    // At once: the first input was queued while the message was handled,
    // before its answer came back.
    if (!Events().empty()) {
        const DWORD queued = Events()[0].messageTime;
        EXPECT_LE(queued - sent, answered - sent) << "queued " << (queued - sent) << " ms after sending, answered after "
                                                 << (answered - sent) << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, LumidorAction, ::testing::ValuesIn(kActionCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) {
                             return info.param.name;
                         });

TEST_F(LumidorE2E, ExternClickWithNoActionSelectedDoesNothing) {
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionNone));
    LRESULT answer = 0;
    ASSERT_TRUE(m_lumidor.Send(RegisterWindowMessageW(protocol::kExternClickMessage), 0, 0, &answer));
    EXPECT_EQ(answer, 1);
    PumpFor(kQuietMs);
    EXPECT_TRUE(Events().empty()) << Describe(Events());

    // The same message clicks once an action is selected.
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionRight));
    ASSERT_TRUE(m_lumidor.Post(RegisterWindowMessageW(protocol::kExternClickMessage), 0, 0));
    ASSERT_TRUE(WaitForEvents(2, 2000)) << Describe(Events());
    EXPECT_EQ(Messages(Events()), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(LumidorE2E, DragHoldsTheButtonUntilTheNextDwellReleasesIt) {
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionDrag));
    RestAt(kSpots[0]);
    ASSERT_TRUE(WaitForEvents(1)) << Describe(Events());
    PumpFor(kQuietMs);
    ASSERT_EQ(Messages(Events()), (std::vector<UINT>{WM_LBUTTONDOWN})) << Describe(Events());
    EXPECT_TRUE(SamePoint(Events()[0].screen, kSpots[0]));
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "the left button is not held";

    RestAt(kSpots[1]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    EXPECT_EQ(Events()[1].message, UINT(WM_LBUTTONUP)) << Describe(Events());
    EXPECT_TRUE(SamePoint(Events()[1].screen, kSpots[1])) << Describe(Events());
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "the left button is still held";

    // Drag stays selected: the next rest presses again.
    RestAt(kSpots[2]);
    ASSERT_TRUE(WaitForEvents(3)) << Describe(Events());
    PumpFor(kQuietMs);
    EXPECT_EQ(Messages(Events()),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}))
        << Describe(Events());
}

TEST_F(LumidorE2E, APhysicalReleaseEndsTheDragSoThatTheNextDwellPressesAgain) {
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionDrag));
    RestAt(kSpots[0]);
    ASSERT_TRUE(WaitForEvents(1)) << Describe(Events());

    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(1, &up, sizeof up), 1u);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    // A few polling ticks for the engine to see the button up.
    PumpFor(100);

    RestAt(kSpots[1]);
    ASSERT_TRUE(WaitForEvents(3)) << Describe(Events());
    PumpFor(kQuietMs);
    EXPECT_EQ(Messages(Events()),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}))
        << "after the release the next dwell must press, not release: " << Describe(Events());
    if (Events().size() >= 3) {
        EXPECT_TRUE(SamePoint(Events()[2].screen, kSpots[1])) << Describe(Events());
    }
}

TEST_F(LumidorE2E, DwellTimeMessageTakesEffectAtOnce) {
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionLeft));
    const int dwellTimes[] = {kDwellMs, 1000, kDwellMs};
    for (size_t i = 0; i < std::size(dwellTimes); ++i) {
        const int dwell = dwellTimes[i];
        ASSERT_TRUE(m_lumidor.SetDwellTime(dwell));
        double delay = DwellClickDelay(kSpots[i]);
        ASSERT_GE(delay, 0.0) << "no click with dwell time " << dwell << ": "
                              << Describe(Events());
        EXPECT_GE(delay, dwell - 1.0) << "dwell time " << dwell;
        // The shorter time really is in force, not the longer one before it.
        if (dwell == kDwellMs) {
            EXPECT_LT(delay, 1000.0) << "dwell time " << dwell;
        }
        ASSERT_TRUE(WaitForEvents(2 * (i + 1))) << Describe(Events());
    }
}

TEST_F(LumidorE2E, QueryEndSessionEndsTheProgramWithoutAQuestion) {
    LRESULT answer = 0;
    EXPECT_TRUE(m_lumidor.EndSession(5000, &answer))
        << "still running 5 s after WM_QUERYENDSESSION; windows: " << DescribeLumidorWindows();
    EXPECT_EQ(answer, TRUE);
}

// lumidor-send, the command-line helper for other programs and scripts.
std::wstring SendHelper() {
    return ExeFolder() + L"\\lumidor-send.exe";
}

TEST_F(LumidorE2E, SendHelperSetsActionAndDwellAndAsksForAClick) {
    EXPECT_EQ(RunProgram(SendHelper(), L"action 3"), 0);
    EXPECT_EQ(RunProgram(SendHelper(), L"dwell 300"), 0);
    RestAt(kSpots[2]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    // Past the double-click time, so that the next click is a single one.
    PumpFor(kQuietMs);

    EXPECT_EQ(RunProgram(SendHelper(), L"externclick"), 0);
    ASSERT_TRUE(WaitForEvents(4, 2000)) << Describe(Events());
    PumpFor(kQuietMs);
    EXPECT_EQ(Messages(Events()),
              (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}))
        << Describe(Events());
}

TEST_F(LumidorE2E, SendHelperEndsTheProgramLikeALogOff) {
    EXPECT_EQ(RunProgram(SendHelper(), L"endsession"), 0);
    EXPECT_FALSE(m_lumidor.Running());
}

struct SendHelperCase {
    const wchar_t* arguments;
    int exitCode;
};

void PrintTo(const SendHelperCase& c, std::ostream* os) {
    *os << "\"" << Narrow(c.arguments) << "\" -> " << c.exitCode;
}

class SendHelperWithoutLumidor : public ::testing::TestWithParam<SendHelperCase> {};

TEST_P(SendHelperWithoutLumidor, ReportsUsageErrorsAndAMissingProgram) {
    ASSERT_EQ(FindWindowW(kMainWindowClass, kMainWindowTitle), nullptr)
        << "a Lumidor from elsewhere is running";
    EXPECT_EQ(RunProgram(SendHelper(), GetParam().arguments), GetParam().exitCode)
        << Narrow(GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SendHelperWithoutLumidor,
                         ::testing::Values(SendHelperCase{L"", 2}, SendHelperCase{L"click", 2},
                                           SendHelperCase{L"action", 2},
                                           SendHelperCase{L"action 6", 2},
                                           SendHelperCase{L"dwell 1.5", 2},
                                           SendHelperCase{L"action 1", 3},
                                           SendHelperCase{L"externclick", 3},
                                           SendHelperCase{L"quit", 3},
                                           SendHelperCase{L"endsession", 3}));

}  // namespace
