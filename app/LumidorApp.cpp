#include "app/LumidorApp.h"

#include <commctrl.h>
#include <ole2.h>

#include "app/LumidorDlg.h"
#include "app/SingleInstance.h"

CLumidorApp theApp;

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
