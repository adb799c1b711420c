// Property sheets over the Win32 property sheet control. A page is a dialog
// of ours whose sheet notifications (PSN_SETACTIVE, PSN_KILLACTIVE,
// PSN_APPLY, PSN_RESET) arrive as virtuals; the sheet is the system's
// window, subclassed once it exists, so that a derived sheet sees its
// commands (OK, Apply, its own controls) before the system does.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"

class CPropertyPage : public CDialog {
public:
    // The tab shows `title` when it is not empty (PSP_USETITLE), otherwise
    // the caption of the page's template.
    explicit CPropertyPage(UINT templateId, const std::wstring& title = {});

    // PSN_SETACTIVE: return FALSE to refuse the activation.
    virtual BOOL OnSetActive() { return TRUE; }
    // PSN_KILLACTIVE: return FALSE to keep the page active (its values are
    // not acceptable).
    virtual BOOL OnKillActive() { return TRUE; }
    // PSN_APPLY (OK or Apply of the system's handling): store the page's
    // values; return FALSE to keep the sheet open on this page. The base
    // marks the page unmodified.
    virtual BOOL OnApply();
    // PSN_RESET: the sheet is being cancelled.
    virtual void OnReset() {}

    // The sheet this page was added to.
    class CPropertySheet* GetSheet() const { return m_pSheet; }

    // Tells the sheet that the page has changes (enables Apply) or has none.
    void SetModified(BOOL changed = TRUE);
    bool IsModified() const { return m_bModified; }
    // The sheet window (the page's parent), null before the page exists.
    HWND GetSheetHwnd() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }

    // Enter and Esc belong to the sheet, never to a page.
    void OnOK() override {}
    void OnCancel() override {}

    // Set before the sheet is created: PSP_* flags.
    PROPSHEETPAGEW m_psp{};

protected:
    bool OnNotify(UINT id, NMHDR* header, LRESULT& result) override;

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    std::wstring m_strTitle;
    bool m_bModified = false;
    CPropertySheet* m_pSheet = nullptr;
};

class CPropertySheet : public CSubclassWnd {
public:
    explicit CPropertySheet(const std::wstring& caption, HWND parent = nullptr, UINT startPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Null for an index outside the sheet.
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    // Makes page `index` the active one, creating its window if needed.
    BOOL SetActivePage(int index);

    // Runs the sheet modally: disables the parent, pumps messages until the
    // sheet ends (OK or Cancel of the system's handling, or EndDialog), then
    // destroys it. Returns IDOK or IDCANCEL, or the EndDialog result; -1
    // when the sheet could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    // The sheet exists and its first page is created and active; the sheet
    // is not yet visible. Layout changes belong here.
    virtual BOOL OnInitDialog() { return TRUE; }
    // WM_COMMAND of the sheet: return true when handled, which keeps it
    // from the system's handling (for IDOK, ID_APPLY_NOW, IDCANCEL, too).
    virtual bool OnCommand(UINT /*code*/, UINT /*id*/, HWND /*control*/) { return false; }
    virtual void OnTimer(UINT_PTR /*id*/) {}

    // Set before DoModal: PSH_* flags (PSH_HASHELP and the like).
    PROPSHEETHEADERW m_psh{};

protected:
    // Every message of the sheet window. Return true when handled; `result`
    // then goes back to the sender and the system's handling is skipped.
    // The base decodes WM_COMMAND and WM_TIMER.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class CPropertyPage;
    static int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM lp);

    std::wstring m_strCaption;
    HWND m_hParent;
    UINT m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEW> m_pageHeaders;
    bool m_bEnded = false;
    INT_PTR m_nResult = IDCANCEL;
    // What the system's handling did last: applied for OK (IDOK) or reset
    // for Cancel (IDCANCEL); its pages tell.
    INT_PTR m_nSystemResult = IDCANCEL;
};
