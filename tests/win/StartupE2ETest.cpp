// Start-up of the real Lumidor.exe under Windows (Wine here) with what the
// installer left behind changed: the registry values of the machine and the
// user key, the program folder with its LANGUAGE.DAT, the user's folders.
// Each test prepares the registry and the files, starts the program, reads
// every message box it shows in order, answers it, and checks whether the
// program then ended or went on, and what it wrote. The quit question and
// dwelling over the program's own message box are driven the same way.
//
// The program runs from a copy in C:\lumidor-startup\program\ (the
// "Directory" value points there), so that its LANGUAGE.DAT can be removed
// or replaced; the language databases with one fault each are written at
// build time next to this test program (startup-language\).
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/host/OldSettingsFixtures.h"
#include "tests/win/SettingsTestFiles.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/SourceTexts.h"
#include "tests/win/harness/MessageBoxes.h"

using namespace lumidor_test;

namespace {

constexpr wchar_t kMachineKey[] = L"Software\\ZEMTA\\ZEMTA Lumidor";
constexpr wchar_t kUserKey[] = L"Software\\ZEMTA\\Lumidor";
constexpr wchar_t kMakerKey[] = L"Software\\ZEMTA";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr wchar_t kScratch[] = L"C:\\lumidor-startup\\";
constexpr wchar_t kProgramFolder[] = L"C:\\lumidor-startup\\program\\";
// The program folder without its trailing backslash, and the file that
// this glues together with "LANGUAGE.DAT".
constexpr wchar_t kFolderWithoutBackslash[] = L"C:\\lumidor-startup\\program";
constexpr wchar_t kGluedDatabase[] = L"C:\\lumidor-startup\\programLANGUAGE.DAT";
// A program folder with a blank in its name.
constexpr wchar_t kFolderWithBlanks[] = L"C:\\lumidor-startup\\program files\\";

// Fixed texts of the program, shown before (or instead of) the database
// texts.
const std::wstring kMachineKeyMessage =
    L"Registry 'HKEY_LOCAL_MACHINE\\Software\\ZEMTA\\ZEMTA Lumidor' konnte nicht ge\u00f6ffnet werden";
const std::wstring kUserKeyMessage =
    L"Registry 'HKEY_CURRENT_USER\\Software\\ZEMTA\\Lumidor' konnte nicht ge\u00f6ffnet werden";
const std::wstring kNoLanguageName = L"Sprachversion konnte nicht gelesen werden!";
const std::wstring kNotCompatible = L"Datei 'LANGUAGE.DAT' ist nicht kompatibel!";
const std::wstring kDatabaseFailed = L"Could not read Language-Database!";
const std::wstring kNoWords = L"No words found for current country code!!";
const std::wstring kIndex2020Missing = L"Index 2020 in LANGUAGE.DAT not found!";

std::wstring InvalidFolderMessage(const std::wstring& folder) {
    return L"Verzeichnis '" + folder + L"' ist ung\u00fcltig!";
}

std::wstring CannotCreateMessage(const std::wstring& folder) {
    return L"Could not create Directory '" + folder + L"'!";
}

constexpr WPARAM kCommandQuit = protocol::kCmdQuit;  // WM_COMMAND of the tray menu
constexpr int kDwellMs = 300;
constexpr int kDefaultTolerance = 12;
constexpr POINT kParking{640, 900};

// ---- files and folders

std::wstring ExeFolder() {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
    std::wstring path(buffer, n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring ParentFolder(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/"));
}

bool IsFile(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteFileText(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(f);
    return ok;
}

// ---- registry

struct RegValue {
    DWORD type = REG_NONE;
    std::wstring text;
};

std::optional<RegValue> ReadValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<RegValue> value;
    if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
            ERROR_SUCCESS) {
            text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
            value = RegValue{type, text};
        }
    }
    RegCloseKey(h);
    return value;
}

bool KeyExists(HKEY root, const wchar_t* key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

bool WriteValue(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text,
                DWORD type = REG_SZ) {
    HKEY h = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(h, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(h);
    return ok;
}

void DeleteValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return;
    RegDeleteValueW(h, name);
    RegCloseKey(h);
}

void DeleteKey(HKEY root, const wchar_t* key) {
    RegDeleteTreeW(root, key);
    RegDeleteKeyW(root, key);
}

// A registry value as it was before the suite, put back afterwards.
struct SavedValue {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    std::optional<RegValue> value;

    void Restore() const {
        if (value)
            WriteValue(root, key, name, value->text, value->type);
        else
            DeleteValue(root, key, name);
    }
};

// ---- comparing what start-up showed

struct Expected {
    BoxKind kind;
    std::wstring text;
    bool whole;         // the text exactly, or only a part of it
    bool titled = true; // titled "Lumidor"
};

Expected Exactly(const std::wstring& text, BoxKind kind = BoxKind::Standard) {
    return {kind, text, true};
}

Expected Containing(const std::wstring& part) {
    return {BoxKind::Standard, part, false};
}

std::string Describe(const Expected& e) {
    return std::string(e.kind == BoxKind::Own ? "[own] " : "[standard] ") +
           (e.whole ? "" : "... ") + Narrow(e.text) + (e.whole ? "" : " ...");
}

::testing::AssertionResult MessagesAre(const StartupOutcome& outcome,
                                       const std::vector<Expected>& expected) {
    std::string expectedText;
    for (size_t i = 0; i < expected.size(); ++i)
        expectedText += std::to_string(i + 1) + ". " + Describe(expected[i]) + "\n";
    if (expected.empty()) expectedText = "(no message)\n";
    auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << "\nexpected:\n"
                                             << expectedText << "shown:\n"
                                             << Describe(outcome);
    };
    if (outcome.messages.size() != expected.size())
        return failure(std::to_string(outcome.messages.size()) + " message(s) instead of " +
                       std::to_string(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const MessageBoxInfo& shown = outcome.messages[i];
        const Expected& e = expected[i];
        const std::string which = "message " + std::to_string(i + 1);
        if (e.whole ? shown.text != e.text : shown.text.find(e.text) == std::wstring::npos)
            return failure(which + " has another text");
        if (shown.kind != e.kind) return failure(which + " is in the wrong kind of box");
        if (e.titled && shown.title != L"Lumidor") return failure(which + " is not titled \"Lumidor\"");
    }
    return ::testing::AssertionSuccess();
}

// ---- the fixture

class Startup : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wchar_t path[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path);
        s_documents = path;
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path);
        s_appData = path;
        s_userFiles = s_documents + L"\\Lumidor User Files\\";
        s_dist = ParentFolder(FindLumidorExe()) + L"\\";
        s_databases = ExeFolder() + L"\\startup-language\\";

