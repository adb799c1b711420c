#include "app/Folders.h"

#include "app/RegistryString.h"

#include <shlobj.h>

#include "base/AppState.h"
#include "base/Numbers.h"
#include "framework/Framework.h"
#include "framework/Handles.h"
#include "texts/TextTable.h"

namespace {

constexpr wchar_t kMachineKey[] = L"Software\\ZEMTA\\ZEMTA Lumidor";
constexpr wchar_t kUserKey[] = L"Software\\ZEMTA\\Lumidor";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// A new value at every installation, in the machine key; the user key keeps
// the one this account has seen.
constexpr wchar_t kUpdateStampValue[] = L"UpdateStamp";

void StartupMessage(const std::wstring& text) { AfxMessageBox(text); }

// A string value read into a buffer of 255 bytes: at most 126 characters.
// Longer values, other types and missing values all count as missing.
bool ReadString(HKEY key, const wchar_t* name, std::wstring& value) {
    return ReadRegistryString(key, name, value);
}

UniqueRegKey OpenKey(HKEY root, const wchar_t* path, REGSAM access) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, path, 0, access, &raw) != ERROR_SUCCESS) return UniqueRegKey();
    return UniqueRegKey(raw);
}

bool SpecialFolder(int csidl, std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return false;
    path = buffer;
    return true;
}

// Nothing else creates the user files folder; without it every settings
// write would fail at every exit.
void EnsureUserFilesFolder() {
    const std::wstring& folder = SystemInfo.UserFilesFolder;
    auto isFolder = [&folder] {
        const DWORD attributes = ::GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    if (isFolder()) return;
    // SHCreateDirectoryEx also answers "already exists" when a file of that
    // name is in the way, so only the folder itself counts as success.
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (!isFolder()) StartupMessage(FormatText(GetText(2020), {folder}));
}

// The installer writes the user key only for the account that installs;
// every other account meets the program without one.
UniqueRegKey OpenOrCreateUserKey(bool& created) {
    HKEY raw = nullptr;
    DWORD disposition = 0;
    created = false;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE, nullptr, &raw,
                          &disposition) == ERROR_SUCCESS) {
        created = disposition == REG_CREATED_NEW_KEY;
        return UniqueRegKey(raw);
    }
    // A key this account may read but not change: read it as it is.
    return OpenKey(HKEY_CURRENT_USER, kUserKey, KEY_READ);
}

// Each installation leaves a new stamp in the machine key. An account whose
// user key holds another stamp (or none) has not started the program since
// then: the update is marked for it as the installer marks it for the
// installing account. A new user key is this account's first start, with
// nothing to keep.
void ReadUserKey(const std::wstring& machineStamp) {
    bool created = false;
    UniqueRegKey user = OpenOrCreateUserKey(created);
    if (!user) {
        StartupMessage(FormatText(g_TextTable.RegistryText(), {std::wstring(L"HKEY_CURRENT_USER\\") + kUserKey}));
        return;
    }
    std::wstring seenStamp;
    if (created) {
        SetRegistryString(user.Get(), L"UpdateCode", L"0");
        if (!machineStamp.empty()) SetRegistryString(user.Get(), kUpdateStampValue, machineStamp);
    } else if (!machineStamp.empty() &&
               (!ReadString(user.Get(), kUpdateStampValue, seenStamp) || seenStamp != machineStamp)) {
        if (SetRegistryString(user.Get(), L"UpdateCode", L"1") == 0)
            SetRegistryString(user.Get(), kUpdateStampValue, machineStamp);
    }
    std::wstring code;
    SystemInfo.UpdateCode = ReadString(user.Get(), L"UpdateCode", code) ? ReadNumberLikeWtoi(code) : 1;
}

}  // namespace

int ReadRegistryAndFolders() {
    std::wstring machineStamp;
    if (UniqueRegKey machine = OpenKey(HKEY_LOCAL_MACHINE, kMachineKey, KEY_READ)) {
        std::wstring directory;
        if (ReadString(machine.Get(), L"Directory", directory)) {
            SystemInfo.ProgramFolder = directory;
            if (!::SetCurrentDirectoryW(directory.c_str())) StartupMessage(FormatText(GetText(2004), {directory}));
        }
        ReadString(machine.Get(), kUpdateStampValue, machineStamp);
        std::wstring language;
        if (ReadString(machine.Get(), L"Language", language)) {
            SystemInfo.LanguageName = language;
        } else {
            StartupMessage(GetText(2005));
            SystemInfo.LanguageName = L"deutsch";
        }
    } else {
        StartupMessage(FormatText(g_TextTable.RegistryText(), {std::wstring(L"HKEY_LOCAL_MACHINE\\") + kMachineKey}));
    }

    ReadUserKey(machineStamp);

    std::wstring documents;
    if (!SpecialFolder(CSIDL_PERSONAL, documents)) {
        StartupMessage(FormatText(GetText(2004), {L"CSIDL_PERSONAL"}));
        return -1;
    }
    SystemInfo.UserFilesFolder = documents + L"\\Lumidor User Files\\";
    std::wstring appData;
    if (!SpecialFolder(CSIDL_APPDATA, appData)) {
        StartupMessage(FormatText(GetText(2004), {L"CSIDL_APPDATA"}));
        return -1;
    }
    SystemInfo.OldSettingsFolder = appData + L"\\ZEMTA\\Lumidor\\";
    EnsureUserFilesFolder();
    return 0;
}

int SetAutostart(bool enable) {
    UniqueRegKey run = OpenKey(HKEY_CURRENT_USER, kRunKey, KEY_SET_VALUE);
    if (!run) return -1;
    // The command is the program folder and the file name with nothing in
    // between (the folder is expected to end with a backslash), in quotes:
    // unquoted, a folder with blanks such as C:\Program Files\... would make
    // Windows look for C:\Program.exe first.
    const std::wstring command =
        enable ? L"\"" + SystemInfo.ProgramFolder + L"Lumidor.exe\"" : std::wstring();
    return SetRegistryString(run.Get(), L"Lumidor", command);
}

int SetRegistryString(HKEY key, const wchar_t* valueName, const std::wstring& text) {
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
                   ERROR_SUCCESS
               ? 0
               : -1;
}

void ResetUpdateCode() {
    if (UniqueRegKey user = OpenKey(HKEY_CURRENT_USER, kUserKey, KEY_SET_VALUE))
        SetRegistryString(user.Get(), L"UpdateCode", L"0");
}
