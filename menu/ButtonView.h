// The click-selection menu: eleven picture buttons in the frame's client
// area. Resting on a button selects its click action, starts its key action
// or opens the configuration.
#pragma once

#include <array>

#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "menu/StaticButton.h"

// Posted by the engine after every change of its drag state.
inline constexpr UINT WM_DRAG_STATE_CHANGED = WM_USER + 100;

inline constexpr UINT kMenuButtonIds[10] = {1001, 1010, 1011, 1012, 1015, 1002, 1016, 1017, 1018, 1019};
inline constexpr UINT kSetupButtonId = 1000;
inline constexpr int kDragButtonIndex = 2;

class CButtonView : public CDialog {
public:
    CButtonView();
    ~CButtonView() override = default;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    // Enter and Esc inside the menu do nothing.
    void OnOK() override {}
    void OnCancel() override {}

    void LayoutButtons(int layout);
    void ShowClickAction();
    int GetIdFromClickAction(int code);

    void OnActionButton(int code);
    void OnKeyActionButton(int index);
    void OnButtonLeft();
    void OnDragStateChanged();
    void OnSetupButton();

    UniqueBrush m_brBack;
    std::array<CStaticButton, 10> m_aButtons;
    CStaticButton m_btnSetup;
    int m_nRepeatingButton = -1;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    CStaticButton& ButtonAt(int index) { return index < 10 ? m_aButtons[index] : m_btnSetup; }
    void SetNormal(CStaticButton& button);
};

// Zoom step of the pictures the buttons last received; 0 at start.
extern int g_LayoutZoom;
