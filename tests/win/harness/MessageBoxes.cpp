/*
 * Finds, reads and answers the message boxes of one process, and starts, watches and stops that
 * process. Boxes are found among top-level windows by process id, read by cross-process messages
 * with a time-out, and answered by posted clicks or typed keys. LumidorRun owns the process handle
 * and caches the main window, and its waits pump this thread through PumpUntil while polling.
 * FollowStartup repeats find, record, answer and wait-for-close until the process ends, its frame
 * is shown or one shared deadline passes.
 */
#include "tests/win/harness/MessageBoxes.h"

#include <algorithm>

#include "tests/win/harness/Harness.h"

namespace lumidor_test {

namespace {

// Caps each cross-process text query, so a hung program delays a read by at most 2 seconds.
constexpr UINT kAnswerTimeoutMs = 2000;

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// WM_GETTEXT by message, which the system carries across processes.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kAnswerTimeoutMs, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, kAnswerTimeoutMs, &copied))
        return {};
    // The buffer has room for the terminator, but the copied count excludes it. Taking the smaller
    // of that count and the asked length keeps replies that disagree from lengthening the string.
    text.resize(std::min<size_t>(copied, length));
    return text;
}

// Only #32770 windows that hold one of the two text controls count as boxes.
bool IsMessageBox(HWND hwnd) {
    return ClassOf(hwnd) == L"#32770" &&
           (GetDlgItem(hwnd, kStandardBoxTextId) || GetDlgItem(hwnd, kOwnBoxTextId));
}

struct BoxSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectBoxes(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<BoxSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->pid && IsWindowVisible(hwnd) && IsMessageBox(hwnd)) search->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

// The result points into buttons, so it lasts only while that vector is unchanged; nullptr when no
// id matches.
const BoxButton* MessageBoxInfo::Button(int id) const {
    for (const BoxButton& b : buttons)
        if (b.id == id) return &b;
    return nullptr;
}

std::string Describe(const MessageBoxInfo& box) {
    std::string text = box.kind == BoxKind::Own ? "[own] \"" : "[standard] \"";
    text += Narrow(box.title) + "\": " + Narrow(box.text) + " {";
    for (size_t i = 0; i < box.buttons.size(); ++i)
        text += (i ? "|" : "") + Narrow(box.buttons[i].caption);
    return text + "}";
}

// ended wins over frameShown, which wins over timedOut; "then ?" appears only when no flag is set.
std::string Describe(const StartupOutcome& outcome) {
    std::string text;
    for (size_t i = 0; i < outcome.messages.size(); ++i)
        text += std::to_string(i + 1) + ". " + Describe(outcome.messages[i]) + "\n";
    if (outcome.messages.empty()) text += "(no message)\n";
    text += outcome.ended        ? "then the program ended"
            : outcome.frameShown ? "then the main window was shown"
            : outcome.timedOut   ? "then nothing more happened (time-out)"
                                 : "then ?";
    return text;
}

std::vector<HWND> FindMessageBoxes(DWORD pid) {
    BoxSearch search{pid, {}};
    EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Works on a local copy, so on false *info is left untouched.
bool ReadMessageBox(HWND box, MessageBoxInfo* info) {
    if (!IsWindow(box)) return false;
    MessageBoxInfo read;
    read.hwnd = box;
    HWND own = GetDlgItem(box, kOwnBoxTextId);
    read.kind = own ? BoxKind::Own : BoxKind::Standard;
    read.title = TextOf(box);
    read.text = TextOf(own ? own : GetDlgItem(box, kStandardBoxTextId));
    GetClientRect(box, &read.client);
    read.exStyle = GetWindowLongPtrW(box, GWL_EXSTYLE);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) != L"Button" || !IsWindowVisible(child)) continue;
        BoxButton button;
        button.id = GetDlgCtrlID(child);
        button.caption = TextOf(child);
        GetWindowRect(child, &button.rect);
        // A RECT is two POINTs, so mapping two points turns the screen rectangle into the box's
        // client coordinates.
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button.rect), 2);
        read.buttons.push_back(button);
    }
    // Describe and OwnBoxLayoutProblems rely on this left-to-right order; the z-order of the
    // children need not follow their position.
    std::sort(read.buttons.begin(), read.buttons.end(),
              [](const BoxButton& a, const BoxButton& b) { return a.rect.left < b.rect.left; });
    // The box may have closed during the reads, and such a result is dropped.
    if (!IsWindow(box)) return false;
    *info = std::move(read);
    return true;
}

