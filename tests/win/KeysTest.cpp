// The key capture dialog inside the test process: keys injected with
// SendInput while the dialog runs modally on the main thread, driven from a
// second thread; then the captured combination stored into the settings
// record and pressed by the engine's key action into a window of ours.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/AppState.h"
#include "engine/ClickControl.h"
#include "keys/EditKeyAction.h"
#include "resource.h"
#include "settings/Settings.h"
#include "tests/win/harness/Harness.h"
#include "texts/TextTable.h"

namespace {

constexpr UINT kIdKeyField = 1048;
constexpr UINT kIdRepeat = 1052;
constexpr UINT kIdInterval = 1024;
constexpr UINT kIdIntervalLabel = 1025;
constexpr UINT kIdOk = 1028;
constexpr UINT kIdCancel = 1029;
constexpr DWORD kWaitMs = 5000;

// Keys as the target window and the recorder hook see them.
struct KeyEvent {
    bool down;
    WPARAM vk;
};
std::vector<KeyEvent> g_targetKeys;
std::vector<KeyEvent> g_hookKeys;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_targetKeys.push_back({true, wp});
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        g_targetKeys.push_back({false, wp});
        return 0;
    default:
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Installed before the dialog opens, so the dialog's hook comes first:
// what that one swallows never arrives here.
LRESULT CALLBACK RecorderHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        const auto* e = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
        g_hookKeys.push_back({wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN, e->vkCode});
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

using lumidor_test::PumpFor;
using lumidor_test::PumpUntil;

// Polls from the driver thread, which has no windows to pump.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(10);
    }
    return true;
}

bool IsExtended(BYTE vk) {
    switch (vk) {
    case VK_DELETE: case VK_INSERT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RMENU: case VK_RCONTROL:
        return true;
    default:
        return false;
    }
}

UINT ScanOf(BYTE vk) { return ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC); }

void SendKey(BYTE vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(ScanOf(vk));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    ::SendInput(1, &in, sizeof(in));
}

// Presses the keys in order and lets them go in reverse order.
void PressCombination(const std::vector<BYTE>& keys) {
    for (BYTE vk : keys) SendKey(vk, false);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) SendKey(*it, true);
}

// The system's name of a key, as a key message of SendInput carries it.
std::wstring SystemKeyName(BYTE vk) {
    const LONG data = static_cast<LONG>((ScanOf(vk) << 16) | (IsExtended(vk) ? (1u << 24) : 0u));
    wchar_t name[255] = {};
    if (::GetKeyNameTextW(data, name, 255) <= 0) return L"Non-Standard-KeyCode";
    return name;
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

using lumidor_test::Narrow;

// The open key capture dialog of the main thread.
HWND FindCaptureDialog(DWORD thread) {
    struct Search {
        HWND found = nullptr;
    } search;
    ::EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, kIdKeyField) && ::GetDlgItem(hwnd, kIdOk)) {
                reinterpret_cast<Search*>(lp)->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class KeyCaptureDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Settings.SetDefaults();
        g_targetKeys.clear();
        g_hookKeys.clear();
        m_mainThread = ::GetCurrentThreadId();

        WNDCLASSW wc{};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KeysTestTarget";
        wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassW(&wc);
        m_target = ::CreateWindowExW(0, L"KeysTestTarget", L"keys test target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     50, 50, 500, 400, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_target, nullptr);
        ::SetForegroundWindow(m_target);
        ::SetFocus(m_target);
        PumpFor(50);
    }

    void TearDown() override {
        if (m_recorder) ::UnhookWindowsHookEx(m_recorder);
        ::DestroyWindow(m_target);
        for (BYTE vk : {VK_MENU, VK_CONTROL, VK_SHIFT})
            if (::GetAsyncKeyState(vk) & 0x8000) SendKey(vk, true);
        PumpFor(30);
    }

    // Runs the dialog for key action k modally on this thread while
    // `drive` works it from another thread with the dialog's window.
    INT_PTR RunDialog(CEditKeyActionDlg& dlg, int k, const std::function<void(HWND)>& drive) {
        dlg.SetKeyIndex(k);
        std::atomic<bool> driven{false};
        std::thread driver([&] {
            HWND found = nullptr;
            if (WaitFor([&] { return (found = FindCaptureDialog(m_mainThread)) != nullptr; })) {
                // The field has the focus once the dialog is up.
                WaitFor([&] { return ::GetForegroundWindow() == found; }, 2000);
                drive(found);
            } else {
                ADD_FAILURE() << "the key capture dialog did not appear";
            }
            driven = true;
        });
        const INT_PTR result = dlg.DoModal();
        driver.join();
        EXPECT_TRUE(driven);
        return result;
    }

    // Presses a combination and waits until the field shows `expected`;
    // the dialog must still be open a moment later, which a plain key
    // pressed afterwards and captured in turn proves (any close command the
    // combination had caused would have come first).
    static void CaptureAndStayOpen(HWND dlg, const std::vector<BYTE>& keys, const std::wstring& expected) {
        SCOPED_TRACE(Narrow(expected));
        HWND field = ::GetDlgItem(dlg, kIdKeyField);
        PressCombination(keys);
        EXPECT_TRUE(WaitFor([&] { return TextOf(field) == expected; }))
            << "field shows \"" << Narrow(TextOf(field)) << "\"";
        PressCombination({'Q'});
        const std::wstring q = SystemKeyName('Q');
        EXPECT_TRUE(WaitFor([&] { return TextOf(field) == q; }))
            << "field shows \"" << Narrow(TextOf(field)) << "\" after Q";
        EXPECT_TRUE(::IsWindow(dlg) && ::IsWindowVisible(dlg)) << "the dialog closed";
        EXPECT_EQ(::GetForegroundWindow(), dlg);
    }

    static void Click(HWND dlg, UINT id) { ::PostMessageW(::GetDlgItem(dlg, static_cast<int>(id)), BM_CLICK, 0, 0); }

    DWORD m_mainThread = 0;
    HWND m_target = nullptr;
    HHOOK m_recorder = nullptr;
};

