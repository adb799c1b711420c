// The engine window and the progress bar inside a test process: real
// timers, real SendInput into a window of this process, and recorders in
// place of the system-cursor calls (Wine accepts those but changes nothing
// on screen, so the screen cannot show whether a drag replaced them).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/AppState.h"
#include "engine/AutoClickPreView.h"
#include "engine/ClickControl.h"
#include "framework/GdiObjects.h"
#include "resource.h"
#include "settings/Settings.h"

namespace {

std::vector<DWORD> g_replacedIds;
int g_restoreCalls = 0;

BOOL WINAPI RecordSetSystemCursor(HCURSOR cursor, DWORD id) {
    g_replacedIds.push_back(id);
    ::DestroyIcon(cursor);  // the system would own it
    return TRUE;
}

BOOL WINAPI RecordSystemParametersInfo(UINT action, UINT, PVOID, UINT) {
    if (action == SPI_SETCURSORS) ++g_restoreCalls;
    return TRUE;
}

struct ButtonEvent {
    UINT msg;
    POINT at;
};
std::vector<ButtonEvent> g_events;

struct KeyEvent {
    bool down;
    WPARAM vk;
};
std::vector<KeyEvent> g_keys;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        g_events.push_back({msg, {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}});
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_keys.push_back({true, wp});
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        g_keys.push_back({false, wp});
        return 0;
    default:
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Runs the message loop of this thread until the condition holds or the
// time is up.
template <typename Condition>
bool PumpUntil(Condition done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

size_t CountOf(UINT msg) {
    size_t n = 0;
    for (const auto& e : g_events) n += e.msg == msg;
    return n;
}

constexpr DWORD kExpectedCursorOrder[] = {32650, 32512, 32515, 32649, 32651, 32513, 32648, 32640,
                                          32646, 32643, 32645, 32642, 32644, 32516, 32514};

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_SystemCursorCalls.setSystemCursor = RecordSetSystemCursor;
        g_SystemCursorCalls.systemParametersInfo = RecordSystemParametersInfo;
        g_replacedIds.clear();
        g_restoreCalls = 0;
        g_events.clear();
        g_keys.clear();
        g_Settings.SetDefaults();
        g_Settings.AutoClickTime = 300;
        g_Settings.bClickBeep = 0;
        g_Settings.EffectiveViewMode = 0;
        g_MenuArea = Rect{};
        g_ClickAction = ClickActionDrag;
        g_bStartupPending = false;

        WNDCLASSW wc{};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"EngineTestTarget";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassW(&wc);
        m_target = ::CreateWindowExW(WS_EX_TOPMOST, L"EngineTestTarget", L"engine test target", WS_POPUP | WS_VISIBLE,
                                     100, 100, 600, 400, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_target, nullptr);
        PumpFor(50);
        ::SetCursorPos(300, 300);
        ASSERT_TRUE(g_ClickControl.Create(IDD_ENGINE, nullptr));
    }

    void TearDown() override {
        g_ClickControl.DestroyWindow();
        ::DestroyWindow(m_target);
        // Leave no button held for the next test.
        if (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) PhysicalLeftUp();
        PumpFor(30);
        g_SystemCursorCalls = SystemCursorCalls{};
    }

    static void PhysicalLeftUp() {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        ::SendInput(1, &in, sizeof(in));
    }

    // Moves the pointer out of the tolerance square and lets it rest at p.
    static void RestAt(int x, int y) {
        ::SetCursorPos(x, y);
    }

    HWND m_target = nullptr;
};