std::string OwnBoxLayoutProblems(const MessageBoxInfo& box, int buttons) {
    auto rectText = [](const RECT& r) {
        return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
               std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    };
    std::string where = " in a client area of " + std::to_string(box.client.right) + " x " +
                        std::to_string(box.client.bottom);
    // buttons 0 means OK alone and any other value means OK then Cancel. A wrong count returns
    // early, because the checks below index buttons by that count.
    const std::vector<int> ids = buttons == 0 ? std::vector<int>{IDOK} : std::vector<int>{IDOK, IDCANCEL};
    if (box.buttons.size() != ids.size()) {
        return "expected " + std::to_string(ids.size()) + " visible button(s), found " +
               std::to_string(box.buttons.size());
    }
    std::string problems;
    const RECT& ok = box.buttons[0].rect;
    const LONG w = ok.right - ok.left;
    const LONG h = ok.bottom - ok.top;
    for (size_t i = 0; i < ids.size(); ++i) {
        const BoxButton& b = box.buttons[i];
        const std::string name = "button " + std::to_string(b.id) + " at " + rectText(b.rect);
        if (b.id != ids[i]) problems += "button " + std::to_string(i + 1) + " from the left has id " +
                                        std::to_string(b.id) + "; ";
        if (b.rect.right - b.rect.left != w || b.rect.bottom - b.rect.top != h)
            problems += name + " differs in size from the OK button; ";
        // Example: in a 300 x 120 client with 80 x 24 buttons, every top must be 120 - 24 - 10 =
        // 86. OK alone starts at (300 - 80) / 2 = 110, and with two buttons Cancel starts at 300 -
        // 80 - 10 = 210.
        if (b.rect.top != box.client.bottom - h - 10) problems += name + " is not 10 px above the bottom; ";
    }
    if (buttons == 0) {
        if (ok.left != (box.client.right - w) / 2) problems += "OK at " + rectText(ok) + " is not centred; ";
    } else {
        if (ok.left != 10) problems += "OK at " + rectText(ok) + " is not at x = 10; ";
        const RECT& cancel = box.buttons[1].rect;
        if (cancel.left != box.client.right - w - 10)
            problems += "Cancel at " + rectText(cancel) + " is not 10 px from the right edge; ";
    }
    return problems.empty() ? problems : problems + where;
}

// Returns once the click is queued, not when the box has acted on it; lParam is null when no
// control has that id.
bool PressButton(const MessageBoxInfo& box, int id) {
    HWND button = GetDlgItem(box.hwnd, id);
    return PostMessageW(box.hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
}

// SendInput types into the foreground window, so nothing is sent unless the box becomes foreground
// within 3 seconds.
bool PressKey(HWND box, WORD vk) {
    SetForegroundWindow(box);
    if (!PumpUntil([&] { return GetForegroundWindow() == box; }, 3000)) return false;
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = vk;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, keys, sizeof(INPUT)) == 2;
}

bool WaitUntilClosed(HWND box, double timeoutMs) {
    return PumpUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, timeoutMs);
}

LumidorRun::~LumidorRun() {
    Stop();
}

bool LumidorRun::Start(const std::wstring& exe, const std::wstring& workingFolder, std::string* error) {
    Stop();
    // CreateProcessW may write to the command line, so a writable buffer is passed.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.c_str(), &si, &m_pi)) {
        *error = "CreateProcess of " + Narrow(exe) + " failed with error " +
                 std::to_string(GetLastError());
        m_pi = {};
        return false;
    }
    return true;
}

bool LumidorRun::Attach(DWORD pid) {
    Stop();
    // Asks only for the rights to wait, terminate and query; hThread stays null, which Stop allows
    // for.
    m_pi.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!m_pi.hProcess) return false;
    m_pi.dwProcessId = pid;
    return true;
}

