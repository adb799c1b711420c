/*
 * Checks SwapMouseFlags against a table. With swapped buttons each left-button bit becomes its
 * right-button counterpart and back, while middle bits and zero stay as they are. With unswapped
 * buttons every input comes back unchanged.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/ClickActions.h"

namespace {

struct SwapCase {
    uint32_t flags;
    uint32_t swapped;
};

// Prints a case as input and expected flags in hex, so a failing parameter reads like its table
// row.
void PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << "0x" << std::hex << c.flags << " -> 0x" << c.swapped;
}

class SwapMouseFlagsTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapMouseFlagsTest, ExchangesLeftAndRightWhenSwapped)
{
    const SwapCase& c = GetParam();
    EXPECT_EQ(SwapMouseFlags(c.flags, true), c.swapped);
    EXPECT_EQ(SwapMouseFlags(c.flags, false), c.flags) << "unswapped buttons pass unchanged";
}

using namespace MouseFlags;

INSTANTIATE_TEST_SUITE_P(
    Table, SwapMouseFlagsTest,
    ::testing::Values(
        SwapCase{LeftClick, RightClick},      // 0x0006 -> 0x0018
        SwapCase{RightClick, LeftClick},      // 0x0018 -> 0x0006
        SwapCase{LeftDown, RightDown},        // 0x0002 -> 0x0008 (drag start)
        SwapCase{LeftUp, RightUp},            // 0x0004 -> 0x0010 (drag end)
        SwapCase{MiddleClick, MiddleClick},   // middle stays
        SwapCase{MiddleDown, MiddleDown},
        SwapCase{LeftClick | MiddleClick, RightClick | MiddleClick},
        SwapCase{LeftDown | MiddleUp, RightDown | MiddleUp},
        SwapCase{0u, 0u}),
    [](const ::testing::TestParamInfo<SwapCase>& info) {
        // The input flags alone name each test, so these names stay unique only while no two rows
        // share an input value.
        char name[32];
        std::snprintf(name, sizeof name, "Flags%04X", static_cast<unsigned>(info.param.flags));
        return std::string(name);
    });

}  // namespace
