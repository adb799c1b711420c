// The program variants chosen by a word on the command line of the first
// start. Portable.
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
