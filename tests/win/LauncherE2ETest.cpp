// Setup.exe under Wine: which installer it starts for which user language
// and LSetup.ini, and what it tells the user when it cannot. The installers
// are copies of a small program that records its start; the user language
// is set through the Unix locale Wine reads it from.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/win/LauncherHarness.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/MessageBoxes.h"

namespace lumidor_test {
namespace {

constexpr wchar_t kSetupName[] = L"Setup.exe";
constexpr wchar_t kGermanTarget[] = L"Deutsch.exe";
constexpr wchar_t kEnglishTarget[] = L"English.exe";
constexpr wchar_t kOtherTarget[] = L"Other.exe";
constexpr int kTitleControl = 1001;

const std::string kValidApplication = "[APPLICATION]\r\nNAME=Lumidor\r\nDir=Lumidor\r\nVERSION=1.0.0\r\n";

// One start of a target as the recorder wrote it.
struct Started {
    std::wstring program;
    unsigned languageId = 0;
    std::wstring folder;
};

std::vector<Started> ReadRecord(const std::wstring& path) {
    std::vector<Started> starts;
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return starts;
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find('\n', start);
        if (end == std::string::npos) end = bytes->size();
        std::string line = bytes->substr(start, end - start);
        start = end + 1;
        size_t a = line.find('|');
        size_t b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos) continue;
        starts.push_back({Widen(line.substr(0, a)),
                          static_cast<unsigned>(std::stoul(line.substr(a + 1, b - a - 1), nullptr, 16)),
                          Widen(line.substr(b + 1))});
    }
    return starts;
}

// What one run of Setup showed and did.
struct SetupOutcome {
    std::vector<MessageBoxInfo> messages;  // in the order they came, each answered with OK
    // Setup's own window while the first message was up: the text of its
    // title control and whether it was visible.
    std::optional<std::wstring> titleText;
    bool titleVisible = false;
    std::vector<Started> started;
    bool ended = false;
};

std::string Describe(const SetupOutcome& outcome) {
    std::string text = outcome.ended ? "ended" : "did not end";
    for (const MessageBoxInfo& box : outcome.messages) text += "; box " + Describe(box);
    for (const Started& s : outcome.started) text += "; started " + Narrow(s.program);
    return text;
}

// Setup's dialog: the top-level window of the process that holds the title
// control.
HWND SetupDialog(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner != s->pid || !GetDlgItem(hwnd, kTitleControl)) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND hwnd) {
    wchar_t text[512] = {};
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 2000, &got);
    return text;
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = FreshFolder(L"lumidor-launcher");
        m_record = m_folder + L"\\started.txt";
        SetEnvironmentVariableW(L"LUMIDOR_LAUNCH_RECORD", m_record.c_str());
        ASSERT_TRUE(FolderExists(m_folder));
        ASSERT_TRUE(CopyFileW(OnDriveZ(LUMIDOR_SETUP_EXE).c_str(), (m_folder + L"\\" + kSetupName).c_str(), FALSE))
            << "Setup.exe not found at " << LUMIDOR_SETUP_EXE;
        for (const wchar_t* target : {kGermanTarget, kEnglishTarget, kOtherTarget})
            ASSERT_TRUE(PlaceTarget(target));
    }

    void TearDown() override {
        EndProcessesNamed(kSetupName);
        RemoveTree(m_folder);
    }

    bool PlaceTarget(const std::wstring& relativePath) {
        return CopyFileW(OnDriveZ(LUMIDOR_LAUNCH_RECORDER_EXE).c_str(), (m_folder + L"\\" + relativePath).c_str(),
                         FALSE) != 0;
    }

    void WriteConfig(const std::string& text) {
        ASSERT_TRUE(WriteFileBytes(m_folder + L"\\LSetup.ini", text));
    }

    // Starts Setup from the case folder with this folder as the current one,
    // answers its messages and waits until it and what it started have
    // ended.
    SetupOutcome Run(const std::string& locale, std::optional<std::wstring> currentFolder = std::nullopt) {
        SetupOutcome outcome;
        std::string error;
        if (!StartInLocale(m_folder + L"\\" + kSetupName, currentFolder.value_or(m_folder), locale, &error)) {
            ADD_FAILURE() << error;
            return outcome;
        }
        const double deadline = NowMs() + 30000;
        bool seen = false;
        while (NowMs() < deadline) {
            std::vector<DWORD> pids = ProcessesNamed(kSetupName);
            if (pids.empty()) {
                // Gone, or already done before it was ever seen.
                if (seen || FileExists(m_record)) {
                    outcome.ended = true;
                    break;
                }
                PumpFor(20);
                continue;
            }
            seen = true;
            for (HWND hwnd : FindMessageBoxes(pids[0])) {
                MessageBoxInfo box;
                if (!ReadMessageBox(hwnd, &box)) continue;
                if (outcome.messages.empty()) {
                    if (HWND dialog = SetupDialog(pids[0])) {
                        outcome.titleText = WindowText(GetDlgItem(dialog, kTitleControl));
                        outcome.titleVisible = IsWindowVisible(dialog);
                    }
                }
                outcome.messages.push_back(box);
                PressButton(box, IDOK);
                WaitUntilClosed(hwnd, 5000);
            }
            PumpFor(20);
        }
        EXPECT_TRUE(WaitUntilNoneRuns({kGermanTarget, kEnglishTarget, kOtherTarget}, 10000))
            << "a started target did not end";
        outcome.started = ReadRecord(m_record);
        return outcome;
    }

    std::wstring ConfigPath(const std::wstring& folder) const { return folder + L"\\LSetup.ini"; }

    // "Could not read <path>", then "Error in <path>", in Setup's standard
    // boxes with one OK button.
    void ExpectConfigurationError(const SetupOutcome& outcome, const std::wstring& path) {
        ASSERT_TRUE(outcome.ended) << Describe(outcome);
        ASSERT_EQ(outcome.messages.size(), 2u) << Describe(outcome);
        EXPECT_EQ(outcome.messages[0].text, L"Could not read " + path) << Describe(outcome);
        EXPECT_EQ(outcome.messages[1].text, L"Error in " + path) << Describe(outcome);
        for (const MessageBoxInfo& box : outcome.messages) {
            EXPECT_EQ(box.kind, BoxKind::Standard) << Describe(box);
            EXPECT_EQ(box.title, L"Setup") << Describe(box);
            EXPECT_TRUE(box.buttons.size() == 1 && box.buttons[0].id == IDOK) << Describe(box);
        }
        EXPECT_TRUE(outcome.started.empty()) << Describe(outcome);
    }

    std::wstring m_folder;
    std::wstring m_record;
};

