// A second start hands its command line to the running instance.
#pragma once

#include <string>

// True when another instance runs and has been given the command line;
// the new process then ends.
bool HandOverToRunningInstance(const std::wstring& commandLine);
