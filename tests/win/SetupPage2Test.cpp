// The appearance page inside the test process, in a property sheet of the
// class layer that does what the configuration sheet does for it at start
// and on Apply. The sheet runs modally on the main thread; a second thread
// works the page through its controls and answers message boxes. The
// designs come from the real LumidorRes.dll of the build.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "base/AppState.h"
#include "config/PropSheet.h"
#include "config/SetupPage2.h"
#include "config_ids.h"
#include "menu/DesignStore.h"
#include "settings/Settings.h"
#include "tests/win/harness/Harness.h"
#include "texts/TextTable.h"

namespace {

// Default limit for WaitFor; it also bounds how long a drive waits for the sheet, a message box or
// a dialog to appear.
constexpr DWORD kWaitMs = 5000;

// Does for the page what the configuration sheet does: the page font,
// the start after the layout, the change marks, storing on Apply and OK.
class AppearanceSheet : public CPropSheet {
public:
    // The page gets text 7 of the loaded language table and is the only page of the sheet; AddPage
    // runs in the body, after m_page is built, so it receives the address of a constructed page.
    AppearanceSheet() : CPropSheet(L"Lumidor - Test"), m_page(GetText(7)) { AddPage(&m_page); }

    // Same order as the configuration sheet: the page font is applied first, then the page is
    // started.
    BOOL OnInitDialog() override {
        ApplyPageFont();
        m_page.OnSheetRescaled();
        return TRUE;
    }
    // ID_SHEET_CHANGED marks the page modified, which is what turns the Apply button on. Apply and
    // OK both store the page into g_Settings, and only OK also closes, so after Apply the sheet
    // stays open. Any other command returns false and is left to the base handling.
    bool OnCommand(UINT, UINT id, HWND) override {
        if (id == ID_SHEET_CHANGED) {
            m_page.SetModified(TRUE);
            return true;
        }
        if (id == ID_APPLY_NOW || id == IDOK) {
            m_page.StoreToSettings();
            if (id == IDOK) EndDialog(IDOK);
            return true;
        }
        return false;
    }

    // Public so that RunSheet's driver thread can read the page's window handle.
    CSetupPage2 m_page;
};

// Polls done every 10 ms until it holds or timeoutMs has passed, and returns whether it held. The
// unsigned subtraction of tick counts stays right across a GetTickCount wrap. A condition that is
// already true returns at once without sleeping.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = kWaitMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs) return false;
        ::Sleep(10);
    }
    return true;
}

std::wstring TextOf(HWND hwnd) {
    // Longer texts are cut to 255 characters plus the terminator.
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

using lumidor_test::Narrow;

// A visible top-level window of the thread that holds control `id`.
HWND FindThreadWindowWith(DWORD thread, int id) {
    // Reaches the captureless callback through the LPARAM. The callback returns FALSE to stop at
    // the first visible window that holds the control, and found stays nullptr when no window
    // does.
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    ::EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, s->id)) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

