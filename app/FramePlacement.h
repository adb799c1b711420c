// Arithmetic of the frame around the menu: the dead zones at the ends of the
// screen edges, the zoom step that fits the screen, keeping the frame on the
// screen, and where the dynamic view pops the frame up. Portable: the main
// window measures the screen and its own rectangle, asks these functions
// and moves or shows itself as they say.
#pragma once

#include <array>
#include <cstdint>

#include "base/Geometry.h"
#include "menu/MenuLayout.h"

struct SettingsRecord;

namespace FramePlacement {

// Dead zones of the dynamic view: 9 % of the screen width (x, applied to
// the top and bottom edges) and height (y, left and right edges), truncated.
struct EdgeMargins {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const EdgeMargins&, const EdgeMargins&) = default;
};

EdgeMargins ComputeEdgeMargins(int32_t screenWidth, int32_t screenHeight);

// Screen edges at which the dynamic view opens (bDynamicView*).
struct DynamicEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

DynamicEdges DynamicEdgesFromSettings(const SettingsRecord& settings);

// Menu layout of a view mode: 1 row, 2 column, 3 two columns, 4 (dynamic)
// a row until an edge decides; -1 for 0 (no menu) and unknown modes.
int LayoutForViewMode(int viewMode);

struct ZoomFitInput {
    int zoom = 0;                 // Zoom
    int viewMode = 0;             // ViewMode (the setting, not the mode in force)
    std::array<int32_t, 10> actionEnabled{};
    bool showConfigButton = false;
    DynamicEdges edges;
    int32_t pictureWidth = 0;     // full-size width of the design's left-click picture
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

ZoomFitInput ZoomFitInputFromSettings(const SettingsRecord& settings, int32_t pictureWidth,
                                      int32_t screenWidth, int32_t screenHeight);

// The zoom step in force: the largest step from zoom down to 1 at which the
// menu's length (buttons of the picture size at that step plus 3 pixels,
// plus 10) is shorter than the screen side the view mode lays it along.
// Returns zoom itself in view mode 0, when no step fits, and for view modes
// that never fit (the dynamic view with no edge enabled, unknown modes).
int FitZoomToScreen(const ZoomFitInput& in);

struct KeepOnScreenResult {
    int32_t left = 0;
    int32_t top = 0;
    bool moved = false;  // the frame must be moved to (left, top)
    friend bool operator==(const KeepOnScreenResult&, const KeepOnScreenResult&) = default;
};

// The frame's window rectangle pushed back onto the screen: left and top
// raised to 0, then pulled back so that the right and bottom edges end on
// the screen (a frame larger than the screen thus ends with its right or
// bottom edge on the screen's). moved is set only when the final corner
// differs from the present one, so moving there cannot retrigger a move.
KeepOnScreenResult KeepOnScreen(const Rect& window, int32_t screenWidth, int32_t screenHeight);

// Edge codes of the dynamic view.
enum DynamicEdgeCode : int {
    DynamicEdgeNone = 0,
    DynamicEdgeLeft = 1,
    DynamicEdgeRight = 2,
    DynamicEdgeTop = 5,
    DynamicEdgeBottom = 6,
};

struct DynamicEdgeHit {
    int edge = DynamicEdgeNone;
    int layout = -1;  // LayoutColumn at the left and right, LayoutRow at top and bottom
    friend bool operator==(const DynamicEdgeHit&, const DynamicEdgeHit&) = default;
};

// The enabled screen edge the pointer touches outside the dead zones, tested
// left, right, top, bottom; the first match wins. Every range is strict: a
// pointer exactly on a margin opens nothing.
DynamicEdgeHit DetectDynamicEdge(Point pointer, int32_t screenWidth, int32_t screenHeight,
                                 EdgeMargins margins, DynamicEdges enabled);

// Top-left corner of the popped-up frame of size frameWidth x frameHeight
// (its size after it was laid out for the edge): against the edge, centred
// on the pointer along it, halves rounded toward zero. The pointer for
// DynamicEdgeNone or an unknown code.
Point DynamicFramePosition(int edge, Point pointer, int32_t screenWidth, int32_t screenHeight,
                           int32_t frameWidth, int32_t frameHeight);

}  // namespace FramePlacement
