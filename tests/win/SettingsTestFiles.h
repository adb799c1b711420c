// Files for the settings tests: raw bytes in and out, and an INI reader of
// our own (independent of the profile functions the program uses) that
// keeps the order of sections and keys.
#pragma once

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lumidor_test {

// The file's bytes; nullopt when it cannot be read.
inline std::optional<std::string> ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return bytes;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

inline bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct IniLine {
    std::string section;
    std::string key;
    std::string value;
    friend bool operator==(const IniLine&, const IniLine&) = default;
};

// How test failures show a line.
inline void PrintTo(const IniLine& line, std::ostream* os) {
    *os << "[" << line.section << "] " << line.key << "=" << line.value;
}

// The key lines of an INI text in their order, each with its section;
// blank lines and section lines are not entries of their own.
inline std::vector<IniLine> ParseIni(const std::string& text) {
    std::vector<IniLine> lines;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        lines.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
    }
    return lines;
}

// The value of a key (sections and keys compared exactly); nullopt when
// the key is not there.
inline std::optional<std::string> IniValue(const std::vector<IniLine>& lines, const std::string& section,
                                           const std::string& key) {
    for (const IniLine& line : lines)
        if (line.section == section && line.key == key) return line.value;
    return std::nullopt;
}

// The sections in the order of the file.
inline std::vector<std::string> IniSections(const std::string& text) {
    std::vector<std::string> sections;
    size_t at = 0;
    while ((at = text.find('[', at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') sections.push_back(text.substr(at + 1, text.find(']', at) - at - 1));
        ++at;
    }
    return sections;
}

}  // namespace lumidor_test
