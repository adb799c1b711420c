// End-to-end tests of the click-selection menu of the real Lumidor.exe
// under Windows (Wine here): where the buttons are in each layout, which
// picture the screen shows on each of them, choosing an action by resting
// on its button, the key action buttons, the view modes with the dynamic
// pop-up, and the frame kept on the screen. Settings other than the
// defaults are given to Lumidor the way a user's earlier run leaves them:
// in SETTINGS2.DAT, written before the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ClickActions.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/MenuHarness.h"

using namespace lumidor_test;

namespace {

constexpr int kDwellMs = 300;
// Long enough that no dwell on a button fires while a test looks at it.
constexpr int kNoDwellMs = 5000;
constexpr double kArrivalTimeoutMs = kDwellMs + 3000.0;
constexpr double kQuietMs = 4.0 * kDwellMs;
// The dynamic pop-up is polled every 100 ms.
constexpr double kPopupTimeoutMs = 1500;
constexpr double kPopupQuietMs = 600;
// Longest wait for a layout or picture to be drawn as expected.
constexpr double kSettleMs = 5000;

// Mean difference per colour channel below which a screen region shows a
// library picture (see MenuE2E::Is).
constexpr double kSamePictureBound = 3.0;

constexpr uint32_t kMenuBackColour = 0xC6C6C5;  // RGB(198, 198, 197)

// Away from the frame at the top left and from every screen edge.
constexpr POINT kParking{640, 720};
constexpr POINT kSpots[] = {{500, 400}, {760, 460}, {600, 580}, {860, 340}};

const std::vector<std::wstring> kMaus{L"Maus"};
const std::vector<std::wstring> kAllDesigns(std::begin(kDesignNames), std::end(kDesignNames));

// The window a click at this point would reach, for failure messages.
std::string DescribeWindowAt(POINT p) {
    HWND w = WindowFromPoint(p);
    if (!w) return "no window";
    wchar_t cls[64] = {}, title[64] = {};
    GetClassNameW(w, cls, 64);
    GetWindowTextW(w, title, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    return "class \"" + Narrow(cls) + "\" title \"" + Narrow(title) + "\" of process " + std::to_string(pid) +
           (pid == GetCurrentProcessId() ? " (this test)" : "");
}

int ScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int ScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

std::vector<UINT> Messages(const std::vector<ButtonEvent>& events) {
    std::vector<UINT> messages;
    for (const ButtonEvent& e : events) messages.push_back(e.message);
    return messages;
}

bool SamePoint(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

Setting Common(const wchar_t* key, const std::wstring& value) {
    return {L"COMMON", key, value};
}
Setting Common(const wchar_t* key, int value) {
    return Common(key, std::to_wstring(value));
}
Setting Keys(const wchar_t* key, int value) {
    return {L"KEYS", key, std::to_wstring(value)};
}

// A button's place in the menu's client area.
struct Place {
    int button;
    int x;
    int y;
};

// What the menu must look like: the visible buttons at their places, all
// others hidden, every picture of one size, and the menu's client size.
struct ExpectedMenu {
    int picture;
    std::vector<Place> places;
    int width;
    int height;
};

std::string PlacesText(const std::vector<Place>& places) {
    std::string text;
    for (const Place& p : places)
        text += std::string(ButtonName(p.button)) + "@(" + std::to_string(p.x) + "," +
                std::to_string(p.y) + ") ";
    return text;
}

// The column of the default buttons (L, LL, LLL, M, R, A, SETUP) for a
// picture size s: one slot after another, 6 pixels more before the first
// key action and again before SETUP.
ExpectedMenu DefaultColumn(int s) {
    return {s,
            {{kButtonL, 2, 2},
             {kButtonLL, 2, 2 + s},
             {kButtonLLL, 2, 2 + 2 * s},
             {kButtonM, 2, 2 + 3 * s},
             {kButtonR, 2, 2 + 4 * s},
             {kButtonA, 2, 8 + 5 * s},
             {kButtonSetup, 2, 14 + 6 * s}},
            s + 4,
            16 + 7 * s};
}

class MenuE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_target = new TargetWindow;
        s_target->Create();
        s_library = new DesignLibrary;
        s_library->Open(ResourceLibraryBeside(FindLumidorExe()));
    }

    static void TearDownTestSuite() {
        delete s_library;
        s_library = nullptr;
        delete s_target;
        s_target = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_target->Handle(), nullptr) << "could not create the target window";
        ASSERT_TRUE(s_library->IsOpen())
            << "cannot open " << Narrow(ResourceLibraryBeside(FindLumidorExe()));
        ReleaseHeldButtons();
        MovePointer(kParking);
        RemoveSettingsFiles();
    }

    void TearDown() override {
        m_keys.Stop();
        m_lumidor.Stop();
        ReleaseHeldButtons();
        ReleaseModifierKeys();
        RemoveSettingsFiles();
        s_target->ClearEvents();
    }

    // Writes the settings file (with no settings: no file, the defaults),
    // starts Lumidor with the pointer parked, and sets the dwell time.
    void StartLumidor(const std::vector<Setting>& settings = {}, int dwellMs = kDwellMs,
                      bool frameShown = true) {
        if (!settings.empty()) {
            ASSERT_TRUE(WriteSettingsFile(settings)) << "cannot write " << Narrow(SettingsFilePath());
        }
        std::string error;
        ASSERT_TRUE(m_lumidor.Start(FindLumidorExe(), &error, frameShown)) << error;
        ASSERT_TRUE(m_lumidor.SetDwellTime(dwellMs)) << "WM_USER+103 not answered";
        m_menu = FindMenuWindow(m_lumidor.Window());
        ASSERT_NE(m_menu, nullptr) << "no menu window with the button 1001 in the main window";
        s_target->ClearEvents();
    }

