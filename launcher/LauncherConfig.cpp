/*
 * Turns LSetup.ini values into a LauncherConfig through a ProfileReader that is only called, never
 * stored. ReadLauncherConfig reads NAME, Dir and VERSION and stops at the first empty one.
 * CountTargets and ChooseTarget then pick which Tn key holds the installer.
 */
#include "launcher/LauncherConfig.h"

namespace launcher {

namespace {

std::wstring TargetKey(int n) {
    return L"T" + std::to_wstring(n);
}

}  // namespace

std::wstring ConfigPath(std::wstring_view folder) {
    std::wstring path(folder);
    path += L'\\';
    path += kConfigFileName;
    return path;
}

int CountTargets(const ProfileReader& read) {
    int count = 0;
    while (!read(kTargetCountSection, TargetKey(count + 1)).empty()) ++count;
    return count;
}

int ChooseTarget(int targetCount, unsigned languageId) {
    if (targetCount <= 1) return 1;
    // Only the primary bits count: 0x0807 & 0x3FF is 0x07, so T1 is chosen. A language whose low
    // bits differ takes T2, which exists because the count is at least 2.
    return (languageId & kPrimaryLanguageMask) == kLanguageGerman ? 1 : 2;
}

std::optional<LauncherConfig> ReadLauncherConfig(const ProfileReader& read, unsigned languageId) {
    LauncherConfig config;
    config.name = read(kApplicationSection, L"NAME");
    if (config.name.empty()) return std::nullopt;
    config.dir = read(kApplicationSection, L"Dir");
    if (config.dir.empty()) return std::nullopt;
    config.version = read(kApplicationSection, L"VERSION");
    if (config.version.empty()) return std::nullopt;

    const int chosen = ChooseTarget(CountTargets(read), languageId);
    // ChooseTarget returns 1 or 2, so the key read here is T1 or T2.
    config.target = read(kTargetReadSection, TargetKey(chosen));
    if (config.target.empty()) return std::nullopt;
    return config;
}

std::wstring WindowText(std::wstring_view name) {
    std::wstring text = L"ZEMTA ";
    text += name;
    text += L" SETUP";
    return text;
}

}  // namespace launcher
