/*
 * Implements the harness: a millisecond clock on the performance counter, a message pump that
 * waits with a time-out, a full-screen window that logs button messages, and control of a started
 * Lumidor process. Every wait here goes through PumpUntil, so this thread's own windows keep
 * handling their messages while a test waits. The window procedure records into whichever
 * TargetWindow last called Create, through the file-level g_target pointer. A LumidorProcess owns
 * its process and thread handles from a successful Start until Stop. Stop first asks the program
 * to end and terminates it when that fails.
 */
#include "tests/win/harness/Harness.h"

#include <shlobj.h>

#include <cstdio>

namespace lumidor_test {

namespace {

// Set by Create before the window exists and cleared when creation fails or on Destroy; WndProc
// drops button messages while it is null.
TargetWindow* g_target = nullptr;

double CounterToMs(LONGLONG counter) {
    // The frequency is read once, on the first call. Example: with a frequency of 10,000,000 a
    // counter of 25,000,000 gives 2500 ms.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(counter) * 1000.0 / frequency;
}

// Drains this thread's queue without blocking and returns as soon as it is empty.
void DispatchWaiting() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Empty when there is no separator. Walking up from "C:\a" gives "C:" and then empty, which ends
// the search loop in FindLumidorExe.
std::wstring ParentFolder(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Passed to EnumWindows through its LPARAM: the process id to match and the visible windows
// collected for it.
struct WindowSearch {
    DWORD pid;
    std::vector<HWND> found;
};

// Always returns TRUE so that every top-level window is checked.
BOOL CALLBACK CollectProcessWindows(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<WindowSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && IsWindowVisible(hwnd)) search->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

double NowMs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return CounterToMs(now.QuadPart);
}

void PumpFor(double ms) {
    // The condition never holds, so this pumps until the deadline.
    PumpUntil([] { return false; }, ms);
}

// done() is checked after each drain of the queue. At the deadline it gets one last check, so a
// condition that became true during the final wait still counts.
bool PumpUntil(const std::function<bool()>& done, double timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    for (;;) {
        DispatchWaiting();
        if (done()) return true;
        double left = deadline - NowMs();
        if (left <= 0) return done();
        // Wake at least every 5 ms so that conditions on other processes
        // (window found, process ended) are seen soon.
        DWORD wait = left > 5.0 ? 5 : static_cast<DWORD>(left) + 1;
        // This returns early when input arrives for this thread. Example: with 3.4 ms left, wait
        // is 4 ms, so the loop wakes just past the deadline instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}

// The time is taken right after the move so that it can be compared with ButtonEvent::timeMs.
double MovePointer(POINT p) {
    SetCursorPos(p.x, p.y);
    return NowMs();
}

const char* MessageName(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    case WM_XBUTTONDOWN: return "WM_XBUTTONDOWN";
    case WM_XBUTTONUP: return "WM_XBUTTONUP";
    case WM_XBUTTONDBLCLK: return "WM_XBUTTONDBLCLK";
    default: return "WM_?";
    }
}

std::string Describe(const std::vector<ButtonEvent>& events) {
    if (events.empty()) return "(no button messages)";
    std::string text;
    char buffer[96];
    for (const ButtonEvent& e : events) {
        snprintf(buffer, sizeof buffer, "%s%s@(%ld,%ld)", text.empty() ? "" : " ",
                 MessageName(e.message), e.screen.x, e.screen.y);
        text += buffer;
    }
    return text;
}

TargetWindow::~TargetWindow() {
    Destroy();
}

bool TargetWindow::Create() {
    // A second call on a created window changes nothing and succeeds.
    if (m_hwnd) return true;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"LumidorTestTarget";
    RegisterClassExW(&wc);  // fails harmlessly when already registered
    g_target = this;
    // Topmost and covering the primary screen, so synthetic clicks land here unless another window
    // is over the point. The tool-window style keeps it off the taskbar.
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName,
                             L"Lumidor test target", WS_POPUP | WS_VISIBLE, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                             nullptr, nullptr, instance, nullptr);
    if (!m_hwnd) {
        g_target = nullptr;
        return false;
    }
    UpdateWindow(m_hwnd);
    // Lets the first paint and show messages be handled before a test starts clicking.
    PumpFor(50);
    return true;
}

void TargetWindow::Destroy() {
    if (m_hwnd) {
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        // Handles the messages that destruction leaves queued.
        DispatchWaiting();
    }
    // A pointer to a different TargetWindow is left in place.
    if (g_target == this) g_target = nullptr;
}

bool TargetWindow::WaitForEvents(size_t n, double timeoutMs) {
    return PumpUntil([&] { return m_events.size() >= n; }, timeoutMs);
}

bool TargetWindow::OwnsPoint(POINT p) const {
    HWND hit = WindowFromPoint(p);
    return hit && (hit == m_hwnd || GetAncestor(hit, GA_ROOT) == m_hwnd);
}

LRESULT CALLBACK TargetWindow::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Every message numbered from WM_LBUTTONDOWN to WM_XBUTTONDBLCLK is recorded and swallowed.
    // The coordinates go through short so points left of or above the client origin stay negative
    // before conversion to screen space.
    if (msg >= WM_LBUTTONDOWN && msg <= WM_XBUTTONDBLCLK && g_target) {
        double now = NowMs();
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ClientToScreen(hwnd, &p);
        g_target->m_events.push_back({msg, p, now, static_cast<DWORD>(GetMessageTime())});
        return 0;
    }
    // Clicks do not activate the target, so focus stays on whatever window had it.
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

std::wstring FindLumidorExe() {
    wchar_t buffer[MAX_PATH * 2];
    // n is 0 when the variable is unset. When the buffer is too small, n is the needed size, which
    // fails the upper bound.
    DWORD n = GetEnvironmentVariableW(L"LUMIDOR_EXE", buffer, MAX_PATH * 2);
    if (n > 0 && n < MAX_PATH * 2) {
        std::wstring path(buffer, n);
        // Example: "/opt/dist/Lumidor.exe" becomes "Z:\opt\dist\Lumidor.exe".
        if (!path.empty() && path[0] == L'/') {
            for (wchar_t& c : path)
                if (c == L'/') c = L'\\';
            path = L"Z:" + path;
        }
        return path;
    }
    n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    std::wstring folder = ParentFolder(std::wstring(buffer, n));
    // Checks this executable's folder and up to five parents, each for both names. When nothing is
    // found, the bare name is returned, which Start rejects unless that file exists relative to
    // the current directory.
    for (int up = 0; up < 6 && !folder.empty(); ++up) {
        for (const wchar_t* candidate : {L"\\Lumidor.exe", L"\\dist\\Lumidor.exe"}) {
            std::wstring path = folder + candidate;
            if (FileExists(path)) return path;
        }
        folder = ParentFolder(folder);
    }
    return L"Lumidor.exe";
}

std::wstring UserFilesFolder() {
    wchar_t documents[MAX_PATH];
    // On failure the empty result makes RemoveSettingsFiles do nothing.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents))) return {};
    return std::wstring(documents) + L"\\Lumidor User Files\\";
}

void RemoveSettingsFiles() {
    std::wstring folder = UserFilesFolder();
    if (folder.empty()) return;
    DeleteFileW((folder + L"SETTINGS2.DAT").c_str());
    DeleteFileW((folder + L"Lumidor.ini").c_str());
}

LumidorProcess::~LumidorProcess() {
    Stop();
}

bool LumidorProcess::Start(const std::wstring& exe, std::string* error, bool frameShown) {
    // A restart first ends any process this object still holds.
    Stop();
    if (!FileExists(exe)) {
        *error = "Lumidor.exe not found at " + Narrow(exe);
        return false;
    }
    // No arguments: a non-empty command line without a variant word ends the
    // program at once.
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring folder = ParentFolder(exe);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // The working directory is the executable's folder. CreateProcessW may write into the command
    // line, so it gets a mutable buffer.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &m_pi)) {
        *error = "CreateProcess failed with error " + std::to_string(GetLastError());
        m_pi = {};
        return false;
    }

