// Settings that are never lost, inside the test process with the real
// profile functions and registry of Windows (Wine here): a save cut off in
// the middle, a file that is there but cannot be opened, registry strings
// of every length around the buffer's size, and the autostart command.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/Folders.h"
#include "app/RegistryString.h"
#include "base/AppState.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "tests/win/SettingsTestFiles.h"
#include "tests/win/harness/Harness.h"
#include "texts/TextTable.h"

using namespace lumidor_test;

namespace {

std::vector<std::wstring> g_messages;
void RecordMessage(const std::wstring& text) { g_messages.push_back(text); }

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, buffer);
    std::wstring folder(buffer, n);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

void RemoveFolderFiles(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW((folder + name).c_str());
            else
                DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// A settings file of the user with a section and a key of others, its own
// order and values that differ from the defaults.
const std::string kUsersFile =
    "[Notes]\r\nAuthor=me\r\n[COMMON]\r\nAutoClickTime=2500\r\nMine=keep\r\nDesignName=Punkte\r\n"
    "[KEYS]\r\nKeyText_1=Enter\r\n";

// Holds a file open without sharing, as another program may.
class HeldFile {
public:
    explicit HeldFile(const std::wstring& path)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }
    void Release() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

class SafeSave : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetSettingsMessageBox(&RecordMessage);
        const std::wstring exe = FindLumidorExe();
        SystemInfo.ProgramFolder = exe.substr(0, exe.find_last_of(L"\\/") + 1);
        s_textsLoaded = LoadLanguageTexts(g_TextTable, SystemInfo.ProgramFolder, L"english").result == 0;
    }

    void SetUp() override {
        ASSERT_TRUE(s_textsLoaded) << "LANGUAGE.DAT not read from " << Narrow(SystemInfo.ProgramFolder);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = info->name();
        m_folder = TempFolder() + L"lumidor-safe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                   std::wstring(name.begin(), name.end()) + L"-" + std::to_wstring(++s_count) + L"\\";
        RemoveFolderFiles(m_folder);
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
        SystemInfo.UserFilesFolder = m_folder;
        SystemInfo.OldSettingsFolder = m_folder + L"old\\";
        SystemInfo.UpdateCode = 0;
        g_Settings.SetDefaults();
        g_messages.clear();
    }

    void TearDown() override {
        SetProfileWriteObserver(nullptr);
        RemoveFolderFiles(m_folder);
    }

    std::wstring SettingsPath() const { return m_folder + kSettingsFileName; }
    std::wstring OptionsPath() const { return m_folder + kOptionsFileName; }
    std::wstring CopyPath() const { return SettingsPath() + kSaveCopySuffix; }

    static bool s_textsLoaded;
    static int s_count;
    std::wstring m_folder;
};

bool SafeSave::s_textsLoaded = false;
int SafeSave::s_count = 0;

// The copy a save writes into, held open by the observer after a given key
// so that every later step of the save fails.
std::wstring g_copyToHold;
size_t g_holdAfterKey = 0;
HANDLE g_heldCopy = INVALID_HANDLE_VALUE;
void HoldCopyAfterKey(size_t keysWritten) {
    if (keysWritten != g_holdAfterKey || g_heldCopy != INVALID_HANDLE_VALUE) return;
    g_heldCopy = CreateFileW(g_copyToHold.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A save that fails after the first key, in the middle or after the last
// key (at the flush) leaves the user's file as it was, byte for byte, and
// says "Could not write" once.
TEST_F(SafeSave, ASaveThatFailsAtAnyPointLeavesTheFileAsItWas) {
    for (size_t holdAfter : {size_t{1}, size_t{36}, size_t{72}}) {
        SCOPED_TRACE("the copy held after key " + std::to_string(holdAfter));
        ASSERT_TRUE(WriteBytes(SettingsPath(), kUsersFile));
        LoadSettings();
        ASSERT_EQ(g_Settings.AutoClickTime, 2500);
        g_Settings.AutoClickTime = 4000;
        g_messages.clear();
        g_copyToHold = CopyPath();
        g_holdAfterKey = holdAfter;
        SetProfileWriteObserver(&HoldCopyAfterKey);
        WriteSettingsFile();
        SetProfileWriteObserver(nullptr);
        ASSERT_NE(g_heldCopy, INVALID_HANDLE_VALUE) << "the observer did not get hold of the copy";
        CloseHandle(g_heldCopy);
        g_heldCopy = INVALID_HANDLE_VALUE;

        EXPECT_EQ(ReadBytes(SettingsPath()), kUsersFile);
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], L"Could not write");

        // The next save goes through, and throws away the copy that could
        // not be removed while it was held.
        g_messages.clear();
        WriteSettingsFile();
        EXPECT_TRUE(g_messages.empty());
        const std::vector<IniLine> lines = ParseIni(ReadBytes(SettingsPath()).value_or(""));
        EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "4000");
        EXPECT_EQ(IniValue(lines, "COMMON", "Mine"), "keep");
        EXPECT_EQ(IniValue(lines, "Notes", "Author"), "me");
        EXPECT_EQ(lines.size(), 72u + 2u);
        EXPECT_FALSE(FileExists(CopyPath()));
    }
}

