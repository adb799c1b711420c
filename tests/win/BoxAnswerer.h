// Answers the message boxes of one process from a thread of its own, and
// records each box it answered: for tests in which the box is modal on the
// thread under test (in this process) or belongs to the program under test.
// A box is a visible top-level "#32770" window of that process with the
// title "Lumidor" and a text control: the standard box of Windows (Yes/No)
// or the program's own box (OK, and Cancel when it has two buttons).
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumidor_test {

struct AnsweredBox {
    std::wstring text;
    bool yesNo = false;  // the standard Yes/No box, else the own box
    int pressed = 0;     // the button pressed
};

class BoxAnswerer {
public:
    // yesNoAnswer: IDYES or IDNO for a Yes/No box; ownBoxAnswer: IDOK or
    // IDCANCEL for the own box.
    BoxAnswerer(DWORD pid, int yesNoAnswer, int ownBoxAnswer = IDOK);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    std::vector<AnsweredBox> Boxes() const;
    // Waits (pumping this thread) until n boxes have been answered.
    bool WaitForBoxes(size_t n, double timeoutMs) const;

private:
    void Run();
    void Answer(HWND box);

    DWORD m_pid;
    int m_yesNoAnswer;
    int m_ownBoxAnswer;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<AnsweredBox> m_boxes;
    std::thread m_thread;
};

// "standard "text" -> IDNO; own "text" -> IDOK", for failure messages.
std::string Describe(const std::vector<AnsweredBox>& boxes);

}  // namespace lumidor_test
