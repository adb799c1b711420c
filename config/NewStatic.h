// A static text of the program's own look: black bold Arial on white,
// whatever the colours of its dialog.
#pragma once

#include <windows.h>

#include "framework/Controls.h"
#include "framework/Handles.h"

// WM_CTLCOLORSTATIC as the owner passes it on to the control itself.
inline constexpr UINT kMsgReflectedCtlColorStatic = 0xBC00 + WM_CTLCOLORSTATIC;

class CNewStatic : public CStatic {
public:
    // Called once by the owner right after attaching the control.
    void InitLook();

    COLORREF TextColour() const { return m_crText; }
    COLORREF BackColour() const { return m_crBack; }
    int FontHeight() const { return m_nFontHeight; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    UniqueBrush m_brBack;
    UniqueFont m_font;
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBack = RGB(255, 255, 255);
    int m_nFontHeight = 0;
};

// The colours of a CNewStatic for its owner's WM_CTLCOLORSTATIC: the brush
// to return, or null when `control` is not a CNewStatic.
HBRUSH NewStaticColours(HWND control, HDC dc);
