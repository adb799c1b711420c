#include "app/LumidorApp.h"

#include <commctrl.h>
#include <ole2.h>

#include "app/LumidorDlg.h"
#include "app/SingleInstance.h"
#include "engine/ClickControl.h"

CLumidorApp theApp;

CLumidorApp::CLumidorApp() { m_strAppName = L"Lumidor"; }

void CLumidorApp::OnWindowProcException(const std::wstring& what) {
    g_ClickControl.ReleaseDragOnExit();
    if (g_pMainDlg) g_pMainDlg->RemoveTrayIcon();
    CWinApp::OnWindowProcException(what);
}

BOOL CLumidorApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    SetRegistryKey(L"ZEMTA");

    const std::wstring commandLine = m_lpCmdLine;
    if (CheckSingleInstance(commandLine)) return FALSE;

    // The language database is read through COM on this thread.
    if (FAILED(::OleInitialize(nullptr))) return FALSE;
    {
        CLumidorDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    ::OleUninitialize();
    return FALSE;
}
