// The class layer over Win32 inside the test process: a two-page property
// sheet driven through the documented sheet messages, modal loops that end
// when their window is destroyed by someone else, the exception barrier of
// the dialog and subclass procedures, and the key pre-translation of the
// modal loops. The default end of the program at an exception is seen from
// outside, in a probe process.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/PropertySheet.h"
#include "tests/win/BoxAnswerer.h"
#include "tests/win/framework/FrameworkTestIds.h"
#include "tests/win/harness/Harness.h"

using namespace lumidor_test;

namespace {

// Records the exceptions that reached a window procedure instead of ending
// the process; each test clears it.
class RecordingApp : public CWinApp {
public:
    void OnWindowProcException(const std::wstring& what) override { m_caught.push_back(what); }
    std::vector<std::wstring> m_caught;
};
RecordingApp g_app;

constexpr UINT kMsgStep = WM_APP + 1;
constexpr UINT_PTR kWatchdogTimer = 77;
constexpr UINT kWatchdogMs = 10000;

// A modal loop that never ends would hang the whole test program; the
// watchdog ends it with WM_QUIT instead, and the test fails on the flag.
bool g_watchdogFired = false;
void CALLBACK Watchdog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_watchdogFired = true;
    PostQuitMessage(0);
}

struct WatchdogScope {
    WatchdogScope() {
        g_watchdogFired = false;
        m_id = SetTimer(nullptr, 0, kWatchdogMs, &Watchdog);
    }
    ~WatchdogScope() {
        KillTimer(nullptr, m_id);
        // A fired watchdog leaves its WM_QUIT behind the ended loop.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    UINT_PTR m_id = 0;
};

class LoggingPage : public CPropertyPage {
public:
    LoggingPage(UINT templateId, const wchar_t* name, std::vector<std::wstring>& log)
        : CPropertyPage(templateId), m_name(name), m_log(log) {}

    BOOL OnSetActive() override {
        m_log.push_back(m_name + L" set-active");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        m_log.push_back(m_name + L" kill-active");
        return m_bRefuseToLeave ? FALSE : TRUE;
    }
    BOOL OnApply() override {
        m_log.push_back(m_name + L" apply");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { m_log.push_back(m_name + L" reset"); }

    bool m_bRefuseToLeave = false;

private:
    std::wstring m_name;
    std::vector<std::wstring>& m_log;
};

// Two pages; a script of steps runs once the sheet is up, one step per
// posted message, so that each step sees the sheet after the system has
// handled the one before.
class ScriptedSheet : public CPropertySheet {
public:
    explicit ScriptedSheet(std::vector<std::function<void(ScriptedSheet&)>> steps)
        : CPropertySheet(L"Two pages"), m_first(IDD_FW_PAGE1, L"first", m_log),
          m_second(IDD_FW_PAGE2, L"second", m_log), m_steps(std::move(steps)) {
        AddPage(&m_first);
        AddPage(&m_second);
    }

    BOOL OnInitDialog() override {
        m_log.push_back(L"sheet init");
        PostMessage(kMsgStep, 0);
        return TRUE;
    }

    bool ApplyEnabled() const {
        HWND apply = ::GetDlgItem(m_hWnd, 0x3021);
        return apply && ::IsWindowEnabled(apply);
    }

    std::vector<std::wstring> m_log;
    LoggingPage m_first;
    LoggingPage m_second;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg != kMsgStep) return CPropertySheet::OnMessage(msg, wp, lp, result);
        const size_t step = wp;
        if (step < m_steps.size()) {
            m_steps[step](*this);
            if (m_hWnd) PostMessage(kMsgStep, step + 1);
        }
        result = 0;
        return true;
    }

private:
    std::vector<std::function<void(ScriptedSheet&)>> m_steps;
};

using Step = std::function<void(ScriptedSheet&)>;

class Framework : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }
    void SetUp() override { g_app.m_caught.clear(); }
};

TEST_F(Framework, SheetSwitchesPagesAndOkAppliesEveryCreatedPage) {
    bool applyBeforeChange = true;
    bool applyAfterChange = false;
    int activeAfterSwitch = -1;
    ScriptedSheet sheet({
        [&](ScriptedSheet& s) { applyBeforeChange = s.ApplyEnabled(); },
        [&](ScriptedSheet& s) {
            s.m_log.push_back(L"-- switch");
            s.SetActivePage(1);
            activeAfterSwitch = s.GetActiveIndex();
        },
        [&](ScriptedSheet& s) {
            s.m_second.SetModified();
            applyAfterChange = s.ApplyEnabled();
            s.m_log.push_back(L"-- ok");
        },
        [&](ScriptedSheet& s) { PropSheet_PressButton(s.m_hWnd, PSBTN_OK); },
    });
    WatchdogScope watchdog;
    const INT_PTR result = sheet.DoModal();
    ASSERT_FALSE(g_watchdogFired) << "the sheet did not end";
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(applyBeforeChange) << "Apply is enabled before any page changed";
    EXPECT_TRUE(applyAfterChange) << "SetModified did not enable Apply";
    EXPECT_EQ(activeAfterSwitch, 1);
    // The sheet's own start-up sees its first page already active.
    const std::vector<std::wstring> expected{
        L"first set-active", L"sheet init",       L"-- switch",   L"first kill-active", L"second set-active",
        L"-- ok",            L"second kill-active", L"first apply", L"second apply"};
    EXPECT_EQ(sheet.m_log, expected);
    EXPECT_FALSE(sheet.m_first.IsModified());
    EXPECT_FALSE(sheet.m_second.IsModified());
    EXPECT_EQ(sheet.m_hWnd, nullptr) << "the sheet window outlived DoModal";
}

