/*
 * Runs the configuration sheet and the choice menu modally, keeping a pointer to the open sheet
 * only while it runs so it can be cancelled from elsewhere.
 */
#include "config/Configuration.h"

#include "config/Setup.h"
#include "config/SetupMenu.h"

namespace {
CSetup* g_pOpenSheet = nullptr;
}  // namespace

void RunConfigurationSheet(const std::wstring& caption, AutostartRoutine autostart) {
    CSetup sheet(caption, autostart);
    g_pOpenSheet = &sheet;
    sheet.DoModal();
    g_pOpenSheet = nullptr;
}

void CancelConfigurationSheet() {
    if (g_pOpenSheet) g_pOpenSheet->EndDialog(IDCANCEL);
}

SetupChoice AskWhatToConfigure(HWND parent) {
    CSetupMenu menu;
    const INT_PTR result = menu.DoModal(parent);
    // Any other dialog result, such as a cancel, counts as nothing chosen.
    if (result == SetupChoiceQuillon || result == SetupChoiceLumidor) return static_cast<SetupChoice>(result);
    return SetupChoiceNothing;
}
