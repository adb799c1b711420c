// Settings through the running program: the real Lumidor.exe loads the
// settings files at start, its values are changed by its window messages,
// it is ended by the quit question or by the end of the session, and the
// next start gets back what the last one saved.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/win/BoxAnswerer.h"
#include "tests/win/SettingsTestFiles.h"
#include "tests/win/harness/Harness.h"

using namespace lumidor_test;

namespace {

// Upper bound in milliseconds for the program to end, used both by the poll after the quit
// question and, cast to DWORD, by the end-of-session wait.
constexpr double kExitTimeoutMs = 10000;

// Appends CRLF after every line, the last one included; for example {"[A]", "k=1"} gives
// "[A]\r\nk=1\r\n", and an empty list gives an empty string.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Settings with a value other than the default in nearly every key, all of
// them valid, and none that makes the program click by itself.
const std::string kStoredSettings = Lines({
    "[VERSION]", "AppName=ZEMTA Lumidor", "AppVersion=8.12",
    "[COMMON]", "AutoClickTime=2200", "CursorMoveRange=20", "DlgPosX=400", "DlgPosY=300", "ViewMode=1",
    "DesignName=Punkte", "Zoom=3", "bPauseMode=0", "bShowDynamicLeft=1", "bShowDynamicRight=1",
    "bShowDynamicTop=0", "bShowDynamicBottom=1", "bDynamicViewLeft=0", "bDynamicViewTop=1",
    "bDynamicViewRight=0", "bDynamicViewBottom=1", "bRepeatClick=1", "bOnlyTorvex=1", "bAutoRun=0",
    "bStartWithLeftClick=0", "bAll2Off=0", "bAll2LClick=0", "bDbl2LClick=1", "bAutoClickPreView=0",
    "bClickBeep=0", "ActionEnabled_1=1", "ActionEnabled_2=0", "ActionEnabled_3=1", "ActionEnabled_4=1",
    "ActionEnabled_5=0", "ActionEnabled_6=1", "ActionEnabled_7=1", "ActionEnabled_8=0", "ActionEnabled_9=1",
    "ActionEnabled_10=0",
    "[KEYS]",
    "bAlt_1=1", "bControl_1=0", "bKeyRepeat_1=1", "bShift_1=0", "KeyText_1=ALT+X", "RepeatInterval_1=800", "VirtualKey_1=-70",
    "bAlt_2=0", "bControl_2=1", "bKeyRepeat_2=0", "bShift_2=1", "KeyText_2=STRG+C", "RepeatInterval_2=150", "VirtualKey_2=67",
    "bAlt_3=1", "bControl_3=1", "bKeyRepeat_3=0", "bShift_3=0", "KeyText_3=Enter", "RepeatInterval_3=5000", "VirtualKey_3=13",
    "bAlt_4=0", "bControl_4=0", "bKeyRepeat_4=1", "bShift_4=1", "KeyText_4=F12", "RepeatInterval_4=100", "VirtualKey_4=123",
    "bAlt_5=0", "bControl_5=0", "bKeyRepeat_5=0", "bShift_5=0", "KeyText_5=Pos1", "RepeatInterval_5=4999", "VirtualKey_5=36",
});

// The tests compare the options file byte for byte with this text after each run, so any rewrite
// by the program shows up, even one with the same values.
const std::string kStoredOptions =
    Lines({"[VERSION]", "AppName=ZEMTA Lumidor", "AppVersion=8.12", "[COMMON]", "ShowConfigButton=1", "BeepClick=1",
           "WaitRepeatClick=1", "KeyPressTime=2500", "MousePressTime=50", "Site=installer"});

// The lines with the values of some keys replaced.
std::vector<IniLine> With(std::vector<IniLine> lines, const std::vector<IniLine>& changes) {
    // Each change sets the value of every line with the same section and key, so a change to a key
    // that is not there adds nothing. The result keeps the input's line count and order, and a
    // later change to the same key wins.
    for (const IniLine& change : changes)
        for (IniLine& line : lines)
            if (line.section == change.section && line.key == change.key) line.value = change.value;
    return lines;
}

class SettingsRoundTrip : public ::testing::Test {
protected:
    // Both files are removed before each test so a start sees only what the test writes. With an
    // empty folder the paths would be bare file names, so the test stops there.
    void SetUp() override {
        RemoveSettingsFiles();
        m_folder = UserFilesFolder();
        ASSERT_FALSE(m_folder.empty());
    }