    // Every top-level window with this class and title is checked, so a Lumidor from another
    // process is skipped. The condition also ends the wait when the process exits; then m_hwnd
    // stays null, which the check below catches.
    bool found = PumpUntil(
        [&] {
            HWND hwnd = nullptr;
            while ((hwnd = FindWindowExW(nullptr, hwnd, kMainWindowClass, kMainWindowTitle))) {
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid == m_pi.dwProcessId) {
                    m_hwnd = hwnd;
                    return true;
                }
            }
            return !Running();
        },
        20000);
    if (!found || !m_hwnd) {
        DWORD code = 0;
        // The exit code is read before Stop closes the handle.
        GetExitCodeProcess(m_pi.hProcess, &code);
        *error = Running() ? "no main window within 20 s"
                           : "Lumidor ended before its main window appeared, exit code " +
                                 std::to_string(code);
        Stop();
        return false;
    }
    // The frame is shown 50 ms after start-up has finished, which includes
    // a one-second settling pump; on a loaded machine that can take seconds.
    // The splash window (the one with the picture control 1126) shows from
    // the language texts to the end of start-up. A frame that stays hidden
    // (view modes 0 and 4) gives no sign of its own: then wait for the
    // splash to come and go, and allow a margin after it.
    const DWORD pid = m_pi.dwProcessId;
    // Walks all top-level windows in z-order, looking for a visible one of this process that has
    // control 1126.
    const auto splash = [pid] {
        for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == pid && IsWindowVisible(h) && GetDlgItem(h, 1126)) return true;
        }
        return false;
    };
    if (frameShown) {
        PumpUntil([&] { return IsWindowVisible(m_hwnd) || !Running(); }, 60000);
    } else {
        // Example with no splash at all: the first wait ends after 8 s, the second at once because
        // splash() is false, and the third adds 2.5 s.
        const double foundAt = NowMs();
        PumpUntil([&] { return IsWindowVisible(m_hwnd) || splash() || NowMs() - foundAt > 8000 || !Running(); },
                  20000);
        PumpUntil([&] { return IsWindowVisible(m_hwnd) || !splash() || !Running(); }, 20000);
        const double splashGoneAt = NowMs();
        PumpUntil([&] { return IsWindowVisible(m_hwnd) || NowMs() - splashGoneAt > 2500 || !Running(); },
                  10000);
    }
    if (!Running()) {
        *error = "Lumidor ended during start-up";
        Stop();
        return false;
    }
    // Only a shown frame is required to be visible; with frameShown false, start-up counts as done
    // after the waits above.
    if (frameShown && !IsWindowVisible(m_hwnd)) {
        *error = "the frame was not shown within 60 s";
        Stop();
        return false;
    }
    // Gives the program's first messages to this thread's windows time to be handled.
    PumpFor(50);
    return true;
}