RECT RectInParent(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Screenshots for the documentation: with LUMIDOR_SHOT_DIR set, asks for
// one by leaving NAME.req there and waits until the script that takes
// them (tools/appearance_screenshots.sh) has written NAME.png.
void Screenshot(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    // Without the variable no request is made and the test does not wait.
    if (!::GetEnvironmentVariableW(L"LUMIDOR_SHOT_DIR", dir, MAX_PATH)) return;
    const std::wstring base = std::wstring(dir) + L"\\" + name;
    ::Sleep(300);  // let the last repaint reach the screen
    HANDLE request = ::CreateFileW((base + L".req").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (request != INVALID_HANDLE_VALUE) ::CloseHandle(request);
    // The script removes the .req file once the picture is written, and up to 20 s are allowed for
    // that. If the request file could not be made, the wait ends at once because the file is
    // absent.
    WaitFor([&] { return ::GetFileAttributesW((base + L".req").c_str()) == INVALID_FILE_ATTRIBUTES; }, 20000);
}

// Counts calls of the fitZoomToScreen hook installed in SetUp and is reset for each test.
int g_fitCalls = 0;

class SetupPage2Test : public ::testing::Test {
protected:
    // Runs once for the suite, so the texts and the design library stay loaded for all tests, and
    // every later GetText and design lookup relies on both assertions here.
    static void SetUpTestSuite() {
        g_Settings.SetDefaults();
        g_CurrentZoom = g_Settings.Zoom;
        // The German texts of the build, as the program reads them.
        SystemInfo.ProgramFolder = std::wstring(LUMIDOR_DIST_DIR) + L"\\";
        ASSERT_EQ(LoadLanguageTexts(L"deutsch").result, 0);
        ::SetDllDirectoryW(LUMIDOR_DIST_DIR);
        ASSERT_EQ(LoadDesignLibrary(), 0) << "LumidorRes.dll not found in " << Narrow(LUMIDOR_DIST_DIR);
    }

    void SetUp() override {
        // Each test starts from default settings and the normal variant. The hook replaces the
        // real fit service, so Apply's recomputation of the zoom is only counted.
        g_Settings.SetDefaults();
        g_bCompanionVariant = false;
        g_bQuillonVariant = false;
        g_fitCalls = 0;
        g_AppearanceServices.fitZoomToScreen = [] { ++g_fitCalls; };
        // The thread that later calls DoModal; the driver looks for the sheet, message boxes and
        // dialogs among this thread's windows.
        m_mainThread = ::GetCurrentThreadId();
    }

    // Drops the counting hook so that no later test sees it.
    void TearDown() override { g_AppearanceServices = AppearanceServices{}; }

    // Runs the sheet modally on this thread while `drive` works the page
    // (its window) from another thread; the drive ends the sheet.
    INT_PTR RunSheet(const std::function<void(HWND sheet, HWND page)>& drive) {
        // Lives until after the join, so the driver's reference to sheet.m_page stays valid for
        // the whole drive.
        AppearanceSheet sheet;
        std::thread driver([&] {
            HWND found = nullptr;
            // The sheet is recognised as the visible top-level window of the main thread that
            // holds the Apply button.
            if (WaitFor([&] { return (found = FindThreadWindowWith(m_mainThread, ID_APPLY_NOW)) != nullptr; })) {
                HWND page = sheet.m_page.m_hWnd;
                drive(found, page);
            } else {
                ADD_FAILURE() << "the sheet did not appear";
            }
        });
        // DoModal pumps messages on this thread, which is what lets the driver's sent messages be
        // handled; the drive has to end the sheet for this call to return.
        const INT_PTR result = sheet.DoModal();
        driver.join();
        return result;
    }

    // SendMessage blocks until the page has handled the click, so the checks right after it see
    // the effect. Clicks that open a modal window are posted instead.
    static void Click(HWND page, int id) { ::SendMessageW(::GetDlgItem(page, id), BM_CLICK, 0, 0); }
    static bool Visible(HWND page, int id) { return ::IsWindowVisible(::GetDlgItem(page, id)) != FALSE; }
    // Posted so that the driver does not wait for the sheet to close.
    static void PressSheet(HWND sheet, int button) { ::PostMessageW(sheet, PSM_PRESSBUTTON, button, 0); }
    // OK as a click on the button, which the sheet's own command handling
    // sees first (it stores the page).
    static void PressOk(HWND sheet) { ::PostMessageW(::GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0); }

    DWORD m_mainThread = 0;
};

TEST_F(SetupPage2Test, EachViewModeShowsItsControls) {
    // Each case gives the radio button, the view mode, the expected visibility of seven controls,
    // and the text number expected in control 1006 (0 skips that check).
    struct Case {
        const char* what;
        int radio, mode;
        bool box, text, horizontal, vertical, twoRows, properties, pause;
        int textNumber;
        const wchar_t* shot;
    };
    const Case cases[] = {
        {"none", 1027, 0, true, true, false, false, false, false, false, 1009, L"none"},
        {"horizontal", 1024, 1, false, false, true, false, false, false, true, 0, L"horizontal"},
        {"vertical", 1025, 2, false, false, false, true, false, false, true, 0, L"vertical"},
        {"two rows", 1026, 3, false, false, false, false, true, false, true, 0, L"two-rows"},
        {"dynamic", 1023, 4, true, true, false, false, false, true, false, 1007, L"dynamic"},
    };
    // Starting in mode 1 keeps control 1053 at its full height, measured once as fullBox before
    // any case runs.
    g_Settings.ViewMode = 1;
    int storedMode = -1;
    RunSheet([&](HWND sheet, HWND page) {
        const RECT fullBox = RectInParent(::GetDlgItem(page, 1053));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Click(page, c.radio);
            EXPECT_EQ(Visible(page, 1053), c.box);
            EXPECT_EQ(Visible(page, 1006), c.text);
            EXPECT_EQ(Visible(page, 1031), c.horizontal);
            EXPECT_EQ(Visible(page, 1032), c.vertical);
            EXPECT_EQ(Visible(page, 1033), c.twoRows);
            EXPECT_EQ(Visible(page, 1014), c.properties);
            EXPECT_EQ(Visible(page, 1020), c.pause);
            for (int id = 1023; id <= 1027; ++id)
                EXPECT_EQ(::IsDlgButtonChecked(page, id) == BST_CHECKED, id == c.radio) << id;
            if (c.textNumber) {
                EXPECT_EQ(TextOf(::GetDlgItem(page, 1006)), GetText(c.textNumber));
            }
            const RECT box = RectInParent(::GetDlgItem(page, 1053));
            RECT button{};
            ::GetClientRect(::GetDlgItem(page, 1014), &button);
            Screenshot((std::wstring(L"appearance-page-") + c.shot).c_str());
            // Only mode 4 shortens the box, by the client height of button 1014: a full bottom of
            // 300 and a 25-pixel button give 275. The check below allows the button to overlap the
            // box edge by up to two pixels.
            if (c.mode == 4) {
                EXPECT_EQ(box.bottom, fullBox.bottom - button.bottom) << "shortened by the button's height";
                // The button sits below the shortened box.
                EXPECT_GE(RectInParent(::GetDlgItem(page, 1014)).top, box.bottom - 2);
            } else {
                EXPECT_EQ(box.bottom, fullBox.bottom);
            }
        }
        // Leaving mode 3 selected before OK shows that OK stores the last radio choice.
        Click(page, 1026);
        PressOk(sheet);
    });
    storedMode = g_Settings.ViewMode;
    EXPECT_EQ(storedMode, 3);
}

TEST_F(SetupPage2Test, VariantsDisableTheirViewButtons) {
    struct Case {
        const char* what;
        bool companion, quillon, dynamicEnabled, twoRowsEnabled;
    };
    // The Quillon case sets the companion flag too. It then disables 1026 as well as 1023, while
    // 1024 stays enabled in every case.
    const Case cases[] = {
        {"normal", false, false, true, true},
        {"Tessary", true, false, false, true},
        {"Quillon", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_bCompanionVariant = c.companion;
        g_bQuillonVariant = c.quillon;
        // A new sheet for each case, because the flags are set before the sheet opens.
        RunSheet([&](HWND sheet, HWND page) {
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(page, 1023)) != FALSE, c.dynamicEnabled);
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(page, 1026)) != FALSE, c.twoRowsEnabled);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 1024)));
            PressSheet(sheet, PSBTN_CANCEL);
        });
    }
}

