#include "app/LumidorDlg.h"

CLumidorDlg* g_pMainDlg = nullptr;
CWnd* g_pButtonView = nullptr;
