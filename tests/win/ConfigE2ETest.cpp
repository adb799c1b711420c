// The configuration sheet of the real Lumidor.exe: how it opens and what it
// shows, Apply, OK and the close box, the question before dwell clicks over
// it are turned off, dwell clicks on its controls, the tolerance square, a
// zoom step applied to the menu, the Quillon variant's choice dialog and the
// splash window during start-up.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Protocol.h"
#include "resources/config_ids.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"
#include "tests/win/harness/MenuHarness.h"
#include "tests/win/harness/SourceTexts.h"

using namespace lumidor_test;

namespace {

constexpr double kReactionMs = 5000;
// How long "nothing happens" is watched.
constexpr double kNothingMs = 700;
constexpr int kDwellMs = 500;
constexpr POINT kParking{5, 1000};

Setting Common(const wchar_t* key, int value) { return {L"COMMON", key, std::to_wstring(value)}; }

RECT ScreenRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::wstring Text(HWND hwnd) {
    wchar_t text[256] = {};
    SendMessageW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

class ConfigSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseHeldButtons();
        MovePointer(kParking);
        RemoveSettingsFiles();
    }

    void TearDown() override {
        m_lumidor.Stop();
        ReleaseHeldButtons();
        RemoveSettingsFiles();
    }

    void StartLumidor(const std::vector<Setting>& settings) {
        if (!settings.empty()) {
            ASSERT_TRUE(WriteSettingsFile(settings)) << "cannot write " << Narrow(SettingsFilePath());
        }
        std::string error;
        ASSERT_TRUE(m_lumidor.Start(FindLumidorExe(), &error)) << error;
    }

    // The open-configuration command, as the menu's SETUP button and the
    // tray icon send it.
    void OpenSheet() {
        ASSERT_TRUE(m_lumidor.Post(WM_COMMAND, ID_OPEN_CONFIGURATION_COMMAND, 0));
        m_sheet = WaitForConfigurationSheet(m_lumidor.Pid(), kReactionMs);
        ASSERT_NE(m_sheet, nullptr) << "no configuration sheet";
        ASSERT_TRUE(PumpUntil([&] { return Page() != nullptr && Control(IDC_DWELL_TEXT) != nullptr; }, kReactionMs))
            << "the general page is not shown";
    }

