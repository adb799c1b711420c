// The settings files inside the test process with the real profile
// functions of Windows (Wine here), the real message boxes answered from a
// helper thread, and the language texts of this build's LANGUAGE.DAT. Each
// case works in folders of its own under %TEMP%.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/AppState.h"
#include "framework/Framework.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "tests/host/OldSettingsFixtures.h"
#include "tests/win/BoxAnswerer.h"
#include "tests/win/SettingsTestFiles.h"
#include "tests/win/harness/Harness.h"
#include "texts/TextTable.h"

using namespace lumidor_test;
using namespace old_settings_fixtures;

namespace {

// The file the load sequence writes when there is none: every key of the
// defaults, in the order of the writer.
constexpr const char* kDefaultSettingsLines[] = {
    "[VERSION]", "AppName=ZEMTA Lumidor", "AppVersion=8.12",
    "[COMMON]", "AutoClickTime=1500", "CursorMoveRange=12", "DlgPosX=34", "DlgPosY=28", "ViewMode=2",
    "DesignName=Maus", "Zoom=5", "bPauseMode=0", "bShowDynamicLeft=0", "bShowDynamicRight=0",
    "bShowDynamicTop=0", "bShowDynamicBottom=0", "bDynamicViewLeft=1", "bDynamicViewTop=1",
    "bDynamicViewRight=1", "bDynamicViewBottom=0", "bRepeatClick=0", "bOnlyTorvex=0", "bAutoRun=0",
    "bStartWithLeftClick=0", "bAll2Off=0", "bAll2LClick=0", "bDbl2LClick=0", "bAutoClickPreView=1",
    "bClickBeep=1", "ActionEnabled_1=1", "ActionEnabled_2=1", "ActionEnabled_3=1", "ActionEnabled_4=1",
    "ActionEnabled_5=1", "ActionEnabled_6=1", "ActionEnabled_7=0", "ActionEnabled_8=0", "ActionEnabled_9=0",
    "ActionEnabled_10=0",
    "[KEYS]",
    "bAlt_1=0", "bControl_1=0", "bKeyRepeat_1=0", "bShift_1=0", "KeyText_1=F1", "RepeatInterval_1=500", "VirtualKey_1=112",
    "bAlt_2=0", "bControl_2=0", "bKeyRepeat_2=0", "bShift_2=0", "KeyText_2=F2", "RepeatInterval_2=500", "VirtualKey_2=113",
    "bAlt_3=0", "bControl_3=0", "bKeyRepeat_3=0", "bShift_3=0", "KeyText_3=F3", "RepeatInterval_3=500", "VirtualKey_3=114",
    "bAlt_4=0", "bControl_4=0", "bKeyRepeat_4=0", "bShift_4=0", "KeyText_4=F4", "RepeatInterval_4=500", "VirtualKey_4=115",
    "bAlt_5=0", "bControl_5=0", "bKeyRepeat_5=0", "bShift_5=0", "KeyText_5=F5", "RepeatInterval_5=500", "VirtualKey_5=116",
};

// The options file the load writes when there is none, in the writer's order with the version
// section first.
constexpr const char* kDefaultOptionsLines[] = {
    "[VERSION]", "AppName=ZEMTA Lumidor", "AppVersion=8.12",
    "[COMMON]", "ShowConfigButton=1", "BeepClick=0", "WaitRepeatClick=0", "KeyPressTime=100", "MousePressTime=100",
};

// Every line gets CR LF, the last one too. For example, {"[A]", "x=1"} gives "[A]\r\nx=1\r\n".
std::string Joined(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// Same output as the list overload, for the constant tables above.
template <size_t N>
std::string Joined(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// The text without its blank lines: where the writer puts those is the
// profile functions' business.
std::string WithoutBlankLines(const std::string& text) {
    // Splits after each '\n' and keeps each line's end. Only lines that are just "\r\n" or "\n"
    // are dropped, and a last line without a line end is kept. For example, "a\r\n\r\nb" gives
    // "a\r\nb".
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line != "\r\n" && line != "\n") out += line;
        start = end;
    }
    return out;
}

// Each byte becomes a wchar_t of the same value. Here it is used only on test names.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The first call gets the length and the second fills the string. An empty input gives n = 0 and
// an empty result. This gives the bytes the writer is expected to store in the ANSI code page.
std::string Ansi(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Recurses into subfolders, clears file attributes before each delete, and removes the folder
// itself last. A folder that does not exist makes every call fail without effect.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// GetTempPathW returns the length without the terminator, which n uses directly. A backslash is
// added only when it is missing.
std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    std::wstring folder(buffer, n);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

// The names in a folder as they are stored, in any case.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    // `folder` must end in a backslash. A folder that cannot be listed gives an empty list.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// The program hands the settings code its own message box for failed
// writes; here the texts are recorded instead and count as answered own
// boxes.
std::vector<std::wstring> g_ownBoxTexts;
// Each recorded text later counts as an answered own box in RunAnswering.
void RecordOwnBox(const std::wstring& text) { g_ownBoxTexts.push_back(text); }

// The standard boxes carry the application's name, as in the program.
CWinApp g_app;

// Each test works under temp\lumidor-settings-<pid>\<test name>, with a new user folder and an old
// settings folder path that is not created.
class SettingsFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Failed-write messages are recorded instead of shown.
        SetSettingsMessageBox(&RecordOwnBox);
        g_app.m_strAppName = L"Lumidor";
        std::wstring exe = FindLumidorExe();
        // Keeps the path up to and including the last slash, so "C:\a\b\x.exe" gives "C:\a\b\". A
        // path with no slash gives npos + 1 = 0, an empty folder.
        SystemInfo.ProgramFolder = exe.substr(0, exe.find_last_of(L"\\/") + 1);
        const LanguageLoadResult loaded = LoadLanguageTexts(g_TextTable, SystemInfo.ProgramFolder, L"english");
        // Loaded once for the suite; each SetUp asserts on it, so a missing text file fails every
        // test and names the folder.
        s_textsLoaded = loaded.result == 0;
    }

