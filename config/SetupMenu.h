// The Quillon variant's choice before anything is configured: the
// companion program, this program, or nothing. Dwell clicks on its buttons
// work like clicks on the program's own windows.
#pragma once

#include "framework/Dialog.h"

class CSetupMenu : public CDialog {
public:
    CSetupMenu();

    BOOL OnInitDialog() override;
    // Esc and the close box end with 0: nothing is configured.
    void OnCancel() override { EndDialog(0); }
    void OnOK() override {}
    bool OnCommand(UINT code, UINT id, HWND control) override;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};
