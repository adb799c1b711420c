#include "config/SetupPage3.h"

#include "base/Protocol.h"
#include "config_ids.h"
#include "resource.h"
#include "texts/LanguageTexts.h"

CSetupPage3::CSetupPage3(const std::wstring& title) : CSetupPage(IDD_SETUP_PAGE3, title) {}

namespace {

// The picture static of the page (the logo, loaded from the template).
HWND FindPictureStatic(HWND page) {
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
    }
    return nullptr;
}

}  // namespace

BOOL CSetupPage3::OnInitDialog() {
    CSetupPage::OnInitDialog();
    m_hLogo = FindPictureStatic(m_hWnd);
    SetDlgItemText(IDC_INFO_VERSION, FormatText(L"%s Windows(R) Version", {protocol::kMainWindowTitle}));
    return TRUE;
}

bool CSetupPage3::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_DESTROY && m_hLogo) {
        // A static control leaves the picture it loaded from the template
        // behind when it goes (Wine's does, on every opening of the sheet):
        // take it out and delete it.
        UniqueBitmap logo(reinterpret_cast<HBITMAP>(
            ::SendMessageW(m_hLogo, STM_SETIMAGE, IMAGE_BITMAP, 0)));
        m_hLogo = nullptr;
    }
    return CSetupPage::OnMessage(msg, wp, lp, result);
}