    void CloseSheet() {
        ASSERT_TRUE(CloseConfigurationSheet(m_sheet)) << "the sheet does not close";
        m_sheet = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return ConfigurationSheets(m_lumidor.Pid()).empty(); }, kReactionMs));
    }

    void PressOk() {
        ASSERT_TRUE(PostMessageW(m_sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(m_sheet, IDOK))));
        ASSERT_TRUE(PumpUntil([&] { return ConfigurationSheets(m_lumidor.Pid()).empty(); }, kReactionMs))
            << "OK did not close the sheet";
        m_sheet = nullptr;
    }

    HWND Page() const { return reinterpret_cast<HWND>(SendMessageW(m_sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    HWND Control(int id) const { return GetDlgItem(Page(), id); }
    HWND SheetControl(int id) const { return GetDlgItem(m_sheet, id); }
    int BarPosition(int id) const { return static_cast<int>(SendMessageW(Control(id), SBM_GETPOS, 0, 0)); }
    // A scroll request as the bar sends it to its page.
    void Scroll(int id, int request) {
        SendMessageW(Page(), WM_VSCROLL, MAKEWPARAM(request, 0), reinterpret_cast<LPARAM>(Control(id)));
    }
    bool ApplyEnabled() const { return IsWindowEnabled(SheetControl(ID_APPLY_NOW)) != FALSE; }

    LumidorProcess m_lumidor;
    HWND m_sheet = nullptr;

    static constexpr WPARAM ID_OPEN_CONFIGURATION_COMMAND = 40001;
};

TEST_F(ConfigSheet, OpensOnTheGeneralPageWithOkBesideApplyNoCancelAndTheDwellBoxTicked) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"AutoClickTime", 1550), Common(L"CursorMoveRange", 31)}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());

    EXPECT_FALSE(IsWindowVisible(m_lumidor.Window())) << "the frame stays beside the sheet";
    // Grown to the page font around its centre, it stays on the screen.
    const RECT sheet = ScreenRectOf(m_sheet);
    EXPECT_GE(sheet.left, 0);
    EXPECT_GE(sheet.top, 0);
    EXPECT_LE(sheet.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(sheet.bottom, GetSystemMetrics(SM_CYSCREEN));
    const HWND tabs = reinterpret_cast<HWND>(SendMessageW(m_sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);

    EXPECT_FALSE(IsWindowVisible(SheetControl(IDCANCEL))) << "Cancel is shown";
    const RECT ok = ScreenRectOf(SheetControl(IDOK));
    const RECT apply = ScreenRectOf(SheetControl(ID_APPLY_NOW));
    EXPECT_EQ(ok.right + 5, apply.left) << "OK is not 5 pixels left of Apply";
    EXPECT_EQ(ok.top, apply.top);
    EXPECT_EQ(ok.bottom - ok.top, apply.bottom - apply.top);
    EXPECT_FALSE(ApplyEnabled()) << "Apply is enabled before any change";

    const HWND box = SheetControl(IDC_DWELL_IN_SETUP);
    ASSERT_NE(box, nullptr) << "no dwell-in-setup box";
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_TRUE(Checked(box));
    // Under the page, left of OK.
    const RECT page = ScreenRectOf(Page());
    const RECT boxRect = ScreenRectOf(box);
    EXPECT_EQ(boxRect.left, page.left);
    EXPECT_GT(boxRect.top, page.bottom);
    EXPECT_LT(boxRect.right, ok.left);

    // 1550 ms is off the grid: shown as it is, the bar in between; 31
    // pixels is above the bar's top.
    EXPECT_EQ(Text(Control(IDC_DWELL_TEXT)).rfind(L"1.6 ", 0), 0u) << Narrow(Text(Control(IDC_DWELL_TEXT)));
    EXPECT_EQ(BarPosition(IDC_DWELL_BAR), 35);
    EXPECT_EQ(Text(Control(IDC_TOLERANCE_TEXT)).rfind(L"31 ", 0), 0u) << Narrow(Text(Control(IDC_TOLERANCE_TEXT)));
    EXPECT_EQ(BarPosition(IDC_TOLERANCE_BAR), 0);
    // No switch box here: its box is disabled.
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_ONLY_SWITCH_BOX)));
}

TEST_F(ConfigSheet, ASecondRequestWhileItIsOpenDoesNothingAndClosingBringsTheFrameBack) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_TRUE(m_lumidor.Post(WM_COMMAND, ID_OPEN_CONFIGURATION_COMMAND, 0));
    PumpFor(kNothingMs);
    EXPECT_EQ(ConfigurationSheets(m_lumidor.Pid()).size(), 1u);

    ASSERT_NO_FATAL_FAILURE(CloseSheet());
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(m_lumidor.Window()) != FALSE; }, kReactionMs))
        << "the frame did not come back";
    // Closed, it opens again.
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
}

// The program's GDI objects by kind, the first line of what its test hook
// writes: "238 (bitmap 86, brush 17, dc 57, ...)"; empty when it does not
// answer.
std::string ProgramGdiObjects(const std::wstring& countFile) {
    const std::string text = AskProgramTestHook(countFile, kReactionMs);
    return text.substr(0, text.find_first_of("\r\n"));
}

// The number of one kind in such a text, -1 when it is missing.
long KindCount(const std::string& parts, const std::string& kind) {
    const size_t at = parts.find(kind + " ");
    return at == std::string::npos ? -1 : std::atol(parts.c_str() + at + kind.size() + 1);
}

// The kinds the sheet makes and must give back.
constexpr const char* kKeptKinds[] = {"bitmap", "brush", "font", "pen"};

// The fewest objects of each kept kind over several counts a little apart,
// with the counts themselves for messages. The hook counts on its own
// thread, so a count taken while the program paints includes that paint's
// own bitmap and brush; a leaked object is there in every count.
std::map<std::string, long> SettledGdiObjects(const std::wstring& countFile, std::string* counts) {
    std::map<std::string, long> fewest;
    for (int i = 0; i < 8; ++i) {
        const std::string parts = ProgramGdiObjects(countFile);
        if (parts.empty()) return {};
        *counts += parts;
        for (const char* kind : kKeptKinds) {
            const long n = KindCount(parts, kind);
            if (!fewest.count(kind) || n < fewest[kind]) fewest[kind] = n;
        }
        PumpFor(50);
    }
    return fewest;
}

