/*
 * Shows the program's own message box. The dialog sets its text, captions and places its one or
 * two buttons along the bottom, and starts an optional timer that accepts the box when it fires.
 * ShowMsgBox sets g_MsgBoxOpen around the modal run and folds every result into IDOK or IDCANCEL.
 */
#include "config/MsgBox.h"

#include "base/AppState.h"
#include "resource.h"
#include "texts/TextTable.h"

namespace {
constexpr int kTextControl = 1028;
constexpr UINT_PTR kTimeoutTimer = 1;
constexpr int kButtonMargin = 10;
}  // namespace

CMsgBox::CMsgBox(const std::wstring& text, int buttons, int timeoutMs)
    : CDialog(IDD_MSGBOX), m_strText(text), m_nButtons(buttons), m_nTimeoutMs(timeoutMs) {}

BOOL CMsgBox::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SetDlgItemTextW(m_hWnd, kTextControl, m_strText.c_str());
    SetWindowText(L"Lumidor");

    RECT dialog;
    GetClientRect(&dialog);
    HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    RECT button;
    ::GetClientRect(ok, &button);
    // The OK button's client size sets the size of both buttons; both are hidden until they are
    // placed.
    const int w = button.right;
    const int h = button.bottom;
    ::ShowWindow(ok, SW_HIDE);
    ::ShowWindow(cancel, SW_HIDE);
    ::SetWindowTextW(ok, GetText(1).c_str());
    ::SetWindowTextW(cancel, GetText(2).c_str());

    const int y = dialog.bottom - h - kButtonMargin;
    constexpr UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    // One button is centred; two sit at the left and right margins on the same row.
    if (m_nButtons == 0) {
        ::SetWindowPos(ok, nullptr, (dialog.right - w) / 2, y, w, h, flags);
        ::ShowWindow(ok, SW_SHOW);
    } else {
        ::SetWindowPos(ok, nullptr, kButtonMargin, y, w, h, flags);
        ::SetWindowPos(cancel, nullptr, dialog.right - w - kButtonMargin, y, w, h, flags);
        ::ShowWindow(ok, SW_SHOW);
        ::ShowWindow(cancel, SW_SHOW);
    }
    if (m_nTimeoutMs != 0) SetTimer(kTimeoutTimer, static_cast<UINT>(m_nTimeoutMs));
    return TRUE;
}

void CMsgBox::OnTimer(UINT_PTR id) {
    if (id == kTimeoutTimer) {
        // The timer is killed first so that the box is accepted only once.
        KillTimer(kTimeoutTimer);
        OnOK();
    }
    CDialog::OnTimer(id);
}

int ShowMsgBox(const std::wstring& text, int buttons, int timeoutMs) {
    g_MsgBoxOpen = true;
    INT_PTR result;
    {
        CMsgBox box(text, buttons, timeoutMs);
        result = box.DoModal(nullptr);
    }
    g_MsgBoxOpen = false;
    return result == IDOK ? IDOK : IDCANCEL;
}
