// Reading numbers from text the way the C runtime's _wtoi does, shared by
// the registry values, the settings files and the command line. Portable.
#pragma once

#include <string_view>

// Leading white space, an optional sign, then decimal digits up to the
// first other character; 0 when there are none. Values beyond the 32-bit
// range are clamped.
int ReadNumberLikeWtoi(std::wstring_view text);
