/*
 * Paints an owner-drawn button in its own colours and toggles its state on presses. DrawItem fills
 * the face with the on or off colour chosen by m_nState, draws the caption, then a bevel frame
 * whose rings come from SheetMath::FrameRings. A focused button that is pressed or latched is
 * painted again with a sunken frame. WindowProc flips the state on a left press in toggle mode and
 * redraws before the base button handles the message.
 */
#include "config/ColorButton.h"

#include "config/SheetMath.h"
#include "framework/Handles.h"

void CColorButton::DrawFrame(HDC dc, RECT r, int width) {
    // Each ring draws its top and left edges in one pen and its bottom and right edges in the
    // other, then the rectangle shrinks by one pixel so the next ring sits inside.
    for (const SheetMath::FrameRing& ring : SheetMath::FrameRings(width)) {
        UniquePen upperLeft(::CreatePen(PS_SOLID, 1, ring.upperLeft));
        UniquePen lowerRight(::CreatePen(PS_SOLID, 1, ring.lowerRight));
        {
            SelectObjectScope pen(dc, upperLeft.Get());
            ::MoveToEx(dc, r.left, r.top, nullptr);
            ::LineTo(dc, r.right, r.top);
            ::MoveToEx(dc, r.left, r.top, nullptr);
            ::LineTo(dc, r.left, r.bottom);
        }
        {
            SelectObjectScope pen(dc, lowerRight.Get());
            ::MoveToEx(dc, r.left + 1, r.bottom - 1, nullptr);
            ::LineTo(dc, r.right, r.bottom - 1);
            ::MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
            ::LineTo(dc, r.right - 1, r.bottom);
        }
        ::InflateRect(&r, -1, -1);
    }
}

void CColorButton::Fill(HDC dc, const RECT& r) const {
    UniqueBrush face(::CreateSolidBrush(m_nState ? m_crOn : m_crOff));
    ::FillRect(dc, &r, face.Get());
}

void CColorButton::DrawCaption(HDC dc, RECT r, const wchar_t* caption, COLORREF colour) const {
    const COLORREF old = ::SetTextColor(dc, colour);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, caption, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, old);
}

void CColorButton::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    RECT focus = r;
    ::InflateRect(&focus, -4, -4);
    wchar_t caption[513] = {};
    ::GetWindowTextW(m_hWnd, caption, 512);

    // A toggle button that is on is drawn with a sunken frame of width -1, the same frame used for
    // a held button.
    const bool latched = m_nToggleMode == 1 && m_nState == 1;
    Fill(dc, r);
    DrawCaption(dc, r, caption, m_crText);
    DrawFrame(dc, r, latched ? -1 : m_nBevel);

    if (item.itemState & ODS_FOCUS) {
        ::DrawFocusRect(dc, &focus);
        if ((item.itemState & ODS_SELECTED) || latched) {
            Fill(dc, r);
            DrawFrame(dc, r, -1);
            DrawCaption(dc, r, caption, m_crText);
            ::DrawFocusRect(dc, &focus);
        }
    } else if (item.itemState & ODS_DISABLED) {
        // When the button is disabled and not focused, the caption is drawn again over the first
        // one in the disabled colour.
        DrawCaption(dc, r, caption, m_crDisabledText);
    }
}

LRESULT CColorButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        // The state flips before the base button sees the press, so the state has already changed
        // when the base class handles it.
        if (m_nToggleMode == 1) m_nState = m_nState ? 0 : 1;
        RedrawNow();
        break;
    case WM_LBUTTONDBLCLK:
        // A double click counts as one more press.
        SendMessage(WM_LBUTTONDOWN, 0, 0);
        break;
    default:
        break;
    }
    return CButton::WindowProc(msg, wp, lp);
}
