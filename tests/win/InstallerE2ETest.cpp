// The installers of dist/package/ under Wine, in a prefix from which the
// test first removes every trace of an installation: silent installation
// of each into a chosen folder and the start of the installed program in
// that language, an update over an earlier installation, the silent
// uninstallation, and Setup.exe of the package starting the installer of
// the user's language.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/win/LauncherHarness.h"
#include "tests/win/harness/SourceTexts.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/MessageBoxes.h"

namespace lumidor_test {
namespace {

constexpr wchar_t kMachineKey[] = L"Software\\ZEMTA\\ZEMTA Lumidor";
constexpr wchar_t kMakerKey[] = L"Software\\ZEMTA";
constexpr wchar_t kUserKey[] = L"Software\\ZEMTA\\Lumidor";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEMTA Lumidor";
constexpr wchar_t kProgramFolder[] = L"C:\\Lumidor Test\\Programm";

std::wstring PackageFolder() {
    return OnDriveZ(LUMIDOR_PACKAGE_DIR);
}

std::wstring DistFolder() {
    std::wstring package = PackageFolder();
    return package.substr(0, package.find_last_of(L'\\'));
}

// A target of the package's LSetup.ini ("T1" or "T2").
std::wstring PackageTarget(const wchar_t* key) {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(L"TARGET", key, L"", value, 256, (PackageFolder() + L"\\LSetup.ini").c_str());
    return value;
}

std::wstring SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path))) return {};
    return path;
}

std::wstring MenuFolder() {
    return SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\Lumidor";
}

// The user files folder, without its trailing backslash.
std::wstring UserFiles() {
    std::wstring folder = UserFilesFolder();
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

std::wstring Lower(std::wstring s) {
    CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Where a shortcut points; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& link) {
    std::wstring target;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shellLink->Release();
    return target;
}

// The file name of a running process; empty when it is gone.
std::wstring ProcessFileName(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    std::wstring name;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
        name = path;
        name = name.substr(name.find_last_of(L"\\/") + 1);
    }
    CloseHandle(process);
    return name;
}

// Whether nothing but Lumidor.exe is left running in the job: an installer
// that ended a running Lumidor starts it again and does not wait for it.
bool OnlyLumidorLeft(HANDLE job) {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids{};
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return false;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        const std::wstring name = ProcessFileName(static_cast<DWORD>(ids.list.ProcessIdList[i]));
        if (!name.empty() && CompareStringOrdinal(name.c_str(), -1, L"Lumidor.exe", -1, TRUE) != CSTR_EQUAL)
            return false;
    }
    return true;
}

