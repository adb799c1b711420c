#include "framework/Controls.h"

namespace {
// The object behind a subclassed control is kept in a window property, so
// that GWLP_USERDATA stays free for the control itself.
constexpr wchar_t kObjectProperty[] = L"Lumidor.CSubclassWnd";
}  // namespace

CSubclassWnd::~CSubclassWnd() { UnsubclassWindow(); }

BOOL CSubclassWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND hwnd = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    if (!hwnd) return FALSE;
    m_hWnd = hwnd;
    ::SetPropW(hwnd, kObjectProperty, this);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSubclassWnd::SubclassProc)));
    if (!m_pfnSuper) {
        ::RemovePropW(hwnd, kObjectProperty);
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CSubclassWnd::UnsubclassWindow() {
    if (m_hWnd && m_pfnSuper && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        ::RemovePropW(m_hWnd, kObjectProperty);
    }
    m_pfnSuper = nullptr;
    m_hWnd = nullptr;
}

LRESULT CSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }

LRESULT CSubclassWnd::Default(UINT msg, WPARAM wp, LPARAM lp) {
    return ::CallWindowProcW(m_pfnSuper, m_hWnd, msg, wp, lp);
}

LRESULT CALLBACK CSubclassWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<CSubclassWnd*>(::GetPropW(hwnd, kObjectProperty));
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        WNDPROC super = self->m_pfnSuper;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        ::RemovePropW(hwnd, kObjectProperty);
        self->m_pfnSuper = nullptr;
        self->m_hWnd = nullptr;
        return ::CallWindowProcW(super, hwnd, msg, wp, lp);
    }
    return self->WindowProc(msg, wp, lp);
}
