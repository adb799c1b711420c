// Dialogs made from templates of the program's resources. One static dialog
// procedure finds the object through DWLP_USER and hands every message to
// the virtual OnMessage, whose base implementation maps the common ones to
// virtuals (OnInitDialog, OnOK, OnCancel, OnTimer).
#pragma once

#include "framework/Framework.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId) : m_nTemplateId(templateId) {}
    ~CDialog() override;

    // Modal: creates the window, runs a message loop until EndDialog and
    // then calls the virtual DestroyWindow, so that derived classes can do
    // their shut-down there. Returns the EndDialog result, -1 when the
    // window could not be created.
    INT_PTR DoModal(HWND parent = nullptr);
    // Modeless: creates the window and returns at once.
    BOOL Create(UINT templateId, HWND parent);
    void EndDialog(INT_PTR result);
    virtual BOOL DestroyWindow();

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnTimer(UINT_PTR /*id*/) {}

protected:
    // Return true when the message was handled; `result` then goes back to
    // the sender. Derived classes handle what they need and call the base
    // for the rest.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    UINT m_nTemplateId;
    // A modal dialog is shown once its start-up is done and the queue is
    // empty, like DialogBox does; a dialog that governs its own visibility
    // turns this off.
    bool m_bShowOnIdle = true;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    bool m_bModal = false;
    bool m_bEndModal = false;
    INT_PTR m_nModalResult = -1;
};
