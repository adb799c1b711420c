/*
 * Parses text into an int by the _wtoi rules, saturating at the 32-bit limits.
 */
#include "base/Numbers.h"

#include <cstdint>
#include <limits>

namespace {
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
}  // namespace

int ReadNumberLikeWtoi(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Capped at 2^31, one past INT32_MAX, so long digit strings cannot overflow, and
        // "-2147483648" still gives INT32_MIN.
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    // Only a positive value can reach 2^31 here; "2147483648" becomes INT32_MAX.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int>(value);
}