TEST_F(EngineWindowTest, DragReplacesEveryCursorAndADwellReleasesAndRestores) {
    RestAt(320, 300);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONDOWN) == 1; }, 3000));
    EXPECT_EQ(g_ClickControl.m_nDragState, DragHolding);
    ASSERT_EQ(g_replacedIds.size(), std::size(kExpectedCursorOrder));
    for (size_t i = 0; i < g_replacedIds.size(); ++i) EXPECT_EQ(g_replacedIds[i], kExpectedCursorOrder[i]) << i;
    const int restoresBefore = g_restoreCalls;

    RestAt(400, 330);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONUP) == 1; }, 3000));
    PumpFor(30);
    EXPECT_EQ(g_ClickControl.m_nDragState, DragIdle);
    EXPECT_EQ(g_restoreCalls, restoresBefore + 1);
    ASSERT_EQ(g_events.back().msg, static_cast<UINT>(WM_LBUTTONUP));
    // The release lands where the pointer rested, in target client pixels.
    EXPECT_EQ(g_events.back().at.x, 300);
    EXPECT_EQ(g_events.back().at.y, 230);
}

TEST_F(EngineWindowTest, PhysicalReleaseEndsTheDragAndRestoresTheCursors) {
    RestAt(320, 300);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONDOWN) == 1; }, 3000));
    const int restoresBefore = g_restoreCalls;
    PhysicalLeftUp();
    ASSERT_TRUE(PumpUntil([] { return g_ClickControl.m_nDragState == DragIdle; }, 1000));
    EXPECT_EQ(g_restoreCalls, restoresBefore + 1);
    // The next dwell starts a new drag rather than releasing.
    RestAt(420, 300);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONDOWN) == 2; }, 3000));
    EXPECT_EQ(g_ClickControl.m_nDragState, DragHolding);
}

// Whatever the system does with the cursor copies of a drag, none of them
// is left behind: taken and destroyed (Windows), reported as set but left
// alive (Wine), or refused.
BOOL WINAPI TakeSystemCursor(HCURSOR cursor, DWORD id) {
    g_replacedIds.push_back(id);
    ::DestroyIcon(cursor);
    return TRUE;
}
BOOL WINAPI LeaveSystemCursor(HCURSOR, DWORD id) {
    g_replacedIds.push_back(id);
    return TRUE;
}
BOOL WINAPI RefuseSystemCursor(HCURSOR, DWORD id) {
    g_replacedIds.push_back(id);
    return FALSE;
}

struct CursorSystem {
    const char* name;
    BOOL(WINAPI* setSystemCursor)(HCURSOR, DWORD);
};

void PrintTo(const CursorSystem& c, std::ostream* os) { *os << c.name; }

class DragCursorCopies : public EngineWindowTest, public ::testing::WithParamInterface<CursorSystem> {};

TEST_P(DragCursorCopies, RepeatedDragsLeaveNoGdiObjectsBehind) {
    g_SystemCursorCalls.setSystemCursor = GetParam().setSystemCursor;
    const POINT spots[] = {{320, 300}, {400, 330}};
    size_t rests = 0;
    const auto drag = [&] {
        const size_t downs = CountOf(WM_LBUTTONDOWN);
        const size_t ups = CountOf(WM_LBUTTONUP);
        const POINT press = spots[rests++ % 2];
        RestAt(press.x, press.y);
        ASSERT_TRUE(PumpUntil([&] { return CountOf(WM_LBUTTONDOWN) == downs + 1; }, 3000));
        const POINT release = spots[rests++ % 2];
        RestAt(release.x, release.y);
        ASSERT_TRUE(PumpUntil([&] { return CountOf(WM_LBUTTONUP) == ups + 1; }, 3000));
    };
    // The first drag loads what stays for the life of the process.
    ASSERT_NO_FATAL_FAILURE(drag());
    const size_t before = CountGdiObjects();
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(drag());
    EXPECT_EQ(g_replacedIds.size(), 5 * std::size(kExpectedCursorOrder));
    EXPECT_EQ(CountGdiObjects(), before) << "after four more drags";
}

INSTANTIATE_TEST_SUITE_P(Systems, DragCursorCopies,
                         ::testing::Values(CursorSystem{"TakesTheCopy", TakeSystemCursor},
                                           CursorSystem{"LeavesTheCopyAlive", LeaveSystemCursor},
                                           CursorSystem{"RefusesTheCopy", RefuseSystemCursor}),
                         [](const ::testing::TestParamInfo<CursorSystem>& info) { return info.param.name; });

