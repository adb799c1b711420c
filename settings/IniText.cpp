/*
 * Finds a key's value in INI text held in memory by walking it line by line while tracking whether
 * the wanted section lies before, inside or after the line. Section and key names match without
 * regard to case, blanks are only spaces and tabs, and the first matching key of the first
 * matching section wins.
 */
#include "settings/IniText.h"

#include <cwctype>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool SameName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

}  // namespace

std::wstring_view TrimIniBlanks(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::wstring> FindIniValue(std::wstring_view text, std::wstring_view section, std::wstring_view key) {
    enum class Place { Before, Inside, After } place = Place::Before;
    size_t start = 0;
    while (start <= text.size() && place != Place::After) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        start = end + 1;
        // Strips the carriage return of CRLF line ends before trimming.
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        line = TrimIniBlanks(line);
        if (!line.empty() && line.front() == L'[') {
            // The next header after the wanted section ends the search, so a later repeat of that
            // section is never read.
            if (place == Place::Inside) {
                place = Place::After;
                break;
            }
            const size_t close = line.find(L']');
            // A header without a closing bracket takes the rest of the line as its name; "[ Main
            // ]" trims to "Main".
            const std::wstring_view name = line.substr(1, close == std::wstring_view::npos ? line.size() - 1 : close - 1);
            if (SameName(TrimIniBlanks(name), section)) place = Place::Inside;
            continue;
        }
        if (place != Place::Inside) continue;
        const size_t equals = line.find(L'=');
        // Lines without an equals sign, blank lines included, are skipped.
        if (equals == std::wstring_view::npos) continue;
        if (SameName(TrimIniBlanks(line.substr(0, equals)), key))
            return std::wstring(TrimIniBlanks(line.substr(equals + 1)));
    }
    return std::nullopt;
}
