#include "config/SetupPage2.h"

#include "resource.h"

// PLACEHOLDER: the appearance page is not built yet. Its tab shows a page
// with no controls, which loads and stores nothing; MakeAppearancePage is
// the one place the real page replaces it.
std::unique_ptr<CSetupPage> MakeAppearancePage(const std::wstring& title) {
    return std::make_unique<CSetupPage>(IDD_SETUP_PAGE_PENDING, title);
}
