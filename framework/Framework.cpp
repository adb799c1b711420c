#include "framework/Framework.h"

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;
}  // namespace

CWinApp::CWinApp() { g_pApp = this; }
CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

CWinApp* AfxGetApp() { return g_pApp; }
HINSTANCE AfxGetInstanceHandle() { return g_hInstance ? g_hInstance : ::GetModuleHandleW(nullptr); }

void CWnd::ModifyStyle(DWORD remove, DWORD add) {
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    LONG_PTR changed = (style & ~static_cast<LONG_PTR>(remove)) | static_cast<LONG_PTR>(add);
    if (changed == style) return;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, changed);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::ModifyStyleEx(DWORD remove, DWORD add) {
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    LONG_PTR changed = (style & ~static_cast<LONG_PTR>(remove)) | static_cast<LONG_PTR>(add);
    if (changed == style) return;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, changed);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR cmdLine, int) {
    g_hInstance = hInstance;
    if (!g_pApp) return 1;
    g_pApp->m_hInstance = hInstance;
    g_pApp->m_lpCmdLine = cmdLine ? cmdLine : L"";
    g_pApp->InitInstance();
    return g_pApp->m_nExitCode;
}
