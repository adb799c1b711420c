// The appearance page of the configuration sheet: design, actions shown,
// key actions A to E, view mode, pause box and zoom, with previews taken
// from the design store.
#pragma once

#include <array>
#include <string>

#include "framework/Controls.h"
#include "framework/Handles.h"
#include "framework/PropertySheet.h"

// What the page needs from the program above it; the main window fills it
// in. Either may stay empty: the page then uses a brush of the menu's
// background colour and leaves the zoom in force as it is.
struct AppearanceServices {
    HBRUSH (*menuBackgroundBrush)() = nullptr;
    void (*fitZoomToScreen)() = nullptr;
};
extern AppearanceServices g_AppearanceServices;

// Command id a page sends to its sheet when one of its controls changed.
inline constexpr UINT ID_SHEET_CHANGED = 1124;

class CSetupPage2 : public CPropertyPage {
public:
    CSetupPage2();

    BOOL OnInitDialog() override;
    bool OnCommand(UINT code, UINT id, HWND control) override;

    void LoadFromSettings();
    // Called by the sheet's Apply (and OK).
    void StoreToSettings();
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

    RECT m_rcDescriptionBox{};
    RECT m_rcDescriptionText{};
    UniqueFont m_fontDescription;
    UniqueBrush m_brWhite;
    UniqueBrush m_brMenuFallback;
};
