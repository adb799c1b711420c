// Resource numbers of Setup.
#pragma once

#define IDD_LANGUAGESETUP_DIALOG 102
#define IDR_MAINFRAME 131
#define IDC_SETUP_TITLE 1001
