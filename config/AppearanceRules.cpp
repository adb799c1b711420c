/*
 * Pure arithmetic for the appearance page: the next scroll bar position for a request, whether an
 * action box may be ticked or cleared, and where a sample rectangle sits centred in a frame.
 */
#include "config/AppearanceRules.h"

#include <algorithm>

namespace appearance {

int NextScrollPosition(int request, int position, int min, int limit, int pageSize, int thumb) {
    switch (request) {
    case ScrollLineUp:
        return position > min ? position - 1 : position;
    case ScrollLineDown:
        return position < limit ? position + 1 : position;
    case ScrollPageUp:
        // Page moves stop at the ends; e.g. min 1, position 2, page size 2 gives max(1, 0) = 1.
        return position > min ? std::max(min, position - pageSize) : position;
    case ScrollPageDown:
        return position < limit ? std::min(limit, position + pageSize) : position;
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        return thumb;
    case ScrollTop:
        return min;
    case ScrollBottom:
        return limit;
    default:
        return position;
    }
}

ActionCheck OnActionCheck(std::array<int, 10>& shown, int k, bool nowTicked) {
    if (k < 0 || k >= static_cast<int>(shown.size())) return ActionCheck::Refused;
    const auto index = static_cast<size_t>(k);
    if (nowTicked) {
        shown[index] = 1;
        return ActionCheck::Shown;
    }
    // The box being cleared is still counted as 1 here, so clearing is allowed only while at least
    // two boxes are shown; with a count of 1 the member stays as it was.
    const auto count = std::count(shown.begin(), shown.end(), 1);
    if (count >= 2) {
        shown[index] = 0;
        return ActionCheck::Hidden;
    }
    return ActionCheck::Refused;
}

Rect CentreInFrame(const Rect& f, int w, int h) {
    // Example: frame left 0, right 101, w 20 gives x = 0 - 10 + 50 = 40, so the sample spans 40 to
    // 60.
    const int x = f.left - (w >> 1) + ((f.right - f.left) >> 1);
    const int y = f.top - (h >> 1) + ((f.bottom - f.top) >> 1);
    return Rect{x, y, x + w, y + h};
}

}  // namespace appearance
