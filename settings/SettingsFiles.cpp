#include "settings/SettingsFiles.h"

#include <windows.h>

#include <vector>

#include "base/AppState.h"
#include "framework/Framework.h"
#include "framework/Handles.h"
#include "settings/IniText.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "texts/TextTable.h"

namespace {

SettingsMessageFn g_pfnShowMessage = nullptr;

void ShowMessage(const std::wstring& text) {
    if (g_pfnShowMessage) g_pfnShowMessage(text);
}

std::wstring UserFile(const wchar_t* name) { return SystemInfo.UserFilesFolder + name; }

UniqueKernelHandle OpenForReading(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return UniqueKernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

bool FileSize(HANDLE file, uint64_t& size) {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(file, &value) || value.QuadPart < 0) return false;
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool ReadExactly(HANDLE file, std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(bytes.size() - done);
        if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

// Whether a settings file can be read. Only "not found" means that the
// file is not there: a file that is locked, not readable for this user or
// only a placeholder of a synced folder is there, and must not be taken
// for missing and written over with the defaults.
enum class FileState { Readable, Missing, CannotOpen };

FileState ProbeFile(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = ::GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return FileState::Readable;
    }
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::Missing
                                                                          : FileState::CannotOpen;
}

// Files that could not be opened at start-up: this run leaves them alone.
bool g_settingsFileLeftAlone = false;
bool g_optionsFileLeftAlone = false;

// Tells the user once that a file could not be opened, and that it is left
// as it is.
void ReportCannotOpen(const std::wstring& path) { ShowMessage(FormatText(GetText(kCannotOpenSettingsText), {path})); }

ProfileWriteObserver g_pfnWriteObserver = nullptr;

// Reads into a buffer one character longer than the longest value taken:
// the profile function cuts longer values there.
std::wstring ReadProfileValue(const SettingsFileKey& key, const std::wstring& path) {
    wchar_t buffer[kProfileValueLimit + 1] = {};
    const std::wstring section(key.section);
    const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.name.c_str(), L"", buffer,
                                               static_cast<DWORD>(kProfileValueLimit + 1), path.c_str());
    return std::wstring(buffer, n);
}

// Reads every key of `keys` but the fixed ones into the record.
void ReadProfileKeys(const std::vector<SettingsFileKey>& keys, const std::wstring& path) {
    for (const SettingsFileKey& key : keys) {
        if (key.form == ValueForm::Fixed) continue;
        ApplySettingsValue(key, ReadProfileValue(key, path), g_Settings);
    }
}

std::wstring AnsiRoundTrip(const std::wstring& text) {
    if (text.empty()) return text;
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string ansi(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), bytes, nullptr, nullptr);
    const int units = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, nullptr, 0);
    if (units <= 0) return text;
    std::wstring back(static_cast<size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, back.data(), units);
    return back;
}

// The whole file as text, in the encoding the profile functions keep it
// in: UTF-16 or UTF-8 after their byte order marks, otherwise ANSI.
std::optional<std::wstring> ReadFileText(const std::wstring& path) {
    const UniqueKernelHandle file = OpenForReading(path);
    if (!file) return std::nullopt;
    uint64_t size = 0;
    if (!FileSize(file.Get(), size) || size > (16u << 20)) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!ReadExactly(file.Get(), bytes)) return std::nullopt;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
        return text;
    }
    UINT codePage = CP_ACP;
    size_t skip = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        codePage = CP_UTF8;
        skip = 3;
    }
    if (bytes.size() == skip) return std::wstring();
    const char* data = reinterpret_cast<const char*>(bytes.data() + skip);
    const int length = static_cast<int>(bytes.size() - skip);
    const int units = ::MultiByteToWideChar(codePage, 0, data, length, nullptr, 0);
    if (units <= 0) return std::nullopt;
    std::wstring text(static_cast<size_t>(units), L'\0');
    ::MultiByteToWideChar(codePage, 0, data, length, text.data(), units);
    return text;
}

// Whether the file on disk holds every key with the value written (as the
// profile functions store it: in the file's code page, without blanks at
// the ends).
bool HoldsValues(const std::wstring& path, const std::vector<SettingsFileKey>& keys,
                 const std::vector<std::wstring>& values) {
    const std::optional<std::wstring> text = ReadFileText(path);
    if (!text) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::optional<std::wstring> found = FindIniValue(*text, keys[i].section, keys[i].name);
        if (!found) return false;
        const std::wstring expected = AnsiRoundTrip(values[i]);
        if (*found != TrimIniBlanks(expected) && *found != TrimIniBlanks(values[i])) return false;
    }
    return true;
}

// Makes sure what the profile functions wrote is on the disk.
bool FlushToDisk(const std::wstring& path) {
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
    HANDLE raw = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    const UniqueKernelHandle file(raw == INVALID_HANDLE_VALUE ? nullptr : raw);
    return file && ::FlushFileBuffers(file.Get());
}