TEST_F(ConfigSheet, OpeningEveryPageAgainAndAgainLeavesNoGdiObjectsBehind) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring countFile = std::wstring(folder) + L"lumidor-config-gdi-count.txt";
    SetEnvironmentVariableW(L"LUMIDOR_TEST_GDI_COUNT_FILE", countFile.c_str());
    StartLumidor({});
    SetEnvironmentVariableW(L"LUMIDOR_TEST_GDI_COUNT_FILE", nullptr);
    ASSERT_FALSE(HasFatalFailure());
    const auto everyPage = [&] {
        ASSERT_NO_FATAL_FAILURE(OpenSheet());
        const HWND tabs = reinterpret_cast<HWND>(SendMessageW(m_sheet, PSM_GETTABCONTROL, 0, 0));
        const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        ASSERT_GE(pages, 3);
        for (int p = 1; p < pages; ++p) {
            ASSERT_TRUE(SendMessageW(m_sheet, PSM_SETCURSEL, static_cast<WPARAM>(p), 0));
            ASSERT_TRUE(PumpUntil([&] { return Page() != nullptr && IsWindowVisible(Page()); }, kReactionMs));
        }
        ASSERT_NO_FATAL_FAILURE(CloseSheet());
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(m_lumidor.Window()) != FALSE; }, kReactionMs));
    };
    // The first openings load what stays for the life of the program.
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(everyPage());
    std::string before;
    const std::map<std::string, long> fewestBefore = SettledGdiObjects(countFile, &before);
    ASSERT_FALSE(fewestBefore.empty()) << "the test hook did not answer";
    constexpr int kOpenings = 10;
    for (int i = 0; i < kOpenings; ++i) ASSERT_NO_FATAL_FAILURE(everyPage());
    std::string after;
    const std::map<std::string, long> fewestAfter = SettledGdiObjects(countFile, &after);
    ASSERT_FALSE(fewestAfter.empty()) << "the test hook did not answer";
    // Device contexts and regions come and go with painting. Of the kinds
    // the sheet makes and must give back, an object lost at each opening
    // (or at every other one) shows as half the openings or more. Under
    // Wine a few objects are sometimes made once and kept in a later
    // opening (two bitmaps and a brush in some runs, in none of the others).
    for (const char* kind : kKeptKinds)
        EXPECT_LT(fewestAfter.at(kind) - fewestBefore.at(kind), kOpenings / 2)
            << kind << "s after " << kOpenings << " more openings, counted eight times:\n"
            << after << "before:\n" << before;
    DeleteFileW(countFile.c_str());
}

TEST_F(ConfigSheet, ApplyIsEnabledByAChangeAndStoresWithoutClosing) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"AutoClickTime", 1550), Common(L"bClickBeep", 0)}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_FALSE(ApplyEnabled());

    ClickAt(Centre(ScreenRectOf(Control(IDC_CLICK_BEEP))), false);
    ASSERT_TRUE(PumpUntil([&] { return Checked(Control(IDC_CLICK_BEEP)); }, kReactionMs)) << "the box was not ticked";
    EXPECT_TRUE(PumpUntil([&] { return ApplyEnabled(); }, kReactionMs)) << "a change left Apply disabled";

    ClickAt(Centre(ScreenRectOf(SheetControl(ID_APPLY_NOW))), false);
    EXPECT_TRUE(PumpUntil([&] { return !ApplyEnabled(); }, kReactionMs)) << "Apply stays enabled after applying";
    EXPECT_TRUE(IsWindowVisible(m_sheet)) << "Apply closed the sheet";

    // Stored: the sheet shows it when opened again, after the close box.
    ASSERT_NO_FATAL_FAILURE(CloseSheet());
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    EXPECT_TRUE(Checked(Control(IDC_CLICK_BEEP)));
}

