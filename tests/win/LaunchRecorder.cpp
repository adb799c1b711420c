// A stand-in for an installer in Setup's tests: records that it was
// started, by whom it was started in which language and folder, and ends.
// Appends one line "<file name>|<language id>|<current folder>" in UTF-8 to
// the file named by %LUMIDOR_LAUNCH_RECORD%.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& s) {
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t record[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"LUMIDOR_LAUNCH_RECORD", record, MAX_PATH)) return 2;

    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring name(module);
    name.erase(0, name.find_last_of(L'\\') + 1);
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    char language[8];
    std::snprintf(language, sizeof language, "%04X", static_cast<unsigned>(GetUserDefaultLangID()));
    std::string line = Utf8(name) + "|" + language + "|" + Utf8(folder) + "\n";

    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == line.size() ? 0 : 1;
}
