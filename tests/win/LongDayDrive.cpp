// Drives a running Lumidor.exe through a long day of use (started by
// tests/soak/long_day.sh, not a test suite): dwell clicks of every kind on
// a target window of its own, choices on the menu at every zoom step,
// pointer rests over the menu, the quit question answered No, the
// configuration sheet with page changes, a design change and Apply, key
// captures on the appearance page, and switch presses through the stand-in
// switch box. The kinds are interleaved in proportion to their counts.
// Every minute (and at the start and the end) it writes a sample: the
// program's GDI and USER objects, its memory and what its heaps hold, with
// the counts done so far.
//
// Settings (environment):
//   LUMIDOR_SOAK_COUNTS   "clicks selections quits sheets keys switches rests"
//   LUMIDOR_SOAK_DWELL_MS the dwell time the program was started with
//   LUMIDOR_SOAK_SAMPLE_S seconds between samples (60)
//   LUMIDOR_SOAK_SAMPLES  file the samples are appended to
//   LUMIDOR_SOAK_READY    file created once the switch box exists: the
//                         program may be started then
//   LUMIDOR_SOAK_UNIX_PID file with the program's process id on the host,
//                         for its /proc/<pid>/status
//   LUMIDOR_TEST_GDI_COUNT_FILE  where the program's test hook writes its
//                         GDI count (used where GetGuiResources answers 0)
//                         and its heap use
// Exit code 0 when every step did what it should, 1 when one failed, 2 when
// the drive could not start.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ClickActions.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"
#include "tests/win/harness/MenuHarness.h"
#include "tests/win/harness/MessageBoxes.h"
#include "tests/win/harness/SimulatedBox.h"
#include "tests/win/iowkit/SimulatedIowkit.h"

using namespace lumidor_test;
namespace sim = simulated_iowkit;

