// The info page of the configuration sheet: the logo and the version.
#pragma once

#include "config/SetupPage.h"
#include "framework/Handles.h"

class CSetupPage3 : public CSetupPage {
public:
    explicit CSetupPage3(const std::wstring& title);
    BOOL OnInitDialog() override;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    HWND m_hLogo = nullptr;
};
