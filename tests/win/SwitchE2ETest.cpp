// End-to-end tests of the switch box with the real Lumidor.exe under
// Windows (Wine here): the program loads the tests' stand-in "iowkit.dll"
// (found on PATH, which the program inherits from this process), whose
// simulated device this process sets through shared memory. Device
// arrival is announced the way Windows does it, with WM_DEVICECHANGE to
// the program's top-level windows.
#include <windows.h>

#include <prsht.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Protocol.h"
#include "engine/ClickActions.h"
#include "resources/config_ids.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"
#include "tests/win/harness/MenuHarness.h"
#include "tests/win/harness/SimulatedBox.h"
#include "tests/win/iowkit/SimulatedIowkit.h"

using namespace lumidor_test;
namespace sim = simulated_iowkit;

namespace {

// So long that no dwell fires while a test works with the switches.
constexpr int kNoDwellMs = 60000;
constexpr int kDwellMs = 300;
constexpr double kArrivalTimeoutMs = 5000;
// Polling passes (20 ms each) that a held switch or a quiet check lasts.
constexpr int kHeldPasses = 15;
constexpr double kReopenDelayMs = 1500;
constexpr WPARAM kDevNodesChanged = 0x0007;  // DBT_DEVNODES_CHANGED

constexpr POINT kParking{640, 720};
constexpr POINT kSpot{500, 400};
constexpr POINT kOtherSpot{760, 460};

constexpr unsigned kBitLeft = 0x20;
constexpr unsigned kBitMiddle = 0x10;
constexpr unsigned kBitRight = 0x08;
constexpr unsigned kBitDouble = 0x04;
constexpr unsigned kBitDrag = 0x02;
constexpr unsigned kBitCurrent = 0x01;
constexpr unsigned kBitNoRequest = 0x40;

std::wstring ThisFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    return s.substr(0, s.find_last_of(L"\\/") + 1);
}

std::vector<UINT> Messages(const std::vector<ButtonEvent>& events) {
    std::vector<UINT> messages;
    for (const ButtonEvent& e : events) messages.push_back(e.message);
    return messages;
}

std::string Names(const std::vector<UINT>& messages) {
    std::string text;
    for (UINT m : messages) text += std::string(MessageName(m)) + " ";
    return text;
}

double QpcMs(LONGLONG counter) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(counter) / static_cast<double>(f.QuadPart);
}

struct DeviceChangeSearch {
    DWORD pid;
    int sent;
};

BOOL CALLBACK SendDeviceChange(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<DeviceChangeSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(hwnd, WM_DEVICECHANGE, kDevNodesChanged, 0, SMTO_NORMAL, 5000, &answer))
            ++search->sent;
    }
    return TRUE;
}

class SwitchE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_target = new TargetWindow;
        s_target->Create();
        s_box = new SimulatedBox(kArrivalTimeoutMs);
        s_boxCreated = s_box->Create();
        wchar_t path[32767];
        const DWORD n = GetEnvironmentVariableW(L"PATH", path, 32767);
        s_path = std::wstring(path, n);
        s_library = new DesignLibrary;
        s_library->Open(ResourceLibraryBeside(FindLumidorExe()));
    }

    static void TearDownTestSuite() {
        delete s_library;
        s_library = nullptr;
        delete s_box;
        s_box = nullptr;
        delete s_target;
        s_target = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_target->Handle(), nullptr) << "could not create the target window";
        ASSERT_TRUE(s_boxCreated) << "no shared memory for the simulated switch box";
        UseStandInLibrary(true);
        s_box->Clear();
        ReleaseHeldButtons();
        MovePointer(kParking);
        RemoveSettingsFiles();
    }

    void TearDown() override {
        m_lumidor.Stop();
        ReleaseHeldButtons();
        RemoveSettingsFiles();
        UseStandInLibrary(true);
        s_target->ClearEvents();
        if (!IsWindowVisible(s_target->Handle())) ShowWindow(s_target->Handle(), SW_SHOWNOACTIVATE);
    }

    // The program finds "iowkit.dll" on PATH: the stand-in's folder first,
    // or PATH as it was.
    static void UseStandInLibrary(bool use) {
        const std::wstring path = use ? ThisFolder() + L"standin;" + s_path : s_path;
        SetEnvironmentVariableW(L"PATH", path.c_str());
    }

    void StartLumidor(const std::vector<Setting>& settings, int clickAction, int dwellMs = kNoDwellMs) {
        if (!settings.empty()) {
            ASSERT_TRUE(WriteSettingsFile(settings)) << "cannot write " << Narrow(SettingsFilePath());
        }
        std::string error;
        ASSERT_TRUE(m_lumidor.Start(FindLumidorExe(), &error)) << error;
        ASSERT_TRUE(m_lumidor.SetDwellTime(dwellMs)) << "WM_USER+103 not answered";
        ASSERT_TRUE(m_lumidor.SetClickAction(clickAction)) << "WM_USER+101 not answered";
        s_target->ClearEvents();
    }

    // What Windows does when a device comes or goes.
    void AnnounceDeviceChange() {
        DeviceChangeSearch search{m_lumidor.Pid(), 0};
        EnumWindows(SendDeviceChange, reinterpret_cast<LPARAM>(&search));
        ASSERT_GT(search.sent, 0) << "no window of the program answered WM_DEVICECHANGE";
    }

    // The program has searched the box again (successful or not).
    bool WaitForOpenCalls(LONG count, double timeoutMs = kReopenDelayMs + kArrivalTimeoutMs) {
        return PumpUntil([&] { return s_box->State().openCalls >= count; }, timeoutMs);
    }

    std::vector<UINT> EventMessages() const { return Messages(s_target->Events()); }

    // Presses the switches, holds them for a while, releases them and waits
    // until the release has been read.
    void PressAndHold(unsigned switches) {
        s_box->Press(switches);
        ASSERT_TRUE(s_box->WaitForReads(kHeldPasses)) << "the program does not poll the box";
        s_box->Press(0);
        ASSERT_TRUE(s_box->WaitForReads(2));
    }

    static TargetWindow* s_target;
    static SimulatedBox* s_box;
    static bool s_boxCreated;
    static std::wstring s_path;
    static DesignLibrary* s_library;
    LumidorProcess m_lumidor;
};

