#include "framework/PropertySheet.h"

namespace {
// PropertySheet's callback carries no data of ours: the sheet being created
// on this thread is kept here from the call until PSCB_INITIALIZED.
thread_local CPropertySheet* t_pCreatingSheet = nullptr;
}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, const std::wstring& title)
    : CDialog(templateId), m_strTitle(title) {
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    if (!m_strTitle.empty()) m_psp.dwFlags |= PSP_USETITLE;
}

BOOL CPropertyPage::OnApply() {
    m_bModified = false;
    return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
    m_bModified = changed != FALSE;
    HWND sheet = GetSheetHwnd();
    if (sheet) ::SendMessageW(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

bool CPropertyPage::OnNotify(UINT, NMHDR* header, LRESULT& result) {
    if (header->hwndFrom != GetSheetHwnd()) return false;
    switch (header->code) {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_APPLY: {
        const BOOL ok = OnApply();
        result = ok ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        // lParam is TRUE when OK rather than Apply was pressed.
        if (ok && m_pSheet && reinterpret_cast<PSHNOTIFY*>(header)->lParam) m_pSheet->m_nSystemResult = IDOK;
        return true;
    }
    case PSN_RESET:
        OnReset();
        if (m_pSheet) m_pSheet->m_nSystemResult = IDCANCEL;
        result = 0;
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CPropertyPage* self;
    if (msg == WM_INITDIALOG) {
        // lParam is the system's copy of our PROPSHEETPAGE; its lParam is
        // the page object.
        const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lp);
        self = reinterpret_cast<CPropertyPage*>(page->lParam);
        self->AttachObject(hwnd);
    } else {
        self = static_cast<CPropertyPage*>(FromHandlePermanent(hwnd));
    }
    if (!self) return FALSE;
    return DispatchDialogMessage(self, hwnd, msg, wp, lp);
}

CPropertySheet::CPropertySheet(const std::wstring& caption, HWND parent, UINT startPage)
    : m_strCaption(caption), m_hParent(parent), m_nStartPage(startPage) {
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_DEFAULT;
}

CPropertySheet::~CPropertySheet() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND hwnd = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_pSheet = this;
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd) return static_cast<int>(m_nStartPage);
    HWND page = PropSheet_GetCurrentPageHwnd(m_hWnd);
    return page ? PropSheet_HwndToIndex(m_hWnd, page) : -1;
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!m_hWnd || index < 0 || index >= GetPageCount()) return FALSE;
    return PropSheet_SetCurSel(m_hWnd, nullptr, index);
}

INT_PTR CPropertySheet::DoModal() {
    if (m_pages.empty()) return -1;
    m_pageHeaders.clear();
    for (CPropertyPage* page : m_pages) {
        PROPSHEETPAGEW header = page->m_psp;
        header.dwSize = sizeof(header);
        header.hInstance = AfxGetInstanceHandle();
        header.pszTemplate = MAKEINTRESOURCEW(page->m_nTemplateId);
        header.pfnDlgProc = &CPropertyPage::PageProc;
        header.lParam = reinterpret_cast<LPARAM>(page);
        if (!page->m_strTitle.empty()) {
            header.dwFlags |= PSP_USETITLE;
            header.pszTitle = page->m_strTitle.c_str();
        }
        m_pageHeaders.push_back(header);
    }
    PROPSHEETHEADERW sheet = m_psh;
    sheet.dwSize = sizeof(sheet);
    // Modeless under our own loop, like the dialogs: the end of the sheet
    // and the keys it sees stay in our hands.
    sheet.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_USECALLBACK;
    sheet.hwndParent = m_hParent;
    sheet.hInstance = AfxGetInstanceHandle();
    sheet.pszCaption = m_strCaption.c_str();
    sheet.nPages = static_cast<UINT>(m_pageHeaders.size());
    sheet.nStartPage = m_nStartPage;
    sheet.ppsp = m_pageHeaders.data();
    sheet.pfnCallback = &CPropertySheet::SheetCallback;

    m_bEnded = false;
    m_nResult = IDCANCEL;
    m_nSystemResult = IDCANCEL;
    const bool parentWasEnabled = m_hParent && ::IsWindowEnabled(m_hParent);
    t_pCreatingSheet = this;
    const INT_PTR created = ::PropertySheetW(&sheet);
    t_pCreatingSheet = nullptr;
    HWND hwnd = reinterpret_cast<HWND>(created);
    if (created == 0 || created == -1 || !::IsWindow(hwnd)) return -1;
    if (!m_hWnd) SubclassWindow(hwnd);
    if (parentWasEnabled) ::EnableWindow(m_hParent, FALSE);
    // Created hidden (see the callback), so that the start-up's layout is
    // drawn only once, in its final form.
    CallBehindBarrier([&] { return OnInitDialog(); }, FALSE);
    if (m_hWnd && !m_bEnded) {
        ::ShowWindow(m_hWnd, SW_SHOW);
        ::UpdateWindow(m_hWnd);
    }

    MSG msg{};
    bool quit = false;
    while (!m_bEnded && m_hWnd) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            quit = got == 0;
            break;
        }
        if (!PreTranslateForModalLoop(m_hWnd, msg, true)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // A modeless sheet that the system has finished (OK or Cancel)
        // has no current page any more; destroying it is ours.
        if (!m_bEnded && m_hWnd && !PropSheet_GetCurrentPageHwnd(m_hWnd)) {
            m_bEnded = true;
            m_nResult = m_nSystemResult;
        }
    }
    if (!m_bEnded) m_nResult = m_hWnd ? IDCANCEL : -1;
    if (parentWasEnabled && ::IsWindow(m_hParent)) ::EnableWindow(m_hParent, TRUE);
    if (m_hWnd) {
        HWND done = m_hWnd;
        ::ShowWindow(done, SW_HIDE);
        ::DestroyWindow(done);
    }
    if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return m_nResult;
}

void CPropertySheet::EndDialog(INT_PTR result) {
    m_nResult = result;
    m_bEnded = true;
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

bool CPropertySheet::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND:
        if (!OnCommand(HIWORD(wp), LOWORD(wp), reinterpret_cast<HWND>(lp))) return false;
        result = 0;
        return true;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wp));
        result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT CPropertySheet::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (OnMessage(msg, wp, lp, result)) return result;
    return Default(msg, wp, lp);
}

int CALLBACK CPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == PSCB_PRECREATE && lp) {
        // The sheet's template: created without WS_VISIBLE, it is shown once
        // OnInitDialog has laid it out. A DLGTEMPLATEEX starts with the
        // version 1 and the signature 0xFFFF; its style follows the help id
        // and the extended style.
        auto* words = reinterpret_cast<WORD*>(lp);
        if (words[0] == 1 && words[1] == 0xFFFF)
            reinterpret_cast<DWORD*>(lp)[3] &= ~static_cast<DWORD>(WS_VISIBLE);
        else
            reinterpret_cast<DLGTEMPLATE*>(lp)->style &= ~static_cast<DWORD>(WS_VISIBLE);
        return 0;
    }
    if (msg == PSCB_INITIALIZED && t_pCreatingSheet) t_pCreatingSheet->SubclassWindow(hwnd);
    return 0;
}
