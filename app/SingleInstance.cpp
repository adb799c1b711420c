#include "app/SingleInstance.h"

#include "app/CommandLine.h"
#include "base/Protocol.h"
#include "framework/Framework.h"

namespace {

// The command-line messages are German or English whatever the language
// setting: the language database is not read by a second start.
void CommandLineMessage(const std::wstring& text) { AfxMessageBox(text); }

}  // namespace

BOOL CheckSingleInstance(const std::wstring& commandLine) {
    // The handle stays open for the life of the process: it is what tells
    // later starts that this one runs.
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, protocol::kSingleInstanceMutex);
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
    HWND running = FindWindowByTitlePrefix(protocol::kMainWindowTitle);
    if (!running) return 0;

    const SecondStartCommand command = DecideSecondStart(commandLine);
    switch (command.action) {
    case SecondStartAction::OpenConfiguration:
        ::PostMessageW(running, WM_COMMAND, protocol::kCmdOpenConfiguration, 0);
        break;
    case SecondStartAction::Close:
        // No time limit: when the user declines the quit question, this
        // start waits until the running instance ends some other way.
        ::PostMessageW(running, WM_CLOSE, 0, 0);
        do {
            running = FindWindowByTitlePrefix(protocol::kMainWindowTitle);
            ::Sleep(10);
        } while (running);
        break;
    case SecondStartAction::SendValue:
        ::SendMessageW(running, protocol::kMsgSetValue, static_cast<WPARAM>(command.what),
                       static_cast<LPARAM>(command.value));
        break;
    case SecondStartAction::ShowMessage:
        CommandLineMessage(command.message);
        break;
    }
    return 1;
}
