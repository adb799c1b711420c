// The application object: starts the program and runs the main window.
#pragma once

#include "framework/Framework.h"

class CLumidorApp : public CWinApp {
public:
    CLumidorApp();
    ~CLumidorApp() override = default;
    BOOL InitInstance() override;
    // Gives back what the program holds outside itself (a mouse button held
    // for a drag, the drag cursors, keys of a repeating key action, the tray
    // icon) before the class layer reports the exception and ends.
    void OnWindowProcException(const std::wstring& what) override;
};

extern CLumidorApp theApp;