// Runs a program and waits until it and every process it started have
// ended (an uninstaller goes on in a copy of itself), except a Lumidor it
// started.
bool RunToEnd(const std::wstring& exe, const std::wstring& arguments, std::string* error,
              double timeoutMs = 120000) {
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &si, &pi)) {
        *error = "starting " + Narrow(exe) + " failed with error " + std::to_string(GetLastError());
        CloseHandle(job);
        return false;
    }
    AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    bool done = PumpUntil(
        [&] {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
            if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr))
                return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
            return info.ActiveProcesses == 0 || OnlyLumidorLeft(job);
        },
        timeoutMs);
    if (!done) {
        *error = Narrow(exe) + " did not end";
        TerminateJobObject(job, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(job);
    return done;
}

struct LanguageCase {
    const char* name;
    const wchar_t* target;     // its key in LSetup.ini
    const wchar_t* language;   // the "Language" value it writes
    const char* source;        // texts/lang/<source>.txt
    const char* locale;        // a user locale that gets this installer from Setup
    const wchar_t* nextButton; // the caption of the installer's Next button
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

const LanguageCase kGerman{"German", L"T1", L"deutsch", "deutsch", "de_DE.UTF-8", L"&Weiter >"};
const LanguageCase kEnglish{"English", L"T2", L"english", "english", "en_US.UTF-8", L"&Next >"};

class Installer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override { RemoveInstallation(); }
    void TearDown() override {
        m_run.Stop();
        RemoveInstallation();
    }

    // Everything an installation or a start of the program leaves behind,
    // including what the test prefix was prepared with.
    static void RemoveInstallation() {
        for (const std::wstring& installer : {PackageTarget(L"T1"), PackageTarget(L"T2")})
            if (!installer.empty()) EndProcessesNamed(installer);
        EndProcessesNamed(L"Lumidor.exe");
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kMachineKey);
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallKey);
        DeleteKeyTree(HKEY_CURRENT_USER, kUserKey);
        DeleteValue(HKEY_CURRENT_USER, kRunKey, L"Lumidor");
        RemoveTree(MenuFolder());
        RemoveTree(L"C:\\Lumidor Test");
        RemoveTree(SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\ZEMTA");
        RemoveTree(UserFiles());
    }

    // Runs an installer of the package silently; folder empty: the one the
    // installer offers.
    void Install(const LanguageCase& c, const std::wstring& folder) {
        const std::wstring name = PackageTarget(c.target);
        ASSERT_FALSE(name.empty()) << "no " << Narrow(c.target) << " in dist/package/LSetup.ini";
        std::wstring arguments = L"/S";
        if (!folder.empty()) arguments += L" /D=" + folder;
        std::string error;
        ASSERT_TRUE(RunToEnd(PackageFolder() + L"\\" + name, arguments, &error)) << error;
    }

    // Starts the installed program, follows its start-up (answering what
    // it asks with OK) and returns what it showed.
    StartupOutcome StartInstalled() {
        std::optional<std::wstring> folder = ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory");
        if (!folder) {
            ADD_FAILURE() << "no program folder in the machine key";
            return {};
        }
        std::string error;
        if (!m_run.Start(*folder + L"Lumidor.exe", *folder, &error)) {
            ADD_FAILURE() << error;
            return {};
        }
        return m_run.FollowStartup();
    }

    // Asks the running program whether to quit and says yes; returns the
    // question it showed.
    std::wstring Quit() {
        if (!m_run.Post(kMsgQuitQuestion, 0, 0)) return L"(the program did not take the message)";
        std::optional<MessageBoxInfo> box = m_run.WaitForBox(5000);
        if (!box) return L"(no quit question)";
        PressButton(*box, IDOK);
        EXPECT_TRUE(m_run.WaitForExit(15000)) << "the program did not end after the quit question";
        return box->text;
    }

    // Starts the installed program with the user's settings file as given
    // (nullptr: as it is) and waits until its frame is shown.
    void StartWithSettings(const char* settings) {
        if (settings) {
            CreateDirectoryW(UserFiles().c_str(), nullptr);
            ASSERT_TRUE(WriteFileBytes(SettingsFile(), settings));
        }
        StartupOutcome outcome = StartInstalled();
        ASSERT_TRUE(outcome.messages.empty()) << Describe(outcome);
        ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    }

    // A change the running program keeps in memory until it ends.
    void ChangeDwellTime(int ms) {
        LRESULT answer = 0;
        ASSERT_TRUE(m_run.Send(kMsgSetValue, kValueDwellTime, ms, &answer)) << "the program did not answer";
    }

    static std::wstring SettingsFile() { return UserFiles() + L"\\SETTINGS2.DAT"; }
    static std::wstring OptionsFile() { return UserFiles() + L"\\Lumidor.ini"; }

    static std::wstring SavedSetting(const wchar_t* key) {
        wchar_t value[256] = {};
        GetPrivateProfileStringW(L"COMMON", key, L"(none)", value, 256, SettingsFile().c_str());
        return value;
    }

    // Follows the Lumidor that an installer started again.
    bool AttachToRestarted() {
        std::vector<DWORD> pids;
        PumpUntil([&] { return !(pids = ProcessesNamed(L"Lumidor.exe")).empty(); }, 30000);
        return pids.size() == 1 && m_run.Attach(pids[0]);
    }

    LumidorRun m_run;
};

// ---- installation

class SilentInstall : public Installer, public ::testing::WithParamInterface<LanguageCase> {};

