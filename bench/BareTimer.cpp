// The reference for Lumidor's idle CPU use, start-up and memory: a window
// whose 10 ms timer reads the pointer position and does nothing else;
// hidden, or with "frame" on the command line a small visible frame titled
// "bare timer". Runs until it is closed or killed.
#include <windows.h>

#include <cstdio>

namespace {

volatile LONG g_sink;

LRESULT CALLBACK BareProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        POINT p;
        GetCursorPos(&p);
        g_sink = p.x + p.y;
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// With LUMIDOR_START_TRACE_FILE set (bench/start-steps.sh), the
// milliseconds since the process was created at two points, appended to that
// file in the form Lumidor's start-up trace uses.
double SinceProcessCreated() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    const auto value = [](FILETIME t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (value(now) - value(created)) / 10000.0;
}

void WriteStartTrace(double entered, double shown) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LUMIDOR_START_TRACE_FILE", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    char text[128];
    const int length =
        std::snprintf(text, sizeof text, "%.2f\tprogram entered\r\n%.2f\tframe shown\r\nend\r\n", entered, shown);
    if (length <= 0 || length >= static_cast<int>(sizeof text)) return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const double entered = SinceProcessCreated();
    const bool frame = commandLine && wcsstr(commandLine, L"frame") != nullptr;
    WNDCLASSW wc{};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"LumidorBenchBareTimer";
    if (!RegisterClassW(&wc)) return 1;
    HWND hwnd = frame ? CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"bare timer",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 120, nullptr,
                                        nullptr, instance, nullptr)
                      : CreateWindowExW(0, wc.lpszClassName, L"bare timer", WS_POPUP, 0, 0, 1, 1,
                                        nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    if (frame) WriteStartTrace(entered, SinceProcessCreated());
    SetTimer(hwnd, 1, 10, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
