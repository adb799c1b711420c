#include "config/SetupPage3.h"

#include "base/Protocol.h"
#include "config_ids.h"
#include "resource.h"
#include "texts/LanguageTexts.h"

CSetupPage3::CSetupPage3(const std::wstring& title) : CSetupPage(IDD_SETUP_PAGE3, title) {}

BOOL CSetupPage3::OnInitDialog() {
    CSetupPage::OnInitDialog();
    SetDlgItemText(IDC_INFO_VERSION, FormatText(L"%s Windows(R) Version", {protocol::kMainWindowTitle}));
    return TRUE;
}
