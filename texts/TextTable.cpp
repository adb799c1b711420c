/*
 * Holds the single text table of the run and loads it from the program folder.
 */
#include "texts/TextTable.h"

#include "base/AppState.h"

TextTable g_TextTable;

const std::wstring& GetText(int number) { return g_TextTable.Get(number); }

LanguageLoadResult LoadLanguageTexts(const std::wstring& languageName) {
    return LoadLanguageTexts(g_TextTable, SystemInfo.ProgramFolder, languageName);
}
