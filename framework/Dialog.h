// Dialogs made from templates of the program's resources. One static dialog
// procedure finds the object and hands every message to the virtual
// OnMessage, whose base implementation decodes the common ones once and
// calls virtuals: OnInitDialog, OnCommand (and from it OnOK and OnCancel),
// OnNotify, OnTimer. Each call into the object runs behind the exception
// barrier (Framework.h).
#pragma once

#include "framework/Framework.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId) : m_nTemplateId(templateId) {}
    ~CDialog() override;

    // Modal: creates the window, runs a message loop until EndDialog and
    // then calls the virtual DestroyWindow, so that derived classes can do
    // their shut-down there. Returns the EndDialog result, -1 when the
    // window could not be created or was destroyed by someone else (its
    // owner, an outside DestroyWindow) before EndDialog.
    INT_PTR DoModal(HWND parent = nullptr);
    // Modeless: creates the window and returns at once.
    BOOL Create(UINT templateId, HWND parent);
    void EndDialog(INT_PTR result);
    virtual BOOL DestroyWindow();

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnTimer(UINT_PTR /*id*/) {}
    // WM_COMMAND, decoded: notification code, control or command id, and
    // the control's window (null for menus and accelerators). Return true
    // when handled. The base maps IDOK and IDCANCEL to OnOK and OnCancel.
    virtual bool OnCommand(UINT code, UINT id, HWND control);
    // WM_NOTIFY: the control id and the notification header. Return true
    // when handled; `result` then goes back to the sender.
    virtual bool OnNotify(UINT /*id*/, NMHDR* /*header*/, LRESULT& /*result*/) { return false; }

    bool IsModalRunning() const { return m_bModal && !m_bEndModal; }
    UINT TemplateId() const { return m_nTemplateId; }

protected:
    // Return true when the message was handled; `result` then goes back to
    // the sender. Derived classes handle what they need and call the base
    // for the rest.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // The shared part of every dialog procedure of ours: calls OnMessage
    // behind the exception barrier and returns the answer the way a dialog
    // procedure must. Used by the property pages, too.
    static INT_PTR DispatchDialogMessage(CDialog* self, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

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
