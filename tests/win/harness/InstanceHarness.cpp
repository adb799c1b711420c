#include "tests/win/harness/InstanceHarness.h"

#include <shellapi.h>

#include <algorithm>

#include "tests/win/harness/Harness.h"

namespace lumidor_test {

namespace {

constexpr int kStandardBoxText = 0xFFFF;
constexpr int kOwnBoxText = 1028;

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

// WM_GETTEXT by message, which the system carries across processes.
std::wstring TextOf(HWND hwnd) {
    wchar_t text[1024] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 2000,
                             &copied))
        return {};
    return std::wstring(text, std::min<size_t>(copied, 1023));
}

struct WindowSearch {
    DWORD pid;
    const wchar_t* className;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<WindowSearch*>(lp);
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (search->pid && ProcessOf(hwnd) != search->pid) return TRUE;
    if (search->className && ClassOf(hwnd) != search->className) return TRUE;
    search->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> VisibleTopLevel(DWORD pid, const wchar_t* className) {
    WindowSearch search{pid, className, {}};
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<SeenBox> FindMessageBox(DWORD pid) {
    for (HWND hwnd : VisibleTopLevel(pid, L"#32770")) {
        HWND standard = GetDlgItem(hwnd, kStandardBoxText);
        HWND own = GetDlgItem(hwnd, kOwnBoxText);
        if (!standard && !own) continue;
        SeenBox box;
        box.hwnd = hwnd;
        box.own = own != nullptr;
        box.title = TextOf(hwnd);
        box.text = TextOf(own ? own : standard);
        return box;
    }
    return std::nullopt;
}

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

}  // namespace

LumidorInstance::~LumidorInstance() {
    Stop();
}

bool LumidorInstance::Launch(const std::wstring& arguments, std::string* error) {
    Stop();
    const std::wstring exe = FindLumidorExe();
    if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = "Lumidor.exe not found at " + Narrow(exe);
        return false;
    }
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    const std::wstring folder = exe.substr(0, exe.find_last_of(L"\\/"));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &si, &m_pi)) {
        *error = "CreateProcess failed with error " + std::to_string(GetLastError());
        m_pi = {};
        return false;
    }
    m_hwnd = nullptr;
    m_bVisibleSeen = false;
    return true;
}

bool LumidorInstance::WaitUntilShown(double timeoutMs) {
    PumpUntil(
        [&] {
            NoteVisibleWindows();
            return (Window() && IsWindowVisible(m_hwnd)) || !Running();
        },
        timeoutMs);
    if (!m_hwnd || !IsWindowVisible(m_hwnd)) return false;
    // The frame appears 50 ms after start-up; let its first layout settle.
    PumpFor(100);
    return true;
}

bool LumidorInstance::WaitForExit(double timeoutMs) {
    return PumpUntil(
        [&] {
            NoteVisibleWindows();
            return !Running();
        },
        timeoutMs);
}

bool LumidorInstance::Running() const {
    return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD LumidorInstance::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (m_pi.hProcess) GetExitCodeProcess(m_pi.hProcess, &code);
    return code;
}

HWND LumidorInstance::Window() {
    if (m_hwnd && IsWindow(m_hwnd)) return m_hwnd;
    m_hwnd = nullptr;
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, kMainWindowClass, kMainWindowTitle))) {
        if (ProcessOf(hwnd) == m_pi.dwProcessId) {
            m_hwnd = hwnd;
            break;
        }
    }
    return m_hwnd;
}

bool LumidorInstance::VisibleWindowSeen() {
    NoteVisibleWindows();
    return m_bVisibleSeen;
}

void LumidorInstance::NoteVisibleWindows() {
    if (m_pi.dwProcessId && !VisibleTopLevel(m_pi.dwProcessId, nullptr).empty()) m_bVisibleSeen = true;
}

bool LumidorInstance::Send(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, UINT timeoutMs) {
    DWORD_PTR answer = 0;
    if (!Window()) return false;
    if (!SendMessageTimeoutW(m_hwnd, msg, wp, lp, SMTO_NORMAL, timeoutMs, &answer)) return false;
    if (result) *result = static_cast<LRESULT>(answer);
    return true;
}

bool LumidorInstance::Post(UINT msg, WPARAM wp, LPARAM lp) {
    return Window() && PostMessageW(m_hwnd, msg, wp, lp);
}

void LumidorInstance::Stop() {
    if (!m_pi.hProcess) return;
    if (Running() && Window()) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(m_hwnd, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 3000, &answer);
        PumpUntil([&] { return !Running(); }, 3000);
    }
    if (Running()) {
        TerminateProcess(m_pi.hProcess, 99);
        WaitForSingleObject(m_pi.hProcess, 5000);
    }
    CloseHandle(m_pi.hThread);
    CloseHandle(m_pi.hProcess);
    m_pi = {};
    m_hwnd = nullptr;
}