// The three program files (nothing else, no switch box library) in the
// chosen folder, the machine key with the folder and the language, the
// user key, the user files folder, the start-menu entry and the
// uninstaller; the program then starts from there in that language.
TEST_P(SilentInstall, PutsLumidorInTheChosenFolderAndItStartsInTheLanguage) {
    const LanguageCase& c = GetParam();
    Install(c, kProgramFolder);

    std::vector<std::wstring> files = FilesIn(kProgramFolder);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::wstring>{L"LANGUAGE.DAT", L"Lumidor.exe", L"LumidorRes.dll", L"Uninstall.exe"}));
    for (const wchar_t* name : {L"Lumidor.exe", L"LumidorRes.dll", L"LANGUAGE.DAT"}) {
        std::optional<std::string> installed = ReadFileBytes(std::wstring(kProgramFolder) + L"\\" + name);
        std::optional<std::string> built = ReadFileBytes(DistFolder() + L"\\" + name);
        ASSERT_TRUE(built) << Narrow(name) << " missing in dist/";
        EXPECT_TRUE(installed && *installed == *built) << Narrow(name) << " differs from dist/";
    }

    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory").value_or(L"(none)"),
              std::wstring(kProgramFolder) + L"\\");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Language").value_or(L"(none)"), c.language);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"0");
    EXPECT_TRUE(FolderExists(UserFiles())) << "no user files folder";
    EXPECT_EQ(Lower(ShortcutTarget(MenuFolder() + L"\\Lumidor.lnk")),
              Lower(std::wstring(kProgramFolder) + L"\\Lumidor.exe"));

    StartupOutcome outcome = StartInstalled();
    EXPECT_TRUE(outcome.messages.empty()) << Describe(outcome);
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    const std::wstring expected = SourceTexts(c.source)[2014];
    ASSERT_FALSE(expected.empty()) << "text 2014 missing in texts/lang/" << c.source << ".txt";
    EXPECT_EQ(Quit(), expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, SilentInstall, ::testing::Values(kGerman, kEnglish),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

// Without /D the installer offers the default folder under Program Files.
TEST_F(Installer, OffersTheProgramFilesFolderFirst) {
    Install(kGerman, L"");
    const std::wstring folder = SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\ZEMTA\\Lumidor\\";
    EXPECT_EQ(Lower(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory").value_or(L"(none)")), Lower(folder));
    EXPECT_TRUE(FileExists(folder + L"Lumidor.exe"));
}

// An installation over an earlier one keeps its folder, takes the new
// language, replaces the start-menu entries and marks the update, so that
// the program asks once whether to keep the stored settings.
TEST_F(Installer, AnUpdateSetsUpdateCodeAndTheProgramAsksAboutTheSettings) {
    Install(kGerman, kProgramFolder);
    StartupOutcome first = StartInstalled();
    ASSERT_TRUE(first.frameShown) << Describe(first);
    Quit();
    ASSERT_TRUE(FileExists(UserFiles() + L"\\SETTINGS2.DAT")) << "the first start saved no settings";
    ASSERT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"0");

    Install(kEnglish, L"");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Directory").value_or(L"(none)"),
              std::wstring(kProgramFolder) + L"\\");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Language").value_or(L"(none)"), L"english");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"1");
    std::vector<std::wstring> links = FilesIn(MenuFolder());
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::wstring>{L"Lumidor.lnk", L"Uninstall Lumidor.lnk"}));

    StartupOutcome second = StartInstalled();
    ASSERT_EQ(second.messages.size(), 1u) << Describe(second);
    EXPECT_EQ(second.messages[0].text, SourceTexts("english")[2019]);
    ASSERT_TRUE(second.frameShown) << Describe(second);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"0");
    Quit();
}

// ---- uninstallation

// The uninstaller, started as the start menu does (it goes on in a copy
// of itself), removes the program with its folder, the start-menu entry,
// the machine key and the autostart entry; the settings stay as they were.
TEST_F(Installer, UninstallRemovesTheProgramAndKeepsTheSettings) {
    Install(kGerman, kProgramFolder);
    StartupOutcome outcome = StartInstalled();
    ASSERT_TRUE(outcome.frameShown) << Describe(outcome);
    Quit();
    const std::wstring settingsFile = UserFiles() + L"\\SETTINGS2.DAT";
    const std::wstring optionsFile = UserFiles() + L"\\Lumidor.ini";
    std::optional<std::string> settings = ReadFileBytes(settingsFile);
    std::optional<std::string> options = ReadFileBytes(optionsFile);
    ASSERT_TRUE(settings && options) << "the program saved no settings";
    ASSERT_TRUE(ReadString(HKEY_CURRENT_USER, kRunKey, L"Lumidor")) << "the program wrote no autostart entry";

    std::string error;
    ASSERT_TRUE(RunToEnd(std::wstring(kProgramFolder) + L"\\Uninstall.exe", L"/S", &error)) << error;

    EXPECT_FALSE(FolderExists(kProgramFolder)) << "files left: " << FilesIn(kProgramFolder).size();
    EXPECT_FALSE(FolderExists(MenuFolder())) << "the start-menu entry is still there";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMakerKey)) << "an empty maker key is left";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, kRunKey, L"Lumidor")) << "the autostart entry is still there";
    EXPECT_EQ(ReadFileBytes(settingsFile), settings) << "the settings file was changed or removed";
    EXPECT_EQ(ReadFileBytes(optionsFile), options) << "the options file was changed or removed";
}

