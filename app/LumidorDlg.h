// The main window: the frame around the click-selection menu and the hub of
// the program. It builds every other window during its start-up, keeps the
// current click action, answers the messages from outside and saves the
// settings when it is destroyed.
#pragma once

#include "base/Protocol.h"
#include "framework/Dialog.h"
#include "menu/ButtonView.h"
#include "texts/LanguageTexts.h"

class CLumidorDlg : public CDialog, public IMenuOwner {
public:
    CLumidorDlg();
    ~CLumidorDlg() override;

    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    bool OnCommand(UINT code, UINT id, HWND control) override;

    // IMenuOwner
    void SetClickAction(int code) override;
    void RequestConfiguration() override;
    int AskWhatToConfigure(HWND parent) override;

    void OpenConfiguration();
    void ConfirmQuit();
    void PumpMessagesOneSecond();

    // Tray icon (app/TrayIcon.cpp).
    void AddTrayIcon();
    void RemoveTrayIcon();
    void OnTrayNotify(WPARAM id, LPARAM mouseMessage);

    // Frame placement and view modes.
    void ComputeEdgeMargins();
    void FitZoomToScreen();
    void ApplyViewMode();
    void FitFrameToMenu(int orientation);
    void KeepOnScreen();

    bool m_bQuitAsking = false;
    bool m_bSavedForSessionEnd = false;
    HICON m_hIcon = nullptr;
    int m_nEdgeMarginX = 0;
    int m_nEdgeMarginY = 0;
    int m_nOrientation = 0;

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void OnPaintIconic();
    // The frame position into the settings record, then the settings file.
    void SaveFrameAndSettings();
    void MeasureScreen();
    void ShowLanguageMessages(const LanguageLoadResult& loaded);
    void OnDynamicPopup();
    void UpdateMenuArea();
    void OnDisplayChange();

    bool m_bPumping = false;
};

extern CLumidorDlg* g_pMainDlg;
// The menu window; created by the main window's start-up.
extern CButtonView* g_pButtonView;

// Dynamic view: the frame has popped up, and at which edge.
extern bool g_bDynamicShown;
extern int g_nDynamicEdge;
