// What a second start of the program does with its command line: open the
// configuration of the running instance, close it, hand it one value, or
// tell the user what was wrong. Portable; the window messages are sent by
// app/SingleInstance.cpp.
#pragma once

#include <string>
#include <string_view>

enum class SecondStartAction {
    OpenConfiguration,  // empty command line: WM_COMMAND 40001 is posted
    Close,              // "/CLOSE": WM_CLOSE is posted, then the start waits
    SendValue,          // an option in range: WM_USER+103 (what, value) is sent
    ShowMessage,        // out of range or unknown: message, nothing is sent
};

// What a value means to the running instance (wParam of WM_USER+103).
enum SecondStartValue {
    ValueDwellTime = 1,   // "/RELEASETIME": AutoClickTime in ms
    ValueTolerance = 2,   // "/MOTIONTOL": CursorMoveRange in pixels
    ValueMenuZoom = 3,    // "/MENUSIZE": zoom step of the menu
};

struct SecondStartCommand {
    SecondStartAction action = SecondStartAction::ShowMessage;
    int what = 0;           // SendValue: a SecondStartValue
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
