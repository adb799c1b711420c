/*
 * Checks DecideVariant against a table of command lines and ReadNumberLikeWtoi against a table of
 * texts. A failing row names its input in the message.
 */
#include <gtest/gtest.h>

#include "app/Variants.h"
#include "base/Numbers.h"

namespace {

// One row: a command line and the flags DecideVariant must return for it, in the field order noted
// above the table.
struct VariantCase {
    const wchar_t* commandLine;
    VariantFlags expected;
};

class VariantDecision : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantDecision, FromCommandLine) {
    // Streaming the command line after the check names the failing row, since all rows share one
    // test name.
    EXPECT_EQ(DecideVariant(GetParam().commandLine), GetParam().expected) << GetParam().commandLine;
}

// noAutoClick, companion, quillon, endProgram
INSTANTIATE_TEST_SUITE_P(
    Words, VariantDecision,
    ::testing::Values(
        VariantCase{L"", {false, false, false, false}},
        VariantCase{L"_NOAUTOCLICK", {true, false, false, false}},
        VariantCase{L"_noAutoClick", {true, false, false, false}},
        VariantCase{L"_quillon", {true, true, true, false}},
        VariantCase{L"/x _Tessary", {true, true, false, false}},
        // The first word in the order no-autoclick, Quillon, Tessary wins,
        // wherever it stands on the line.
        VariantCase{L"_QUILLON _NOAUTOCLICK", {true, false, false, false}},
        VariantCase{L"_TESSARY _QUILLON", {true, true, true, false}},
        VariantCase{L"xx_NOAUTOCLICKxx", {true, false, false, false}},
        // Anything else ends the program, a single space included.
        VariantCase{L"/CLOSE", {false, false, false, true}},
        VariantCase{L" ", {false, false, false, true}},
        VariantCase{L"_NOAUTO", {false, false, false, true}}));

struct NumberCase {
    const wchar_t* text;
    int expected;
};

// The table fixes the rules: leading blanks and tabs are skipped, a sign counts only directly
// before a digit, and reading stops at the first non-digit. Values out of range clamp to the int
// limits. For example, "- 3" gives 0 because the blank after the sign stops it, and "99999999999"
// gives 2147483647.
TEST(ReadNumberLikeWtoi, Table) {
    const NumberCase cases[] = {
        {L"0", 0},         {L"1", 1},           {L"", 0},
        {L"abc", 0},       {L"  42", 42},       {L"\t-7", -7},
        {L"+5", 5},        {L"12abc", 12},      {L"1 2", 1},
        {L"- 3", 0},       {L"2147483647", 2147483647},
        {L"99999999999", 2147483647},           {L"-2147483648", -2147483647 - 1},
        {L"-99999999999", -2147483647 - 1},
    };
    // The quoted, printed text shows blanks and tabs in the failing entry.
    for (const NumberCase& c : cases) EXPECT_EQ(ReadNumberLikeWtoi(c.text), c.expected) << "\"" << testing::PrintToString(std::wstring(c.text)) << "\"";
}

}  // namespace
