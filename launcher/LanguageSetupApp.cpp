#include "launcher/LanguageSetupApp.h"

#include <commctrl.h>

#include "launcher/LanguageSetupDlg.h"

CLanguageSetupApp theApp;

BOOL CLanguageSetupApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    CLanguageSetupDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The program ends with the dialog; there is no message loop of its own.
    return FALSE;
}