TargetWindow* SwitchE2E::s_target = nullptr;
SimulatedBox* SwitchE2E::s_box = nullptr;
bool SwitchE2E::s_boxCreated = false;
std::wstring SwitchE2E::s_path;
DesignLibrary* SwitchE2E::s_library = nullptr;

// ---------------------------------------------------------------------------
// Each switch requests its click at the pointer, once per press.

struct SwitchCase {
    const char* name;
    unsigned switches;
    int currentAction;
    std::vector<UINT> first;   // what the target receives for the first press
    std::vector<UINT> second;  // and for the second one; the same when empty
};

class SwitchClick : public SwitchE2E, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchClick, EachPressClicksOnceAtThePointerHoweverLongItIsHeld) {
    const SwitchCase& c = GetParam();
    s_box->Plug();
    StartLumidor({}, c.currentAction);
    MovePointer(kSpot);
    PumpFor(50);
    s_target->ClearEvents();

    std::vector<UINT> expected;
    for (int press = 0; press < 2; ++press) {
        PressAndHold(c.switches);
        const std::vector<UINT>& more = press == 1 && !c.second.empty() ? c.second : c.first;
        expected.insert(expected.end(), more.begin(), more.end());
        s_target->WaitForEvents(expected.size(), kArrivalTimeoutMs);
        ASSERT_TRUE(s_box->WaitForReads(kHeldPasses));  // nothing more comes
        EXPECT_EQ(Names(EventMessages()), Names(expected)) << "after press " << press + 1;
    }
    for (const ButtonEvent& e : s_target->Events()) {
        EXPECT_EQ(e.screen.x, kSpot.x);
        EXPECT_EQ(e.screen.y, kSpot.y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchClick,
    ::testing::Values(
        SwitchCase{"Left", kBitLeft, ClickActionNone, {WM_LBUTTONDOWN, WM_LBUTTONUP}, {}},
        SwitchCase{"Middle", kBitMiddle, ClickActionNone, {WM_MBUTTONDOWN, WM_MBUTTONUP}, {}},
        SwitchCase{"Right", kBitRight, ClickActionNone, {WM_RBUTTONDOWN, WM_RBUTTONUP}, {}},
        SwitchCase{"Double", kBitDouble, ClickActionNone,
                   {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {}},
        // The first press takes hold, the second lets go.
        SwitchCase{"Drag", kBitDrag, ClickActionNone, {WM_LBUTTONDOWN}, {WM_LBUTTONUP}},
        SwitchCase{"CurrentActionRight", kBitCurrent, ClickActionRight, {WM_RBUTTONDOWN, WM_RBUTTONUP}, {}},
        SwitchCase{"CurrentActionNone", kBitCurrent, ClickActionNone, {}, {}},
        SwitchCase{"NoRequestSwitch", kBitNoRequest, ClickActionLeft, {}, {}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchE2E, LeftAndRightInOnePassClickLeftFirst) {
    s_box->Plug();
    StartLumidor({}, ClickActionNone);
    MovePointer(kSpot);
    PumpFor(50);
    s_target->ClearEvents();
    PressAndHold(kBitLeft | kBitRight);
    s_target->WaitForEvents(4, kArrivalTimeoutMs);
    EXPECT_EQ(Names(EventMessages()), Names({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

// ---------------------------------------------------------------------------
// A held switch counts like a held mouse button.

TEST_F(SwitchE2E, HeldSwitchSuppressesTheHoverPictureOfAMenuButton) {
    ASSERT_TRUE(s_library->IsOpen()) << "cannot open " << Narrow(ResourceLibraryBeside(FindLumidorExe()));
    // Clicks of earlier tests may have raised the topmost target above the
    // frame; this test looks at the screen and needs no target.
    ShowWindow(s_target->Handle(), SW_HIDE);
    s_box->Plug();
    StartLumidor({}, ClickActionNone);
    HWND menu = FindMenuWindow(m_lumidor.Window());
    ASSERT_NE(menu, nullptr);
    const RECT button = ClientRectOnScreen(MenuButtonWindow(menu, kButtonR));
    const std::vector<std::wstring> maus{L"Maus"};
    PictureMatch m;
    // The button drawn whole in this state: a different picture differs by
    // 8 and more per colour channel, the program's own scaling by less than 3.
    auto shows = [&](wchar_t state) {
        m = s_library->Identify(CaptureScreen(button), maus);
        return m.button == kButtonR && m.state == state && m.difference < 3.0;
    };
    const bool drawn = PumpUntil([&] { return shows(kNormal); }, kArrivalTimeoutMs);
    HWND atButton = WindowFromPoint(CentreOf(button));
    ASSERT_TRUE(drawn) << "at start: " << m.Describe() << "; the window there is "
                       << (atButton == MenuButtonWindow(menu, kButtonR) ? "the button" : "another one")
                       << (atButton == s_target->Handle() ? " (the target)" : "");

    s_box->Press(kBitNoRequest);
    ASSERT_TRUE(s_box->WaitForReads(2));
    POINT centre = CentreOf(button);
    MovePointer(centre);
    ASSERT_TRUE(s_box->WaitForReads(kHeldPasses));
    EXPECT_TRUE(shows(kNormal)) << "while a switch is held: " << m.Describe();

    s_box->Press(0);
    ASSERT_TRUE(s_box->WaitForReads(2));
    centre.x += 1;
    MovePointer(centre);
    EXPECT_TRUE(PumpUntil([&] { return shows(kHover); }, kArrivalTimeoutMs)) << "after the release: " << m.Describe();
}

// A drag whose mouse button is let go by someone else: the engine gives it
// up, unless a switch is held.
struct DragCase {
    const char* name;
    bool switchHeld;
    UINT engineNext;  // what the next drag request sends
};

class SwitchDrag : public SwitchE2E, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SwitchDrag, HeldSwitchKeepsTheDragWhenTheButtonIsLetGo) {
    const DragCase& c = GetParam();
    s_box->Plug();
    StartLumidor({}, ClickActionNone);
    MovePointer(kSpot);
    PumpFor(50);
    s_target->ClearEvents();
    PressAndHold(kBitDrag);
    ASSERT_TRUE(s_target->WaitForEvents(1, kArrivalTimeoutMs));

    const unsigned held = c.switchHeld ? kBitNoRequest : 0;
    s_box->Press(held);
    ASSERT_TRUE(s_box->WaitForReads(2));
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &up, sizeof up);
    ASSERT_TRUE(s_target->WaitForEvents(2, kArrivalTimeoutMs));
    // The engine looks at the buttons every 10 ms.
    ASSERT_TRUE(s_box->WaitForReads(kHeldPasses));

    s_box->Press(held | kBitDrag);
    ASSERT_TRUE(s_target->WaitForEvents(3, kArrivalTimeoutMs));
    s_box->Press(0);
    ASSERT_TRUE(s_box->WaitForReads(2));
    EXPECT_EQ(Names(EventMessages()), Names({WM_LBUTTONDOWN, WM_LBUTTONUP, c.engineNext}));
}

INSTANTIATE_TEST_SUITE_P(Drag, SwitchDrag,
                         ::testing::Values(DragCase{"SwitchHeld", true, WM_LBUTTONUP},
                                           DragCase{"NothingHeld", false, WM_LBUTTONDOWN}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Finding the box.

TEST_F(SwitchE2E, SwitchBoxOnlyStopsDwellClicksUntilTheBoxIsGone) {
    s_box->Plug();
    StartLumidor({{L"COMMON", L"bOnlyTorvex", L"1"}}, ClickActionLeft, kDwellMs);
    MovePointer(kSpot);
    // Many dwell times of rest: nothing.
    ASSERT_TRUE(s_box->WaitForReads(4 * kDwellMs / 20 + kHeldPasses));
    EXPECT_TRUE(s_target->Events().empty()) << Describe(s_target->Events());
    // The switches still click.
    PressAndHold(kBitLeft);
    ASSERT_TRUE(s_target->WaitForEvents(2, kArrivalTimeoutMs));
    EXPECT_EQ(Names(EventMessages()), Names({WM_LBUTTONDOWN, WM_LBUTTONUP}));

    const LONG searches = s_box->State().openCalls;
    s_box->Unplug();
    AnnounceDeviceChange();
    ASSERT_TRUE(WaitForOpenCalls(searches + 1)) << "no new search after the device change";
    s_target->ClearEvents();
    MovePointer(kOtherSpot);
    ASSERT_TRUE(s_target->WaitForEvents(2, kDwellMs + kArrivalTimeoutMs)) << "no dwell click";
    const std::vector<UINT> dwell = EventMessages();
    EXPECT_EQ(dwell[0], static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(dwell[1], static_cast<UINT>(WM_LBUTTONUP));
}

// The open configuration sheet looks at the box every 500 ms: dwell
// clicks come back as soon as it sees the box gone, not only when the box
// is searched again. No device change is announced, so no new search comes.
TEST_F(SwitchE2E, SwitchBoxOnlyWithTheSheetOpenDwellsAgainOnceTheSheetSeesTheBoxGone) {
    s_box->Plug();
    StartLumidor({{L"COMMON", L"bOnlyTorvex", L"1"}}, ClickActionLeft, kDwellMs);
    // Past the start's second opening, which would find the box gone itself.
    ASSERT_TRUE(WaitForOpenCalls(2)) << "opened " << s_box->State().opens << " times";
    const LONG searches = s_box->State().openCalls;

    ASSERT_TRUE(m_lumidor.Post(WM_COMMAND, protocol::kCmdOpenConfiguration, 0));
    const HWND sheet = WaitForConfigurationSheet(m_lumidor.Pid(), kArrivalTimeoutMs);
    ASSERT_NE(sheet, nullptr) << "no configuration sheet";
    HWND page = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            return page != nullptr && GetDlgItem(page, IDC_DWELL_BAR) != nullptr;
        },
        kArrivalTimeoutMs))
        << "the general page is not shown";
    ASSERT_EQ(SendMessageW(GetDlgItem(sheet, IDC_DWELL_IN_SETUP), BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_EQ(SendMessageW(GetDlgItem(page, IDC_ONLY_SWITCH_BOX), BM_GETCHECK, 0, 0), BST_CHECKED);
    const HWND dwellBar = GetDlgItem(page, IDC_DWELL_BAR);
    EXPECT_FALSE(IsWindowEnabled(dwellBar)) << "dwell controls enabled with the box present";

    s_target->ClearEvents();
    MovePointer(kSpot);
    // Many dwell times of rest, several of the sheet's checks: nothing.
    ASSERT_TRUE(s_box->WaitForReads(4 * kDwellMs / 20 + kHeldPasses));
    EXPECT_TRUE(s_target->Events().empty()) << Describe(s_target->Events());
    EXPECT_FALSE(IsWindowEnabled(dwellBar));

    s_box->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(dwellBar) != FALSE; }, kArrivalTimeoutMs))
        << "the sheet did not notice the box was gone";
    EXPECT_TRUE(s_target->Events().empty()) << Describe(s_target->Events());
    MovePointer(kOtherSpot);
    ASSERT_TRUE(s_target->WaitForEvents(2, kDwellMs + kArrivalTimeoutMs)) << "no dwell click";
    const std::vector<UINT> dwell = EventMessages();
    EXPECT_EQ(dwell[0], static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(dwell[1], static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(s_box->State().openCalls, searches) << "the box was searched again";
    EXPECT_EQ(ConfigurationSheets(m_lumidor.Pid()), std::vector<HWND>{sheet}) << "the sheet closed";
    EXPECT_TRUE(CloseConfigurationSheet(sheet)) << "the sheet does not close";
}

struct StrangerCase {
    const char* name;
    LONG port0;
    LONG productId;
};

class SwitchStranger : public SwitchE2E, public ::testing::WithParamInterface<StrangerCase> {};

TEST_P(SwitchStranger, OtherIoWarriorIsNeitherPolledNorTurnsDwellOff) {
    const StrangerCase& c = GetParam();
    s_box->Plug(c.port0, c.productId);
    s_box->Press(kBitRight);
    StartLumidor({{L"COMMON", L"bOnlyTorvex", L"1"}}, ClickActionLeft, kDwellMs);
    EXPECT_GE(s_box->State().openCalls, 1) << "the program did not look for the box";
    EXPECT_EQ(s_box->State().writes, 0) << "the stranger's pins were set";
    MovePointer(kSpot);
    // The dwell clicks left; the pressed right switch requests nothing.
    ASSERT_TRUE(s_target->WaitForEvents(2, kDwellMs + kArrivalTimeoutMs)) << "no dwell click";
    PumpFor(4 * kDwellMs);
    for (UINT m : EventMessages()) EXPECT_TRUE(m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) << MessageName(m);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SwitchStranger,
    ::testing::Values(StrangerCase{"OtherIdentificationBits", 0xF9, sim::kSwitchBoxProductId},
                      StrangerCase{"OtherProduct", sim::kSwitchBoxPort0, 0x1500}),
    [](const ::testing::TestParamInfo<StrangerCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchE2E, UnpluggedBoxReleasesTheSwitchesAndIsOpenedAgain1500MsAfterPlugging) {
    s_box->Plug();
    StartLumidor({}, ClickActionNone);
    MovePointer(kSpot);
    // At start the box is opened, and once more when its first count of
    // interfaces (1, not 0) has come due.
    ASSERT_TRUE(WaitForOpenCalls(2)) << "opened " << s_box->State().opens << " times";
    const sim::State& s = s_box->State();
    EXPECT_EQ(s.lastWriteLength, 3);
    EXPECT_EQ(s.lastWriteInterface, 0);
    EXPECT_EQ((std::vector<LONG>{s.lastWrite[0], s.lastWrite[1], s.lastWrite[2]}),
              (std::vector<LONG>{0x00, 0xFF, 0xFF}));
    PumpFor(50);
    s_target->ClearEvents();

    // Pulled out with the left switch held: nothing is pressed any more.
    s_box->Unplug();
    s_box->Press(kBitLeft);
    const LONG searches = s.openCalls;
    AnnounceDeviceChange();
    ASSERT_TRUE(WaitForOpenCalls(searches + 1));
    PumpFor(4 * 20 * kHeldPasses);
    EXPECT_TRUE(s_target->Events().empty()) << Describe(s_target->Events());

    s_box->Plug();
    const LONG opens = s.opens;
    LARGE_INTEGER announced;
    QueryPerformanceCounter(&announced);
    AnnounceDeviceChange();
    EXPECT_EQ(s.opens, opens) << "opened at once instead of after 1.5 s";
    ASSERT_TRUE(WaitForOpenCalls(s.openCalls + 1));
    EXPECT_EQ(s.opens, opens + 1);
    EXPECT_GE(QpcMs(s.lastOpenTime) - QpcMs(announced.QuadPart), kReopenDelayMs);
    PressAndHold(kBitLeft);
    ASSERT_TRUE(s_target->WaitForEvents(2, kArrivalTimeoutMs));
    EXPECT_EQ(Names(EventMessages()), Names({WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(SwitchE2E, ShutDownStopsThePollingBeforeTheBoxIsClosed) {
    s_box->Plug();
    StartLumidor({}, ClickActionNone);
    s_box->Press(kBitNoRequest);
    ASSERT_TRUE(s_box->WaitForReads(kHeldPasses));
    LRESULT answer = 0;
    ASSERT_TRUE(m_lumidor.EndSession(10000, &answer)) << "the program did not end";
    const sim::State& s = s_box->State();
    EXPECT_GE(s.closes, 1) << "the box was not closed";
    EXPECT_EQ(s.readsWhileClosed, 0) << "read after it was closed";
}

TEST_F(SwitchE2E, WithoutTheLibraryTheProgramRunsWithDwellClicksOnly) {
    UseStandInLibrary(false);
    s_box->Plug();
    StartLumidor({{L"COMMON", L"bOnlyTorvex", L"1"}}, ClickActionLeft, kDwellMs);
    MovePointer(kSpot);
    ASSERT_TRUE(s_target->WaitForEvents(2, kDwellMs + kArrivalTimeoutMs)) << "no dwell click";
    EXPECT_EQ(s_box->State().openCalls, 0);
}

}  // namespace
