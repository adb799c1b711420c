// The configuration property sheet, run modally.
#pragma once

#include <string>

void RunConfigurationSheet(const std::wstring& caption);