bool LumidorRun::Running() const {
    return m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

bool LumidorRun::WaitForExit(double timeoutMs) {
    return PumpUntil([&] { return !Running(); }, timeoutMs);
}

HWND LumidorRun::MainWindow() {
    if (m_main && IsWindow(m_main)) return m_main;
    m_main = nullptr;
    HWND hwnd = nullptr;
    // The process id filter keeps a window of another running instance, with the same class and
    // title, from being taken.
    while ((hwnd = FindWindowExW(nullptr, hwnd, kMainWindowClass, kMainWindowTitle))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == m_pi.dwProcessId) return m_main = hwnd;
    }
    return nullptr;
}

bool LumidorRun::FrameShown() {
    HWND main = MainWindow();
    return main && IsWindowVisible(main);
}

std::optional<MessageBoxInfo> LumidorRun::WaitForBox(double timeoutMs) {
    MessageBoxInfo box;
    bool found = PumpUntil(
        [&] {
            for (HWND hwnd : FindMessageBoxes(Pid()))
                if (ReadMessageBox(hwnd, &box)) return true;
            return !Running();
        },
        timeoutMs);
    // PumpUntil also ends when the process ends. In that case no box was read, hwnd stays null and
    // nullopt is returned.
    if (!found || !box.hwnd) return std::nullopt;
    return box;
}

StartupOutcome LumidorRun::FollowStartup(double timeoutMs) {
    StartupOutcome outcome;
    // One deadline covers the whole start-up, so each answered box shortens the next wait;
    // std::max keeps that wait from going negative.
    const double deadline = NowMs() + timeoutMs;
    for (;;) {
        MessageBoxInfo box;
        PumpUntil(
            [&] {
                for (HWND hwnd : FindMessageBoxes(Pid()))
                    if (ReadMessageBox(hwnd, &box)) return true;
                return !Running() || FrameShown();
            },
            std::max(0.0, deadline - NowMs()));
        if (box.hwnd) {
            outcome.messages.push_back(box);
            // OK when present, else Yes, else OK again.
            const int answer = box.Button(IDOK) ? IDOK : box.Button(IDYES) ? IDYES : IDOK;
            PressButton(box, answer);
            // A box still open 5 seconds after the answer ends the follow as timed out.
            if (!WaitUntilClosed(box.hwnd, 5000)) {
                outcome.timedOut = true;
                return outcome;
            }
            continue;
        }
        // No box was read, so the state is classified as ended, frame shown or time-out, in that
        // order.
        if (!Running()) {
            outcome.ended = true;
        } else if (FrameShown()) {
            outcome.frameShown = true;
        } else {
            outcome.timedOut = true;
        }
        return outcome;
    }
}

bool LumidorRun::Send(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, UINT timeoutMs) {
    HWND main = MainWindow();
    DWORD_PTR answer = 0;
    if (!main || !SendMessageTimeoutW(main, msg, wp, lp, SMTO_NORMAL, timeoutMs, &answer))
        return false;
    if (result) *result = static_cast<LRESULT>(answer);
    return true;
}

bool LumidorRun::Post(UINT msg, WPARAM wp, LPARAM lp) {
    HWND main = MainWindow();
    return main && PostMessageW(main, msg, wp, lp);
}

// Asks politely first and forces with exit code 99 when the process has not ended within a further
// 3 seconds. The members are reset afterwards, so a second call, as from the destructor, does
// nothing.
void LumidorRun::Stop() {
    if (!m_pi.hProcess) return;
    if (Running()) {
        HWND main = MainWindow();
        DWORD_PTR answer = 0;
        if (main) SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 3000, &answer);
        if (!WaitForExit(3000)) {
            TerminateProcess(m_pi.hProcess, 99);
            WaitForSingleObject(m_pi.hProcess, 5000);
        }
    }
    if (m_pi.hThread) CloseHandle(m_pi.hThread);
    CloseHandle(m_pi.hProcess);
    m_pi = {};
    m_main = nullptr;
}

}  // namespace lumidor_test