// ---- other accounts of the PC

// What every account but the installing one looks like to the program: no
// user key. The start is silent and makes the key; the next update is
// marked for that account through the installation's stamp in the machine
// key, which the installer cannot write into the other accounts' keys.
TEST_F(Installer, AnAccountWithoutUserKeyGetsOneSilentlyAndTheNextUpdateMarked) {
    Install(kGerman, kProgramFolder);
    DeleteKeyTree(HKEY_CURRENT_USER, kUserKey);

    StartupOutcome first = StartInstalled();
    EXPECT_TRUE(first.messages.empty()) << Describe(first);
    ASSERT_TRUE(first.frameShown) << Describe(first);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"0");
    const std::optional<std::wstring> firstStamp = ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"UpdateStamp");
    ASSERT_TRUE(firstStamp) << "the installer wrote no update stamp";
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateStamp"), firstStamp);
    Quit();
    ASSERT_TRUE(FileExists(SettingsFile())) << "the first start saved no settings";

    // The update, with this account's key left as it was: the installer
    // writes only the installing account's.
    const std::optional<std::wstring> code = ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode");
    Install(kGerman, L"");
    const std::optional<std::wstring> secondStamp = ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"UpdateStamp");
    ASSERT_TRUE(secondStamp);
    EXPECT_NE(secondStamp, firstStamp) << "an update must leave a new stamp";
    DeleteKeyTree(HKEY_CURRENT_USER, kUserKey);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : {std::pair{L"UpdateCode", *code}, std::pair{L"UpdateStamp", *firstStamp}})
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    StartupOutcome second = StartInstalled();
    ASSERT_EQ(second.messages.size(), 1u) << Describe(second);
    EXPECT_EQ(second.messages[0].text, SourceTexts("deutsch")[2019]);
    ASSERT_TRUE(second.frameShown) << Describe(second);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"0");
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateStamp"), secondStamp);
    Quit();

    // Asked once: the start after that is silent again.
    StartupOutcome third = StartInstalled();
    EXPECT_TRUE(third.messages.empty()) << Describe(third);
    Quit();
}

// ---- a running Lumidor

