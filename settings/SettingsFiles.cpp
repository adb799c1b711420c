#include "settings/SettingsFiles.h"

#include <windows.h>

#include <vector>

#include "base/AppState.h"
#include "framework/Framework.h"
#include "framework/Handles.h"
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

// Whether the file is there and can be read; it is closed again at once.
bool FileOpensForReading(const std::wstring& path) { return static_cast<bool>(OpenForReading(path)); }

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

// Writes the keys one by one, each on its own, so that one failure does
// not stop the rest. Only the first failure of a run is reported: when
// the folder is missing or the file is locked every key fails, and one
// message says all there is to say.
void WriteProfileKeys(const std::vector<SettingsFileKey>& keys, const std::wstring& path) {
    bool reported = false;
    for (const SettingsFileKey& key : keys) {
        const std::wstring section(key.section);
        const std::wstring value = FormatSettingsValue(key, g_Settings);
        if (::WritePrivateProfileStringW(section.c_str(), key.name.c_str(), value.c_str(), path.c_str())) continue;
        if (reported) continue;
        reported = true;
        ShowMessage(kCouldNotWrite);
    }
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

std::wstring WithoutTrailingSeparator(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

}  // namespace

void SetSettingsMessageBox(SettingsMessageFn show) { g_pfnShowMessage = show; }

void LoadSettings() {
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
    if (!FileOpensForReading(path)) return false;
    if (SystemInfo.UpdateCode == 1 && !AskKeepSettings()) {
        // Not keeping the stored settings means storing the defaults now.
        WriteSettingsFile();
        return true;
    }
    ReadProfileKeys(SettingsFileKeys(), path);
    return true;
}

void WriteSettingsFile() { WriteProfileKeys(SettingsFileKeys(), UserFile(kSettingsFileName)); }

void ReadOptionsFile() {
    const std::wstring path = UserFile(kOptionsFileName);
    if (!FileOpensForReading(path)) {
        WriteOptionsFile();
        return;
    }
    ReadProfileKeys(OptionsFileKeys(), path);
}

void WriteOptionsFile() { WriteProfileKeys(OptionsFileKeys(), UserFile(kOptionsFileName)); }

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