TEST_F(ConfigSheet, OkStoresTheBarsSnappedToTheGridAndTheCloseBoxDropsThemButKeepsSwitchBoxOnly) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"AutoClickTime", 1550), Common(L"CursorMoveRange", 31)}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());

    // Closed without OK: the bars' changes are dropped; the switch-box-only
    // box (ticked here from outside: without a switch box it is disabled)
    // acts at once.
    Scroll(IDC_DWELL_BAR, SB_LINEDOWN);
    EXPECT_EQ(Text(Control(IDC_DWELL_TEXT)).rfind(L"1.5 ", 0), 0u) << Narrow(Text(Control(IDC_DWELL_TEXT)));
    EXPECT_TRUE(ApplyEnabled());
    SendMessageW(Control(IDC_ONLY_SWITCH_BOX), BM_SETCHECK, BST_CHECKED, 0);
    // The sheet reads the box every 500 ms.
    PumpFor(1200);
    ASSERT_NO_FATAL_FAILURE(CloseSheet());
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    EXPECT_EQ(Text(Control(IDC_DWELL_TEXT)).rfind(L"1.6 ", 0), 0u) << Narrow(Text(Control(IDC_DWELL_TEXT)));
    EXPECT_TRUE(Checked(Control(IDC_ONLY_SWITCH_BOX))) << "switch box only was dropped";

    // OK: the first move snaps 1550 to the grid; the tolerance bar at its
    // bottom gives 0.
    Scroll(IDC_DWELL_BAR, SB_LINEUP);
    Scroll(IDC_TOLERANCE_BAR, SB_BOTTOM);
    ASSERT_NO_FATAL_FAILURE(PressOk());
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(m_lumidor.Window()) != FALSE; }, kReactionMs))
        << "the frame did not come back";
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    EXPECT_EQ(Text(Control(IDC_DWELL_TEXT)).rfind(L"1.7 ", 0), 0u) << Narrow(Text(Control(IDC_DWELL_TEXT)));
    EXPECT_EQ(BarPosition(IDC_DWELL_BAR), 34);
    EXPECT_EQ(Text(Control(IDC_TOLERANCE_TEXT)).rfind(L"0 ", 0), 0u) << Narrow(Text(Control(IDC_TOLERANCE_TEXT)));
}

// Esc pressed on the keyboard in the sheet drops the bars' changes as the
// close box does.
TEST_F(ConfigSheet, EscOnTheKeyboardClosesTheSheetAndDropsTheBarsChanges) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"AutoClickTime", 1550)}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    Scroll(IDC_DWELL_BAR, SB_LINEDOWN);
    ASSERT_EQ(Text(Control(IDC_DWELL_TEXT)).rfind(L"1.5 ", 0), 0u) << Narrow(Text(Control(IDC_DWELL_TEXT)));

    SetForegroundWindow(m_sheet);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == m_sheet; }, kReactionMs))
        << "the sheet did not come to the front";
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    ASSERT_TRUE(PumpUntil([&] { return ConfigurationSheets(m_lumidor.Pid()).empty(); }, kReactionMs))
        << "Esc did not close the sheet";
    m_sheet = nullptr;

    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    EXPECT_EQ(Text(Control(IDC_DWELL_TEXT)).rfind(L"1.6 ", 0), 0u) << Narrow(Text(Control(IDC_DWELL_TEXT)));
}

TEST_F(ConfigSheet, AfterActionBoxesExcludeEachOther) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"bAll2LClick", 1)}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_TRUE(Checked(Control(IDC_ALL_TO_LEFT)));

    ClickAt(Centre(ScreenRectOf(Control(IDC_ALL_OFF))), false);
    ASSERT_TRUE(PumpUntil([&] { return Checked(Control(IDC_ALL_OFF)); }, kReactionMs));
    EXPECT_FALSE(Checked(Control(IDC_ALL_TO_LEFT)));
    EXPECT_FALSE(Checked(Control(IDC_DBL_TO_LEFT)));

    ClickAt(Centre(ScreenRectOf(Control(IDC_DBL_TO_LEFT))), false);
    ASSERT_TRUE(PumpUntil([&] { return Checked(Control(IDC_DBL_TO_LEFT)); }, kReactionMs));
    EXPECT_FALSE(Checked(Control(IDC_ALL_OFF)));
    EXPECT_FALSE(Checked(Control(IDC_ALL_TO_LEFT)));

    // Clearing a box touches no other.
    ClickAt(Centre(ScreenRectOf(Control(IDC_DBL_TO_LEFT))), false);
    ASSERT_TRUE(PumpUntil([&] { return !Checked(Control(IDC_DBL_TO_LEFT)); }, kReactionMs));
    EXPECT_FALSE(Checked(Control(IDC_ALL_OFF)));
    EXPECT_FALSE(Checked(Control(IDC_ALL_TO_LEFT)));
}

