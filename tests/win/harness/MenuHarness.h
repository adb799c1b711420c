// Pieces for looking at Lumidor's click-selection menu from another
// process: its windows and buttons, what the screen shows there compared
// with the pictures of the resource library, the settings file written
// before a start, and a recorder of the keys the key actions press.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/Protocol.h"

namespace lumidor_test {

// The main window's set-value message with this wParam sets the zoom step
// in force.
inline constexpr WPARAM kValueZoom = protocol::SetValueZoom;

// The menu's buttons in its own order: the click actions, the key actions
// A to E, then SETUP.
enum MenuButton : int {
    kButtonL,
    kButtonLL,
    kButtonLLL,
    kButtonM,
    kButtonR,
    kButtonA,
    kButtonB,
    kButtonC,
    kButtonD,
    kButtonE,
    kButtonSetup,
    kMenuButtons
};

inline constexpr int kMenuButtonIds[kMenuButtons] = {1001, 1010, 1011, 1012, 1015, 1002,
                                                     1016, 1017, 1018, 1019, 1000};
// Picture set of each button in the resource library.
inline constexpr const wchar_t* kButtonPictures[kMenuButtons] = {
    L"Left",    L"2Left",   L"Drag",    L"Middle",  L"Right", L"Macro_A",
    L"Macro_B", L"Macro_C", L"Macro_D", L"Macro_E", L"Setup"};
inline constexpr const wchar_t* kDesignNames[] = {L"Standard", L"Maus", L"Punkte", L"Kontrast"};

// The three pictures of a button: normal, pressed, hover.
enum PictureState : wchar_t { kNormal = L'U', kPressed = L'D', kHover = L'F' };

const char* ButtonName(int button);
const char* StateName(wchar_t state);

// The menu window: the child of the main window that holds the L button.
HWND FindMenuWindow(HWND mainWindow);
HWND MenuButtonWindow(HWND menu, int button);

RECT WindowRectOf(HWND hwnd);
// A child's window rectangle in its parent's client coordinates.
RECT RectInParent(HWND child);
// The client area in screen coordinates.
RECT ClientRectOnScreen(HWND hwnd);
POINT CentreOf(const RECT& r);
std::string DescribeRect(const RECT& r);

// Pixels as 0x00RRGGBB, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};

// What the screen shows in r.
Image CaptureScreen(const RECT& r);
// Mean absolute difference per colour channel of two images of one size;
// 255 when the sizes differ.
double MeanDifference(const Image& a, const Image& b);
// Plain bilinear scaling, close enough to the program's own to tell its
// pictures apart.
Image ScaleImage(const Image& source, int width, int height);
// Number of pixels with exactly this colour (0x00RRGGBB).
size_t CountColour(const Image& image, uint32_t colour);

// Which library picture a screen region shows.
struct PictureMatch {
    std::wstring design;
    int button = -1;
    wchar_t state = 0;
    double difference = 255;  // to the best picture
    double runnerUp = 255;    // to the second best one
    std::string Describe() const;
};

// The button pictures of LumidorRes.dll, scaled on demand.
class DesignLibrary {
public:
    DesignLibrary() = default;
    DesignLibrary(const DesignLibrary&) = delete;
    DesignLibrary& operator=(const DesignLibrary&) = delete;
    ~DesignLibrary();

    bool Open(const std::wstring& path);
    bool IsOpen() const { return m_module != nullptr; }

    // The stored picture, or an empty image when the library lacks it.
    Image Picture(const std::wstring& design, int button, wchar_t state);
    // The same scaled to width x height (cached).
    const Image& Scaled(const std::wstring& design, int button, wchar_t state, int width,
                        int height);

    // The nearest of the 33 pictures of each given design to what is shown.
    PictureMatch Identify(const Image& shown, const std::vector<std::wstring>& designs);

private:
    HMODULE m_module = nullptr;
    std::map<std::tuple<std::wstring, int, wchar_t, int, int>, Image> m_scaled;
};

// LumidorRes.dll beside the given Lumidor.exe.
std::wstring ResourceLibraryBeside(const std::wstring& lumidorExe);

// One key of the settings file.
struct Setting {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

std::wstring SettingsFilePath();
// Writes SETTINGS2.DAT in the user files folder with the given keys, the
// way a user's earlier run would have left it; false when a write failed.
bool WriteSettingsFile(const std::vector<Setting>& settings);

// One key event as a low-level keyboard hook saw it.
struct KeyStroke {
    DWORD vk;
    bool down;
    bool injected;
    double timeMs;  // NowMs() when the hook ran
};

// Records every key event of the session while started; the hook runs
// while this thread pumps messages. One at a time.
class KeyRecorder {
public:
    KeyRecorder() = default;
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;
    ~KeyRecorder();

    bool Start();
    void Stop();
    void Clear() { m_strokes.clear(); }
    const std::vector<KeyStroke>& Strokes() const { return m_strokes; }

    // Key-down events of vk (a modifier matches its left and right forms)
    // at or after fromMs.
    std::vector<double> DownTimes(DWORD vk, double fromMs = 0) const;
    // Whether the last event recorded for vk was a release (true when there
    // was none).
    bool EndsReleased(DWORD vk) const;
    std::string Describe() const;

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wp, LPARAM lp);

    HHOOK m_hook = nullptr;
    std::vector<KeyStroke> m_strokes;
};

}  // namespace lumidor_test
