// Setup's only window: reads LSetup.ini while it initialises, shows the
// product name for a moment and starts the installer for the user's
// language at its first timer tick.
#pragma once

#include "framework/Dialog.h"

#include <string>

class CLanguageSetupDlg : public CDialog {
public:
    CLanguageSetupDlg();
    ~CLanguageSetupDlg() override;

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    static constexpr UINT_PTR kStartTimer = 1;

    HBRUSH OnCtlColor(HDC dc, UINT ctlColorMessage);
    void OnPaintIconic();
    // "Could not read <path>", then "Error in <path>", and the end of the
    // dialog with -1.
    void FailOnConfiguration();
    void ShowMessage(const std::wstring& text);

    std::wstring m_strConfigPath;
    std::wstring m_strName;
    std::wstring m_strDir;
    std::wstring m_strVersion;
    std::wstring m_strTarget;
    HICON m_hIcon = nullptr;
    COLORREF m_crBackground = RGB(0, 124, 170);
    COLORREF m_crText = RGB(230, 230, 230);
    HBRUSH m_hbrBackground = nullptr;
};