TEST_F(ConfigSheet, ClearingTheDwellBoxAsksFirstAndTheSecondButtonTicksItAgain) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    const HWND box = SheetControl(IDC_DWELL_IN_SETUP);

    ClickAt(Centre(ScreenRectOf(box)), false);
    MovePointer(kParking);
    std::optional<SeenBox> question = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(question) << "no question";
    EXPECT_TRUE(question->own) << Describe(*question);
    EXPECT_EQ(question->text, SourceTexts("deutsch")[2015]) << Describe(*question);
    ASSERT_TRUE(AnswerBox(*question, IDCANCEL));
    EXPECT_TRUE(PumpUntil([&] { return Checked(box); }, kReactionMs)) << "the box stayed clear";

    ClickAt(Centre(ScreenRectOf(box)), false);
    MovePointer(kParking);
    question = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(question) << "no question the second time";
    ASSERT_TRUE(AnswerBox(*question, IDOK));
    PumpFor(kNothingMs);
    EXPECT_FALSE(Checked(box)) << "OK did not clear the box";

    // Ticking it again asks nothing.
    ClickAt(Centre(ScreenRectOf(box)), false);
    MovePointer(kParking);
    EXPECT_TRUE(PumpUntil([&] { return Checked(box); }, kReactionMs));
    PumpFor(kNothingMs);
    EXPECT_FALSE(HasMessageBox(m_lumidor.Pid()));

    // Each opening starts ticked.
    ClickAt(Centre(ScreenRectOf(box)), false);
    MovePointer(kParking);
    question = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(question);
    ASSERT_TRUE(AnswerBox(*question, IDOK));
    ASSERT_NO_FATAL_FAILURE(CloseSheet());
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    EXPECT_TRUE(Checked(SheetControl(IDC_DWELL_IN_SETUP)));
}

TEST_F(ConfigSheet, DwellClicksWorkOverTheSheetOnlyWhileTheBoxIsTicked) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"bStartWithLeftClick", 1), Common(L"bClickBeep", 0)}));
    ASSERT_TRUE(m_lumidor.SetDwellTime(kDwellMs));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    const HWND beep = Control(IDC_CLICK_BEEP);

    // A rest on the box ticks it.
    MovePointer(Centre(ScreenRectOf(beep)));
    EXPECT_TRUE(PumpUntil([&] { return Checked(beep); }, kReactionMs)) << "a rest on the box did not click it";
    MovePointer(kParking);

    // Cleared (by the button's own click, answered with OK): no dwell click.
    const HWND box = SheetControl(IDC_DWELL_IN_SETUP);
    PostMessageW(box, BM_CLICK, 0, 0);
    std::optional<SeenBox> question = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(question) << "no question";
    ASSERT_TRUE(AnswerBox(*question, IDOK));
    ASSERT_TRUE(PumpUntil([&] { return !Checked(box); }, kReactionMs));
    MovePointer(Centre(ScreenRectOf(beep)));
    PumpFor(kDwellMs * 4);
    EXPECT_TRUE(Checked(beep)) << "a dwell click while the box was clear";
    MovePointer(kParking);

    // Ticked again: a rest on OK closes the sheet.
    PostMessageW(box, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return Checked(box); }, kReactionMs));
    MovePointer(Centre(ScreenRectOf(SheetControl(IDOK))));
    EXPECT_TRUE(PumpUntil([&] { return ConfigurationSheets(m_lumidor.Pid()).empty(); }, kReactionMs))
        << "a rest on OK did not close the sheet";
    MovePointer(kParking);
    m_sheet = nullptr;
}

// Black pixels on the left edge of the tolerance square around the pointer
// picture's top-left corner.
int BlackOnSquareEdge(const RECT& pointer, int tolerance) {
    const RECT area{pointer.left - tolerance, pointer.top - tolerance, pointer.left - tolerance + 1,
                    pointer.top + tolerance};
    const Image image = CaptureScreen(area);
    return static_cast<int>(CountColour(image, 0x000000));
}

