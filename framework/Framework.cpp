#include "framework/Framework.h"

#include <commctrl.h>
#include <prsht.h>

#include <cwchar>
#include <vector>

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;

// The object behind one of our windows is kept in a window property, so
// that GWLP_USERDATA and DWLP_USER stay free for the window itself.
constexpr wchar_t kObjectProperty[] = L"Lumidor.CWnd";

std::wstring Widen(const char* text) {
    if (!text || !*text) return L"";
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (needed <= 0) return L"";
    std::wstring out(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), needed);
    out.resize(static_cast<size_t>(needed - 1));
    return out;
}
std::wstring ModuleBaseName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length < MAX_PATH ? length : 0);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}
}  // namespace

CWinApp::CWinApp() { g_pApp = this; }
CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

void CWinApp::OnWindowProcException(const std::wstring& what) {
    std::wstring text =
        L"Interner Fehler: das Programm wird beendet.\nInternal error: the program ends.";
    if (!what.empty()) text += L"\n\n" + what;
    AfxMessageBox(text, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    // Nothing is saved: the state that would be written can no longer be
    // trusted, and the files of the last regular end stay as they are.
    ::ExitProcess(3);
}

CWinApp* AfxGetApp() { return g_pApp; }
HINSTANCE AfxGetInstanceHandle() { return g_hInstance ? g_hInstance : ::GetModuleHandleW(nullptr); }

int AfxMessageBox(const std::wstring& text, UINT type, HWND owner) {
    const wchar_t* caption = g_pApp && !g_pApp->m_strAppName.empty() ? g_pApp->m_strAppName.c_str() : L"";
    return ::MessageBoxW(owner, text.c_str(), caption, type);
}

void framework_detail::ReportHandlerException(const char* what) noexcept {
    // A second exception while the first is reported must not unwind
    // either; the process then ends without a message.
    try {
        const std::wstring text = what ? Widen(what) : std::wstring(L"unknown exception");
        if (g_pApp) {
            g_pApp->OnWindowProcException(text);
        } else {
            ::MessageBoxW(nullptr, text.c_str(), L"", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
            ::ExitProcess(3);
        }
    } catch (...) {
        ::ExitProcess(3);
    }
}

HWND FindWindowByTitlePrefix(const std::wstring& title) {
    for (HWND w = ::FindWindowW(nullptr, nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        wchar_t text[256] = {};
        ::GetWindowTextW(w, text, 255);
        if (::wcsncmp(text, title.c_str(), title.size()) == 0) return w;
    }
    return nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty)) : nullptr;
}

void CWnd::AttachObject(HWND hwnd) {
    m_hWnd = hwnd;
    if (hwnd) ::SetPropW(hwnd, kObjectProperty, this);
}

void CWnd::DetachObject() {
    if (m_hWnd && ::GetPropW(m_hWnd, kObjectProperty) == this) ::RemovePropW(m_hWnd, kObjectProperty);
    m_hWnd = nullptr;
}

std::wstring CWnd::GetWindowText() const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    if (length <= 0) return L"";
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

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

bool PreTranslateForModalLoop(HWND top, MSG& msg, bool propertySheet) {
    // Only keys need this: the dialog manager (Tab, Enter, Esc) and the
    // controls that capture keys themselves. Everything else goes straight
    // to its window, which spares a walk of the window tree for each of the
    // hundred timer messages a second.
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
    if (!top || !::IsWindow(top)) return false;
    // The chain is collected first: a handler may destroy windows of it.
    std::vector<HWND> chain;
    for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
        chain.push_back(h);
        if (h == top) break;
    }
    if (chain.empty() || chain.back() != top) return false;
    for (HWND h : chain) {
        if (!::IsWindow(h)) return true;
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && CallBehindBarrier([&] { return wnd->PreTranslateMessage(&msg); }, FALSE)) return true;
    }
    if (!::IsWindow(top)) return true;
    if (propertySheet) return ::SendMessageW(top, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != 0;
    return ::IsDialogMessageW(top, &msg);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR cmdLine, int) {
    g_hInstance = hInstance;
    if (!g_pApp) return 1;
    g_pApp->m_hInstance = hInstance;
    g_pApp->m_lpCmdLine = cmdLine ? cmdLine : L"";
    if (g_pApp->m_strAppName.empty()) g_pApp->m_strAppName = ModuleBaseName();
    g_pApp->InitInstance();
    return g_pApp->m_nExitCode;
}
