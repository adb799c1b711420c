// The click-selection menu: eleven picture buttons in the frame's client
// area. Resting on a button selects its click action, starts its key action
// or opens the configuration.
#pragma once

#include <array>

#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "menu/MenuLayout.h"
#include "menu/StaticButton.h"

inline constexpr UINT kMenuButtonIds[kActionButtonSlots] = {1001, 1010, 1011, 1012, 1015,
                                                            1002, 1016, 1017, 1018, 1019};
inline constexpr UINT kSetupButtonId = 1000;
inline constexpr int kDragButtonIndex = 2;

// What the menu asks of the window that owns it (the main window).
class IMenuOwner {
public:
    // Makes `code` the current click action (the owner then calls
    // ShowClickAction).
    virtual void SetClickAction(int code) = 0;
    // Opens the configuration once the button's own press has been handled.
    virtual void RequestConfiguration() = 0;
    // The Quillon variant's choice, shown modally over `parent`: 1 to
    // configure Quillon, 2 to configure this program, 0 for nothing.
    virtual int AskWhatToConfigure(HWND parent) = 0;

protected:
    ~IMenuOwner() = default;
};

class CButtonView : public CDialog {
public:
    explicit CButtonView(IMenuOwner& owner);
    ~CButtonView() override = default;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    // Enter and Esc inside the menu do nothing.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(UINT code, UINT id, HWND control) override;

    void LayoutButtons(int layout);
    void ShowClickAction();
    int GetIdFromClickAction(int code);

    void OnActionButton(int code);
    void OnKeyActionButton(int index);
    void OnButtonLeft();
    void OnDragStateChanged();
    void OnSetupButton();

    // The menu's background, also behind the appearance page's zoom sample.
    HBRUSH BackgroundBrush() const { return m_brBack.Get(); }
    const CStaticButton& ButtonAt(int index) const { return index < kActionButtonSlots ? m_aButtons[index] : m_btnSetup; }

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    CStaticButton& ButtonAt(int index) { return index < kActionButtonSlots ? m_aButtons[index] : m_btnSetup; }

    IMenuOwner& m_owner;
    UniqueBrush m_brBack;
    std::array<CStaticButton, kActionButtonSlots> m_aButtons;
    CStaticButton m_btnSetup;
    int m_nRepeatingButton = -1;
};

// Zoom step of the pictures the buttons last received; 0 at start.
extern int g_LayoutZoom;
