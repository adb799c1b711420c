// The key capture dialog: a large read-only field that records every key
// pressed while it has the focus (Alt+Tab, Alt+F4, Enter and Esc included),
// a repeat box and an interval field. Only its own OK and Cancel buttons
// end it.
#pragma once

#include <string>

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "keys/KeyCapture.h"

struct KeyActionRecord;

class CEdit_KeyAction : public CEdit {
public:
    ~CEdit_KeyAction() override;

    // After subclassing: the big font, the captured flag cleared.
    void InitLook();
    // The flags and text of the record being edited; the key code stays 0.
    void Load(int control, int shift, int alt, const std::wstring& text);

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnKey(WPARAM keyCode, LPARAM keyData);
    // Called by the keyboard hook.
    void CaptureAltTab();

    const keys::KeyCapture& Capture() const { return m_capture; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OnSetFocus();
    void OnKillFocus();

    UniqueFont m_font;
    keys::KeyCapture m_capture;
    wchar_t m_szKeyName[255] = {};
};

class CEditKeyActionDlg : public CDialog {
public:
    explicit CEditKeyActionDlg(HWND parent = nullptr);
    ~CEditKeyActionDlg() override;

    // Loads the members from key action record k + 1 (k = 0..4).
    void SetKeyIndex(int k);
    // Writes the members into a key action record.
    void StoreTo(KeyActionRecord& record) const;
    INT_PTR DoModal() { return CDialog::DoModal(m_hParent); }

    BOOL OnInitDialog() override;
    bool OnCommand(UINT code, UINT id, HWND control) override;
    BOOL DestroyWindow() override;

    CEdit_KeyAction m_editKey;
    uint8_t VirtualKey = 0;
    int bControl = 0;
    int bAlt = 0;
    int bShift = 0;
    int bKeyRepeat = 0;
    int RepeatInterval = 500;
    std::wstring KeyText;
    int m_nKeyIndex = 0;
    CButton m_btnRepeat;
    CEdit m_editInterval;

private:
    void OnOkButton();
    void EnableInterval();

    HWND m_hParent;
};
