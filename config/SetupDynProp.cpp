/*
 * Edits which screen edges the dynamic view uses through four owner-drawn toggle strips, whose
 * index in m_sides matches both kSideIds and Side. OnInitDialog styles the strips and loads their
 * states from the settings. Clicks come back through OnCommand, drawing comes through WM_DRAWITEM,
 * and the two static texts get their colours through NewStaticColours. OK copies the four states
 * into the settings.
 */
#include "config/SetupDynProp.h"

#include "config_ids.h"
#include "resource.h"
#include "settings/Settings.h"
#include "texts/LanguageTexts.h"
#include "texts/TextTable.h"

namespace {
constexpr UINT kSideIds[] = {IDC_DYN_LEFT, IDC_DYN_RIGHT, IDC_DYN_TOP, IDC_DYN_BOTTOM};
}  // namespace

CSetupDynProp::CSetupDynProp() : CDialog(IDD_DYN_PROP) {}

BOOL CSetupDynProp::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(FormatText(L"%s - %s", {GetText(31), GetText(23)}).c_str());
    for (size_t i = 0; i < m_sides.size(); ++i) {
        CColorButton& side = m_sides[i];
        // A strip missing from the template keeps its defaults and is skipped when the strips are
        // redrawn.
        if (!side.SubclassDlgItem(kSideIds[i], this)) continue;
        side.m_crText = RGB(255, 255, 255);
        side.m_crOff = RGB(150, 150, 150);
        side.m_crDisabledText = RGB(100, 100, 100);
        side.m_crOn = RGB(100, 200, 100);
        side.m_nBevel = 1;
        side.m_nToggleMode = 1;
        side.m_nState = 0;
    }
    if (m_field.SubclassDlgItem(IDC_DYN_FIELD, this)) m_field.InitLook();
    if (m_text.SubclassDlgItem(IDC_DYN_TEXT, this)) m_text.InitLook();
    SetDlgItemText(IDC_DYN_TEXT, GetText(2018));

    m_sides[SideLeft].m_nState = g_Settings.bDynamicViewLeft ? 1 : 0;
    m_sides[SideRight].m_nState = g_Settings.bDynamicViewRight ? 1 : 0;
    m_sides[SideTop].m_nState = g_Settings.bDynamicViewTop ? 1 : 0;
    m_sides[SideBottom].m_nState = g_Settings.bDynamicViewBottom ? 1 : 0;
    for (CColorButton& side : m_sides)
        if (side.m_hWnd) side.RedrawNow();
    return TRUE;
}

void CSetupDynProp::OnSideClicked(Side side) {
    // A strip is switched on here only when it and every other strip are off: states 0,0,0,0 and a
    // click on top make top 1, while 0,1,0,0 changes nothing.
    if (m_sides[side].m_nState != 0) return;
    for (const CColorButton& other : m_sides)
        if (other.m_nState != 0) return;
    m_sides[side].m_nState = 1;
    m_sides[side].RedrawNow();
}

void CSetupDynProp::OnOK() {
    // The states 0 and 1 go into the settings as they are.
    g_Settings.bDynamicViewLeft = m_sides[SideLeft].m_nState;
    g_Settings.bDynamicViewRight = m_sides[SideRight].m_nState;
    g_Settings.bDynamicViewTop = m_sides[SideTop].m_nState;
    g_Settings.bDynamicViewBottom = m_sides[SideBottom].m_nState;
    EndDialog(IDOK);
}

bool CSetupDynProp::OnCommand(UINT code, UINT id, HWND control) {
    if (code == BN_CLICKED) {
        for (size_t i = 0; i < std::size(kSideIds); ++i) {
            if (kSideIds[i] == id) {
                OnSideClicked(static_cast<Side>(i));
                return true;
            }
        }
    }
    return CDialog::OnCommand(code, id, control);
}

bool CSetupDynProp::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        for (CColorButton& side : m_sides) {
            // An item that is not a strip falls through to the dialog's own handling.
            if (side.m_hWnd && item->hwndItem == side.m_hWnd) {
                side.DrawItem(*item);
                result = TRUE;
                return true;
            }
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
        // A null brush means the control is not a CNewStatic, so the dialog's default colours
        // apply.
        if (HBRUSH brush = NewStaticColours(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        break;
    default:
        break;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
}
