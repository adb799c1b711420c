// The dwell progress bar: a small window beside the pointer that fills
// with blue from the bottom while a dwell runs.
#pragma once

#include "engine/ProgressPlan.h"
#include "framework/Dialog.h"
#include "framework/Handles.h"

class CAutoClickPreView : public CDialog {
public:
    CAutoClickPreView();
    ~CAutoClickPreView() override = default;

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

    void StartProgress(int dwellMs);
    void CancelProgress();
    void CompleteProgress();

    RECT m_rcBar{0, 0, 16, 40};
    POINT m_ptWindow{};
    UniqueBrush m_brFill;
    ProgressPlan m_plan;       // step count of the running dwell
    uint32_t m_nStep = 0;      // steps drawn so far

private:
    void PlaceBesidePointer();
    void DrawStep();
    void Fill(const RECT& rc);
};

extern CAutoClickPreView g_AutoClickPreView;