    static void ReleaseModifierKeys() {
        for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
            if (GetAsyncKeyState(vk) & 0x8000) keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        }
    }

    const std::vector<ButtonEvent>& Events() const { return s_target->Events(); }
    bool WaitForEvents(size_t n, double timeoutMs = kArrivalTimeoutMs) {
        return s_target->WaitForEvents(n, timeoutMs);
    }

    // The program's dwell bar beside the pointer at p (5 pixels to its left,
    // across its height), shown once a dwell there has run half its time.
    bool WaitForDwellBarBeside(POINT p, double timeoutMs) const {
        const DWORD pid = m_lumidor.Pid();
        return PumpUntil(
            [&] {
                for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(h, &owner);
                    RECT rc{};
                    if (owner == pid && IsWindowVisible(h) && GetWindowRect(h, &rc) && rc.right == p.x - 5 &&
                        rc.top <= p.y && p.y < rc.bottom)
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    bool FrameVisible() const { return IsWindowVisible(m_lumidor.Window()) != FALSE; }
    bool WaitForFrame(bool visible, double timeoutMs) {
        return PumpUntil([&] { return FrameVisible() == visible; }, timeoutMs);
    }

    HWND Button(int button) const { return MenuButtonWindow(m_menu, button); }
    RECT ButtonOnScreen(int button) const { return ClientRectOnScreen(Button(button)); }
    POINT ButtonCentre(int button) const { return CentreOf(ButtonOnScreen(button)); }

    // The library picture the screen shows on the button.
    PictureMatch Shown(int button, const std::vector<std::wstring>& designs = kMaus) const {
        return s_library->Identify(CaptureScreen(ButtonOnScreen(button)), designs);
    }

    // The picture drawn whole at the button's size: what the program draws
    // differs from the test's own scaling by a fraction of a colour step on
    // average, a different picture by 8 and more.
    static bool Is(const PictureMatch& m, int button, wchar_t state, const wchar_t* design = L"Maus") {
        return m.button == button && m.state == state && m.design == design &&
               m.difference < kSamePictureBound;
    }

    // Waits until the button shows its picture in that state; false with
    // the last look in *last when it does not within the time.
    bool WaitForPicture(int button, wchar_t state, double timeoutMs, PictureMatch* last = nullptr) {
        PictureMatch m;
        bool ok = PumpUntil(
            [&] {
                m = Shown(button);
                return Is(m, button, state);
            },
            timeoutMs);
        if (last) *last = m;
        return ok;
    }

    // Rests on a menu button until its dwell has selected it (drawn pressed).
    void SelectByDwell(int button) {
        MovePointer(ButtonCentre(button));
        PictureMatch last;
        ASSERT_TRUE(WaitForPicture(button, kPressed, kArrivalTimeoutMs, &last))
            << "after resting on " << ButtonName(button) << " it shows " << last.Describe();
    }

    // Whether every visible button shows its own picture, in the given
    // state or else normal.
    bool PicturesAre(const std::map<int, wchar_t>& states, const std::vector<std::wstring>& designs,
                     const wchar_t* design) const {
        for (int b = 0; b < kMenuButtons; ++b) {
            if (!IsWindowVisible(Button(b))) continue;
            auto it = states.find(b);
            const wchar_t state = it == states.end() ? wchar_t(kNormal) : it->second;
            if (!Is(Shown(b, designs), b, state, design)) return false;
        }
        return true;
    }

    // Whether the buttons are in their places and the menu fills the frame.
    bool MenuIs(const ExpectedMenu& want) const {
        for (int b = 0; b < kMenuButtons; ++b) {
            HWND button = Button(b);
            auto place = std::find_if(want.places.begin(), want.places.end(),
                                      [&](const Place& p) { return p.button == b; });
            if (place == want.places.end()) {
                if (IsWindowVisible(button)) return false;
                continue;
            }
            const RECT r = RectInParent(button);
            if (!IsWindowVisible(button) || r.left != place->x || r.top != place->y) return false;
        }
        RECT frameClient{};
        GetClientRect(m_lumidor.Window(), &frameClient);
        return frameClient.right == want.width && frameClient.bottom == want.height;
    }

    // Every visible button shows its own picture, in the given state or
    // else normal. A change of layout or state is drawn by the program's
    // own messages, which a loaded machine may deliver late: the check
    // waits for the expected look and then reports what is shown.
    void ExpectPictures(const std::map<int, wchar_t>& states = {},
                        const std::vector<std::wstring>& designs = kMaus,
                        const wchar_t* design = L"Maus") {
        PumpUntil([&] { return PicturesAre(states, designs, design); }, kSettleMs);
        for (int b = 0; b < kMenuButtons; ++b) {
            if (!IsWindowVisible(Button(b))) continue;
            auto it = states.find(b);
            const wchar_t state = it == states.end() ? wchar_t(kNormal) : it->second;
            const PictureMatch m = Shown(b, designs);
            EXPECT_TRUE(Is(m, b, state, design))
                << ButtonName(b) << " should show " << Narrow(design) << " " << ButtonName(b) << " "
                << StateName(state) << " but shows " << m.Describe();
        }
    }

    // The buttons in their places, the menu at (0, 0) filling the frame's
    // client area, and each visible button showing its own picture (normal
    // unless states says otherwise).
    void ExpectMenu(const ExpectedMenu& want, const std::map<int, wchar_t>& states = {}) {
        SCOPED_TRACE("expected " + PlacesText(want.places));
        PumpUntil([&] { return MenuIs(want) && PicturesAre(states, kMaus, L"Maus"); }, kSettleMs);
        for (int b = 0; b < kMenuButtons; ++b) {
            HWND button = Button(b);
            ASSERT_NE(button, nullptr) << "no control " << kMenuButtonIds[b];
            auto place = std::find_if(want.places.begin(), want.places.end(),
                                      [&](const Place& p) { return p.button == b; });
            if (place == want.places.end()) {
                EXPECT_FALSE(IsWindowVisible(button)) << ButtonName(b) << " should be hidden";
                continue;
            }
            EXPECT_TRUE(IsWindowVisible(button)) << ButtonName(b) << " should be shown";
            const RECT r = RectInParent(button);
            EXPECT_EQ(DescribeRect(r),
                      DescribeRect({place->x, place->y, place->x + want.picture,
                                    place->y + want.picture}))
                << ButtonName(b);
        }
        EXPECT_EQ(DescribeRect(RectInParent(m_menu)), DescribeRect({0, 0, want.width, want.height}))
            << "menu window in the frame";
        RECT frameClient{};
        GetClientRect(m_lumidor.Window(), &frameClient);
        EXPECT_EQ(DescribeRect(frameClient), DescribeRect({0, 0, want.width, want.height}))
            << "frame client area";
        ExpectPictures(states);
    }

    static TargetWindow* s_target;
    static DesignLibrary* s_library;
    LumidorProcess m_lumidor;
    HWND m_menu = nullptr;
    KeyRecorder m_keys;
};

TargetWindow* MenuE2E::s_target = nullptr;
DesignLibrary* MenuE2E::s_library = nullptr;

// ---------------------------------------------------------------------------
// Without a settings file: the defaults.

TEST_F(MenuE2E, DefaultMenuIsAColumnAtTheSavedPlaceWithEveryPictureDrawn) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    EXPECT_TRUE(FrameVisible());
    EXPECT_TRUE(GetWindowLongPtrW(m_lumidor.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    const RECT frame = WindowRectOf(m_lumidor.Window());
    EXPECT_EQ(frame.left, 34);
    EXPECT_EQ(frame.top, 28);

    ASSERT_NO_FATAL_FAILURE(ExpectMenu(DefaultColumn(60)));
    // Literally, the positions a user sees with 60-pixel pictures.
    EXPECT_EQ(RectInParent(Button(kButtonA)).top, 308);
    EXPECT_EQ(RectInParent(Button(kButtonSetup)).top, 374);

    // The menu's own background shows in the gap between R and A and in
    // the margin left of the column.
    const RECT menu = ClientRectOnScreen(m_menu);
    const Image gap = CaptureScreen({menu.left + 2, menu.top + 303, menu.left + 62, menu.top + 307});
    EXPECT_EQ(CountColour(gap, kMenuBackColour), gap.pixels.size()) << "gap between R and A";
    const Image margin = CaptureScreen({menu.left, menu.top, menu.left + 2, menu.bottom});
    EXPECT_EQ(CountColour(margin, kMenuBackColour), margin.pixels.size()) << "left margin";
}

struct SelectCase {
    const char* name;
    int button;
    std::vector<UINT> messages;  // what the next dwell outside delivers
};

void PrintTo(const SelectCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuSelect : public MenuE2E, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(MenuSelect, RestingOnAnActionButtonDrawsItPressedAndTheNextDwellPerformsIt) {
    const SelectCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(c.button));
    // A dwell over the menu clicks only the button.
    EXPECT_TRUE(Events().empty()) << Describe(Events());
    ExpectPictures({{c.button, kPressed}});

    const POINT spot = kSpots[0];
    MovePointer(spot);
    ASSERT_TRUE(WaitForEvents(c.messages.size())) << Describe(Events());
    PumpFor(kQuietMs);
    EXPECT_EQ(Messages(Events()), c.messages) << Describe(Events());
    for (const ButtonEvent& e : Events())
        EXPECT_TRUE(SamePoint(e.screen, spot)) << Describe(Events());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuSelect,
    ::testing::Values(
        SelectCase{"L", kButtonL, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        SelectCase{"LL", kButtonLL, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        SelectCase{"LLL", kButtonLLL, {WM_LBUTTONDOWN}},
        SelectCase{"M", kButtonM, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
        SelectCase{"R", kButtonR, {WM_RBUTTONDOWN, WM_RBUTTONUP}}),
    [](const ::testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

TEST_F(MenuE2E, RestingOnTheCurrentActionButtonAgainPausesClicking) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonR));
    MovePointer(kSpots[0]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    // Still selected after the click, while the pointer is elsewhere.
    ExpectPictures({{kButtonR, kPressed}});

    MovePointer(ButtonCentre(kButtonR));
    PictureMatch last;
    // Paused: R is no longer pressed, only lit by the pointer on it.
    ASSERT_TRUE(WaitForPicture(kButtonR, kHover, kArrivalTimeoutMs, &last)) << last.Describe();

    MovePointer(kSpots[1]);
    PumpFor(kQuietMs);
    EXPECT_EQ(Messages(Events()), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}))
        << "a click after pausing: " << Describe(Events());
    ExpectPictures();

    // Another action selected from the paused state draws only it pressed.
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonM));
    MovePointer(kParking);
    PumpFor(50);
    ExpectPictures({{kButtonM, kPressed}});
}

TEST_F(MenuE2E, ChoosingAnotherActionReleasesThePreviousButton) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonL));
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonM));
    MovePointer(kParking);
    PumpFor(50);
    ExpectPictures({{kButtonM, kPressed}});
    // A change from outside (another program, the after-click rules) draws
    // the same way.
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionDouble));
    PumpFor(50);
    ExpectPictures({{kButtonLL, kPressed}});
}

