#include "framework/Dialog.h"

CDialog::~CDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND hwnd = m_hWnd;
        DetachObject();
        ::DestroyWindow(hwnd);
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
    bool showPending = m_bShowOnIdle && m_hWnd && !(::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VISIBLE);
    // The loop also ends when the window is gone without EndDialog: its
    // owner was destroyed, or someone called DestroyWindow on it. Waiting
    // for an EndDialog then would wait forever with the owner disabled.
    while (!m_bEndModal && m_hWnd) {
        if (showPending && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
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
        if (!PreTranslateForModalLoop(m_hWnd, msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (ownerWasEnabled && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        DestroyWindow();
    } else if (!m_bEndModal) {
        m_nModalResult = -1;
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
        if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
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

bool CDialog::OnCommand(UINT code, UINT id, HWND) {
    if (code != BN_CLICKED && code != 0) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_INITDIALOG:
        result = OnInitDialog();
        return true;
    case WM_COMMAND:
        if (!OnCommand(HIWORD(wp), LOWORD(wp), reinterpret_cast<HWND>(lp))) return false;
        result = 0;
        return true;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (!header) return false;
        return OnNotify(static_cast<UINT>(wp), header, result);
    }
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wp));
        result = 0;
        return true;
    default:
        return false;
    }
}

INT_PTR CDialog::DispatchDialogMessage(CDialog* self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        self->DetachObject();
        return FALSE;
    }
    LRESULT result = 0;
    const bool handled = CallBehindBarrier([&] { return self->OnMessage(msg, wp, lp, result); }, false);
    if (!handled) return FALSE;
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

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CDialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lp);
        self->AttachObject(hwnd);
    } else {
        self = static_cast<CDialog*>(FromHandlePermanent(hwnd));
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) have no object yet.
    if (!self) return FALSE;
    return DispatchDialogMessage(self, hwnd, msg, wp, lp);
}
