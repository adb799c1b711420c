// The application object: starts the program and runs the main window.
#pragma once

#include "framework/Framework.h"

class CLumidorApp : public CWinApp {
public:
    ~CLumidorApp() override = default;
    BOOL InitInstance() override;
};

extern CLumidorApp theApp;