// The hover picture comes with the pointer, not with a dwell: it shows
// while the dwell on the button is still running. It goes with the pointer,
// polled every 10 ms: when a dwell at the parking spot has clicked (30
// ticks of that watch later, on the program's own timers), the button
// shows its normal picture again.
TEST_F(MenuE2E, HoverPictureComesWithThePointerAndGoesBeforeTheNextDwellClick) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({}, kNoDwellMs));
    size_t clicks = 0;
    for (int b : {kButtonL, kButtonLL, kButtonLLL, kButtonM, kButtonR, kButtonA, kButtonSetup}) {
        SCOPED_TRACE(ButtonName(b));
        // The clicks at the parking spot come from an action whose button is
        // not the one looked at.
        const int action = b == kButtonM ? ClickActionRight : ClickActionMiddle;
        const int actionButton = b == kButtonM ? kButtonR : kButtonM;
        ASSERT_TRUE(m_lumidor.SetClickAction(action));
        ASSERT_TRUE(m_lumidor.SetDwellTime(kNoDwellMs));
        PictureMatch last;
        MovePointer(ButtonCentre(b));
        ASSERT_TRUE(WaitForPicture(b, kHover, kNoDwellMs / 2.0, &last)) << last.Describe();
        // Only the button under the pointer.
        for (int other : {kButtonL, kButtonR, kButtonSetup}) {
            if (other != b && other != actionButton) {
                EXPECT_TRUE(Is(Shown(other), other, kNormal)) << Shown(other).Describe();
            }
        }
        // The pointer leaves only once the program has seen it rest on the
        // button (its dwell there shows the bar): the hover is drawn at the
        // pointer's first move, within a few milliseconds, and a pointer
        // gone again before the next 10 ms look of the dwell watch would
        // never have left the parking spot for it, so no dwell would follow
        // there.
        ASSERT_TRUE(WaitForDwellBarBeside(ButtonCentre(b), kNoDwellMs)) << "no dwell started on the button";
        // The dwell running on the button keeps its time; the one at the
        // parking spot takes the short one.
        ASSERT_TRUE(m_lumidor.SetDwellTime(kDwellMs));
        MovePointer(kParking);
        clicks += 2;
        ASSERT_TRUE(WaitForEvents(clicks)) << Describe(Events());
        EXPECT_TRUE(Is(Shown(b), b, kNormal)) << "still lit when the next dwell clicked: "
                                                 << Shown(b).Describe();
    }
    PumpFor(kQuietMs);
    EXPECT_EQ(Events().size(), clicks) << Describe(Events());
    for (const ButtonEvent& e : Events())
        EXPECT_TRUE(SamePoint(e.screen, kParking)) << Describe(Events());
}

