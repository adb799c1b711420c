// What a second start of the program does with its command line: open the
// configuration of the running instance, close it, hand it one value, or
// tell the user what was wrong. Portable; the window messages are sent by
// app/SingleInstance.cpp.
#pragma once

#include <string>
#include <string_view>

#include "base/Protocol.h"

enum class SecondStartAction {
    OpenConfiguration,  // empty command line: the open-configuration command is posted
    Close,              // "/CLOSE": WM_CLOSE is posted, then the start waits
    SendValue,          // an option in range: the set-value message (what, value) is sent
    ShowMessage,        // out of range or unknown: message, nothing is sent
};

// What a value means to the running instance: the wParam of the main
// window's set-value message (base/Protocol.h), SetValueDwellTime for
// "/RELEASETIME", SetValueTolerance for "/MOTIONTOL", SetValueZoom for
// "/MENUSIZE".

struct SecondStartCommand {
    SecondStartAction action = SecondStartAction::ShowMessage;
    int what = 0;           // SendValue: a protocol::SetValueWhat
    int value = 0;          // SendValue: the value read after the option
    std::wstring message;   // ShowMessage: the text for the user
    friend bool operator==(const SecondStartCommand&, const SecondStartCommand&) = default;
};

// Searches the command line for "/CLOSE", "/RELEASETIME", "/MOTIONTOL" and
// "/MENUSIZE" in that order, in any letter case and anywhere on the line;
// the first one found decides. A value is read like _wtoi from the text
// right after the first occurrence of its option.
SecondStartCommand DecideSecondStart(std::wstring_view commandLine);

inline constexpr wchar_t kUnknownCommandMessage[] = L"Command line: Unknown command!";
