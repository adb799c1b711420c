// Message boxes of another process, for tests that start Lumidor.exe and
// follow what it tells the user: the standard box of Windows (MessageBox)
// and Lumidor's own box (dialog 153). A box is found by the process that
// owns it, read (title, text, visible buttons with captions and places),
// and answered by a button or by a key.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace lumidor_test {

// The control that holds the message text.
inline constexpr int kStandardBoxTextId = 0xFFFF;  // MessageBox of Windows
inline constexpr int kOwnBoxTextId = 1028;         // Lumidor's own box

enum class BoxKind { Standard, Own };

struct BoxButton {
    int id = 0;
    std::wstring caption;
    RECT rect{};  // in the box's client coordinates
};

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    BoxKind kind = BoxKind::Standard;
    std::wstring title;
    std::wstring text;
    RECT client{};  // the box's client rectangle: (0, 0, width, height)
    LONG_PTR exStyle = 0;
    std::vector<BoxButton> buttons;  // the visible push buttons, left to right

    const BoxButton* Button(int id) const;
};

// "[own] "Lumidor": Lumidor beenden? {Ja|Nein}", for failure messages.
std::string Describe(const MessageBoxInfo& box);

// The visible message boxes of a process: top-level dialogs that hold one
// of the two text controls.
std::vector<HWND> FindMessageBoxes(DWORD pid);
// Reads a box by messages to its window (it lives in another process);
// false when it is gone or does not answer.
bool ReadMessageBox(HWND box, MessageBoxInfo* info);

// Checks the places of the own box's buttons: with one button (buttons 0)
// OK alone, centred; with two (buttons 1) OK 10 pixels from the left edge
// and Cancel 10 pixels from the right edge; every button of the same size,
// 10 pixels above the bottom edge. Returns what is wrong, or "".
std::string OwnBoxLayoutProblems(const MessageBoxInfo& box, int buttons);

// Presses a button the way a click does (WM_COMMAND with BN_CLICKED).
bool PressButton(const MessageBoxInfo& box, int id);
// Makes the box the foreground window and types the key there.
bool PressKey(HWND box, WORD vk);
// Waits (pumping this thread) until the box is closed or hidden.
bool WaitUntilClosed(HWND box, double timeoutMs);

// What a start of the program showed and how it went on.
struct StartupOutcome {
    std::vector<MessageBoxInfo> messages;  // in the order they were shown
    bool ended = false;                    // the process ended
    bool frameShown = false;               // its main window became visible
    bool timedOut = false;
};

std::string Describe(const StartupOutcome& outcome);

// One start of Lumidor.exe, with its own command line and working folder,
// ended at the latest by the destructor.
class LumidorRun {
public:
    LumidorRun() = default;
    LumidorRun(const LumidorRun&) = delete;
    LumidorRun& operator=(const LumidorRun&) = delete;
    ~LumidorRun();

    // Starts the program and returns at once (start-up may show messages).
    bool Start(const std::wstring& exe, const std::wstring& workingFolder, std::string* error);
    // Follows a Lumidor that another program started (an installer that
    // starts it again); false when the process is gone.
    bool Attach(DWORD pid);

    DWORD Pid() const { return m_pi.dwProcessId; }
    bool Running() const;
    // Waits (pumping) until the process has ended.
    bool WaitForExit(double timeoutMs);

    // The main window ("#32770" titled "ZEMTA Lumidor"); it exists hidden
    // from the start of start-up.
    HWND MainWindow();
    bool FrameShown();

    // Records every message box of the start-up and answers it with OK (or
    // Yes), until the program has ended or its frame is shown.
    StartupOutcome FollowStartup(double timeoutMs = 30000);
    // The next message box of the program, read; nullopt after the time-out
    // or when the program ended.
    std::optional<MessageBoxInfo> WaitForBox(double timeoutMs);

    bool Send(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result = nullptr, UINT timeoutMs = 5000);
    bool Post(UINT msg, WPARAM wp, LPARAM lp);

    // WM_QUERYENDSESSION, and TerminateProcess when that does not end it
    // (for example while a box is open).
    void Stop();

private:
    PROCESS_INFORMATION m_pi{};
    HWND m_main = nullptr;
};

}  // namespace lumidor_test