TEST_F(ConfigSheet, TheToleranceIsASquareAroundThePointersTipAndNoneAtZero) {
    constexpr int kTolerance = 14;
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"CursorMoveRange", kTolerance)}));
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    const RECT pointer = ScreenRectOf(Control(IDC_POINTER_PICTURE));

    // The left edge is 2 x tolerance pixels long.
    EXPECT_TRUE(PumpUntil([&] { return BlackOnSquareEdge(pointer, kTolerance) == 2 * kTolerance; }, kReactionMs))
        << "black pixels on the square's left edge: " << BlackOnSquareEdge(pointer, kTolerance);
    // Nothing one pixel further out.
    EXPECT_EQ(BlackOnSquareEdge(pointer, kTolerance + 1), 0);

    Scroll(IDC_TOLERANCE_BAR, SB_BOTTOM);
    EXPECT_EQ(Text(Control(IDC_TOLERANCE_TEXT)).rfind(L"0 ", 0), 0u);
    EXPECT_TRUE(PumpUntil([&] { return BlackOnSquareEdge(pointer, kTolerance) == 0; }, kReactionMs))
        << "the square stayed: " << BlackOnSquareEdge(pointer, kTolerance);
    PumpFor(200);
    EXPECT_EQ(BlackOnSquareEdge(pointer, kTolerance), 0);
}

// The frame's close box sits in the caption, where a dwell while drag is
// selected would hit it: it stays away while drag is selected, also when the
// frame is fitted to the menu again (a zoom change, OK in the sheet).
TEST_F(ConfigSheet, TheFramesCloseBoxStaysAwayWhileDragIsSelectedAlsoAfterARefit) {
    constexpr int kDrag = 5;
    constexpr int kLeft = 1;
    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"ViewMode", 1)}));
    const auto closeBox = [&] { return (GetWindowLongW(m_lumidor.Window(), GWL_STYLE) & WS_SYSMENU) != 0; };
    ASSERT_TRUE(closeBox()) << "no close box at the start";

    ASSERT_TRUE(m_lumidor.SetClickAction(kDrag));
    EXPECT_FALSE(closeBox()) << "drag selected";
    ASSERT_TRUE(m_lumidor.Send(protocol::kMsgSetValue, protocol::SetValueZoom, 2));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(m_lumidor.Window()) != FALSE; }, kReactionMs));
    EXPECT_FALSE(closeBox()) << "after a zoom change";

    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_NO_FATAL_FAILURE(PressOk());
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(m_lumidor.Window()) != FALSE; }, kReactionMs));
    EXPECT_FALSE(closeBox()) << "after OK in the configuration";

    ASSERT_TRUE(m_lumidor.SetClickAction(kLeft));
    EXPECT_TRUE(closeBox()) << "left click selected";
}

// The appearance page's zoom bar and the "%d" text beside it.
constexpr int kAppearancePage = 1;
constexpr int kIdZoomBar = 1009;
constexpr int kIdZoomText = 1013;

SIZE ClientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return {r.right, r.bottom};
}

bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

