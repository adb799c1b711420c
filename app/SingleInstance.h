// Only one instance runs: a second start finds the running one, hands it
// its command line as window messages and ends without a window.
#pragma once

#include <windows.h>

#include <string>

// The check of the application object: TRUE when another instance was
// running; the command line has then been handed over and the new process
// ends.
BOOL CheckSingleInstance(const std::wstring& commandLine);

// Delivers the command line to the running instance (see app/CommandLine.h).
// Returns 1 when a running instance was found, 0 otherwise.
int HandleSecondInstance(const std::wstring& commandLine);
