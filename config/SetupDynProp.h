// The dynamic view's edges: a square that stands for the screen with one
// strip on each side, green when the menu pops up at that edge and grey
// when it does not. At least one edge stays on; OK stores all four.
#pragma once

#include <array>

#include "config/ColorButton.h"
#include "config/NewStatic.h"
#include "framework/Dialog.h"

class CSetupDynProp : public CDialog {
public:
    CSetupDynProp();

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT code, UINT id, HWND control) override;

    // The strips in the order left, right, top, bottom.
    enum Side { SideLeft, SideRight, SideTop, SideBottom };
    const CColorButton& Strip(Side side) const { return m_sides[side]; }

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void OnSideClicked(Side side);

    std::array<CColorButton, 4> m_sides;
    CNewStatic m_field;
    CNewStatic m_text;
};
