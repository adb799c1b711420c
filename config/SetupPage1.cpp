/*
 * Runs the general page: checkboxes for click behaviour, two scroll bars for dwell time and
 * pointer tolerance, and a square drawn over the preview group that shows the tolerance.
 * LoadFromSettings and StoreToSettings move values between g_Settings and the controls, and
 * m_nDwellTime and m_nTolerance hold the bar values in between. The square is drawn straight onto
 * the page's DC, so each WM_PAINT starts a 20 ms one-shot timer that draws it again after the
 * controls have painted. Several boxes disable other controls, and the sheet's timer also watches
 * the switch box through UpdateSwitchBoxState.
 */
#include "config/SetupPage1.h"

#include "base/AppState.h"
#include "config/SheetMath.h"
#include "config_ids.h"
#include "framework/Handles.h"
#include "resource.h"
#include "settings/Settings.h"
#include "switches/SwitchInput.h"
#include "texts/TextTable.h"

namespace {

constexpr UINT_PTR kFrameTimer = 101;
constexpr UINT kFrameDelayMs = 20;

// Each row pairs a control id with the number of its text in the text table.
constexpr int kTextsAtStart[][2] = {
    {IDC_DWELL_GROUP, 9},      {IDC_TOLERANCE_GROUP, 10}, {IDC_PROPERTIES_GROUP, 11}, {IDC_AUTOSTART, 38},
    {IDC_CLICK_BEEP, 15},      {IDC_PREVIEW_BAR, 16},     {IDC_START_LEFT, 1008},     {IDC_REPEAT_CLICK, 1010},
    {IDC_ONLY_SWITCH_BOX, 1012}, {IDC_DBL_TO_LEFT, 1000}, {IDC_ALL_TO_LEFT, 1001},    {IDC_ALL_OFF, 1002},
    {IDC_PREVIEW_GROUP, 14},
};

}  // namespace

CSetupPage1::CSetupPage1(const std::wstring& title, AutostartRoutine autostart)
    : CSetupPage(IDD_SETUP_PAGE1, title), m_pfnAutostart(autostart) {}

bool CSetupPage1::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CSetupPage1::SetChecked(int id, bool on) { ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
void CSetupPage1::Enable(int id, bool on) { ::EnableWindow(GetDlgItem(id), on ? TRUE : FALSE); }

BOOL CSetupPage1::OnInitDialog() {
    CSetupPage::OnInitDialog();
    for (const auto& [id, text] : kTextsAtStart) SetDlgItemText(id, GetText(text));

    for (const auto& [id, bar] : {std::pair{IDC_DWELL_BAR, SheetMath::kDwellBar},
                                  std::pair{IDC_TOLERANCE_BAR, SheetMath::kToleranceBar}}) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // SIF_DISABLENOSCROLL shows a bar disabled instead of hiding it when its range does not
        // allow scrolling.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = bar.min;
        si.nMax = bar.max;
        si.nPage = static_cast<UINT>(bar.page);
        si.nPos = 0;
        ::SetScrollInfo(GetDlgItem(id), SB_CTL, &si, TRUE);
    }
    // The rectangles must be known before LoadFromSettings runs, because it draws the tolerance
    // square from them.
    MeasureRectangles();
    LoadFromSettings();

    if (g_bNoAutoClick) {
        for (int id : {IDC_PREVIEW_BAR, IDC_START_LEFT, IDC_DWELL_TEXT, IDC_TOLERANCE_TEXT, IDC_ALL_OFF,
                       IDC_REPEAT_CLICK, IDC_ONLY_SWITCH_BOX, IDC_DWELL_BAR, IDC_TOLERANCE_BAR})
            Enable(id, false);
    } else {
        UpdateRepeatClickState();
        UpdateSwitchBoxState();
    }
    return TRUE;
}

