/*
 * Implements the shared helpers behind the launcher and installer tests. StartInLocale starts a
 * Wine program by way of the Unix env program, so the new process cannot be waited on directly;
 * callers find it afterwards through ProcessesNamed, which matches executable names in a Toolhelp
 * snapshot. WaitUntilNoneRuns and EndProcessesNamed build on ProcessesNamed, and FreshFolder
 * relies on RemoveTree to clear an earlier run's folder before it creates the new one. The
 * registry helpers all open keys in the 64-bit view, and Widen converts UTF-8 to UTF-16 in two
 * passes, one to size and one to fill.
 */
#include "tests/win/LauncherHarness.h"

#include <tlhelp32.h>

#include "tests/win/harness/Harness.h"

namespace lumidor_test {

namespace {

// Returns empty when the variable is unset and also when its value does not fit, because
// GetEnvironmentVariableW then returns the size it needs, which is larger than the buffer; a long
// value is dropped, not cut.
std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t buffer[4096];
    DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

// One argument of a command line, quoted when it needs to be.
std::wstring Quoted(const std::wstring& arg) {
    // An argument without a space, tab or quote goes out unchanged; an empty one is still quoted
    // so that it stays a separate argument.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    // Each double quote gets a backslash in front and backslashes are copied as they are, e.g. a"b
    // becomes "a\"b".
    for (wchar_t c : arg) {
        if (c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

}  // namespace

std::wstring OnDriveZ(const char* unixPath) {
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

bool StartInLocale(const std::wstring& exe, const std::wstring& folder, const std::string& locale,
                   std::string* error) {
    // An absolute Unix path in WINELOADER is taken as the sign of running under Wine, and it is
    // also the program that env runs.
    const std::wstring loader = EnvironmentValue(L"WINELOADER");
    if (loader.empty() || loader[0] != L'/') {
        *error = "WINELOADER is not set: not running under Wine";
        return false;
    }
    // Checked up front because the started process is not followed afterwards, so a missing file
    // would otherwise show only as a process that never appears.
    if (!FileExists(exe)) {
        *error = Narrow(exe) + " not found";
        return false;
    }
    // Builds env LC_ALL=<locale> [WINEDLLOVERRIDES=...] <loader> <exe>, e.g. env
    // LC_ALL=de_DE.UTF-8 /usr/bin/wine Z:\...\Setup.exe; any DLL overrides of the calling process
    // are set again on the env line.
    std::wstring commandLine = L"env LC_ALL=" + Widen(locale);
    const std::wstring overrides = EnvironmentValue(L"WINEDLLOVERRIDES");
    if (!overrides.empty()) commandLine += L" " + Quoted(L"WINEDLLOVERRIDES=" + overrides);
    commandLine += L" " + Quoted(loader) + L" " + Quoted(exe);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The env program is reached through drive Z:, and folder becomes the current folder in which
    // the started program resolves relative paths.
    if (!CreateProcessW(L"Z:\\usr\\bin\\env", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &pi)) {
        *error = "starting /usr/bin/env failed with error " + std::to_string(GetLastError());
        return false;
    }
    // A Unix program gives no handles back.
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
}

// Takes one snapshot and compares each executable name ordinally, ignoring letter case; a failed
// snapshot gives an empty list.
std::vector<DWORD> ProcessesNamed(const std::wstring& fileName) {
    std::vector<DWORD> pids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return pids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, fileName.c_str(), -1, TRUE) == CSTR_EQUAL)
            pids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return pids;
}

// Returns what PumpUntil returns for the condition that none of the listed names has a process,
// and every name is checked again on each poll.
bool WaitUntilNoneRuns(const std::vector<std::wstring>& fileNames, double timeoutMs) {
    return PumpUntil(
        [&] {
            for (const std::wstring& name : fileNames)
                if (!ProcessesNamed(name).empty()) return false;
            return true;
        },
        timeoutMs);
}

// Each process is terminated with exit code 1 and waited on for up to five seconds before the next
// one; a process that cannot be opened is skipped.
void EndProcessesNamed(const std::wstring& fileName) {
    for (DWORD pid : ProcessesNamed(fileName)) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!process) continue;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

// The trailing backslash from GetTempPathW is removed before the name is added; creation is not
// checked here, so callers check the folder themselves.
std::wstring FreshFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp, n);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    folder += L"\\" + name;
    RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Works depth first: files are made writable and deleted, subfolders are removed recursively, and
// the folder itself goes last. Failures along the way are ignored, and only the final existence
// check decides the result.
bool RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Skips the entries for the folder itself and its parent, which would otherwise make
            // the recursion loop forever.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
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
    return !FolderExists(folder);
}

// A path that does not exist or cannot be queried counts as neither a file nor a folder.
bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// CREATE_ALWAYS truncates an existing file, and success needs every byte to be written in the
// single WriteFile call.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    return ok && written == bytes.size();
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// One character of the buffer is held back for a terminator. The size read back is in bytes, so it
// is divided by sizeof(wchar_t), and trailing nulls stored with the REG_SZ data are trimmed.
std::optional<std::wstring> ReadString(HKEY root, const wchar_t* key, const wchar_t* value) {
    HKEY h;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return std::nullopt;
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = REG_NONE;
    LONG rc = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    std::wstring text(buffer, size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool KeyExists(HKEY root, const wchar_t* key) {
    HKEY h;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

// The subtree is emptied through an open handle first, and then the now empty key itself is
// deleted from root; a key that cannot be opened is left alone.
void DeleteKeyTree(HKEY root, const wchar_t* key) {
    HKEY h;
    if (RegOpenKeyExW(root, key, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return;
    RegDeleteTreeW(h, nullptr);
    RegCloseKey(h);
    RegDeleteKeyExW(root, key, KEY_WOW64_64KEY, 0);
}

void DeleteValue(HKEY root, const wchar_t* key, const wchar_t* value) {
    HKEY h;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return;
    RegDeleteValueW(h, value);
    RegCloseKey(h);
}

// Empty input returns at once, since MultiByteToWideChar rejects a length of zero; otherwise the
// first call measures and the second call fills.
std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace lumidor_test
