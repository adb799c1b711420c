/*
 * A thread started by the constructor looks for message boxes of one process about every 5 ms. It
 * records each box it finds and posts a click on the chosen button, and the destructor stops and
 * joins that thread. The records are shared with the caller's thread under m_mutex, and Boxes and
 * WaitForBoxes read them. Describe turns the records into text for failure messages.
 */
#include "tests/win/BoxAnswerer.h"

#include <algorithm>

#include "tests/win/harness/Harness.h"

namespace lumidor_test {

namespace {

// Ids of the text control in the standard box and in the own box; Answer tries the own id first.
constexpr int kStandardTextId = 0xFFFF;
constexpr int kOwnTextId = 1028;
// Bounds each text request, so a hung window costs the thread at most this long; TextOf then
// returns an empty text.
constexpr UINT kMessageTimeoutMs = 2000;

// Asks for the length, then copies into length + 1 characters for the terminator. Trimming to the
// smaller of copied and length drops the terminator and any text that grew between the two
// requests.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kMessageTimeoutMs, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             kMessageTimeoutMs, &copied))
        return {};
    text.resize(std::min<size_t>(copied, length));
    return text;
}

struct Search {
    DWORD pid;
    std::vector<HWND> found;
};

// Always returns TRUE so that every top-level window is checked. The cheap tests come first and
// the text request, which waits on the window, comes last.
BOOL CALLBACK CollectBoxes(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t className[16] = {};
    GetClassNameW(hwnd, className, 16);
    if (std::wstring(className) != L"#32770") return TRUE;
    if (!GetDlgItem(hwnd, kStandardTextId) && !GetDlgItem(hwnd, kOwnTextId)) return TRUE;
    if (TextOf(hwnd) != L"Lumidor") return TRUE;
    search->found.push_back(hwnd);
    return TRUE;
}

bool VisibleButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && IsWindowVisible(button);
}

}  // namespace

// m_thread is the last member, so Run starts only after every other member is initialised.
BoxAnswerer::BoxAnswerer(DWORD pid, int yesNoAnswer, int ownBoxAnswer)
    : m_pid(pid), m_yesNoAnswer(yesNoAnswer), m_ownBoxAnswer(ownBoxAnswer), m_thread([this] { Run(); }) {}

BoxAnswerer::~BoxAnswerer() {
    // The flag also ends Answer's wait for a box to go, so the join does not wait up to 5 s.
    m_stop = true;
    m_thread.join();
}

std::vector<AnsweredBox> BoxAnswerer::Boxes() const {
    // Returns a copy, so the caller can read it while the thread appends.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

bool BoxAnswerer::WaitForBoxes(size_t n, double timeoutMs) const {
    return PumpUntil([&] { return Boxes().size() >= n; }, timeoutMs);
}

void BoxAnswerer::Run() {
    while (!m_stop) {
        Search search{m_pid, {}};
        EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&search));
        for (HWND box : search.found) Answer(box);
        Sleep(5);
    }
}

// Records the box, presses its button and waits until the box has gone,
// so that one box is never answered twice.
void BoxAnswerer::Answer(HWND box) {
    AnsweredBox answered;
    HWND text = GetDlgItem(box, kOwnTextId);
    if (!text) text = GetDlgItem(box, kStandardTextId);
    answered.text = TextOf(text);
    // The box counts as Yes/No only when both buttons are visible.
    answered.yesNo = VisibleButton(box, IDYES) && VisibleButton(box, IDNO);
    answered.pressed = answered.yesNo ? m_yesNoAnswer : m_ownBoxAnswer;
    // An answer whose button is not shown, such as IDCANCEL on a one-button own box, becomes IDOK,
    // and the record keeps the button actually pressed.
    if (!VisibleButton(box, answered.pressed)) answered.pressed = IDOK;
    HWND button = GetDlgItem(box, answered.pressed);
    const WPARAM command = MAKEWPARAM(answered.pressed, BN_CLICKED);
    {
        // Recorded before the press: the code under test may go on, and ask
        // for the record, as soon as the box has gone.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back(std::move(answered));
    }
    // A post rather than a send keeps this thread out of the box's handler.
    PostMessageW(box, WM_COMMAND, command, reinterpret_cast<LPARAM>(button));
    // Waits at most 1000 x 5 ms, about 5 s, for the box to be destroyed or hidden.
    for (int i = 0; i < 1000 && !m_stop && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(5);
}

std::string Describe(const std::vector<AnsweredBox>& boxes) {
    if (boxes.empty()) return "(no box)";
    std::string text;
    for (const AnsweredBox& box : boxes) {
        if (!text.empty()) text += "; ";
        text += (box.yesNo ? "standard \"" : "own \"") + Narrow(box.text) + "\" -> ";
        // Any value other than IDYES, IDNO or IDOK is shown as IDCANCEL.
        text += box.pressed == IDYES ? "IDYES" : box.pressed == IDNO ? "IDNO" : box.pressed == IDOK ? "IDOK" : "IDCANCEL";
    }
    return text;
}

}  // namespace lumidor_test
