// Where the program and the user's files are, the language name, the
// update marker and the autostart entry.
#pragma once

#include <windows.h>

#include <string>

// Fills the folders of SystemInfo and makes the program folder current.
// Returns -1 when start-up cannot go on.
int ReadRegistryAndFolders();
int SetAutostart(bool enable);
int SetRegistryString(HKEY key, const wchar_t* valueName, const std::wstring& text);
// Last step of start-up: the update has been taken into account.
void ResetUpdateCode();
