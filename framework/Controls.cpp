/*
 * Replaces a control's window procedure with a shared procedure that routes each message to the
 * C++ object attached to that window; Default hands messages on to the saved original procedure.
 * SubclassWindow attaches the object before swapping procedures, so SubclassProc can look it up.
 * UnsubclassWindow and WM_NCDESTROY both put the original procedure back and detach.
 */
#include "framework/Controls.h"

CSubclassWnd::~CSubclassWnd() { UnsubclassWindow(); }

BOOL CSubclassWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

BOOL CSubclassWnd::SubclassWindow(HWND hwnd) {
    if (!hwnd) return FALSE;
    AttachObject(hwnd);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSubclassWnd::SubclassProc)));
    // A null previous procedure is treated as failure; the object is detached again so it does not
    // stay bound to a window it does not handle.
    if (!m_pfnSuper) {
        DetachObject();
        return FALSE;
    }
    return TRUE;
}

void CSubclassWnd::UnsubclassWindow() {
    // After WM_NCDESTROY, m_pfnSuper is already null, so a destroyed window is left alone here.
    if (m_hWnd && m_pfnSuper && ::IsWindow(m_hWnd))
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    DetachObject();
}

LRESULT CSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }

LRESULT CSubclassWnd::Default(UINT msg, WPARAM wp, LPARAM lp) {
    return ::CallWindowProcW(m_pfnSuper, m_hWnd, msg, wp, lp);
}

LRESULT CALLBACK CSubclassWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<CSubclassWnd*>(FromHandlePermanent(hwnd));
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    // WM_NCDESTROY is the last message a window gets, so the original procedure is restored and
    // the object detached before the control finishes it.
    if (msg == WM_NCDESTROY) {
        WNDPROC super = self->m_pfnSuper;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        self->m_pfnSuper = nullptr;
        self->DetachObject();
        return ::CallWindowProcW(super, hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    const bool done = CallBehindBarrier(
        [&] {
            result = self->WindowProc(msg, wp, lp);
            return true;
        },
        false);
    // A handler that threw leaves the message to the control itself.
    if (!done && FromHandlePermanent(hwnd) == self && self->m_pfnSuper)
        return ::CallWindowProcW(self->m_pfnSuper, hwnd, msg, wp, lp);
    return result;
}
