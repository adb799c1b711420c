// The USB switch box, as the main window sees it.
#pragma once

#include <windows.h>

// Creates the hidden switch input window, which searches the box at once,
// and has click requests of the switches posted to the engine window.
void CreateSwitchInput(HWND engineWindow);
// The last search found a switch box and it has not been pulled out since.
bool SwitchDeviceFound();
// Stops the polling, closes the devices and destroys the window.
void DestroySwitchInput();
// The main window's current click action, which the switch on bit 0
// requests.
void SetSwitchClickAction(int code);
