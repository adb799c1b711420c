// Control wrappers. A control from a dialog template is taken over by
// SubclassDlgItem: its messages then reach the virtual WindowProc first,
// and Default passes them on to the control's own procedure.
#pragma once

#include "framework/Framework.h"

class CSubclassWnd : public CWnd {
public:
    ~CSubclassWnd() override;

    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND hwnd);
    void UnsubclassWindow();

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The control's own handling of the message being processed.
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    WNDPROC m_pfnSuper = nullptr;
};

class CStatic : public CSubclassWnd {};
class CButton : public CSubclassWnd {
public:
    int GetCheck() const { return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { ::SendMessageW(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
};
class CEdit : public CSubclassWnd {};
