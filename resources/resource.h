// Resource ids of Lumidor.exe.
#pragma once

#define IDR_MAINFRAME          128   // program icon
#define IDI_COMPANION          146   // icon of the companion variants
#define IDD_ENGINE             129   // hidden worker windows (engine, switch input)
#define IDD_PROGRESS           139   // dwell progress bar
#define IDR_TRAY_MENU          133   // menu of the tray icon
#define IDD_BUTTON_VIEW        144   // click-selection menu
#define IDD_MSGBOX             153   // the program's own message box
#define IDD_LUMIDOR_DIALOG     157   // main window, the frame around the menu
#define IDD_SETUP_PAGE2        160   // configuration sheet: appearance page
#define IDD_EDIT_KEY_ACTION    164   // key capture dialog
#define IDC_DRAG_CURSOR        1014  // shown on every system cursor while a drag holds the button

#define ID_OPEN_CONFIGURATION  40001
#define ID_QUIT                40003

// Configuration windows (resources/config.rc; control ids in config_ids.h)
#define IDI_POINTER            130   // arrow pointer of the general page, tip at the top-left corner
#define IDB_INFO_LOGO          138   // logo of the info page, 75 x 38
#define IDB_SPLASH             139   // picture of the splash window, 376 x 189
#define IDD_SPLASH             149   // splash window
#define IDD_SETUP_MENU         156   // what to configure (Quillon variant)
#define IDD_SETUP_PAGE1        159   // general page
#define IDD_SETUP_PAGE3        161   // info page
#define IDD_DYN_PROP           163   // dynamic-view edges