    void SetUp() override {
        ASSERT_TRUE(s_textsLoaded) << "LANGUAGE.DAT not read from " << Narrow(SystemInfo.ProgramFolder);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = TempFolder() + L"lumidor-settings-" + std::to_wstring(GetCurrentProcessId()) + L"\\" +
                 Wide(info->name());
        // Leftovers from an earlier test of the same name are removed first.
        RemoveTree(m_root);
        // CreateDirectoryW makes only the last level, so the pid folder is made before m_root.
        // Failing because it already exists does no harm.
        CreateDirectoryW(TempFolder().append(L"lumidor-settings-").append(std::to_wstring(GetCurrentProcessId())).c_str(),
                         nullptr);
        ASSERT_TRUE(CreateDirectoryW(m_root.c_str(), nullptr)) << Narrow(m_root);
        NewUserFolder();
        // Under m_root but not created, so the import finds nothing unless a test makes the
        // folder.
        SystemInfo.OldSettingsFolder = m_root + L"\\AppData\\ZEMTA\\Lumidor\\";
        SystemInfo.UpdateCode = 0;
        g_bCompanionVariant = false;
        g_Settings.SetDefaults();
        // Set to 0 so that tests can see the load set it; after a default load they expect 2.
        g_Settings.EffectiveViewMode = 0;
    }

    void TearDown() override { RemoveTree(m_root); }

    // A new, empty user files folder. The profile functions may keep a file
    // they have read in memory, so every case gets files of its own.
    std::wstring NewUserFolder() {
        // The counter goes up before use, so the first folder is user1. The new folder becomes
        // SystemInfo.UserFilesFolder, which every later UserFile call uses.
        const std::wstring folder = m_root + L"\\user" + std::to_wstring(++m_folders) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        SystemInfo.UserFilesFolder = folder;
        return folder;
    }

    static std::wstring UserFile(const wchar_t* name) { return SystemInfo.UserFilesFolder + name; }

    // An unreadable file gives "(missing)", so a failed comparison shows readable text.
    static std::string SettingsText() { return ReadBytes(UserFile(kSettingsFileName)).value_or("(missing)"); }
    static std::string OptionsText() { return ReadBytes(UserFile(kOptionsFileName)).value_or("(missing)"); }

