// The general page of the configuration sheet: dwell time and motion
// tolerance on wide scroll bars with their values above them, the
// tolerance drawn as a square around a pointer picture, the behaviour
// switches and the program's automatic start.
#pragma once

#include "config/SetupPage.h"

// Writes or empties the program's autostart entry; 0 on success.
using AutostartRoutine = int (*)(bool enable);

class CSetupPage1 : public CSetupPage {
public:
    CSetupPage1(const std::wstring& title, AutostartRoutine autostart);

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

    void LoadFromSettings() override;
    void StoreToSettings() override;
    void OnSheetRescaled() override { MeasureRectangles(); }

    void ShowDwellTime(int ms);
    void ShowTolerance(int px);
    void DrawToleranceFrame(bool fromTimer);
    void UpdateRepeatClickState();
    void UpdateSwitchBoxState();

    int DwellTime() const { return m_nDwellTime; }
    int Tolerance() const { return m_nTolerance; }

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool OnPageCommand(UINT code, UINT id, HWND control) override;

private:
    void MeasureRectangles();
    void OnVScroll(int request, int thumb, HWND bar);
    void OnAfterActionClicked(UINT id);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    void Enable(int id, bool on);

    AutostartRoutine m_pfnAutostart;
    int m_nTolerance = 0;
    int m_nDwellTime = 0;
    RECT m_rcPointer{};
    RECT m_rcPreview{};
};