namespace {

// The longest wait for any reaction of the program, whether a window, a message box, a drawn
// picture or button messages; the simulated box is given it too.
constexpr double kReactionMs = 8000;
constexpr int kRestDwellMs = 60000;  // while resting on the menu without choosing
// Run stops after the 26th failure, because its check is strictly greater than this.
constexpr int kMaxFailures = 25;
// Page index passed to PSM_SETCURSEL to reach the page with the design list, whose key buttons
// CaptureKey clicks.
constexpr int kAppearancePage = 1;
constexpr int kIdDesignList = 1049;
// Buttons that CaptureKey clicks in turn, one per key step, to open the capture dialog.
constexpr int kKeyButtons[] = {1021, 1022, 1028, 1029, 1034};
constexpr int kIdKeyField = 1048;
constexpr int kIdKeyOk = 1028;
constexpr int kIdKeyCancel = 1029;
constexpr int kIdApply = 0x3021;
constexpr WPARAM kCommandOpenConfiguration = protocol::kCmdOpenConfiguration;

// Screen point the pointer goes back to after steps and during recovery.
constexpr POINT kParking{640, 720};
// Points cycled through by NextSpot for clicks and switch presses; neighbouring entries differ, so
// a drag's press and release land at different places.
constexpr POINT kSpots[] = {{500, 400}, {760, 460}, {600, 580}, {860, 340},
                            {700, 640}, {540, 300}, {900, 560}, {660, 500}};

// kKinds counts the kinds and sizes every array indexed by Kind; the order matches the numbers in
// LUMIDOR_SOAK_COUNTS and kKindNames.
enum Kind { kClick, kSelection, kQuit, kSheet, kKey, kSwitch, kRest, kKinds };
constexpr const char* kKindNames[kKinds] = {"clicks", "selections", "quits", "sheets", "keys", "switches", "rests"};

// An unset variable and an empty one both give the fallback.
std::string Env(const char* name, const std::string& fallback = {}) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Widens byte by byte, so only ASCII text, such as paths from the environment, comes through
// unchanged.
std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// Down and double-click messages of one button are the same press here:
// whether Windows makes a double-click of two clicks depends on the clicks
// before.
std::vector<UINT> Presses(const std::vector<ButtonEvent>& events) {
    std::vector<UINT> messages;
    for (const ButtonEvent& e : events) {
        UINT m = e.message;
        if (m == WM_LBUTTONDBLCLK) m = WM_LBUTTONDOWN;
        if (m == WM_RBUTTONDBLCLK) m = WM_RBUTTONDOWN;
        if (m == WM_MBUTTONDBLCLK) m = WM_MBUTTONDOWN;
        messages.push_back(m);
    }
    return messages;
}

// Each name is followed by a space, which the failure messages rely on before "got ".
std::string Names(const std::vector<UINT>& messages) {
    std::string text;
    for (UINT m : messages) text += std::string(MessageName(m)) + " ";
    return text.empty() ? "(none)" : text;
}

const std::vector<UINT> kClickLeft{WM_LBUTTONDOWN, WM_LBUTTONUP};
// A double click is expected as two down-up pairs because Presses folds any double-click message
// into a down message.
const std::vector<UINT> kClickDouble{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
const std::vector<UINT> kClickMiddle{WM_MBUTTONDOWN, WM_MBUTTONUP};
const std::vector<UINT> kClickRight{WM_RBUTTONDOWN, WM_RBUTTONUP};

// A click kind: the engine's action code, the menu button that chooses it
// and the switch that asks for it.
struct ClickKind {
    const char* name;
    int action;
    int button;
    // The bit that SwitchStep sets in the simulated box to ask for this kind.
    unsigned switchBit;
    std::vector<UINT> messages;  // of one click; a drag is a press, then a release
};
// Click, selection and switch steps each take the entry at their own step count modulo five, so
// every kind comes round evenly. Drag has no message list because its press and its release are
// checked in separate rests.
const ClickKind kClickKinds[] = {
    {"left", ClickActionLeft, kButtonL, 0x20, kClickLeft},
    {"double", ClickActionDouble, kButtonLL, 0x04, kClickDouble},
    {"drag", ClickActionDrag, kButtonLLL, 0x02, {}},
    {"middle", ClickActionMiddle, kButtonM, 0x10, kClickMiddle},
    {"right", ClickActionRight, kButtonR, 0x08, kClickRight},
};

// A key combination for the capture dialog and what its field then shows
// before the key's own name.
struct Combination {
    std::vector<BYTE> keys;
    const wchar_t* prefix;
};
// CaptureKey pairs these with kKeyButtons by the same index; with seven combinations and five
// buttons, the same pair comes back only every 35 key steps.
const Combination kCombinations[] = {
    {{VK_SHIFT, VK_F9}, L"SHIFT+"},          {{VK_CONTROL, 'B'}, L"STRG+"},
    {{VK_SHIFT, VK_CONTROL, 'K'}, L"STRG+SHIFT+"}, {{VK_MENU, 'X'}, L"ALT+"},
    {{VK_F2}, L""},                          {{VK_CONTROL, VK_F7}, L"STRG+"},
    {{'Q'}, L""},
};

// These keys need the extended flag both in SendInput and in GetKeyNameTextW, or they would be
// taken for their numeric keypad twins.
bool IsExtendedKey(BYTE vk) {
    switch (vk) {
    case VK_DELETE: case VK_INSERT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        return true;
    default:
        return false;
    }
}

// Sends one key going down or up as synthetic input that carries both the virtual key and its scan
// code.
void SendKey(BYTE vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &in, sizeof in);
}

// Builds the lParam that GetKeyNameTextW expects, with the scan code in bits 16 to 23 and the
// extended flag in bit 24, giving the key name that CaptureKey expects after the prefix; the fixed
// fallback text is used when the system has no name.
std::wstring KeyName(BYTE vk) {
    const LONG data = static_cast<LONG>((MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) |
                                        (IsExtendedKey(vk) ? (1u << 24) : 0u));
    wchar_t name[255] = {};
    if (GetKeyNameTextW(data, name, 255) <= 0) return L"Non-Standard-KeyCode";
    return name;
}

// SendMessageW blocks until the window's thread answers, and text longer than 255 characters is
// cut.
std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    SendMessageW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

// One sample of the program's resources.
struct Sample {
    double seconds = 0;
    // Every figure starts at -1 and stays -1 in the sample line when its source gives nothing.
    long gdi = -1;
    long user = -1;
    long rssAnonKb = -1;
    long vmRssKb = -1;
    long heapKb = -1;  // in use in all heaps of the program
    long heapBlocks = -1;
    long runtimeKb = -1;  // in use in its C runtime's heap: its own allocations
    long runtimeBlocks = -1;
};

// Passed to the enumeration callbacks through LPARAM: the process to count for and the running
// total.
struct WindowCount {
    DWORD pid;
    long count;
};

// EnumChildWindows visits all descendants and not only direct children, so each level is counted
// once.
BOOL CALLBACK CountChild(HWND, LPARAM lp) {
    ++reinterpret_cast<WindowCount*>(lp)->count;
    return TRUE;
}

// Counts a top-level window of the process together with all its descendants; windows of other
// processes are passed over, and enumeration always goes on.
BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM lp) {
    auto* c = reinterpret_cast<WindowCount*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == c->pid) {
        ++c->count;
        EnumChildWindows(hwnd, CountChild, lp);
    }
    return TRUE;
}

// Windows of the process: top-level ones with all their descendants, and
// message-only ones.
long CountWindows(DWORD pid) {
    WindowCount c{pid, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&c));
    // EnumWindows does not list message-only windows, so they are walked separately under
    // HWND_MESSAGE.
    HWND h = nullptr;
    while ((h = FindWindowExW(HWND_MESSAGE, h, nullptr, nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid) {
            ++c.count;
            EnumChildWindows(h, CountChild, reinterpret_cast<LPARAM>(&c));
        }
    }
    return c.count;
}

// Finds "\nKey:" in the /proc status text and reads the number after the colon, with strtol
// skipping the padding and stopping before the unit, e.g. "\nVmRSS:\t  12345 kB" gives 12345; a
// missing key gives -1.
long StatusValueKb(const std::string& status, const std::string& key) {
    const size_t at = status.find("\n" + key + ":");
    if (at == std::string::npos) return -1;
    return std::strtol(status.c_str() + at + key.size() + 2, nullptr, 10);
}

// Holds all state of one drive: the counts per kind, the attached program, the target window, the
// simulated switch box, the zoom step and the current design. Prepare must succeed before Run, and
// every step reports trouble through Fail, which also recovers.
class Drive {
public:
    bool Prepare();
    int Run();

private:
    bool Step(Kind kind);
    bool ClickStep();
    bool SelectionStep();
    bool RestStep();
    bool QuitStep();
    bool SheetStep(bool captureKey);
    bool SwitchStep();