    // Runs `step` while a helper thread answers every standard box; the
    // boxes answered, then the own boxes reported.
    template <typename Step>
    std::vector<AnsweredBox> RunAnswering(int yesNoAnswer, Step step) {
        // The answerer's scope ends right after the step, before the own boxes are added. The list
        // holds the standard boxes first, then each own text as an OK box.
        g_ownBoxTexts.clear();
        std::vector<AnsweredBox> boxes;
        {
            BoxAnswerer answerer(GetCurrentProcessId(), yesNoAnswer);
            step();
            boxes = answerer.Boxes();
        }
        for (const std::wstring& text : g_ownBoxTexts) boxes.push_back(AnsweredBox{text, false, IDOK});
        return boxes;
    }
    // LoadSettings itself is the step.
    std::vector<AnsweredBox> LoadAnswering(int yesNoAnswer) { return RunAnswering(yesNoAnswer, LoadSettings); }

    static bool s_textsLoaded;
    std::wstring m_root;
    int m_folders = 0;
};

bool SettingsFiles::s_textsLoaded = false;

TEST_F(SettingsFiles, WithoutFilesBothAreCreatedWithTheDefaultsInTheWritersOrder) {
    const std::vector<AnsweredBox> boxes = LoadAnswering(IDYES);
    EXPECT_TRUE(boxes.empty()) << Describe(boxes);

    const std::string settings = SettingsText();
    const std::string options = OptionsText();
    EXPECT_EQ(WithoutBlankLines(settings), Joined(kDefaultSettingsLines));
    EXPECT_EQ(WithoutBlankLines(options), Joined(kDefaultOptionsLines));
    // Plain single-byte text with CR LF line ends, no byte order mark.
    for (const std::string* text : {&settings, &options}) {
        // No UTF-8 mark, no zero byte as UTF-16 would have, and every LF comes right after a CR.
        EXPECT_NE(text->substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(text->find('\0'), std::string::npos);
        for (size_t i = 0; i < text->size(); ++i)
            if ((*text)[i] == '\n') {
                ASSERT_TRUE(i > 0 && (*text)[i - 1] == '\r') << "bare LF at byte " << i;
            }
    }

    // A default record apart from EffectiveViewMode, which SetUp set to 0 and the load set to 2.
    SettingsRecord expected;
    expected.EffectiveViewMode = 2;
    EXPECT_EQ(g_Settings, expected);
}

TEST_F(SettingsFiles, ANewFileIsWrittenInTheAnsiCodePage) {
    const std::wstring name = L"Gr\u00fc\u00dfe \u00e9t\u00e9";
    const std::wstring keyText = L"STRG+\u00dc";
    g_Settings.DesignName = name;
    // KeyActions[2] is written as KeyText_3.
    g_Settings.KeyActions[2].KeyText = keyText;
    WriteSettingsFile();
    const std::vector<IniLine> lines = ParseIni(SettingsText());
    EXPECT_EQ(IniValue(lines, "COMMON", "DesignName"), Ansi(name));
    EXPECT_EQ(IniValue(lines, "KEYS", "KeyText_3"), Ansi(keyText));
    // Each of these characters takes one byte in the ANSI code page, so the file holds no
    // multibyte sequences.
    EXPECT_EQ(Ansi(name).size(), name.size()) << "one byte per character";

    g_Settings.SetDefaults();
    LoadSettings();
    EXPECT_EQ(g_Settings.DesignName, name);
    EXPECT_EQ(g_Settings.KeyActions[2].KeyText, keyText);
}

// The file value is cut to its low 8 bits. For example, "300" gives 300 & 0xFF = 44, "-70" gives
// 186, and "-1" gives 255. "abc" gives 0, an empty value keeps F1's default of 112, and blanks
// around "7" are ignored.
TEST_F(SettingsFiles, VirtualKeyIsReadThroughItsLowEightBits) {
    const struct {
        const char* text;
        uint8_t code;
    } cases[] = {
        {"abc", 0}, {"", 112}, {"2", 2}, {"-1", 255}, {"300", 44}, {"-70", 186}, {"186", 186}, {"  7  ", 7},
    };
    for (const auto& c : cases) {
        // A new folder for each case, because the profile functions may keep a file they have read
        // in memory.
        NewUserFolder();
        ASSERT_TRUE(WriteBytes(UserFile(kSettingsFileName), "[KEYS]\r\nVirtualKey_1=" + std::string(c.text) + "\r\n"));
        g_Settings.SetDefaults();
        LoadSettings();
        EXPECT_EQ(g_Settings.KeyActions[0].VirtualKey, c.code) << "VirtualKey_1=" << c.text;
        EXPECT_EQ(g_Settings.KeyActions[1].VirtualKey, 113) << "VirtualKey_2 keeps its default";
    }
}

// Values above 127 are written as signed bytes: 186 becomes 186 - 256 = -70, and 255 becomes -1.
// Both read back to the same numbers.
TEST_F(SettingsFiles, VirtualKeyAbove127IsWrittenAsANegativeNumberAndReadBack) {
    g_Settings.KeyActions[0].VirtualKey = 186;
    g_Settings.KeyActions[4].VirtualKey = 255;
    WriteSettingsFile();
    const std::vector<IniLine> lines = ParseIni(SettingsText());
    EXPECT_EQ(IniValue(lines, "KEYS", "VirtualKey_1"), "-70");
    EXPECT_EQ(IniValue(lines, "KEYS", "VirtualKey_5"), "-1");

    g_Settings.SetDefaults();
    LoadSettings();
    EXPECT_EQ(g_Settings.KeyActions[0].VirtualKey, 186);
    EXPECT_EQ(g_Settings.KeyActions[4].VirtualKey, 255);
}

// Section and key names match in any case. A nonzero flag reads as 1, so 2, 9 and -1 all give 1,
// while "yes" reads as 0. "-12px" reads as -12, and blanks around a key text are dropped.
TEST_F(SettingsFiles, ValuesAreReadInTheirFormThroughTheProfileFunctions) {
    ASSERT_TRUE(WriteBytes(UserFile(kSettingsFileName),
                           Joined({"[common]", "autoclicktime = abc", "CursorMoveRange=", "DlgPosX=  -12px",
                                   "bClickBeep=2", "bAutoClickPreView=yes", "bPauseMode=-1", "ActionEnabled_3=2",
                                   "ActionEnabled_7=9", "[Keys]", "RepeatInterval_2=-1", "KeyText_4= ALT+F4 "})));
    LoadSettings();
    EXPECT_EQ(g_Settings.AutoClickTime, 1000) << "abc reads as 0, which validation replaces";
    EXPECT_EQ(g_Settings.CursorMoveRange, 12) << "an empty value keeps the default";
    EXPECT_EQ(g_Settings.DlgPosX, -12);
    EXPECT_EQ(g_Settings.bClickBeep, 1);
    EXPECT_EQ(g_Settings.bAutoClickPreView, 0);
    EXPECT_EQ(g_Settings.bPauseMode, 1);
    EXPECT_EQ(g_Settings.ActionEnabled[2], 1);
    EXPECT_EQ(g_Settings.ActionEnabled[6], 1);
    EXPECT_EQ(g_Settings.KeyActions[1].RepeatInterval, 500) << "-1 reads as -1, which validation replaces";
    EXPECT_EQ(g_Settings.KeyActions[3].KeyText, L"ALT+F4");

    // Flags go back as 1; the values that were read keep their place.
    WriteSettingsFile();
    const std::vector<IniLine> lines = ParseIni(SettingsText());
    EXPECT_EQ(IniValue(lines, "common", "bClickBeep"), "1");
    EXPECT_EQ(IniValue(lines, "common", "ActionEnabled_3"), "1");
    EXPECT_EQ(IniValue(lines, "common", "autoclicktime"), "1000");
    EXPECT_EQ(IniValue(lines, "Keys", "RepeatInterval_2"), "500");
}

// The file gets all 300 characters; the load keeps the first 255, that is 250 'a' and 5 'b'.
TEST_F(SettingsFiles, ADesignNameLongerThan255CharactersIsCut) {
    const std::wstring longName = std::wstring(250, L'a') + std::wstring(50, L'b');
    g_Settings.DesignName = longName;
    WriteSettingsFile();
    EXPECT_EQ(IniValue(ParseIni(SettingsText()), "COMMON", "DesignName"), std::string(250, 'a') + std::string(50, 'b'))
        << "written whole";
    g_Settings.SetDefaults();
    LoadSettings();
    EXPECT_EQ(g_Settings.DesignName, longName.substr(0, 255));
}

// Two writes run in a row, so the unknown lines must survive both, not just the first.
TEST_F(SettingsFiles, UnknownKeysAndSectionsSurviveEveryWrite) {
    ASSERT_TRUE(WriteBytes(UserFile(kSettingsFileName),
                           Joined({"[Notes]", "Author=me", "[COMMON]", "AutoClickTime=3000", "MyOwnKey=keep me",
                                   "[KEYS]", "KeyText_1=Enter", "Comment=still here", "[Extra]", "a=b"})));
    LoadSettings();
    EXPECT_EQ(g_Settings.AutoClickTime, 3000);
    g_Settings.AutoClickTime = 2000;
    WriteSettingsFile();
    g_Settings.AutoClickTime = 2500;
    WriteSettingsFile();

    const std::string text = SettingsText();
    const std::vector<IniLine> lines = ParseIni(text);
    EXPECT_EQ(IniValue(lines, "Notes", "Author"), "me") << text;
    EXPECT_EQ(IniValue(lines, "COMMON", "MyOwnKey"), "keep me") << text;
    EXPECT_EQ(IniValue(lines, "KEYS", "Comment"), "still here") << text;
    EXPECT_EQ(IniValue(lines, "Extra", "a"), "b") << text;
    EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "2500");
    EXPECT_EQ(IniValue(lines, "KEYS", "KeyText_1"), "Enter");
    // VERSION was not in the file, so it is added after the existing sections.
    EXPECT_EQ(IniSections(text), (std::vector<std::string>{"Notes", "COMMON", "KEYS", "Extra", "VERSION"}))
        << "a missing section goes at the end";
    // 72 is the number of keys in kDefaultSettingsLines: 2 under VERSION, 35 under COMMON and 35
    // under KEYS. The 4 are Author, MyOwnKey, Comment and a.
    EXPECT_EQ(lines.size(), 72u + 4u);
}

