/*
 * Global pointers to the main dialog and its menu window, both null at start.
 */
#include "app/LumidorDlg.h"

CLumidorDlg* g_pMainDlg = nullptr;
CButtonView* g_pButtonView = nullptr;