    bool Fail(const std::string& what);
    void Recover();
    void TakeSample();
    std::string AskTestHook();
    long CountGdi(const std::string& hookText);
    long CountUser();

    bool RestAt(POINT p, const std::vector<UINT>& expected, const char* what);
    bool WaitForFrame();
    HWND MenuButton(int button);
    bool ShowsPicture(int button, wchar_t state);
    std::string Shown(int button);
    bool OpenSheet(HWND* sheet);
    bool CloseSheet(HWND sheet, bool withOk);
    bool CaptureKey(HWND sheet);
    POINT NextSpot() { return kSpots[m_spot++ % std::size(kSpots)]; }

    // m_target holds the counts asked for, m_done the counts that succeeded and m_steps the counts
    // tried; the rotating choices inside steps are indexed by m_steps, so a failed step still
    // moves on to the next choice.
    std::array<long, kKinds> m_target{};
    std::array<long, kKinds> m_done{};
    std::array<long, kKinds> m_steps{};
    // The normal dwell time, set on the program again after anything that changes it.
    int m_dwellMs = 100;
    double m_sampleMs = 60000;
    std::wstring m_samplesFile;
    std::wstring m_gdiFile;
    std::wstring m_unixPidFile;
    // The latest per-type GDI breakdown from the test hook, printed with each sample.
    std::string m_gdiParts;
    long m_unixPid = 0;
    // Set once at start-up, when GetGuiResources gave a nonzero answer; otherwise the test hook
    // and the window count supply these figures.
    bool m_gdiFromSystem = false;
    bool m_userFromSystem = false;

    TargetWindow m_targetWindow;
    // The simulated switch box, shared with the stand-in library that the
    // program loads from its own folder.
    SimulatedBox m_box{kReactionMs};
    LumidorRun m_run;
    DesignLibrary m_library;
    // The design that picture matching compares against; SheetStep changes it after a design
    // change.
    std::wstring m_design = L"Maus";
    double m_startMs = 0;
    double m_nextSampleMs = 0;
    int m_failures = 0;
    size_t m_spot = 0;
    // Zoom step, cycling from 1 to 7 in SelectionStep; it is 0 only before the first selection.
    int m_zoom = 0;
};

// Order matters: the switch box, the target window and the ready file all exist before the program
// starts, since the script starts it only once that file is there. Only then does Prepare wait up
// to two minutes for the main window.
bool Drive::Prepare() {
    // A failed extraction stores 0, so a short list leaves the remaining targets at 0, and Run
    // skips any kind whose target is 0.
    std::istringstream counts(Env("LUMIDOR_SOAK_COUNTS", "10000 1000 200 200 100 500 500"));
    for (long& n : m_target) counts >> n;
    m_dwellMs = std::atoi(Env("LUMIDOR_SOAK_DWELL_MS", "100").c_str());
    // The default of 60 gives 60000 ms between samples.
    m_sampleMs = 1000.0 * std::atof(Env("LUMIDOR_SOAK_SAMPLE_S", "60").c_str());
    m_samplesFile = Wide(Env("LUMIDOR_SOAK_SAMPLES"));
    m_gdiFile = Wide(Env("LUMIDOR_TEST_GDI_COUNT_FILE"));
    m_unixPidFile = Wide(Env("LUMIDOR_SOAK_UNIX_PID"));
    const std::wstring ready = Wide(Env("LUMIDOR_SOAK_READY"));
    if (m_samplesFile.empty() || ready.empty()) {
        std::printf("error: LUMIDOR_SOAK_SAMPLES and LUMIDOR_SOAK_READY must be set\n");
        return false;
    }
    if (!m_box.Create()) {
        std::printf("error: no shared memory for the switch box\n");
        return false;
    }
    // The box is cleared and plugged in before the ready file exists, so the program finds it that
    // way when it starts.
    m_box.Clear();
    m_box.Plug();
    if (!m_targetWindow.Create()) {
        std::printf("error: no target window\n");
        return false;
    }
    ReleaseHeldButtons();
    MovePointer(kParking);
    // Pictures of the menu buttons, used to tell the pressed, hover and normal states apart; steps
    // fall back to fixed waits when the library is not open.
    m_library.Open(ResourceLibraryBeside(FindLumidorExe()));
    // An empty file is the signal to the script, and its handle is closed at once.
    CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    // The program is started by the script now.
    HWND main = nullptr;
    if (!PumpUntil([&] { return (main = FindWindowW(kMainWindowClass, kMainWindowTitle)) != nullptr; }, 120000)) {
        std::printf("error: the program's main window did not appear\n");
        return false;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(main, &pid);
    if (!m_run.Attach(pid)) {
        std::printf("error: cannot open the program's process\n");
        return false;
    }
    const StartupOutcome outcome = m_run.FollowStartup(120000);
    // Start-up must show the frame and no message box, or there is no known state to drive from.
    if (!outcome.frameShown || !outcome.messages.empty()) {
        std::printf("error: start-up: %s\n", Describe(outcome).c_str());
        return false;
    }
    // A missing or empty pid file leaves m_unixPid at 0, and samples then carry no memory figures.
    PumpUntil([&] { return !ReadFileBytes(m_unixPidFile).value_or("").empty(); }, 10000);
    m_unixPid = std::atol(ReadFileBytes(m_unixPidFile).value_or("").c_str());

    // GetGuiResources where it is implemented; Wine's answers 0 with
    // ERROR_CALL_NOT_IMPLEMENTED.
    if (HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid)) {
        SetLastError(0);
        // A nonzero count means the call works; the result decides, once for the whole run, where
        // the GDI and USER counts come from.
        m_gdiFromSystem = GetGuiResources(process, GR_GDIOBJECTS) != 0;
        m_userFromSystem = GetGuiResources(process, GR_USEROBJECTS) != 0;
        CloseHandle(process);
    }
    std::printf("GDI objects: %s\nUSER objects: %s\n",
                m_gdiFromSystem ? "GetGuiResources" : "the program's test hook (GetObjectType over the handle table)",
                m_userFromSystem ? "GetGuiResources" : "windows of the process (EnumWindows, EnumChildWindows, message-only)");
    // Without either GDI source, the GDI column would have nothing in it.
    if (!m_gdiFromSystem && m_gdiFile.empty()) {
        std::printf("error: GetGuiResources is not implemented and LUMIDOR_TEST_GDI_COUNT_FILE is not set\n");
        return false;
    }
    // The program gets the drive's dwell time and no click action, so nothing clicks until a step
    // sets an action.
    m_run.Send(kMsgSetValue, kValueDwellTime, m_dwellMs);
    m_run.Send(kMsgSetClickAction, ClickActionNone, 0);
    return true;
}

