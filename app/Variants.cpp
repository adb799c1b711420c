#include "app/Variants.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

std::wstring UpperAscii(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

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

int ReadNumberLikeWtoi(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int>(value);
}