// The load takes the defaults and leaves the file byte for byte. Only an explicit save rewrites
// VERSION and adds the program's keys, while [Other] stays.
TEST_F(SettingsFiles, AFileWithoutCommonAndKeysLoadsTheDefaultsAndIsNotRewritten) {
    const std::string original = Joined({"[VERSION]", "AppName=Something else", "AppVersion=1.0", "[Other]", "x=1"});
    ASSERT_TRUE(WriteBytes(UserFile(kSettingsFileName), original));
    LoadSettings();
    SettingsRecord expected;
    expected.EffectiveViewMode = 2;
    EXPECT_EQ(g_Settings, expected);
    EXPECT_EQ(SettingsText(), original);

    // The save at shut-down writes it.
    WriteSettingsFile();
    const std::vector<IniLine> lines = ParseIni(SettingsText());
    EXPECT_EQ(IniValue(lines, "VERSION", "AppName"), "ZEMTA Lumidor");
    EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "1500");
    EXPECT_EQ(IniValue(lines, "Other", "x"), "1");
}

// After an update the user is asked whether to keep the stored settings;
// No replaces them by the defaults at once.
TEST_F(SettingsFiles, TheUpdateQuestionDecidesWhetherTheStoredSettingsAreKept) {
    // With UpdateCode 1 the user is asked: No gives 1500 and the default design, Yes keeps 3000.
    // Codes 0 and 2 ask nothing and keep the file's values.
    const struct {
        int updateCode;
        int answer;
        bool asked;
        int32_t autoClickTime;  // in the record and in the file afterwards
    } cases[] = {
        {1, IDNO, true, 1500},
        {1, IDYES, true, 3000},
        {0, IDNO, false, 3000},
        {2, IDNO, false, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("UpdateCode " + std::to_string(c.updateCode) + ", answer " + (c.answer == IDNO ? "No" : "Yes"));
        NewUserFolder();
        ASSERT_TRUE(WriteBytes(UserFile(kSettingsFileName),
                               Joined({"[COMMON]", "AutoClickTime=3000", "DesignName=Punkte", "Mine=1"})));
        SystemInfo.UpdateCode = c.updateCode;
        g_Settings.SetDefaults();
        const std::vector<AnsweredBox> boxes = LoadAnswering(c.answer);

        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << Describe(boxes);
        if (c.asked) {
            EXPECT_TRUE(boxes[0].yesNo);
            EXPECT_EQ(boxes[0].text, GetText(2019));
            // Without this check, an empty text would make the comparison above pass on an empty
            // box.
            EXPECT_FALSE(GetText(2019).empty());
        }
        EXPECT_EQ(g_Settings.AutoClickTime, c.autoClickTime);
        EXPECT_EQ(g_Settings.DesignName, c.autoClickTime == 1500 ? L"Maus" : L"Punkte");
        const std::vector<IniLine> lines = ParseIni(SettingsText());
        EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), std::to_string(c.autoClickTime));
        // The user's own key stays even when No replaces the settings. With it, the file holds 72
        // + 1 keys.
        EXPECT_EQ(IniValue(lines, "COMMON", "Mine"), "1");
        if (c.answer == IDNO && c.asked) {
            EXPECT_EQ(lines.size(), 72u + 1u) << "every key written";
        }
    }
}