// A copy left by a save that was cut off (the program killed in the middle
// of it) neither stops the next save nor gets into the file.
TEST_F(SafeSave, ACopyLeftByACutSaveIsThrownAway) {
    ASSERT_TRUE(WriteBytes(SettingsPath(), kUsersFile));
    ASSERT_TRUE(WriteBytes(CopyPath(), "[COMMON]\r\nAutoClickTime=9\r\nLeftOver=1\r\n"));
    LoadSettings();
    EXPECT_EQ(g_Settings.AutoClickTime, 2500) << "the left copy is not read";
    WriteSettingsFile();
    EXPECT_TRUE(g_messages.empty());
    const std::vector<IniLine> lines = ParseIni(ReadBytes(SettingsPath()).value_or(""));
    EXPECT_EQ(IniValue(lines, "COMMON", "AutoClickTime"), "2500");
    EXPECT_FALSE(IniValue(lines, "COMMON", "LeftOver").has_value());
    EXPECT_FALSE(FileExists(CopyPath()));
}

// The file is replaced whole: what was there before the save and is not
// one of the program's keys stays, in its place; a file in UTF-16 stays
// readable and is checked in its own encoding.
TEST_F(SafeSave, TheSavedFileKeepsTheUsersKeysAndEncoding) {
    const std::wstring text = L"[COMMON]\r\nDesignName=Kontrast\r\nNote=\u00e4\u00f6\u00fc\r\n";
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    ASSERT_TRUE(WriteBytes(SettingsPath(), bytes));
    LoadSettings();
    EXPECT_EQ(g_Settings.DesignName, L"Kontrast");
    g_Settings.DesignName = L"Stra\u00dfe";
    WriteSettingsFile();
    EXPECT_TRUE(g_messages.empty()) << Narrow(g_messages.empty() ? L"" : g_messages[0]);
    g_Settings.SetDefaults();
    LoadSettings();
    EXPECT_EQ(g_Settings.DesignName, L"Stra\u00dfe");
}

// A file that is there but cannot be opened (here: held without sharing by
// another program) is not missing: one message with its path, the
// defaults, no import over it, and no save over it in this run, even after
// the other program let go of it.
TEST_F(SafeSave, ASettingsFileThatCannotBeOpenedIsLeftAlone) {
    ASSERT_TRUE(WriteBytes(SettingsPath(), kUsersFile));
    // An old settings file that an import would take.
    ASSERT_TRUE(WriteBytes(m_folder + kOldSettingsFileName, std::string(27667, '\0')));
    HeldFile held(SettingsPath());
    ASSERT_TRUE(held.Held());
    LoadSettings();
    held.Release();

    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], FormatText(GetText(kCannotOpenSettingsText), {SettingsPath()}));
    EXPECT_NE(g_messages[0].find(L"default settings"), std::wstring::npos) << Narrow(g_messages[0]);
    SettingsRecord expected;
    expected.EffectiveViewMode = 2;
    EXPECT_EQ(g_Settings, expected);
    WriteSettingsFile();
    EXPECT_EQ(ReadBytes(SettingsPath()), kUsersFile);
    EXPECT_EQ(g_messages.size(), 1u) << "no second message";

    // The next run reads it again.
    g_messages.clear();
    LoadSettings();
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(g_Settings.AutoClickTime, 2500);
}

TEST_F(SafeSave, AnOptionsFileThatCannotBeOpenedIsNotRewritten) {
    const std::string options = "[COMMON]\r\nKeyPressTime=250\r\nInstaller=yes\r\n";
    ASSERT_TRUE(WriteBytes(OptionsPath(), options));
    HeldFile held(OptionsPath());
    ASSERT_TRUE(held.Held());
    LoadSettings();
    held.Release();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], FormatText(GetText(kCannotOpenSettingsText), {OptionsPath()}));
    EXPECT_EQ(g_Settings.KeyPressTime, 100);
    EXPECT_EQ(ReadBytes(OptionsPath()), options);
    EXPECT_TRUE(FileExists(SettingsPath())) << "the settings file is written as usual";
}

