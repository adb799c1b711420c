#include "app/SingleInstance.h"

#include "app/CommandLine.h"
#include "app/LumidorDlg.h"
#include "resource.h"

namespace {

constexpr wchar_t kMutexName[] = L"ZEMTA Lumidor";

// The command-line messages are German or English whatever the language
// setting: the language database is not read by a second start.
void CommandLineMessage(const std::wstring& text) {
    ::MessageBoxW(nullptr, text.c_str(), L"Lumidor", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

BOOL CheckSingleInstance(const std::wstring& commandLine) {
    // The handle stays open for the life of the process: it is what tells
    // later starts that this one runs.
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, kMutexName);
    const DWORD error = ::GetLastError();
    if (mutex) ::ReleaseMutex(mutex);
    if (error == ERROR_ALREADY_EXISTS) {
        HandleSecondInstance(commandLine);
        return TRUE;
    }
    return FALSE;
}

int HandleSecondInstance(const std::wstring& commandLine) {
    // None while the running instance is still starting or already closing.
    HWND running = FindWindowByTitlePrefix(kMainWindowTitle);
    if (!running) return 0;

    const SecondStartCommand command = DecideSecondStart(commandLine);
    switch (command.action) {
    case SecondStartAction::OpenConfiguration:
        ::PostMessageW(running, WM_COMMAND, ID_OPEN_CONFIGURATION, 0);
        break;
    case SecondStartAction::Close:
        // No time limit: when the user declines the quit question, this
        // start waits until the running instance ends some other way.
        ::PostMessageW(running, WM_CLOSE, 0, 0);
        do {
            running = FindWindowByTitlePrefix(kMainWindowTitle);
            ::Sleep(10);
        } while (running);
        break;
    case SecondStartAction::SendValue:
        ::SendMessageW(running, WM_SET_VALUE, static_cast<WPARAM>(command.what),
                       static_cast<LPARAM>(command.value));
        break;
    case SecondStartAction::ShowMessage:
        CommandLineMessage(command.message);
        break;
    }
    return 1;
}

HWND FindWindowByTitlePrefix(const std::wstring& title) {
    for (HWND w = ::FindWindowW(nullptr, nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        wchar_t text[256] = {};
        ::GetWindowTextW(w, text, 255);
        if (::wcsncmp(text, title.c_str(), title.size()) == 0) return w;
    }
    return nullptr;
}
