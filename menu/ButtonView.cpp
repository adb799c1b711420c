#include "menu/ButtonView.h"

#include "app/AppState.h"
#include "app/LumidorDlg.h"
#include "app/SingleInstance.h"
#include "engine/ClickControl.h"
#include "menu/DesignStore.h"
#include "menu/MenuLayout.h"
#include "resource.h"
#include "settings/Settings.h"
#include "texts/TextTable.h"

int g_LayoutZoom = 0;

namespace {

struct ButtonRow {
    PictureGroup pictures;
    int style;
};
// Index order: L, LL, LLL, M, R, A..E, SETUP.
constexpr ButtonRow kButtonRows[kMenuButtonCount] = {
    {PictureLeft, ButtonStyleToggle},   {Picture2Left, ButtonStyleToggle}, {PictureDrag, ButtonStyleToggle},
    {PictureMiddle, ButtonStyleToggle}, {PictureRight, ButtonStyleToggle}, {PictureMacroA, ButtonStyleLatch},
    {PictureMacroB, ButtonStyleLatch},  {PictureMacroC, ButtonStyleLatch}, {PictureMacroD, ButtonStyleLatch},
    {PictureMacroE, ButtonStyleLatch},  {PictureSetup, ButtonStylePush},
};

UINT IdOfIndex(int index) { return index < 10 ? kMenuButtonIds[index] : kSetupButtonId; }

}  // namespace

CButtonView::CButtonView() : CDialog(IDD_BUTTON_VIEW) {}

BOOL CButtonView::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brBack.Reset(::CreateSolidBrush(g_Designs.MenuBackColour));
    for (int index = 0; index < kMenuButtonCount; ++index) {
        CStaticButton& button = ButtonAt(index);
        button.m_pParentView = this;
        button.m_nID = IdOfIndex(index);
        button.m_pPictures = &g_Designs.pictureSets[kButtonRows[index].pictures];
        button.m_nStyle = kButtonRows[index].style;
        button.m_bChecked = FALSE;
        button.m_nHoverTimer = 0;
        if (button.SubclassDlgItem(button.m_nID, this)) {
            button.m_pbmNormal = &button.m_pPictures->normal;
            button.m_pbmHover = &button.m_pPictures->hover;
            button.m_pbmPressed = &button.m_pPictures->pressed;
        }
    }
    return TRUE;
}

BOOL CButtonView::DestroyWindow() {
    m_brBack.Reset();
    return CDialog::DestroyWindow();
}

