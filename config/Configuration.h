// The configuration sheet, run modally, and the choice the Quillon variant
// offers before it.
#pragma once

#include <windows.h>

#include <string>

#include "config/SetupPage1.h"

// Runs the configuration sheet with this caption until the user closes it.
// `autostart` writes or empties the program's autostart entry.
void RunConfigurationSheet(const std::wstring& caption, AutostartRoutine autostart);
// Ends an open configuration sheet as its close box would; nothing when none
// is open.
void CancelConfigurationSheet();

// What the user chose in the Quillon variant's choice dialog.
enum SetupChoice : int {
    SetupChoiceNothing = 0,
    SetupChoiceQuillon = 1,
    SetupChoiceLumidor = 2,
};
SetupChoice AskWhatToConfigure(HWND parent);
