/*
 * Gives a static control a fixed look. InitLook creates a white brush and a 14-pixel bold Arial
 * font. The colours are applied when the owner passes WM_CTLCOLORSTATIC on as
 * kMsgReflectedCtlColorStatic through NewStaticColours.
 */
#include "config/NewStatic.h"

void CNewStatic::InitLook() {
    m_brBack.Reset(::CreateSolidBrush(RGB(255, 255, 255)));
    m_crText = RGB(0, 0, 0);
    m_crBack = RGB(255, 255, 255);
    ::UpdateWindow(m_hWnd);
    m_font.Reset(::CreateFontW(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                               CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial"));
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    m_nFontHeight = 14;
}

LRESULT CNewStatic::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The owner reflects WM_CTLCOLORSTATIC here (see NewStaticColours).
    if (msg == kMsgReflectedCtlColorStatic && m_brBack) {
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetBkColor(dc, m_crBack);
        ::SetTextColor(dc, m_crText);
        return reinterpret_cast<LRESULT>(m_brBack.Get());
    }
    return CSubclassWnd::WindowProc(msg, wp, lp);
}

HBRUSH NewStaticColours(HWND control, HDC dc) {
    if (!dynamic_cast<CNewStatic*>(CWnd::FromHandlePermanent(control))) return nullptr;
    return reinterpret_cast<HBRUSH>(
        ::SendMessageW(control, kMsgReflectedCtlColorStatic, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
}
