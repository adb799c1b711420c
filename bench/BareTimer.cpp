// The reference for Lumidor's idle CPU use, start-up and memory: a window
// whose 10 ms timer reads the pointer position and does nothing else;
// hidden, or with "frame" on the command line a small visible frame titled
// "bare timer". Runs until it is closed or killed.
#include <windows.h>

#include "app/StartTrace.h"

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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    // With LUMIDOR_START_TRACE_FILE set (bench/start-steps.sh) the start is
    // stamped by the same code as Lumidor's, at its first line and its shown frame.
    StartTraceBegin();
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
    if (frame) {
        StartTraceMark(L"frame shown");
        StartTraceFinish();
    }
    SetTimer(hwnd, 1, 10, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
