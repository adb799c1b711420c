// Start-up and memory figures of a program under Wine.
//
//   lumidor_bench_start.exe start PROGRAM TITLE [STARTS [ARGUMENT]]
//       Starts PROGRAM (with ARGUMENT on its command line when given) STARTS
//       times (default 10), one after the other, and
//       measures with the performance counter from just before
//       CreateProcess to the first look that finds a visible top-level
//       window of that process with the title TITLE; the process is then
//       ended. Prints every start and the median.
//
//   lumidor_bench_start.exe drive CLICKS SELECTIONS DWELL_MS READY DONE
//       Drives the Lumidor.exe that is already running: sets the dwell time,
//       makes CLICKS dwell clicks on its own window (left click) and
//       SELECTIONS selections of a click action by dwelling on the menu's
//       left and right click buttons in turn. Then it creates the file READY
//       and waits until the file DONE exists, so that a script can read the
//       program's memory while nothing moves.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "base/Protocol.h"
#include "tests/win/harness/Harness.h"

using namespace lumidor_test;

namespace {

struct VisibleSearch {
    DWORD pid;
    const wchar_t* title;
    bool found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<VisibleSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    if (std::wcscmp(title, search->title) != 0) return TRUE;
    search->found = true;
    return FALSE;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int MeasureStarts(const wchar_t* program, const wchar_t* title, int starts, const wchar_t* argument) {
    std::vector<double> times;
    for (int i = 0; i < starts; ++i) {
        std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
        if (argument) commandLine += L" " + std::wstring(argument);
        std::wstring folder(program);
        folder.resize(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/"));
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        const double started = NowMs();
        if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
            std::fprintf(stderr, "CreateProcess failed with error %lu\n", GetLastError());
            return 1;
        }
        VisibleSearch search{pi.dwProcessId, title, false};
        double visibleAt = 0;
        while (NowMs() - started < 30000) {
            EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                visibleAt = NowMs();
                break;
            }
            if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
        }
        // A program tracing its start writes the trace just after showing
        // the frame; it is given the time for that before it is ended.
        if (search.found && GetEnvironmentVariableW(L"LUMIDOR_START_TRACE_FILE", nullptr, 0) != 0)
            WaitForSingleObject(pi.hProcess, 500);
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        if (!search.found) {
            std::fprintf(stderr, "start %d: no visible window \"%ls\" within 30 s\n", i + 1, title);
            return 1;
        }
        times.push_back(visibleAt - started);
        std::printf("start %d: %.1f ms\n", i + 1, times.back());
        std::fflush(stdout);
        PumpFor(300);
    }
    std::printf("%ls: median %.1f ms of %d starts (min %.1f, max %.1f)\n", title, Median(times), starts,
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    return 0;
}

HWND FindLumidor() {
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, L"#32770", protocol::kMainWindowTitle))) {
        if (IsWindowVisible(hwnd)) return hwnd;
    }
    return nullptr;
}

// The centre of a menu button on the screen, by its control id.
bool MenuButtonCentre(HWND main, int id, POINT* centre) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        HWND button = GetDlgItem(child, id);
        if (!button) continue;
        RECT r{};
        GetWindowRect(button, &r);
        *centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        return true;
    }
    return false;
}

bool Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, 5000, &answer) != 0;
}

bool FileExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

int Drive(int clicks, int selections, int dwellMs, const wchar_t* ready, const wchar_t* done) {
    constexpr int kLeftButton = 1001;
    constexpr int kRightButton = 1015;
    TargetWindow target;
    if (!target.Create()) {
        std::fprintf(stderr, "cannot create the target window\n");
        return 1;
    }
    HWND main = nullptr;
    PumpUntil([&] { return (main = FindLumidor()) != nullptr; }, 20000);
    POINT left{}, right{};
    if (!main || !MenuButtonCentre(main, kLeftButton, &left) || !MenuButtonCentre(main, kRightButton, &right)) {
        std::fprintf(stderr, "no running Lumidor with its menu\n");
        return 1;
    }
    // The target, topmost as well, came later: the frame goes back on top.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!Send(main, protocol::kMsgSetValue, protocol::SetValueDwellTime, dwellMs) ||
        !Send(main, protocol::kMsgSetClickAction, 1, 0)) {
        std::fprintf(stderr, "Lumidor does not answer its messages\n");
        return 1;
    }
    // The target covers the screen; these spots are away from the menu.
    const POINT spots[] = {{500, 400}, {760, 460}, {600, 580}, {860, 340}};
    const double waitMs = 20.0 * dwellMs + 5000;
    for (int i = 0; i < clicks; ++i) {
        const size_t before = target.Events().size();
        MovePointer(spots[i % 4]);
        if (!target.WaitForEvents(before + 2, waitMs)) {
            std::fprintf(stderr, "dwell click %d did not come\n", i + 1);
            return 1;
        }
    }
    // Selections: dwell on right, then left, ...; each is seen by the next
    // dwell click's button.
    for (int i = 0; i < selections; ++i) {
        const bool toRight = i % 2 == 0;
        // Resting on after the selection starts no second dwell (the pointer
        // has not moved), so a generous rest is safe on a loaded machine.
        MovePointer(toRight ? right : left);
        PumpFor(5.0 * dwellMs + 1000);
        const size_t before = target.Events().size();
        MovePointer(spots[i % 4]);
        if (!target.WaitForEvents(before + 2, waitMs)) {
            std::fprintf(stderr, "no click after selection %d\n", i + 1);
            return 1;
        }
        const UINT expected = toRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        if (target.Events()[before].message != expected) {
            std::fprintf(stderr, "selection %d: %s instead of %s\n", i + 1,
                         MessageName(target.Events()[before].message), MessageName(expected));
            return 1;
        }
    }
    std::printf("%d dwell clicks, %d selections, %d button messages\n", clicks, selections,
                static_cast<int>(target.Events().size()));
    std::fflush(stdout);
    MovePointer({640, 720});
    Send(main, protocol::kMsgSetClickAction, 0, 0);
    HANDLE file = CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    PumpUntil([&] { return FileExists(done); }, 600000);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"start" && argc >= 4 && argc <= 6)
        return MeasureStarts(argv[2], argv[3], argc > 4 ? _wtoi(argv[4]) : 10, argc > 5 ? argv[5] : nullptr);
    if (mode == L"drive" && argc == 7)
        return Drive(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), argv[5], argv[6]);
    std::fprintf(stderr,
                 "usage: lumidor_bench_start start PROGRAM TITLE [STARTS [ARGUMENT]]\n"
                 "       lumidor_bench_start drive CLICKS SELECTIONS DWELL_MS READY DONE\n");
    return 2;
}