std::string DescribeSize(const SIZE& s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

// A zoom step chosen on the appearance page leaves the menu as it is until
// Apply; after Apply the frame comes back with the buttons at the picture
// size of the new step, also when the sheet is then left with its close box,
// and OK keeps it.
TEST_F(ConfigSheet, AZoomStepChosenOnTheAppearancePageResizesTheMenuAfterApplyAndStaysAfterOk) {
    // The stored pictures are 120 pixels: step 5 divides by 2.0, step 3 by
    // 3.0. The default menu is a column of L, LL, LLL, M, R, A and SETUP.
    constexpr int kFromStep = 5;
    constexpr int kFromPicture = 60;
    constexpr int kToStep = 3;
    constexpr int kToPicture = 40;
    const auto column = [](int picture) { return SIZE{picture + 4, 7 * picture + 16}; };

    ASSERT_NO_FATAL_FAILURE(StartLumidor({Common(L"Zoom", kFromStep)}));
    const HWND frame = m_lumidor.Window();
    const HWND menu = FindMenuWindow(frame);
    ASSERT_NE(menu, nullptr) << "no menu window";
    const HWND left = MenuButtonWindow(menu, kButtonL);
    ASSERT_NE(left, nullptr) << "no L button";
    // The frame's client area is the menu, the menu a column of buttons of
    // the step's picture size.
    const auto menuAt = [&](int picture) {
        return IsWindowVisible(frame) && ClientSize(left) == SIZE{picture, picture} &&
               ClientSize(menu) == column(picture) && ClientSize(frame) == column(picture);
    };
    const auto describe = [&] {
        return "L " + DescribeSize(ClientSize(left)) + ", menu " + DescribeSize(ClientSize(menu)) + ", frame " +
               DescribeSize(ClientSize(frame)) + (IsWindowVisible(frame) ? "" : " (hidden)");
    };
    ASSERT_TRUE(PumpUntil([&] { return menuAt(kFromPicture); }, kReactionMs)) << describe();
    const RECT frameBefore = ScreenRectOf(frame);

    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_TRUE(SendMessageW(m_sheet, PSM_SETCURSEL, kAppearancePage, 0));
    ASSERT_TRUE(PumpUntil([&] { return Control(kIdZoomBar) != nullptr; }, kReactionMs))
        << "the appearance page is not shown";
    EXPECT_EQ(Text(Control(kIdZoomText)), std::to_wstring(kFromStep));
    EXPECT_EQ(BarPosition(kIdZoomBar), 8 - kFromStep);

    // Two steps down the bar: step 3, offered for Apply.
    Scroll(kIdZoomBar, SB_LINEDOWN);
    Scroll(kIdZoomBar, SB_LINEDOWN);
    Scroll(kIdZoomBar, SB_ENDSCROLL);
    EXPECT_EQ(Text(Control(kIdZoomText)), std::to_wstring(kToStep));
    EXPECT_EQ(BarPosition(kIdZoomBar), 8 - kToStep);
    EXPECT_TRUE(PumpUntil([&] { return ApplyEnabled(); }, kReactionMs)) << "the zoom change left Apply disabled";

    // Not before Apply: the buttons, the menu and the frame keep their size.
    PumpFor(kNothingMs);
    EXPECT_TRUE(ClientSize(left) == (SIZE{kFromPicture, kFromPicture}) && ClientSize(menu) == column(kFromPicture))
        << describe();
    EXPECT_EQ(ScreenRectOf(frame).right - ScreenRectOf(frame).left, frameBefore.right - frameBefore.left);
    EXPECT_EQ(ScreenRectOf(frame).bottom - ScreenRectOf(frame).top, frameBefore.bottom - frameBefore.top);

    ClickAt(Centre(ScreenRectOf(SheetControl(ID_APPLY_NOW))), false);
    MovePointer(kParking);
    ASSERT_TRUE(PumpUntil([&] { return !ApplyEnabled(); }, kReactionMs)) << "Apply did not apply";
    EXPECT_TRUE(IsWindowVisible(m_sheet)) << "Apply closed the sheet";

    // The close box drops only what was not applied: the frame comes back
    // at step 3.
    ASSERT_NO_FATAL_FAILURE(CloseSheet());
    EXPECT_TRUE(PumpUntil([&] { return menuAt(kToPicture); }, kReactionMs)) << describe();

    // Stored: the page shows step 3 when the sheet opens again, and OK
    // keeps the menu at it.
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_TRUE(SendMessageW(m_sheet, PSM_SETCURSEL, kAppearancePage, 0));
    ASSERT_TRUE(PumpUntil([&] { return Control(kIdZoomBar) != nullptr; }, kReactionMs));
    EXPECT_EQ(Text(Control(kIdZoomText)), std::to_wstring(kToStep));
    EXPECT_EQ(BarPosition(kIdZoomBar), 8 - kToStep);
    ASSERT_NO_FATAL_FAILURE(PressOk());
    EXPECT_TRUE(PumpUntil([&] { return menuAt(kToPicture); }, kReactionMs)) << describe();
    PumpFor(kNothingMs);
    EXPECT_TRUE(menuAt(kToPicture)) << describe();
}

// ---------------------------------------------------------------------------
// The Quillon variant's choice before the configuration.

constexpr wchar_t kChoiceTitle[] = L"Was möchten Sie konfigurieren?";

// A window that stands in for the companion program, counting the
// "ExternSetup" messages it receives.
class QuillonStandIn {
public:
    QuillonStandIn() {
        s_externSetup = RegisterWindowMessageW(L"ExternSetup");
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumidorTestQuillon";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"ZEMTA Quillon 3", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, wc.hInstance, nullptr);
        s_count = 0;
    }
    ~QuillonStandIn() { DestroyWindow(m_hwnd); }
    static int Count() { return s_count; }

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == s_externSetup) ++s_count;
        return DefWindowProcW(h, msg, wp, lp);
    }
    HWND m_hwnd = nullptr;
    static inline UINT s_externSetup = 0;
    static inline int s_count = 0;
};

