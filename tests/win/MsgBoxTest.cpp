// The program's own message box inside the test process: ShowMsgBox runs
// its modal loop on this thread, and a thread timer, dispatched by that
// loop, looks at the box and answers it by key, button or not at all.
// Lumidor itself never shows a box with a time-out, so the time-out is
// tested here. The text table is not loaded: the buttons carry the
// built-in captions.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <ostream>

#include "base/AppState.h"
#include "config/MsgBox.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/MessageBoxes.h"

using namespace lumidor_test;

namespace {

// What the thread timer saw while the box was open.
struct Seen {
    bool found = false;
    bool flagWhileOpen = false;
    MessageBoxInfo box;
};

Seen* g_seen = nullptr;
std::function<void(const MessageBoxInfo&)>* g_answer = nullptr;
double g_foundAt = 0;
bool g_answered = false;

constexpr double kAnswerAfterMs = 150;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_seen->found) {
        std::vector<HWND> boxes = FindMessageBoxes(GetCurrentProcessId());
        if (boxes.empty() || !ReadMessageBox(boxes[0], &g_seen->box)) return;
        g_seen->found = true;
        g_seen->flagWhileOpen = g_MsgBoxOpen;
        g_foundAt = NowMs();
        return;
    }
    if (!g_answered && g_answer && NowMs() - g_foundAt >= kAnswerAfterMs) {
        g_answered = true;
        (*g_answer)(g_seen->box);
    }
}

struct BoxRun {
    int result = 0;
    double elapsedMs = 0;
    Seen seen;
};

// ShowMsgBox with a watcher; answer == nullptr leaves the box alone.
BoxRun ShowWatched(const wchar_t* text, int buttons, int timeoutMs,
                std::function<void(const MessageBoxInfo&)> answer) {
    BoxRun run;
    g_seen = &run.seen;
    g_answer = answer ? &answer : nullptr;
    g_answered = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, Watch);
    const double start = NowMs();
    run.result = ShowMsgBox(text, buttons, timeoutMs);
    run.elapsedMs = NowMs() - start;
    KillTimer(nullptr, timer);
    g_seen = nullptr;
    g_answer = nullptr;
    return run;
}

struct AnswerCase {
    const char* name;
    int buttons;
    std::function<void(const MessageBoxInfo&)> answer;
    int result;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

const auto kEnter = [](const MessageBoxInfo& box) { PressKey(box.hwnd, VK_RETURN); };
const auto kEscape = [](const MessageBoxInfo& box) { PressKey(box.hwnd, VK_ESCAPE); };
const auto kOkButton = [](const MessageBoxInfo& box) { PressButton(box, IDOK); };
const auto kCancelButton = [](const MessageBoxInfo& box) { PressButton(box, IDCANCEL); };
const auto kCloseBox = [](const MessageBoxInfo& box) {
    PostMessageW(box.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
};

class OwnMessageBox : public ::testing::TestWithParam<AnswerCase> {};

// Every answer ends the box at once with its result, long before the
// time-out; the box is on top with the built-in captions in their places.
TEST_P(OwnMessageBox, AnAnswerEndsTheBoxAtOnceWithItsResult) {
    const AnswerCase& c = GetParam();
    BoxRun run = ShowWatched(L"Eine Frage?", c.buttons, 8000, c.answer);

    ASSERT_TRUE(run.seen.found) << "no visible box with control 1028";
    EXPECT_EQ(run.result, c.result);
    EXPECT_LT(run.elapsedMs, 3000.0) << "the answer did not end the box at once";
    EXPECT_FALSE(g_MsgBoxOpen);
    EXPECT_TRUE(run.seen.flagWhileOpen) << "g_MsgBoxOpen not set while the box was open";

    const MessageBoxInfo& box = run.seen.box;
    EXPECT_EQ(box.kind, BoxKind::Own);
    EXPECT_EQ(box.title, L"Lumidor");
    EXPECT_EQ(box.text, L"Eine Frage?");
    EXPECT_TRUE(box.exStyle & WS_EX_TOPMOST) << "the box is not topmost";
    EXPECT_EQ(OwnBoxLayoutProblems(box, c.buttons), "") << Describe(box);
    ASSERT_TRUE(box.Button(IDOK)) << Describe(box);
    EXPECT_EQ(box.Button(IDOK)->caption, L"Ja");
    if (c.buttons == 1) {
        ASSERT_TRUE(box.Button(IDCANCEL)) << Describe(box);
        EXPECT_EQ(box.Button(IDCANCEL)->caption, L"Nein");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OwnMessageBox,
    ::testing::Values(AnswerCase{"OneButtonEnter", 0, kEnter, IDOK},
                      AnswerCase{"OneButtonEscape", 0, kEscape, IDCANCEL},
                      AnswerCase{"OneButtonOk", 0, kOkButton, IDOK},
                      AnswerCase{"TwoButtonsEnter", 1, kEnter, IDOK},
                      AnswerCase{"TwoButtonsEscape", 1, kEscape, IDCANCEL},
                      AnswerCase{"TwoButtonsOk", 1, kOkButton, IDOK},
                      AnswerCase{"TwoButtonsCancel", 1, kCancelButton, IDCANCEL},
                      AnswerCase{"TwoButtonsCloseBox", 1, kCloseBox, IDCANCEL}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(OwnMessageBoxTimeOut, EndsTheBoxWithOkAfterItsTime) {
    BoxRun run = ShowWatched(L"Gleich vorbei", 1, 8000, nullptr);

    ASSERT_TRUE(run.seen.found) << "no visible box with control 1028";
    EXPECT_TRUE(run.seen.flagWhileOpen);
    EXPECT_FALSE(g_MsgBoxOpen);
    EXPECT_EQ(run.result, IDOK);
    // Timers here are never early. A loaded machine makes them late by any
    // amount, so no upper bound: that the box ended by itself with OK,
    // without an answer, shows the time-out at work.
    EXPECT_GE(run.elapsedMs, 8000.0 - 1.0);
}

}  // namespace