struct UpdateCase {
    const char* name;
    LanguageCase first;
    LanguageCase second;
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateWhileRunning : public Installer, public ::testing::WithParamInterface<UpdateCase> {};

// An update over the running program ends it the way a log-off does, so
// that what it held in memory is in the settings file, replaces its files
// and starts it again. The settings, the options file and the autostart
// choice stay; the language is the one of the installer that ran, so the
// other language's installer switches it.
TEST_P(UpdateWhileRunning, EndsTheProgramWithItsSettingsSavedAndStartsItAgain) {
    const UpdateCase& c = GetParam();
    Install(c.first, kProgramFolder);
    StartWithSettings("[COMMON]\r\nbAutoRun=1\r\n");
    ChangeDwellTime(1234);
    ASSERT_NE(SavedSetting(L"AutoClickTime"), L"1234") << "the change was saved before the update";
    const std::optional<std::string> options = ReadFileBytes(OptionsFile());
    ASSERT_TRUE(options) << "the program wrote no options file";
    const std::wstring autostart = L"\"" + std::wstring(kProgramFolder) + L"\\Lumidor.exe\"";
    ASSERT_EQ(ReadString(HKEY_CURRENT_USER, kRunKey, L"Lumidor").value_or(L"(none)"), autostart);
    const DWORD before = m_run.Pid();

    Install(c.second, L"");
    EXPECT_FALSE(m_run.Running()) << "the program from before the update still runs";
    EXPECT_EQ(SavedSetting(L"AutoClickTime"), L"1234") << "the running program's settings were not saved";
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"Language").value_or(L"(none)"), c.second.language);

    ASSERT_TRUE(AttachToRestarted()) << "the installer did not start Lumidor again";
    EXPECT_NE(m_run.Pid(), before);
    StartupOutcome restarted = m_run.FollowStartup();
    ASSERT_EQ(restarted.messages.size(), 1u) << Describe(restarted);
    EXPECT_EQ(restarted.messages[0].text, SourceTexts(c.second.source)[2019]);
    ASSERT_TRUE(restarted.frameShown) << Describe(restarted);
    EXPECT_EQ(Quit(), SourceTexts(c.second.source)[2014]);

    EXPECT_EQ(SavedSetting(L"AutoClickTime"), L"1234");
    EXPECT_EQ(SavedSetting(L"bAutoRun"), L"1");
    EXPECT_EQ(ReadFileBytes(OptionsFile()), options) << "the options file changed";
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kRunKey, L"Lumidor").value_or(L"(none)"), autostart);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, UpdateWhileRunning,
    ::testing::Values(UpdateCase{"GermanOverGerman", kGerman, kGerman},
                      UpdateCase{"EnglishOverEnglish", kEnglish, kEnglish},
                      UpdateCase{"EnglishOverGerman", kGerman, kEnglish},
                      UpdateCase{"GermanOverEnglish", kEnglish, kGerman}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

// At a log-off Windows may end the process as soon as WM_ENDSESSION has
// been answered, before the dialog's loop gets to save: the settings are in
// the file by then. The installers send it too.
TEST_F(Installer, TheSettingsAreSavedWhenWindowsSaysTheSessionEnds) {
    Install(kGerman, kProgramFolder);
    StartWithSettings(nullptr);
    ChangeDwellTime(1765);
    ASSERT_NE(SavedSetting(L"AutoClickTime"), L"1765");
    HWND main = m_run.MainWindow();
    ASSERT_NE(main, nullptr);
    // Alone, without the question before it, so that the dialog's own end
    // cannot save first.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer));
    EXPECT_EQ(SavedSetting(L"AutoClickTime"), L"1765") << "nothing saved by the time the session ended";
}

// A key of another account that is logged on at the same time.
constexpr wchar_t kOtherAccountRunKey[] =
    L"S-1-5-21-1111111111-2222222222-3333333333-1001\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kThirdAccountRunKey[] =
    L"S-1-5-21-1111111111-2222222222-3333333333-1002\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void WriteRunValue(const wchar_t* key, const std::wstring& command) {
    HKEY run = nullptr;
    if (RegCreateKeyExW(HKEY_USERS, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &run, nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot write HKEY_USERS\\" << Narrow(key);
        return;
    }
    RegSetValueExW(run, L"Lumidor", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(run);
}

void RemoveAccount(const wchar_t* runKey) {
    std::wstring account(runKey);
    DeleteKeyTree(HKEY_USERS, account.substr(0, account.find(L'\\')).c_str());
}

// The uninstaller ends the running program with its settings saved before
// it removes the files, so that nothing of the program is left to start;
// it removes the Run value of this account and of the other logged-on
// accounts where it starts this program, and leaves other programs' values.
TEST_F(Installer, UninstallEndsTheRunningProgramAndRemovesEveryReachableAutostart) {
    Install(kGerman, kProgramFolder);
    StartWithSettings("[COMMON]\r\nbAutoRun=1\r\n");
    ChangeDwellTime(2345);
    const std::wstring autostart = L"\"" + std::wstring(kProgramFolder) + L"\\Lumidor.exe\"";
    WriteRunValue(kOtherAccountRunKey, autostart);
    WriteRunValue(kThirdAccountRunKey, L"C:\\Elsewhere\\Lumidor.exe");

    std::string error;
    EXPECT_TRUE(RunToEnd(std::wstring(kProgramFolder) + L"\\Uninstall.exe", L"/S", &error)) << error;

    EXPECT_TRUE(m_run.WaitForExit(5000)) << "the program still runs";
    EXPECT_EQ(SavedSetting(L"AutoClickTime"), L"2345") << "the running program's settings were not saved";
    EXPECT_FALSE(FolderExists(kProgramFolder)) << "files left: " << FilesIn(kProgramFolder).size();
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey));
    EXPECT_FALSE(ReadString(HKEY_CURRENT_USER, kRunKey, L"Lumidor")) << "this account's autostart is left";
    EXPECT_FALSE(ReadString(HKEY_USERS, kOtherAccountRunKey, L"Lumidor")) << "the other account's autostart is left";
    EXPECT_EQ(ReadString(HKEY_USERS, kThirdAccountRunKey, L"Lumidor").value_or(L"(none)"),
              L"C:\\Elsewhere\\Lumidor.exe");
    EXPECT_TRUE(ProcessesNamed(L"Lumidor.exe").empty()) << "the uninstaller started Lumidor";
    RemoveAccount(kOtherAccountRunKey);
    RemoveAccount(kThirdAccountRunKey);
}