// What the program's test hook writes when asked: "283 (bitmap 40, brush
// 12, ...)" and "heap 1234567 bytes in 4567 blocks, runtime 234567 bytes in
// 210 blocks" on two lines, or "".
std::string Drive::AskTestHook() {
    return m_gdiFile.empty() ? std::string() : AskProgramTestHook(m_gdiFile, 10000);
}

// From the test hook, the total is the leading number of the first line, e.g. 283 from "283
// (bitmap 40, ...)", and that line is kept for the log.
long Drive::CountGdi(const std::string& hookText) {
    if (m_gdiFromSystem) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, m_run.Pid());
        if (!process) return -1;
        const long n = static_cast<long>(GetGuiResources(process, GR_GDIOBJECTS));
        CloseHandle(process);
        return n;
    }
    if (hookText.empty()) return -1;
    // The parts by type go to the log.
    m_gdiParts = hookText.substr(0, hookText.find_first_of("\r\n"));
    return std::atol(hookText.c_str());
}

long Drive::CountUser() {
    if (m_userFromSystem) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, m_run.Pid());
        if (!process) return -1;
        const long n = static_cast<long>(GetGuiResources(process, GR_USEROBJECTS));
        CloseHandle(process);
        return n;
    }
    return CountWindows(m_run.Pid());
}

// Appends one line: seconds since Run began, the resource columns, then the done count of each
// kind and the failure count, in the same order as the header that Run writes.
void Drive::TakeSample() {
    Sample s;
    s.seconds = (NowMs() - m_startMs) / 1000.0;
    const std::string hookText = AskTestHook();
    s.gdi = CountGdi(hookText);
    s.user = CountUser();
    // Parses the hook's heap line, e.g. "heap 1234567 bytes in 4567 blocks, runtime ..." gives
    // 1205 kB and 4567 blocks; any other form leaves all four figures at -1.
    const size_t heap = hookText.find("heap ");
    if (heap != std::string::npos) {
        unsigned long long bytes = 0;
        unsigned long long blocks = 0;
        unsigned long long runtimeBytes = 0;
        unsigned long long runtimeBlocks = 0;
        if (std::sscanf(hookText.c_str() + heap, "heap %llu bytes in %llu blocks, runtime %llu bytes in %llu blocks",
                        &bytes, &blocks, &runtimeBytes, &runtimeBlocks) == 4) {
            s.heapKb = static_cast<long>(bytes / 1024);
            s.heapBlocks = static_cast<long>(blocks);
            s.runtimeKb = static_cast<long>(runtimeBytes / 1024);
            s.runtimeBlocks = static_cast<long>(runtimeBlocks);
        }
    }
    if (m_unixPid > 0) {
        // The host's /proc is read through drive Z:.
        const std::string status = ReadFileBytes(L"Z:\\proc\\" + std::to_wstring(m_unixPid) + L"\\status").value_or("");
        s.rssAnonKb = StatusValueKb(status, "RssAnon");
        s.vmRssKb = StatusValueKb(status, "VmRSS");
    }
    // The file is reopened for each sample and closed when the function returns, so each line is
    // written out before the drive goes on.
    std::ofstream out(m_samplesFile.c_str(), std::ios::app);
    char line[256];
    std::snprintf(line, sizeof line, "%9.1f %6ld %6ld %9ld %9ld %9ld %9ld %9ld %9ld", s.seconds, s.gdi, s.user,
                  s.rssAnonKb, s.vmRssKb, s.heapKb, s.heapBlocks, s.runtimeKb, s.runtimeBlocks);
    out << line;
    for (long n : m_done) out << " " << n;
    out << " " << m_failures << "\n";
    std::printf("sample: %s failures %d; GDI %s\n", line, m_failures, m_gdiParts.c_str());
    std::fflush(stdout);
}