// Answers the next standard message box of the thread with OK and returns
// its text.
std::wstring AnswerBox(DWORD thread) {
    HWND box = nullptr;
    // Returns "<no box>" when no box appears in time, so the caller's text comparison fails with a
    // readable value.
    if (!WaitFor([&] { return (box = FindThreadWindowWith(thread, 0xFFFF)) != nullptr; })) return L"<no box>";
    const std::wstring text = TextOf(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WaitFor([&] { return !::IsWindow(box) || !::IsWindowVisible(box); });
    return text;
}

TEST_F(SetupPage2Test, TheLastActionBoxCannotBeCleared) {
    // With only index 4 set, one action box is shown and ticked. The final check expects index 7
    // alone, so 1017 stands for index 7 and 1015 for index 4.
    g_Settings.ActionEnabled.fill(0);
    g_Settings.ActionEnabled[4] = 1;  // right click only
    std::wstring boxText;
    RunSheet([&](HWND sheet, HWND page) {
        EXPECT_EQ(::IsDlgButtonChecked(page, 1015), BST_CHECKED);
        ::PostMessageW(::GetDlgItem(page, 1015), BM_CLICK, 0, 0);
        boxText = AnswerBox(m_mainThread);
        // The page ticks the box again after the message; the wait keeps the check from running
        // before that.
        WaitFor([&] { return ::IsDlgButtonChecked(page, 1015) == BST_CHECKED; });
        EXPECT_EQ(::IsDlgButtonChecked(page, 1015), BST_CHECKED) << "ticked again";
        // With a second one shown, the first may go.
        Click(page, 1017);  // C
        Click(page, 1015);
        EXPECT_EQ(::IsDlgButtonChecked(page, 1015), BST_UNCHECKED);
        EXPECT_EQ(FindThreadWindowWith(m_mainThread, 0xFFFF), nullptr);
        PressOk(sheet);
    });
    EXPECT_EQ(boxText, GetText(2017));
    std::array<int32_t, 10> expected{};
    expected[7] = 1;
    EXPECT_EQ(g_Settings.ActionEnabled, expected);
}

TEST_F(SetupPage2Test, ATypedNameThatIsNoDesignGivesWayToTheFirstDesign) {
    g_Settings.DesignName = L"Maus";
    std::wstring shownAfterLeaving;
    bool applyEnabled = false;
    RunSheet([&](HWND sheet, HWND page) {
        HWND list = ::GetDlgItem(page, 1049);
        EXPECT_EQ(TextOf(list), L"Maus");
        // The edit field of the combo box is its first child window.
        HWND edit = ::GetWindow(list, GW_CHILD);
        auto focusOf = [&] {
            GUITHREADINFO gui{};
        gui.cbSize = sizeof(gui);
            ::GetGUIThreadInfo(m_mainThread, &gui);
            return gui.hwndFocus;
        };
        ::PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
        EXPECT_TRUE(WaitFor([&] { return focusOf() == edit; }));
        // Typed into the list's edit field, replacing the selected name.
        WaitFor([&] { return ::GetForegroundWindow() == sheet; }, 2000);
        // Virtual keys of capital letters, typed without Shift, give lower case, hence "holz".
        for (WORD vk : {'H', 'O', 'L', 'Z'}) {
            INPUT in[2] = {};
            for (INPUT& i : in) {
                i.type = INPUT_KEYBOARD;
                i.ki.wVk = vk;
                i.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
            }
            in[1].ki.dwFlags = KEYEVENTF_KEYUP;
            ::SendInput(2, in, sizeof(INPUT));
        }
        EXPECT_TRUE(WaitFor([&] { return TextOf(list) == L"holz"; })) << Narrow(TextOf(list));
        WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(sheet, ID_APPLY_NOW)) != FALSE; }, 1000);
        applyEnabled = ::IsWindowEnabled(::GetDlgItem(sheet, ID_APPLY_NOW)) != FALSE;
        EXPECT_EQ(g_Designs.currentDesign, L"Maus") << "typing previews nothing";
        // Leaving the list.
        ::PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(page, 1001)), TRUE);
        EXPECT_TRUE(WaitFor([&] { return TextOf(list) == L"Standard"; })) << Narrow(TextOf(list));
        shownAfterLeaving = TextOf(list);
        ::PostMessageW(::GetDlgItem(sheet, ID_APPLY_NOW), BM_CLICK, 0, 0);
        // Apply is posted, so the driver waits until the stored name shows in g_Settings before
        // cancelling.
        WaitFor([] { return g_Settings.DesignName != L"Maus"; });
        PressSheet(sheet, PSBTN_CANCEL);
    });
    EXPECT_TRUE(applyEnabled);
    EXPECT_EQ(shownAfterLeaving, L"Standard");
    EXPECT_EQ(g_Settings.DesignName, L"Standard");
    EXPECT_EQ(g_Designs.currentDesign, L"Standard");
}

