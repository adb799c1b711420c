#include "menu/StaticButton.h"

#include "engine/ClickControl.h"
#include "menu/DesignStore.h"

void CStaticButton::SetPictures(PictureSet* pictures) {
    m_pPictures = pictures;
    m_pbmNormal = &pictures->normal;
    m_pbmHover = &pictures->hover;
    m_pbmPressed = &pictures->pressed;
    BITMAP bm{};
    if (!m_pbmNormal->Get() || !::GetObjectW(m_pbmNormal->Get(), sizeof(bm), &bm)) return;
    RECT rc;
    GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, m_pParentView->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, bm.bmWidth, bm.bmHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void CStaticButton::Draw() {
    UniqueBitmap* picture = m_pbmNormal;
    if (m_nState == StatePressed)
        picture = m_pbmPressed;
    else if (m_nHoverTimer != 0)
        picture = m_pbmHover;
    if (!picture || !picture->Get()) return;
    RECT rc;
    GetClientRect(&rc);
    ClientDC dc(m_hWnd);
    MemoryDC memory(dc.Get(), picture->Get());
    ::BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, memory.Get(), 0, 0, SRCCOPY);
}

void CStaticButton::OnPress() {
    switch (m_nStyle) {
    case ButtonStylePush:
        m_nState = StatePressed;
        break;
    case ButtonStyleLatch:
        m_bChecked = TRUE;
        m_nState = StatePressed;
        break;
    case ButtonStyleToggle:
        m_bChecked = !m_bChecked;
        m_nState = m_bChecked ? StatePressed : StateNormal;
        break;
    default:
        break;
    }
    Draw();
}

void CStaticButton::OnMouseMove() {
    // No hover while a mouse button or a switch is held: during a drag the
    // pointer passes over the buttons without choosing anything.
    if (GetMouseButtonState() != 0 || m_nHoverTimer != 0) return;
    m_nHoverTimer = SetTimer(kHoverTimer, 10);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SendMessage(WM_BUTTON_HOVER_START);
}

void CStaticButton::OnHoverWatch() {
    // Polled rather than tracked with TrackMouseEvent: a window that covers
    // the button at the pointer counts as leaving, too.
    RECT rc;
    GetClientRect(&rc);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    POINT p{};
    ::GetCursorPos(&p);
    if (::PtInRect(&rc, p) && ::WindowFromPoint(p) == m_hWnd) return;
    KillTimer(kHoverTimer);
    m_nHoverTimer = 0;
    PostMessage(WM_LBUTTONUP, 0, 0);
    SendMessage(WM_MOUSELEAVE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CStaticButton::OnBlink() {
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, m_bBlinkOn ? style & ~static_cast<LONG_PTR>(kBlinkStyleBits)
                                                        : style | static_cast<LONG_PTR>(kBlinkStyleBits));
    m_bBlinkOn = !m_bBlinkOn;
    // The style change alone is not drawn without a frame change; the
    // inverted frame makes the phase visible.
    if (m_bBlinkOn) {
        Draw();
        RECT rc;
        GetClientRect(&rc);
        ClientDC dc(m_hWnd);
        for (int i = 0; i < 3; ++i) {
            ::InvertRect(dc.Get(), &rc);
            ::InflateRect(&rc, -1, -1);
            ::InvertRect(dc.Get(), &rc);
            ::InflateRect(&rc, -1, -1);
        }
    } else {
        Draw();
    }
}

LRESULT CStaticButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_TIMER:
        if (wp == kHoverTimer)
            OnHoverWatch();
        else if (wp == kBlinkTimer)
            OnBlink();
        break;
    case WM_LBUTTONDOWN:
        OnPress();
        break;
    case WM_LBUTTONUP:
        if (m_nStyle == ButtonStylePush) {
            m_nState = StateNormal;
            Draw();
        }
        break;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click counts as another press.
        PostMessage(WM_LBUTTONDOWN, 0, 0);
        break;
    case WM_MBUTTONDBLCLK:
        PostMessage(WM_LBUTTONUP, 0, 0);
        break;
    case WM_BUTTON_HOVER_START:
        if (m_pParentView) ::PostMessageW(m_pParentView->m_hWnd, WM_BUTTON_ENTERED, m_nID, 0);
        return 1;
    case WM_MOUSELEAVE:
        if (m_pParentView) ::PostMessageW(m_pParentView->m_hWnd, WM_BUTTON_LEFT, m_nID, 0);
        return 1;
    case WM_PAINT:
        ::ValidateRect(m_hWnd, nullptr);
        Draw();
        return 0;
    case WM_ERASEBKGND:
        // The picture covers the whole button; erasing first only flickers.
        return 1;
    default:
        break;
    }
    return Default(msg, wp, lp);
}