// Straight from one button to the next: the new one is lit, and the old one
// is back to normal no later than the program's watch has seen the pointer
// elsewhere, well before the dwell on the new one ends.
TEST_F(MenuE2E, PointerGoingStraightToTheNextButtonMovesTheHover) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({}, kNoDwellMs));
    PictureMatch last;
    MovePointer(ButtonCentre(kButtonLL));
    ASSERT_TRUE(WaitForPicture(kButtonLL, kHover, kNoDwellMs / 2.0, &last)) << last.Describe();
    MovePointer(ButtonCentre(kButtonLLL));
    ASSERT_TRUE(WaitForPicture(kButtonLLL, kHover, kNoDwellMs / 2.0, &last)) << last.Describe();
    EXPECT_TRUE(WaitForPicture(kButtonLL, kNormal, kNoDwellMs / 2.0, &last)) << last.Describe();
    EXPECT_TRUE(Events().empty()) << Describe(Events());
}

TEST_F(MenuE2E, KeyActionButtonPressesItsKeyOnceAndDoesNotStayPressed) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    ASSERT_TRUE(m_keys.Start()) << "no low-level keyboard hook";
    const double moved = MovePointer(ButtonCentre(kButtonA));
    ASSERT_TRUE(PumpUntil([&] { return !m_keys.DownTimes(VK_F1).empty(); }, kArrivalTimeoutMs))
        << m_keys.Describe();
    // Staying on the button repeats nothing without bKeyRepeat.
    PumpFor(kQuietMs);
    const std::vector<double> downs = m_keys.DownTimes(VK_F1);
    EXPECT_EQ(downs.size(), 1u) << m_keys.Describe();
    EXPECT_GE(downs.front() - moved, kDwellMs - 1.0);
    EXPECT_TRUE(m_keys.EndsReleased(VK_F1)) << m_keys.Describe();
    for (const KeyStroke& k : m_keys.Strokes())
        EXPECT_TRUE(k.injected) << m_keys.Describe();

    // The latch let go again: A is lit by the pointer, not pressed. (It is
    // drawn pressed only while the key is down, inside one message; under
    // Wine that drawing does not always reach the screen before it is
    // replaced, so the flash itself is not looked for.)
    PictureMatch last;
    EXPECT_TRUE(WaitForPicture(kButtonA, kHover, 500, &last)) << last.Describe();
    MovePointer(kParking);
    EXPECT_TRUE(WaitForPicture(kButtonA, kNormal, 500, &last)) << last.Describe();
    EXPECT_TRUE(Events().empty()) << Describe(Events());
}

