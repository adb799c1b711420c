// Pieces for driving the real Lumidor.exe from another process: a big
// topmost target window that records the mouse button messages it gets, the
// Lumidor process with its main window, and message pumping with time-outs.
// Used by the end-to-end tests and by the overshoot benchmark.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Protocol.h"

namespace lumidor_test {

// Messages of Lumidor's main window.
inline constexpr UINT kMsgSetClickAction = protocol::kMsgSetClickAction;  // wParam = code
inline constexpr UINT kMsgQuitQuestion = protocol::kMsgAskQuit;
inline constexpr UINT kMsgSetValue = protocol::kMsgSetValue;  // wParam = what, lParam = value
inline constexpr WPARAM kValueDwellTime = protocol::SetValueDwellTime;
inline constexpr WPARAM kValueTolerance = protocol::SetValueTolerance;

inline constexpr wchar_t kMainWindowClass[] = L"#32770";
inline constexpr wchar_t kMainWindowTitle[] = L"ZEMTA Lumidor";
static_assert(std::wstring_view(kMainWindowTitle) == protocol::kMainWindowTitle);

// Milliseconds on the performance counter.
double NowMs();

// Handles this thread's messages for the given time.
void PumpFor(double ms);
// Handles this thread's messages until done() holds or the time is up;
// returns done().
bool PumpUntil(const std::function<bool()>& done, double timeoutMs);

// Moves the pointer and returns the performance-counter time of the move.
double MovePointer(POINT p);

// One mouse button message as the target window received it.
struct ButtonEvent {
    UINT message;
    POINT screen;
    double timeMs;       // NowMs() when the window procedure ran
    DWORD messageTime;   // GetMessageTime(): when the input was queued
};

const char* MessageName(UINT message);
// "WM_LBUTTONDOWN@(400,300) WM_LBUTTONUP@(400,300)", for failure messages.
std::string Describe(const std::vector<ButtonEvent>& events);

// A topmost pop-up window over the whole screen, with CS_DBLCLKS, that
// records every WM_*BUTTON* message. One per process.
class TargetWindow {
public:
    TargetWindow() = default;
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;
    ~TargetWindow();

    bool Create();
    void Destroy();
    HWND Handle() const { return m_hwnd; }

    const std::vector<ButtonEvent>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    // Waits (pumping) until at least n events have arrived.
    bool WaitForEvents(size_t n, double timeoutMs);

    // Whether a click at this screen point reaches this window.
    bool OwnsPoint(POINT p) const;

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    HWND m_hwnd = nullptr;
    std::vector<ButtonEvent> m_events;
};

// Where Lumidor.exe is: %LUMIDOR_EXE% (a Windows path, or a Unix path that
// is taken to be on drive Z:), else dist\Lumidor.exe found by walking up
// from this executable's folder.
std::wstring FindLumidorExe();

// <Documents>\Lumidor User Files\ of this prefix.
std::wstring UserFilesFolder();

// Removes the settings files so that the next start uses the defaults.
void RemoveSettingsFiles();

// The whole file as bytes, read while others may write or replace it;
// nothing when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// What a Lumidor started with LUMIDOR_TEST_GDI_COUNT_FILE=countFile writes
// into that file when its test hook is asked: its GDI objects by kind,
// "238 (bitmap 86, brush 17, dc 57, ...)", and on a second line its heap
// use, "heap 1234567 bytes in 4567 blocks, runtime ..."; empty when it does
// not answer within timeoutMs.
std::string AskProgramTestHook(const std::wstring& countFile, double timeoutMs);

// The program under test, started by CreateProcess and always ended.
class LumidorProcess {
public:
    LumidorProcess() = default;
    LumidorProcess(const LumidorProcess&) = delete;
    LumidorProcess& operator=(const LumidorProcess&) = delete;
    ~LumidorProcess();

    // Starts the program without arguments and waits until its main window
    // exists and its start-up has finished: the frame has been shown, which
    // may take long on a loaded machine. With frameShown false (view modes
    // that keep the frame hidden) there is nothing to see, and it waits a
    // generous time instead. On failure, *error says why.
    bool Start(const std::wstring& exe, std::string* error, bool frameShown = true);

    HWND Window() const { return m_hwnd; }
    DWORD Pid() const { return m_pi.dwProcessId; }
    bool Running() const;

    // SendMessageTimeout to the main window; false when it did not answer.
    bool Send(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result = nullptr,
              UINT timeoutMs = 5000);
    bool Post(UINT msg, WPARAM wp, LPARAM lp);

    bool SetClickAction(int code);
    bool SetDwellTime(int ms);
    bool SetTolerance(int pixels);

    // Sends WM_QUERYENDSESSION; *answer gets the reply. Returns whether the
    // process then ended within waitMs.
    bool EndSession(DWORD waitMs, LRESULT* answer);
    // WM_QUERYENDSESSION, and TerminateProcess when that does not end it.
    void Stop();

    // Screen rectangles of the program's visible top-level windows.
    std::vector<RECT> VisibleWindowRects() const;

private:
    void CloseHandles();

    PROCESS_INFORMATION m_pi{};
    HWND m_hwnd = nullptr;
};

// Releases any mouse button that is still down (after a failed drag test).
void ReleaseHeldButtons();

std::string Narrow(const std::wstring& s);

}  // namespace lumidor_test