// Counts the failure, logs it with the seconds since the start, recovers, and returns false, so
// that a step can simply return Fail(...).
bool Drive::Fail(const std::string& what) {
    ++m_failures;
    std::printf("FAILED after %.0f s: %s\n", (NowMs() - m_startMs) / 1000.0, what.c_str());
    std::fflush(stdout);
    Recover();
    return false;
}

// Runs three rounds so that a window brought up by closing another is handled too. Key capture
// dialogs are cancelled, message boxes are answered with Cancel where they have it and with OK
// otherwise, and configuration sheets are closed.
void Drive::Recover() {
    // Releases every switch first, so that no press stays held during recovery.
    m_box.Press(0);
    const DWORD pid = m_run.Pid();
    for (int round = 0; round < 3; ++round) {
        // Walks all top-level windows in z order; only a visible window of the program with both
        // the key field and Cancel is treated as a capture dialog.
        for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner != pid || !IsWindowVisible(h)) continue;
            if (GetDlgItem(h, kIdKeyField) && GetDlgItem(h, kIdKeyCancel))
                PostMessageW(GetDlgItem(h, kIdKeyCancel), BM_CLICK, 0, 0);
        }
        for (HWND box : FindMessageBoxes(pid)) {
            MessageBoxInfo info;
            if (ReadMessageBox(box, &info)) PressButton(info, info.Button(IDCANCEL) ? IDCANCEL : IDOK);
        }
        for (HWND sheet : ConfigurationSheets(pid)) CloseConfigurationSheet(sheet);
        PumpFor(300);
    }
    // Puts the program back into the state Prepare left it in: buttons up, the normal dwell time,
    // no click action, the pointer parked and the target's events forgotten.
    ReleaseHeldButtons();
    m_run.Send(kMsgSetValue, kValueDwellTime, m_dwellMs);
    m_run.Send(kMsgSetClickAction, ClickActionNone, 0);
    MovePointer(kParking);
    PumpFor(500);
    m_targetWindow.ClearEvents();
}

// Moves the pointer to p and waits for the target window to receive the
// expected button messages (none: waits a little and expects none).
bool Drive::RestAt(POINT p, const std::vector<UINT>& expected, const char* what) {
    // A spot covered by the program's own windows would give the target no clicks, so it counts as
    // a failure before the pointer moves.
    if (!m_targetWindow.OwnsPoint(p)) return Fail(std::string(what) + ": the program's windows cover the spot");
    m_targetWindow.ClearEvents();
    MovePointer(p);
    // The wait allows for the dwell itself plus kReactionMs.
    m_targetWindow.WaitForEvents(expected.size(), m_dwellMs + kReactionMs);
    // A few polling ticks more, for anything that should not come.
    PumpFor(30);
    // Double-click messages are folded into presses before comparing, so a double click matches
    // kClickDouble whatever Windows made of the second press.
    const std::vector<UINT> got = Presses(m_targetWindow.Events());
    if (got != expected) return Fail(std::string(what) + ": expected " + Names(expected) + "got " + Names(got));
    return true;
}

bool Drive::WaitForFrame() {
    // The frame is the main window, and the menu and sheet steps need it to be visible.
    return PumpUntil([&] { return IsWindowVisible(m_run.MainWindow()) != FALSE; }, kReactionMs);
}

HWND Drive::MenuButton(int button) {
    return MenuButtonWindow(FindMenuWindow(m_run.MainWindow()), button);
}

std::string Drive::Shown(int button) {
    if (!m_library.IsOpen()) return "(no picture library)";
    return m_library.Identify(CaptureScreen(ClientRectOnScreen(MenuButton(button))), {m_design}).Describe();
}

bool Drive::ShowsPicture(int button, wchar_t state) {
    if (!m_library.IsOpen()) return true;
    const PictureMatch m = m_library.Identify(CaptureScreen(ClientRectOnScreen(MenuButton(button))), {m_design});
    // A match needs the same button, the same state and a picture difference under 3.0; without
    // the library, every check passes.
    return m.button == button && m.state == state && m.difference < 3.0;
}

bool Drive::ClickStep() {
    // Kinds rotate by step count: step 0 is left, 1 double, 2 drag, 3 middle, 4 right, and step 5
    // is left again.
    const ClickKind& k = kClickKinds[m_steps[kClick] % std::size(kClickKinds)];
    if (!m_run.Send(kMsgSetClickAction, k.action, 0)) return Fail("click action not answered");
    bool ok;
    if (k.action == ClickActionDrag) {
        // A drag is one dwell that presses at one spot and a second dwell that releases at the
        // next spot, and it counts as two clicks.
        ok = RestAt(NextSpot(), {WM_LBUTTONDOWN}, "drag press") && RestAt(NextSpot(), {WM_LBUTTONUP}, "drag release");
        if (ok) m_done[kClick] += 2;
    } else {
        ok = RestAt(NextSpot(), k.messages, k.name);
        if (ok) ++m_done[kClick];
    }
    // Reset even after a failure, so a later rest of the pointer clicks nothing.
    m_run.Send(kMsgSetClickAction, ClickActionNone, 0);
    return ok;
}

