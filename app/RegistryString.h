// Reading a short string value from the registry into a fixed buffer.
#pragma once

#include <windows.h>

#include <string>

// Longest string taken from a registry value: the buffer holds 255 bytes,
// that is this many characters and the terminator.
inline constexpr size_t kRegistryStringLimit = 126;

// Reads a REG_SZ or REG_EXPAND_SZ value of at most kRegistryStringLimit
// characters (with or without a stored terminator). Longer values, values
// of other types and missing values count as missing (false). Whatever a
// value holds, the buffer is never overrun: a value may have any length,
// odd byte counts included.
bool ReadRegistryString(HKEY key, const wchar_t* name, std::wstring& value);
