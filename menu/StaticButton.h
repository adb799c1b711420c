// The picture button of the click-selection menu: a static control from
// the menu's template that draws the normal, hover or pressed picture of
// its picture set, tells its owner when the pointer comes and goes, and
// can blink.
#pragma once

#include "framework/Controls.h"
#include "framework/Handles.h"

struct PictureSet;

enum ButtonStyle : int {
    ButtonStylePush = 1,     // pressed while the button is down
    ButtonStyleLatch = 2,    // stays pressed until the owner releases it
    ButtonStyleToggle = 4,   // each press switches between on and off
};

// Messages of the button to itself and to its owner.
inline constexpr UINT WM_BUTTON_HOVER_START = WM_USER + 100;  // to itself
inline constexpr UINT WM_BUTTON_ENTERED = WM_USER + 101;      // to the owner, wParam = id
inline constexpr UINT WM_BUTTON_LEFT = WM_USER + 102;         // to the owner, wParam = id

inline constexpr UINT_PTR kHoverTimer = 1;
inline constexpr UINT_PTR kBlinkTimer = 2;

class CStaticButton : public CStatic {
public:
    enum DrawState : int { StateNormal = 1, StatePressed = 2 };

    void SetPictures(PictureSet* pictures);
    void Draw();

    CWnd* m_pParentView = nullptr;
    UINT m_nID = 0;
    PictureSet* m_pPictures = nullptr;
    int m_nStyle = ButtonStylePush;
    BOOL m_bChecked = FALSE;
    int m_nState = StateNormal;
    UniqueBitmap* m_pbmPressed = nullptr;
    UniqueBitmap* m_pbmNormal = nullptr;
    UniqueBitmap* m_pbmHover = nullptr;
    UINT_PTR m_nHoverTimer = 0;
    bool m_bBlinkOn = false;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OnMouseMove();
    void OnHoverWatch();
    void OnBlink();
    void OnPress();
};

// Extended style bits switched by the blink: a sunken edge that comes and
// goes every half second.
inline constexpr DWORD kBlinkStyleBits = WS_EX_STATICEDGE | WS_EX_RIGHT;