TEST_F(Framework, SheetApplyKeepsItOpenAndCancelResetsWithoutApplying) {
    bool applyAfterApply = true;
    bool openAfterApply = false;
    ScriptedSheet sheet({
        [&](ScriptedSheet& s) { s.m_first.SetModified(); },
        [&](ScriptedSheet& s) {
            s.m_log.push_back(L"-- apply");
            PropSheet_PressButton(s.m_hWnd, PSBTN_APPLYNOW);
        },
        [&](ScriptedSheet& s) {
            applyAfterApply = s.ApplyEnabled();
            openAfterApply = IsWindowVisible(s.m_hWnd) && PropSheet_GetCurrentPageHwnd(s.m_hWnd) != nullptr;
            s.m_log.push_back(L"-- cancel");
            PropSheet_PressButton(s.m_hWnd, PSBTN_CANCEL);
        },
    });
    WatchdogScope watchdog;
    const INT_PTR result = sheet.DoModal();
    ASSERT_FALSE(g_watchdogFired) << "the sheet did not end";
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(applyAfterApply) << "Apply stays enabled after applying";
    EXPECT_TRUE(openAfterApply) << "Apply closed the sheet";
    // The second page was never shown, so it has no window and hears of
    // neither. (After Apply the system may activate the page once more.)
    std::vector<std::wstring> log;
    for (const std::wstring& entry : sheet.m_log)
        if (entry != L"first set-active" && entry != L"first kill-active") log.push_back(entry);
    const std::vector<std::wstring> expected{L"sheet init", L"-- apply", L"first apply", L"-- cancel",
                                             L"first reset"};
    EXPECT_EQ(log, expected);
}

TEST_F(Framework, PageThatRefusesToLeaveKeepsTheSheetOpenUntilEndDialog) {
    int activeAfterOk = -1;
    ScriptedSheet sheet({
        [&](ScriptedSheet& s) {
            s.m_first.m_bRefuseToLeave = true;
            PropSheet_PressButton(s.m_hWnd, PSBTN_OK);
        },
        [&](ScriptedSheet& s) {
            activeAfterOk = s.GetActiveIndex();
            s.EndDialog(42);
        },
    });
    WatchdogScope watchdog;
    const INT_PTR result = sheet.DoModal();
    ASSERT_FALSE(g_watchdogFired);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(activeAfterOk, 0);
    for (const std::wstring& entry : sheet.m_log) EXPECT_NE(entry, L"first apply");
}

constexpr UINT kEndCommand = 1100;
constexpr INT_PTR kEndResult = 5;

// A dialog that records its commands; 999 throws, kEndCommand ends it.
class PlainDialog : public CDialog {
public:
    PlainDialog() : CDialog(IDD_FW_DIALOG) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return TRUE;
    }
    bool OnCommand(UINT code, UINT id, HWND control) override {
        // Menu-like commands only, not the notifications of the edit field.
        if (code == 0) commands.push_back(id);
        if (id == 999) throw std::runtime_error("handler failed on purpose");
        if (id == kEndCommand) {
            EndDialog(kEndResult);
            return true;
        }
        return CDialog::OnCommand(code, id, control);
    }
    std::function<void(PlainDialog&)> onInit;
    std::vector<UINT> commands;
};

HWND g_destroyTarget = nullptr;
void CALLBACK DestroyTarget(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    DestroyWindow(g_destroyTarget);
}

TEST_F(Framework, ModalLoopEndsWhenItsWindowIsDestroyedFromOutside) {
    struct Case {
        const char* name;
        bool destroyOwner;  // else the dialog itself
    };
    for (const Case& c : {Case{"owner destroyed", true}, Case{"dialog destroyed", false}}) {
        SCOPED_TRACE(c.name);
        HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner, nullptr);
        PlainDialog dialog;
        HWND dialogWindow = nullptr;
        bool ownerDisabledWhileOpen = false;
        dialog.onInit = [&](PlainDialog& d) {
            dialogWindow = d.m_hWnd;
            g_destroyTarget = c.destroyOwner ? owner : d.m_hWnd;
            SetTimer(nullptr, 0, 50, &DestroyTarget);
        };
        WatchdogScope watchdog;
        const INT_PTR result = dialog.DoModal(owner);
        ownerDisabledWhileOpen = !c.destroyOwner && IsWindow(owner) && !IsWindowEnabled(owner);
        EXPECT_FALSE(g_watchdogFired) << "the modal loop kept waiting for a window that is gone";
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(IsWindow(dialogWindow));
        EXPECT_EQ(dialog.m_hWnd, nullptr);
        if (!c.destroyOwner) {
            EXPECT_FALSE(ownerDisabledWhileOpen) << "the owner stays disabled";
            DestroyWindow(owner);
        }
    }
}

