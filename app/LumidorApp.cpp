#include "app/LumidorApp.h"

#include <commctrl.h>
#include <ole2.h>

#include "app/LumidorDlg.h"
#include "app/SingleInstance.h"
#include "engine/ClickControl.h"
#include "settings/SettingsFiles.h"

CLumidorApp theApp;

namespace {

// Test hook: with LUMIDOR_TEST_SAVE_PAUSE_MS set, every save pauses that
// many milliseconds after each key, so that the kill-cycle tests can end
// the program in the middle of a save. Never set in normal use.
DWORD g_savePauseMs = 0;
void PauseAfterKey(size_t) { ::Sleep(g_savePauseMs); }

void InstallSavePauseForTests() {
    wchar_t text[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"LUMIDOR_TEST_SAVE_PAUSE_MS", text, 16);
    if (n == 0 || n >= 16) return;
    g_savePauseMs = static_cast<DWORD>(_wtoi(text));
    if (g_savePauseMs > 0 && g_savePauseMs <= 1000) SetProfileWriteObserver(&PauseAfterKey);
}

}  // namespace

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
    InstallSavePauseForTests();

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
