// Arithmetic of the configuration sheet, free of Windows headers: the
// rescaling of a window and its children to a new font, the position of the
// wide scroll bars of the general page and the values they stand for, the
// texts above them, the exclusive after-action boxes, and the rings of the
// colour buttons.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"

namespace SheetMath {

// ------------------------------------------------------------ font rescale

// Character height (height + external leading) and average width of the
// font a window has now and of the font it changes to.
struct FontScale {
    int oldWidth = 1;
    int oldHeight = 1;
    int newWidth = 1;
    int newHeight = 1;
};

// The window rectangle (screen) of a window whose client area is scaled
// from `client` (0, 0, width, height) to the new font. The window keeps its
// centre; border and caption keep their size.
Rect RescaleWindow(const FontScale& scale, const Rect& window, const Rect& client);

// A child's new rectangle in its parent's client coordinates. `child` is
// its present rectangle there (for a combo box with the bottom of its
// dropped-down list). A picture static passes its present size in `kept`:
// it moves but keeps that size.
struct Size {
    int cx = 0;
    int cy = 0;
};
Rect RescaleChild(const FontScale& scale, const Rect& child, std::optional<Size> kept = std::nullopt);

// Static styles whose control shows a picture, frame or rectangle and is
// not stretched (any of SS_ICON, SS_BITMAP, SS_*RECT, SS_*FRAME...).
inline constexpr uint32_t kKeptStaticStyleBits = 0x0E;

// ------------------------------------------------------------ scroll bars

// Scroll requests (the SB_* codes of WM_VSCROLL).
enum ScrollRequest : int {
    ScrollLineUp = 0,
    ScrollLineDown = 1,
    ScrollPageUp = 2,
    ScrollPageDown = 3,
    ScrollThumbPosition = 4,
    ScrollThumbTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
    ScrollEnd = 8,
};

struct ScrollState {
    int min = 0;
    int max = 0;
    int page = 0;
    int position = 0;
    // The last position the bar can take: max - page + 1.
    int Limit() const { return max - page + 1; }
};

// The bar's position after the request; `thumb` is the thumb position the
// message carries.
int NewScrollPosition(const ScrollState& bar, int request, int thumb);
// The value a position stands for: the top of a bar is the largest value.
int ScrollValue(const ScrollState& bar, int position);

// The dwell bar: 5000 ms at its top (position 1) to 100 ms at its bottom
// (position 50), 100 ms a line.
inline constexpr ScrollState kDwellBar{1, 51, 2, 0};
// The tolerance bar: 30 pixels at its top (position 0) to 0 at its bottom.
inline constexpr ScrollState kToleranceBar{0, 31, 2, 0};

int DwellBarPosition(int dwellMs);
int ToleranceBarPosition(int tolerancePx);
// What a position of either bar means, in milliseconds or pixels.
int DwellTimeAt(int position);
int ToleranceAt(int position);
// Positions outside the bar are kept by the bar at its nearest end.
int ClampToBar(const ScrollState& bar, int position);

// "1.5 s": the dwell time in seconds with one decimal and a point.
std::wstring DwellText(int dwellMs, const std::wstring& unit);
// "12 Pixel".
std::wstring ToleranceText(int tolerancePx, const std::wstring& unit);

// The square drawn around the pointer picture's tip: side 2 x tolerance,
// centred on the picture's top-left corner. Empty for a tolerance of 0.
Rect ToleranceSquare(Point tip, int tolerancePx);

// ------------------------------------------------------------ after-action boxes

enum AfterAction : int {
    AfterAllToLeft = 0,     // after each action: left click
    AfterAllOff = 1,        // after each action: all off
    AfterDoubleToLeft = 2,  // after a double click: left click
};
using AfterActionBoxes = std::array<bool, 3>;

// The three boxes after `changed` was clicked: a box that is now ticked
// clears the other two; clearing a box changes nothing else.
AfterActionBoxes ExcludeAfterActions(AfterActionBoxes boxes, AfterAction changed);

// ------------------------------------------------------------ 3-D frame rings

// Colour values as the platform takes them: 0x00BBGGRR, with 0x02 in the
// top byte for a palette-relative colour.
constexpr uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
constexpr uint32_t PaletteRgb(int r, int g, int b) { return 0x02000000u | Rgb(r, g, b); }

struct FrameRing {
    uint32_t upperLeft = 0;   // top and left edges
    uint32_t lowerRight = 0;  // bottom and right edges
    friend bool operator==(const FrameRing&, const FrameRing&) = default;
};

// The |width| nested rings of a 3-D frame, outermost first: raised for a
// width of 0 or more, sunken below 0.
std::vector<FrameRing> FrameRings(int width);

}  // namespace SheetMath
