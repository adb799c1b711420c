// The splash window shown during start-up.
#pragma once

#include <windows.h>

#include <string>

// Shows the splash window over `parent` (the main window) and paints it at
// once; CloseSplash destroys it.
void ShowSplash(HWND parent);
void CloseSplash();
// "ZEMTA Lumidor Version: 8.12 <text 2007>..."
std::wstring SplashText();
