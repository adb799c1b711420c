// The splash window shown during start-up.
#pragma once

#include <windows.h>

void ShowSplash(HWND parent);
void CloseSplash();