// 5 and 7 are read as they are, not folded into flags. The empty WaitRepeatClick gives 0, 2500 is
// validated to 1000, and a missing key keeps its default. The save must leave this file unchanged
// and keep its keys out of the settings file.
TEST_F(SettingsFiles, AnExistingOptionsFileIsReadAndNeverWritten) {
    const std::string original = Joined({"[COMMON]", "ShowConfigButton=5", "BeepClick=7", "WaitRepeatClick=",
                                         "KeyPressTime=2500", "Installer=yes"});
    ASSERT_TRUE(WriteBytes(UserFile(kOptionsFileName), original));
    LoadSettings();
    EXPECT_EQ(g_Settings.ShowConfigButton, 5) << "read unconverted";
    EXPECT_EQ(g_Settings.BeepClick, 7);
    EXPECT_EQ(g_Settings.WaitRepeatClick, 0);
    EXPECT_EQ(g_Settings.KeyPressTime, 1000) << "2500 is validated to 1000";
    EXPECT_EQ(g_Settings.MousePressTime, 100) << "a missing key keeps the default";
    WriteSettingsFile();
    EXPECT_EQ(OptionsText(), original);
    EXPECT_TRUE(FileExists(UserFile(kSettingsFileName)));

    const std::vector<IniLine> lines = ParseIni(SettingsText());
    EXPECT_FALSE(IniValue(lines, "COMMON", "KeyPressTime").has_value()) << "options stay out of SETTINGS2.DAT";
}

