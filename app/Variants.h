// The program variants chosen by a word on the command line of the first
// start, and the number reading of registry values. Portable.
#pragma once

#include <string_view>

struct VariantFlags {
    bool noAutoClick = false;
    bool companion = false;
    bool quillon = false;
    // A command line that is neither empty nor names a variant ends the
    // program at once.
    bool endProgram = false;
    friend bool operator==(const VariantFlags&, const VariantFlags&) = default;
};

// Looks for "_NOAUTOCLICK", "_QUILLON" and "_TESSARY" in that order, in any
// letter case; the first word found decides.
VariantFlags DecideVariant(std::wstring_view commandLine);

// Reads a number the way _wtoi does: leading white space, an optional sign,
// then decimal digits up to the first other character; 0 when there are
// none. Values beyond the 32-bit range are clamped.
int ReadNumberLikeWtoi(std::wstring_view text);
