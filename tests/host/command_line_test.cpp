/*
 * Table-driven checks of DecideSecondStart, which turns the command line of a second program start
 * into one action: open the configuration, close, send one value over the protocol, or show a
 * message. The cases pin down its rules: options match without regard to case and anywhere in the
 * line, and /CLOSE takes precedence. The first occurrence of an option and the first option in a
 * fixed order decide. Out-of-range values yield a range message instead of a clamped value.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/CommandLine.h"

namespace {

const std::wstring kReleaseTimeRange =
    L"Kommandozeile: Parameter 'ReleaseTime' liegt au\u00dferhalb des g\u00fcltigen Bereichs (100-5000)!";
const std::wstring kMotionTolRange =
    L"Kommandozeile: Parameter 'MotionTol' liegt au\u00dferhalb des g\u00fcltigen Bereichs (0-30)!";
const std::wstring kMenuSizeRange =
    L"Kommandozeile: Parameter 'MenuSize' liegt au\u00dferhalb des g\u00fcltigen Bereichs (1-7)!";
const std::wstring kUnknown = L"Command line: Unknown command!";

// Builders for the expected command of each action; fields the action does not use are left zero
// or empty.
SecondStartCommand Open() { return {SecondStartAction::OpenConfiguration, 0, 0, {}}; }
SecondStartCommand Close() { return {SecondStartAction::Close, 0, 0, {}}; }
SecondStartCommand Send(protocol::SetValueWhat what, int value) { return {SecondStartAction::SendValue, what, value, {}}; }
SecondStartCommand Message(const std::wstring& text) { return {SecondStartAction::ShowMessage, 0, 0, text}; }

struct CommandCase {
    const wchar_t* commandLine;
    SecondStartCommand expected;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << "\"" << testing::PrintToString(std::wstring(c.commandLine)) << "\"";
}

// kActions is indexed by the action's numeric value, so it relies on the four actions being
// numbered 0 to 3 in this order.
std::string Describe(const SecondStartCommand& c) {
    static const char* const kActions[] = {"OpenConfiguration", "Close", "SendValue", "ShowMessage"};
    return std::string(kActions[static_cast<int>(c.action)]) + " what " + std::to_string(c.what) + " value " +
           std::to_string(c.value) + " message " + testing::PrintToString(c.message);
}

class SecondStartDecision : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SecondStartDecision, FromCommandLine) {
    const SecondStartCommand actual = DecideSecondStart(GetParam().commandLine);
    EXPECT_EQ(actual, GetParam().expected) << "got " << Describe(actual) << ", expected "
                                           << Describe(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Empty, SecondStartDecision,
    ::testing::Values(CommandCase{L"", Open()},
                      // Not empty: a blank is no command.
                      CommandCase{L" ", Message(kUnknown)}));

// "/CLOSED" still closes because the option is found as text without a word end, while "/CLOS" in
// the Unknown group does not match.
INSTANTIATE_TEST_SUITE_P(
    Close, SecondStartDecision,
    ::testing::Values(CommandCase{L"/CLOSE", Close()}, CommandCase{L"/close", Close()},
                      CommandCase{L"x /Close y", Close()},
                      // "/CLOSE" comes first in the order, wherever it stands.
                      CommandCase{L"/RELEASETIME 800 /CLOSE", Close()},
                      CommandCase{L"/CLOSED", Close()}));

// The number may follow directly or after whitespace and a plus sign, and reading stops at the
// first non-digit, so "1500ms" gives 1500; a missing number reads as 0, and a value too large for
// an int is reported as out of range.
INSTANTIATE_TEST_SUITE_P(
    ValueReading, SecondStartDecision,
    ::testing::Values(CommandCase{L"/RELEASETIME 1500", Send(protocol::SetValueDwellTime, 1500)},
                      CommandCase{L"/releasetime1500", Send(protocol::SetValueDwellTime, 1500)},
                      CommandCase{L"/ReleaseTime\t+800", Send(protocol::SetValueDwellTime, 800)},
                      CommandCase{L"/RELEASETIME 1500ms", Send(protocol::SetValueDwellTime, 1500)},
                      // An equals sign ends the number before it starts: 0.
                      CommandCase{L"/RELEASETIME=1500", Message(kReleaseTimeRange)},
                      CommandCase{L"/RELEASETIME", Message(kReleaseTimeRange)},
                      // The first occurrence of an option gives its value.
                      CommandCase{L"/RELEASETIME 800 /RELEASETIME 900", Send(protocol::SetValueDwellTime, 800)},
                      CommandCase{L"/RELEASETIME 99999999999", Message(kReleaseTimeRange)}));

// Each range is probed on both bounds and one step outside: 100 to 5000 for the dwell time, 0 to
// 30 for the tolerance and 1 to 7 for the menu size; the lowest int also yields the message.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SecondStartDecision,
    ::testing::Values(CommandCase{L"/RELEASETIME 99", Message(kReleaseTimeRange)},
                      CommandCase{L"/RELEASETIME 100", Send(protocol::SetValueDwellTime, 100)},
                      CommandCase{L"/RELEASETIME 5000", Send(protocol::SetValueDwellTime, 5000)},
                      CommandCase{L"/RELEASETIME 5001", Message(kReleaseTimeRange)},
                      CommandCase{L"/MOTIONTOL -1", Message(kMotionTolRange)},
                      CommandCase{L"/MOTIONTOL -2147483648", Message(kMotionTolRange)},
                      CommandCase{L"/MOTIONTOL 0", Send(protocol::SetValueTolerance, 0)},
                      CommandCase{L"/MOTIONTOL 30", Send(protocol::SetValueTolerance, 30)},
                      CommandCase{L"/MOTIONTOL 31", Message(kMotionTolRange)},
                      CommandCase{L"/MENUSIZE 0", Message(kMenuSizeRange)},
                      CommandCase{L"/MENUSIZE 1", Send(protocol::SetValueZoom, 1)},
                      CommandCase{L"/menusize 7", Send(protocol::SetValueZoom, 7)},
                      CommandCase{L"/MENUSIZE 8", Message(kMenuSizeRange)}));

// The dwell time and the tolerance are both tried before the menu size, so the menu size decides
// only when neither is present.
INSTANTIATE_TEST_SUITE_P(
    OptionOrder, SecondStartDecision,
    ::testing::Values(CommandCase{L"/MENUSIZE 3 /RELEASETIME 800", Send(protocol::SetValueDwellTime, 800)},
                      CommandCase{L"/MENUSIZE 3 /MOTIONTOL 5", Send(protocol::SetValueTolerance, 5)},
                      // The first option in the order decides even when its
                      // value is out of range and a later one is fine.
                      CommandCase{L"/MENUSIZE 3 /MOTIONTOL 99", Message(kMotionTolRange)}));

// A name without its slash, a shortened name such as "/RELEASE" and words starting with an
// underscore are all unknown.
INSTANTIATE_TEST_SUITE_P(
    Unknown, SecondStartDecision,
    ::testing::Values(CommandCase{L"_NOAUTOCLICK", Message(kUnknown)},
                      CommandCase{L"_QUILLON", Message(kUnknown)},
                      CommandCase{L"/RELEASE 800", Message(kUnknown)},
                      CommandCase{L"RELEASETIME 800", Message(kUnknown)},
                      CommandCase{L"/CLOS", Message(kUnknown)}));

}  // namespace
