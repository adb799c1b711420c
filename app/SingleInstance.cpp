#include "app/SingleInstance.h"

// Placeholder until the single-instance check exists: every start runs.
bool HandOverToRunningInstance(const std::wstring&) { return false; }