// The loop of the program's own message box, here its quit question,
// keeps it from ending. The installer waits, then asks: Cancel leaves the
// installation as it was; once the box is answered, the program ends and
// Retry goes on and starts it again.
TEST_F(Installer, AProgramThatDoesNotEndMakesTheInstallerAskRetryOrCancel) {
    Install(kGerman, kProgramFolder);
    StartWithSettings(nullptr);
    const std::optional<std::wstring> stamp = ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"UpdateStamp");
    ASSERT_TRUE(m_run.Post(kMsgQuitQuestion, 0, 0));
    const std::optional<MessageBoxInfo> question = m_run.WaitForBox(15000);
    ASSERT_TRUE(question) << "no quit question";

    struct Attempt {
        int answer;
    };
    for (const Attempt attempt : {Attempt{IDCANCEL}, Attempt{IDRETRY}}) {
        const std::wstring installer = PackageFolder() + L"\\" + PackageTarget(L"T1");
        std::wstring commandLine = L"\"" + installer + L"\" /S";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(installer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
        std::optional<MessageBoxInfo> box;
        PumpUntil(
            [&] {
                for (HWND hwnd : FindMessageBoxes(pi.dwProcessId)) {
                    MessageBoxInfo info;
                    if (ReadMessageBox(hwnd, &info)) box = info;
                }
                return box.has_value() || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
            },
            60000);
        if (!box) TerminateProcess(pi.hProcess, 1);
        ASSERT_TRUE(box) << "the installer asked nothing";
        EXPECT_TRUE(box->Button(IDRETRY) && box->Button(IDCANCEL)) << Describe(*box);
        EXPECT_EQ(box->text.rfind(L"Lumidor läuft noch", 0), 0u) << Describe(*box);
        EXPECT_TRUE(m_run.Running());
        if (attempt.answer == IDRETRY) {
            PressButton(*question, IDCANCEL);
            EXPECT_TRUE(m_run.WaitForExit(15000)) << "the program did not end after its box closed";
        }
        PressButton(*box, attempt.answer);
        EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000));
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        if (attempt.answer == IDCANCEL) {
            EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"UpdateStamp"), stamp)
                << "the cancelled installation changed the machine key";
            EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kUserKey, L"UpdateCode").value_or(L"(none)"), L"0");
        } else {
            EXPECT_NE(ReadString(HKEY_LOCAL_MACHINE, kMachineKey, L"UpdateStamp"), stamp);
            ASSERT_TRUE(AttachToRestarted()) << "the installer did not start Lumidor again";
            StartupOutcome restarted = m_run.FollowStartup();
            EXPECT_TRUE(restarted.frameShown) << Describe(restarted);
        }
    }
}

// ---- window titles

struct TitleCase {
    const char* name;
    const wchar_t* target;  // the installer of LSetup.ini, or nullptr: the uninstaller
    const wchar_t* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}

// A visible dialog window whose title begins with this text.
HWND VisibleDialogTitled(const std::wstring& beginning) {
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, L"#32770", nullptr))) {
        wchar_t title[256] = {};
        GetWindowTextW(hwnd, title, 256);
        if (IsWindowVisible(hwnd) && std::wstring(title).rfind(beginning, 0) == 0) return hwnd;
    }
    return nullptr;
}

class InstallerWindow : public Installer, public ::testing::WithParamInterface<TitleCase> {};

