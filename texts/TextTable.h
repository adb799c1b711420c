// Numbered user-visible texts.
#pragma once

#include <string>

std::wstring GetText(int number);
// The text with its first "%s" replaced by the argument.
std::wstring FormatText(const std::wstring& pattern, const std::wstring& argument);
// Reads the texts of one language; -1 when the database cannot be read.
int LoadLanguageTexts(const std::wstring& languageName);