// ---- which target starts

struct ChoiceCase {
    const char* name;
    const char* locale;   // LC_ALL of the Wine process
    unsigned languageId;  // what Windows reports for it
    std::string targets;  // the [TARGET] section
    const wchar_t* started;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class TargetChoice : public Launcher, public ::testing::WithParamInterface<ChoiceCase> {};

// Exactly the chosen target starts, once, in the user's language; Setup
// shows no message and ends.
TEST_P(TargetChoice, StartsTheChosenTargetOnce) {
    const ChoiceCase& c = GetParam();
    WriteConfig(kValidApplication + "[TARGET]\r\n" + c.targets);
    SetupOutcome outcome = Run(c.locale);
    ASSERT_TRUE(outcome.ended) << Describe(outcome);
    EXPECT_TRUE(outcome.messages.empty()) << Describe(outcome);
    ASSERT_EQ(outcome.started.size(), 1u) << Describe(outcome);
    EXPECT_EQ(outcome.started[0].program, c.started);
    EXPECT_EQ(outcome.started[0].languageId, c.languageId)
        << "the target did not run in the language Setup was given";
}

const std::string kBoth = "T1=Deutsch.exe\r\nT2=English.exe\r\n";

INSTANTIATE_TEST_SUITE_P(
    Languages, TargetChoice,
    ::testing::Values(
        ChoiceCase{"GermanGetsT1", "de_DE.UTF-8", 0x0407, kBoth, kGermanTarget},
        ChoiceCase{"AustrianGermanGetsT1", "de_AT.UTF-8", 0x0C07, kBoth, kGermanTarget},
        ChoiceCase{"SwissGermanGetsT1", "de_CH.UTF-8", 0x0807, kBoth, kGermanTarget},
        ChoiceCase{"EnglishGetsT2", "en_US.UTF-8", 0x0409, kBoth, kEnglishTarget},
        ChoiceCase{"FrenchGetsT2", "fr_FR.UTF-8", 0x040C, kBoth, kEnglishTarget},
        ChoiceCase{"OnlyT1StartsForEnglish", "en_GB.UTF-8", 0x0809, "T1=Deutsch.exe\r\n", kGermanTarget},
        ChoiceCase{"T2EmptyAndT3StartT1ForEnglish", "en_US.UTF-8", 0x0409,
                   "T1=Deutsch.exe\r\nT2=\r\nT3=Other.exe\r\n", kGermanTarget},
        ChoiceCase{"ThreeTargetsEnglishGetsT2", "en_US.UTF-8", 0x0409,
                   "T1=Deutsch.exe\r\nT2=English.exe\r\nT3=Other.exe\r\n", kEnglishTarget},
        ChoiceCase{"NamesInOtherLetterCase", "de_DE.UTF-8", 0x0407,
                   "t2=English.exe\r\nt1=Deutsch.exe\r\n", kGermanTarget}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// A relative target is found from the current folder.
TEST_F(Launcher, ARelativeTargetInASubfolderStarts) {
    ASSERT_TRUE(CreateDirectoryW((m_folder + L"\\Installer EN").c_str(), nullptr));
    ASSERT_TRUE(PlaceTarget(L"Installer EN\\English.exe"));
    DeleteFileW((m_folder + L"\\English.exe").c_str());
    WriteConfig(kValidApplication + "[Target]\r\nT1=Deutsch.exe\r\nT2=Installer EN\\English.exe\r\n");
    SetupOutcome outcome = Run("en_US.UTF-8");
    ASSERT_EQ(outcome.started.size(), 1u) << Describe(outcome);
    EXPECT_EQ(outcome.started[0].program, kEnglishTarget);
    EXPECT_TRUE(outcome.messages.empty()) << Describe(outcome);
}

// ---- configuration errors

struct ConfigErrorCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no LSetup.ini
};

void PrintTo(const ConfigErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigurationError : public Launcher, public ::testing::WithParamInterface<ConfigErrorCase> {};

// Both messages in order, with the path of the file in the current folder;
// nothing starts. German and English users see the same.
TEST_P(ConfigurationError, ShowsBothMessagesAndStartsNothing) {
    if (GetParam().file) WriteConfig(*GetParam().file);
    for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        SetupOutcome outcome = Run(locale);
        ExpectConfigurationError(outcome, ConfigPath(m_folder));
        EXPECT_FALSE(outcome.titleVisible) << "the title window was shown";
    }
}

const std::string kTargets = "[TARGET]\r\nT1=Deutsch.exe\r\nT2=English.exe\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigurationError,
    ::testing::Values(
        ConfigErrorCase{"NoFile", std::nullopt},
        ConfigErrorCase{"NameMissing", "[APPLICATION]\r\nDir=Lumidor\r\nVERSION=1.0.0\r\n" + kTargets},
        ConfigErrorCase{"DirEmpty", "[APPLICATION]\r\nNAME=Lumidor\r\nDir=\r\nVERSION=1.0.0\r\n" + kTargets},
        ConfigErrorCase{"VersionMissing", "[APPLICATION]\r\nNAME=Lumidor\r\nDir=Lumidor\r\n" + kTargets},
        ConfigErrorCase{"NoTargetSection", kValidApplication},
        ConfigErrorCase{"T1MissingWithT2", kValidApplication + "[TARGET]\r\nT2=English.exe\r\n"},
        ConfigErrorCase{"T1EmptyWithT2", kValidApplication + "[TARGET]\r\nT1=\r\nT2=English.exe\r\n"}),
    [](const ::testing::TestParamInfo<ConfigErrorCase>& info) { return info.param.name; });

// Setup looks for LSetup.ini in the current folder, not beside itself.
TEST_F(Launcher, StartedFromAnotherFolderItFindsNoConfiguration) {
    WriteConfig(kValidApplication + kTargets);
    const std::wstring elsewhere = m_folder + L"\\elsewhere";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    SetupOutcome outcome = Run("de_DE.UTF-8", elsewhere);
    ExpectConfigurationError(outcome, ConfigPath(elsewhere));
}

// ---- a target that cannot be started

struct StartFailureCase {
    const char* name;
    const char* target;        // the T1 value
    std::string targetBytes;   // written to that file; empty: no such file
};

void PrintTo(const StartFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class StartFailure : public Launcher, public ::testing::WithParamInterface<StartFailureCase> {};

// One message with the target as written in the file, after the title
// window, which carries the product name, has been hidden.
TEST_P(StartFailure, IsReportedWithTheTargetPath) {
    const StartFailureCase& c = GetParam();
    if (!c.targetBytes.empty()) {
        ASSERT_TRUE(WriteFileBytes(m_folder + L"\\" + Widen(c.target), c.targetBytes));
    }
    WriteConfig("[APPLICATION]\r\nNAME=Lumidor 8\r\nDir=Lumidor\r\nVERSION=8.0\r\n[TARGET]\r\nT1=" +
                std::string(c.target) + "\r\n");
    SetupOutcome outcome = Run("de_DE.UTF-8");
    ASSERT_TRUE(outcome.ended) << Describe(outcome);
    ASSERT_EQ(outcome.messages.size(), 1u) << Describe(outcome);
    EXPECT_EQ(outcome.messages[0].text, L"'" + Widen(c.target) + L"' konnte nicht gestartet werden!");
    EXPECT_EQ(outcome.messages[0].kind, BoxKind::Standard);
    EXPECT_TRUE(outcome.started.empty()) << Describe(outcome);
    EXPECT_EQ(outcome.titleText.value_or(L"(no window)"), L"ZEMTA Lumidor 8 SETUP");
    EXPECT_FALSE(outcome.titleVisible) << "the title window was still shown";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, StartFailure,
    ::testing::Values(StartFailureCase{"MissingFile", "Fehlt.exe", ""},
                      StartFailureCase{"NotAProgram", "Kaputt.exe", "this is no program\r\n"},
                      StartFailureCase{"MissingFolder", "Nirgends\\Setup DE.exe", ""}),
    [](const ::testing::TestParamInfo<StartFailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumidor_test
