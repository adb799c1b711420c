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

inline constexpr UINT_PTR kHoverTimer = 1;
inline constexpr UINT_PTR kBlinkTimer = 2;

class CStaticButton : public CStatic {
public:
    // Takes over the static control `id` of the owner's template. The
    // owner hears of the pointer coming and going (protocol::kMsgButton
    // Entered, kMsgButtonLeft) and of presses (STN_CLICKED of the static).
    BOOL Init(CWnd* owner, UINT id, PictureSet* pictures, ButtonStyle style);

    // New pictures (another design or zoom step): the button takes the
    // normal picture's size in place.
    void SetPictures(PictureSet* pictures);
    PictureSet* Pictures() const { return m_pPictures; }
    UINT GetId() const { return m_nID; }

    // Checked buttons are drawn pressed; the owner checks the button of the
    // current action and releases a latched one.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_bChecked; }
    bool IsHovered() const { return m_nHoverTimer != 0; }

    // A blinking frame, every half second, while the drag holds the button.
    void SetBlinking(bool on);

    void Draw();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    enum DrawState : int { StateNormal = 1, StatePressed = 2 };

    void DrawInto(HDC dc);
    void OnMouseMove();
    void OnHoverWatch();
    void OnBlink();
    void SetBlinkStyle(bool on);
    void OnPress();

    CWnd* m_pParentView = nullptr;
    UINT m_nID = 0;
    PictureSet* m_pPictures = nullptr;
    int m_nStyle = ButtonStylePush;
    bool m_bChecked = false;
    int m_nState = StateNormal;
    UINT_PTR m_nHoverTimer = 0;
    bool m_bBlinking = false;
    bool m_bBlinkOn = false;
};

// Extended style bits switched by the blink: a sunken edge that comes and
// goes every half second.
inline constexpr DWORD kBlinkStyleBits = WS_EX_STATICEDGE | WS_EX_RIGHT;
