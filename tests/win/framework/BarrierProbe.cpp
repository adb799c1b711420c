// A program whose only dialog throws from a command handler: the class
// layer's default must report it in a standard box and end the process
// with exit code 3, never let it unwind through the system.
#include <stdexcept>

#include "framework/Dialog.h"
#include "tests/win/framework/FrameworkTestIds.h"

namespace {

class ThrowingDialog : public CDialog {
public:
    ThrowingDialog() : CDialog(IDD_FW_DIALOG) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        PostMessage(WM_COMMAND, 999, 0);
        return TRUE;
    }
    bool OnCommand(UINT code, UINT id, HWND control) override {
        if (id == 999) throw std::runtime_error("probe failure 999");
        return CDialog::OnCommand(code, id, control);
    }
};

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        m_strAppName = L"Lumidor";
        ThrowingDialog dialog;
        dialog.DoModal();
        return FALSE;
    }
};

ProbeApp theApp;

}  // namespace