HWND FindChoiceDialog(DWORD pid) {
    for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid && IsWindowVisible(h) && Text(h) == kChoiceTitle) return h;
    }
    return nullptr;
}

class QuillonChoice : public ConfigSheet {
protected:
    void StartQuillon() {
        std::string error;
        ASSERT_TRUE(m_instance.Launch(L"_QUILLON", &error)) << error;
        ASSERT_TRUE(m_instance.WaitUntilShown()) << "Lumidor did not start";
    }
    HWND AskForSetup() {
        // In the companion variants a left click on the tray icon is the
        // SETUP button.
        m_instance.Post(kMsgTrayNotify, kTrayIconId, WM_LBUTTONDOWN);
        m_instance.Post(kMsgTrayNotify, kTrayIconId, WM_LBUTTONUP);
        HWND dialog = nullptr;
        PumpUntil([&] { return (dialog = FindChoiceDialog(m_instance.Pid())) != nullptr; }, kReactionMs);
        return dialog;
    }
    void Choose(HWND dialog, int id) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, kReactionMs));
    }

    QuillonStandIn m_quillon;
    LumidorInstance m_instance;
};

TEST_F(QuillonChoice, OffersQuillonLumidorOrNothing) {
    ASSERT_NO_FATAL_FAILURE(StartQuillon());

    HWND dialog = AskForSetup();
    ASSERT_NE(dialog, nullptr) << "no choice dialog";
    ASSERT_NO_FATAL_FAILURE(Choose(dialog, IDC_SETUPMENU_QUILLON));
    EXPECT_TRUE(PumpUntil([] { return QuillonStandIn::Count() == 1; }, kReactionMs)) << "Quillon was not asked";
    EXPECT_TRUE(ConfigurationSheets(m_instance.Pid()).empty());

    dialog = AskForSetup();
    ASSERT_NE(dialog, nullptr);
    // Esc (the dialog's cancel) configures nothing.
    ASSERT_NO_FATAL_FAILURE(Choose(dialog, IDCANCEL));
    PumpFor(kNothingMs);
    EXPECT_EQ(QuillonStandIn::Count(), 1);
    EXPECT_TRUE(ConfigurationSheets(m_instance.Pid()).empty());

    dialog = AskForSetup();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(dialog, IDC_SETUPMENU_LUMIDOR));
    EXPECT_NE(WaitForConfigurationSheet(m_instance.Pid(), kReactionMs), nullptr) << "no configuration sheet";
    EXPECT_EQ(QuillonStandIn::Count(), 1);
}

// ---------------------------------------------------------------------------
// The splash window.

// The visible top-level windows of the process without a caption (the
// splash window is the only one).
std::vector<HWND> CaptionlessWindows(DWORD pid) {
    std::vector<HWND> found;
    for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner != pid || !IsWindowVisible(h)) continue;
        if (GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) continue;
        if (!GetDlgItem(h, IDC_SPLASH_PICTURE)) continue;
        found.push_back(h);
    }
    return found;
}

TEST(Splash, IsVisibleDuringStartUpWithThePictureAndTheVersionAndGoneAfterIt) {
    RemoveSettingsFiles();
    LumidorInstance lumidor;
    std::string error;
    ASSERT_TRUE(lumidor.Launch(L"", &error)) << error;
    HWND splash = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<HWND> found = CaptionlessWindows(lumidor.Pid());
            splash = found.empty() ? nullptr : found.front();
            return splash != nullptr;
        },
        20000))
        << "no splash window";
    const std::wstring text = Text(GetDlgItem(splash, IDC_SPLASH_TEXT));
    EXPECT_EQ(text.rfind(L"ZEMTA Lumidor Version: 8.12 ", 0), 0u) << Narrow(text);
    EXPECT_EQ(text.substr(text.size() - 3), L"...") << Narrow(text);
    RECT picture{};
    GetClientRect(GetDlgItem(splash, IDC_SPLASH_PICTURE), &picture);
    EXPECT_EQ(picture.right, 376);
    EXPECT_EQ(picture.bottom, 189);

    ASSERT_TRUE(lumidor.WaitUntilShown()) << "Lumidor did not start";
    EXPECT_TRUE(PumpUntil([&] { return CaptionlessWindows(lumidor.Pid()).empty(); }, kReactionMs))
        << "the splash window stayed";
    lumidor.Stop();
}

}  // namespace
