#include "texts/TextTable.h"

// Placeholder until the language database is read: the built-in German
// texts that stand before any loading, all others empty.
std::wstring GetText(int number) {
    switch (number) {
    case 1: return L"Ja";
    case 2: return L"Nein";
    case 3: return L"OK";
    case 4: return L"Abbrechen";
    case 2004: return L"Verzeichnis '%s' ist ung\u00fcltig!";
    case 2005: return L"Sprachversion konnte nicht gelesen werden!";
    case 2010: return L"Datei '%s' ist nicht kompatibel!";
    case 2020: return L"Could not create Directory '%s'!";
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