TEST_F(EngineWindowTest, ShutDownDuringADragLetsGoOfTheButton) {
    RestAt(320, 300);
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONDOWN) == 1; }, 3000));
    const int restoresBefore = g_restoreCalls;
    g_ClickControl.DestroyWindow();
    ASSERT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONUP) == 1; }, 1000));
    EXPECT_FALSE(::GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    EXPECT_EQ(g_restoreCalls, restoresBefore + 1);
}

TEST_F(EngineWindowTest, NothingHappensWhileStartUpIsPending) {
    g_bStartupPending = true;
    g_ClickAction = ClickActionLeft;
    RestAt(320, 300);
    PumpFor(800);
    EXPECT_TRUE(g_events.empty());
    g_bStartupPending = false;
    RestAt(350, 300);
    EXPECT_TRUE(PumpUntil([] { return CountOf(WM_LBUTTONUP) == 1; }, 3000));
}

// How far the screen rectangle rc is blue, counted in pixels from its bottom
// edge up the middle column; `solid` is false when blue shows above that run.
struct BarFill {
    int height = 0;
    bool solid = true;
};

BarFill ReadBarFill(const RECT& rc) {
    BarFill fill;
    HDC screen = ::GetDC(nullptr);
    const int x = (rc.left + rc.right) / 2;
    bool inRun = true;
    for (int y = rc.bottom - 1; y >= rc.top; --y) {
        const bool blue = ::GetPixel(screen, x, y) == RGB(0, 0, 255);
        if (blue && inRun) {
            ++fill.height;
        } else if (blue) {
            fill.solid = false;
        } else {
            inRun = false;
        }
    }
    ::ReleaseDC(nullptr, screen);
    return fill;
}

// The bar stands 5 pixels left of the pointer, centred on it, appears only
// after half the dwell time, and fills with blue from the bottom up, one
// step per tick of its own timer, until the click. Its appearance is judged
// by the clock only in the safe direction (seen already at a time before
// half the dwell is a fault; seen late is the machine), its filling by what
// each look at the screen shows.
TEST_F(EngineWindowTest, ProgressBarBesideThePointer) {
    constexpr int kDwell = 3000;
    g_ClickAction = ClickActionLeft;
    g_Settings.AutoClickTime = kDwell;
    const POINT rest{500, 350};
    HWND bar = g_AutoClickPreView.m_hWnd;
    ASSERT_NE(bar, nullptr);
    const DWORD rested = ::GetTickCount();
    RestAt(rest.x, rest.y);
    DWORD seenAfter = 0;
    ASSERT_TRUE(PumpUntil([&] {
        const bool visible = ::IsWindowVisible(bar) != FALSE;
        seenAfter = ::GetTickCount() - rested;
        return visible;
    }, 4 * kDwell)) << "never shown";
    EXPECT_GE(seenAfter, static_cast<DWORD>(kDwell / 2)) << "shown before half the dwell time";
    EXPECT_EQ(CountOf(WM_LBUTTONDOWN), 0u) << "the click came before the bar";

    RECT rc;
    ::GetWindowRect(bar, &rc);
    EXPECT_EQ(rc.left, rest.x - 16 - 5);
    EXPECT_EQ(rc.top, rest.y - 20);
    EXPECT_EQ(rc.right - rc.left, 16);
    EXPECT_EQ(rc.bottom - rc.top, 40);

    // Every look until the click, inside the frame: blue only as one run from
    // the bottom, never shrinking, and at least once part-way up.
    RECT client{};
    ::GetClientRect(bar, &client);
    ::MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::vector<int> heights;
    bool solid = true;
    ASSERT_TRUE(PumpUntil([&] {
        if (CountOf(WM_LBUTTONUP) != 0) return true;
        if (::IsWindowVisible(bar)) {
            const BarFill fill = ReadBarFill(client);
            solid = solid && fill.solid;
            heights.push_back(fill.height);
        }
        return false;
    }, 4 * kDwell)) << "no click after the bar";
    EXPECT_TRUE(solid) << "blue above the filled part";
    ASSERT_FALSE(heights.empty());
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end())) << "the fill went down";
    const int full = client.bottom - client.top;
    EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [&](int h) { return h > 0 && h < full; }))
        << "never seen part-filled: " << heights.front() << " .. " << heights.back();
    PumpFor(50);
    EXPECT_FALSE(::IsWindowVisible(bar));
}