TEST_F(SetupPage2Test, APickedDesignStaysLoadedAfterCancelUntilTheSheetOpensAgain) {
    g_Settings.DesignName = L"Standard";
    RunSheet([&](HWND sheet, HWND page) {
        HWND list = ::GetDlgItem(page, 1049);
        ::SendMessageW(list, CB_SETCURSEL, 2, 0);
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(1049, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(g_Designs.currentDesign, L"Punkte");
        PressSheet(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(g_Settings.DesignName, L"Standard");
    EXPECT_EQ(g_Designs.currentDesign, L"Punkte") << "the preview stays loaded";
    // Opening again reloads the stored design, which replaces the preview.
    RunSheet([&](HWND sheet, HWND page) {
        EXPECT_EQ(g_Designs.currentDesign, L"Standard");
        EXPECT_EQ(TextOf(::GetDlgItem(page, 1049)), L"Standard");
        PressSheet(sheet, PSBTN_CANCEL);
    });
}

TEST_F(SetupPage2Test, ZoomBarMovesTheNumberAndTheSampleAndApplyStoresIt) {
    // Zoom 3 puts the bar at 5, because the position is 8 minus the zoom: zoom 7 sits at 1 and
    // zoom 1 at 7.
    g_Settings.Zoom = 3;
    struct Step {
        int request;
        int zoom;
    };
    // Each step gives a request and the zoom it should leave. Line up adds 1, page up adds 2, top
    // gives 7 and bottom gives 1. Requests past either end leave the zoom as it is, so SB_LINEUP
    // at 7 stays 7.
    const Step steps[] = {{SB_LINEUP, 4}, {SB_PAGEUP, 6}, {SB_TOP, 7}, {SB_LINEUP, 7},
                          {SB_BOTTOM, 1}, {SB_LINEDOWN, 1}, {SB_PAGEUP, 3}};
    int fitsBeforeApply = -1;
    RunSheet([&](HWND sheet, HWND page) {
        HWND bar = ::GetDlgItem(page, 1009);
        HWND sample = ::GetDlgItem(page, 1030);
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 5);
        EXPECT_EQ(TextOf(::GetDlgItem(page, 1013)), L"3");
        RECT before = RectInParent(sample);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.zoom);
            ::SendMessageW(page, WM_VSCROLL, MAKEWPARAM(s.request, 0), reinterpret_cast<LPARAM>(bar));
            EXPECT_EQ(TextOf(::GetDlgItem(page, 1013)), std::to_wstring(s.zoom));
            EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 8 - s.zoom);
            const RECT now = RectInParent(sample);
            // The sample stays centred in its frame.
            const RECT frame = RectInParent(::GetDlgItem(page, 1047));
            EXPECT_LE(std::abs((now.left + now.right) - (frame.left + frame.right)), 2);
            EXPECT_LE(std::abs((now.top + now.bottom) - (frame.top + frame.bottom)), 2);
            before = now;
        }
        // Larger steps have smaller pictures: zoom 7 is the smallest.
        ::SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
        const RECT at7 = RectInParent(sample);
        ::SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(bar));
        const RECT at1 = RectInParent(sample);
        EXPECT_NE(at7.right - at7.left, at1.right - at1.left) << "the sample did not change size";
        ::SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(bar));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet, ID_APPLY_NOW))) << "a scroll enables Apply";
        EXPECT_EQ(g_Settings.Zoom, 3) << "nothing stored before Apply";
        // Scrolling must not call the hook; Apply calls it once.
        fitsBeforeApply = g_fitCalls;
        ::PostMessageW(::GetDlgItem(sheet, ID_APPLY_NOW), BM_CLICK, 0, 0);
        WaitFor([] { return g_Settings.Zoom == 2; });
        PressSheet(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(g_Settings.Zoom, 2);
    EXPECT_EQ(fitsBeforeApply, 0);
    EXPECT_EQ(g_fitCalls, 1) << "Apply recomputes the zoom in force";
}

