// Setup: starts the product's installer for the user's language. The
// application runs one modal dialog and ends with it.
#pragma once

#include "framework/Framework.h"

class CLanguageSetupApp : public CWinApp {
public:
    BOOL InitInstance() override;
};
