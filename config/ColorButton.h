// An owner-drawn push button with colours of its own, a 3-D frame and an
// optional toggle state that flips on every press of the left button.
#pragma once

#include <windows.h>

#include "framework/Controls.h"

class CColorButton : public CButton {
public:
    // Set by the owner right after attaching the control.
    COLORREF m_crText = 0;
    COLORREF m_crOff = 0;
    COLORREF m_crDisabledText = 0;
    COLORREF m_crOn = 0;
    int m_nBevel = 0;       // frame width; positive raised, negative sunken
    int m_nToggleMode = 0;  // 1: every press flips the state
    int m_nState = 0;

    // WM_DRAWITEM of the owner, passed on for this button.
    void DrawItem(const DRAWITEMSTRUCT& item);
    // |width| rings, outermost first; raised for width >= 0, else sunken.
    static void DrawFrame(HDC dc, RECT r, int width);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Fill(HDC dc, const RECT& r) const;
    void DrawCaption(HDC dc, RECT r, const wchar_t* caption, COLORREF colour) const;
};
