// The arithmetic and rules of the appearance page that need no window: the
// scroll bar positions, the zoom bar, the action boxes that may be
// cleared, and where the zoom sample sits in its frame. Portable.
#pragma once

#include <array>

#include "base/Geometry.h"
#include "config/SheetMath.h"

namespace appearance {

// The scroll requests are the general page's (the SB_* codes).
using SheetMath::ScrollRequest;
using enum SheetMath::ScrollRequest;

// A bar's position after a request. `limit` is max − page size + 1, the
// largest position the bar can take.
int NextScrollPosition(int request, int position, int min, int limit, int pageSize, int thumb);

// The zoom bar: range 1 to 8 with page size 2, so positions 1 to 7; the top
// is the largest step.
inline constexpr int kZoomBarMin = 1;
inline constexpr int kZoomBarMax = 8;
inline constexpr int kZoomBarPage = 2;
inline constexpr int kZoomBarLimit = kZoomBarMax - kZoomBarPage + 1;
inline constexpr int ZoomFromBarPosition(int position) { return kZoomBarMin + kZoomBarLimit - position; }
inline constexpr int BarPositionForZoom(int zoom) { return kZoomBarMax - zoom; }

// What ticking or clearing an action box comes to.
enum class ActionCheck { Shown, Hidden, Refused };

// Box k has just been ticked (`nowTicked`) or cleared. The members follow,
// except that the last action shown cannot be cleared: the result is then
// Refused, the member stays 1, and the box must be ticked again.
ActionCheck OnActionCheck(std::array<int, 10>& shown, int k, bool nowTicked);

// Places a w × h sample centred in the frame f (halves by arithmetic
// shift, as the page has always done).
Rect CentreInFrame(const Rect& f, int w, int h);

}  // namespace appearance
