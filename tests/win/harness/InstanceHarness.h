// Pieces for the tests of a second start and of the tray icon: Lumidor.exe
// started with a command line, the message boxes a process shows, the
// configuration sheet the running program shows, its icon in
// Wine's stand-alone tray ("Wine System Tray"), the tray menu, and pixels
// read from the screen.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Protocol.h"

namespace lumidor_test {

// The tray icon's callback message and id of Lumidor's main window.
inline constexpr UINT kMsgTrayNotify = protocol::kMsgTrayNotify;
inline constexpr UINT kTrayIconId = 1;
// Commands of the tray menu.
inline constexpr WPARAM kCommandConfiguration = protocol::kCmdOpenConfiguration;
inline constexpr WPARAM kCommandQuit = protocol::kCmdQuit;

// One start of Lumidor.exe with a command line. The destructor ends it:
// WM_QUERYENDSESSION to its main window, TerminateProcess when that does not
// help (for example while a message box is open).
class LumidorInstance {
public:
    LumidorInstance() = default;
    LumidorInstance(const LumidorInstance&) = delete;
    LumidorInstance& operator=(const LumidorInstance&) = delete;
    ~LumidorInstance();

    // Starts the program with these arguments and returns at once.
    bool Launch(const std::wstring& arguments, std::string* error);
    // Waits until the main window is visible: start-up has finished.
    bool WaitUntilShown(double timeoutMs = 20000);
    // Waits until the process has ended; meanwhile notes whether it ever
    // had a visible top-level window.
    bool WaitForExit(double timeoutMs);

    bool Running() const;
    DWORD Pid() const { return m_pi.dwProcessId; }
    DWORD ExitCode() const;
    // The main window ("#32770" titled "ZEMTA Lumidor"), nullptr until it
    // exists.
    HWND Window();
    // Whether a visible top-level window of the process was seen while
    // waiting in WaitUntilShown, WaitForExit or VisibleWindowSeen.
    bool VisibleWindowSeen();

    bool Send(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result = nullptr, UINT timeoutMs = 5000);
    bool Post(UINT msg, WPARAM wp, LPARAM lp);
    void Stop();

private:
    void NoteVisibleWindows();

    PROCESS_INFORMATION m_pi{};
    HWND m_hwnd = nullptr;
    bool m_bVisibleSeen = false;
};

// Every top-level "#32770" window titled "ZEMTA Lumidor", of any process.
std::vector<HWND> LumidorMainWindows();

// A message box of another process: the standard box of Windows (text in
// control 0xFFFF) or Lumidor's own box (dialog 153, text in control 1028).
struct SeenBox {
    HWND hwnd = nullptr;
    bool own = false;
    std::wstring title;
    std::wstring text;
};

std::string Describe(const SeenBox& box);
// The first visible message box of the process; nullopt after the time-out.
std::optional<SeenBox> WaitForMessageBox(DWORD pid, double timeoutMs);
// Whether the process shows a message box now.
bool HasMessageBox(DWORD pid);
// Presses a button of the box (WM_COMMAND as a click sends it) and waits
// until the box has gone.
bool AnswerBox(const SeenBox& box, int buttonId, double timeoutMs = 5000);

// The configuration sheet of a process: its visible top-level windows
// titled "Lumidor - Einstellungen".
inline constexpr wchar_t kConfigurationCaption[] = L"Lumidor - Einstellungen";
std::vector<HWND> ConfigurationSheets(DWORD pid);
// Waits (pumping) until the process shows a configuration sheet.
HWND WaitForConfigurationSheet(DWORD pid, double timeoutMs);
// Closes the sheet as its close box does and waits until it has gone.
bool CloseConfigurationSheet(HWND sheet, double timeoutMs = 5000);

// Whether the shell holds the icon (owner, id): a modification that changes
// nothing succeeds only for an icon that exists.
bool TrayIconExists(HWND owner, UINT id = kTrayIconId);
// Takes the icon away from the shell, as a restarting shell loses it.
bool DeleteTrayIcon(HWND owner, UINT id = kTrayIconId);
// The icons shown in Wine's stand-alone tray window, in screen coordinates.
std::vector<RECT> TrayIconRects();
// Waits (pumping) until the stand-alone tray shows exactly n icons.
bool WaitForTrayIconCount(size_t n, double timeoutMs);

// Pointer moved to p, then a button pressed and released there by SendInput.
void ClickAt(POINT p, bool right);
POINT Centre(const RECT& r);

// The visible popup menu ("#32768") of a process, nullptr when none.
HWND FindPopupMenu(DWORD pid);
HWND WaitForPopupMenu(DWORD pid, double timeoutMs);
// Closes an open menu with Esc and waits until it has gone.
bool CloseMenu(DWORD pid);

// Screen pixels, read with BitBlt from the screen.
class ScreenCapture {
public:
    explicit ScreenCapture(const RECT& area);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Colour at (x, y) relative to the area's top left, as 0xRRGGBB.
    unsigned At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // Pixels of the sub-rectangle (area coordinates) that satisfy test.
    template <class Test>
    int Count(const RECT& part, Test test) const {
        int n = 0;
        for (int y = part.top; y < part.bottom && y < m_height; ++y)
            for (int x = part.left; x < part.right && x < m_width; ++x)
                if (test(At(x, y))) ++n;
        return n;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned> m_pixels;
};

inline int Red(unsigned c) { return (c >> 16) & 0xFF; }
inline int Green(unsigned c) { return (c >> 8) & 0xFF; }
inline int Blue(unsigned c) { return c & 0xFF; }

}  // namespace lumidor_test
