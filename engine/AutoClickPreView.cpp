/*
 * Shows a small bar window beside the pointer that fills with the blue brush from the bottom, step
 * by step, while a dwell runs. StartProgress places the window and arms a one-shot show timer for
 * half the dwell. When that timer fires, the window appears, draws its first step and starts a 100
 * ms grow timer; each grow tick draws the next step from m_plan and m_nStep. CancelProgress and
 * CompleteProgress stop both timers and hide the window. The follow timer started in OnInitDialog
 * moves the window with the pointer.
 */
#include "engine/AutoClickPreView.h"

#include "resource.h"
#include "settings/Settings.h"

CAutoClickPreView g_AutoClickPreView;

namespace {
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kGrowTimer = 2;
constexpr UINT_PTR kFollowTimer = 3;
constexpr int kGapToPointer = 5;
}  // namespace

CAutoClickPreView::CAutoClickPreView() : CDialog(IDD_PROGRESS) {}

BOOL CAutoClickPreView::OnInitDialog() {
    CDialog::OnInitDialog();
    m_brFill.Reset(::CreateSolidBrush(RGB(0, 0, 255)));
    SetTimer(kFollowTimer, 100);
    return TRUE;
}

// Left of the pointer with a small gap, centred on it vertically.
void CAutoClickPreView::PlaceBesidePointer() {
    POINT p{};
    ::GetCursorPos(&p);
    const int height = m_rcBar.bottom - m_rcBar.top;
    // m_rcBar.right serves as the width, so this relies on left being 0; with the 16x40 bar and
    // the pointer at (500, 300): x = 500 - 16 - 5 = 479, y = 300 - 20 = 280.
    m_ptWindow = POINT{p.x - m_rcBar.right - kGapToPointer, p.y - (height >> 1)};
}

void CAutoClickPreView::StartProgress(int dwellMs) {
    if (!g_Settings.bAutoClickPreView) return;
    PlaceBesidePointer();
    // The step counter restarts with every dwell, so the fill grows from the bottom again.
    m_plan = PlanProgress(dwellMs);
    m_nStep = 0;
    SetTimer(kShowTimer, static_cast<UINT>(m_plan.showAfterMs));
}

void CAutoClickPreView::CancelProgress() {
    KillTimer(kShowTimer);
    KillTimer(kGrowTimer);
    ShowWindow(SW_HIDE);
}

void CAutoClickPreView::CompleteProgress() {
    KillTimer(kShowTimer);
    KillTimer(kGrowTimer);
    if (g_Settings.bAutoClickPreView) {
        // The whole bar is painted before hiding, so the full state shows even when a negative
        // step count made every growth step draw nothing.
        Fill(m_rcBar);
        ::Sleep(1);
    }
    ShowWindow(SW_HIDE);
}

void CAutoClickPreView::Fill(const RECT& rc) {
    ClientDC dc(m_hWnd);
    ::FillRect(dc.Get(), &rc, m_brFill.Get());
}

void CAutoClickPreView::DrawStep() {
    const Rect bar{m_rcBar.left, m_rcBar.top, m_rcBar.right, m_rcBar.bottom};
    const RECT rc{m_rcBar.left, ProgressFillTop(m_plan, m_nStep, bar), m_rcBar.right + 1, m_rcBar.bottom};
    // A top at or below the bottom, as for step 0 or a negative step count, means there is nothing
    // to fill.
    if (rc.top < rc.bottom) Fill(rc);
    ++m_nStep;
}

void CAutoClickPreView::OnTimer(UINT_PTR id) {
    switch (id) {
    case kShowTimer:
        KillTimer(kShowTimer);
        SetWindowPos(HWND_TOP, m_ptWindow.x, m_ptWindow.y, m_rcBar.right, m_rcBar.bottom,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        DrawStep();
        SetTimer(kGrowTimer, 100);
        break;
    case kGrowTimer:
        DrawStep();
        break;
    case kFollowTimer:
        // In continuous clicking that ignores movement the bar follows the
        // pointer, shown or not.
        if (g_Settings.bRepeatClick && g_Settings.WaitRepeatClick == 0) {
            PlaceBesidePointer();
            SetWindowPos(HWND_TOP, m_ptWindow.x, m_ptWindow.y, m_rcBar.right, m_rcBar.bottom, SWP_NOACTIVATE);
        }
        break;
    default:
        break;
    }
    CDialog::OnTimer(id);
}