void CButtonView::LayoutButtons(int layout) {
    if (g_Settings.EffectiveViewMode == 0) return;
    if (g_CurrentZoom != g_LayoutZoom) {
        for (int index = 0; index < kMenuButtonCount; ++index) {
            CStaticButton& button = ButtonAt(index);
            if (button.m_pPictures) button.SetPictures(button.m_pPictures);
        }
    }
    RECT slot{};
    m_aButtons[0].GetClientRect(&slot);
    const MenuLayout::Result plan =
        MenuLayout::Compute(MenuLayout::InputFromProgramState(layout, slot.right, slot.bottom));
    for (int index = 0; index < kMenuButtonCount; ++index)
        if (!plan.buttons[index].visible) ButtonAt(index).ShowWindow(SW_HIDE);
    if (plan.placed) {
        for (int index = 0; index < kMenuButtonCount; ++index) {
            if (!plan.buttons[index].visible) continue;
            CStaticButton& button = ButtonAt(index);
            const Point at = plan.buttons[index].pos;
            button.SetWindowPos(nullptr, at.x, at.y, slot.right, slot.bottom,
                                SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
            button.ShowWindow(SW_SHOW);
        }
        MoveWindow(0, 0, plan.menuWidth, plan.menuHeight, TRUE);
    }
    g_LayoutZoom = g_CurrentZoom;
}

int CButtonView::GetIdFromClickAction(int code) {
    const int index = MenuLayout::GetIdFromClickAction(code);
    if (index == -2) ::MessageBoxW(m_hWnd, L"Fehler in GetIdFromClickAction", L"Lumidor", MB_OK);
    return index;
}

void CButtonView::ShowClickAction() {
    const int current = GetIdFromClickAction(g_ClickAction);
    for (int index = 0; index < 10; ++index) {
        CStaticButton& button = m_aButtons[index];
        button.m_bChecked = index == current;
        button.m_nState = index == current ? CStaticButton::StatePressed : CStaticButton::StateNormal;
        button.Draw();
    }
}

void CButtonView::OnActionButton(int code) {
    // Choosing the current action again pauses clicking, except in the
    // companion variants, where an action is always selected.
    if (!g_bCompanionVariant && g_ClickAction == code)
        g_pMainDlg->SetClickAction(ClickActionNone);
    else
        g_pMainDlg->SetClickAction(code);
}

void CButtonView::SetNormal(CStaticButton& button) {
    button.m_bChecked = FALSE;
    button.m_nState = CStaticButton::StateNormal;
    button.Draw();
}

void CButtonView::OnKeyActionButton(int index) {
    const int k = index - kFirstKeyActionButton;
    g_ClickControl.StartKeyAction(k);
    if (g_Settings.KeyActions[static_cast<size_t>(k)].bKeyRepeat) {
        m_nRepeatingButton = index;
    } else {
        m_nRepeatingButton = -1;
        SetNormal(m_aButtons[index]);
    }
}

void CButtonView::OnButtonLeft() {
    if (m_nRepeatingButton == -1) return;
    SetNormal(m_aButtons[m_nRepeatingButton]);
    g_ClickControl.StopKeyRepeat();
    m_nRepeatingButton = -1;
}

void CButtonView::OnDragStateChanged() {
    CStaticButton& drag = m_aButtons[kDragButtonIndex];
    if (g_ClickControl.m_nDragState != DragIdle) {
        drag.m_bBlinkOn = false;
        drag.SetTimer(kBlinkTimer, 500);
    } else {
        drag.KillTimer(kBlinkTimer);
        const LONG_PTR style = ::GetWindowLongPtrW(drag.m_hWnd, GWL_EXSTYLE);
        ::SetWindowLongPtrW(drag.m_hWnd, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(kBlinkStyleBits));
        drag.m_bBlinkOn = false;
        drag.Draw();
    }
}

void CButtonView::OnSetupButton() {
    if (!g_bQuillonVariant) {
        ::PostMessageW(g_pMainDlg->m_hWnd, WM_COMMAND, ID_OPEN_CONFIGURATION, 0);
        return;
    }
    // Placeholder until the configuration dialogs exist: the choice between
    // configuring the companion program and this one is not offered yet, so
    // the companion's own configuration is asked for when it runs.
    HWND companion = FindWindowByTitlePrefix(L"ZEMTA Quillon");
    if (!companion) {
        ::MessageBoxW(m_hWnd, FormatText(GetText(2000), {L"ZEMTA Quillon"}).c_str(), L"Lumidor", MB_OK);
        return;
    }
    ::PostMessageW(companion, ::RegisterWindowMessageW(L"ExternSetup"), 0, 0);
}

bool CButtonView::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) == STN_CLICKED) {
            const UINT id = LOWORD(wp);
            for (int index = 0; index < 10; ++index) {
                if (kMenuButtonIds[index] != id) continue;
                if (index < kFirstKeyActionButton)
                    OnActionButton(MenuLayout::ClickActionOfButton(index));
                else
                    OnKeyActionButton(index);
                result = 0;
                return true;
            }
            if (id == kSetupButtonId) {
                OnSetupButton();
                result = 0;
                return true;
            }
        }
        break;
    case WM_DRAG_STATE_CHANGED:
        OnDragStateChanged();
        result = 0;
        return true;
    case WM_BUTTON_ENTERED:
        result = 1;
        return true;
    case WM_BUTTON_LEFT:
        OnButtonLeft();
        result = 0;
        return true;
    case WM_CTLCOLORDLG:
        result = reinterpret_cast<LRESULT>(m_brBack.Get());
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}
