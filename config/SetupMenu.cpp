/*
 * Offers three choices whose buttons end the dialog with 1 (IDC_SETUPMENU_QUILLON), 2
 * (IDC_SETUPMENU_LUMIDOR) or 0 (IDC_SETUPMENU_CANCEL). Each paint sets g_MenuArea to the client
 * area in screen coordinates, or empties it when the dialog is hidden, and stops any running
 * dwell.
 */
#include "config/SetupMenu.h"

#include "base/AppState.h"
#include "config_ids.h"
#include "engine/ClickControl.h"
#include "resource.h"
#include "texts/TextTable.h"

CSetupMenu::CSetupMenu() : CDialog(IDD_SETUP_MENU) {}

BOOL CSetupMenu::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SETUPMENU_QUILLON, GetText(36));
    SetDlgItemText(IDC_SETUPMENU_LUMIDOR, GetText(35));
    SetDlgItemText(IDC_SETUPMENU_CANCEL, GetText(4));
    return TRUE;
}

bool CSetupMenu::OnCommand(UINT code, UINT id, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_SETUPMENU_QUILLON:
            EndDialog(1);
            return true;
        case IDC_SETUPMENU_LUMIDOR:
            EndDialog(2);
            return true;
        case IDC_SETUPMENU_CANCEL:
            EndDialog(0);
            return true;
        default:
            break;
        }
    }
    return CDialog::OnCommand(code, id, control);
}

bool CSetupMenu::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The area is refreshed on every paint, so it is already set once the dialog first shows.
    if (msg == WM_PAINT) {
        if (IsWindowVisible()) {
            RECT client;
            GetClientRect(&client);
            ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
            g_MenuArea = Rect{client.left, client.top, client.right, client.bottom};
        } else {
            g_MenuArea = Rect{};
        }
        g_ClickControl.StopDwell();
        // The dialog's own painting follows.
        return false;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}
