/*
 * Pure arithmetic for the main window's frame, with no window calls and no state shared between
 * calls: every function takes the screen size and settings values as arguments and returns plain
 * values. DynamicEdgesFromSettings and ZoomFitInputFromSettings copy the settings fields the
 * others need, so FitZoomToScreen and DetectDynamicEdge never see SettingsRecord. The main window
 * calls ComputeEdgeMargins and FitZoomToScreen when the screen is measured, KeepOnScreen after
 * each move or resize, and DetectDynamicEdge then DynamicFramePosition on each dynamic-view tick.
 */
#include "app/FramePlacement.h"

#include "menu/PixelImage.h"
#include "settings/Settings.h"

namespace FramePlacement {

EdgeMargins ComputeEdgeMargins(int32_t screenWidth, int32_t screenHeight)
{
    // Truncated: a 1920 x 1080 screen gives 1920 * 0.09 = 172.8 -> 172 and 1080 * 0.09 = 97.2 ->
    // 97.
    return {static_cast<int32_t>(screenWidth * 0.09), static_cast<int32_t>(screenHeight * 0.09)};
}

DynamicEdges DynamicEdgesFromSettings(const SettingsRecord& settings)
{
    DynamicEdges e;
    e.left = settings.bDynamicViewLeft != 0;
    e.top = settings.bDynamicViewTop != 0;
    e.right = settings.bDynamicViewRight != 0;
    e.bottom = settings.bDynamicViewBottom != 0;
    return e;
}

int LayoutForViewMode(int viewMode)
{
    switch (viewMode) {
    case 1: return LayoutRow;
    case 2: return LayoutColumn;
    case 3: return LayoutTwoColumns;
    // The dynamic view starts as a row; DetectDynamicEdge later picks a column at the left and
    // right edges.
    case 4: return LayoutRow;
    default: return -1;
    }
}

ZoomFitInput ZoomFitInputFromSettings(const SettingsRecord& settings, int32_t pictureWidth,
                                      int32_t screenWidth, int32_t screenHeight)
{
    ZoomFitInput in;
    in.zoom = settings.Zoom;
    in.viewMode = settings.ViewMode;
    in.actionEnabled = settings.ActionEnabled;
    in.showConfigButton = settings.ShowConfigButton != 0;
    in.edges = DynamicEdgesFromSettings(settings);
    in.pictureWidth = pictureWidth;
    in.screenWidth = screenWidth;
    in.screenHeight = screenHeight;
    return in;
}

int FitZoomToScreen(const ZoomFitInput& in)
{
    if (in.viewMode == 0)
        return in.zoom;
    // n is the number of buttons: the configuration button if shown, plus each enabled action; the
    // button and 7 actions give 8.
    int64_t n = in.showConfigButton ? 1 : 0;
    for (int32_t enabled : in.actionEnabled)
        n += enabled != 0 ? 1 : 0;
    // Half of n rounded up, as the rows of two columns: n = 8 gives 4.5 -> 4, n = 7 gives 4.0 ->
    // 4.
    const int64_t rows = static_cast<int64_t>(static_cast<double>(n) * 0.5 + 0.5);
    const bool sideEdge = in.edges.left || in.edges.right;
    const bool endEdge = in.edges.top || in.edges.bottom;

    // Steps are tried from the setting downward, so the first that fits is the largest.
    for (int z = in.zoom; z >= 1; --z) {
        const auto b = static_cast<int64_t>(in.pictureWidth / ZoomDivisor(z) + 3.0);
        // One length for a single row or column of n buttons, one for two columns of rows buttons
        // each; e.g. b = 35 and n = 8 give len1 = 290.
        const int64_t len1 = b * n + 10;
        const int64_t len2 = b * rows + 10;
        bool fits = false;
        switch (in.viewMode) {
        case 1: fits = len1 < in.screenWidth; break;
        case 2: fits = len1 < in.screenHeight; break;
        case 3: fits = len2 < in.screenHeight; break;
        case 4:
            // With both kinds of edge enabled the frame may open as a column or as a row, so it
            // must fit both screen sides.
            if (sideEdge && endEdge)
                fits = len1 < in.screenHeight && len1 < in.screenWidth;
            else if (sideEdge)
                fits = len1 < in.screenHeight;
            else if (endEdge)
                fits = len1 < in.screenWidth;
            break;
        default: break;
        }
        if (fits)
            return z;
    }
    // No step fits: the setting is kept even though the menu overruns the screen.
    return in.zoom;
}

KeepOnScreenResult KeepOnScreen(const Rect& window, int32_t screenWidth, int32_t screenHeight)
{
    // Sizes are taken in 64 bits so that the differences and the sums below cannot overflow int32.
    const int64_t w = static_cast<int64_t>(window.right) - window.left;
    const int64_t h = static_cast<int64_t>(window.bottom) - window.top;
    int64_t left = window.left;
    int64_t top = window.top;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    // Left is raised to 0 before being pulled back, so a frame wider than the screen ends at a
    // negative left: 2000 wide on 1920 gives -80. A frame 100 wide at 1850 gives 1820.
    if (left + w > screenWidth)
        left = screenWidth - w;
    if (top + h > screenHeight)
        top = screenHeight - h;
    KeepOnScreenResult r;
    r.left = static_cast<int32_t>(left);
    r.top = static_cast<int32_t>(top);
    // Compared after the casts, so moved is false whenever the frame is already on the screen.
    r.moved = r.left != window.left || r.top != window.top;
    return r;
}

DynamicEdgeHit DetectDynamicEdge(Point p, int32_t screenWidth, int32_t screenHeight,
                                 EdgeMargins m, DynamicEdges enabled)
{
    // Strict on both sides: with margin 97 on a height of 1080, only y from 98 to 982 counts.
    const bool inSideRange = m.y < p.y && p.y < screenHeight - m.y;
    const bool inEndRange = m.x < p.x && p.x < screenWidth - m.x;
    // The pointer must sit on the outermost pixel, x == 0 here or screenWidth - 1 below, which
    // happens when it is pushed against the edge.
    if (enabled.left && p.x == 0 && inSideRange)
        return {DynamicEdgeLeft, LayoutColumn};
    if (enabled.right && p.x == screenWidth - 1 && inSideRange)
        return {DynamicEdgeRight, LayoutColumn};
    if (enabled.top && p.y == 0 && inEndRange)
        return {DynamicEdgeTop, LayoutRow};
    if (enabled.bottom && p.y == screenHeight - 1 && inEndRange)
        return {DynamicEdgeBottom, LayoutRow};
    return {};
}

Point DynamicFramePosition(int edge, Point p, int32_t screenWidth, int32_t screenHeight,
                           int32_t frameWidth, int32_t frameHeight)
{
    // Integer division rounds the halves toward zero.
    switch (edge) {
    // A frame 301 high at y = 500 gets top 500 - 150 = 350; the result may be off the screen near
    // an end.
    case DynamicEdgeLeft: return {0, p.y - frameHeight / 2};
    case DynamicEdgeRight: return {screenWidth - frameWidth, p.y - frameHeight / 2};
    case DynamicEdgeTop: return {p.x - frameWidth / 2, 0};
    case DynamicEdgeBottom: return {p.x - frameWidth / 2, screenHeight - frameHeight};
    default: return p;
    }
}

}  // namespace FramePlacement