bool LumidorProcess::Running() const {
    // WAIT_TIMEOUT on a zero wait means the process handle is not yet signaled, so the process is
    // still alive.
    return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

bool LumidorProcess::Send(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, UINT timeoutMs) {
    DWORD_PTR answer = 0;
    if (!m_hwnd) return false;
    // On a time-out or failure, *result is left unchanged.
    if (!SendMessageTimeoutW(m_hwnd, msg, wp, lp, SMTO_NORMAL, timeoutMs, &answer)) return false;
    if (result) *result = static_cast<LRESULT>(answer);
    return true;
}

bool LumidorProcess::Post(UINT msg, WPARAM wp, LPARAM lp) {
    return m_hwnd && PostMessageW(m_hwnd, msg, wp, lp);
}

bool LumidorProcess::SetClickAction(int code) {
    return Send(kMsgSetClickAction, static_cast<WPARAM>(code), 0);
}

bool LumidorProcess::SetDwellTime(int ms) {
    return Send(kMsgSetValue, kValueDwellTime, ms);
}

bool LumidorProcess::SetTolerance(int pixels) {
    return Send(kMsgSetValue, kValueTolerance, pixels);
}

bool LumidorProcess::EndSession(DWORD waitMs, LRESULT* answer) {
    *answer = 0;
    if (!m_pi.hProcess) return false;
    Send(WM_QUERYENDSESSION, 0, 0, answer, waitMs);
    return PumpUntil([&] { return !Running(); }, waitMs);
}

// Up to 5 s for a polite end, then TerminateProcess with exit code 99 and up to 5 s more. The
// window handle is cleared in every case.
void LumidorProcess::Stop() {
    if (m_pi.hProcess) {
        if (Running()) {
            LRESULT answer = 0;
            if (!EndSession(5000, &answer)) {
                TerminateProcess(m_pi.hProcess, 99);
                WaitForSingleObject(m_pi.hProcess, 5000);
            }
        }
        CloseHandles();
    }
    m_hwnd = nullptr;
}

std::vector<RECT> LumidorProcess::VisibleWindowRects() const {
    WindowSearch search{m_pi.dwProcessId, {}};
    std::vector<RECT> rects;
    // Without a process there is nothing to enumerate.
    if (!m_pi.hProcess) return rects;
    EnumWindows(CollectProcessWindows, reinterpret_cast<LPARAM>(&search));
    for (HWND hwnd : search.found) {
        RECT r;
        if (GetWindowRect(hwnd, &r)) rects.push_back(r);
    }
    return rects;
}

// Resets m_pi so that Running and later calls see no process.
void LumidorProcess::CloseHandles() {
    if (m_pi.hThread) CloseHandle(m_pi.hThread);
    if (m_pi.hProcess) CloseHandle(m_pi.hProcess);
    m_pi = {};
}

void ReleaseHeldButtons() {
    const struct {
        int vk;
        DWORD up;
    } buttons[] = {{VK_LBUTTON, MOUSEEVENTF_LEFTUP},
                   {VK_RBUTTON, MOUSEEVENTF_RIGHTUP},
                   {VK_MBUTTON, MOUSEEVENTF_MIDDLEUP}};
    for (const auto& b : buttons) {
        // The high bit means the button is down right now. The up event is sent at the current
        // pointer position.
        if (GetAsyncKeyState(b.vk) & 0x8000) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = b.up;
            SendInput(1, &input, sizeof input);
        }
    }
    // Gives the sent button-up events time to reach the windows.
    PumpFor(30);
}

std::string Narrow(const std::wstring& s) {
    if (s.empty()) return {};
    // Two passes: the first asks for the UTF-8 length, the second fills a string of exactly that
    // size.
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    // The wide sharing flags let the program rewrite or replace the file while it is being read.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(f);
    return bytes;
}

std::string AskProgramTestHook(const std::wstring& countFile, double timeoutMs) {
    // Removes any earlier answer so that only text written after this request counts.
    DeleteFileW(countFile.c_str());
    // The event exists only while a Lumidor with the test hook runs; without it the result is
    // empty at once.
    HANDLE request = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"LumidorTestCountGdi");
    if (!request) return {};
    SetEvent(request);
    CloseHandle(request);
    std::string text;
    // Waits until the file reads back with any content, or the time-out passes.
    PumpUntil([&] { return !(text = ReadFileBytes(countFile).value_or("")).empty(); }, timeoutMs);
    return text;
}

}  // namespace lumidor_test
