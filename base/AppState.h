// Program-wide state shared between the windows: plain globals, written on
// the user-interface thread only. Kept free of Windows headers so that the
// dwell logic that reads them can be tested on the host.
#pragma once

#include "base/Geometry.h"

// Current click action code (see engine/ClickActions.h); changed only by
// the main window's SetClickAction.
extern int g_ClickAction;
// The code before the last SetClickAction; 1 while start-up is pending.
extern int g_PrevClickAction;
// Screen rectangle of the program's own window under dwell: the frame's
// client area while it is visible (the configuration sheet's while that is
// open), otherwise empty.
extern Rect g_MenuArea;
// Variant flags, set once from the command line at start-up.
extern bool g_bNoAutoClick;
extern bool g_bCompanionVariant;
extern bool g_bQuillonVariant;
// The configuration sheet is open; dwell clicks are allowed over it.
extern bool g_SetupOpen;
extern bool g_DwellInSetup;
// Only the switch box clicks; dwell clicking is off.
extern bool g_OnlySwitchBox;
// The program's own message box is open.
extern bool g_MsgBoxOpen;
// Zoom step of the menu pictures in force.
extern int g_CurrentZoom;

#include <atomic>

// TRUE from program load until the very end of the main window's start-up.
// The switch polling thread reads it as well.
extern std::atomic<bool> g_bStartupPending;
// Last input byte of the switch box; non-zero while a switch is pressed.
// Written by the switch polling thread, read by the user-interface thread.
extern std::atomic<unsigned char> g_SwitchInput;

#include <string>

// What start-up measured and found; unchanged for the rest of the run.
struct SystemInfoRecord {
    int WinVersion = 0;          // major * 256 + minor
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    std::wstring ProgramFolder;  // with trailing backslash
    std::wstring LanguageName;
    std::wstring UserFilesFolder;
    std::wstring OldSettingsFolder;
    int UpdateCode = 0;
};
extern SystemInfoRecord SystemInfo;
