/*
 * Builds the menu's buttons from kButtonRows, places them from a MenuLayout plan and turns their
 * clicks into calls on the owner or on g_ClickControl. OnInitDialog must run first: it creates the
 * background brush and binds each button to its picture set, which LayoutButtons later refreshes
 * and positions. STN_CLICKED notifications reach OnCommand and are routed by control id to the
 * action, key action or SETUP handler. m_nRepeatingButton links a repeating key action to its
 * button until kMsgButtonLeft arrives.
 */
#include "menu/ButtonView.h"

#include "base/AppState.h"
#include "base/Protocol.h"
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

// Every index from kActionButtonSlots onward maps to the SETUP button's id, matching ButtonAt.
UINT IdOfIndex(int index) { return index < kActionButtonSlots ? kMenuButtonIds[index] : kSetupButtonId; }

}  // namespace

CButtonView::CButtonView(IMenuOwner& owner) : CDialog(IDD_BUTTON_VIEW), m_owner(owner) {}

BOOL CButtonView::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brBack.Reset(::CreateSolidBrush(g_Designs.MenuBackColour));
    // Each button gets the picture set and style of its row; the set is a member of g_Designs, so
    // the pointer stays valid.
    for (int index = 0; index < kMenuButtonCount; ++index)
        ButtonAt(index).Init(this, IdOfIndex(index), &g_Designs.pictureSets[kButtonRows[index].pictures],
                             static_cast<ButtonStyle>(kButtonRows[index].style));
    return TRUE;
}

BOOL CButtonView::DestroyWindow() {
    m_brBack.Reset();
    return CDialog::DestroyWindow();
}

void CButtonView::LayoutButtons(int layout) {
    if (g_Settings.EffectiveViewMode == 0) return;
    // Handing each button its own set again makes it pick up the bitmaps rebuilt for the new zoom;
    // this is done only when the zoom has changed since the last layout.
    if (g_CurrentZoom != g_LayoutZoom) {
        for (int index = 0; index < kMenuButtonCount; ++index) {
            CStaticButton& button = ButtonAt(index);
            if (button.Pictures()) button.SetPictures(button.Pictures());
        }
    }
    RECT slot{};
    // All buttons take the size of the first action button's client area.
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
            // SWP_NOREDRAW avoids one repaint per button; the MoveWindow call below repaints the
            // menu once.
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
    // -2 means a code unknown to MenuLayout; -1 (no action) is not an error.
    if (index == -2) AfxMessageBox(L"Fehler in GetIdFromClickAction", MB_OK, m_hWnd);
    return index;
}

void CButtonView::ShowClickAction() {
    const int current = GetIdFromClickAction(g_ClickAction);
    // With -1 or -2 no index matches, so every action button is unchecked.
    for (int index = 0; index < kActionButtonSlots; ++index) m_aButtons[index].SetChecked(index == current);
}

void CButtonView::OnActionButton(int code) {
    // Choosing the current action again pauses clicking, except in the
    // companion variants, where an action is always selected.
    if (!g_bCompanionVariant && g_ClickAction == code)
        m_owner.SetClickAction(ClickActionNone);
    else
        m_owner.SetClickAction(code);
}

void CButtonView::OnKeyActionButton(int index) {
    // The key action buttons follow the click buttons, so k is the zero-based index into
    // KeyActions.
    const int k = index - kFirstKeyActionButton;
    g_ClickControl.StartKeyAction(k);
    if (g_Settings.KeyActions[static_cast<size_t>(k)].bKeyRepeat) {
        m_nRepeatingButton = index;
    } else {
        m_nRepeatingButton = -1;
        // A one-shot key action unchecks its button at once; a repeating one stays checked until
        // kMsgButtonLeft.
        m_aButtons[index].SetChecked(false);
    }
}

void CButtonView::OnButtonLeft() {
    // Without a repeating button there is nothing to stop.
    if (m_nRepeatingButton == -1) return;
    m_aButtons[m_nRepeatingButton].SetChecked(false);
    g_ClickControl.StopKeyRepeat();
    m_nRepeatingButton = -1;
}

void CButtonView::OnDragStateChanged() {
    m_aButtons[kDragButtonIndex].SetBlinking(g_ClickControl.m_nDragState != DragIdle);
}

void CButtonView::OnSetupButton() {
    if (!g_bQuillonVariant) {
        m_owner.RequestConfiguration();
        return;
    }
    HWND companion = FindWindowByTitlePrefix(protocol::kQuillonWindowTitle);
    if (!companion) {
        // Without the companion's window, a text naming its title is shown and nothing is
        // configured.
        AfxMessageBox(FormatText(GetText(2000), {protocol::kQuillonWindowTitle}), MB_OK, m_hWnd);
        return;
    }
    switch (m_owner.AskWhatToConfigure(m_hWnd)) {
    case 1:
        ::PostMessageW(companion, ::RegisterWindowMessageW(protocol::kExternSetupMessage), 0, 0);
        break;
    case 2:
        m_owner.RequestConfiguration();
        break;
    default:
        break;
    }
}

bool CButtonView::OnCommand(UINT code, UINT id, HWND control) {
    if (code == STN_CLICKED) {
        for (int index = 0; index < kActionButtonSlots; ++index) {
            if (kMenuButtonIds[index] != id) continue;
            // Indexes below kFirstKeyActionButton are the click-action buttons.
            if (index < kFirstKeyActionButton)
                OnActionButton(MenuLayout::ClickActionOfButton(index));
            else
                OnKeyActionButton(index);
            return true;
        }
        if (id == kSetupButtonId) {
            OnSetupButton();
            return true;
        }
    }
    // Other notifications and ids go to the base dialog.
    return CDialog::OnCommand(code, id, control);
}

bool CButtonView::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case protocol::kMsgDragStateChanged:
        OnDragStateChanged();
        result = 0;
        return true;
    case protocol::kMsgButtonEntered:
        // 1 is returned for an entered button; 0 for the other menu messages.
        result = 1;
        return true;
    case protocol::kMsgButtonLeft:
        OnButtonLeft();
        result = 0;
        return true;
    case WM_CTLCOLORDLG:
        // The dialog background is painted with the design's menu colour.
        result = reinterpret_cast<LRESULT>(m_brBack.Get());
        return true;
    default:
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}
