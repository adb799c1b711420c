// Pieces shared by the tests of Setup and of the installers: programs
// started in a chosen user language, processes found by their file name,
// scratch folders and registry values.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace lumidor_test {

// A Unix path of the build (compiled in) on Wine's drive Z:.
std::wstring OnDriveZ(const char* unixPath);

// Starts a Windows program with the given current folder in a new Wine
// process whose user language follows the Unix locale name (for example
// "de_DE.UTF-8"). Wine fixes a process's language from the locale of the
// Unix process it runs in and hands it down to the processes it starts, so
// the program is started through /usr/bin/env with LC_ALL set. The process
// is not a child of the caller: find it with ProcessesNamed.
bool StartInLocale(const std::wstring& exe, const std::wstring& folder, const std::string& locale,
                   std::string* error);

// Ids of the running processes whose executable has this file name (letter
// case ignored).
std::vector<DWORD> ProcessesNamed(const std::wstring& fileName);
// Waits (pumping) until none of these programs runs any more.
bool WaitUntilNoneRuns(const std::vector<std::wstring>& fileNames, double timeoutMs);
// Ends every process with this file name.
void EndProcessesNamed(const std::wstring& fileName);

// A new empty folder under the temporary folder; an older one of the same
// name is removed first.
std::wstring FreshFolder(const std::wstring& name);
// Removes a folder with everything in it; true when it is gone.
bool RemoveTree(const std::wstring& folder);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// File names in a folder (no folders, not "." and "..").
std::vector<std::wstring> FilesIn(const std::wstring& folder);

// REG_SZ values in the 64-bit view; nullopt when missing or of another type.
std::optional<std::wstring> ReadString(HKEY root, const wchar_t* key, const wchar_t* value);
bool KeyExists(HKEY root, const wchar_t* key);
void DeleteKeyTree(HKEY root, const wchar_t* key);
void DeleteValue(HKEY root, const wchar_t* key, const wchar_t* value);

std::wstring Widen(const std::string& utf8);

}  // namespace lumidor_test
