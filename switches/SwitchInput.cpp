#include "switches/SwitchInput.h"

std::atomic<unsigned char> g_SwitchInput{0};

// Placeholder until the switch box is supported: no device is ever found
// and the input byte stays 0.
void CreateSwitchInput() {}
bool SwitchDeviceFound() { return false; }
void DestroySwitchInput() {}
