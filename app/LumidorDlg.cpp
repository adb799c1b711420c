/*
 * Main dialog: OnInitDialog runs start-up in a fixed order (variant, version, screen, registry and
 * folders, language, settings, designs, zoom, engine window, switch input, menu window, saved
 * position, one-second pump, tray icon), and each step needs the ones before it. The frame is then
 * driven by the view mode: ApplyViewMode picks a layout, FitFrameToMenu sizes the frame to the
 * menu window, KeepOnScreen clamps it, and UpdateMenuArea publishes its client rectangle in screen
 * coordinates in g_MenuArea. The dynamic view polls the cursor on a timer and pops the frame up at
 * screen edges. The dialog shares globals with the engine (g_ClickControl) and the menu window,
 * and DestroyWindow takes them down again.
 */
#include "app/LumidorDlg.h"

#include "app/Folders.h"
#include "app/FramePlacement.h"
#include "app/StartTrace.h"
#include "app/TrayIcon.h"
#include "app/Variants.h"
#include "base/AppState.h"
#include "config/Configuration.h"
#include "config/MsgBox.h"
#include "config/SetupPage2.h"
#include "config/Splash.h"
#include "engine/ClickControl.h"
#include "menu/ButtonView.h"
#include "menu/DesignStore.h"
#include "resource.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "switches/SwitchInput.h"
#include "texts/TextTable.h"

// The resource ids and the protocol ids must stay equal: OnCommand compares with the protocol
// values, which also arrive from tray menus and from other processes.
static_assert(ID_OPEN_CONFIGURATION == protocol::kCmdOpenConfiguration);
static_assert(ID_QUIT == protocol::kCmdQuit);

namespace {

// Timer 1 fires once, 50 ms after start-up, and is killed in its handler; timer 2 polls the
// pointer every 100 ms while the dynamic view is in force.
constexpr UINT_PTR kViewModeTimer = 1;
constexpr UINT_PTR kDynamicTimer = 2;

// Messages of start-up use the standard box: the program's own windows do
// not exist yet.
void StartupMessage(HWND owner, const std::wstring& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, owner); }

UINT ExternClickMessage() {
    // Registered on first use; the same name yields the same id in every process that registers
    // it.
    static const UINT id = ::RegisterWindowMessageW(protocol::kExternClickMessage);
    return id;
}

void ReportSettingsMessage(const std::wstring& text) { ShowMsgBox(text, 0, 0); }

}  // namespace

CLumidorDlg* g_pMainDlg = nullptr;
CButtonView* g_pButtonView = nullptr;
// State of the dynamic view: whether the frame is popped up, and the edge last hit (0 once the
// pointer is at no edge).
bool g_bDynamicShown = false;
int g_nDynamicEdge = 0;

CLumidorDlg::CLumidorDlg() : CDialog(IDD_LUMIDOR_DIALOG) {
    // The view mode decides when the frame is shown.
    m_bShowOnIdle = false;
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    m_nEdgeMarginX = 0;
    m_nEdgeMarginY = 0;
    g_PrevClickAction = 0;
    g_bNoAutoClick = false;
    g_bQuillonVariant = false;
    g_bCompanionVariant = false;
    g_SetupOpen = false;
    g_OnlySwitchBox = false;
}

