#include "app/LumidorDlg.h"

#include "app/AppState.h"
#include "app/Folders.h"
#include "app/TrayIcon.h"
#include "config/Configuration.h"
#include "config/MsgBox.h"
#include "config/Splash.h"
#include "engine/ClickControl.h"
#include "menu/Designs.h"
#include "resource.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "switches/SwitchInput.h"
#include "texts/TextTable.h"

#include <cwctype>


namespace {

constexpr UINT_PTR kViewModeTimer = 1;

// Messages of start-up use the standard box: the program's own windows do
// not exist yet.
void StartupMessage(HWND owner, const std::wstring& text) {
    ::MessageBoxW(owner, text.c_str(), L"Lumidor", MB_OK | MB_ICONEXCLAMATION);
}

UINT ExternClickMessage() {
    static const UINT id = ::RegisterWindowMessageW(L"ExternClick");
    return id;
}

}  // namespace

CLumidorDlg::CLumidorDlg() : CDialog(IDD_LUMIDOR_DIALOG) {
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
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

BOOL CLumidorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    g_pMainDlg = this;

    // Variant words of the command line; any other text ends the program.
    std::wstring commandLine = AfxGetApp()->m_lpCmdLine;
    for (wchar_t& c : commandLine) c = static_cast<wchar_t>(std::towupper(c));
    if (commandLine.find(L"_NOAUTOCLICK") != std::wstring::npos) {
        g_bNoAutoClick = true;
    } else if (commandLine.find(L"_QUILLON") != std::wstring::npos) {
        g_bQuillonVariant = g_bCompanionVariant = g_bNoAutoClick = true;
    } else if (commandLine.find(L"_TESSARY") != std::wstring::npos) {
        g_bCompanionVariant = g_bNoAutoClick = true;
    } else if (!commandLine.empty()) {
        EndDialog(0);
        return TRUE;
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const DWORD version = ::GetVersion();
#pragma GCC diagnostic pop
    SystemInfo.WinVersion = LOBYTE(LOWORD(version)) * 256 + HIBYTE(LOWORD(version));
    if (SystemInfo.WinVersion < 0x0500) StartupMessage(m_hWnd, GetText(2002));

    if (::GetSystemMetrics(SM_CMONITORS) == 1) {
        SystemInfo.ScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
        SystemInfo.ScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    } else {
        SystemInfo.ScreenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        SystemInfo.ScreenHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }

    if (ReadRegistryAndFolders() != 0) {
        EndDialog(0);
        return TRUE;
    }
    if (LoadLanguageTexts(SystemInfo.LanguageName) != 0) {
        StartupMessage(m_hWnd, L"Could not read Language-Database!");
        EndDialog(0);
        return TRUE;
    }
    ComputeEdgeMargins();
    ShowSplash(m_hWnd);
    LoadSettings();
    if (LoadDesignLibrary() != 0) {
        StartupMessage(m_hWnd, GetText(2009));
        EndDialog(0);
        return TRUE;
    }
    FitZoomToScreen();
    ScaleAllPictures(g_CurrentZoom);

    g_ClickControl.Create(IDD_ENGINE, nullptr);
    CreateSwitchInput();
    SetAutostart(g_Settings.bAutoRun != 0);
    SetWindowText(L"ZEMTA Lumidor");

    // The menu window is created here once the menu exists; until then the
    // frame has nothing to show and stays hidden.

    MoveWindow(g_Settings.DlgPosX, g_Settings.DlgPosY, 0, 0);
    SetClickAction(g_Settings.bStartWithLeftClick ? ClickActionLeft : ClickActionNone);
    if (g_bCompanionVariant) {
        ModifyStyle(WS_SYSMENU, 0);
        SetClickAction(ClickActionLeft);
    }
    PumpMessagesOneSecond();
    CloseSplash();
    ModifyStyleEx(WS_EX_APPWINDOW, 0);
    AddTrayIcon(m_hWnd);
    g_OnlySwitchBox = SwitchDeviceFound() && g_Settings.bOnlyTorvex && !g_bCompanionVariant;
    ResetUpdateCode();
    SetTimer(kViewModeTimer, 50);
    g_bStartupPending = false;
    return TRUE;
}

void CLumidorDlg::PumpMessagesOneSecond() {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 1000) {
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
    g_PrevClickAction = g_bStartupPending ? 1 : g_ClickAction;
    g_ClickAction = code;
    if (g_Settings.bPauseMode && g_Settings.ViewMode != 4) FitFrameToMenu(m_nOrientation);
    if (code == ClickActionDrag)
        ModifyStyle(WS_SYSMENU, 0);
    else if (g_Settings.ShowConfigButton && !g_bCompanionVariant)
        ModifyStyle(0, WS_SYSMENU);
    // The menu draws the button of the current code pressed once it exists.
}

void CLumidorDlg::OpenConfiguration() {
    if (g_SetupOpen || m_bQuitAsking) return;
    g_SetupOpen = true;
    ShowWindow(SW_HIDE);
    RunConfigurationSheet(L"Lumidor - " + GetText(5));
    ApplyViewMode();
    g_SetupOpen = false;
}

void CLumidorDlg::ConfirmQuit() {
    m_bQuitAsking = true;
    if (ShowMsgBox(GetText(2014), 1, 0) == IDOK) EndDialog(IDCANCEL);
    m_bQuitAsking = false;
}

void CLumidorDlg::OnOK() {}

void CLumidorDlg::OnCancel() { ConfirmQuit(); }

void CLumidorDlg::OnTimer(UINT_PTR id) {
    if (id == kViewModeTimer) {
        KillTimer(kViewModeTimer);
        ApplyViewMode();
    }
}

// Placeholders until the menu and the frame placement exist: the frame has
// no menu to show, so it stays hidden and there is no area of the program's
// own under dwell.
void CLumidorDlg::ComputeEdgeMargins() {}
void CLumidorDlg::FitZoomToScreen() { g_CurrentZoom = g_Settings.Zoom; }
void CLumidorDlg::ApplyViewMode() {
    ShowWindow(SW_HIDE);
    g_MenuArea = Rect{};
}
void CLumidorDlg::FitFrameToMenu(int) {}

BOOL CLumidorDlg::DestroyWindow() {
    if (g_pButtonView) {
        ::DestroyWindow(g_pButtonView->m_hWnd);
        delete g_pButtonView;
        g_pButtonView = nullptr;
    }
    if (!g_bStartupPending) {
        RECT rc;
        GetWindowRect(&rc);
        g_Settings.DlgPosX = rc.left;
        g_Settings.DlgPosY = rc.top;
        WriteSettingsFile();
        DestroySwitchInput();
        g_ClickControl.DestroyWindow();
        RemoveTrayIcon();
    }
    return CDialog::DestroyWindow();
}

void CLumidorDlg::OnPaintIconic() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rc;
    GetClientRect(&rc);
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc, (rc.right - cx + 1) / 2, (rc.bottom - cy + 1) / 2, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

bool CLumidorDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_SET_CLICK_ACTION:
        SetClickAction(static_cast<int>(wp));
        result = 1;
        return true;
    case WM_ASK_QUIT:
        ConfirmQuit();
        result = 1;
        return true;
    case WM_SET_VALUE:
        // Values from a second start, checked there.
        if (wp == 1) {
            g_Settings.AutoClickTime = static_cast<int32_t>(lp);
        } else if (wp == 2) {
            g_Settings.CursorMoveRange = static_cast<int32_t>(lp);
        } else if (wp == 3) {
            ShowWindow(SW_HIDE);
            g_CurrentZoom = static_cast<int>(lp);
            ScaleAllPictures(g_CurrentZoom);
            ApplyViewMode();
        }
        result = 1;
        return true;
    case WM_COMMAND:
        if (HIWORD(wp) == 0 || HIWORD(wp) == BN_CLICKED) {
            if (LOWORD(wp) == ID_OPEN_CONFIGURATION) {
                OpenConfiguration();
                result = 0;
                return true;
            }
            if (LOWORD(wp) == ID_QUIT) {
                if (!g_MsgBoxOpen) ConfirmQuit();
                result = 0;
                return true;
            }
        }
        break;
    case WM_MOUSEACTIVATE:
        // A click on the frame never takes the focus from the program the
        // user works in.
        result = MA_NOACTIVATE;
        return true;
    case WM_QUERYENDSESSION:
        EndDialog(0);
        result = TRUE;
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
        if (msg == ExternClickMessage()) {
            g_ClickControl.PerformClickAction(g_ClickAction);
            result = 1;
            return true;
        }
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}