bool Drive::SelectionStep() {
    const ClickKind& k = kClickKinds[m_steps[kSelection] % std::size(kClickKinds)];
    // Cycles from 1 to 7: from 0 it goes to 1, and from 7 back to 1.
    m_zoom = m_zoom % 7 + 1;
    if (!WaitForFrame()) return Fail("the frame is hidden");
    if (!m_run.Send(kMsgSetValue, kValueZoom, m_zoom)) return Fail("zoom not answered");
    if (!m_run.Send(kMsgSetClickAction, ClickActionNone, 0)) return Fail("click action not answered");
    // The new layout: the button keeps its place for a moment.
    RECT place{};
    // Polls every 50 ms until two readings in a row give the same rectangle and it is not empty,
    // so the pointer goes to where the button settles after the zoom change.
    PumpUntil(
        [&] {
            const RECT now = ClientRectOnScreen(MenuButton(k.button));
            const bool same = EqualRect(&now, &place);
            place = now;
            PumpFor(50);
            return same && now.right > now.left;
        },
        kReactionMs);
    // With no click action set, resting on the button chooses its kind, and the pressed picture
    // confirms that the program took the choice.
    MovePointer(CentreOf(place));
    if (!PumpUntil([&] { return ShowsPicture(k.button, kPressed); }, m_dwellMs + kReactionMs)) {
        return Fail(std::string("choosing ") + k.name + " at zoom step " + std::to_string(m_zoom) +
                    ": the button is not drawn pressed; it shows " + Shown(k.button) + " at " +
                    DescribeRect(ClientRectOnScreen(MenuButton(k.button))) + ", the pointer went to " +
                    DescribeRect(place));
    }
    // Without pictures the choice cannot be seen, so three dwell times are allowed for it instead;
    // after that, the chosen kind clicks at the next spots, with a drag split into a press and a
    // release.
    if (!m_library.IsOpen()) PumpFor(3 * m_dwellMs);
    // The choice clicks on the target.
    const bool ok = k.action == ClickActionDrag
                        ? RestAt(NextSpot(), {WM_LBUTTONDOWN}, "drag chosen on the menu") &&
                              RestAt(NextSpot(), {WM_LBUTTONUP}, "drag chosen on the menu")
                        : RestAt(NextSpot(), k.messages, "click chosen on the menu");
    m_run.Send(kMsgSetClickAction, ClickActionNone, 0);
    if (ok) ++m_done[kSelection];
    return ok;
}

bool Drive::RestStep() {
    // Every visible button in turn, under a dwell time too long to choose.
    std::vector<int> visible;
    for (int b = 0; b < kMenuButtons; ++b)
        if (IsWindowVisible(MenuButton(b))) visible.push_back(b);
    if (visible.empty() || !WaitForFrame()) return Fail("no visible menu button");
    // Buttons rotate by step count over those visible now, e.g. with 4 visible, rest step 6 takes
    // the one at index 2.
    const int button = visible[static_cast<size_t>(m_steps[kRest]) % visible.size()];
    // A 60 s dwell keeps the rest from choosing, and the normal dwell is set back whether or not
    // the pictures changed.
    if (!m_run.Send(kMsgSetValue, kValueDwellTime, kRestDwellMs)) return Fail("dwell time not answered");
    MovePointer(CentreOf(ClientRectOnScreen(MenuButton(button))));
    // The hover picture must appear while the pointer is on the button and go once the pointer is
    // parked.
    const bool lit = PumpUntil([&] { return ShowsPicture(button, kHover); }, kReactionMs);
    if (!m_library.IsOpen()) PumpFor(300);
    MovePointer(kParking);
    const bool gone = PumpUntil([&] { return ShowsPicture(button, kNormal); }, kReactionMs);
    m_run.Send(kMsgSetValue, kValueDwellTime, m_dwellMs);
    if (!lit || !gone)
        return Fail(std::string("resting on ") + ButtonName(button) + ": hover picture " +
                    (lit ? "did not go" : "did not come"));
    ++m_done[kRest];
    return true;
}

bool Drive::QuitStep() {
    // Posted, so the call returns while the question is up; the box is then found and answered.
    if (!m_run.Post(kMsgQuitQuestion, 0, 0)) return Fail("quit question not posted");
    std::optional<MessageBoxInfo> box = m_run.WaitForBox(kReactionMs);
    if (!box) return Fail("no quit question");
    // Cancel where the box has it and No otherwise; either answer must leave the program running.
    if (!PressButton(*box, box->Button(IDCANCEL) ? IDCANCEL : IDNO)) return Fail("cannot answer " + Describe(*box));
    if (!WaitUntilClosed(box->hwnd, kReactionMs)) return Fail("No did not close " + Describe(*box));
    PumpFor(100);
    if (!m_run.Running()) return Fail("the program ended after No");
    ++m_done[kQuit];
    return true;
}

bool Drive::OpenSheet(HWND* sheet) {
    if (!WaitForFrame()) return Fail("the frame is hidden");
    // Opens the configuration sheet with the same command message that opens it from the menu.
    if (!m_run.Post(WM_COMMAND, kCommandOpenConfiguration, 0)) return Fail("open command not posted");
    *sheet = WaitForConfigurationSheet(m_run.Pid(), kReactionMs);
    if (!*sheet) return Fail("no configuration sheet");
    return true;
}

