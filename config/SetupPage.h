// What the pages of the configuration sheet share: each tells the sheet of
// every change of one of its controls (ID_SHEET_CHANGED), and the sheet
// loads, stores and re-measures every page through the same calls.
#pragma once

#include <windows.h>

#include <string>

#include "framework/PropertySheet.h"

class CSetupPage : public CPropertyPage {
public:
    // The tab shows `title`; the page has no help button.
    CSetupPage(UINT templateId, const std::wstring& title);

    // Settings record -> controls.
    virtual void LoadFromSettings() {}
    // Controls -> settings record; called by the sheet's Apply only.
    virtual void StoreToSettings() { SetModified(FALSE); }
    // The sheet has changed the page's font and size: rectangles the page
    // keeps of its controls are measured again.
    virtual void OnSheetRescaled() {}

    // Notification codes 0 (a click), 1 and 0x300 (text changed) tell the
    // sheet first; then every command goes to OnPageCommand.
    bool OnCommand(UINT code, UINT id, HWND control) final;

protected:
    virtual bool OnPageCommand(UINT /*code*/, UINT /*id*/, HWND /*control*/) { return false; }
};
