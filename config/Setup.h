// The configuration sheet: general, appearance and info pages, the "dwell
// clicks in this window" box of its own, and the area it gives the dwell
// engine while it is open.
#pragma once

#include <memory>
#include <vector>

#include "config/PropSheet.h"
#include "config/SetupPage1.h"
#include "config/SetupPage3.h"
#include "framework/Controls.h"

class CSetup : public CPropSheet {
public:
    CSetup(const std::wstring& caption, AutostartRoutine autostart);
    ~CSetup() override;

    BOOL OnInitDialog() override;
    void Apply() override;
    bool OnCommand(UINT code, UINT id, HWND control) override;
    void OnTimer(UINT_PTR id) override;

    CSetupPage1& GeneralPage() { return m_general; }

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void OnDwellInSetupClicked();
    void UpdateMenuArea();
    void UpdateSwitchBox();

    CSetupPage1 m_general;
    std::unique_ptr<CSetupPage> m_appearance;
    CSetupPage3 m_info;
    // The pages in the order of their tabs.
    std::vector<CSetupPage*> m_setupPages;
    CButton m_dwellInSetup;
};