TEST_F(MenuE2E, DragButtonBlinksWhileTheDragHoldsTheButton) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonLLL));
    MovePointer(kSpots[0]);
    ASSERT_TRUE(WaitForEvents(1)) << Describe(Events());
    ASSERT_EQ(Events()[0].message, UINT(WM_LBUTTONDOWN)) << Describe(Events());

    // Two looks alternate every half second while the button is held: both
    // are seen within a few blink periods of the program's own timer.
    constexpr double kBlinkMs = 500;
    const RECT drag = ButtonOnScreen(kButtonLLL);
    std::vector<Image> seen;
    auto look = [&] {
        Image now = CaptureScreen(drag);
        if (std::none_of(seen.begin(), seen.end(), [&](const Image& i) { return i.pixels == now.pixels; }))
            seen.push_back(now);
    };
    PumpUntil([&] {
        look();
        return seen.size() >= 2;
    }, 10 * kBlinkMs);
    EXPECT_GE(seen.size(), 2u) << "the drag button does not blink";
    auto looks = [&](double ms) {
        seen.clear();
        const double end = NowMs() + ms;
        while (NowMs() < end) {
            look();
            PumpFor(40);
        }
        return seen;
    };

    // The next dwell lets go; the blinking stops on the pressed picture.
    MovePointer(kSpots[1]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    EXPECT_EQ(Events()[1].message, UINT(WM_LBUTTONUP)) << Describe(Events());
    PictureMatch last;
    EXPECT_TRUE(WaitForPicture(kButtonLLL, kPressed, kSettleMs, &last)) << last.Describe();
    EXPECT_EQ(looks(3 * kBlinkMs).size(), 1u) << "still blinking after the release";
    EXPECT_TRUE(Is(Shown(kButtonLLL), kButtonLLL, kPressed)) << Shown(kButtonLLL).Describe();
}

struct ZoomStep {
    int step;
    int picture;
};

TEST_F(MenuE2E, ZoomMessageLaysTheMenuOutAgainWithThePictureSizeOfTheStep) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor());
    const ZoomStep steps[] = {{7, 120}, {1, 30}, {2, 34}, {3, 40}, {4, 48}, {6, 80}, {5, 60}};
    for (const ZoomStep& z : steps) {
        SCOPED_TRACE("zoom step " + std::to_string(z.step));
        LRESULT answer = 0;
        ASSERT_TRUE(m_lumidor.Send(kMsgSetValue, kValueZoom, z.step, &answer));
        EXPECT_EQ(answer, 1);
        ASSERT_TRUE(WaitForFrame(true, 2000)) << "the frame did not come back";
        PumpFor(50);
        ASSERT_NO_FATAL_FAILURE(ExpectMenu(DefaultColumn(z.picture)));
        const RECT frame = WindowRectOf(m_lumidor.Window());
        EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= ScreenWidth() &&
                    frame.bottom <= ScreenHeight())
            << DescribeRect(frame);
    }
    // The buttons still work at the new size.
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonR));
    MovePointer(kSpots[2]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    EXPECT_EQ(Messages(Events()), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

// ---------------------------------------------------------------------------
// With a settings file.

struct LayoutCase {
    const char* name;
    std::vector<Setting> settings;
    ExpectedMenu menu;
    int widestScreen = 0;  // the zoom fitting of the case needs a screen this narrow
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuLayoutFromSettings : public MenuE2E, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MenuLayoutFromSettings, MenuShowsTheEnabledButtonsInTheLayoutOfTheViewMode) {
    if (GetParam().widestScreen && ScreenWidth() > GetParam().widestScreen)
        GTEST_SKIP() << "the case needs a screen at most " << GetParam().widestScreen << " wide";
    ASSERT_NO_FATAL_FAILURE(StartLumidor(GetParam().settings));
    EXPECT_TRUE(FrameVisible());
    ASSERT_NO_FATAL_FAILURE(ExpectMenu(GetParam().menu));
}

INSTANTIATE_TEST_SUITE_P(
    ViewModes, MenuLayoutFromSettings,
    ::testing::Values(
        LayoutCase{"Row",
                   {Common(L"ViewMode", 1)},
                   {60,
                    {{kButtonL, 2, 2},
                     {kButtonLL, 62, 2},
                     {kButtonLLL, 122, 2},
                     {kButtonM, 182, 2},
                     {kButtonR, 242, 2},
                     {kButtonA, 308, 2},
                     {kButtonSetup, 374, 2}},
                    436,
                    64}},
        LayoutCase{"Column", {Common(L"ViewMode", 2)}, DefaultColumn(60)},
        LayoutCase{"TwoColumns",
                   {Common(L"ViewMode", 3)},
                   {60,
                    {{kButtonL, 2, 2},
                     {kButtonLL, 62, 2},
                     {kButtonLLL, 2, 62},
                     {kButtonM, 62, 62},
                     {kButtonR, 2, 122},
                     {kButtonA, 62, 122},
                     {kButtonSetup, 2, 182}},
                    124,
                    244}},
        // The gap comes before the first key action shown, whichever it is.
        LayoutCase{"RowOfChosenButtons",
                   {Common(L"ViewMode", 1), Common(L"ActionEnabled_1", 0),
                    Common(L"ActionEnabled_4", 0), Common(L"ActionEnabled_6", 0),
                    Common(L"ActionEnabled_8", 1), Common(L"ActionEnabled_10", 1)},
                   {60,
                    {{kButtonLL, 2, 2},
                     {kButtonLLL, 62, 2},
                     {kButtonR, 122, 2},
                     {kButtonC, 188, 2},
                     {kButtonE, 248, 2},
                     {kButtonSetup, 314, 2}},
                    376,
                    64}},
        LayoutCase{"ColumnAtZoomStep3",
                   {Common(L"ViewMode", 2), Common(L"Zoom", 3)},
                   DefaultColumn(40)},
        LayoutCase{"ColumnAtZoomStep7", {Common(L"Zoom", 7)}, DefaultColumn(120)},
        // Eleven buttons at step 7 (123 pixels each with the margin, 1363 in
        // all) do not fit a row on the test display's 1280 pixels; step 6
        // (923) does.
        LayoutCase{"FullRowFittedToTheScreen",
                   {Common(L"ViewMode", 1), Common(L"Zoom", 7), Common(L"ActionEnabled_7", 1),
                    Common(L"ActionEnabled_8", 1), Common(L"ActionEnabled_9", 1),
                    Common(L"ActionEnabled_10", 1)},
                   {80,
                    {{kButtonL, 2, 2},
                     {kButtonLL, 82, 2},
                     {kButtonLLL, 162, 2},
                     {kButtonM, 242, 2},
                     {kButtonR, 322, 2},
                     {kButtonA, 408, 2},
                     {kButtonB, 488, 2},
                     {kButtonC, 568, 2},
                     {kButtonD, 648, 2},
                     {kButtonE, 728, 2},
                     {kButtonSetup, 814, 2}},
                    896,
                    84},
                   1362}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

class MenuDesign : public MenuE2E, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(MenuDesign, ButtonsShowThePicturesOfTheSavedDesign) {
    const wchar_t* design = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"DesignName", design)}));
    ExpectPictures({}, kAllDesigns, design);
    // Pressed and hover pictures come from the same design.
    ASSERT_TRUE(m_lumidor.SetClickAction(ClickActionMiddle));
    ASSERT_TRUE(m_lumidor.SetDwellTime(kNoDwellMs));
    MovePointer(ButtonCentre(kButtonL));
    PumpUntil([&] { return Is(Shown(kButtonL, kAllDesigns), kButtonL, kHover, design); }, 1000);
    ExpectPictures({{kButtonL, kHover}, {kButtonM, kPressed}}, kAllDesigns, design);
}