// A second start with /CLOSE waits until no window whose title begins with
// the program's is left: an open installer window must not be one.
TEST_P(InstallerWindow, HasATitleThatCloseDoesNotWaitFor) {
    const TitleCase& c = GetParam();
    Install(kGerman, kProgramFolder);
    const std::wstring exe = c.target ? PackageFolder() + L"\\" + PackageTarget(c.target)
                                      : std::wstring(kProgramFolder) + L"\\Uninstall.exe";
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                               &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    HWND window = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (window = VisibleDialogTitled(c.title)) != nullptr; }, 30000))
        << "no window titled " << Narrow(c.title);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    EXPECT_NE(std::wstring(title).rfind(kMainWindowTitle, 0), 0u) << Narrow(title);

    StartWithSettings(nullptr);
    // Above the program's frame, where a search in Z order meets it first.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    std::wstring closeLine = L"\"" + std::wstring(kProgramFolder) + L"\\Lumidor.exe\" /CLOSE";
    PROCESS_INFORMATION second{};
    ASSERT_TRUE(CreateProcessW(nullptr, closeLine.data(), nullptr, nullptr, FALSE, 0, nullptr, kProgramFolder, &si,
                               &second));
    std::optional<MessageBoxInfo> question = m_run.WaitForBox(15000);
    ASSERT_TRUE(question) << "the program did not ask whether to quit";
    PressButton(*question, IDOK);
    EXPECT_TRUE(m_run.WaitForExit(15000));
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(second.hProcess, 0) == WAIT_OBJECT_0; }, 30000))
        << "/CLOSE still waits";
    TerminateProcess(second.hProcess, 1);
    CloseHandle(second.hThread);
    CloseHandle(second.hProcess);
    EXPECT_TRUE(IsWindow(window)) << "the installer window was closed";

    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, owner);
    if (process) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, InstallerWindow,
    ::testing::Values(TitleCase{"GermanInstaller", L"T1", L"Lumidor-Installation"},
                      TitleCase{"EnglishInstaller", L"T2", L"Lumidor Setup"},
                      TitleCase{"GermanUninstaller", nullptr, L"Lumidor entfernen"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// ---- Setup.exe of the package

class PackageSetup : public Installer, public ::testing::WithParamInterface<LanguageCase> {};

// Setup, started in the package folder, starts the installer of the user's
// language, which greets the user in that language.
TEST_P(PackageSetup, StartsTheInstallerOfTheUsersLanguage) {
    const LanguageCase& c = GetParam();
    const std::wstring installer = PackageTarget(c.target);
    ASSERT_FALSE(installer.empty());
    std::string error;
    ASSERT_TRUE(StartInLocale(PackageFolder() + L"\\Setup.exe", PackageFolder(), c.locale, &error)) << error;

    HWND next = nullptr;
    bool found = PumpUntil(
        [&] {
            for (DWORD pid : ProcessesNamed(installer)) {
                struct Search {
                    DWORD pid;
                    HWND button;
                } search{pid, nullptr};
                EnumWindows(
                    [](HWND hwnd, LPARAM lp) -> BOOL {
                        auto* s = reinterpret_cast<Search*>(lp);
                        DWORD owner = 0;
                        GetWindowThreadProcessId(hwnd, &owner);
                        HWND button = owner == s->pid && IsWindowVisible(hwnd) ? GetDlgItem(hwnd, IDOK) : nullptr;
                        if (!button) return TRUE;
                        s->button = button;
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&search));
                if (search.button) next = search.button;
            }
            return next != nullptr;
        },
        30000);
    const std::wstring other = PackageTarget(c.target == std::wstring(L"T1") ? L"T2" : L"T1");
    EXPECT_TRUE(ProcessesNamed(other).empty()) << "the other installer was started too";
    ASSERT_TRUE(found) << Narrow(installer) << " showed no window";
    wchar_t caption[128] = {};
    GetWindowTextW(next, caption, 128);
    EXPECT_EQ(std::wstring(caption), c.nextButton);
    EXPECT_TRUE(WaitUntilNoneRuns({L"Setup.exe"}, 10000)) << "Setup waits for the installer";
}

INSTANTIATE_TEST_SUITE_P(Languages, PackageSetup, ::testing::Values(kGerman, kEnglish),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumidor_test
