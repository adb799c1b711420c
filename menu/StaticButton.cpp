#include "menu/StaticButton.h"

#include "base/Protocol.h"
#include "engine/ClickControl.h"
#include "menu/DesignStore.h"

BOOL CStaticButton::Init(CWnd* owner, UINT id, PictureSet* pictures, ButtonStyle style) {
    m_pParentView = owner;
    m_nID = id;
    m_pPictures = pictures;
    m_nStyle = style;
    m_bChecked = false;
    m_nState = StateNormal;
    m_nHoverTimer = 0;
    return SubclassDlgItem(id, owner);
}

void CStaticButton::SetPictures(PictureSet* pictures) {
    m_pPictures = pictures;
    BITMAP bm{};
    if (!pictures || !pictures->normal || !::GetObjectW(pictures->normal.Get(), sizeof(bm), &bm)) return;
    RECT rc;
    GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, m_pParentView->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, bm.bmWidth, bm.bmHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void CStaticButton::SetChecked(bool checked) {
    m_bChecked = checked;
    m_nState = checked ? StatePressed : StateNormal;
    Draw();
}

void CStaticButton::DrawInto(HDC dc) {
    if (!m_pPictures) return;
    const UniqueBitmap* picture = &m_pPictures->normal;
    if (m_nState == StatePressed)
        picture = &m_pPictures->pressed;
    else if (m_nHoverTimer != 0)
        picture = &m_pPictures->hover;
    if (!*picture) return;
    RECT rc;
    GetClientRect(&rc);
    {
        MemoryDC memory(dc, picture->Get());
        ::BitBlt(dc, 0, 0, rc.right, rc.bottom, memory.Get(), 0, 0, SRCCOPY);
    }
    // The blink's style change alone is not drawn without a frame change;
    // an inverted frame makes the phase visible.
    if (m_bBlinking && m_bBlinkOn) {
        for (int i = 0; i < 3; ++i) {
            ::InvertRect(dc, &rc);
            ::InflateRect(&rc, -1, -1);
            ::InvertRect(dc, &rc);
            ::InflateRect(&rc, -1, -1);
        }
    }
}

void CStaticButton::Draw() {
    if (!m_hWnd) return;
    const ClientDC dc(m_hWnd);
    DrawInto(dc.Get());
}

void CStaticButton::OnPress() {
    switch (m_nStyle) {
    case ButtonStylePush:
        m_nState = StatePressed;
        break;
    case ButtonStyleLatch:
        m_bChecked = true;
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
    RedrawNow();
    SendMessage(protocol::kMsgButtonHoverStart);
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
    RedrawNow();
}

void CStaticButton::SetBlinking(bool on) {
    m_bBlinking = on;
    m_bBlinkOn = false;
    if (on) {
        SetTimer(kBlinkTimer, 500);
        return;
    }
    KillTimer(kBlinkTimer);
    SetBlinkStyle(false);
    Draw();
}

void CStaticButton::SetBlinkStyle(bool on) {
    // Only the style bits, without a frame change: the edge would take its
    // width from the client area and shift the picture.
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    const LONG_PTR bits = static_cast<LONG_PTR>(kBlinkStyleBits);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, on ? style | bits : style & ~bits);
}

void CStaticButton::OnBlink() {
    m_bBlinkOn = !m_bBlinkOn;
    SetBlinkStyle(m_bBlinkOn);
    Draw();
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
    case protocol::kMsgButtonHoverStart:
        if (m_pParentView) ::PostMessageW(m_pParentView->m_hWnd, protocol::kMsgButtonEntered, m_nID, 0);
        return 1;
    case WM_MOUSELEAVE:
        if (m_pParentView) ::PostMessageW(m_pParentView->m_hWnd, protocol::kMsgButtonLeft, m_nID, 0);
        return 1;
    case WM_PAINT: {
        const PaintDC dc(m_hWnd);
        DrawInto(dc.Get());
        return 0;
    }
    case WM_ERASEBKGND:
        // The picture covers the whole button; erasing first only flickers.
        return 1;
    default:
        break;
    }
    return Default(msg, wp, lp);
}