// For KeyPressTime, 0 is kept as a valid value, while -1 for MousePressTime is validated to 1000.
TEST_F(SettingsFiles, KeyPressTimeZeroStaysZero) {
    ASSERT_TRUE(WriteBytes(UserFile(kOptionsFileName), Joined({"[COMMON]", "KeyPressTime=0", "MousePressTime=-1"})));
    LoadSettings();
    EXPECT_EQ(g_Settings.KeyPressTime, 0);
    EXPECT_EQ(g_Settings.MousePressTime, 1000);
}

// A version-6 file with values that validation changes and values it keeps.
FileBytes OldVersion6File() {
    // AutoClickTime 6000 is one value validation changes; the position, view mode, flags and key
    // action are kept. keyActions[1] carries virtual key 186 and a non-ASCII key text.
    Version2Values v;
    v.version = 6;
    v.AutoClickTime = 6000;
    v.CursorMoveRange = 7;
    v.DlgPosX = 111;
    v.DlgPosY = 222;
    v.ViewMode = 3;
    v.Zoom = 4;
    v.actionFlags = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    v.bRepeatClick = 1;
    v.designName = u"Punkte";
    v.keyActions[1] = {186, 1, 0, 1, 0, 750, u"STRG+\u00dc"};
    return Version2File(v);
}

