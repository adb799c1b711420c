/*
 * The shared base of the configuration pages removes the help button, shows the given title on the
 * tab, and passes change notifications on to the sheet as ID_SHEET_CHANGED.
 */
#include "config/SetupPage.h"

#include "config_ids.h"

CSetupPage::CSetupPage(UINT templateId, const std::wstring& title) : CPropertyPage(templateId, title) {
    m_psp.dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
    m_psp.dwFlags |= PSP_USETITLE;
}

bool CSetupPage::OnCommand(UINT code, UINT id, HWND control) {
    if (code == 0 || code == 1 || code == EN_CHANGE) {
        if (HWND sheet = GetSheetHwnd()) ::SendMessageW(sheet, WM_COMMAND, ID_SHEET_CHANGED, 0);
    }
    if (OnPageCommand(code, id, control)) return true;
    return CPropertyPage::OnCommand(code, id, control);
}