        s_saved = {{HKEY_LOCAL_MACHINE, kMachineKey, L"Directory", {}},
                   {HKEY_LOCAL_MACHINE, kMachineKey, L"Language", {}},
                   {HKEY_CURRENT_USER, kUserKey, L"UpdateCode", {}},
                   {HKEY_CURRENT_USER, kRunKey, L"Lumidor", {}}};
        for (SavedValue& s : s_saved) s.value = ReadValue(s.root, s.key, s.name);

        CreateDirectoryW(kScratch, nullptr);
        CreateDirectoryW(kProgramFolder, nullptr);
        s_copied = true;
        for (const wchar_t* file : {L"Lumidor.exe", L"LumidorRes.dll", L"LANGUAGE.DAT"}) {
            if (!CopyFileW((s_dist + file).c_str(), (std::wstring(kProgramFolder) + file).c_str(), FALSE))
                s_copied = false;
        }
        MovePointer(kParking);
    }

    static void TearDownTestSuite() {
        RestoreFolders();
        for (const SavedValue& s : s_saved) s.Restore();
        DeleteFileW(kGluedDatabase);
        for (const wchar_t* file : {L"Lumidor.exe", L"LumidorRes.dll", L"LANGUAGE.DAT"})
            DeleteFileW((std::wstring(kProgramFolder) + file).c_str());
        RemoveDirectoryW(kProgramFolder);
        RemoveDirectoryW(kScratch);
    }

    void SetUp() override {
        ASSERT_TRUE(s_copied) << "could not copy the program from " << Narrow(s_dist) << " to "
                              << Narrow(kProgramFolder);
        ASSERT_TRUE(IsFile(s_databases + L"version-1.10.DAT"))
            << "the test databases are missing in " << Narrow(s_databases);
        ASSERT_EQ(FindWindowW(kMainWindowClass, kMainWindowTitle), nullptr)
            << "a Lumidor from elsewhere is running";
        MovePointer(kParking);
        ASSERT_TRUE(PrepareInstalledState());
    }

    void TearDown() override {
        m_run.Stop();
        // Wine would run a Run entry at its next boot.
        DeleteValue(HKEY_CURRENT_USER, kRunKey, L"Lumidor");
        RestoreFolders();
        DeleteFileW(kGluedDatabase);
    }

    // What the installer leaves: the machine key with the program folder
    // and German, the user key with the update marker 0, LANGUAGE.DAT in
    // the program folder, the user files folder without settings; no
    // autostart entry.
    static bool PrepareInstalledState() {
        RestoreFolders();
        DeleteFileW(kGluedDatabase);
        DeleteValue(HKEY_CURRENT_USER, kRunKey, L"Lumidor");
        if (IsFile(UserFilesPath())) DeleteFileW(UserFilesPath().c_str());
        CreateDirectoryW(s_userFiles.c_str(), nullptr);
        DeleteFileW((s_userFiles + L"SETTINGS2.DAT").c_str());
        DeleteFileW((s_userFiles + L"Lumidor.ini").c_str());
        return WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory", kProgramFolder) &&
               WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Language", L"deutsch") &&
               WriteValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode", L"0") &&
               UseDatabase(L"");
    }

    // Puts a copy of the real LANGUAGE.DAT (name empty) or of one of the
    // test databases into the program folder.
    static bool UseDatabase(const std::wstring& name) {
        const std::wstring from = name.empty() ? s_dist + L"LANGUAGE.DAT" : s_databases + name;
        return CopyFileW(from.c_str(), (std::wstring(kProgramFolder) + L"LANGUAGE.DAT").c_str(), FALSE);
    }

    // The user files folder without its trailing backslash.
    static std::wstring UserFilesPath() { return s_userFiles.substr(0, s_userFiles.size() - 1); }

    // Takes a folder away by renaming it; RestoreFolders brings it back.
    static bool HideFolder(const std::wstring& folder) {
        return MoveFileW(folder.c_str(), (folder + L".away").c_str());
    }

    static void RestoreFolders() {
        for (const std::wstring& folder : {s_documents, s_appData}) {
            if (!IsFolder(folder) && IsFolder(folder + L".away"))
                MoveFileW((folder + L".away").c_str(), folder.c_str());
        }
    }

    static bool WriteSettings(const std::string& content) {
        return WriteFileText(s_userFiles + L"SETTINGS2.DAT", content);
    }

    static bool SettingsWritten() {
        return IsFile(s_userFiles + L"SETTINGS2.DAT") || IsFile(s_userFiles + L"Lumidor.ini");
    }

    StartupOutcome StartAndFollow(const std::wstring& workingFolder = kProgramFolder) {
        std::string error;
        if (!m_run.Start(std::wstring(kProgramFolder) + L"Lumidor.exe", workingFolder, &error)) {
            ADD_FAILURE() << error;
            return {};
        }
        return m_run.FollowStartup();
    }

    // A start-up that must fail: the update marker is set to "1" first, so
    // that a start that got as far as its end would be seen resetting it.
    StartupOutcome StartExpectingFailure(const std::wstring& workingFolder = kProgramFolder) {
        WriteValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode", L"1");
        return StartAndFollow(workingFolder);
    }

    // After a failed start-up: nothing saved, no autostart entry, the update
    // marker untouched.
    void ExpectNothingWritten() {
        EXPECT_FALSE(SettingsWritten()) << "a failed start wrote a settings file";
        EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kRunKey, L"Lumidor"))
            << "a failed start wrote the autostart entry";
        std::optional<RegValue> marker = ReadValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode");
        EXPECT_TRUE(marker && marker->text == L"1") << "a failed start reset UpdateCode";
    }

    // Asks the quit question by its message and waits for it.
    std::optional<MessageBoxInfo> AskQuitQuestion() {
        if (!m_run.Post(kMsgQuitQuestion, 0, 0)) return std::nullopt;
        return m_run.WaitForBox(5000);
    }

    static std::wstring s_documents, s_appData, s_userFiles, s_dist, s_databases;
    static std::vector<SavedValue> s_saved;
    static bool s_copied;
    LumidorRun m_run;
};

std::wstring Startup::s_documents, Startup::s_appData, Startup::s_userFiles, Startup::s_dist,
    Startup::s_databases;
std::vector<SavedValue> Startup::s_saved;
bool Startup::s_copied = false;

// ---- registry and folders

