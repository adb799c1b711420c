// lumidor-send: tells a running Lumidor what to do, for scripts and other
// programs.
//
//   lumidor-send action N      select click action N (0 none, 1 left,
//                              2 middle, 3 right, 4 double, 5 drag)
//   lumidor-send dwell MS      set the dwell time in milliseconds
//   lumidor-send tolerance PX  set the motion tolerance in pixels
//   lumidor-send externclick   perform the current action at the pointer now
//   lumidor-send quit          ask the quit question
//   lumidor-send endsession    end the program as Windows does at log-off
//                              (no question; the settings are saved)
//
// Exit codes: 0 done, 2 wrong arguments, 3 Lumidor is not running, 4 Lumidor
// did not answer.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "base/Protocol.h"

namespace {

using protocol::kMsgAskQuit;
using protocol::kMsgSetClickAction;
using protocol::kMsgSetValue;

int Usage() {
    fwprintf(stderr,
             L"usage: lumidor-send action N | dwell MS | tolerance PX | externclick | quit |"
             L" endsession\n"
             L"  action: 0 none, 1 left, 2 middle, 3 right, 4 double, 5 drag\n");
    return 2;
}

// A whole non-negative decimal number within [low, high].
bool ParseNumber(const wchar_t* text, long low, long high, long* value) {
    if (!*text) return false;
    for (const wchar_t* c = text; *c; ++c)
        if (!std::iswdigit(*c)) return false;
    if (std::wcslen(text) > 9) return false;
    *value = std::wcstol(text, nullptr, 10);
    return *value >= low && *value <= high;
}

int Deliver(UINT msg, WPARAM wp, LPARAM lp, bool post) {
    HWND main = FindWindowW(L"#32770", protocol::kMainWindowTitle);
    if (!main) {
        fwprintf(stderr, L"lumidor-send: Lumidor is not running\n");
        return 3;
    }
    if (post) return PostMessageW(main, msg, wp, lp) ? 0 : 4;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(main, msg, wp, lp, SMTO_ABORTIFHUNG, 5000, &result)) {
        fwprintf(stderr, L"lumidor-send: Lumidor did not answer\n");
        return 4;
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    long value = 0;
    if (command == L"externclick" && argc == 2)
        return Deliver(RegisterWindowMessageW(protocol::kExternClickMessage), 0, 0, true);
    // The quit question is a modal box: post, do not wait for the answer.
    if (command == L"quit" && argc == 2) return Deliver(kMsgAskQuit, 0, 0, true);
    if (command == L"endsession" && argc == 2) {
        HWND main = FindWindowW(L"#32770", protocol::kMainWindowTitle);
        DWORD pid = 0;
        if (main) GetWindowThreadProcessId(main, &pid);
        HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
        int rc = Deliver(WM_QUERYENDSESSION, 0, 0, false);
        // Wait for the end so that a script can go on once it is over.
        if (rc == 0 && process && WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) rc = 4;
        if (process) CloseHandle(process);
        return rc;
    }
    if (argc != 3) return Usage();
    if (command == L"action" && ParseNumber(argv[2], 0, 5, &value))
        return Deliver(kMsgSetClickAction, static_cast<WPARAM>(value), 0, false);
    if (command == L"dwell" && ParseNumber(argv[2], 1, 60000, &value))
        return Deliver(kMsgSetValue, protocol::SetValueDwellTime, value, false);
    if (command == L"tolerance" && ParseNumber(argv[2], 0, 1000, &value))
        return Deliver(kMsgSetValue, protocol::SetValueTolerance, value, false);
    return Usage();
}
