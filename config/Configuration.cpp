#include "config/Configuration.h"

// Placeholder until the configuration sheet exists: opening it returns at
// once.
void RunConfigurationSheet(const std::wstring&) {}
