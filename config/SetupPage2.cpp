/*
 * Runs the appearance page. On start it fills texts, the zoom bar and the design list, then
 * LoadFromSettings copies g_Settings into the controls and into member copies such as m_nZoom and
 * m_nActionShown. Zoom, view mode, design and action edits stay in those copies and the controls
 * until StoreToSettings writes them back. Key actions go to g_Settings as soon as their dialog
 * closes with OK. Commands arrive through OnPageCommand, which looks ids up in the tables below,
 * and scroll and colour messages arrive through OnMessage.
 */
#include "config/SetupPage2.h"

#include <cwchar>

#include "base/AppState.h"
#include "config/AppearanceRules.h"
#include "config/SetupDynProp.h"
#include "config_ids.h"
#include "keys/EditKeyAction.h"
#include "menu/DesignStore.h"
#include "resource.h"
#include "settings/Settings.h"
#include "texts/TextTable.h"

// The main window fills in these optional callbacks; MenuBrush and StoreToSettings test each one
// before calling it.
AppearanceServices g_AppearanceServices;

namespace {

constexpr UINT kIdDesignList = 1049;
constexpr UINT kIdDescriptionBox = 1053;
constexpr UINT kIdDescriptionText = 1006;
constexpr UINT kIdZoomText = 1013;
constexpr UINT kIdZoomBar = 1009;
constexpr UINT kIdZoomFrame = 1047;
constexpr UINT kIdZoomSample = 1030;
constexpr UINT kIdHorizontalPicture = 1031;
constexpr UINT kIdVerticalPicture = 1032;
constexpr UINT kIdTwoRowsPicture = 1033;
constexpr UINT kIdProperties = 1014;
constexpr UINT kIdPauseBox = 1020;
constexpr UINT kIdViewDynamic = 1023;
constexpr UINT kIdViewHorizontal = 1024;
constexpr UINT kIdViewVertical = 1025;
constexpr UINT kIdViewTwoRows = 1026;
constexpr UINT kIdViewNone = 1027;

// In the order of ActionEnabled.
constexpr UINT kActionBoxes[10] = {1001, 1010, 1011, 1012, 1015, 1002, 1016, 1017, 1018, 1019};
// Key buttons in the order of g_Settings.KeyActions: button k shows and edits entry k.
constexpr UINT kKeyButtons[5] = {1021, 1022, 1028, 1029, 1034};

// The view radio buttons and the mode each one stands for.
struct ViewButton {
    UINT id;
    int mode;
};
// The mode numbers are the ones SelectViewMode switches on and stores in m_nViewMode;
// OnPageCommand looks a clicked id up here.
constexpr ViewButton kViewButtons[5] = {
    {kIdViewDynamic, 4}, {kIdViewHorizontal, 1}, {kIdViewVertical, 2}, {kIdViewTwoRows, 3}, {kIdViewNone, 0}};

// Texts set at start: control, text number.
constexpr std::pair<UINT, int> kStartTexts[] = {
    {1056, 1004}, {1057, 23}, {1058, 24}, {1060, 1005}, {1061, 14}, {1062, 14}, {1020, 1011},
    {1001, 26},   {1010, 27}, {1011, 28}, {1012, 29},   {1015, 30}, {1023, 31}, {1024, 32},
    {1025, 33},   {1026, 34}, {1027, 37}};

// The design list's text is read up to 29 characters.
constexpr int kDesignTextChars = 29;

// Takes a rectangle in parent client coordinates and passes it as origin plus width and height, as
// MoveWindow expects.
void MoveTo(HWND hwnd, const RECT& r, BOOL repaint) {
    ::MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

// Decimal text of an int; 16 characters hold any 32-bit value with its sign and terminator.
std::wstring Formatted(int value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return text;
}

}  // namespace

std::unique_ptr<CSetupPage> MakeAppearancePage(const std::wstring& title) {
    return std::make_unique<CSetupPage2>(title);
}

CSetupPage2::CSetupPage2(const std::wstring& title) : CSetupPage(IDD_SETUP_PAGE2, title) {}

BOOL CSetupPage2::OnInitDialog() {
    CSetupPage::OnInitDialog();
    for (const auto& [id, number] : kStartTexts) SetDlgItemText(static_cast<int>(id), GetText(number));

    if (m_stcDescriptionBox.SubclassDlgItem(kIdDescriptionBox, this)) m_stcDescriptionBox.InitLook();
    if (m_stcDescriptionText.SubclassDlgItem(kIdDescriptionText, this)) m_stcDescriptionText.InitLook();

    SetDlgItemText(kIdProperties, GetText(11));

    // SIF_DISABLENOSCROLL keeps the bar shown but greyed if its range leaves nothing to scroll;
    // position 0 is replaced by LoadFromSettings.
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = appearance::kZoomBarMin;
    si.nMax = appearance::kZoomBarMax;
    si.nPage = appearance::kZoomBarPage;
    si.nPos = 0;
    ::SetScrollInfo(Item(kIdZoomBar), SB_CTL, &si, TRUE);

    if (g_bCompanionVariant) ::EnableWindow(Item(kIdViewDynamic), FALSE);
    if (g_bQuillonVariant) ::EnableWindow(Item(kIdViewTwoRows), FALSE);

    // Measured while both description controls still have their template places, because
    // SelectViewMode later shrinks them and restores them from these rectangles on each call.
    MeasureDescriptionRects();
    // m_nZoom must be set before PreviewDesign, whose UpdateZoomPreview builds the sample from it.
    m_nZoom = g_Settings.Zoom;
    PreviewDesign(g_Settings.DesignName);

    HWND list = Item(kIdDesignList);
    // At most kMaxDesigns names are added, even if the store reports more.
    for (int i = 0; i < g_Designs.designCount && i < kMaxDesigns; ++i)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_Designs.designNames[static_cast<size_t>(i)].c_str()));

    // Runs after the list is filled so that CB_SELECTSTRING can find the stored design among the
    // items.
    LoadFromSettings();
    return TRUE;
}

