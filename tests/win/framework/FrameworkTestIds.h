// Resource ids of the class-layer tests.
#pragma once

#define IDD_FW_DIALOG 100
#define IDD_FW_PAGE1 101
#define IDD_FW_PAGE2 102
#define IDC_FW_EDIT 1001
#define IDC_FW_CHECK 1002