// Writes the keys into a copy beside the file (so that keys and sections
// of others and the order of the file stay), checks the copy on disk, and
// only then puts it in the file's place in one step. A save cut off at any
// point leaves the file as it was; a copy left behind by such a save is
// thrown away by the next one.
bool SaveThroughCopy(const std::vector<SettingsFileKey>& keys, const std::wstring& path) {
    const std::wstring copy = path + kSaveCopySuffix;
    ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(copy.c_str());
    if (::CopyFileW(path.c_str(), copy.c_str(), FALSE)) {
        // A read-only file stays read-only: the replacement below fails.
        ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    } else {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    }
    std::vector<std::wstring> values;
    values.reserve(keys.size());
    bool saved = true;
    for (const SettingsFileKey& key : keys) {
        const std::wstring section(key.section);
        values.push_back(FormatSettingsValue(key, g_Settings));
        if (!::WritePrivateProfileStringW(section.c_str(), key.name.c_str(), values.back().c_str(), copy.c_str())) {
            saved = false;
            break;
        }
        if (g_pfnWriteObserver) g_pfnWriteObserver(values.size());
    }
    saved = saved && FlushToDisk(copy) && HoldsValues(copy, keys, values) &&
            ::MoveFileExW(copy.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!saved) {
        ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(copy.c_str());
    }
    return saved;
}

// One save of a file; a failure is reported once and leaves the file as it
// was.
void SaveProfileKeys(const std::vector<SettingsFileKey>& keys, const std::wstring& path) {
    if (!SaveThroughCopy(keys, path)) ShowMessage(kCouldNotWrite);
}

// The update question: whether to keep the settings stored before.
bool AskKeepSettings() {
    return AfxMessageBox(GetText(kKeepSettingsQuestion),
                         MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST) == IDYES;
}

std::optional<std::wstring> DecodeAnsi(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), units) != units) return std::nullopt;
    return wide;
}

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

void SetSettingsMessageBox(SettingsMessageFn show) { g_pfnShowMessage = show; }

void SetProfileWriteObserver(ProfileWriteObserver observer) { g_pfnWriteObserver = observer; }

void LoadSettings() {
    g_settingsFileLeftAlone = false;
    g_optionsFileLeftAlone = false;
    g_Settings.SetDefaults();
    ReadOptionsFile();
    if (!ReadSettingsFile()) {
        ImportOldSettings();
        // The record as it stands, before validation.
        WriteSettingsFile();
    }
    g_Settings.ValidateSettings();
    g_Settings.ComputeEffectiveViewMode(g_bCompanionVariant);
}

bool ReadSettingsFile() {
    const std::wstring path = UserFile(kSettingsFileName);
    switch (ProbeFile(path)) {
    case FileState::Missing:
        return false;
    case FileState::CannotOpen:
        // There, but not ours to read this time: the defaults, and no
        // import or save over it.
        g_settingsFileLeftAlone = true;
        ReportCannotOpen(path);
        return true;
    case FileState::Readable:
        break;
    }
    if (SystemInfo.UpdateCode == 1 && !AskKeepSettings()) {
        // Not keeping the stored settings means storing the defaults now.
        WriteSettingsFile();
        return true;
    }
    ReadProfileKeys(SettingsFileKeys(), path);
    return true;
}

void WriteSettingsFile() {
    if (g_settingsFileLeftAlone) return;
    SaveProfileKeys(SettingsFileKeys(), UserFile(kSettingsFileName));
}

void ReadOptionsFile() {
    const std::wstring path = UserFile(kOptionsFileName);
    switch (ProbeFile(path)) {
    case FileState::Missing:
        WriteOptionsFile();
        return;
    case FileState::CannotOpen:
        g_optionsFileLeftAlone = true;
        ReportCannotOpen(path);
        return;
    case FileState::Readable:
        break;
    }
    ReadProfileKeys(OptionsFileKeys(), path);
}

void WriteOptionsFile() {
    if (g_optionsFileLeftAlone) return;
    SaveProfileKeys(OptionsFileKeys(), UserFile(kOptionsFileName));
}

std::optional<OldSettings::Probe> ProbeOldSettingsFile(const std::wstring& path) {
    const UniqueKernelHandle file = OpenForReading(path);
    if (!file) return std::nullopt;
    uint64_t size = 0;
    if (!FileSize(file.Get(), size)) return std::nullopt;
    uint8_t head[4] = {};
    DWORD got = 0;
    if (!::ReadFile(file.Get(), head, sizeof head, &got, nullptr)) return std::nullopt;
    return OldSettings::ProbeHeader(std::span<const uint8_t>(head, got), size);
}

void ImportOldSettings() {
    const std::wstring path = UserFile(kOldSettingsFileName);
    std::optional<OldSettings::Probe> probe = ProbeOldSettingsFile(path);
    if (!probe) {
        // Older installations kept the file in the application data folder:
        // move it over, and the folder goes when nothing else is in it.
        const std::wstring oldFile = SystemInfo.OldSettingsFolder + kOldFolderSettingsFileName;
        if (!::CopyFileW(oldFile.c_str(), path.c_str(), FALSE)) return;
        probe = ProbeOldSettingsFile(path);
        ::DeleteFileW(oldFile.c_str());
        ::RemoveDirectoryW(WithoutTrailingSeparator(SystemInfo.OldSettingsFolder).c_str());
    }
    if (SystemInfo.UpdateCode == 1) {
        if (!probe) return;
        if (probe->version <= OldSettings::kNewestVersion && !AskKeepSettings()) return;
    }
    if (!probe || probe->version > OldSettings::kNewestVersion) return;

    const UniqueKernelHandle file = OpenForReading(path);
    if (!file) return;
    OldSettings::Probe current{probe->version, 0};
    if (!FileSize(file.Get(), current.size)) return;
    const std::optional<size_t> length = OldSettings::BytesToRead(current);
    if (!length) return;
    std::vector<uint8_t> bytes(*length);
    if (!ReadExactly(file.Get(), bytes)) return;
    OldSettings::ImportBytes(current, bytes, DecodeAnsi, g_Settings);
}