bool Drive::CloseSheet(HWND sheet, bool withOk) {
    if (withOk) {
        // OK is posted as the click notification of the sheet's own OK control, and the sheet
        // counts as closed once the program has none left.
        PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(sheet, IDOK)));
        if (!PumpUntil([&] { return ConfigurationSheets(m_run.Pid()).empty(); }, kReactionMs))
            return Fail("OK did not close the sheet");
    } else if (!CloseConfigurationSheet(sheet, kReactionMs)) {
        return Fail("the close box did not close the sheet");
    }
    if (!WaitForFrame()) return Fail("the frame did not come back after the sheet");
    // The sheet stores the dwell time of its bar, which starts above the
    // shortest one this drive uses.
    if (!m_run.Send(kMsgSetValue, kValueDwellTime, m_dwellMs)) return Fail("dwell time not answered");
    return true;
}

// Plain sheet steps visit every page from last to first, then pick the next design on the
// appearance page and apply it; key steps go straight to that page and capture a key. Key steps
// and even sheet steps close with OK, and odd sheet steps close with the close box.
bool Drive::SheetStep(bool captureKey) {
    HWND sheet = nullptr;
    if (!OpenSheet(&sheet)) return false;
    // The current page window is looked up again at each use because it follows the selected page.
    const auto page = [&] { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); };
    if (!captureKey) {
        const HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int p = pages - 1; p >= 0; --p) {
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(p), 0);
            if (!PumpUntil([&] { return page() != nullptr && IsWindowVisible(page()); }, kReactionMs))
                return Fail("page " + std::to_string(p) + " is not shown");
        }
    }
    SendMessageW(sheet, PSM_SETCURSEL, kAppearancePage, 0);
    if (!PumpUntil([&] { return GetDlgItem(page(), kIdDesignList) != nullptr; }, kReactionMs))
        return Fail("the appearance page is not shown");
    const HWND appearance = page();
    if (captureKey) {
        if (!CaptureKey(sheet)) return false;
    } else {
        // The next design, chosen as the list reports a choice.
        const HWND list = GetDlgItem(appearance, kIdDesignList);
        const int designs = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        if (designs <= 0) return Fail("the design list is empty");
        // Designs rotate by sheet step count, e.g. with 3 designs, step 4 picks index 1.
        const int next = static_cast<int>((m_steps[kSheet]) % designs);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(next), 0);
        // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE is sent to the page the
        // way a user's choice would send it.
        SendMessageW(appearance, WM_COMMAND, MAKEWPARAM(kIdDesignList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        wchar_t name[64] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(next), reinterpret_cast<LPARAM>(name));
        const HWND apply = GetDlgItem(sheet, kIdApply);
        // Apply is pressed only when the change has enabled it, and its greying out again shows
        // that the change was applied.
        if (IsWindowEnabled(apply)) {
            PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(kIdApply, BN_CLICKED), reinterpret_cast<LPARAM>(apply));
            if (!PumpUntil([&] { return !IsWindowEnabled(apply); }, kReactionMs)) return Fail("Apply did not apply");
        }
        // From now on, the library compares against this name.
        m_design = name;
    }
    if (!CloseSheet(sheet, m_steps[kSheet] % 2 == 0 || captureKey)) return false;
    ++m_done[captureKey ? kKey : kSheet];
    return true;
}

