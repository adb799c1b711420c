// A thin class layer over Win32 in the shape the rest of the program
// expects: an application object with InitInstance, windows with a handle
// and a few helpers, dialogs made from templates (see Dialog.h), property
// sheets (PropertySheet.h) and subclassed controls (Controls.h).
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The program's work happens here; the process ends when it returns.
    virtual BOOL InitInstance() { return TRUE; }

    // An exception reached a window procedure of ours. The default reports
    // it in a standard message box and ends the process with exit code 3:
    // the state behind the window can no longer be trusted. Programs that
    // hold something outside the process (a pressed mouse button, replaced
    // system cursors, a tray icon) give it back first and then call the
    // base. When an override returns, the message counts as not handled and
    // the program goes on.
    virtual void OnWindowProcException(const std::wstring& what);

    void SetRegistryKey(const wchar_t* company) { m_strRegistryKey = company; }
    const std::wstring& RegistryKey() const { return m_strRegistryKey; }

    HINSTANCE m_hInstance = nullptr;
    std::wstring m_lpCmdLine;
    // Caption of the standard message boxes (AfxMessageBox); the file name
    // of the executable without its extension unless set otherwise.
    std::wstring m_strAppName;
    class CWnd* m_pMainWnd = nullptr;
    int m_nExitCode = 0;

private:
    std::wstring m_strRegistryKey;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

// The standard message box with the application's name as its caption.
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK | MB_ICONEXCLAMATION, HWND owner = nullptr);

// The first top-level window in z-order whose title, read up to 255
// characters, begins with `title` (case-sensitive); nullptr when none does.
HWND FindWindowByTitlePrefix(const std::wstring& title);

// Runs a handler of a window procedure behind the exception barrier: an
// exception never unwinds through the system's code that called us.
// `fallback` is returned when the handler threw and the application's
// OnWindowProcException returned (the default ends the process).
template <typename Handler>
auto CallBehindBarrier(Handler&& handler, decltype(handler()) fallback) noexcept -> decltype(handler());

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

    // The object of ours behind a window, when there is one (dialogs,
    // pages, sheets and subclassed controls register themselves).
    static CWnd* FromHandlePermanent(HWND hwnd);

    // Called by the modal loops for key messages addressed to this window
    // or one of its children before the dialog manager sees them; return
    // TRUE when the message has been dealt with and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* /*msg*/) { return FALSE; }

    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    void GetWindowRect(RECT* rc) const { ::GetWindowRect(m_hWnd, rc); }
    void GetClientRect(RECT* rc) const { ::GetClientRect(m_hWnd, rc); }
    void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
    std::wstring GetWindowText() const;
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void SetDlgItemText(int id, const std::wstring& text) { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }
    // Adds and removes window styles; the frame is told so its non-client
    // area follows.
    void ModifyStyle(DWORD remove, DWORD add);
    void ModifyStyleEx(DWORD remove, DWORD add);
    HICON SetIcon(HICON icon, BOOL big) {
        return reinterpret_cast<HICON>(
            ::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    UINT_PTR SetTimer(UINT_PTR id, UINT ms) { return ::SetTimer(m_hWnd, id, ms, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageW(m_hWnd, msg, wp, lp); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(m_hWnd, msg, wp, lp); }
    // Invalidates, erases and repaints at once.
    void RedrawNow() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

    HWND m_hWnd = nullptr;

protected:
    // Registers this object as the one behind hwnd (see FromHandlePermanent)
    // and takes the handle; Detach undoes both.
    void AttachObject(HWND hwnd);
    void DetachObject();
};

// Dispatches the key messages of a modal loop: first PreTranslateMessage of
// the objects from the message's window up to `top`, then the dialog
// manager of `top` (a property sheet's own, when `top` is a sheet).
// Returns true when the message has been dealt with.
bool PreTranslateForModalLoop(HWND top, MSG& msg, bool propertySheet = false);

namespace framework_detail {
void ReportHandlerException(const char* what) noexcept;
}  // namespace framework_detail

template <typename Handler>
auto CallBehindBarrier(Handler&& handler, decltype(handler()) fallback) noexcept -> decltype(handler()) {
    try {
        return handler();
    } catch (const std::exception& e) {
        framework_detail::ReportHandlerException(e.what());
    } catch (...) {
        framework_detail::ReportHandlerException(nullptr);
    }
    return fallback;
}
