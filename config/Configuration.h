// The configuration property sheet, run modally.
#pragma once

#include <windows.h>

#include <string>

// `mainWindow` is the program's main window.
void RunConfigurationSheet(HWND mainWindow, const std::wstring& caption);
