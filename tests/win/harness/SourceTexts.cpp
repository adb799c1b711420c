/*
 * Reads the text source file of one language and returns its numbered texts keyed by number. The
 * path joins LUMIDOR_TEXT_SOURCES and the language behind a "Z:" prefix, with backslashes. Lines
 * that lack a leading digit or a tab, such as the Language keys and comments, are skipped.
 */
#include "tests/win/harness/SourceTexts.h"

#include <windows.h>

namespace lumidor_test {

namespace {

// Works in two passes: the first asks for the UTF-16 length, the second converts into a string of
// that size.
std::wstring WidenUtf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(f);
    return true;
}

}  // namespace

std::map<int, std::wstring> SourceTexts(const std::string& language) {
    std::wstring path = L"Z:" + WidenUtf8(std::string(LUMIDOR_TEXT_SOURCES) + "/" + language + ".txt");
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    std::map<int, std::wstring> texts;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return texts;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.find('\t');
        if (line.empty() || line[0] < '0' || line[0] > '9' || tab == std::string::npos) continue;
        std::string text;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                char next = line[++i];
                text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            } else {
                text += line[i];
            }
        }
        // A later line with the same number replaces an earlier one.
        texts[std::stoi(line.substr(0, tab))] = WidenUtf8(text);
    }
    return texts;
}

}  // namespace lumidor_test