TEST_F(EngineWindowTest, ProgressBarStaysHiddenWhenSwitchedOff) {
    g_ClickAction = ClickActionLeft;
    g_Settings.bAutoClickPreView = 0;
    g_Settings.AutoClickTime = 600;
    RestAt(320, 300);
    bool everShown = false;
    HWND bar = g_AutoClickPreView.m_hWnd;
    ASSERT_TRUE(PumpUntil([&] {
        everShown = everShown || ::IsWindowVisible(bar);
        return CountOf(WM_LBUTTONUP) == 1;
    }, 3000));
    EXPECT_FALSE(everShown);
}

// A repeating key action holds its modifiers for as long as it repeats and
// presses only the main key each time; stopping lets go of the modifiers.
TEST_F(EngineWindowTest, RepeatingKeyActionHoldsModifiersUntilStopped) {
    ::SetForegroundWindow(m_target);
    ::SetFocus(m_target);
    PumpFor(50);
    KeyActionRecord& key = g_Settings.KeyActions[1];
    key.VirtualKey = VK_F6;
    key.bControl = 1;
    key.bShift = 1;
    key.bKeyRepeat = 1;
    key.RepeatInterval = 150;
    g_Settings.KeyPressTime = 0;

    auto pressesOf = [](WPARAM vk, bool down) {
        size_t n = 0;
        for (const KeyEvent& e : g_keys) n += e.vk == vk && e.down == down;
        return n;
    };
    g_ClickControl.StartKeyAction(1);
    // The first press and two repetitions of the engine's own timer, however
    // long the machine takes to deliver them.
    ASSERT_TRUE(PumpUntil([&] { return pressesOf(VK_F6, true) >= 3; }, 20 * key.RepeatInterval));
    g_ClickControl.StopKeyRepeat();
    // Shift goes up last: what was sent before the stop has arrived with it.
    ASSERT_TRUE(PumpUntil([&] { return pressesOf(VK_SHIFT, false) != 0; }, 3000));
    const size_t pressedUntilStop = pressesOf(VK_F6, true);
    // Three more periods of the timer bring no press.
    PumpFor(3 * key.RepeatInterval);
    EXPECT_EQ(pressesOf(VK_F6, true), pressedUntilStop) << "pressed again after the stop";

    ASSERT_GE(g_keys.size(), 4u);
    EXPECT_TRUE(g_keys[0].down && g_keys[0].vk == VK_CONTROL);
    EXPECT_TRUE(g_keys[1].down && g_keys[1].vk == VK_SHIFT);
    size_t f6Down = 0, f6Up = 0, ctrlUp = 0, shiftUp = 0;
    for (size_t i = 2; i < g_keys.size(); ++i) {
        const KeyEvent& e = g_keys[i];
        if (e.vk == VK_F6) (e.down ? f6Down : f6Up)++;
        if (e.vk == VK_CONTROL && !e.down) ++ctrlUp;
        if (e.vk == VK_SHIFT && !e.down) ++shiftUp;
    }
    EXPECT_GE(f6Down, 3u);
    EXPECT_EQ(f6Up, f6Down);
    EXPECT_EQ(ctrlUp, 1u);
    EXPECT_EQ(shiftUp, 1u);
    // The modifiers go up last, after the final main key.
    EXPECT_TRUE(!g_keys[g_keys.size() - 2].down && g_keys[g_keys.size() - 2].vk == VK_CONTROL);
    EXPECT_TRUE(!g_keys.back().down && g_keys.back().vk == VK_SHIFT);
    EXPECT_FALSE(::GetAsyncKeyState(VK_CONTROL) & 0x8000);
}

}  // namespace
