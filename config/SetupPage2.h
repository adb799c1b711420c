// The appearance page of the configuration sheet: design, actions shown,
// key actions A to E, view mode, pause box and zoom, with previews taken
// from the design store.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "config/NewStatic.h"
#include "config/SetupPage.h"
#include "framework/Handles.h"

// What the page needs from the program above it; the main window fills it
// in. Either may stay empty: the page then uses a brush of the menu's
// background colour and leaves the zoom in force as it is.
struct AppearanceServices {
    HBRUSH (*menuBackgroundBrush)() = nullptr;
    void (*fitZoomToScreen)() = nullptr;
};
extern AppearanceServices g_AppearanceServices;

class CSetupPage2 : public CSetupPage {
public:
    explicit CSetupPage2(const std::wstring& title);

    BOOL OnInitDialog() override;

    void LoadFromSettings() override;
    // Called by the sheet's Apply (and OK).
    void StoreToSettings() override;
    // At the sheet's start, after rescaling: the zoom sample, the
    // description rectangles measured again, the view mode in force.
    void OnSheetRescaled() override;
    void SelectViewMode(int mode);
    void UpdateZoomPreview();
    void PreviewDesign(const std::wstring& name);
    void ShowActionsAndKeys();
    void OnActionCheck(int k);
    void EditKeyAction(int k);
    // The template places of the description box and text, in page client
    // coordinates; the sheet measures them again after rescaling.
    void MeasureDescriptionRects();

    int m_nViewMode = 0;
    int m_nZoom = 1;
    std::array<int, 10> m_nActionShown{};

protected:
    bool OnPageCommand(UINT code, UINT id, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void OnVScroll(int request, int thumb, HWND bar);
    void OnDesignSelected();
    void OnDesignKillFocus();
    void OnPropertiesButton();
    std::wstring DesignListText() const;
    RECT RectInPage(HWND child) const;
    HWND Item(UINT id) const { return GetDlgItem(static_cast<int>(id)); }
    HBRUSH MenuBrush();

    CNewStatic m_stcDescriptionBox;
    CNewStatic m_stcDescriptionText;
    RECT m_rcDescriptionBox{};
    RECT m_rcDescriptionText{};
    UniqueBrush m_brMenuFallback;
};

// The page for the sheet's second tab, titled `title`.
std::unique_ptr<CSetupPage> MakeAppearancePage(const std::wstring& title);