TEST_F(Framework, AnExceptionInADialogHandlerStopsAtTheBarrier) {
    PlainDialog dialog;
    LRESULT answerToThrow = -1;
    dialog.onInit = [&](PlainDialog& d) {
        // Sent, so the exception would have to unwind through the system's
        // dispatch to reach us.
        answerToThrow = SendMessageW(d.m_hWnd, WM_COMMAND, 999, 0);
        SendMessageW(d.m_hWnd, WM_COMMAND, 1000, 0);
        d.EndDialog(7);
    };
    WatchdogScope watchdog;
    EXPECT_EQ(dialog.DoModal(), 7);
    ASSERT_EQ(g_app.m_caught.size(), 1u);
    EXPECT_EQ(g_app.m_caught[0], L"handler failed on purpose");
    EXPECT_EQ(answerToThrow, 0);
    // The dialog goes on handling messages after the failed one.
    EXPECT_EQ(dialog.commands, (std::vector<UINT>{999, 1000}));
}

// A subclassed edit control that throws on one private message and eats
// the key messages addressed to it before the dialog manager sees them.
class TestEdit : public CEdit {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message != WM_KEYDOWN) return FALSE;
        keysSeen.push_back(static_cast<UINT>(msg->wParam));
        return TRUE;
    }
    std::vector<UINT> keysSeen;
    std::vector<UINT> keysReachingTheControl;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_APP + 5) throw std::logic_error("control failed on purpose");
        if (msg == WM_KEYDOWN) keysReachingTheControl.push_back(static_cast<UINT>(wp));
        return CEdit::WindowProc(msg, wp, lp);
    }
};

TEST_F(Framework, AnExceptionInASubclassedControlLeavesTheMessageToTheControl) {
    PlainDialog dialog;
    TestEdit edit;
    int lengthAfter = -1;
    dialog.onInit = [&](PlainDialog& d) {
        ASSERT_TRUE(edit.SubclassDlgItem(IDC_FW_EDIT, &d));
        SetWindowTextW(edit.m_hWnd, L"abc");
        SendMessageW(edit.m_hWnd, WM_APP + 5, 0, 0);
        lengthAfter = GetWindowTextLengthW(edit.m_hWnd);
        d.EndDialog(IDOK);
    };
    WatchdogScope watchdog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(g_app.m_caught.size(), 1u);
    EXPECT_EQ(g_app.m_caught[0], L"control failed on purpose");
    EXPECT_EQ(lengthAfter, 3);
}

TEST_F(Framework, ModalLoopOffersKeysToTheControlsBeforeTheDialogManager) {
    PlainDialog dialog;
    TestEdit edit;
    dialog.onInit = [&](PlainDialog& d) {
        ASSERT_TRUE(edit.SubclassDlgItem(IDC_FW_EDIT, &d));
        // Esc and Enter to the edit control would end the dialog through
        // the dialog manager; the control takes them first.
        PostMessageW(edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(edit.m_hWnd, WM_KEYDOWN, 'A', 0);
        d.PostMessage(WM_COMMAND, kEndCommand, 0);
    };
    WatchdogScope watchdog;
    EXPECT_EQ(dialog.DoModal(), kEndResult);
    EXPECT_EQ(edit.keysSeen, (std::vector<UINT>{VK_ESCAPE, VK_RETURN, 'A'}));
    EXPECT_TRUE(edit.keysReachingTheControl.empty());
}

// The default answer of the class layer to an exception in a handler, seen
// from outside: a standard box that names it, then the end of the process
// with exit code 3.
TEST_F(Framework, WithoutAnOverrideAnExceptionEndsTheProgramWithAMessage) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring probe(self);
    probe = probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"lumidor_barrier_probe.exe";
    std::wstring commandLine = L"\"" + probe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "cannot start " << Narrow(probe);
    DWORD exitCode = 0;
    std::vector<AnsweredBox> boxes;
    {
        BoxAnswerer answerer(process.dwProcessId, IDYES, IDOK);
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0) << "the probe did not end";
        boxes = answerer.Boxes();
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 3u);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    EXPECT_NE(boxes[0].text.find(L"probe failure 999"), std::wstring::npos) << Narrow(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(L"Internal error"), std::wstring::npos) << Narrow(boxes[0].text);
}

}  // namespace