// Only "not found" counts as missing: a folder in the file's place cannot
// be opened as a file and is reported; a missing file is created.
TEST_F(SafeSave, OnlyAFileThatIsNotThereCountsAsMissing) {
    ASSERT_TRUE(CreateDirectoryW(SettingsPath().c_str(), nullptr));
    LoadSettings();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], FormatText(GetText(kCannotOpenSettingsText), {SettingsPath()}));
    EXPECT_TRUE(FolderExists(SettingsPath()));
    EXPECT_TRUE(FileExists(OptionsPath()));
}

// ---- registry strings

constexpr wchar_t kTestKey[] = L"Software\\ZEMTA\\LumidorSafeSaveTest";

// Values of 252 to 256 bytes around the 255-byte buffer, odd lengths
// included, with and without a stored terminator: at most 126 characters
// are taken, a longer value counts as missing.
TEST(RegistryString, ValuesAroundTheBufferSizeAreReadWithoutOverrun) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const struct {
        DWORD bytes;
        bool terminated;  // the last whole character is a zero
        int expectedChars;  // -1: missing
    } cases[] = {
        {252, false, 126}, {252, true, 125}, {253, false, 126}, {254, false, -1}, {254, true, 126},
        {255, false, -1},  {255, true, 126}, {256, false, -1},  {256, true, -1},  {1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes" + (c.terminated ? " with terminator" : ""));
        std::vector<BYTE> data(c.bytes, 'x');
        for (DWORD i = 1; i < c.bytes; i += 2) data[i] = 0;  // L'x' little-endian
        if (c.terminated && c.bytes >= 2) {
            const DWORD last = (c.bytes / 2 - 1) * 2;
            data[last] = 0;
            data[last + 1] = 0;
        }
        ASSERT_EQ(RegSetValueExW(key, L"Value", 0, REG_SZ, data.data(), c.bytes), ERROR_SUCCESS);
        std::wstring value = L"unchanged";
        const bool found = ReadRegistryString(key, L"Value", value);
        if (c.expectedChars < 0) {
            EXPECT_FALSE(found) << "read " << value.size() << " characters";
            EXPECT_EQ(value, L"unchanged");
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(value, std::wstring(static_cast<size_t>(c.expectedChars), L'x'));
        }
    }
    DWORD number = 7;
    RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    std::wstring value;
    EXPECT_FALSE(ReadRegistryString(key, L"Number", value)) << "another type counts as missing";
    EXPECT_FALSE(ReadRegistryString(key, L"NoSuchValue", value));
    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestKey);
}

// The autostart command is quoted, so that a folder with blanks cannot make
// Windows start a program of a shorter name; off leaves an empty value.
TEST(Autostart, TheCommandIsQuotedWithAndWithoutBlanks) {
    constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    auto runValue = [&]() -> std::wstring {
        wchar_t buffer[512] = {};
        DWORD size = sizeof buffer - sizeof(wchar_t);
        DWORD type = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"(no key)";
        const LONG rc = RegQueryValueExW(key, L"Lumidor", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return L"(no value)";
        return type == REG_SZ ? std::wstring(buffer) : L"(not REG_SZ)";
    };
    const std::wstring saved = SystemInfo.ProgramFolder;
    const struct {
        const wchar_t* folder;
        const wchar_t* command;
    } cases[] = {
        {L"C:\\Program Files\\ZEMTA Lumidor\\", L"\"C:\\Program Files\\ZEMTA Lumidor\\Lumidor.exe\""},
        {L"C:\\Lumidor\\", L"\"C:\\Lumidor\\Lumidor.exe\""},
    };
    for (const auto& c : cases) {
        SystemInfo.ProgramFolder = c.folder;
        EXPECT_EQ(SetAutostart(true), 0);
        EXPECT_EQ(Narrow(runValue()), Narrow(c.command));
        EXPECT_EQ(SetAutostart(false), 0);
        EXPECT_EQ(Narrow(runValue()), "");
    }
    SystemInfo.ProgramFolder = saved;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"Lumidor");
        RegCloseKey(key);
    }
}

}  // namespace
