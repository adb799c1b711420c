// The icon in the notification area.
#pragma once

#include <windows.h>

void AddTrayIcon(HWND owner);
void RemoveTrayIcon();