// The old file is moved into the user folder and keeps its upper-case name, and the emptied old
// folder is removed. The imported values are validated in memory, but the new settings file holds
// them as imported: 6000, and 186 written as -70.
TEST_F(SettingsFiles, TheOldFileIsMovedOutOfTheOldFolderAndImported) {
    const std::wstring oldFolder = SystemInfo.OldSettingsFolder;
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, oldFolder.c_str(), nullptr), ERROR_SUCCESS);
    const FileBytes file = OldVersion6File();
    const std::string bytes(file.Bytes().begin(), file.Bytes().end());
    ASSERT_TRUE(WriteBytes(oldFolder + kOldFolderSettingsFileName, bytes));

    LoadSettings();

    EXPECT_FALSE(FolderExists(oldFolder)) << "the empty old folder is removed";
    EXPECT_EQ(ReadBytes(UserFile(kOldSettingsFileName)), bytes);
    const std::vector<std::wstring> names = NamesIn(SystemInfo.UserFilesFolder);
    EXPECT_NE(std::find(names.begin(), names.end(), std::wstring(L"SETTINGS.DAT")), names.end());

    EXPECT_EQ(g_Settings.AutoClickTime, 1000) << "validated in memory";
    EXPECT_EQ(g_Settings.CursorMoveRange, 7);
    EXPECT_EQ(g_Settings.DlgPosX, 111);
    EXPECT_EQ(g_Settings.ViewMode, 3);
    EXPECT_EQ(g_Settings.EffectiveViewMode, 3);
    EXPECT_EQ(g_Settings.DesignName, L"Punkte");
    EXPECT_EQ(g_Settings.ActionEnabled, (std::array<int32_t, 10>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(g_Settings.KeyActions[1].VirtualKey, 186);
    EXPECT_EQ(g_Settings.KeyActions[1].KeyText, L"STRG+\u00dc");
    EXPECT_EQ(g_Settings.KeyActions[1].RepeatInterval, 750);

    // SETTINGS2.DAT holds the values as imported, before validation.
    const std::vector<IniLine> lines = ParseIni(SettingsText());
    EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "6000");
    EXPECT_EQ(IniValue(lines, "COMMON", "DesignName"), "Punkte");
    EXPECT_EQ(IniValue(lines, "KEYS", "VirtualKey_2"), "-70");
    EXPECT_EQ(IniValue(lines, "KEYS", "bShift_2"), "1");

    // Once SETTINGS2.DAT exists the import does not run again.
    Version2Values another;
    another.designName = u"Kontrast";
    const FileBytes anotherFile = Version2File(another);
    ASSERT_TRUE(WriteBytes(UserFile(kOldSettingsFileName),
                           std::string(anotherFile.Bytes().begin(), anotherFile.Bytes().end())));
    g_Settings.SetDefaults();
    LoadSettings();
    EXPECT_EQ(g_Settings.DesignName, L"Punkte");
}

// Only the settings file is moved out; the folder stays because other.txt is still in it.
TEST_F(SettingsFiles, AnOldFolderWithOtherFilesStays) {
    const std::wstring oldFolder = SystemInfo.OldSettingsFolder;
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, oldFolder.c_str(), nullptr), ERROR_SUCCESS);
    const FileBytes file = OldVersion6File();
    ASSERT_TRUE(WriteBytes(oldFolder + kOldFolderSettingsFileName, std::string(file.Bytes().begin(), file.Bytes().end())));
    ASSERT_TRUE(WriteBytes(oldFolder + L"other.txt", "x"));
    LoadSettings();
    EXPECT_TRUE(FolderExists(oldFolder));
    EXPECT_FALSE(FileExists(oldFolder + kOldFolderSettingsFileName));
    EXPECT_TRUE(FileExists(oldFolder + L"other.txt"));
    EXPECT_EQ(g_Settings.DesignName, L"Punkte");
}

// The old file in the user folder is imported, and the copy in the old folder is not touched.
TEST_F(SettingsFiles, AnOldFileInTheUserFolderIsTakenFirst) {
    const std::wstring oldFolder = SystemInfo.OldSettingsFolder;
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, oldFolder.c_str(), nullptr), ERROR_SUCCESS);
    Version2Values inOldFolder;
    inOldFolder.designName = u"Kontrast";
    const FileBytes other = Version2File(inOldFolder);
    ASSERT_TRUE(WriteBytes(oldFolder + kOldFolderSettingsFileName, std::string(other.Bytes().begin(), other.Bytes().end())));
    const FileBytes file = OldVersion6File();
    ASSERT_TRUE(WriteBytes(UserFile(kOldSettingsFileName), std::string(file.Bytes().begin(), file.Bytes().end())));
    LoadSettings();
    EXPECT_EQ(g_Settings.DesignName, L"Punkte");
    EXPECT_TRUE(FileExists(oldFolder + kOldFolderSettingsFileName)) << "the old folder is left alone";
}

