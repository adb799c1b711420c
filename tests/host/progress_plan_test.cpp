/*
 * Checks how a dwell time becomes a progress bar. PlanProgress turns a dwell in milliseconds into
 * a plan: a delay before the bar shows and a count of growth steps. ProgressFillTop turns that
 * plan, a step number and a bar rectangle into the top edge of the filled part, which rises from
 * the bar's bottom. The tests pin the step-count thresholds, the truncated pixel positions and the
 * clamping of steps past the end. They also check that the result stays inside the bar for dwell
 * times far outside what the settings allow.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ProgressPlan.h"

namespace {

// The bar as the progress window draws it: 16 x 40 pixels at the origin.
constexpr Rect kBar{0, 0, 16, 40};

// One table row: the dwell passed to PlanProgress and the showAfterMs and steps the plan must
// hold.
struct PlanCase {
    int dwellMs;
    int showAfterMs;
    int64_t steps;
};

// gtest prints a parameter through this overload in failure messages; only the dwell is shown,
// since it identifies the row.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.dwellMs << " ms"; }

class PlanProgressTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanProgressTest, ShowsAfterHalfTheDwellAndCountsTheGrowthSteps)
{
    const PlanCase& c = GetParam();
    const ProgressPlan plan = PlanProgress(c.dwellMs);
    EXPECT_EQ(plan.showAfterMs, c.showAfterMs);
    EXPECT_EQ(plan.steps, c.steps);
}

// The rows pin the step-count thresholds: 399 ms is the shortest dwell with one step, 199 to 398
// ms give 0 steps, and shorter or negative dwells give -1, which the fill tests below treat as a
// bar that stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, PlanProgressTest,
    ::testing::Values(PlanCase{1500, 750, 6}, PlanCase{1000, 500, 4}, PlanCase{5000, 2500, 24},
                      PlanCase{399, 199, 1}, PlanCase{398, 199, 0}, PlanCase{199, 99, 0},
                      PlanCase{198, 99, -1}, PlanCase{101, 50, -1}, PlanCase{100, 50, -1},
                      // Unvalidated times passed by a second instance.
                      PlanCase{20, 10, -1}, PlanCase{0, 0, -1}, PlanCase{-1, -1, -1}),
    [](const ::testing::TestParamInfo<PlanCase>& info) {
        // gtest test names may hold only letters, digits and underscores, so a negative dwell is
        // spelled with Minus, e.g. -1 becomes DwellMinus1; every dwell in the table is distinct,
        // so the names are unique.
        const int ms = info.param.dwellMs;
        return (ms < 0 ? "DwellMinus" : "Dwell") + std::to_string(ms < 0 ? -ms : ms);
    });

TEST(ProgressFillTopTest, DefaultDwellGrowsInSixStepsOfTwoThirdsOfSevenPixels)
{
    const ProgressPlan plan = PlanProgress(1500);
    // 40 / 6 = 6.67 px per step, truncated top edge; step 0 fills nothing.
    const std::vector<int32_t> tops{40, 33, 26, 20, 13, 6, 0};
    for (uint32_t step = 0; step < tops.size(); ++step)
        EXPECT_EQ(ProgressFillTop(plan, step, kBar), tops[step]) << "step " << step;
    // Steps drawn after the bar is full stay inside it.
    EXPECT_EQ(ProgressFillTop(plan, 7, kBar), 0);
    // UINT32_MAX checks that a huge step number still gives the full bar.
    EXPECT_EQ(ProgressFillTop(plan, UINT32_MAX, kBar), 0);
}

TEST(ProgressFillTopTest, ShortDwellsOf199To398AreFullFromTheFirstStep)
{
    // With 0 steps the bar is drawn full at every step, step 0 included.
    for (int dwell = 199; dwell <= 398; ++dwell) {
        const ProgressPlan plan = PlanProgress(dwell);
        for (uint32_t step : {0u, 1u, 2u, 5u, UINT32_MAX})
            ASSERT_EQ(ProgressFillTop(plan, step, kBar), kBar.top) << dwell << " ms, step " << step;
    }
}

TEST(ProgressFillTopTest, DwellsOf100To198FillNothingBeforeCompletion)
{
    // With -1 steps the fill top stays on the bottom edge for every step, so nothing is filled.
    for (int dwell = 100; dwell <= 198; ++dwell) {
        const ProgressPlan plan = PlanProgress(dwell);
        for (uint32_t step : {0u, 1u, 2u, 5u, UINT32_MAX})
            ASSERT_EQ(ProgressFillTop(plan, step, kBar), kBar.bottom) << dwell << " ms, step " << step;
    }
}

TEST(ProgressFillTopTest, Dwell399FillsInOneStep)
{
    // One step only: step 0 is empty and step 1 jumps straight from 40 to the top 0.
    const ProgressPlan plan = PlanProgress(399);
    EXPECT_EQ(ProgressFillTop(plan, 0, kBar), 40);
    EXPECT_EQ(ProgressFillTop(plan, 1, kBar), 0);
    EXPECT_EQ(ProgressFillTop(plan, 2, kBar), 0);
}

TEST(ProgressFillTopTest, BarAwayFromTheOriginFillsFromItsOwnBottom)
{
    // Height is 40 again, so step 1 gives 60 - 6.67 = 53.33, truncated to 53, and steps 6 and 9
    // stop at this bar's top edge 20.
    const Rect bar{10, 20, 26, 60};
    const ProgressPlan plan = PlanProgress(1500);
    EXPECT_EQ(ProgressFillTop(plan, 0, bar), 60);
    EXPECT_EQ(ProgressFillTop(plan, 1, bar), 53);
    EXPECT_EQ(ProgressFillTop(plan, 6, bar), 20);
    EXPECT_EQ(ProgressFillTop(plan, 9, bar), 20);
}

TEST(ProgressFillTopTest, EmptyOrInvertedBarFillsNothing)
{
    const ProgressPlan plan = PlanProgress(1500);
    // A zero-height bar at 40 gives 40, and an inverted one with top 40 and bottom 0 gives 0:
    // either way the result is the bar's bottom, so no fill is drawn.
    EXPECT_EQ(ProgressFillTop(plan, 3, Rect{0, 40, 16, 40}), 40);
    EXPECT_EQ(ProgressFillTop(plan, 3, Rect{0, 40, 16, 0}), 0);
}

// Every dwell time the settings allow: the fill stays inside the bar, never
// shrinks, and is complete one step before the dwell ends. Built with the
// undefined-behaviour sanitizer, this also proves that no division by zero
// and no conversion of a non-finite value happens on the way.
TEST(ProgressFillTopTest, SweepOfAllValidDwellTimes)
{
    for (int dwell = 100; dwell <= 5000; ++dwell) {
        const ProgressPlan plan = PlanProgress(dwell);
        ASSERT_EQ(plan.showAfterMs, dwell / 2);
        int32_t previous = kBar.bottom;
        // Plans without growth steps are still probed for steps 0 to 3; plans with steps are
        // probed three steps past the last, e.g. 1500 ms checks steps 0 to 9.
        const uint32_t lastStep = plan.steps > 0 ? static_cast<uint32_t>(plan.steps) + 3 : 3;
        for (uint32_t step = 0; step <= lastStep; ++step) {
            const int32_t top = ProgressFillTop(plan, step, kBar);
            ASSERT_GE(top, kBar.top) << dwell << " ms, step " << step;
            ASSERT_LE(top, kBar.bottom) << dwell << " ms, step " << step;
            // The top may only move up or stay, so the fill never shrinks from one step to the
            // next.
            ASSERT_LE(top, previous) << dwell << " ms, step " << step;
            previous = top;
        }
        if (plan.steps > 0) {
            ASSERT_EQ(ProgressFillTop(plan, 0, kBar), kBar.bottom) << dwell;
            // The step before the last must not be full yet; for 1500 ms step 5 gives 6, still
            // below the top 0.
            ASSERT_GT(ProgressFillTop(plan, static_cast<uint32_t>(plan.steps) - 1, kBar), kBar.top) << dwell;
            ASSERT_EQ(ProgressFillTop(plan, static_cast<uint32_t>(plan.steps), kBar), kBar.top) << dwell;
        }
    }
}

TEST(ProgressFillTopTest, ExtremeDwellTimesStayFinite)
{
    // Includes INT_MIN, whose negation overflows, and INT_MAX; only the range of the result is
    // checked here.
    for (int dwell : {INT_MIN, INT_MIN + 1, -5000, -1, 0, 1, 99, INT_MAX - 1, INT_MAX}) {
        const ProgressPlan plan = PlanProgress(dwell);
        for (uint32_t step : {0u, 1u, 1000u, UINT32_MAX}) {
            const int32_t top = ProgressFillTop(plan, step, kBar);
            EXPECT_GE(top, kBar.top) << dwell << " ms, step " << step;
            EXPECT_LE(top, kBar.bottom) << dwell << " ms, step " << step;
        }
    }
}

}  // namespace