struct MachineKeyCase {
    const char* name;
    const wchar_t* workingFolder;
};

void PrintTo(const MachineKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutMachineKey : public Startup, public ::testing::WithParamInterface<MachineKeyCase> {};

// Without the machine key there is no program folder and no language name;
// start-up goes on until the texts cannot be read, wherever it was started.
TEST_P(WithoutMachineKey, ShowsTheKeyPathThenTheDatabaseFailureAndEnds) {
    DeleteKey(HKEY_LOCAL_MACHINE, kMachineKey);
    StartupOutcome outcome = StartExpectingFailure(GetParam().workingFolder);

    EXPECT_TRUE(MessagesAre(outcome, {Exactly(kMachineKeyMessage), Containing(L"LANGUAGE.DAT"),
                                      Exactly(kDatabaseFailed)}));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(
    WorkingFolders, WithoutMachineKey,
    ::testing::Values(MachineKeyCase{"InTheProgramFolder", kProgramFolder},
                      MachineKeyCase{"ElsewhereWithoutDatabase", kScratch}),
    [](const ::testing::TestParamInfo<MachineKeyCase>& info) { return info.param.name; });

struct MissingLanguageCase {
    const char* name;
    std::optional<std::wstring> language;  // nullopt: no value
};

void PrintTo(const MissingLanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingLanguage : public Startup, public ::testing::WithParamInterface<MissingLanguageCase> {};

// A missing "Language" value, and one too long for the 255-byte buffer,
// are reported and replaced by "deutsch": the program runs in German.
TEST_P(MissingLanguage, IsReportedAndTheProgramGoesOnInGerman) {
    if (GetParam().language)
        WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Language", *GetParam().language);
    else
        DeleteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Language");
    StartupOutcome outcome = StartAndFollow();

    EXPECT_TRUE(MessagesAre(outcome, {Exactly(kNoLanguageName)}));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    std::optional<MessageBoxInfo> question = AskQuitQuestion();
    ASSERT_TRUE(question) << "no quit question";
    EXPECT_EQ(question->text, SourceTexts("deutsch")[2014]) << Describe(*question);
    PressButton(*question, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MissingLanguage,
    ::testing::Values(MissingLanguageCase{"NoValue", std::nullopt},
                      MissingLanguageCase{"ValueOf127Characters", std::wstring(127, L'e')}),
    [](const ::testing::TestParamInfo<MissingLanguageCase>& info) { return info.param.name; });

// 126 characters still fit: the name is taken, and no language has it.
TEST_F(Startup, ALanguageNameOf126CharactersIsUsed) {
    const std::wstring name(125, L'e');
    WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Language", name + L'x');
    StartupOutcome outcome = StartExpectingFailure();

    EXPECT_TRUE(MessagesAre(outcome, {Containing(name + L'x'), Exactly(kDatabaseFailed)}));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    ExpectNothingWritten();
}

// SetCurrentDirectory fails: text 2004 (its German default) with the
// folder; the program goes on with that folder and so finds no texts.
TEST_F(Startup, AProgramFolderThatDoesNotExistIsReportedAndTheTextsAreNotFound) {
    const std::wstring folder = std::wstring(kScratch) + L"nowhere\\";
    WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory", folder);
    StartupOutcome outcome = StartExpectingFailure();

    EXPECT_TRUE(MessagesAre(outcome, {Exactly(InvalidFolderMessage(folder)),
                                      Containing(folder + L"LANGUAGE.DAT"), Exactly(kDatabaseFailed)}));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    ExpectNothingWritten();
}

// The folder is taken as it is: without its backslash the folder name and
// "LANGUAGE.DAT" run together, and the texts cannot be read.
TEST_F(Startup, AProgramFolderWithoutTrailingBackslashGluesTheDatabasePath) {
    WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory", kFolderWithoutBackslash);
    StartupOutcome outcome = StartExpectingFailure();

    EXPECT_TRUE(MessagesAre(outcome, {Containing(kGluedDatabase), Exactly(kDatabaseFailed)}));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    ExpectNothingWritten();
}

enum class SpecialFolder { Documents, AppData };

struct SpecialFolderCase {
    const char* name;
    SpecialFolder folder;
    const wchar_t* shownAs;
};

void PrintTo(const SpecialFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingSpecialFolder : public Startup, public ::testing::WithParamInterface<SpecialFolderCase> {};

// Without the documents or the application-data folder the program does
// not know where the user's files are: text 2004 with the folder's CSIDL
// name, and start-up ends.
TEST_P(MissingSpecialFolder, IsReportedByItsNameAndEndsTheProgram) {
    const SpecialFolderCase& c = GetParam();
    ASSERT_TRUE(HideFolder(c.folder == SpecialFolder::Documents ? s_documents : s_appData));
    StartupOutcome outcome = StartExpectingFailure();

    EXPECT_TRUE(MessagesAre(outcome, {Exactly(InvalidFolderMessage(c.shownAs))}));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    RestoreFolders();
    ExpectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MissingSpecialFolder,
    ::testing::Values(SpecialFolderCase{"Documents", SpecialFolder::Documents, L"CSIDL_PERSONAL"},
                      SpecialFolderCase{"AppData", SpecialFolder::AppData, L"CSIDL_APPDATA"}),
    [](const ::testing::TestParamInfo<SpecialFolderCase>& info) { return info.param.name; });

// ---- the update marker

enum class Marker { Zero, One, NoValue, NoKey, KeyCannotBeMade };

struct UpdateCodeCase {
    const char* name;
    Marker marker;
    bool asks;           // the settings loader asks whether to keep the settings
    bool keyAfterwards;  // the user key exists after the start, with "0"
};

void PrintTo(const UpdateCodeCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateCode : public Startup, public ::testing::WithParamInterface<UpdateCodeCase> {};

// The marker is read before the settings: 1 (also a missing value) makes
// the settings loader ask whether to keep the stored settings, which needs
// a settings file. At the end of start-up the marker becomes "0". A missing
// user key (every account but the one that installed) is made with "0"
// without a word; only a key that cannot be made is reported, and then
// nothing is written. Under a volatile parent key no lasting key can be
// made.
TEST_P(UpdateCode, IsReadBeforeTheSettingsAndResetAtTheEndOfStartUp) {
    const UpdateCodeCase& c = GetParam();
    ASSERT_TRUE(WriteSettings("[COMMON]\r\nAutoClickTime=1500\r\n"));
    switch (c.marker) {
    case Marker::Zero: WriteValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode", L"0"); break;
    case Marker::One: WriteValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode", L"1"); break;
    case Marker::NoValue: DeleteValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode"); break;
    case Marker::NoKey: DeleteKey(HKEY_CURRENT_USER, kUserKey); break;
    case Marker::KeyCannotBeMade: {
        DeleteKey(HKEY_CURRENT_USER, kMakerKey);
        HKEY volatileKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kMakerKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &volatileKey, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(volatileKey);
        break;
    }
    }
    StartupOutcome outcome = StartAndFollow();
    const bool keyMade = KeyExists(HKEY_CURRENT_USER, kUserKey);
    if (c.marker == Marker::KeyCannotBeMade) DeleteKey(HKEY_CURRENT_USER, kMakerKey);

    std::vector<Expected> expected;
    if (c.marker == Marker::KeyCannotBeMade) expected.push_back(Exactly(kUserKeyMessage));
    if (c.asks) {
        Expected question = Exactly(SourceTexts("deutsch")[2019]);
        question.titled = false;
        expected.push_back(question);
    }
    EXPECT_TRUE(MessagesAre(outcome, expected));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);

    if (c.keyAfterwards) {
        ASSERT_TRUE(keyMade);
        std::optional<RegValue> marker = ReadValue(HKEY_CURRENT_USER, kUserKey, L"UpdateCode");
        ASSERT_TRUE(marker) << "no UpdateCode after the start";
        EXPECT_EQ(marker->type, DWORD(REG_SZ));
        EXPECT_EQ(marker->text, L"0");
    } else {
        EXPECT_FALSE(keyMade) << "the user key was created";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Markers, UpdateCode,
    ::testing::Values(UpdateCodeCase{"Zero", Marker::Zero, false, true},
                      UpdateCodeCase{"One", Marker::One, true, true},
                      UpdateCodeCase{"MissingValueCountsAsOne", Marker::NoValue, true, true},
                      UpdateCodeCase{"MissingKeyIsMadeWithZero", Marker::NoKey, false, true},
                      UpdateCodeCase{"KeyThatCannotBeMadeIsReported", Marker::KeyCannotBeMade, false, false}),
    [](const ::testing::TestParamInfo<UpdateCodeCase>& info) { return info.param.name; });

// ---- autostart

struct AutostartCase {
    const char* name;
    const wchar_t* directory;
    const char* settings;  // SETTINGS2.DAT, or nullptr for none
    const wchar_t* command;
};

void PrintTo(const AutostartCase& c, std::ostream* os) {
    *os << c.name;
}

class Autostart : public Startup, public ::testing::WithParamInterface<AutostartCase> {};

// Every start writes the Run value "Lumidor" from bAutoRun: the program
// folder and "Lumidor.exe" with nothing put between them, in quotes so that
// blanks in the folder cannot start another program, or the empty string. A folder without its backslash works only when a database lies
// at the glued path; then the command is glued just the same.
TEST_P(Autostart, EveryStartWritesTheRunValueFromTheSetting) {
    const AutostartCase& c = GetParam();
    WriteValue(HKEY_CURRENT_USER, kRunKey, L"Lumidor", L"C:\\old\\Lumidor.exe");
    WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory", c.directory);
    if (c.directory == std::wstring(kFolderWithoutBackslash)) {
        ASSERT_TRUE(CopyFileW((s_dist + L"LANGUAGE.DAT").c_str(), kGluedDatabase, FALSE));
    }
    const std::wstring blanksDatabase = std::wstring(kFolderWithBlanks) + L"LANGUAGE.DAT";
    if (c.directory == std::wstring(kFolderWithBlanks)) {
        CreateDirectoryW(kFolderWithBlanks, nullptr);
        ASSERT_TRUE(CopyFileW((s_dist + L"LANGUAGE.DAT").c_str(), blanksDatabase.c_str(), FALSE));
    }
    if (c.settings) {
        ASSERT_TRUE(WriteSettings(c.settings));
    }
    StartupOutcome outcome = StartAndFollow();

    EXPECT_TRUE(MessagesAre(outcome, {}));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    std::optional<RegValue> run = ReadValue(HKEY_CURRENT_USER, kRunKey, L"Lumidor");
    ASSERT_TRUE(run) << "no Run value \"Lumidor\"";
    EXPECT_EQ(run->type, DWORD(REG_SZ));
    EXPECT_EQ(Narrow(run->text), Narrow(c.command));
    m_run.Stop();
    DeleteFileW(blanksDatabase.c_str());
    RemoveDirectoryW(kFolderWithBlanks);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Autostart,
    ::testing::Values(
        AutostartCase{"OffWritesAnEmptyValue", kProgramFolder, nullptr, L""},
        AutostartCase{"OnWritesTheProgram", kProgramFolder, "[COMMON]\r\nbAutoRun=1\r\n",
                      L"\"C:\\lumidor-startup\\program\\Lumidor.exe\""},
        AutostartCase{"OnWithAFolderWithBlanks", kFolderWithBlanks, "[COMMON]\r\nbAutoRun=1\r\n",
                      L"\"C:\\lumidor-startup\\program files\\Lumidor.exe\""},
        AutostartCase{"OnWithAFolderWithoutBackslash", kFolderWithoutBackslash,
                      "[COMMON]\r\nbAutoRun=1\r\n", L"\"C:\\lumidor-startup\\programLumidor.exe\""}),
    [](const ::testing::TestParamInfo<AutostartCase>& info) { return info.param.name; });

// ---- the user files folder

// A first start where nobody made the folder: it is made, silently.
TEST_F(Startup, AMissingUserFilesFolderIsCreatedWithoutAMessage) {
    ASSERT_TRUE(RemoveDirectoryW(s_userFiles.c_str()));
    StartupOutcome outcome = StartAndFollow();

    EXPECT_TRUE(MessagesAre(outcome, {}));
    EXPECT_TRUE(outcome.frameShown) << Describe(outcome);
    EXPECT_TRUE(IsFolder(UserFilesPath())) << Narrow(s_userFiles) << " was not created";
    // Only that one: the folder of the old settings is looked into, not made.
    EXPECT_FALSE(IsFolder(s_appData + L"\\ZEMTA\\Lumidor"));
}

// A file of the folder's name keeps the folder from being made: text 2020
// with the folder, and start-up goes on.
TEST_F(Startup, AUserFilesFolderThatCannotBeCreatedIsReported) {
    ASSERT_TRUE(RemoveDirectoryW(s_userFiles.c_str()));
    ASSERT_TRUE(WriteFileText(UserFilesPath(), "in the way"));
    StartupOutcome outcome = StartAndFollow();

    // The settings writer then fails for the same reason, in the own box.
    std::vector<Expected> expected{Exactly(CannotCreateMessage(s_userFiles))};
    for (size_t i = 1; i < outcome.messages.size(); ++i)
        expected.push_back(Exactly(L"Could not write", BoxKind::Own));
    EXPECT_TRUE(MessagesAre(outcome, expected));
    EXPECT_TRUE(outcome.frameShown) << Describe(outcome);
}

// ---- the quit question in the program's own message box

struct LanguageCase {
    const char* name;
    const wchar_t* language;  // the "Language" value
    const char* source;       // its text source in texts/lang/
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitQuestion : public Startup, public ::testing::WithParamInterface<LanguageCase> {};

// The question and the captions of its two buttons come from the language
// database; OK sits at the left, Cancel at the right, the box stays on top.
TEST_P(QuitQuestion, ShowsTheTextsOfTheLanguageOnTwoButtons) {
    const LanguageCase& c = GetParam();
    std::map<int, std::wstring> texts = SourceTexts(c.source);
    ASSERT_FALSE(texts[2014].empty()) << "text 2014 not found in texts/lang/" << c.source << ".txt";
    WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Language", c.language);
    StartupOutcome outcome = StartAndFollow();
    ASSERT_TRUE(MessagesAre(outcome, {}));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);

    std::optional<MessageBoxInfo> box = AskQuitQuestion();
    ASSERT_TRUE(box) << "no quit question";
    EXPECT_EQ(box->kind, BoxKind::Own) << Describe(*box);
    EXPECT_EQ(box->title, L"Lumidor");
    EXPECT_EQ(box->text, texts[2014]) << Describe(*box);
    EXPECT_TRUE(box->exStyle & WS_EX_TOPMOST) << "the box is not topmost";
    EXPECT_EQ(OwnBoxLayoutProblems(*box, 1), "") << Describe(*box);
    if (box->Button(IDOK) && box->Button(IDCANCEL)) {
        EXPECT_EQ(box->Button(IDOK)->caption, texts[1]);
        EXPECT_EQ(box->Button(IDCANCEL)->caption, texts[2]);
    }
    PressButton(*box, IDCANCEL);
    EXPECT_TRUE(WaitUntilClosed(box->hwnd, 3000));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, QuitQuestion,
    ::testing::Values(LanguageCase{"German", L"deutsch", "deutsch"},
                      LanguageCase{"English", L"english", "english"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

struct QuitAnswerCase {
    const char* name;
    void (*answer)(const MessageBoxInfo&);
    bool ends;
};

void PrintTo(const QuitAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitAnswer : public Startup, public ::testing::WithParamInterface<QuitAnswerCase> {};

// Yes and Enter end the program, which saves the settings as it goes; No,
// Esc and the close box keep it running, save nothing, and the question can
// be asked again.
TEST_P(QuitAnswer, EndsTheProgramOnlyOnOk) {
    const QuitAnswerCase& c = GetParam();
    StartupOutcome outcome = StartAndFollow();
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    // A first start writes a settings file; what counts is what the answer
    // writes.
    DeleteFileW((s_userFiles + L"SETTINGS2.DAT").c_str());

    std::optional<MessageBoxInfo> box = AskQuitQuestion();
    ASSERT_TRUE(box) << "no quit question";
    c.answer(*box);
    ASSERT_TRUE(WaitUntilClosed(box->hwnd, 3000)) << "the answer did not close the box";
    if (c.ends) {
        ASSERT_TRUE(m_run.WaitForExit(5000)) << "the program did not end";
        EXPECT_TRUE(IsFile(s_userFiles + L"SETTINGS2.DAT")) << "no settings file after quitting";
        return;
    }
    PumpFor(500);
    EXPECT_TRUE(m_run.Running()) << "the program ended";
    EXPECT_TRUE(FindMessageBoxes(m_run.Pid()).empty());
    EXPECT_FALSE(IsFile(s_userFiles + L"SETTINGS2.DAT")) << "the settings were saved";
    std::optional<MessageBoxInfo> again = AskQuitQuestion();
    ASSERT_TRUE(again) << "no quit question the second time";
    PressButton(*again, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitAnswer,
    ::testing::Values(
        QuitAnswerCase{"YesButton", [](const MessageBoxInfo& b) { PressButton(b, IDOK); }, true},
        QuitAnswerCase{"Enter", [](const MessageBoxInfo& b) { PressKey(b.hwnd, VK_RETURN); }, true},
        QuitAnswerCase{"NoButton", [](const MessageBoxInfo& b) { PressButton(b, IDCANCEL); }, false},
        QuitAnswerCase{"Escape", [](const MessageBoxInfo& b) { PressKey(b.hwnd, VK_ESCAPE); }, false},
        QuitAnswerCase{"CloseBox",
                       [](const MessageBoxInfo& b) { PostMessageW(b.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); },
                       false}),
    [](const ::testing::TestParamInfo<QuitAnswerCase>& info) { return info.param.name; });

// The tray menu's quit command asks nothing while the own box is open.
TEST_F(Startup, TheTrayQuitCommandWaitsWhileTheOwnBoxIsOpen) {
    StartupOutcome outcome = StartAndFollow();
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    std::optional<MessageBoxInfo> box = AskQuitQuestion();
    ASSERT_TRUE(box) << "no quit question";

    ASSERT_TRUE(m_run.Post(WM_COMMAND, kCommandQuit, 0));
    PumpFor(800);
    EXPECT_EQ(FindMessageBoxes(m_run.Pid()).size(), 1u) << "the quit command asked a second time";
    PressButton(*box, IDCANCEL);
    ASSERT_TRUE(WaitUntilClosed(box->hwnd, 3000));

    // With the box closed, the same command asks.
    ASSERT_TRUE(m_run.Post(WM_COMMAND, kCommandQuit, 0));
    std::optional<MessageBoxInfo> asked = m_run.WaitForBox(5000);
    ASSERT_TRUE(asked) << "the quit command asked nothing";
    EXPECT_EQ(asked->text, SourceTexts("deutsch")[2014]);
    PressButton(*asked, IDCANCEL);
}

// ---- dwelling while the own box is open

POINT ToScreen(HWND hwnd, POINT p) {
    ClientToScreen(hwnd, &p);
    return p;
}

struct DwellAnswerCase {
    const char* name;
    int button;
    bool ends;
};

void PrintTo(const DwellAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class DwellOnTheQuitQuestion : public Startup, public ::testing::WithParamInterface<DwellAnswerCase> {};

// Outside the menu a dwell clicks only with an action selected; then it
// clicks the box's button like anywhere else.
TEST_P(DwellOnTheQuitQuestion, ClicksItsButtonOnlyWithAnActionSelected) {
    const DwellAnswerCase& c = GetParam();
    StartupOutcome outcome = StartAndFollow();
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    ASSERT_TRUE(m_run.Send(kMsgSetValue, 1, kDwellMs));
    std::optional<MessageBoxInfo> box = AskQuitQuestion();
    ASSERT_TRUE(box) << "no quit question";
    const BoxButton* button = box->Button(c.button);
    ASSERT_TRUE(button) << Describe(*box);
    const RECT& r = button->rect;
    const LONG y = (r.top + r.bottom) / 2;
    const POINT first = ToScreen(box->hwnd, {r.left + (r.right - r.left) / 4, y});
    const POINT second = ToScreen(box->hwnd, {r.right - (r.right - r.left) / 4, y});
    ASSERT_GT(second.x - first.x, kDefaultTolerance) << "the button is too narrow to move on";

    MovePointer(first);
    PumpFor(4 * kDwellMs);
    EXPECT_TRUE(IsWindowVisible(box->hwnd)) << "a dwell without a selected action answered the box";

    ASSERT_TRUE(m_run.Send(kMsgSetClickAction, 1, 0));
    MovePointer(second);
    EXPECT_TRUE(WaitUntilClosed(box->hwnd, kDwellMs + 3000)) << "a dwell with left click did not press "
                                                             << Narrow(button->caption);
    if (c.ends) {
        EXPECT_TRUE(m_run.WaitForExit(5000)) << "the program did not end";
    } else {
        PumpFor(500);
        EXPECT_TRUE(m_run.Running()) << "the program ended";
    }
    MovePointer(kParking);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DwellOnTheQuitQuestion,
                         ::testing::Values(DwellAnswerCase{"Yes", IDOK, true},
                                           DwellAnswerCase{"No", IDCANCEL, false}),
                         [](const ::testing::TestParamInfo<DwellAnswerCase>& info) {
                             return info.param.name;
                         });

// On the visible menu a dwell normally works with no action selected (that
// is how the user chooses one); while the own box is open it needs one.
TEST_F(Startup, WhileTheOwnBoxIsOpenADwellOnTheMenuNeedsASelectedAction) {
    TargetWindow target;
    ASSERT_TRUE(target.Create());
    StartupOutcome outcome = StartAndFollow();
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    ASSERT_TRUE(m_run.Send(kMsgSetValue, 1, kDwellMs));

    HWND menu = GetWindow(m_run.MainWindow(), GW_CHILD);
    HWND leftButton = menu ? GetDlgItem(menu, 1001) : nullptr;
    ASSERT_TRUE(leftButton && IsWindowVisible(leftButton)) << "no visible left-click button in the menu";
    RECT r;
    GetWindowRect(leftButton, &r);
    const POINT onMenu{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ASSERT_EQ(WindowFromPoint(onMenu), leftButton) << "the left-click button is covered";
    const POINT spot{300, 800};
    ASSERT_TRUE(target.OwnsPoint(spot));

    std::optional<MessageBoxInfo> box = AskQuitQuestion();
    ASSERT_TRUE(box) << "no quit question";
    MovePointer(onMenu);
    PumpFor(4 * kDwellMs);
    // Away from the menu before the box closes, so that no dwell on the
    // menu can start afterwards.
    MovePointer(spot);
    PumpFor(2 * kDwellMs);
    PressButton(*box, IDCANCEL);
    ASSERT_TRUE(WaitUntilClosed(box->hwnd, 3000));
    target.ClearEvents();
    PumpFor(4 * kDwellMs);
    EXPECT_TRUE(target.Events().empty())
        << "the dwell on the menu selected an action while the box was open: " << Describe(target.Events());

    // The same dwell with the box closed selects left click.
    MovePointer(onMenu);
    PumpFor(4 * kDwellMs);
    target.ClearEvents();
    MovePointer(spot);
    ASSERT_TRUE(target.WaitForEvents(2, kDwellMs + 3000))
        << "the dwell on the menu selected no action: " << Describe(target.Events());
    EXPECT_EQ(target.Events()[0].message, UINT(WM_LBUTTONDOWN)) << Describe(target.Events());
    EXPECT_EQ(target.Events()[1].message, UINT(WM_LBUTTONUP)) << Describe(target.Events());
    m_run.Send(kMsgSetClickAction, 0, 0);
}

// ---- the language database

enum class DatabaseFile { Real, Missing, Test, Bytes };

struct DatabaseCase {
    const char* name;
    DatabaseFile file;
    const wchar_t* fileArgument;  // the test database's name, or the file's bytes
    const wchar_t* language;      // the "Language" value
    std::vector<Expected> messages;
};

void PrintTo(const DatabaseCase& c, std::ostream* os) {
    *os << c.name;
}

class DatabaseFailure : public Startup, public ::testing::WithParamInterface<DatabaseCase> {};

// Every way the texts fail to load shows its message, in its box, then
// "Could not read Language-Database!"; the program ends and writes nothing.
TEST_P(DatabaseFailure, ShowsItsMessageThenTheFailureAndEndsWithoutWriting) {
    const DatabaseCase& c = GetParam();
    const std::wstring database = std::wstring(kProgramFolder) + L"LANGUAGE.DAT";
    switch (c.file) {
    case DatabaseFile::Real: break;
    case DatabaseFile::Missing: ASSERT_TRUE(DeleteFileW(database.c_str())); break;
    case DatabaseFile::Test: ASSERT_TRUE(UseDatabase(c.fileArgument)); break;
    case DatabaseFile::Bytes: ASSERT_TRUE(WriteFileText(database, Narrow(c.fileArgument))); break;
    }
    ASSERT_TRUE(WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, L"Language", c.language));
    StartupOutcome outcome = StartExpectingFailure();

    std::vector<Expected> expected = c.messages;
    expected.push_back(Exactly(kDatabaseFailed));
    EXPECT_TRUE(MessagesAre(outcome, expected));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    ExpectNothingWritten();
    // The own box of an incompatible file: one button with the built-in
    // "Ja", centred, as the texts are not loaded.
    for (const MessageBoxInfo& box : outcome.messages) {
        if (box.kind != BoxKind::Own) continue;
        EXPECT_EQ(OwnBoxLayoutProblems(box, 0), "") << Describe(box);
        ASSERT_TRUE(box.Button(IDOK)) << Describe(box);
        EXPECT_EQ(box.Button(IDOK)->caption, L"Ja");
        EXPECT_TRUE(box.exStyle & WS_EX_TOPMOST) << "the own box is not topmost";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DatabaseFailure,
    ::testing::Values(
        DatabaseCase{"Missing", DatabaseFile::Missing, L"", L"deutsch",
                     {Containing(std::wstring(kProgramFolder) + L"LANGUAGE.DAT")}},
        DatabaseCase{"NotADatabase", DatabaseFile::Bytes, L"Lumidor texts, but not a database",
                     L"deutsch", {Containing(L"LANGUAGE.DAT")}},
        DatabaseCase{"Version110", DatabaseFile::Test, L"version-1.10.DAT", L"deutsch",
                     {Exactly(kNotCompatible, BoxKind::Own)}},
        DatabaseCase{"AppNameInOtherLetterCase", DatabaseFile::Test, L"appname-case.DAT", L"deutsch",
                     {Exactly(kNotCompatible, BoxKind::Own)}},
        DatabaseCase{"UnknownLanguage", DatabaseFile::Real, L"", L"klingonisch",
                     {Containing(L"klingonisch")}},
        DatabaseCase{"LanguageNameWithApostrophe", DatabaseFile::Real, L"", L"deutsch' OR '1'='1",
                     {Containing(L"deutsch' OR '1'='1")}},
        DatabaseCase{"LanguageWithoutTexts", DatabaseFile::Test, L"no-texts.DAT", L"ohne Texte",
                     {Exactly(kNoWords)}},
        DatabaseCase{"Text2020Missing", DatabaseFile::Test, L"without-2020.DAT", L"deutsch",
                     {Exactly(kIndex2020Missing)}},
        // Every text a memo whose chain starts with 100,000 pieces without
        // data, shared by all rows: refused at the first such piece.
        DatabaseCase{"MemoChainOfEmptyPieces", DatabaseFile::Test, L"empty-pieces.DAT", L"deutsch",
                     {Exactly(L"'" + std::wstring(kProgramFolder) +
                              L"LANGUAGE.DAT' is damaged: the long value of column 'Text' has a piece without data.")}}),
    [](const ::testing::TestParamInfo<DatabaseCase>& info) { return info.param.name; });

// ---- settings that cannot lock the user out

std::string SettingsFileText(const std::wstring& path) {
    return ReadBytes(path).value_or("(missing)");
}

// A design the library does not have (a hand edit, a file from another
// installation) gives the default design, without a message; the settings
// keep the default design from then on.
TEST_F(Startup, AnUnknownDesignNameStartsWithTheDefaultDesign) {
    ASSERT_TRUE(WriteSettings("[COMMON]\r\nDesignName=Unbekannt\r\nAutoClickTime=2200\r\n"));
    StartupOutcome outcome = StartAndFollow();

    EXPECT_TRUE(MessagesAre(outcome, {}));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    m_run.Stop();
    const std::vector<IniLine> lines = ParseIni(SettingsFileText(s_userFiles + L"SETTINGS2.DAT"));
    EXPECT_EQ(IniValue(lines, "COMMON", "DesignName"), "Maus");
    EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "2200") << "the other settings are kept";
}

// The same for a design name that comes from an old settings file.
TEST_F(Startup, AnImportedUnknownDesignNameStartsWithTheDefaultDesign) {
    old_settings_fixtures::Version2Values old;
    old.designName = u"Altes Design";
    old.AutoClickTime = 2700;
    const old_settings_fixtures::FileBytes file = old_settings_fixtures::Version2File(old);
    ASSERT_TRUE(WriteFileText(s_userFiles + L"SETTINGS.DAT", std::string(file.Bytes().begin(), file.Bytes().end())));
    StartupOutcome outcome = StartAndFollow();
    DeleteFileW((s_userFiles + L"SETTINGS.DAT").c_str());

    EXPECT_TRUE(MessagesAre(outcome, {}));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    m_run.Stop();
    const std::vector<IniLine> lines = ParseIni(SettingsFileText(s_userFiles + L"SETTINGS2.DAT"));
    EXPECT_EQ(IniValue(lines, "COMMON", "DesignName"), "Maus");
    EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "2700") << "the other imported settings are kept";
}

struct DesignLibraryCase {
    const char* name;
    const char* settings;  // SETTINGS2.DAT
    const wchar_t* library;  // put in the program folder as LumidorRes.dll; nullptr: none there
};

void PrintTo(const DesignLibraryCase& c, std::ostream* os) {
    *os << c.name;
}

class DesignLibrary : public Startup, public ::testing::WithParamInterface<DesignLibraryCase> {};

// Without a library, or with a library that does not have the default
// design either, text 2009 is shown and the program ends without saving.
TEST_P(DesignLibrary, ThatCannotGiveTheDefaultDesignEndsTheProgram) {
    const DesignLibraryCase& c = GetParam();
    const std::wstring library = std::wstring(kProgramFolder) + L"LumidorRes.dll";
    ASSERT_TRUE(DeleteFileW(library.c_str()));
    // A program file without any of the design pictures.
    if (c.library) {
        ASSERT_TRUE(CopyFileW((s_dist + c.library).c_str(), library.c_str(), FALSE));
    }
    ASSERT_TRUE(WriteSettings(c.settings));
    const std::string before = SettingsFileText(s_userFiles + L"SETTINGS2.DAT");
    StartupOutcome outcome = StartAndFollow();
    DeleteFileW(library.c_str());
    CopyFileW((s_dist + L"LumidorRes.dll").c_str(), library.c_str(), FALSE);

    EXPECT_TRUE(MessagesAre(outcome, {Exactly(SourceTexts("deutsch")[2009])}));
    EXPECT_TRUE(outcome.ended) << Describe(outcome);
    EXPECT_EQ(SettingsFileText(s_userFiles + L"SETTINGS2.DAT"), before) << "the settings were written";
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, DesignLibrary,
    ::testing::Values(DesignLibraryCase{"Missing", "[COMMON]\r\nDesignName=Punkte\r\n", nullptr},
                      DesignLibraryCase{"WithoutTheDefaultDesign", "[COMMON]\r\nDesignName=Maus\r\n",
                                        L"lumidor-send.exe"},
                      DesignLibraryCase{"WithoutTheNamedNorTheDefaultDesign",
                                        "[COMMON]\r\nDesignName=Unbekannt\r\n", L"lumidor-send.exe"}),
    [](const ::testing::TestParamInfo<DesignLibraryCase>& info) { return info.param.name; });

// ---- settings never lost

// A settings file that another program holds open without sharing while
// the program starts: one message, the program runs on the defaults, and
// after it ended the file is as it was, byte for byte, even though it was
// let go of long before the end.
TEST_F(Startup, ALockedSettingsFileIsReportedAndLeftAsItWas) {
    const std::string original = "[COMMON]\r\nAutoClickTime=2300\r\nDesignName=Punkte\r\n[Mine]\r\nNote=keep\r\n";
    const std::wstring path = s_userFiles + L"SETTINGS2.DAT";
    ASSERT_TRUE(WriteSettings(original));
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    StartupOutcome outcome = StartAndFollow();
    CloseHandle(held);

    std::wstring message = SourceTexts("deutsch")[2021];
    ASSERT_NE(message.find(L"%s"), std::wstring::npos);
    message.replace(message.find(L"%s"), 2, path);
    EXPECT_TRUE(MessagesAre(outcome, {Exactly(message, BoxKind::Own)}));
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    m_run.Stop();
    EXPECT_FALSE(m_run.Running());
    EXPECT_EQ(SettingsFileText(path), original);
}

// One start and one save cut off at a random moment: the program is started
// on the settings file as it is, told new values for the dwell time and
// the tolerance, asked to end (which saves), and killed after a random
// delay that falls before, in or after its save (each key of the save is
// made to take a few milliseconds longer). Afterwards the file holds either
// exactly the bytes it had before, or every key with the new values and
// everything else kept.
struct KillCycleCounts {
    int cycles = 0;
    int kills = 0;
    int filesChecked = 0;
    int oldValues = 0;
    int newValues = 0;
    int lost = 0;
};

TEST_F(Startup, KillCyclesNeverLoseTheSettings) {
    const char* cyclesText = std::getenv("LUMIDOR_KILL_CYCLES");
    const int cycles = cyclesText ? std::max(1, std::atoi(cyclesText)) : 8;
    const char* reportPath = std::getenv("LUMIDOR_KILL_REPORT");
    const std::wstring path = s_userFiles + L"SETTINGS2.DAT";
    ASSERT_TRUE(WriteSettings("[COMMON]\r\nAutoClickTime=2000\r\nCursorMoveRange=20\r\nDesignName=Punkte\r\n"
                              "Zoom=3\r\n[Mine]\r\nNote=keep\r\n"));
    ASSERT_TRUE(WriteFileText(s_userFiles + L"Lumidor.ini", "[COMMON]\r\nShowConfigButton=1\r\n"));
    SetEnvironmentVariableW(L"LUMIDOR_TEST_SAVE_PAUSE_MS", L"4");
    std::mt19937 random(static_cast<unsigned>(GetTickCount()));
    std::uniform_int_distribution<int> delayMs(0, 700);
    KillCycleCounts counts;
    std::string lostReport;

    for (int cycle = 0; cycle < cycles; ++cycle) {
        const std::string before = SettingsFileText(path);
        const std::vector<IniLine> old = ParseIni(before);
        const std::string oldDwell = IniValue(old, "COMMON", "AutoClickTime").value_or("?");
        const int dwell = oldDwell == "1000" ? 4500 : 1000 + 100 * (cycle % 35);
        const int tolerance = 1 + cycle % 30;

        StartupOutcome outcome = StartAndFollow();
        if (!outcome.frameShown || !outcome.messages.empty()) {
            ADD_FAILURE() << "cycle " << cycle << ": " << Describe(outcome);
            break;
        }
        ASSERT_TRUE(m_run.Send(protocol::kMsgSetValue, protocol::SetValueDwellTime, dwell)) << "cycle " << cycle;
        ASSERT_TRUE(m_run.Send(protocol::kMsgSetValue, protocol::SetValueTolerance, tolerance)) << "cycle " << cycle;
        const int delay = delayMs(random);
        const int killsBefore = counts.kills;
        ASSERT_TRUE(m_run.Post(WM_QUERYENDSESSION, 0, 0)) << "cycle " << cycle;
        Sleep(static_cast<DWORD>(delay));
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, m_run.Pid())) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT && TerminateProcess(process, 99)) ++counts.kills;
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
        const bool killed = counts.kills > killsBefore;
        m_run.WaitForExit(10000);
        m_run.Stop();
        ++counts.cycles;

        const std::string after = SettingsFileText(path);
        ++counts.filesChecked;
        // One line a cycle: what a failed run printed last is its story.
        std::printf("cycle %d: %s after %d ms, file %s\n", cycle, killed ? "killed" : "ended by itself", delay,
                    after == before ? "as before" : "changed");
        if (after == before) {
            ++counts.oldValues;
            continue;
        }
        const std::vector<IniLine> lines = ParseIni(after);
        const bool allNew = lines.size() == 72u + 1u &&
                            IniValue(lines, "COMMON", "AutoClickTime") == std::to_string(dwell) &&
                            IniValue(lines, "COMMON", "CursorMoveRange") == std::to_string(tolerance) &&
                            IniValue(lines, "COMMON", "DesignName") == "Punkte" &&
                            IniValue(lines, "COMMON", "Zoom") == "3" && IniValue(lines, "Mine", "Note") == "keep" &&
                            IniValue(lines, "KEYS", "VirtualKey_5") == "116";
        if (allNew) {
            ++counts.newValues;
        } else {
            ++counts.lost;
            lostReport += "cycle " + std::to_string(cycle) + " (killed after " + std::to_string(delay) +
                          " ms):\n" + after + "\n";
            // Go on from a complete file.
            ASSERT_TRUE(WriteFileText(path, before));
        }
    }
    SetEnvironmentVariableW(L"LUMIDOR_TEST_SAVE_PAUSE_MS", nullptr);

    const std::string summary = "cycles " + std::to_string(counts.cycles) + ", kills " +
                                std::to_string(counts.kills) + ", files checked " +
                                std::to_string(counts.filesChecked) + ", old values " +
                                std::to_string(counts.oldValues) + ", new values " +
                                std::to_string(counts.newValues) + ", settings lost " + std::to_string(counts.lost);
    RecordProperty("kill_cycles", summary);
    if (reportPath) {
        std::ofstream report(reportPath, std::ios::app);
        report << summary << "\n";
    }
    EXPECT_EQ(counts.cycles, cycles);
    EXPECT_EQ(counts.lost, 0) << summary << "\n" << lostReport;
}

}  // namespace
