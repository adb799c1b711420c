// The USB switch box.
#pragma once

void CreateSwitchInput();
bool SwitchDeviceFound();
void DestroySwitchInput();
