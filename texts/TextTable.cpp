#include "texts/TextTable.h"

// Placeholder until the language database is read: the German texts that
// the main window needs, nothing else.
std::wstring GetText(int number) {
    switch (number) {
    case 1: return L"Ja";
    case 2: return L"Nein";
    case 5: return L"Einstellungen";
    case 2002: return L"Diese Windows-Version wird nicht unterst\u00fctzt.";
    case 2009: return L"Die Designbibliothek konnte nicht geladen werden!";
    case 2014: return L"Lumidor beenden?";
    default: return L"";
    }
}

int LoadLanguageTexts(const std::wstring&) { return 0; }

std::wstring FormatText(const std::wstring& pattern, const std::wstring& argument) {
    std::wstring text = pattern;
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}
