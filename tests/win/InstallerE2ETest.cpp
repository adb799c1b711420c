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

// Runs a program and waits until it and every process it started have
// ended (an uninstaller goes on in a copy of itself).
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
            return info.ActiveProcesses == 0;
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
