#include "config/MsgBox.h"

#include <windows.h>

#include "app/AppState.h"

// Placeholder until the program's own message box exists: the standard box,
// always on top, with g_MsgBoxOpen kept as the real one keeps it.
int ShowMsgBox(const std::wstring& text, int buttons, int) {
    g_MsgBoxOpen = true;
    const UINT type = (buttons ? MB_YESNO : MB_OK) | MB_SYSTEMMODAL | MB_SETFOREGROUND;
    const int answer = ::MessageBoxW(nullptr, text.c_str(), L"Lumidor", type);
    g_MsgBoxOpen = false;
    return answer == IDYES || answer == IDOK ? IDOK : IDCANCEL;
}