INSTANTIATE_TEST_SUITE_P(Designs, MenuDesign,
                         ::testing::Values(L"Standard", L"Maus", L"Punkte", L"Kontrast"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             return Narrow(info.param);
                         });

TEST_F(MenuE2E, RepeatingKeyActionRepeatsExactlyWhileThePointerStaysOnItsButton) {
    constexpr int kInterval = 200;
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Keys(L"bKeyRepeat_1", 1), Keys(L"RepeatInterval_1", kInterval),
                                          Keys(L"bShift_1", 1)}));
    ASSERT_TRUE(m_keys.Start()) << "no low-level keyboard hook";
    const double moved = MovePointer(ButtonCentre(kButtonA));
    ASSERT_TRUE(PumpUntil([&] { return !m_keys.DownTimes(VK_F1).empty(); }, kArrivalTimeoutMs))
        << m_keys.Describe();
    // While it repeats the button stays pressed.
    ASSERT_TRUE(PumpUntil([&] { return m_keys.DownTimes(VK_F1).size() >= 3; }, 20 * kInterval))
        << m_keys.Describe();
    EXPECT_TRUE(Is(Shown(kButtonA), kButtonA, kPressed)) << Shown(kButtonA).Describe();
    ASSERT_TRUE(PumpUntil([&] { return m_keys.DownTimes(VK_F1).size() >= 6; }, 20 * kInterval))
        << m_keys.Describe();
    // Never faster than its interval: the first press came no earlier than
    // the dwell after the pointer arrived, and a timer cannot fire more
    // often than its period (late ticks are merged, not caught up).
    const double now = NowMs();
    const size_t whileOn = m_keys.DownTimes(VK_F1).size();
    EXPECT_LE(whileOn, static_cast<size_t>((now - moved - kDwellMs) / kInterval) + 2) << m_keys.Describe();
    // Shift is held down through the repetition.
    EXPECT_FALSE(m_keys.EndsReleased(VK_SHIFT)) << m_keys.Describe();

    MovePointer(kParking);
    PictureMatch last;
    ASSERT_TRUE(WaitForPicture(kButtonA, kNormal, 20 * kInterval, &last)) << last.Describe();
    // The program has seen the pointer leave. A press already on its way may
    // still arrive; after that, nothing for several periods.
    PumpFor(2 * kInterval);
    const double settled = NowMs();
    PumpFor(4 * kInterval);
    EXPECT_TRUE(m_keys.DownTimes(VK_F1, settled).empty()) << "still repeating: " << m_keys.Describe();
    EXPECT_TRUE(m_keys.EndsReleased(VK_F1)) << m_keys.Describe();
    EXPECT_TRUE(m_keys.EndsReleased(VK_SHIFT)) << "Shift still held: " << m_keys.Describe();
    EXPECT_TRUE(Events().empty()) << Describe(Events());
}