TEST_F(KeyCaptureDialogTest, OpensWithTheRecordOfItsKeyActionAndTheFocusInTheField) {
    KeyActionRecord& rec = g_Settings.KeyActions[2];
    rec.KeyText = L"STRG+F7";
    rec.bKeyRepeat = 0;
    rec.RepeatInterval = 750;
    std::wstring title, field, interval, font;
    bool focused = false, intervalEnabled = true, labelEnabled = true, enabledAfterTick = false;
    CEditKeyActionDlg dlg;
    const INT_PTR result = RunDialog(dlg, 2, [&](HWND h) {
        title = TextOf(h);
        field = TextOf(::GetDlgItem(h, kIdKeyField));
        interval = TextOf(::GetDlgItem(h, kIdInterval));
        GUITHREADINFO gui{};
        gui.cbSize = sizeof(gui);
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(h, nullptr), &gui);
        focused = gui.hwndFocus == ::GetDlgItem(h, kIdKeyField);
        intervalEnabled = ::IsWindowEnabled(::GetDlgItem(h, kIdInterval));
        labelEnabled = ::IsWindowEnabled(::GetDlgItem(h, kIdIntervalLabel));
        ::SendMessageW(::GetDlgItem(h, kIdRepeat), BM_CLICK, 0, 0);
        enabledAfterTick = ::IsWindowEnabled(::GetDlgItem(h, kIdInterval)) &&
                           ::IsWindowEnabled(::GetDlgItem(h, kIdIntervalLabel));
        Click(h, kIdCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(title, GetText(11) + L" " + GetText(40) + L": C");
    EXPECT_EQ(field, L"STRG+F7");
    EXPECT_EQ(interval, L"750");
    EXPECT_TRUE(focused);
    EXPECT_FALSE(intervalEnabled);
    EXPECT_FALSE(labelEnabled);
    EXPECT_TRUE(enabledAfterTick);
}

// Combinations that Windows or the dialog manager would act on are
// captured, and the dialog stays open.
TEST_F(KeyCaptureDialogTest, CapturesSystemCombinationsAndStaysOpen) {
    CEditKeyActionDlg dlg;
    const INT_PTR result = RunDialog(dlg, 0, [&](HWND h) {
        CaptureAndStayOpen(h, {VK_MENU, VK_F4}, L"ALT+" + SystemKeyName(VK_F4));
        CaptureAndStayOpen(h, {VK_RETURN}, SystemKeyName(VK_RETURN));
        CaptureAndStayOpen(h, {VK_ESCAPE}, SystemKeyName(VK_ESCAPE));
        CaptureAndStayOpen(h, {VK_CONTROL, VK_MENU, VK_DELETE}, L"STRG+ALT+" + SystemKeyName(VK_DELETE));
        CaptureAndStayOpen(h, {VK_SHIFT, VK_CONTROL, 'K'}, L"STRG+SHIFT+" + SystemKeyName('K'));
        CaptureAndStayOpen(h, {VK_MENU, 'X'}, L"ALT+" + SystemKeyName('X'));
        // The close box sends IDCANCEL, which is ignored as well.
        ::PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        CaptureAndStayOpen(h, {VK_F2}, SystemKeyName(VK_F2));
        Click(h, kIdCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(KeyCaptureDialogTest, AltTabIsCapturedAndSwallowed) {
    m_recorder = ::SetWindowsHookExW(WH_KEYBOARD_LL, RecorderHook, ::GetModuleHandleW(nullptr), 0);
    ASSERT_NE(m_recorder, nullptr);
    HWND foregroundAfter = nullptr;
    CEditKeyActionDlg dlg;
    const INT_PTR result = RunDialog(dlg, 1, [&](HWND h) {
        HWND field = ::GetDlgItem(h, kIdKeyField);
        PressCombination({VK_MENU, VK_TAB});
        EXPECT_TRUE(WaitFor([&] { return TextOf(field) == L"ALT+TABULATOR"; }))
            << "field shows \"" << Narrow(TextOf(field)) << "\"";
        // A key afterwards shows the Alt release was seen and nothing
        // switched.
        PressCombination({VK_F3});
        WaitFor([&] { return TextOf(field) == SystemKeyName(VK_F3); });
        foregroundAfter = ::GetForegroundWindow();
        PressCombination({VK_MENU, VK_TAB});
        WaitFor([&] { return TextOf(field) == L"ALT+TABULATOR"; });
        Click(h, kIdOk);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dlg.VirtualKey, VK_TAB);
    EXPECT_EQ(dlg.bAlt, 1);
    EXPECT_EQ(dlg.bControl, 0);
    EXPECT_EQ(dlg.bShift, 0);
    EXPECT_EQ(dlg.KeyText, L"ALT+TABULATOR");
    EXPECT_NE(foregroundAfter, m_target) << "the focus switched windows";
    EXPECT_NE(foregroundAfter, nullptr);
    size_t tabs = 0, alts = 0;
    for (const KeyEvent& e : g_hookKeys) {
        tabs += e.down && e.vk == VK_TAB;
        alts += e.down && (e.vk == VK_LMENU || e.vk == VK_MENU);
    }
    // Its key-ups go on; they switch nothing.
    EXPECT_EQ(tabs, 0u) << "Tab went on past the dialog's hook";
    EXPECT_EQ(alts, 2u);
    EXPECT_TRUE(g_targetKeys.empty());
}

TEST_F(KeyCaptureDialogTest, OkClampsTheIntervalAndKeepsTheKeyWhenNothingWasPressed) {
    struct Case {
        const wchar_t* typed;
        int stored;
    };
    const Case cases[] = {{L"50", 100}, {L"9000", 5000}, {L"", 100}, {L"-20", 5000}, {L"1234", 1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(L"interval \"") + c.typed + L"\""));
        KeyActionRecord& rec = g_Settings.KeyActions[4];
        rec = KeyActionRecord{VK_F5, 1, 0, 0, 0, 500, L"STRG+F5"};
        CEditKeyActionDlg dlg;
        const INT_PTR result = RunDialog(dlg, 4, [&](HWND h) {
            // Shift alone is no key.
            PressCombination({VK_SHIFT});
            ::SendMessageW(::GetDlgItem(h, kIdRepeat), BM_CLICK, 0, 0);
            ::SetWindowTextW(::GetDlgItem(h, kIdInterval), c.typed);
            Click(h, kIdOk);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(dlg.RepeatInterval, c.stored);
        EXPECT_EQ(dlg.bKeyRepeat, 1);
        EXPECT_EQ(dlg.VirtualKey, VK_F5);
        EXPECT_EQ(dlg.bControl, 1);
        EXPECT_EQ(dlg.KeyText, L"STRG+F5");
    }
}

TEST_F(KeyCaptureDialogTest, CancelHandsBackNothing) {
    KeyActionRecord& rec = g_Settings.KeyActions[3];
    rec = KeyActionRecord{VK_F4, 0, 0, 0, 0, 500, L"F4"};
    const KeyActionRecord before = rec;
    CEditKeyActionDlg dlg;
    const INT_PTR result = RunDialog(dlg, 3, [&](HWND h) {
        CaptureAndStayOpen(h, {VK_CONTROL, 'B'}, L"STRG+" + SystemKeyName('B'));
        ::SendMessageW(::GetDlgItem(h, kIdRepeat), BM_CLICK, 0, 0);
        Click(h, kIdCancel);
    });
    ASSERT_EQ(result, IDCANCEL);
    KeyActionRecord handedBack;
    dlg.StoreTo(handedBack);
    EXPECT_EQ(handedBack, before) << "the members keep what the record held";
    EXPECT_EQ(rec, before);
}

// The whole way: captured, stored in the record on OK, and pressed by the
// menu's key action into the window that has the focus.
TEST_F(KeyCaptureDialogTest, StoredCombinationIsWhatTheKeyActionPresses) {
    g_Settings.KeyPressTime = 0;
    g_bStartupPending = false;
    g_ClickAction = ClickActionNone;
    g_MenuArea = Rect{};
    ASSERT_TRUE(g_ClickControl.Create(IDD_ENGINE, nullptr));

    CEditKeyActionDlg dlg;
    const INT_PTR result = RunDialog(dlg, 1, [&](HWND h) {
        CaptureAndStayOpen(h, {VK_SHIFT, VK_F9}, L"SHIFT+" + SystemKeyName(VK_F9));
        HWND field = ::GetDlgItem(h, kIdKeyField);
        PressCombination({VK_CONTROL, VK_MENU, VK_DELETE});
        EXPECT_TRUE(WaitFor([&] { return TextOf(field) == L"STRG+ALT+" + SystemKeyName(VK_DELETE); }));
        Click(h, kIdOk);
    });
    ASSERT_EQ(result, IDOK);
    dlg.StoreTo(g_Settings.KeyActions[1]);
    const KeyActionRecord& rec = g_Settings.KeyActions[1];
    EXPECT_EQ(rec.VirtualKey, VK_DELETE);
    EXPECT_EQ(rec.bControl, 1);
    EXPECT_EQ(rec.bAlt, 1);
    EXPECT_EQ(rec.bShift, 0);
    EXPECT_EQ(rec.KeyText, L"STRG+ALT+" + SystemKeyName(VK_DELETE));

    ::SetForegroundWindow(m_target);
    ::SetFocus(m_target);
    PumpFor(50);
    g_targetKeys.clear();
    g_ClickControl.StartKeyAction(1);
    ASSERT_TRUE(PumpUntil([] { return g_targetKeys.size() >= 6; }, kWaitMs)) << g_targetKeys.size() << " keys";
    PumpFor(100);
    g_ClickControl.DestroyWindow();

    std::vector<std::pair<bool, WPARAM>> seen;
    for (const KeyEvent& e : g_targetKeys) seen.emplace_back(e.down, e.vk);
    ASSERT_EQ(seen.size(), 6u);
    // Control and Alt go down (in the engine's order), then Delete is
    // pressed and released, then both modifiers go up.
    const std::set<WPARAM> modifiers{VK_CONTROL, VK_MENU};
    EXPECT_TRUE(seen[0].first && seen[1].first);
    EXPECT_EQ((std::set<WPARAM>{seen[0].second, seen[1].second}), modifiers);
    EXPECT_EQ(seen[2], std::make_pair(true, WPARAM{VK_DELETE}));
    EXPECT_EQ(seen[3], std::make_pair(false, WPARAM{VK_DELETE}));
    EXPECT_FALSE(seen[4].first || seen[5].first);
    EXPECT_EQ((std::set<WPARAM>{seen[4].second, seen[5].second}), modifiers);
}

}  // namespace
