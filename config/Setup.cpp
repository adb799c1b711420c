/*
 * Builds the configuration sheet from three pages and adjusts it once it is open. Cancel is
 * hidden, OK moves beside Apply, and a checkbox of the sheet's own is created under the first page
 * before the whole sheet is rescaled to the page font. While the sheet is open it keeps g_MenuArea
 * at its client area in screen coordinates, refreshed on moving and on activation and emptied by
 * the destructor. A 500 ms timer keeps the switch box's enabled state in step with whether a
 * switch device is found. OK stores every page into the settings before ending the dialog.
 */
#include "config/Setup.h"

#include "base/AppState.h"
#include "config/MsgBox.h"
#include "config/SetupPage2.h"
#include "config_ids.h"
#include "engine/ClickControl.h"
#include "settings/Settings.h"
#include "switches/SwitchInput.h"
#include "texts/TextTable.h"

namespace {
constexpr UINT_PTR kSwitchTimer = 1;
constexpr UINT kSwitchTimerMs = 500;

RECT ChildRect(HWND parent, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
}  // namespace

CSetup::CSetup(const std::wstring& caption, AutostartRoutine autostart)
    : CPropSheet(caption, nullptr, 0),
      m_general(GetText(6), autostart),
      m_appearance(MakeAppearancePage(GetText(7))),
      m_info(GetText(8)) {
    m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
    // This tab order is also the order in which Apply stores the pages and in which the rescale
    // notice reaches them.
    m_setupPages = {&m_general, m_appearance.get(), &m_info};
    for (CSetupPage* page : m_setupPages) AddPage(page);
}

CSetup::~CSetup() { g_MenuArea = Rect{}; }

BOOL CSetup::OnInitDialog() {
    CPropSheet::OnInitDialog();

    HWND cancel = GetDlgItem(IDCANCEL);
    ::SetWindowTextW(cancel, GetText(4).c_str());
    ::ShowWindow(cancel, SW_HIDE);

    HWND apply = GetDlgItem(ID_APPLY_NOW);
    ::SetWindowTextW(apply, GetText(20).c_str());
    const RECT a = ChildRect(m_hWnd, apply);
    HWND ok = GetDlgItem(IDOK);
    const int width = a.right - a.left;
    ::MoveWindow(ok, a.left - width - 5, a.top, width, a.bottom - a.top, TRUE);
    ::SetWindowTextW(ok, GetText(3).c_str());

    const RECT o = ChildRect(m_hWnd, ok);
    RECT p{};
    if (m_general.m_hWnd) p = ChildRect(m_hWnd, m_general.m_hWnd);
    // The box starts 10 pixels under the first page and reaches to 10 pixels before OK; while the
    // page has no window yet, p stays all zero.
    HWND box = ::CreateWindowExW(0, L"BUTTON", GetText(1003).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, p.left, p.bottom + 10,
                                 o.left - 10 - p.left, 20, m_hWnd, reinterpret_cast<HMENU>(IDC_DWELL_IN_SETUP),
                                 AfxGetInstanceHandle(), nullptr);
    m_dwellInSetup.SubclassWindow(box);
    ::SendMessageW(box, WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
    m_dwellInSetup.ShowWindow(SW_SHOW);
    m_dwellInSetup.SetCheck(BST_CHECKED);
    g_DwellInSetup = true;

    // The box is created before the rescale so that, as a direct child of the sheet, it is moved
    // and given the page font too.
    ApplyPageFont();
    for (CSetupPage* page : m_setupPages) page->OnSheetRescaled();

    SetActivePage(1);
    // ApplyPageFont leaves the last page active; these calls end with the first page showing.
    SetActivePage(0);

    ::EnableWindow(m_general.GetDlgItem(IDC_ONLY_SWITCH_BOX), SwitchDeviceFound() ? TRUE : FALSE);
    m_general.UpdateSwitchBoxState();
    SetTimer(kSwitchTimer, kSwitchTimerMs);

    RECT client;
    GetClientRect(&client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    g_MenuArea = Rect{client.left, client.top, client.right, client.bottom};
    g_ClickControl.StopDwell();
    return TRUE;
}

void CSetup::Apply() {
    CPropSheet::Apply();
    for (CSetupPage* page : m_setupPages) page->StoreToSettings();
    g_Settings.ComputeEffectiveViewMode(g_bCompanionVariant);
}

void CSetup::OnDwellInSetupClicked() {
    if (m_dwellInSetup.GetCheck() == BST_CHECKED) {
        g_DwellInSetup = true;
        m_dwellInSetup.SetCheck(BST_CHECKED);
        return;
    }
    if (ShowMsgBox(GetText(2015), 1, 0) == IDOK) {
        g_DwellInSetup = false;
        return;
    }
    // When the confirmation is not accepted, the box is set back to match the flag.
    m_dwellInSetup.SetCheck(g_DwellInSetup ? BST_CHECKED : BST_UNCHECKED);
}

bool CSetup::OnCommand(UINT code, UINT id, HWND control) {
    switch (id) {
    case IDC_DWELL_IN_SETUP:
        if (code == BN_CLICKED) OnDwellInSetupClicked();
        return true;
    case IDOK:
        Apply();
        // OK ends the dialog here after Apply instead of going to the base handler.
        EndDialog(IDOK);
        return true;
    default:
        return CPropSheet::OnCommand(code, id, control);
    }
}

void CSetup::OnTimer(UINT_PTR id) {
    if (id != kSwitchTimer) return;
    if (!m_general.m_hWnd) return;
    ::EnableWindow(m_general.GetDlgItem(IDC_ONLY_SWITCH_BOX), SwitchDeviceFound() ? TRUE : FALSE);
    m_general.UpdateSwitchBoxState();
}

void CSetup::UpdateMenuArea() {
    if (!IsWindowVisible()) {
        g_MenuArea = Rect{};
        return;
    }
    RECT client;
    GetClientRect(&client);
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    g_MenuArea = Rect{client.left, client.top, client.right, client.bottom};
}

bool CSetup::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_MOVE:
        // The default handling runs first, so the client rectangle read afterwards is the one
        // after the move or activation.
        result = Default(msg, wp, lp);
        UpdateMenuArea();
        return true;
    case WM_ACTIVATE:
        result = Default(msg, wp, lp);
        if (LOWORD(wp) == WA_ACTIVE) UpdateMenuArea();
        return true;
    default:
        return CPropSheet::OnMessage(msg, wp, lp, result);
    }
}