TEST_F(MenuE2E, PauseModeShrinksThePausedMenuToTheResumeButton) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"bPauseMode", 1)}));
    // Paused from the start: only the left-click button to resume with.
    ASSERT_NO_FATAL_FAILURE(ExpectMenu({60, {{kButtonL, 2, 2}}, 64, 64}));
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonL));
    MovePointer(kParking);
    PumpFor(100);
    ASSERT_NO_FATAL_FAILURE(ExpectMenu(DefaultColumn(60), {{kButtonL, kPressed}}));

    // Pausing from a full menu keeps the button of the action just left.
    // The middle click at the parking spot shows that the program has seen
    // the pointer leave, so that resting on M again is a new dwell.
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonM));
    // M is drawn pressed as soon as its click arrives; the choice is taken
    // when L is released, and only then has the menu been laid out again
    // and the program asked for a new movement. A pointer that left before
    // that would be taken as resting where it went.
    PictureMatch released;
    ASSERT_TRUE(WaitForPicture(kButtonL, kNormal, kArrivalTimeoutMs, &released)) << released.Describe();
    const size_t before = Events().size();
    MovePointer(kParking);
    ASSERT_TRUE(WaitForEvents(before + 2))
        << Describe(Events()) << "; M shows " << Shown(kButtonM).Describe() << ", L "
        << (IsWindowVisible(Button(kButtonL)) ? Shown(kButtonL).Describe() : std::string("hidden"))
        << ", under the parking spot " << DescribeWindowAt(kParking);
    MovePointer(ButtonCentre(kButtonM));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(Button(kButtonL)); }, kArrivalTimeoutMs))
        << "the menu did not shrink after resting on M again";
    MovePointer(kParking);
    PumpFor(100);
    ASSERT_NO_FATAL_FAILURE(ExpectMenu({60, {{kButtonM, 2, 2}}, 64, 64}));
}

TEST_F(MenuE2E, ViewModeZeroNeverShowsTheFrameAndClicksLeft) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"ViewMode", 0)}, kDwellMs, false));
    EXPECT_FALSE(FrameVisible());
    EXPECT_TRUE(m_lumidor.VisibleWindowRects().empty());
    MovePointer(kSpots[1]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    PumpFor(kQuietMs);
    EXPECT_EQ(Messages(Events()), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << Describe(Events());
    EXPECT_FALSE(FrameVisible());
}

struct EdgeCase {
    const char* name;
    POINT pointer;  // on the edge
    bool column;    // laid out as a column (left, right) or a row (top, bottom)
};

class MenuDynamicView : public MenuE2E {
protected:
    // Start of a frame of this length centred on the pointer along the
    // edge, pushed back onto the screen where it would stick out.
    static int CentredOn(int pointer, int length, int screen) {
        return std::clamp(pointer - length / 2, 0, screen - length);
    }

    // Touches the edge point and checks the frame that pops up there.
    void ExpectPopup(POINT p, bool column) {
        MovePointer(p);
        ASSERT_TRUE(WaitForFrame(true, kPopupTimeoutMs)) << "no pop-up";
        // Placed by the program's own messages after it shows: wait for the
        // place, then report it.
        auto placed = [&] {
            const RECT r = WindowRectOf(m_lumidor.Window());
            if (column)
                return r.top == CentredOn(p.y, r.bottom - r.top, ScreenHeight()) &&
                       (p.x == 0 ? r.left == 0 : r.right == ScreenWidth());
            return r.left == CentredOn(p.x, r.right - r.left, ScreenWidth()) &&
                   (p.y == 0 ? r.top == 0 : r.bottom == ScreenHeight());
        };
        PumpUntil(placed, kSettleMs);
        const RECT frame = WindowRectOf(m_lumidor.Window());
        const int w = frame.right - frame.left;
        const int h = frame.bottom - frame.top;
        SCOPED_TRACE("frame " + DescribeRect(frame));
        if (column) {
            ExpectMenu(DefaultColumn(60));
            EXPECT_EQ(frame.top, CentredOn(p.y, h, ScreenHeight()));
            if (p.x == 0)
                EXPECT_EQ(frame.left, 0);
            else
                EXPECT_EQ(frame.right, ScreenWidth());
        } else {
            ExpectMenu({60,
                        {{kButtonL, 2, 2},
                         {kButtonLL, 62, 2},
                         {kButtonLLL, 122, 2},
                         {kButtonM, 182, 2},
                         {kButtonR, 242, 2},
                         {kButtonA, 308, 2},
                         {kButtonSetup, 374, 2}},
                        436,
                        64});
            EXPECT_EQ(frame.left, CentredOn(p.x, w, ScreenWidth()));
            if (p.y == 0)
                EXPECT_EQ(frame.top, 0);
            else
                EXPECT_EQ(frame.bottom, ScreenHeight());
        }
        EXPECT_TRUE(GetWindowLongPtrW(m_lumidor.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    }

    void ExpectNoPopup(POINT p) {
        MovePointer(p);
        PumpFor(kPopupQuietMs);
        EXPECT_FALSE(FrameVisible()) << "popped up at (" << p.x << "," << p.y << ")";
    }

    void LeaveAndExpectHidden() {
        MovePointer(kParking);
        EXPECT_TRUE(WaitForFrame(false, kPopupTimeoutMs)) << "still shown after the pointer left";
    }
};

TEST_F(MenuDynamicView, FramePopsUpAtEachEnabledEdgeAndHidesWhenThePointerLeaves) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"ViewMode", 4), Common(L"bDynamicViewLeft", 1),
                                          Common(L"bDynamicViewTop", 1),
                                          Common(L"bDynamicViewRight", 1),
                                          Common(L"bDynamicViewBottom", 1)},
                                         kDwellMs, false));
    EXPECT_FALSE(FrameVisible()) << "shown before the pointer touched an edge";
    const int w = ScreenWidth();
    const int h = ScreenHeight();
    const EdgeCase edges[] = {{"left", {0, h / 2}, true},
                              {"top", {w / 2, 0}, false},
                              {"right", {w - 1, h / 3}, true},
                              {"bottom", {w / 3, h - 1}, false},
                              {"left again", {0, 2 * h / 3}, true}};
    for (const EdgeCase& e : edges) {
        SCOPED_TRACE(e.name);
        ASSERT_NO_FATAL_FAILURE(ExpectPopup(e.pointer, e.column));
        // Resting where it popped up clicks nothing and keeps it open.
        PumpFor(kPopupQuietMs);
        EXPECT_TRUE(FrameVisible());
        ASSERT_NO_FATAL_FAILURE(LeaveAndExpectHidden());
    }

    // The popped-up menu is used by dwell like the fixed one.
    ASSERT_NO_FATAL_FAILURE(ExpectPopup({0, h / 2}, true));
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonR));
    ASSERT_NO_FATAL_FAILURE(LeaveAndExpectHidden());
    MovePointer(kSpots[0]);
    ASSERT_TRUE(WaitForEvents(2)) << Describe(Events());
    EXPECT_EQ(Messages(Events()), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(MenuDynamicView, DisabledEdgesAndTheEndZonesOpenNothing) {
    // Default edges: left, top and right; not the bottom.
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"ViewMode", 4)}, kDwellMs, false));
    const int w = ScreenWidth();
    const int h = ScreenHeight();
    const int marginX = w * 9 / 100;  // 9 % of the width, truncated
    const int marginY = h * 9 / 100;
    const struct {
        POINT p;
        const char* what;
    } closed[] = {
        {{w / 2, h - 1}, "bottom edge, not enabled"},
        {{0, marginY}, "left edge exactly on the top margin"},
        {{0, h - marginY}, "left edge exactly on the bottom margin"},
        {{w - 1, marginY}, "right edge exactly on the top margin"},
        {{marginX, 0}, "top edge exactly on the left margin"},
        {{w - marginX, 0}, "top edge exactly on the right margin"},
        {{0, marginY / 2}, "left edge inside the end zone"},
        {{w - marginX / 2, 0}, "top edge inside the end zone"},
        {{1, h / 2}, "one pixel off the left edge"},
    };
    for (const auto& c : closed) {
        SCOPED_TRACE(c.what);
        ExpectNoPopup(c.p);
    }
    // One pixel inside the margin opens.
    ASSERT_NO_FATAL_FAILURE(ExpectPopup({0, marginY + 1}, true));
    ASSERT_NO_FATAL_FAILURE(LeaveAndExpectHidden());
    ASSERT_NO_FATAL_FAILURE(ExpectPopup({w - marginX - 1, 0}, false));
    ASSERT_NO_FATAL_FAILURE(LeaveAndExpectHidden());
}

