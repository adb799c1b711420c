/*
 * Keeps at most one splash window, in g_pSplash. ShowSplash creates and paints it unless one
 * already exists, and CloseSplash destroys and frees it, after which ShowSplash can make a new
 * one.
 */
#include "config/Splash.h"

#include "base/Protocol.h"
#include "config_ids.h"
#include "framework/Dialog.h"
#include "resource.h"
#include "settings/SettingsKeys.h"
#include "texts/TextTable.h"

namespace {

// The splash window: the product picture with a line of text under it.
class CStartPicture : public CDialog {
public:
    CStartPicture() : CDialog(IDD_SPLASH) {}
    std::wstring m_strText;
};

// Owned here, and set only after Create succeeds.
CStartPicture* g_pSplash = nullptr;

}  // namespace

std::wstring SplashText() {
    return std::wstring(protocol::kMainWindowTitle) + L" Version: " + std::wstring(kAppVersionValue) + L" " +
           GetText(2007) + L"...";
}

void ShowSplash(HWND parent) {
    if (g_pSplash) return;
    auto* splash = new CStartPicture;
    splash->m_strText = SplashText();
    if (!splash->Create(IDD_SPLASH, parent)) {
        delete splash;
        return;
    }
    g_pSplash = splash;
    splash->ShowWindow(SW_SHOW);
    splash->SetDlgItemText(IDC_SPLASH_TEXT, splash->m_strText);
    // Painted before returning, so the text shows while start-up goes on.
    splash->RedrawNow();
    ::UpdateWindow(splash->m_hWnd);
}

void CloseSplash() {
    if (!g_pSplash) return;
    g_pSplash->DestroyWindow();
    delete g_pSplash;
    g_pSplash = nullptr;
}