void CSetupPage2::OnSheetRescaled() {
    UpdateZoomPreview();
    MeasureDescriptionRects();
    // SelectViewMode first puts back the rectangles just measured, so the stored mode is laid out
    // at the new scale.
    SelectViewMode(g_Settings.ViewMode);
}

void CSetupPage2::MeasureDescriptionRects() {
    m_rcDescriptionBox = RectInPage(Item(kIdDescriptionBox));
    m_rcDescriptionText = RectInPage(Item(kIdDescriptionText));
}

// The child's window rectangle converted from screen to this page's client coordinates;
// MapWindowPoints treats the RECT as two points.
RECT CSetupPage2::RectInPage(HWND child) const {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The view mode is not set here. CB_SELECTSTRING selects the first item that begins with the
// stored name, ignoring case, and a name with no match leaves the selection as it was.
void CSetupPage2::LoadFromSettings() {
    ::CheckDlgButton(m_hWnd, kIdPauseBox, g_Settings.bPauseMode ? BST_CHECKED : BST_UNCHECKED);

    ::SetScrollPos(Item(kIdZoomBar), SB_CTL, appearance::BarPositionForZoom(g_Settings.Zoom), TRUE);
    SetDlgItemText(kIdZoomText, Formatted(g_Settings.Zoom));
    m_nZoom = g_Settings.Zoom;
    UpdateZoomPreview();

    ::SendMessageW(Item(kIdDesignList), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(g_Settings.DesignName.c_str()));

    // m_nActionShown is the working copy that OnActionCheck edits; it reaches g_Settings only in
    // StoreToSettings.
    for (size_t i = 0; i < m_nActionShown.size(); ++i) m_nActionShown[i] = g_Settings.ActionEnabled[i];
    ShowActionsAndKeys();
}

// Action boxes are ticked from m_nActionShown, while key texts come straight from g_Settings,
// which EditKeyAction updates on OK.
void CSetupPage2::ShowActionsAndKeys() {
    for (size_t i = 0; i < m_nActionShown.size(); ++i)
        ::CheckDlgButton(m_hWnd, static_cast<int>(kActionBoxes[i]), m_nActionShown[i] ? BST_CHECKED : BST_UNCHECKED);
    for (size_t k = 0; k < std::size(kKeyButtons); ++k)
        SetDlgItemText(kKeyButtons[k], g_Settings.KeyActions[k].KeyText);
}

// Hides every picture, the pause box, the properties button and both description controls, and
// puts the description controls back to their measured places. Each call therefore starts from the
// same layout, whatever mode was shown before.
void CSetupPage2::SelectViewMode(int mode) {
    for (UINT id : {kIdDescriptionBox, kIdDescriptionText, kIdHorizontalPicture, kIdVerticalPicture,
                    kIdTwoRowsPicture, kIdProperties, kIdPauseBox})
        ::ShowWindow(Item(id), SW_HIDE);
    MoveTo(Item(kIdDescriptionBox), m_rcDescriptionBox, TRUE);
    MoveTo(Item(kIdDescriptionText), m_rcDescriptionText, TRUE);

    UINT ticked = 0;
    switch (mode) {
    // The description controls lose the properties button's client height at their bottoms to make
    // room for it; with a 23-pixel button, box.bottom and text.bottom each move up 23.
    case 4: {
        ticked = kIdViewDynamic;
        RECT button{};
        ::GetClientRect(Item(kIdProperties), &button);
        const int h = button.bottom - button.top;
        RECT box = m_rcDescriptionBox;
        RECT text = m_rcDescriptionText;
        box.bottom -= h;
        text.bottom -= h;
        MoveTo(Item(kIdDescriptionBox), box, TRUE);
        MoveTo(Item(kIdDescriptionText), text, TRUE);
        ::ShowWindow(Item(kIdProperties), SW_SHOW);
        ::ShowWindow(Item(kIdDescriptionBox), SW_SHOW);
        SetDlgItemText(kIdDescriptionText, GetText(1007));
        ::ShowWindow(Item(kIdDescriptionText), SW_SHOW);
        break;
    }
    case 1:
        ticked = kIdViewHorizontal;
        ::ShowWindow(Item(kIdHorizontalPicture), SW_SHOW);
        ::ShowWindow(Item(kIdPauseBox), SW_SHOW);
        break;
    case 2:
        ticked = kIdViewVertical;
        ::ShowWindow(Item(kIdVerticalPicture), SW_SHOW);
        ::ShowWindow(Item(kIdPauseBox), SW_SHOW);
        break;
    case 3:
        ticked = kIdViewTwoRows;
        ::ShowWindow(Item(kIdTwoRowsPicture), SW_SHOW);
        ::ShowWindow(Item(kIdPauseBox), SW_SHOW);
        break;
    // Shows the description at full size, with text 1009 in place of 1007.
    case 0:
        ticked = kIdViewNone;
        ::ShowWindow(Item(kIdDescriptionBox), SW_SHOW);
        SetDlgItemText(kIdDescriptionText, GetText(1009));
        ::ShowWindow(Item(kIdDescriptionText), SW_SHOW);
        break;
    // An unknown mode leaves everything hidden and the radio buttons unchanged, yet it is still
    // stored in m_nViewMode.
    default:
        break;
    }
    // The five view ids run 1023 to 1027 without a gap, so CheckRadioButton clears the other four.
    if (ticked) ::CheckRadioButton(m_hWnd, kIdViewDynamic, kIdViewNone, static_cast<int>(ticked));
    m_nViewMode = mode;
}

// Calls SelectDesign with the name, then hands previews 1 to 3 of g_Designs to the horizontal,
// vertical and two-rows pictures. It then scales all pictures by g_CurrentZoom and rebuilds the
// zoom sample.
void CSetupPage2::PreviewDesign(const std::wstring& name) {
    SelectDesign(name);
    const std::pair<UINT, size_t> pictures[] = {
        {kIdHorizontalPicture, 1}, {kIdVerticalPicture, 2}, {kIdTwoRowsPicture, 3}};
    for (const auto& [id, index] : pictures)
        ::SendMessageW(Item(id), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(g_Designs.previews[index].Get()));
    ScaleAllPictures(g_CurrentZoom);
    UpdateZoomPreview();
}

// Builds the sample for m_nZoom and centres it in the frame control. The sample stays hidden while
// it gets its new image and place, and SWP_NOREDRAW holds back painting until the frame and then
// the sample are redrawn, so the sample paints over the frame's fresh background. With no bitmap,
// bm stays zero and the sample is sized 0 by 0.
void CSetupPage2::UpdateZoomPreview() {
    MakeZoomPreview(m_nZoom);
    HWND sample = Item(kIdZoomSample);
    HWND frame = Item(kIdZoomFrame);
    ::ShowWindow(sample, SW_HIDE);
    const RECT f = RectInPage(frame);
    HBITMAP picture = g_Designs.zoomPreview.Get();
    ::SendMessageW(sample, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    BITMAP bm{};
    if (picture) ::GetObjectW(picture, sizeof(bm), &bm);
    const Rect place = appearance::CentreInFrame(Rect{f.left, f.top, f.right, f.bottom}, bm.bmWidth, bm.bmHeight);
    ::SetWindowPos(sample, nullptr, place.left, place.top, bm.bmWidth, bm.bmHeight,
                   SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::RedrawWindow(sample, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::ShowWindow(sample, SW_SHOW);
}

// Text of the combo's edit field; a longer text comes back cut to kDesignTextChars characters.
std::wstring CSetupPage2::DesignListText() const {
    wchar_t text[kDesignTextChars + 1] = {};
    ::GetWindowTextW(Item(kIdDesignList), text, kDesignTextChars + 1);
    return text;
}

// During CBN_SELCHANGE the edit field can still hold the old text. Selecting the same index again
// copies the item into it before DesignListText reads it, and afterwards the whole page, children
// included, is repainted.
void CSetupPage2::OnDesignSelected() {
    HWND list = Item(kIdDesignList);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    PreviewDesign(DesignListText());
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Leaving the list with text that matches no item exactly (CB_FINDSTRINGEXACT ignores case)
// selects the first item and previews it. A matching text returns without a preview.
void CSetupPage2::OnDesignKillFocus() {
    HWND list = Item(kIdDesignList);
    const std::wstring text = DesignListText();
    if (::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) !=
        CB_ERR)
        return;
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    PreviewDesign(DesignListText());
}

// Only the zoom bar moves here, but every vertical scroll, from this bar or any other, tells the
// sheet that the page changed.
void CSetupPage2::OnVScroll(int request, int thumb, HWND bar) {
    if (bar == Item(kIdZoomBar)) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        ::GetScrollInfo(bar, SB_CTL, &si);
        // The last position the thumb can reach: with max 10 and page 2, limit is 9.
        const int limit = si.nMax - static_cast<int>(si.nPage) + 1;
        const int position =
            appearance::NextScrollPosition(request, si.nPos, si.nMin, limit, static_cast<int>(si.nPage), thumb);
        ::SetScrollPos(bar, SB_CTL, position, TRUE);
        // The value runs opposite to the position: with min 1 and limit 9, position 1 gives zoom 9
        // and position 9 gives 1.
        const int zoom = si.nMin + limit - position;
        SetDlgItemText(kIdZoomText, Formatted(zoom));
        m_nZoom = zoom;
        UpdateZoomPreview();
    }
    ::SendMessageW(GetSheetHwnd(), WM_COMMAND, ID_SHEET_CHANGED, 0);
}

// The bounds are checked before kActionBoxes is indexed. appearance::OnActionCheck is given
// m_nActionShown, box k and its new state; when it answers Refused, the box is ticked again and
// text 2017 is shown over the whole sheet.
void CSetupPage2::OnActionCheck(int k) {
    if (k < 0 || k >= static_cast<int>(std::size(kActionBoxes))) return;
    const UINT id = kActionBoxes[k];
    const bool ticked = ::IsDlgButtonChecked(m_hWnd, static_cast<int>(id)) == BST_CHECKED;
    if (appearance::OnActionCheck(m_nActionShown, k, ticked) == appearance::ActionCheck::Refused) {
        ::CheckDlgButton(m_hWnd, static_cast<int>(id), BST_CHECKED);
        AfxMessageBox(GetText(2017), MB_OK | MB_ICONEXCLAMATION, ::GetAncestor(m_hWnd, GA_ROOT));
    }
}

// The entry is written to g_Settings at once, and only when the dialog ends with IDOK; the button
// texts are then refreshed.
void CSetupPage2::EditKeyAction(int k) {
    if (k < 0 || k >= kKeyActionCount) return;
    // Modal over the whole sheet, not only over this page.
    CEditKeyActionDlg dlg(::GetAncestor(m_hWnd, GA_ROOT));
    dlg.SetKeyIndex(k);
    if (dlg.DoModal() != IDOK) return;
    dlg.StoreTo(g_Settings.KeyActions[static_cast<size_t>(k)]);
    ShowActionsAndKeys();
}

void CSetupPage2::OnPropertiesButton() {
    // It stores its four edges itself when closed with OK.
    CSetupDynProp dlg;
    dlg.DoModal(::GetAncestor(m_hWnd, GA_ROOT));
}

// Commits the working copies. The design name is stored only when it is exactly one of the list's
// items; otherwise the previous DesignName stays. fitZoomToScreen, when provided, runs after the
// settings are written, then the stored design is previewed and the modified state cleared.
void CSetupPage2::StoreToSettings() {
    g_Settings.Zoom = m_nZoom;
    g_Settings.ViewMode = m_nViewMode;
    g_Settings.bPauseMode = ::IsDlgButtonChecked(m_hWnd, kIdPauseBox) == BST_CHECKED ? 1 : 0;
    const std::wstring text = DesignListText();
    if (::SendMessageW(Item(kIdDesignList), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(text.c_str())) != CB_ERR)
        g_Settings.DesignName = text;
    for (size_t i = 0; i < m_nActionShown.size(); ++i) g_Settings.ActionEnabled[i] = m_nActionShown[i];
    if (g_AppearanceServices.fitZoomToScreen) g_AppearanceServices.fitZoomToScreen();
    PreviewDesign(g_Settings.DesignName);
    SetModified(FALSE);
}

// The service brush is used when one is given and non-null. Otherwise one solid brush of the
// store's menu colour is created on first use and owned by m_brMenuFallback, so later
// WM_CTLCOLORSTATIC messages reuse it.
HBRUSH CSetupPage2::MenuBrush() {
    if (g_AppearanceServices.menuBackgroundBrush) {
        if (HBRUSH brush = g_AppearanceServices.menuBackgroundBrush()) return brush;
    }
    if (!m_brMenuFallback) m_brMenuFallback.Reset(::CreateSolidBrush(g_Designs.MenuBackColour));
    return m_brMenuFallback.Get();
}

// Returns true for ids it handles, and the other commands go to the base. Every notification from
// the design list counts as handled, and only BN_CLICKED reaches the view, action, key and
// properties handlers.
bool CSetupPage2::OnPageCommand(UINT code, UINT id, HWND) {
    if (id == kIdDesignList) {
        // Typing into the design list enables Apply as well: Apply stores
        // the typed name when it is a design's.
        if (code == CBN_EDITCHANGE) ::SendMessageW(GetSheetHwnd(), WM_COMMAND, ID_SHEET_CHANGED, 0);
        if (code == CBN_SELCHANGE) OnDesignSelected();
        if (code == CBN_KILLFOCUS) OnDesignKillFocus();
        return true;
    }
    if (code != BN_CLICKED) return false;
    for (const ViewButton& v : kViewButtons) {
        if (v.id == id) {
            SelectViewMode(v.mode);
            return true;
        }
    }
    for (size_t i = 0; i < std::size(kActionBoxes); ++i) {
        if (kActionBoxes[i] == id) {
            OnActionCheck(static_cast<int>(i));
            return true;
        }
    }
    for (size_t k = 0; k < std::size(kKeyButtons); ++k) {
        if (kKeyButtons[k] == id) {
            EditKeyAction(static_cast<int>(k));
            return true;
        }
    }
    if (id == kIdProperties) {
        OnPropertiesButton();
        return true;
    }
    return false;
}

bool CSetupPage2::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    // The zoom frame paints with the menu brush. Other statics get NewStaticColours' brush when it
    // returns one, and otherwise the base handles them.
    case WM_CTLCOLORSTATIC: {
        HWND control = reinterpret_cast<HWND>(lp);
        HDC dc = reinterpret_cast<HDC>(wp);
        if (control == Item(kIdZoomFrame)) {
            ::SetBkColor(dc, RGB(0, 0, 0));
            result = reinterpret_cast<LRESULT>(MenuBrush());
            return true;
        }
        if (HBRUSH brush = NewStaticColours(control, dc)) {
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        return CSetupPage::OnMessage(msg, wp, lp, result);
    }
    case WM_VSCROLL:
        // The thumb position is the signed high word, and the message still goes on to the base.
        OnVScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp));
        return CSetupPage::OnMessage(msg, wp, lp, result);
    default:
        return CSetupPage::OnMessage(msg, wp, lp, result);
    }
}