struct OffScreenCase {
    const char* name;
    int savedX;
    int savedY;
    // Where the frame must end: a coordinate, or kAgainstEdge for against
    // the right or bottom edge of the screen.
    int left;
    int top;
};

constexpr int kAgainstEdge = -9999;

void PrintTo(const OffScreenCase& c, std::ostream* os) {
    *os << c.name << " saved at (" << c.savedX << "," << c.savedY << ")";
}

class MenuOffScreen : public MenuE2E, public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(MenuOffScreen, FrameSavedOffTheScreenComesBackInside) {
    const OffScreenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartLumidor({Common(L"DlgPosX", c.savedX), Common(L"DlgPosY", c.savedY)}));
    ASSERT_TRUE(FrameVisible());
    const RECT frame = WindowRectOf(m_lumidor.Window());
    SCOPED_TRACE("frame " + DescribeRect(frame));
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_LE(frame.right, ScreenWidth());
    EXPECT_LE(frame.bottom, ScreenHeight());
    if (c.left == kAgainstEdge)
        EXPECT_EQ(frame.right, ScreenWidth());
    else
        EXPECT_EQ(frame.left, c.left);
    if (c.top == kAgainstEdge)
        EXPECT_EQ(frame.bottom, ScreenHeight());
    else
        EXPECT_EQ(frame.top, c.top);
    // Drawn where it now is, and usable.
    ExpectPictures();
    ASSERT_NO_FATAL_FAILURE(SelectByDwell(kButtonM));
}

INSTANTIATE_TEST_SUITE_P(
    Places, MenuOffScreen,
    ::testing::Values(OffScreenCase{"BeyondTheRight", 2000, 40, kAgainstEdge, 40},
                      OffScreenCase{"AboveAndLeft", -300, -200, 0, 0},
                      OffScreenCase{"BelowTheBottom", 100, 5000, 100, kAgainstEdge},
                      OffScreenCase{"PartlyOverTheRightEdge", 1250, 300, kAgainstEdge, 300},
                      OffScreenCase{"FarOutside", 2000000000, -2000000000, kAgainstEdge, 0}),
    [](const ::testing::TestParamInfo<OffScreenCase>& info) { return info.param.name; });

}  // namespace
