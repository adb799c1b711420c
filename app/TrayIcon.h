// The icon in the notification area, the program's presence while it has
// no taskbar button. It belongs to the main window (CLumidorDlg::AddTrayIcon,
// RemoveTrayIcon and OnTrayNotify live in app/TrayIcon.cpp): a left click
// opens the configuration, a right click the menu with the configuration
// and the quit command.
#pragma once

#include <windows.h>

// The icon's callback message to the main window (protocol::kMsgTrayNotify)
// carries the icon id in wParam and the mouse message in lParam.
inline constexpr UINT kTrayIconId = 1;

// The registered "TaskbarCreated": a restarted shell has lost every icon.
UINT TaskbarCreatedMessage();
