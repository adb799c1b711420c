// The base of the program's property sheets: the sheet and every page take
// the font of the first page's template and are rescaled to it, Apply marks
// the pages unmodified, and a page's change notice (ID_SHEET_CHANGED) marks
// them all modified, which enables the Apply button.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"
#include "framework/PropertySheet.h"

class CPropSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;

    // Creates the page font from the first page's template (face and point
    // size) and rescales the sheet and each page to it, activating every
    // page on the way; the last page stays active. Throws
    // std::invalid_argument when the sheet has no first page.
    void ApplyPageFont();
    // Scales `window` and its direct children from the font it has now to
    // `font`, keeping the window's centre.
    static void RescaleToFont(HWND window, HFONT font);

    // Marks every page unmodified, which disables Apply.
    virtual void Apply();
    void MarkAllPagesModified();

    bool OnCommand(UINT code, UINT id, HWND control) override;

    HFONT PageFont() const { return m_pageFont.Get(); }

private:
    UniqueFont m_pageFont;
};

// Face name and point size of a dialog template's font; false when the
// template is missing or has no font of its own.
bool ReadTemplateFont(HINSTANCE instance, UINT templateId, std::wstring* face, int* pointSize);