// With the update marker set the import asks first; only a file that can
// be taken leads to the question.
TEST_F(SettingsFiles, TheImportAsksAfterAnUpdate) {
    // The version 7 file is not offered, so there is no question. The version 6 file of another
    // size draws the question, but even Yes does not import it.
    const FileBytes v6 = OldVersion6File();
    FileBytes v7(27667);
    v7.I32(0, 7);
    FileBytes wrongSize(27047);
    wrongSize.I32(0, 6);
    const struct {
        const char* what;
        const FileBytes* file;
        int answer;
        bool asked;
        bool imported;
    } cases[] = {
        {"version 6, Yes", &v6, IDYES, true, true},
        {"version 6, No", &v6, IDNO, true, false},
        {"version 7", &v7, IDYES, false, false},
        {"version 6 of the wrong size, Yes", &wrongSize, IDYES, true, false},
        {"no old file", nullptr, IDYES, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewUserFolder();
        if (c.file) {
            ASSERT_TRUE(WriteBytes(UserFile(kOldSettingsFileName),
                                   std::string(c.file->Bytes().begin(), c.file->Bytes().end())));
        }
        // Set in every case, so only the old file decides whether the question comes.
        SystemInfo.UpdateCode = 1;
        g_Settings.SetDefaults();
        const std::vector<AnsweredBox> boxes = LoadAnswering(c.answer);
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << Describe(boxes);
        if (c.asked) {
            EXPECT_EQ(boxes[0].text, GetText(2019));
        }
        EXPECT_EQ(g_Settings.DesignName, c.imported ? L"Punkte" : L"Maus");
        // An import writes its raw 6000 to the file; otherwise the default 1500 is written.
        EXPECT_EQ(IniValue(ParseIni(SettingsText()), "COMMON", "AutoClickTime"), c.imported ? "6000" : "1500");
    }
}

// A failed write is reported once per writer run, not once per key.
TEST_F(SettingsFiles, AWriteThatFailsIsReportedOncePerRun) {
    // No user files folder: the options writer and the settings writer of
    // the load sequence each fail at every key.
    SystemInfo.UserFilesFolder = m_root + L"\\missing\\";
    // Both writers fail at every key yet give one message each, two in all. The record still holds
    // the defaults, and a save on its own gives one more.
    std::vector<AnsweredBox> boxes = LoadAnswering(IDYES);
    ASSERT_EQ(boxes.size(), 2u) << Describe(boxes);
    for (const AnsweredBox& box : boxes) {
        EXPECT_FALSE(box.yesNo);
        EXPECT_EQ(box.text, L"Could not write");
    }
    SettingsRecord expected;
    expected.EffectiveViewMode = 2;
    EXPECT_EQ(g_Settings, expected);
    boxes = RunAnswering(IDYES, WriteSettingsFile);
    EXPECT_EQ(boxes.size(), 1u) << Describe(boxes);

    // A settings file that another program holds open without sharing.
    NewUserFolder();
    // The first save creates the file so that it can be held open without sharing.
    WriteSettingsFile();
    HANDLE held = CreateFileW(UserFile(kSettingsFileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    boxes = RunAnswering(IDYES, WriteSettingsFile);
    // The handle is closed before the assertion, so a failing check does not leave the file held.
    CloseHandle(held);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    EXPECT_EQ(boxes[0].text, L"Could not write");

    // A folder where the settings file should be: it is there but cannot be
    // opened, which is reported; the options file is written.
    NewUserFolder();
    // The folder stands where the settings file should be. It gives the cannot-open message with
    // its path, and the options file is still written.
    ASSERT_TRUE(CreateDirectoryW(UserFile(kSettingsFileName).c_str(), nullptr));
    boxes = LoadAnswering(IDYES);
    ASSERT_EQ(boxes.size(), 1u) << Describe(boxes);
    EXPECT_EQ(boxes[0].text, FormatText(GetText(kCannotOpenSettingsText), {UserFile(kSettingsFileName)}));
    EXPECT_TRUE(FileExists(UserFile(kOptionsFileName)));
}

}  // namespace
