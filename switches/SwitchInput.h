// The USB switch box.
#pragma once

#include <atomic>

// Last input byte of the switch box; non-zero while a switch is pressed.
// Written by the polling thread, read by the user-interface thread.
extern std::atomic<unsigned char> g_SwitchInput;

void CreateSwitchInput();
bool SwitchDeviceFound();
void DestroySwitchInput();
