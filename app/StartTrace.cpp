/*
 * Collects named time stamps during start-up and appends them as text to a file named by an
 * environment variable. StartTraceBegin turns tracing on only when the variable is set.
 * StartTraceMark stores the step pointer with the current time, so the step text must outlive
 * StartTraceFinish. StartTraceFinish writes one tab-separated line per stamp, then "end".
 */
#include "app/StartTrace.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/Handles.h"

namespace {

struct Stamp {
    const wchar_t* step;
    ULONGLONG time;  // 100 ns units, system time
};

bool g_tracing = false;
std::wstring g_traceFile;
std::vector<Stamp> g_stamps;

ULONGLONG Now() {
    FILETIME ft;
    ::GetSystemTimePreciseAsFileTime(&ft);
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

void StartTraceBegin() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"LUMIDOR_START_TRACE_FILE", path, MAX_PATH);
    // A result of 0 means unset, and one of MAX_PATH or more is the size a longer name needs; both
    // leave tracing off.
    if (n == 0 || n >= MAX_PATH) return;
    g_traceFile.assign(path, n);
    g_stamps.reserve(32);
    g_tracing = true;
    StartTraceMark(L"program entered");
}

void StartTraceMark(const wchar_t* step) {
    if (g_tracing) g_stamps.push_back({step, Now()});
}

void StartTraceFinish() {
    if (!g_tracing) return;
    // Cleared first, so a second call writes nothing.
    g_tracing = false;
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
    const ULONGLONG origin = (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    std::string text;
    char line[160];
    for (const Stamp& stamp : g_stamps) {
        // Both times are in 100 ns units, so dividing by 10000 gives milliseconds: a stamp
        // 1,234,500 units after creation prints 123.45.
        const double ms = (static_cast<double>(stamp.time) - static_cast<double>(origin)) / 10000.0;
        std::snprintf(line, sizeof line, "%.2f\t%ls\r\n", ms, stamp.step);
        text += line;
    }
    text += "end\r\n";
    UniqueKernelHandle file(::CreateFileW(g_traceFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        file.Release();
        return;
    }
    DWORD written = 0;
    ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