bool Drive::CaptureKey(HWND sheet) {
    // The button and the combination both follow the key step count, e.g. step 8 uses the button
    // at index 3 and the combination at index 1, Ctrl with B and the prefix STRG+.
    const int index = static_cast<int>(m_steps[kKey]);
    const int id = kKeyButtons[index % std::size(kKeyButtons)];
    const Combination& combination = kCombinations[index % std::size(kCombinations)];
    const HWND appearance = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    PostMessageW(GetDlgItem(appearance, id), BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    const DWORD pid = m_run.Pid();
    const bool shown = PumpUntil(
        [&] {
            for (HWND h = FindWindowW(nullptr, nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(h, &owner);
                if (owner == pid && IsWindowVisible(h) && GetDlgItem(h, kIdKeyField) && GetDlgItem(h, kIdKeyOk)) {
                    dialog = h;
                    return true;
                }
            }
            return false;
        },
        kReactionMs);
    if (!shown) return Fail("the key capture dialog did not open");
    // Synthetic keys go to the foreground window, so the dialog is brought forward first; the wait
    // is best effort and its result is not checked.
    SetForegroundWindow(dialog);
    PumpUntil([&] { return GetForegroundWindow() == dialog; }, 2000);
    // Only the last key is named; the modifiers appear as the prefix, e.g. Ctrl and B give STRG+
    // followed by the system's name for B.
    const std::wstring expected = combination.prefix + KeyName(combination.keys.back());
    const HWND field = GetDlgItem(dialog, kIdKeyField);
    // All keys go down in order and come up in reverse order, like a held combination.
    for (BYTE vk : combination.keys) SendKey(vk, false);
    for (auto it = combination.keys.rbegin(); it != combination.keys.rend(); ++it) SendKey(*it, true);
    if (!PumpUntil([&] { return TextOf(field) == expected; }, kReactionMs))
        return Fail("the capture field shows \"" + Narrow(TextOf(field)) + "\", not \"" + Narrow(expected) + "\"");
    PostMessageW(GetDlgItem(dialog, kIdKeyOk), BM_CLICK, 0, 0);
    // The dialog may be destroyed or only hidden, and either counts as closed.
    if (!PumpUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, kReactionMs))
        return Fail("OK did not close the key capture dialog");
    return true;
}

// Each press sets the kind's bit, waits with WaitForReads(6), clears all bits, waits with
// WaitForReads(2), and then expects the kind's messages at the spot. A drag takes two presses, the
// first expecting the button going down and the second the release.
bool Drive::SwitchStep() {
    const ClickKind& k = kClickKinds[m_steps[kSwitch] % std::size(kClickKinds)];
    const POINT spot = NextSpot();
    if (!m_targetWindow.OwnsPoint(spot)) return Fail("the program's windows cover the spot");
    // With no click action, the resting pointer clicks nothing, so only the switch can cause
    // events.
    if (!m_run.Send(kMsgSetClickAction, ClickActionNone, 0)) return Fail("click action not answered");
    MovePointer(spot);
    PumpFor(50);
    const int presses = k.action == ClickActionDrag ? 2 : 1;
    for (int press = 0; press < presses; ++press) {
        const std::vector<UINT> expected =
            k.action == ClickActionDrag ? std::vector<UINT>{press == 0 ? UINT(WM_LBUTTONDOWN) : UINT(WM_LBUTTONUP)}
                                        : k.messages;
        m_targetWindow.ClearEvents();
        m_box.Press(k.switchBit);
        if (!m_box.WaitForReads(6)) return Fail("the program does not read the switch box");
        m_box.Press(0);
        if (!m_box.WaitForReads(2)) return Fail("the program does not read the switch box");
        m_targetWindow.WaitForEvents(expected.size(), kReactionMs);
        PumpFor(30);
        const std::vector<UINT> got = Presses(m_targetWindow.Events());
        if (got != expected)
            return Fail(std::string("switch ") + k.name + ": expected " + Names(expected) + "got " + Names(got));
        ++m_done[kSwitch];
    }
    return true;
}

bool Drive::Step(Kind kind) {
    bool ok = false;
    switch (kind) {
    case kClick: ok = ClickStep(); break;
    case kSelection: ok = SelectionStep(); break;
    case kQuit: ok = QuitStep(); break;
    case kSheet: ok = SheetStep(false); break;
    case kKey: ok = SheetStep(true); break;
    case kSwitch: ok = SwitchStep(); break;
    case kRest: ok = RestStep(); break;
    default: break;
    }
    // Counted whether or not the step succeeded, so the next try takes the next rotation.
    ++m_steps[kind];
    return ok;
}

// Writes a header naming the columns and takes a first sample. Steps then run until every kind
// reaches its target, the program ends or failures pass the limit, with a sample whenever the
// interval has passed and one more at the end.
int Drive::Run() {
    m_startMs = NowMs();
    m_nextSampleMs = m_startMs + m_sampleMs;
    {
        std::ofstream out(m_samplesFile.c_str(), std::ios::app);
        out << "# seconds gdi user rss_anon_kb vm_rss_kb heap_kb heap_blocks crt_kb crt_blocks";
        for (const char* name : kKindNames) out << " " << name;
        out << " failures\n";
    }
    TakeSample();
    for (;;) {
        // The kind furthest behind its share goes next.
        int next = -1;
        // The lowest done/target share goes next, and a tie goes to the earlier kind. E.g. with
        // targets of 10000 clicks and 200 quits, after 50 clicks and 1 quit both shares are 0.005,
        // so clicks go next, which keeps the kinds interleaved.
        double least = 1.0;
        for (int k = 0; k < kKinds; ++k) {
            if (m_target[k] <= 0 || m_done[k] >= m_target[k]) continue;
            const double share = static_cast<double>(m_done[k]) / static_cast<double>(m_target[k]);
            if (next < 0 || share < least) {
                next = k;
                least = share;
            }
        }
        if (next < 0) break;
        if (!m_run.Running()) {
            std::printf("FAILED: the program has ended\n");
            ++m_failures;
            break;
        }
        Step(static_cast<Kind>(next));
        if (m_failures > kMaxFailures) {
            std::printf("FAILED: too many failures, the drive stops\n");
            break;
        }
        // The next sample time moves on by a fixed interval, so a long step delays a sample
        // without shifting the ones after it.
        if (NowMs() >= m_nextSampleMs) {
            TakeSample();
            m_nextSampleMs += m_sampleMs;
        }
    }
    MovePointer(kParking);
    PumpFor(1000);
    TakeSample();
    std::printf("done:");
    for (int k = 0; k < kKinds; ++k) std::printf(" %s %ld/%ld", kKindNames[k], m_done[k], m_target[k]);
    std::printf(", failures %d\n", m_failures);
    // Returns 1 when any step failed, even if every target was reached afterwards.
    return m_failures ? 1 : 0;
}

}  // namespace

// Returns 2 when Prepare fails, and otherwise the result of Run.
int wmain() {
    Drive drive;
    if (!drive.Prepare()) return 2;
    return drive.Run();
}
