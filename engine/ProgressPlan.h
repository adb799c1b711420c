// Geometry of the dwell progress bar over the course of one dwell: when it
// appears, how many growth steps it has and how far each step fills it.
// Portable, so the arithmetic can be checked on the host.
#pragma once

#include <cstdint>

#include "base/Geometry.h"

struct ProgressPlan {
    int showAfterMs = 0;     // the bar appears after half the dwell time
    // Growth steps until the bar is full; 0 for dwell times of 199..398 ms
    // (full from the first step), negative for 100..198 ms (the steps draw
    // nothing, only the final full paint shows).
    int64_t steps = 0;
};

ProgressPlan PlanProgress(int dwellMs);

// Top edge of the blue fill after `step` steps have been drawn (the first
// step is step 0 and fills nothing). A result at or below bar.bottom means
// nothing to fill. Always finite and inside [bar.top, bar.bottom].
int32_t ProgressFillTop(const ProgressPlan& plan, uint32_t step, const Rect& bar);
