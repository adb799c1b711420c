#include "app/LumidorApp.h"

#include <commctrl.h>
#include <ole2.h>

#include <string>

#include "app/LumidorDlg.h"
#include "app/SingleInstance.h"
#include "app/StartTrace.h"
#include "engine/ClickControl.h"
#include "framework/GdiObjects.h"
#include "framework/HeapUse.h"
#include "framework/Handles.h"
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

// Test hook: with LUMIDOR_TEST_GDI_COUNT_FILE set to a file name, every
// signal of the named event "LumidorTestCountGdi" writes the number of GDI
// objects of this process into that file (replaced in one step), for the
// long soak under Wine, where GetGuiResources is not implemented, and on a
// second line what the process's heaps hold. Never set in normal use.
constexpr wchar_t kGdiCountRequest[] = L"LumidorTestCountGdi";
std::wstring g_gdiCountFile;

DWORD WINAPI AnswerGdiCountRequests(LPVOID request) {
    const std::wstring temporary = g_gdiCountFile + L".new";
    while (::WaitForSingleObject(static_cast<HANDLE>(request), INFINITE) == WAIT_OBJECT_0) {
        const std::string text = DescribeGdiObjects() + "\r\n" + DescribeHeapUse() + "\r\n";
        UniqueHandle<HANDLE, KernelHandleTraits> file(::CreateFileW(
            temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE) {
            file.Release();
            continue;
        }
        DWORD written = 0;
        const BOOL ok = ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        file.Reset();
        if (ok) ::MoveFileExW(temporary.c_str(), g_gdiCountFile.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    return 0;
}

void InstallGdiCountForTests() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"LUMIDOR_TEST_GDI_COUNT_FILE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    g_gdiCountFile.assign(path, n);
    // Event and thread live as long as the process.
    HANDLE request = ::CreateEventW(nullptr, FALSE, FALSE, kGdiCountRequest);
    if (!request) return;
    if (HANDLE thread = ::CreateThread(nullptr, 0, &AnswerGdiCountRequests, request, 0, nullptr)) {
        ::CloseHandle(thread);
    } else {
        ::CloseHandle(request);
    }
}

}  // namespace

CLumidorApp::CLumidorApp() { m_strAppName = L"Lumidor"; }

void CLumidorApp::OnWindowProcException(const std::wstring& what) {
    g_ClickControl.ReleaseDragOnExit();
    if (g_pMainDlg) g_pMainDlg->RemoveTrayIcon();
    CWinApp::OnWindowProcException(what);
}

BOOL CLumidorApp::InitInstance() {
    StartTraceBegin();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    SetRegistryKey(L"ZEMTA");
    StartTraceMark(L"common controls");

    const std::wstring commandLine = m_lpCmdLine;
    if (CheckSingleInstance(commandLine)) return FALSE;
    InstallSavePauseForTests();
    InstallGdiCountForTests();
    StartTraceMark(L"single instance");

    // The language database is read through COM on this thread.
    if (FAILED(::OleInitialize(nullptr))) return FALSE;
    StartTraceMark(L"OLE");
    {
        CLumidorDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }
    ::OleUninitialize();
    return FALSE;
}
