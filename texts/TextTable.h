// Numbered user-visible texts.
#pragma once

#include <string>

std::wstring GetText(int number);
// Reads the texts of one language; -1 when the database cannot be read.
int LoadLanguageTexts(const std::wstring& languageName);
