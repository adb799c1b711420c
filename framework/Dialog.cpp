#include "framework/Dialog.h"

CDialog::~CDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
    }
}

BOOL CDialog::Create(UINT templateId, HWND parent) {
    m_nTemplateId = templateId;
    HWND hwnd = ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(templateId), parent,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

INT_PTR CDialog::DoModal(HWND parent) {
    // Built on a modeless window with our own loop (rather than DialogBox)
    // so that the end of the dialog runs through the virtual DestroyWindow.
    m_bModal = true;
    m_bEndModal = false;
    m_nModalResult = -1;
    HWND owner = parent;
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (!Create(m_nTemplateId, parent)) {
        m_bModal = false;
        return -1;
    }
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);

    MSG msg{};
    bool quit = false;
    bool showPending = m_bShowOnIdle && !(::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE);
    while (!m_bEndModal) {
        if (showPending && m_hWnd && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(m_hWnd);
            showPending = false;
            continue;
        }
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            quit = got == 0;
            break;
        }
        // Only keys need the dialog manager (Tab, Enter, Esc); everything
        // else goes straight to its window, which spares a look-up of the
        // window tree for each of the hundred timer messages a second.
        const bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
        if (!key || !m_hWnd || !::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    }
    m_bModal = false;
    if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return m_nModalResult;
}

void CDialog::EndDialog(INT_PTR result) {
    if (m_bModal) {
        m_nModalResult = result;
        m_bEndModal = true;
        // Wake the loop in case no other message is waiting.
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    HWND hwnd = m_hWnd;
    BOOL ok = ::DestroyWindow(hwnd);
    m_hWnd = nullptr;
    return ok;
}

bool CDialog::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    switch (msg) {
    case WM_INITDIALOG:
        result = OnInitDialog();
        return true;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == 0) {
            if (LOWORD(wp) == IDOK) {
                OnOK();
                result = 0;
                return true;
            }
            if (LOWORD(wp) == IDCANCEL) {
                OnCancel();
                result = 0;
                return true;
            }
        }
        return false;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wp));
        result = 0;
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CDialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lp);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        self->m_hWnd = hwnd;
    } else {
        self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hWnd = nullptr;
        return FALSE;
    }

    LRESULT result = 0;
    if (!self->OnMessage(msg, wp, lp, result)) return FALSE;
    // WM_INITDIALOG and a few others return their answer directly; all
    // other messages return it through DWLP_MSGRESULT.
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(result);
    default:
        ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
}
