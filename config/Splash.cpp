#include "config/Splash.h"

// Placeholder until the splash window exists: nothing is shown.
void ShowSplash(HWND) {}
void CloseSplash() {}
