#include "app/TrayIcon.h"

// Placeholder until the tray icon exists: nothing is added or removed.
void AddTrayIcon(HWND) {}
void RemoveTrayIcon() {}
