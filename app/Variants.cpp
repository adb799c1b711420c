/*
 * Picks the program variant by searching an ASCII-uppercased copy of the command line for each
 * variant word.
 */
#include "app/Variants.h"

#include <string>

namespace {

// Only a to z change, so other letters keep their case.
std::wstring UpperAscii(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

}  // namespace

VariantFlags DecideVariant(std::wstring_view commandLine) {
    const std::wstring upper = UpperAscii(commandLine);
    VariantFlags flags;
    if (upper.find(L"_NOAUTOCLICK") != std::wstring::npos) {
        flags.noAutoClick = true;
    } else if (upper.find(L"_QUILLON") != std::wstring::npos) {
        flags.noAutoClick = flags.companion = flags.quillon = true;
    } else if (upper.find(L"_TESSARY") != std::wstring::npos) {
        flags.noAutoClick = flags.companion = true;
    } else if (!commandLine.empty()) {
        flags.endProgram = true;
    }
    return flags;
}
