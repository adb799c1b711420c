#include "app/RegistryString.h"

bool ReadRegistryString(HKEY key, const wchar_t* name, std::wstring& value) {
    // One character more than the 255 bytes asked for, so that the odd byte
    // of a 255-byte value and a terminator always fit.
    wchar_t buffer[kRegistryStringLimit + 2] = {};
    DWORD type = 0;
    DWORD size = (kRegistryStringLimit + 1) * sizeof(wchar_t) + 1;
    static_assert(sizeof(buffer) > (kRegistryStringLimit + 1) * sizeof(wchar_t) + 1);
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // A half character at the end of an odd byte count is not a character.
    const size_t whole = size / sizeof(wchar_t);
    size_t stored = 0;
    while (stored < whole && buffer[stored] != L'\0') ++stored;
    if (stored > kRegistryStringLimit) return false;
    value.assign(buffer, stored);
    return true;
}
