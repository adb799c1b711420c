#include "app/CommandLine.h"

#include "base/Numbers.h"

namespace {

struct ValueOption {
    const wchar_t* option;  // upper case, as searched
    const wchar_t* name;    // as the range message names it
    protocol::SetValueWhat what;
    int low;
    int high;
};

// In the order in which they are tried.
constexpr ValueOption kValueOptions[] = {
    {L"/RELEASETIME", L"ReleaseTime", protocol::SetValueDwellTime, 100, 5000},
    {L"/MOTIONTOL", L"MotionTol", protocol::SetValueTolerance, 0, 30},
    {L"/MENUSIZE", L"MenuSize", protocol::SetValueZoom, 1, 7},
};

std::wstring UpperAscii(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return upper;
}

std::wstring RangeMessage(const ValueOption& option) {
    return L"Kommandozeile: Parameter '" + std::wstring(option.name) +
           L"' liegt au\u00dferhalb des g\u00fcltigen Bereichs (" + std::to_wstring(option.low) + L"-" +
           std::to_wstring(option.high) + L")!";
}

}  // namespace

SecondStartCommand DecideSecondStart(std::wstring_view commandLine) {
    SecondStartCommand command;
    if (commandLine.empty()) {
        command.action = SecondStartAction::OpenConfiguration;
        return command;
    }
    // Upper-casing keeps every character in its place, so a position found
    // in the copy is the same in the original.
    const std::wstring upper = UpperAscii(commandLine);
    if (upper.find(L"/CLOSE") != std::wstring::npos) {
        command.action = SecondStartAction::Close;
        return command;
    }
    for (const ValueOption& option : kValueOptions) {
        const size_t at = upper.find(option.option);
        if (at == std::wstring::npos) continue;
        const int value = ReadNumberLikeWtoi(commandLine.substr(at + std::wstring_view(option.option).size()));
        // Negative values are outside every range, the tolerance's from 0
        // included.
        if (value < option.low || value > option.high) {
            command.action = SecondStartAction::ShowMessage;
            command.message = RangeMessage(option);
            return command;
        }
        command.action = SecondStartAction::SendValue;
        command.what = option.what;
        command.value = value;
        return command;
    }
    command.action = SecondStartAction::ShowMessage;
    command.message = kUnknownCommandMessage;
    return command;
}