void CSetupPage1::MeasureRectangles() {
    // Both rectangles are kept in page client coordinates, and a missing control leaves its
    // rectangle as it was.
    for (auto [id, rect] : {std::pair{IDC_POINTER_PICTURE, &m_rcPointer}, std::pair{IDC_PREVIEW_GROUP, &m_rcPreview}}) {
        HWND control = GetDlgItem(id);
        if (!control) continue;
        ::GetWindowRect(control, rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
    }
}

void CSetupPage1::LoadFromSettings() {
    SetChecked(IDC_CLICK_BEEP, g_Settings.bClickBeep != 0);
    SetChecked(IDC_REPEAT_CLICK, g_Settings.bRepeatClick != 0);
    SetChecked(IDC_PREVIEW_BAR, g_Settings.bAutoClickPreView != 0);
    SetChecked(IDC_START_LEFT, g_Settings.bStartWithLeftClick != 0);
    SetChecked(IDC_DBL_TO_LEFT, g_Settings.bDbl2LClick != 0);
    SetChecked(IDC_ALL_TO_LEFT, g_Settings.bAll2LClick != 0);
    SetChecked(IDC_ALL_OFF, g_Settings.bAll2Off != 0);
    SetChecked(IDC_ONLY_SWITCH_BOX, g_Settings.bOnlyTorvex != 0);
    SetChecked(IDC_AUTOSTART, g_Settings.bAutoRun != 0);

    // The bars keep a position outside their range at their nearest end;
    // the value shown and kept is the stored one until a bar moves.
    ::SetScrollPos(GetDlgItem(IDC_DWELL_BAR), SB_CTL, SheetMath::DwellBarPosition(g_Settings.AutoClickTime), TRUE);
    ::SetScrollPos(GetDlgItem(IDC_TOLERANCE_BAR), SB_CTL,
                   SheetMath::ToleranceBarPosition(g_Settings.CursorMoveRange), TRUE);
    // The page is marked unmodified once the controls match the stored values.
    SetModified(FALSE);

    SetDlgItemText(IDC_DWELL_TEXT, SheetMath::DwellText(g_Settings.AutoClickTime, GetText(12)));
    m_nDwellTime = g_Settings.AutoClickTime;
    SetDlgItemText(IDC_TOLERANCE_TEXT, SheetMath::ToleranceText(g_Settings.CursorMoveRange, GetText(13)));
    m_nTolerance = g_Settings.CursorMoveRange;
    DrawToleranceFrame(false);
}

void CSetupPage1::StoreToSettings() {
    // The switch box's setting is not written here; UpdateSwitchBoxState writes it as soon as the
    // box changes.
    g_Settings.bClickBeep = Checked(IDC_CLICK_BEEP);
    g_Settings.bRepeatClick = Checked(IDC_REPEAT_CLICK);
    g_Settings.bAutoClickPreView = Checked(IDC_PREVIEW_BAR);
    g_Settings.bStartWithLeftClick = Checked(IDC_START_LEFT);
    g_Settings.bDbl2LClick = Checked(IDC_DBL_TO_LEFT);
    g_Settings.bAll2LClick = Checked(IDC_ALL_TO_LEFT);
    g_Settings.bAll2Off = Checked(IDC_ALL_OFF);
    g_Settings.AutoClickTime = m_nDwellTime;
    g_Settings.CursorMoveRange = m_nTolerance;
    const bool autostart = Checked(IDC_AUTOSTART);
    // The autostart routine runs only when the box differs from the stored setting; with no
    // routine, the setting still changes.
    if (autostart != (g_Settings.bAutoRun != 0)) {
        if (m_pfnAutostart) m_pfnAutostart(autostart);
        g_Settings.bAutoRun = autostart;
    }
    SetModified(FALSE);
}

void CSetupPage1::ShowDwellTime(int ms) {
    SetDlgItemText(IDC_DWELL_TEXT, SheetMath::DwellText(ms, GetText(12)));
    m_nDwellTime = ms;
}

void CSetupPage1::ShowTolerance(int px) {
    SetDlgItemText(IDC_TOLERANCE_TEXT, SheetMath::ToleranceText(px, GetText(13)));
    m_nTolerance = px;
    DrawToleranceFrame(false);
}

void CSetupPage1::DrawToleranceFrame(bool fromTimer) {
    if (!m_hWnd) return;
    const bool barEnabled = ::IsWindowEnabled(GetDlgItem(IDC_TOLERANCE_BAR)) != FALSE;
    if (!fromTimer)
        ::RedrawWindow(m_hWnd, &m_rcPreview, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!barEnabled) return;
    // The square is placed from the top-left corner of the pointer picture and the tolerance in
    // pixels.
    const Rect square = SheetMath::ToleranceSquare(Point{m_rcPointer.left, m_rcPointer.top}, m_nTolerance);
    if (square.IsEmpty()) return;
    // The frame is drawn on a client DC outside any paint, so the next repaint wipes it.
    ClientDC dc(m_hWnd);
    const RECT r{square.left, square.top, square.right, square.bottom};
    ::FrameRect(dc.Get(), &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

void CSetupPage1::UpdateRepeatClickState() {
    // The tolerance and after-action controls are disabled only when repeat click is ticked and
    // WaitRepeatClick is off.
    const bool enabled = !(Checked(IDC_REPEAT_CLICK) && !g_Settings.WaitRepeatClick);
    if (!g_bNoAutoClick) {
        Enable(IDC_TOLERANCE_BAR, enabled);
        Enable(IDC_TOLERANCE_TEXT, enabled);
        Enable(IDC_PREVIEW_GROUP, enabled);
        DrawToleranceFrame(false);
    }
    Enable(IDC_DBL_TO_LEFT, enabled);
    Enable(IDC_ALL_TO_LEFT, enabled);
    Enable(IDC_ALL_OFF, enabled);
}

void CSetupPage1::UpdateSwitchBoxState() {
    if (g_bNoAutoClick || !m_hWnd) return;
    const bool ticked = Checked(IDC_ONLY_SWITCH_BOX);
    // The setting changes as soon as the box does, not at Apply.
    g_Settings.bOnlyTorvex = ticked;
    // Switch-only mode needs the box ticked, a switch device found and the companion variant off;
    // while it is on, the dwell and tolerance controls are all disabled.
    g_OnlySwitchBox = SwitchDeviceFound() && ticked && !g_bCompanionVariant;
    for (int id : {IDC_REPEAT_CLICK, IDC_PREVIEW_BAR, IDC_DWELL_BAR, IDC_DWELL_TEXT}) Enable(id, !g_OnlySwitchBox);
    if (!g_OnlySwitchBox) {
        UpdateRepeatClickState();
    } else {
        Enable(IDC_TOLERANCE_BAR, false);
        Enable(IDC_TOLERANCE_TEXT, false);
        Enable(IDC_PREVIEW_GROUP, false);
        DrawToleranceFrame(false);
    }
}

void CSetupPage1::OnAfterActionClicked(UINT id) {
    SheetMath::AfterActionBoxes boxes{Checked(IDC_ALL_TO_LEFT), Checked(IDC_ALL_OFF), Checked(IDC_DBL_TO_LEFT)};
    const SheetMath::AfterAction changed = id == IDC_ALL_TO_LEFT ? SheetMath::AfterAllToLeft
                                           : id == IDC_ALL_OFF   ? SheetMath::AfterAllOff
                                                                 : SheetMath::AfterDoubleToLeft;
    // SheetMath works out the states of all three boxes from the one just clicked, and they are
    // written back to the boxes.
    boxes = SheetMath::ExcludeAfterActions(boxes, changed);
    SetChecked(IDC_ALL_TO_LEFT, boxes[SheetMath::AfterAllToLeft]);
    SetChecked(IDC_ALL_OFF, boxes[SheetMath::AfterAllOff]);
    SetChecked(IDC_DBL_TO_LEFT, boxes[SheetMath::AfterDoubleToLeft]);
}

bool CSetupPage1::OnPageCommand(UINT code, UINT id, HWND) {
    // CSetupPage::OnCommand has already told the sheet of the change before this runs.
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_ALL_TO_LEFT:
    case IDC_ALL_OFF:
    case IDC_DBL_TO_LEFT:
        OnAfterActionClicked(id);
        return true;
    case IDC_REPEAT_CLICK:
        UpdateRepeatClickState();
        return true;
    case IDC_ONLY_SWITCH_BOX:
        UpdateSwitchBoxState();
        return true;
    default:
        return false;
    }
}

void CSetupPage1::OnVScroll(int request, int thumb, HWND bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(bar, SB_CTL, &si)) return;
    const SheetMath::ScrollState state{si.nMin, si.nMax, static_cast<int>(si.nPage), si.nPos};
    const int position = SheetMath::NewScrollPosition(state, request, thumb);
    ::SetScrollPos(bar, SB_CTL, position, TRUE);
    const int value = SheetMath::ScrollValue(state, position);
    // The dwell bar counts in hundreds of milliseconds, so a value of 15 shows 1500 ms.
    if (bar == GetDlgItem(IDC_DWELL_BAR))
        ShowDwellTime(value * 100);
    else if (bar == GetDlgItem(IDC_TOLERANCE_BAR))
        ShowTolerance(value);
    // Scroll bars send WM_VSCROLL, not WM_COMMAND, so the sheet is told of the change here.
    if (HWND sheet = GetSheetHwnd()) ::SendMessageW(sheet, WM_COMMAND, ID_SHEET_CHANGED, 0);
}

void CSetupPage1::OnTimer(UINT_PTR id) {
    if (id != kFrameTimer) return;
    // Killing the timer makes each timer run draw the square only once.
    KillTimer(kFrameTimer);
    DrawToleranceFrame(true);
}

bool CSetupPage1::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_PAINT: {
        // The controls draw themselves; the square goes on top of them a
        // moment later.
        PaintDC paint(m_hWnd);
        // Setting the timer again with the same id restarts the 20 ms wait, so a quick run of
        // paints leads to a single drawing.
        SetTimer(kFrameTimer, kFrameDelayMs);
        result = 0;
        return true;
    }
    case WM_VSCROLL:
        OnVScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp));
        result = 0;
        return true;
    default:
        return CSetupPage::OnMessage(msg, wp, lp, result);
    }
}
