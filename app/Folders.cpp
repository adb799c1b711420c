#include "app/Folders.h"

#include <shlobj.h>

#include "app/AppState.h"
#include "framework/Handles.h"

// Placeholder until the variants, folders and registry handling is built:
// reads only what the rest of start-up needs (program folder, language,
// user files folder) and shows no messages.
int ReadRegistryAndFolders() {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\ZEMTA\\ZEMTA Lumidor", 0, KEY_READ, &raw) ==
        ERROR_SUCCESS) {
        UniqueRegKey key(raw);
        wchar_t buffer[128];
        DWORD size = sizeof(buffer);
        if (::RegQueryValueExW(key.Get(), L"Directory", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                               &size) == ERROR_SUCCESS) {
            buffer[std::size(buffer) - 1] = 0;
            SystemInfo.ProgramFolder = buffer;
            ::SetCurrentDirectoryW(buffer);
        }
        size = sizeof(buffer);
        if (::RegQueryValueExW(key.Get(), L"Language", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                               &size) == ERROR_SUCCESS) {
            buffer[std::size(buffer) - 1] = 0;
            SystemInfo.LanguageName = buffer;
        } else {
            SystemInfo.LanguageName = L"deutsch";
        }
    }
    wchar_t path[MAX_PATH];
    if (::SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE))
        SystemInfo.UserFilesFolder = std::wstring(path) + L"\\Lumidor User Files\\";
    if (::SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE))
        SystemInfo.OldSettingsFolder = std::wstring(path) + L"\\ZEMTA\\Lumidor\\";
    return 0;
}

// Placeholder until the registry handling is built: the autostart entry is
// left as it is.
int SetAutostart(bool) { return 0; }

int SetRegistryString(HKEY key, const wchar_t* valueName, const std::wstring& text) {
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
                   ERROR_SUCCESS
               ? 0
               : -1;
}

// Placeholder until the registry handling is built: the update marker is
// neither read nor reset.
void ResetUpdateCode() {}
