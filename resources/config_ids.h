// Control ids of the configuration windows: the choice dialog, the sheet's
// pages, the splash window and the dynamic-view dialog.
#pragma once

// Sheet
#define ID_SHEET_CHANGED          1124
#define IDC_DWELL_IN_SETUP        123
// The Apply button of a property sheet.
#define ID_APPLY_NOW              0x3021

// Choice dialog
#define IDC_SETUPMENU_QUILLON     1040
#define IDC_SETUPMENU_LUMIDOR     1041
#define IDC_SETUPMENU_CANCEL      1043

// General page
#define IDC_DWELL_BAR             1002
#define IDC_TOLERANCE_BAR         1003
#define IDC_DWELL_TEXT            1004
#define IDC_TOLERANCE_TEXT        1005
#define IDC_CLICK_BEEP            1012
#define IDC_PREVIEW_BAR           1013
#define IDC_POINTER_PICTURE       1014
#define IDC_DBL_TO_LEFT           1015
#define IDC_START_LEFT            1016
#define IDC_ALL_TO_LEFT           1017
#define IDC_ALL_OFF               1019
#define IDC_REPEAT_CLICK          1020
#define IDC_ONLY_SWITCH_BOX       1021
#define IDC_AUTOSTART             1022
#define IDC_PREVIEW_GROUP         1025
#define IDC_DWELL_GROUP           1056
#define IDC_TOLERANCE_GROUP       1057
#define IDC_PROPERTIES_GROUP      1058

// Info page
#define IDC_INFO_VERSION          1050

// Splash window
#define IDC_SPLASH_PICTURE        1126
#define IDC_SPLASH_TEXT           1006

// Dynamic-view dialog
#define IDC_DYN_RIGHT             1020
#define IDC_DYN_LEFT              1021
#define IDC_DYN_BOTTOM            1022
#define IDC_DYN_TOP               1023
#define IDC_DYN_FIELD             1053
#define IDC_DYN_TEXT              1006
