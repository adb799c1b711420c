#include "engine/ProgressPlan.h"

#include <cmath>

ProgressPlan PlanProgress(int dwellMs)
{
    ProgressPlan plan;
    // Halved by arithmetic shift (rounds towards minus infinity).
    const int half = dwellMs >> 1;
    plan.showAfterMs = half;
    // The growth steps are counted in unsigned 32-bit arithmetic and the
    // result is read back as a signed number: short dwells wrap from 0 to
    // -1 (times of 100..198 ms), which means "no growth step fills".
    const uint32_t remaining = static_cast<uint32_t>(dwellMs) - static_cast<uint32_t>(half);
    const uint32_t steps = remaining / 100u - 1u;
    plan.steps = static_cast<int32_t>(steps);
    return plan;
}

int32_t ProgressFillTop(const ProgressPlan& plan, uint32_t step, const Rect& bar)
{
    const int64_t height = static_cast<int64_t>(bar.bottom) - bar.top;
    if (height <= 0)
        return bar.bottom;

    // The step height is height / steps. A step count of 0 would make it
    // infinite (and step 0 times infinity is not a number); such a bar is
    // full from its first step on, so answer that directly instead of
    // dividing. A negative count makes every step grow downwards, out of
    // the bar, so nothing is ever filled.
    if (plan.steps == 0)
        return bar.top;
    if (plan.steps < 0)
        return bar.bottom;

    const double stepHeight = static_cast<double>(height) / static_cast<double>(plan.steps);
    const double top = std::trunc(static_cast<double>(bar.bottom) - static_cast<double>(step) * stepHeight);
    // Steps drawn after the bar is full would reach above it; keep the
    // value inside the bar before it becomes an integer.
    if (!(top > bar.top))
        return bar.top;
    if (top >= bar.bottom)
        return bar.bottom;
    return static_cast<int32_t>(top);
}
