// The appearance page of the configuration sheet.
#pragma once

#include <memory>
#include <string>

#include "config/SetupPage.h"

// The page for the sheet's second tab, titled `title`.
std::unique_ptr<CSetupPage> MakeAppearancePage(const std::wstring& title);