CLumidorDlg::~CLumidorDlg() {
    // Cleared only if it still points here, so an older dialog's destructor cannot null a newer
    // one.
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

BOOL CLumidorDlg::OnInitDialog() {
    StartTraceMark(L"main dialog created");
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Set before any step that can reach the dialog through g_pMainDlg, such as the appearance
    // page's callbacks.
    g_pMainDlg = this;

    // Variant words of the command line; any other text ends the program.
    const VariantFlags variant = DecideVariant(AfxGetApp()->m_lpCmdLine);
    // Ending from OnInitDialog with TRUE, as each failure below does, leaves start-up before
    // anything else is created.
    if (variant.endProgram) {
        EndDialog(0);
        return TRUE;
    }
    g_bNoAutoClick = variant.noAutoClick;
    g_bCompanionVariant = variant.companion;
    g_bQuillonVariant = variant.quillon;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const DWORD version = ::GetVersion();
#pragma GCC diagnostic pop
    // Major version times 256 plus minor: 5.1 gives 0x0501. An older system only gets a warning;
    // start-up goes on.
    SystemInfo.WinVersion = LOBYTE(LOWORD(version)) * 256 + HIBYTE(LOWORD(version));
    if (SystemInfo.WinVersion < 0x0500) StartupMessage(m_hWnd, GetText(2002));

    // Measured before the settings are read: the edge margins and the zoom fit both use the screen
    // size.
    MeasureScreen();
    StartTraceMark(L"variant, version, screen");

    // Returns -1 only when a special folder cannot be found; the messages have been shown already.
    if (ReadRegistryAndFolders() != 0) {
        EndDialog(0);
        return TRUE;
    }
    StartTraceMark(L"registry and folders");
    const LanguageLoadResult texts = LoadLanguageTexts(SystemInfo.LanguageName);
    StartTraceMark(L"language texts");
    ShowLanguageMessages(texts);
    // Every collected message is shown first, then a failed load ends the program.
    if (texts.result != 0) {
        StartupMessage(m_hWnd, std::wstring(kLanguageDatabaseFailed));
        EndDialog(0);
        return TRUE;
    }
    // From here on the texts exist, so the settings code reports through the program's own box.
    SetSettingsMessageBox(&ReportSettingsMessage);
    ComputeEdgeMargins();
    ShowSplash(m_hWnd);
    StartTraceMark(L"splash shown");
    LoadSettings();
    StartTraceMark(L"settings");
    if (LoadDesignLibrary() != 0) {
        StartupMessage(m_hWnd, GetText(2009));
        EndDialog(0);
        return TRUE;
    }
    StartTraceMark(L"design library");
    // Needs both the settings and the design library, since it reads the width of the first
    // left-click picture; the pictures are then scaled once at the step that fits.
    FitZoomToScreen();
    ScaleAllPictures(g_CurrentZoom);
    StartTraceMark(L"pictures scaled");

    // The engine window exists before the switch input, which is handed its handle, and before the
    // menu window, which the engine is told about below.
    g_ClickControl.Create(IDD_ENGINE, nullptr);
    StartTraceMark(L"engine window");
    CreateSwitchInput(g_ClickControl.m_hWnd);
    StartTraceMark(L"switch input");
    SetAutostart(g_Settings.bAutoRun != 0);
    StartTraceMark(L"autostart");
    SetWindowText(protocol::kMainWindowTitle);

    g_pButtonView = new CButtonView(*this);
    g_pButtonView->Create(IDD_BUTTON_VIEW, m_hWnd);
    g_ClickControl.SetWindows(m_hWnd, g_pButtonView->m_hWnd);
    StartTraceMark(L"menu window");
    // The appearance page shows its zoom sample on the menu's background
    // and has the zoom in force recomputed when it stores a new one.
    g_AppearanceServices.menuBackgroundBrush = [] { return g_pButtonView ? g_pButtonView->BackgroundBrush() : nullptr; };
    g_AppearanceServices.fitZoomToScreen = [] {
        if (g_pMainDlg) g_pMainDlg->FitZoomToScreen();
    };

    // Only the saved corner: the size stays 0 x 0 until FitFrameToMenu lays the menu out.
    MoveWindow(g_Settings.DlgPosX, g_Settings.DlgPosY, 0, 0);
    SetClickAction(g_Settings.bStartWithLeftClick ? ClickActionLeft : ClickActionNone);
    // The companion variant always starts with left click and without the system menu, whatever
    // the settings say.
    if (g_bCompanionVariant) {
        ModifyStyle(WS_SYSMENU, 0);
        SetClickAction(ClickActionLeft);
    }
    StartTraceMark(L"before the one-second pump");
    // Keeps messages flowing for a second while the splash is up, before it is closed.
    PumpMessagesOneSecond();
    StartTraceMark(L"after the one-second pump");
    CloseSplash();
    // No taskbar button; the tray icon takes its place.
    ModifyStyleEx(WS_EX_APPWINDOW, 0);
    AddTrayIcon();
    StartTraceMark(L"tray icon");
    g_OnlySwitchBox = SwitchDeviceFound() && g_Settings.bOnlyTorvex && !g_bCompanionVariant;
    ResetUpdateCode();
    // The frame appears only through this timer, after start-up is marked done, because
    // FitFrameToMenu returns at once while start-up is pending.
    SetTimer(kViewModeTimer, 50);
    g_bStartupPending = false;
    StartTraceMark(L"start-up done");
    return TRUE;
}

void CLumidorDlg::MeasureScreen() {
    // With several monitors the size of the whole virtual screen is used; its origin is not read,
    // so positions are taken from 0, 0.
    if (::GetSystemMetrics(SM_CMONITORS) == 1) {
        SystemInfo.ScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
        SystemInfo.ScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    } else {
        SystemInfo.ScreenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        SystemInfo.ScreenHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
}

// What went wrong reading the language database, in its order and each in
// its box: the program's own, or the standard one where the own box would
// show texts that are not read yet.
void CLumidorDlg::ShowLanguageMessages(const LanguageLoadResult& loaded) {
    for (const LanguageMessage& message : loaded.messages) {
        if (message.box == MessageBoxKind::Own)
            ShowMsgBox(message.text, 0, 0);
        else
            AfxMessageBox(message.text);
    }
}

void CLumidorDlg::PumpMessagesOneSecond() {
    const DWORD start = ::GetTickCount();
    // Unsigned subtraction, so the second still ends correctly when the tick count wraps.
    while (::GetTickCount() - start < 1000) {
        // A message dispatched here that enters this loop again only sleeps, so the pump is never
        // nested.
        if (!m_bPumping) {
            m_bPumping = true;
            MSG msg;
            if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            m_bPumping = false;
        }
        ::Sleep(2);
    }
}

void CLumidorDlg::SetClickAction(int code) {
    // During start-up the previous action is recorded as 1 instead of the action in force.
    g_PrevClickAction = g_bStartupPending ? 1 : g_ClickAction;
    g_ClickAction = code;
    SetSwitchClickAction(code);
    if (g_Settings.bPauseMode && g_Settings.ViewMode != 4) FitFrameToMenu(m_nOrientation);
    // Drag hides the close box, any other action shows it when the settings allow, matching
    // FitFrameToMenu.
    if (code == ClickActionDrag)
        ModifyStyle(WS_SYSMENU, 0);
    else if (g_Settings.ShowConfigButton && !g_bCompanionVariant)
        ModifyStyle(0, WS_SYSMENU);
    if (g_pButtonView) g_pButtonView->ShowClickAction();
}

// Posted rather than called, so the sheet opens after the present message has returned.
void CLumidorDlg::RequestConfiguration() { PostMessage(WM_COMMAND, protocol::kCmdOpenConfiguration, 0); }

int CLumidorDlg::AskWhatToConfigure(HWND parent) { return ::AskWhatToConfigure(parent); }

void CLumidorDlg::OpenConfiguration() {
    // Only one sheet at a time, and none while the quit question is open.
    if (g_SetupOpen || m_bQuitAsking) return;
    g_SetupOpen = true;
    ShowWindow(SW_HIDE);
    // The sheet is modal; ApplyViewMode afterwards brings the frame back under the settings it may
    // have changed.
    RunConfigurationSheet(FormatText(L"%s - %s", {L"Lumidor", GetText(5)}), &SetAutostart);
    ApplyViewMode();
    g_SetupOpen = false;
}

void CLumidorDlg::ConfirmQuit() {
    m_bQuitAsking = true;
    // The dialog ends only on IDOK; any other answer keeps the program running.
    if (ShowMsgBox(GetText(2014), 1, 0) == IDOK) EndDialog(IDCANCEL);
    m_bQuitAsking = false;
}

// Empty, so Enter never closes the dialog.
void CLumidorDlg::OnOK() {}

bool CLumidorDlg::OnCommand(UINT code, UINT id, HWND control) {
    // Code 0 covers commands posted with the id alone in wParam, as RequestConfiguration and other
    // processes post them.
    if (code == 0 || code == BN_CLICKED) {
        if (id == protocol::kCmdOpenConfiguration) {
            OpenConfiguration();
            return true;
        }
        if (id == protocol::kCmdQuit) {
            if (!g_MsgBoxOpen) ConfirmQuit();
            return true;
        }
    }
    return CDialog::OnCommand(code, id, control);
}

// Escape and the close box also ask before quitting.
void CLumidorDlg::OnCancel() { ConfirmQuit(); }

void CLumidorDlg::OnTimer(UINT_PTR id) {
    if (id == kViewModeTimer) {
        KillTimer(kViewModeTimer);
        // In the dynamic view the frame stays hidden until an edge is hit.
        if (g_Settings.EffectiveViewMode == 4) ShowWindow(SW_HIDE);
        StartTraceMark(L"view-mode timer");
        ApplyViewMode();
        StartTraceMark(L"frame shown");
        StartTraceFinish();
    } else if (id == kDynamicTimer) {
        OnDynamicPopup();
    }
}

void CLumidorDlg::ComputeEdgeMargins() {
    const FramePlacement::EdgeMargins margins =
        FramePlacement::ComputeEdgeMargins(SystemInfo.ScreenWidth, SystemInfo.ScreenHeight);
    m_nEdgeMarginX = margins.x;
    m_nEdgeMarginY = margins.y;
}

void CLumidorDlg::FitZoomToScreen() {
    g_CurrentZoom = FramePlacement::FitZoomToScreen(FramePlacement::ZoomFitInputFromSettings(
        g_Settings, g_Designs.stored[PictureLeft][0].Width, SystemInfo.ScreenWidth, SystemInfo.ScreenHeight));
}

void CLumidorDlg::UpdateMenuArea() {
    // Empty while hidden, so no stale area is left in g_MenuArea.
    if (!IsWindowVisible()) {
        g_MenuArea = Rect{};
        return;
    }
    // The client rectangle is mapped as two points, its corners, into screen coordinates.
    RECT rc;
    GetClientRect(&rc);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    g_MenuArea = Rect{rc.left, rc.top, rc.right, rc.bottom};
}

void CLumidorDlg::ApplyViewMode() {
    // Any running dwell is stopped and the menu area cleared before the frame changes.
    g_ClickControl.StopDwell();
    g_MenuArea = Rect{};
    KillTimer(kDynamicTimer);
    switch (g_Settings.EffectiveViewMode) {
    case 4:
        ShowWindow(SW_HIDE);
        m_nOrientation = LayoutRow;
        // The dynamic view starts hidden as a row; the timer pops it up at an edge.
        SetTimer(kDynamicTimer, 100);
        break;
    case 1:
    case 2:
    case 3:
        m_nOrientation = FramePlacement::LayoutForViewMode(g_Settings.EffectiveViewMode);
        FitFrameToMenu(m_nOrientation);
        break;
    case 0:
        // Without a menu the user can only click by dwell, with left clicks.
        ShowWindow(SW_HIDE);
        // Left click is forced because no menu is left to choose another action.
        SetClickAction(ClickActionLeft);
        break;
    default:
        break;
    }
}

void CLumidorDlg::FitFrameToMenu(int orientation) {
    // Nothing is shown before start-up is done.
    if (g_bStartupPending) return;
    if (g_Settings.EffectiveViewMode == 0) {
        ShowWindow(SW_HIDE);
        return;
    }
    // The close box sits in the caption, where a dwell while drag is
    // selected would hit it: it is shown only while another action is.
    if (g_Settings.ShowConfigButton && !g_bCompanionVariant && g_ClickAction != ClickActionDrag)
        ModifyStyle(0, WS_SYSMENU);
    else
        ModifyStyle(WS_SYSMENU, 0);
    // The menu is laid out first, so its client size is the size to wrap.
    g_pButtonView->LayoutButtons(orientation);

    RECT window, menu;
    GetWindowRect(&window);
    g_pButtonView->GetClientRect(&menu);
    // The frame's border and caption from its styles, not from its present
    // size: at the first layout the frame is still 0 x 0, and a window that
    // small has no client area to measure against.
    RECT frame = menu;
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    // The corner stays and only the size changes; SWP_SHOWWINDOW shows the frame without
    // activating it.
    SetWindowPos(nullptr, window.left, window.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Clamped after resizing, since the new size may overrun the screen.
    KeepOnScreen();
    UpdateMenuArea();
    if (IsWindowVisible()) g_ClickControl.StopDwell();
}

void CLumidorDlg::KeepOnScreen() {
    RECT rc;
    GetWindowRect(&rc);
    const FramePlacement::KeepOnScreenResult place = FramePlacement::KeepOnScreen(
        Rect{rc.left, rc.top, rc.right, rc.bottom}, SystemInfo.ScreenWidth, SystemInfo.ScreenHeight);
    if (place.moved) MoveWindow(place.left, place.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CLumidorDlg::OnDynamicPopup() {
    POINT p{};
    ::GetCursorPos(&p);
    // A popped-up frame stays until the pointer leaves its window rectangle; then the edge is
    // cleared so that the next touch pops it up again.
    if (g_bDynamicShown) {
        RECT rc;
        GetWindowRect(&rc);
        if (!::PtInRect(&rc, p)) {
            ShowWindow(SW_HIDE);
            g_bDynamicShown = false;
            g_nDynamicEdge = 0;
        }
        return;
    }
    // Nothing pops up over an open sheet or message box.
    if (g_SetupOpen || g_MsgBoxOpen) return;
    const FramePlacement::DynamicEdgeHit hit = FramePlacement::DetectDynamicEdge(
        Point{p.x, p.y}, SystemInfo.ScreenWidth, SystemInfo.ScreenHeight,
        FramePlacement::EdgeMargins{m_nEdgeMarginX, m_nEdgeMarginY},
        FramePlacement::DynamicEdgesFromSettings(g_Settings));
    if (hit.edge == FramePlacement::DynamicEdgeNone) {
        g_nDynamicEdge = 0;
        return;
    }
    // An edge already in force opens nothing again until the pointer has been at no edge.
    if (hit.edge == g_nDynamicEdge) return;
    g_nDynamicEdge = hit.edge;
    // Kept, so that a later re-fit (a display change) keeps the layout the
    // frame popped up with.
    m_nOrientation = hit.layout;
    FitFrameToMenu(hit.layout);
    RECT rc;
    GetWindowRect(&rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    // Measured after FitFrameToMenu, since the layout for the edge changes the frame's size.
    const Point at = FramePlacement::DynamicFramePosition(hit.edge, Point{p.x, p.y}, SystemInfo.ScreenWidth,
                                                          SystemInfo.ScreenHeight, width, height);
    MoveWindow(at.x, at.y, width, height, TRUE);
    // Put on top of all windows without taking the focus.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateMenuArea();
    if (IsWindowVisible()) g_ClickControl.StopDwell();
    g_bDynamicShown = true;
}

// A docked laptop or a new resolution: measure the screen again and fit
// the edge margins, the zoom and the frame to it.
void CLumidorDlg::OnDisplayChange() {
    MeasureScreen();
    ComputeEdgeMargins();
    // Only the measurements are renewed while start-up is pending; the frame does not exist yet.
    if (g_bStartupPending) return;
    const int zoom = g_CurrentZoom;
    FitZoomToScreen();
    // Pictures are scaled again and the frame re-fitted only when the step has changed; a hidden
    // frame is fitted when it is next shown.
    if (g_CurrentZoom != zoom) {
        ScaleAllPictures(g_CurrentZoom);
        if (IsWindowVisible()) FitFrameToMenu(m_nOrientation);
    }
    KeepOnScreen();
    UpdateMenuArea();
}

BOOL CLumidorDlg::DestroyWindow() {
    // The engine forgets the menu window before it is destroyed, so the engine never uses a dead
    // handle.
    if (g_pButtonView) {
        g_ClickControl.SetWindows(m_hWnd, nullptr);
        g_pButtonView->DestroyWindow();
        delete g_pButtonView;
        g_pButtonView = nullptr;
    }
    // While start-up is pending, start-up has not finished, so nothing is saved and the later
    // parts are not torn down.
    if (!g_bStartupPending) {
        // Saved already when the session ended; nothing changes after that.
        if (!m_bSavedForSessionEnd) SaveFrameAndSettings();
        DestroySwitchInput();
        g_ClickControl.DestroyWindow();
        RemoveTrayIcon();
    }
    return CDialog::DestroyWindow();
}

void CLumidorDlg::SaveFrameAndSettings() {
    RECT rc;
    GetWindowRect(&rc);
    // Only the corner is saved; the size always follows from the menu.
    g_Settings.DlgPosX = rc.left;
    g_Settings.DlgPosY = rc.top;
    WriteSettingsFile();
}

void CLumidorDlg::OnPaintIconic() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rc;
    GetClientRect(&rc);
    // The icon is centred, with the odd pixel rounded toward the right and bottom.
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc, (rc.right - cx + 1) / 2, (rc.bottom - cy + 1) / 2, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

bool CLumidorDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case protocol::kMsgSetClickAction:
        // wParam is the action code; result 1 tells the sender it was handled.
        SetClickAction(static_cast<int>(wp));
        result = 1;
        return true;
    case protocol::kMsgAskQuit:
        ConfirmQuit();
        result = 1;
        return true;
    case protocol::kMsgSetValue:
        // Values from a second start, checked there.
        if (wp == protocol::SetValueDwellTime) {
            g_Settings.AutoClickTime = static_cast<int32_t>(lp);
        } else if (wp == protocol::SetValueTolerance) {
            g_Settings.CursorMoveRange = static_cast<int32_t>(lp);
        } else if (wp == protocol::SetValueZoom) {
            // A new zoom hides the frame, scales all pictures at the new step, and ApplyViewMode
            // fits and shows it again.
            ShowWindow(SW_HIDE);
            g_CurrentZoom = static_cast<int>(lp);
            ScaleAllPictures(g_CurrentZoom);
            ApplyViewMode();
        }
        result = 1;
        return true;
    case protocol::kMsgTrayNotify:
        OnTrayNotify(wp, lp);
        result = 0;
        return true;
    // The low four bits of wParam belong to the system and are masked off before comparing.
    case WM_SYSCOMMAND:
        // Minimising hides the frame; it comes back with the next view mode.
        if ((wp & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(SW_HIDE);
            result = 0;
            return true;
        }
        break;
    case WM_MOVE:
        // Every move clamps the frame; KeepOnScreen moves only when needed, so its own move does
        // not loop.
        KeepOnScreen();
        UpdateMenuArea();
        result = 0;
        return true;
    case WM_SHOWWINDOW:
        // Hiding clears the menu area at once.
        if (!wp) g_MenuArea = Rect{};
        break;
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        break;
    case WM_MOUSEACTIVATE:
        // A click on the frame never takes the focus from the program the
        // user works in.
        result = MA_NOACTIVATE;
        return true;
    case WM_QUERYENDSESSION:
        // The sheet is cancelled and the dialog ended so that shutdown is not held up; TRUE lets
        // the session end.
        CancelConfigurationSheet();
        EndDialog(0);
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        // Windows may end the process as soon as this returns, before the
        // dialog's loop gets to DestroyWindow: save now.
        if (wp && !g_bStartupPending) {
            SaveFrameAndSettings();
            m_bSavedForSessionEnd = true;
        }
        result = 0;
        return true;
    case WM_PAINT:
        if (::IsIconic(m_hWnd)) {
            OnPaintIconic();
            result = 0;
            return true;
        }
        break;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(m_hIcon);
        return true;
    default:
        // The registered message from other processes performs the click action in force.
        if (msg == ExternClickMessage()) {
            g_ClickControl.PerformClickAction(g_ClickAction);
            result = 1;
            return true;
        }
        // A restarted shell has no icon of ours; the default handling follows.
        if (msg == TaskbarCreatedMessage()) AddTrayIcon();
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}
