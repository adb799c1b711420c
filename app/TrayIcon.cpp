#include "app/TrayIcon.h"

#include <shellapi.h>

#include <cwchar>
#include <iterator>

#include "base/AppState.h"
#include "app/LumidorDlg.h"
#include "framework/Handles.h"
#include "resource.h"

namespace {

// Loaded once at the small icon size, so that the shell shows the 16-pixel
// artwork rather than a scaled-down 32-pixel one; kept for the whole run.
HICON TrayIconImage() {
    static const HICON icon = static_cast<HICON>(::LoadImageW(
        AfxGetInstanceHandle(), MAKEINTRESOURCEW(g_bCompanionVariant ? IDI_COMPANION : IDR_MAINFRAME),
        IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    return icon;
}

void ShowTrayMenu(CLumidorDlg& dlg) {
    const UniqueMenu menu(::LoadMenuW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    if (!menu) return;
    HMENU popup = ::GetSubMenu(menu.Get(), 0);
    // Neither a second configuration sheet nor a second quit question.
    if (g_SetupOpen || dlg.m_bQuitAsking) {
        ::EnableMenuItem(popup, ID_OPEN_CONFIGURATION, MF_BYCOMMAND | MF_GRAYED);
        ::EnableMenuItem(popup, ID_QUIT, MF_BYCOMMAND | MF_GRAYED);
    }
    POINT p{};
    ::GetCursorPos(&p);
    // Without the foreground the menu would not close on a click elsewhere,
    // and without the WM_NULL afterwards it could not be opened again at
    // once.
    ::SetForegroundWindow(dlg.m_hWnd);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, p.x, p.y, 0, dlg.m_hWnd, nullptr);
    dlg.PostMessage(WM_NULL);
}

}  // namespace

UINT TaskbarCreatedMessage() {
    static const UINT id = ::RegisterWindowMessageW(protocol::kTaskbarCreatedMessage);
    return id;
}

void CLumidorDlg::AddTrayIcon() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_hWnd;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = protocol::kMsgTrayNotify;
    data.hIcon = TrayIconImage();
    std::wcsncpy(data.szTip, L"Lumidor", std::size(data.szTip) - 1);
    // A shell that is not there yet announces itself with TaskbarCreated;
    // one that still has the icon refuses the second one.
    ::Shell_NotifyIconW(NIM_ADD, &data);
}

void CLumidorDlg::RemoveTrayIcon() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_hWnd;
    data.uID = kTrayIconId;
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}

void CLumidorDlg::OnTrayNotify(WPARAM id, LPARAM mouseMessage) {
    if (id != kTrayIconId) return;
    if (mouseMessage == WM_LBUTTONDOWN) {
        if (!g_bCompanionVariant)
            OpenConfiguration();
        else if (g_pButtonView)
            g_pButtonView->OnSetupButton();
    } else if (mouseMessage == WM_RBUTTONDOWN && !g_bCompanionVariant) {
        ShowTrayMenu(*this);
    }
}
