// The program's own message box.
#pragma once

#include <string>

// buttons 0: one button, 1: two buttons; timeoutMs 0: no time-out.
// Returns IDOK or IDCANCEL.
int ShowMsgBox(const std::wstring& text, int buttons, int timeoutMs);