TEST_F(SetupPage2Test, ZoomFrameShowsTheMenuBackground) {
    RunSheet([&](HWND sheet, HWND page) {
        HWND frame = ::GetDlgItem(page, 1047);
        ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        RECT r{};
        ::GetWindowRect(frame, &r);
        // The pixel is read from the screen, so the frame has to be visible there when it is read.
        HDC screen = ::GetDC(nullptr);
        // Inside the sunken edge, away from the centred sample.
        const COLORREF seen = ::GetPixel(screen, r.left + 4, r.top + 4);
        ::ReleaseDC(nullptr, screen);
        EXPECT_EQ(seen, g_Designs.MenuBackColour);
        PressSheet(sheet, PSBTN_CANCEL);
    });
}

TEST_F(SetupPage2Test, PropertiesButtonOpensTheDynamicViewEdgesOverTheSheet) {
    // Mode 4 is the view in which the first test expects button 1014 to be shown.
    g_Settings.ViewMode = 4;
    bool opened = false, sheetDisabled = false;
    RunSheet([&](HWND sheet, HWND page) {
        ASSERT_TRUE(Visible(page, 1014));
        ::PostMessageW(::GetDlgItem(page, 1014), BM_CLICK, 0, 0);
        HWND dlg = nullptr;
        opened = WaitFor([&] {
            dlg = FindThreadWindowWith(m_mainThread, IDC_DYN_FIELD);
            // FindThreadWindowWith returns the first visible window with IDC_DYN_FIELD, so
            // IDC_DYN_TOP and the handle check tell the dialog apart from the sheet.
            return dlg && dlg != sheet && ::GetDlgItem(dlg, IDC_DYN_TOP);
        });
        if (opened) {
            // A modal dialog disables its owner, so a disabled sheet shows that the dialog runs
            // over it.
            sheetDisabled = !::IsWindowEnabled(sheet);
            ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            WaitFor([&] { return !::IsWindow(dlg); });
        }
        PressSheet(sheet, PSBTN_CANCEL);
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(sheetDisabled);
}

// A key captured through the page's button is in the record at once and
// stays there when the sheet is cancelled.
TEST_F(SetupPage2Test, KeyCapturedForActionCIsKeptWhenTheSheetIsCancelled) {
    std::wstring caption;
    RunSheet([&](HWND sheet, HWND page) {
        // Page button 1028 shows the key text of KeyActions[2], the record of action C.
        EXPECT_EQ(TextOf(::GetDlgItem(page, 1028)), g_Settings.KeyActions[2].KeyText);
        ::PostMessageW(::GetDlgItem(page, 1028), BM_CLICK, 0, 0);
        HWND dlg = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dlg = FindThreadWindowWith(m_mainThread, 1048)) != nullptr; }));
        EXPECT_FALSE(::IsWindowEnabled(sheet)) << "the sheet is disabled while the dialog runs";
        // SendInput reaches only the foreground window, so the F8 press and release wait until the
        // dialog is in front.
        WaitFor([&] { return ::GetForegroundWindow() == dlg; }, 2000);
        INPUT in[2] = {};
        for (INPUT& i : in) {
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = VK_F8;
            i.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(VK_F8, MAPVK_VK_TO_VSC));
        }
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, in, sizeof(INPUT));
        HWND field = ::GetDlgItem(dlg, 1048);
        EXPECT_TRUE(WaitFor([&] { return TextOf(field) == L"F8"; })) << Narrow(TextOf(field));
        Screenshot(L"key-capture-dialog");
        ::PostMessageW(::GetDlgItem(dlg, 1028), BM_CLICK, 0, 0);
        WaitFor([&] { return !::IsWindow(dlg); });
        WaitFor([&] { return TextOf(::GetDlgItem(page, 1028)) == L"F8"; });
        caption = TextOf(::GetDlgItem(page, 1028));
        // Cancel leaves the key as it is: the record was already changed when the dialog closed,
        // as the checks after the sheet show.
        PressSheet(sheet, PSBTN_CANCEL);
    });
    EXPECT_EQ(caption, L"F8");
    EXPECT_EQ(g_Settings.KeyActions[2].VirtualKey, VK_F8);
    EXPECT_EQ(g_Settings.KeyActions[2].KeyText, L"F8");
}

}  // namespace
