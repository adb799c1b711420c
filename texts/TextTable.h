// The program's numbered texts: one table for the whole run, with built-in
// defaults until the language database has been read at start-up.
#pragma once

#include <string>

#include "texts/LanguageTexts.h"

extern TextTable g_TextTable;

const std::wstring& GetText(int number);
// Reads the texts of the language from the program folder's LANGUAGE.DAT
// into the table. What went wrong comes back as messages, in the order
// they are to be shown, each with the kind of box it belongs in; the
// result is -1 when start-up cannot go on.
LanguageLoadResult LoadLanguageTexts(const std::wstring& languageName);
