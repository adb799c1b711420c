// Looking a value up in the text of an INI file the way the profile
// functions find it: the first section of that name, in it the first key of
// that name, names compared without regard to letter case, blanks and tabs
// around names and values ignored. Used to check a settings file on disk
// after it was written. Portable: no Windows header.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of `key` in `section`, or none when the section or the key is
// not in the text. Lines may end in CR LF or LF.
std::optional<std::wstring> FindIniValue(std::wstring_view text, std::wstring_view section, std::wstring_view key);

// A value as the profile functions keep it: without blanks and tabs at
// either end.
std::wstring_view TrimIniBlanks(std::wstring_view text);