std::vector<HWND> LumidorMainWindows() {
    std::vector<HWND> windows;
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, kMainWindowClass, kMainWindowTitle))) windows.push_back(hwnd);
    return windows;
}

std::string Describe(const SeenBox& box) {
    return std::string(box.own ? "[own] \"" : "[standard] \"") + Narrow(box.title) + "\": " + Narrow(box.text);
}

std::optional<SeenBox> WaitForMessageBox(DWORD pid, double timeoutMs) {
    std::optional<SeenBox> box;
    PumpUntil(
        [&] {
            box = FindMessageBox(pid);
            return box.has_value();
        },
        timeoutMs);
    return box;
}

bool HasMessageBox(DWORD pid) {
    return FindMessageBox(pid).has_value();
}

bool AnswerBox(const SeenBox& box, int buttonId, double timeoutMs) {
    if (!PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(box.hwnd, buttonId))))
        return false;
    return PumpUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, timeoutMs);
}

std::vector<HWND> ConfigurationSheets(DWORD pid) {
    std::vector<HWND> sheets;
    for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner != pid || !IsWindowVisible(h)) continue;
        wchar_t title[256] = {};
        GetWindowTextW(h, title, 256);
        if (std::wstring_view(title) == kConfigurationCaption) sheets.push_back(h);
    }
    return sheets;
}

HWND WaitForConfigurationSheet(DWORD pid, double timeoutMs) {
    HWND sheet = nullptr;
    PumpUntil(
        [&] {
            const std::vector<HWND> sheets = ConfigurationSheets(pid);
            sheet = sheets.empty() ? nullptr : sheets.front();
            return sheet != nullptr;
        },
        timeoutMs);
    return sheet;
}

bool CloseConfigurationSheet(HWND sheet, double timeoutMs) {
    if (!PostMessageW(sheet, WM_SYSCOMMAND, SC_CLOSE, 0)) return !IsWindow(sheet);
    return PumpUntil([&] { return !IsWindow(sheet) || !IsWindowVisible(sheet); }, timeoutMs);
}

bool TrayIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = id;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool DeleteTrayIcon(HWND owner, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = id;
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

std::vector<RECT> TrayIconRects() {
    std::vector<RECT> rects;
    for (HWND tray : VisibleTopLevel(0, L"__winex11_standalone_tray")) {
        for (HWND icon = GetWindow(tray, GW_CHILD); icon; icon = GetWindow(icon, GW_HWNDNEXT)) {
            if (!IsWindowVisible(icon) || ClassOf(icon) != L"__winex11_tray_icon") continue;
            RECT r;
            GetWindowRect(icon, &r);
            rects.push_back(r);
        }
    }
    return rects;
}

bool WaitForTrayIconCount(size_t n, double timeoutMs) {
    return PumpUntil([&] { return TrayIconRects().size() == n; }, timeoutMs);
}

POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickAt(POINT p, bool right) {
    SetCursorPos(p.x, p.y);
    PumpFor(30);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    PumpFor(30);
    input.mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    PumpFor(30);
}

HWND FindPopupMenu(DWORD pid) {
    const std::vector<HWND> menus = VisibleTopLevel(pid, L"#32768");
    return menus.empty() ? nullptr : menus.front();
}

HWND WaitForPopupMenu(DWORD pid, double timeoutMs) {
    HWND menu = nullptr;
    PumpUntil([&] { return (menu = FindPopupMenu(pid)) != nullptr; }, timeoutMs);
    return menu;
}

bool CloseMenu(DWORD pid) {
    SendKey(VK_ESCAPE, false);
    SendKey(VK_ESCAPE, true);
    if (PumpUntil([&] { return !FindPopupMenu(pid); }, 1000)) return true;
    // The menu's thread did not get the key: a click beside the menu ends
    // it as well.
    HWND menu = FindPopupMenu(pid);
    RECT r{};
    if (menu) GetWindowRect(menu, &r);
    ClickAt({r.right + 200, r.bottom + 200}, false);
    return PumpUntil([&] { return !FindPopupMenu(pid); }, 2000);
}

ScreenCapture::ScreenCapture(const RECT& area)
    : m_width(std::max(0L, area.right - area.left)), m_height(std::max(0L, area.bottom - area.top)) {
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    if (!m_width || !m_height) return;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, m_width, m_height, screen, area.left, area.top, SRCCOPY);
        GdiFlush();
        const auto* source = static_cast<const unsigned*>(bits);
        for (size_t i = 0; i < m_pixels.size(); ++i) m_pixels[i] = source[i] & 0xFFFFFF;
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace lumidor_test