    // Stops the program first, which also covers a test that failed an assertion while it was
    // still running, then removes the files so no test inherits them.
    void TearDown() override {
        m_lumidor.Stop();
        RemoveSettingsFiles();
    }

    std::wstring SettingsPath() const { return m_folder + L"SETTINGS2.DAT"; }
    std::wstring OptionsPath() const { return m_folder + L"Lumidor.ini"; }
    // A missing settings file is read as an empty string, so the comparison fails instead of the
    // read stopping the test.
    std::vector<IniLine> SettingsLines() const { return ParseIni(ReadBytes(SettingsPath()).value_or("")); }

    // An ASSERT in a void helper returns only from the helper, so every caller checks
    // HasFatalFailure right after it.
    void Start() {
        std::string error;
        ASSERT_TRUE(m_lumidor.Start(FindLumidorExe(), &error)) << error;
    }

    // If GetWindowRect fails, for example because there is no window, the rectangle stays all
    // zero.
    RECT FrameRect() const {
        RECT r{};
        GetWindowRect(m_lumidor.Window(), &r);
        return r;
    }

    // Moves the frame as a user would drag it; returns where it is then.
    RECT MoveFrame(int x, int y) {
        // SWP_NOSIZE makes the zero width and height ignored. The 200 ms pump lets the program
        // handle the move. The caller uses the read-back rectangle rather than x and y, since the
        // saved values are compared with where the frame really is.
        SetWindowPos(m_lumidor.Window(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(200);
        return FrameRect();
    }

    // Asks the program to quit and confirms in its own box.
    void QuitByQuestion() {
        // The answerer is created before the message is posted, so it is already watching when the
        // box appears.
        BoxAnswerer answerer(m_lumidor.Pid(), IDNO, IDOK);
        ASSERT_TRUE(m_lumidor.Post(kMsgQuitQuestion, 0, 0));
        ASSERT_TRUE(answerer.WaitForBoxes(1, 10000)) << "no quit question";
        ASSERT_TRUE(PumpUntil([&] { return !m_lumidor.Running(); }, kExitTimeoutMs))
            << "still running after the quit question: " << Describe(answerer.Boxes());
        const std::vector<AnsweredBox> boxes = answerer.Boxes();
        // Exactly one box must appear; any other box shown on the way out would make the count
        // differ.
        ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
        EXPECT_FALSE(boxes[0].yesNo) << "the quit question is the program's own box";
        m_lumidor.Stop();
    }

    void EndSession() {
        LRESULT answer = 0;
        // The reply to the end-of-session query is collected but not checked; only the process
        // ending within the timeout is required.
        ASSERT_TRUE(m_lumidor.EndSession(static_cast<DWORD>(kExitTimeoutMs), &answer))
            << "still running after WM_QUERYENDSESSION";
        m_lumidor.Stop();
    }

    std::wstring m_folder;
    LumidorProcess m_lumidor;
};

TEST_F(SettingsRoundTrip, ValuesSurviveTheQuitQuestionAndAreValidatedAtTheNextStart) {
    ASSERT_TRUE(WriteBytes(SettingsPath(), kStoredSettings));
    ASSERT_TRUE(WriteBytes(OptionsPath(), kStoredOptions));
    const std::vector<IniLine> stored = ParseIni(kStoredSettings);

    Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const RECT loaded = FrameRect();
    // 400 and 300 are the DlgPosX and DlgPosY values in the stored settings.
    EXPECT_EQ(loaded.left, 400);
    EXPECT_EQ(loaded.top, 300);
    // A second start would pass these; they are used unchecked.
    ASSERT_TRUE(m_lumidor.SetDwellTime(20));
    ASSERT_TRUE(m_lumidor.SetTolerance(9));
    // Moves the frame to 250, which differs from the loaded 400, so the check below can tell that
    // it moved.
    const RECT atExit = MoveFrame(250, 180);
    ASSERT_NE(atExit.left, loaded.left) << "the frame did not move";
    QuitByQuestion();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const std::vector<IniLine> afterFirst = SettingsLines();
    // Every key other than these four must be written back exactly as loaded, in the same order.
    const std::vector<IniLine> expectedFirst =
        With(stored, {{"COMMON", "AutoClickTime", "20"},
                      {"COMMON", "CursorMoveRange", "9"},
                      {"COMMON", "DlgPosX", std::to_string(atExit.left)},
                      {"COMMON", "DlgPosY", std::to_string(atExit.top)}});
    EXPECT_EQ(afterFirst, expectedFirst);
    EXPECT_EQ(ReadBytes(OptionsPath()), kStoredOptions) << "the options file is never written";

    Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const RECT restored = FrameRect();
    EXPECT_EQ(restored.left, atExit.left);
    EXPECT_EQ(restored.top, atExit.top);
    // The second run ends through the end of the session instead of the quit question, so both
    // exit paths are shown to save.
    EndSession();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const std::vector<IniLine> afterSecond = SettingsLines();
    // Only AutoClickTime differs after the second run: 20 was saved, 1000 came back at load, and
    // 1000 was saved. CursorMoveRange keeps the 9 saved by the first run.
    EXPECT_EQ(afterSecond, With(expectedFirst, {{"COMMON", "AutoClickTime", "1000"}}))
        << "a dwell time of 20 ms loads as 1000";
    EXPECT_EQ(ReadBytes(OptionsPath()), kStoredOptions);
}

TEST_F(SettingsRoundTrip, WithoutFilesBothAreCreatedAtStartAndTheEndOfTheSessionSavesThePosition) {
    Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(FileExists(SettingsPath()));
    ASSERT_TRUE(FileExists(OptionsPath()));
    const std::vector<IniLine> created = SettingsLines();
    // 72 is the line count of the settings file written at the first start when no files exist.
    EXPECT_EQ(created.size(), 72u);
    EXPECT_EQ(IniValue(created, "COMMON", "AutoClickTime"), "1500");
    // 34 is the frame position written at that first start; the move below must leave it.
    EXPECT_EQ(IniValue(created, "COMMON", "DlgPosX"), "34");
    EXPECT_EQ(IniValue(ParseIni(ReadBytes(OptionsPath()).value_or("")), "COMMON", "KeyPressTime"), "100");
    // Kept so the end of the session can be shown to leave the options file as it was created.
    const std::string options = ReadBytes(OptionsPath()).value_or("");

    ASSERT_TRUE(m_lumidor.SetDwellTime(700));
    const RECT atExit = MoveFrame(333, 222);
    ASSERT_NE(atExit.left, 34) << "the frame did not move";
    EndSession();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    const std::vector<IniLine> saved = SettingsLines();
    // Apart from the dwell time and the position, the saved file must match the one created at
    // start.
    EXPECT_EQ(saved, With(created, {{"COMMON", "AutoClickTime", "700"},
                                    {"COMMON", "DlgPosX", std::to_string(atExit.left)},
                                    {"COMMON", "DlgPosY", std::to_string(atExit.top)}}));
    EXPECT_EQ(ReadBytes(OptionsPath()), options);

    Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // A third start restores the position saved by the end of the session.
    EXPECT_EQ(FrameRect().left, atExit.left);
    EXPECT_EQ(FrameRect().top, atExit.top);
}

}  // namespace
