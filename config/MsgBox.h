// The program's own message box: always on top, buttons captioned from the
// language texts, optionally closing itself after a time-out.
#pragma once

#include <string>

#include "framework/Dialog.h"

class CMsgBox : public CDialog {
public:
    CMsgBox(const std::wstring& text, int buttons, int timeoutMs);

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

    std::wstring m_strText;
    int m_nButtons = 0;     // 0: one button, 1: two buttons
    int m_nTimeoutMs = 0;   // 0: no time-out
};

// buttons 0: one button, 1: two buttons; timeoutMs 0: no time-out.
// Returns IDOK (OK button, Enter, time-out) or IDCANCEL (Cancel button,
// Esc, close box).
int ShowMsgBox(const std::wstring& text, int buttons, int timeoutMs);
