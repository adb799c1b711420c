#include "switches/SwitchInput.h"

// Placeholder until the switch box is supported: no device is ever found
// and the input byte stays 0.
void CreateSwitchInput() {}
bool SwitchDeviceFound() { return false; }
void DestroySwitchInput() {}
