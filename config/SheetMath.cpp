/*
 * Holds the plain arithmetic behind the sheet; each function maps its arguments to new values and
 * keeps no state. Rescaling multiplies by newWidth/oldWidth or newHeight/oldHeight with integer
 * division, so results are truncated. The scroll helpers work on a ScrollState whose Limit is the
 * last reachable position, and they convert positions to dwell time or tolerance through
 * ScrollValue, which gives its largest value at the top.
 */
#include "config/SheetMath.h"

#include <algorithm>
#include <cstdio>

namespace SheetMath {

// With a client of 200 x 100 and widths going from 8 to 10, width becomes 250 and left moves 25 to
// the left so the centre stays. The border's extra width is added back.
Rect RescaleWindow(const FontScale& scale, const Rect& window, const Rect& client) {
    const int extraWidth = (window.right - window.left) - (client.right - client.left);
    const int extraHeight = (window.bottom - window.top) - (client.bottom - client.top);
    const int width = client.right * scale.newWidth / scale.oldWidth;
    const int height = client.bottom * scale.newHeight / scale.oldHeight;
    Rect result;
    result.left = window.left - (width - client.right) / 2;
    result.top = window.top - (height - client.bottom) / 2;
    result.right = result.left + width + extraWidth;
    result.bottom = result.top + height + extraHeight;
    return result;
}

// Scales the corners. With kept, the size stays as passed: left 40 at widths 8 to 10 becomes 50,
// and right becomes 50 + cx.
Rect RescaleChild(const FontScale& scale, const Rect& child, std::optional<Size> kept) {
    Rect result;
    result.left = child.left * scale.newWidth / scale.oldWidth;
    result.top = child.top * scale.newHeight / scale.oldHeight;
    if (kept) {
        result.right = result.left + kept->cx;
        result.bottom = result.top + kept->cy;
    } else {
        result.right = child.right * scale.newWidth / scale.oldWidth;
        result.bottom = child.bottom * scale.newHeight / scale.oldHeight;
    }
    return result;
}

// Line and page steps stop at min and at Limit. Thumb positions are returned as given, and
// ScrollEnd or an unknown request keeps the position. On kDwellBar at 49, PageDown gives min(50,
// 51) = 50.
int NewScrollPosition(const ScrollState& bar, int request, int thumb) {
    const int limit = bar.Limit();
    const int position = bar.position;
    switch (request) {
    case ScrollLineUp:
        return position > bar.min ? position - 1 : position;
    case ScrollLineDown:
        return position < limit ? position + 1 : position;
    case ScrollPageUp:
        return position > bar.min ? std::max(bar.min, position - bar.page) : position;
    case ScrollPageDown:
        return position < limit ? std::min(limit, position + bar.page) : position;
    case ScrollThumbPosition:
    case ScrollThumbTrack:
        return thumb;
    case ScrollTop:
        return bar.min;
    case ScrollBottom:
        return limit;
    default:
        return position;
    }
}

int ScrollValue(const ScrollState& bar, int position) { return bar.min + bar.Limit() - position; }

// The inverse of DwellTimeAt: 1500 ms gives position 36, and DwellTimeAt(36) = (1 + 50 - 36) * 100
// = 1500. A time between steps loses its remainder in the division.
int DwellBarPosition(int dwellMs) { return (5100 - dwellMs) / 100; }
// 12 pixels give position 18, and ToleranceAt(18) = 0 + 30 - 18 = 12.
int ToleranceBarPosition(int tolerancePx) { return 30 - tolerancePx; }
int DwellTimeAt(int position) { return ScrollValue(kDwellBar, position) * 100; }
int ToleranceAt(int position) { return ScrollValue(kToleranceBar, position); }

int ClampToBar(const ScrollState& bar, int position) { return std::clamp(position, bar.min, bar.Limit()); }

std::wstring DwellText(int dwellMs, const std::wstring& unit) {
    // Formatted in the "C" locale: always a point as the decimal separator.
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(dwellMs) / 1000.0);
    std::wstring text(number, number + std::char_traits<char>::length(number));
    return text + L' ' + unit;
}

std::wstring ToleranceText(int tolerancePx, const std::wstring& unit) {
    return std::to_wstring(tolerancePx) + L' ' + unit;
}

// Tolerance 5 at tip (10, 20) gives (5, 15, 15, 25); zero or a negative value gives an empty Rect.
Rect ToleranceSquare(Point tip, int tolerancePx) {
    if (tolerancePx <= 0) return Rect{};
    return Rect{tip.x - tolerancePx, tip.y - tolerancePx, tip.x + tolerancePx, tip.y + tolerancePx};
}

// {true, true, true} with AfterAllOff changed gives {false, true, false}; a box left unticked
// returns the array unchanged.
AfterActionBoxes ExcludeAfterActions(AfterActionBoxes boxes, AfterAction changed) {
    if (boxes[changed]) {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (i != static_cast<size_t>(changed)) boxes[i] = false;
    }
    return boxes;
}

// Width 1 gives one ring of white over grey. For more rings, ring i uses dark 255/(i+2) and light
// 192 + 63/(i+1) as palette colours, so width 2 gives 255 and 127, then 223 and 85. Sunken frames
// swap the two colours, and their innermost ring gets Rgb(1, 1, 1) at the lower right. Width 0
// gives no rings.
std::vector<FrameRing> FrameRings(int width) {
    const int count = width < 0 ? -width : width;
    const bool sunken = width < 0;
    std::vector<FrameRing> rings;
    for (int i = 0; i < count; ++i) {
        uint32_t light, dark;
        if (count == 1) {
            light = Rgb(255, 255, 255);
            dark = Rgb(128, 128, 128);
        } else {
            const int darkLevel = 255 / (i + 2);
            const int lightLevel = 192 + 63 / (i + 1);
            light = PaletteRgb(lightLevel, lightLevel, lightLevel);
            dark = PaletteRgb(darkLevel, darkLevel, darkLevel);
        }
        FrameRing ring = sunken ? FrameRing{dark, light} : FrameRing{light, dark};
        if (sunken && count > 1 && i == count - 1) ring.lowerRight = Rgb(1, 1, 1);
        rings.push_back(ring);
    }
    return rings;
}

}  // namespace SheetMath
