// What Setup reads from LSetup.ini and which installer it picks. Portable:
// the profile file is reached through a reader function, so that the same
// code runs on the real profile functions and in host tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// Returns the value of a key of a section, or "" when the key (or the file)
// is missing. Section and key names are matched without regard to case.
using ProfileReader = std::function<std::wstring(std::wstring_view section, std::wstring_view key)>;

inline constexpr wchar_t kConfigFileName[] = L"LSetup.ini";
inline constexpr wchar_t kApplicationSection[] = L"APPLICATION";
// The targets are counted in "TARGET" and the chosen one is read from
// "Target"; the profile functions take both for the same section.
inline constexpr wchar_t kTargetCountSection[] = L"TARGET";
inline constexpr wchar_t kTargetReadSection[] = L"Target";

// Primary language of a language identifier: its low 10 bits.
inline constexpr unsigned kPrimaryLanguageMask = 0x3FF;
inline constexpr unsigned kLanguageGerman = 0x07;

struct LauncherConfig {
    std::wstring name;
    std::wstring dir;
    std::wstring version;
    std::wstring target;  // the installer to start, as written in the file
};

// "<folder>\LSetup.ini".
std::wstring ConfigPath(std::wstring_view folder);

// The number of consecutive keys T1, T2, ... of the target section that
// hold a value; counting stops at the first missing or empty one.
int CountTargets(const ProfileReader& read);

// The number n of the key Tn to start: 1 when there are fewer than two
// targets; otherwise 1 for German (any sub-language) and 2 for every other
// language.
int ChooseTarget(int targetCount, unsigned languageId);

// Reads NAME, Dir and VERSION, counts the targets and reads the chosen
// one. nullopt when any of them is missing or empty.
std::optional<LauncherConfig> ReadLauncherConfig(const ProfileReader& read, unsigned languageId);

// "ZEMTA <name> SETUP".
std::wstring WindowText(std::wstring_view name);

}  // namespace launcher
