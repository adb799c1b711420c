#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app/FramePlacement.h"
#include "settings/Settings.h"

namespace {

using namespace FramePlacement;

TEST(EdgeMarginsTest, NinePercentOfEachSideTruncated)
{
    const struct {
        int32_t width, height;
        EdgeMargins margins;
    } cases[] = {
        {1920, 1080, {172, 97}},  // 172.8, 97.2
        {1024, 768, {92, 69}},    // 92.16, 69.12
        {800, 600, {72, 54}},     // exactly 72 and 54
        {1366, 768, {122, 69}},   // 122.94
        {11, 12, {0, 1}},         // 0.99, 1.08
        {0, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeEdgeMargins(c.width, c.height), c.margins) << c.width << " x " << c.height;
}

TEST(LayoutForViewModeTest, RowColumnTwoColumnsAndTheDynamicRow)
{
    EXPECT_EQ(LayoutForViewMode(1), LayoutRow);
    EXPECT_EQ(LayoutForViewMode(2), LayoutColumn);
    EXPECT_EQ(LayoutForViewMode(3), LayoutTwoColumns);
    EXPECT_EQ(LayoutForViewMode(4), LayoutRow);
    EXPECT_EQ(LayoutForViewMode(0), -1);
    EXPECT_EQ(LayoutForViewMode(5), -1);
    EXPECT_EQ(LayoutForViewMode(-1), -1);
}

constexpr DynamicEdges kNoEdges{};
constexpr DynamicEdges kLeft{true, false, false, false};
constexpr DynamicEdges kTop{false, true, false, false};
constexpr DynamicEdges kRight{false, false, true, false};
constexpr DynamicEdges kBottom{false, false, false, true};
constexpr DynamicEdges kLeftTop{true, true, false, false};
constexpr DynamicEdges kRightBottom{false, false, true, true};

struct ZoomCase {
    std::string name;
    int zoom;
    int viewMode;
    DynamicEdges edges;
    int32_t screenWidth;
    int32_t screenHeight;
    int expected;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

// The default buttons (six actions and SETUP: n = 7, rows = 4) with 120
// pixel pictures. Button size b = trunc(120 / divisor + 3) per step 7..1:
// 123, 83, 63, 51, 43, 37, 33; one line len1 = 7 b + 10: 871, 591, 451,
// 367, 311, 269, 241; two columns len2 = 4 b + 10: 502, 342, 262, ...
ZoomFitInput DefaultMenu(const ZoomCase& c)
{
    ZoomFitInput in;
    in.zoom = c.zoom;
    in.viewMode = c.viewMode;
    in.actionEnabled = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    in.showConfigButton = true;
    in.edges = c.edges;
    in.pictureWidth = 120;
    in.screenWidth = c.screenWidth;
    in.screenHeight = c.screenHeight;
    return in;
}

class FitZoomToScreenTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(FitZoomToScreenTest, LargestStepNotAboveZoomThatFits)
{
    const ZoomCase& c = GetParam();
    EXPECT_EQ(FitZoomToScreen(DefaultMenu(c)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitZoomToScreenTest,
    ::testing::Values(
        // View mode 0: no menu, no fitting, even on a tiny screen.
        ZoomCase{"NoMenu", 7, 0, kLeftTop, 100, 100, 7},
        // Row along the width, column along the height.
        ZoomCase{"RowFitsWidth", 7, 1, kNoEdges, 1024, 768, 7},
        ZoomCase{"RowTooWide", 7, 1, kNoEdges, 800, 1200, 6},
        ZoomCase{"ColumnTooTall", 7, 2, kNoEdges, 1024, 768, 6},
        // Strictly shorter than the screen: 591 on 591 does not fit.
        ZoomCase{"ColumnExactlyScreenHeight", 7, 2, kNoEdges, 1024, 591, 5},
        ZoomCase{"ColumnOnePixelSpare", 7, 2, kNoEdges, 1024, 592, 6},
        // Two columns: 4 rows for 7 buttons (rounded up), 4 * 123 + 10 = 502.
        ZoomCase{"TwoColumnsFit", 7, 3, kNoEdges, 640, 503, 7},
        ZoomCase{"TwoColumnsOddCountRoundsUp", 7, 3, kNoEdges, 640, 502, 6},
        // Never above Zoom, even where a larger step would fit.
        ZoomCase{"NeverAboveZoom", 5, 1, kNoEdges, 4000, 4000, 5},
        ZoomCase{"SmallScreenSmallerStep", 5, 2, kNoEdges, 640, 300, 2},
        ZoomCase{"SmallestStep", 7, 1, kNoEdges, 242, 242, 1},
        // Nothing fits: Zoom stays.
        ZoomCase{"NothingFitsKeepsZoom", 7, 2, kNoEdges, 1024, 241, 7},
        // Dynamic view: side edges lay a column along the height, end edges
        // a row along the width, both kinds need both.
        ZoomCase{"DynamicLeftOnWideScreen", 7, 4, kLeft, 1024, 600, 6},
        ZoomCase{"DynamicRightOnWideScreen", 7, 4, kRight, 1024, 600, 6},
        ZoomCase{"DynamicTopOnWideScreen", 7, 4, kTop, 1024, 600, 7},
        ZoomCase{"DynamicBottomOnWideScreen", 7, 4, kBottom, 1024, 600, 7},
        ZoomCase{"DynamicLeftTopOnWideScreen", 7, 4, kLeftTop, 1024, 600, 6},
        ZoomCase{"DynamicLeftOnTallScreen", 7, 4, kLeft, 600, 1024, 7},
        ZoomCase{"DynamicTopOnTallScreen", 7, 4, kTop, 600, 1024, 6},
        ZoomCase{"DynamicRightBottomOnTallScreen", 7, 4, kRightBottom, 600, 1024, 6},
        ZoomCase{"DynamicBothKindsSmallScreen", 7, 4, kLeftTop, 400, 300, 2},
        // No edge enabled never fits, however large the screen.
        ZoomCase{"DynamicNoEdgeNeverFits", 7, 4, kNoEdges, 8000, 8000, 7},
        ZoomCase{"DynamicNoEdgeLowZoom", 3, 4, kNoEdges, 100, 100, 3},
        ZoomCase{"UnknownViewModeNeverFits", 7, 5, kLeftTop, 8000, 8000, 7}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return info.param.name; });

TEST(FitZoomToScreenTest, CountsTheEnabledButtonsAndTheirPictureWidth)
{
    ZoomFitInput in;
    in.zoom = 7;
    in.viewMode = 2;
    in.pictureWidth = 120;
    in.screenWidth = 1024;
    in.screenHeight = 500;
    // Any nonzero flag counts: 3 buttons, 3 * 123 + 10 = 379.
    in.actionEnabled = {1, 0, -1, 0, 0, 0, 0, 0, 0, 7};
    in.showConfigButton = false;
    EXPECT_EQ(FitZoomToScreen(in), 7);
    // All ten and SETUP: 11 b + 10 < 500 first at b = 43 (step 3: 483).
    in.actionEnabled.fill(1);
    in.showConfigButton = true;
    EXPECT_EQ(FitZoomToScreen(in), 3);
    // Smaller pictures fit at a larger step: S = 48 gives b = 51 at step 7
    // (571, too long) and b = 48 / 1.5 + 3 = 35 at step 6 (395).
    in.pictureWidth = 48;
    EXPECT_EQ(FitZoomToScreen(in), 6);
}

TEST(FitZoomToScreenTest, InputFromTheSettingsRecord)
{
    SettingsRecord s;
    s.Zoom = 7;
    s.ViewMode = 4;
    s.bDynamicViewLeft = 0;
    s.bDynamicViewTop = 0;
    s.bDynamicViewRight = 1;
    s.bDynamicViewBottom = 0;
    // Right edge only: the column of 7 buttons along a height of 600.
    EXPECT_EQ(FitZoomToScreen(ZoomFitInputFromSettings(s, 120, 1024, 600)), 6);
    s.bDynamicViewRight = 0;
    s.bDynamicViewBottom = 1;
    EXPECT_EQ(FitZoomToScreen(ZoomFitInputFromSettings(s, 120, 1024, 600)), 7);
    s.ShowConfigButton = 0;
    s.ActionEnabled.fill(0);
    s.ActionEnabled[0] = 1;
    s.ViewMode = 2;
    // One button: 133 < 200.
    EXPECT_EQ(FitZoomToScreen(ZoomFitInputFromSettings(s, 120, 200, 200)), 7);
}

TEST(KeepOnScreenTest, PushesTheFrameBackOntoTheScreen)
{
    const struct {
        const char* what;
        Rect window;
        KeepOnScreenResult expected;
    } cases[] = {
        {"inside", {100, 50, 144, 300}, {100, 50, false}},
        {"touching every edge", {0, 0, 1024, 768}, {0, 0, false}},
        {"against the right and bottom edges", {980, 518, 1024, 768}, {980, 518, false}},
        {"off the left", {-10, 50, 34, 300}, {0, 50, true}},
        {"off the top", {100, -300, 144, -50}, {100, 0, true}},
        {"off the right", {1000, 50, 1044, 300}, {980, 50, true}},
        {"off the bottom", {100, 700, 144, 950}, {100, 518, true}},
        {"off the top left corner", {-50, -60, -6, 190}, {0, 0, true}},
        {"off the bottom right corner", {5000, 4000, 5044, 4250}, {980, 518, true}},
        // Wider than the screen: its right edge ends on the screen's.
        {"wider than the screen", {0, 50, 1100, 100}, {-76, 50, true}},
        // ... and stays there, so that its own move does not move it again.
        {"wider than the screen, already pulled back", {-76, 50, 1024, 100}, {-76, 50, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreen(c.window, 1024, 768), c.expected) << c.what;
}

TEST(DynamicEdgeTest, EachEdgeOutsideTheNinePercentZones)
{
    // 1920 x 1080: margins 172 and 97. Side edges open for 97 < y < 983,
    // end edges for 172 < x < 1748.
    const EdgeMargins m = ComputeEdgeMargins(1920, 1080);
    const DynamicEdges all{true, true, true, true};
    const struct {
        Point p;
        DynamicEdges enabled;
        DynamicEdgeHit hit;
    } cases[] = {
        {{0, 540}, all, {DynamicEdgeLeft, LayoutColumn}},
        {{1919, 540}, all, {DynamicEdgeRight, LayoutColumn}},
        {{960, 0}, all, {DynamicEdgeTop, LayoutRow}},
        {{960, 1079}, all, {DynamicEdgeBottom, LayoutRow}},
        // Exactly on a margin: nothing; one pixel inside: open.
        {{0, 97}, all, {}},
        {{0, 98}, all, {DynamicEdgeLeft, LayoutColumn}},
        {{0, 983}, all, {}},
        {{0, 982}, all, {DynamicEdgeLeft, LayoutColumn}},
        {{1919, 97}, all, {}},
        {{1919, 983}, all, {}},
        {{172, 0}, all, {}},
        {{173, 0}, all, {DynamicEdgeTop, LayoutRow}},
        {{1748, 0}, all, {}},
        {{1747, 0}, all, {DynamicEdgeTop, LayoutRow}},
        {{172, 1079}, all, {}},
        {{1748, 1079}, all, {}},
        // One pixel away from the edge, off the screen, the corners.
        {{1, 540}, all, {}},
        {{1918, 540}, all, {}},
        {{960, 1}, all, {}},
        {{960, 1078}, all, {}},
        {{-1, 540}, all, {}},
        {{960, 1080}, all, {}},
        {{0, 0}, all, {}},
        {{1919, 1079}, all, {}},
        // Disabled edges stay closed; the defaults leave out the bottom.
        {{0, 540}, kTop, {}},
        {{960, 0}, kLeft, {}},
        {{960, 1079}, {true, true, true, false}, {}},
        {{1919, 540}, kRight, {DynamicEdgeRight, LayoutColumn}},
    };
    for (const auto& c : cases) {
        const DynamicEdgeHit hit = DetectDynamicEdge(c.p, 1920, 1080, m, c.enabled);
        EXPECT_EQ(hit, c.hit) << "pointer " << c.p.x << ", " << c.p.y;
    }
}

TEST(DynamicEdgeTest, CornerMatchingTwoEdgesTakesThemInOrder)
{
    // Without dead zones (margins 0, as before start-up computes them) the
    // strict ranges still exclude row and column 0, but the bottom-right
    // corner lies in both the right edge's and the bottom edge's range.
    const EdgeMargins none{0, 0};
    const DynamicEdges all{true, true, true, true};
    EXPECT_EQ(DetectDynamicEdge({1919, 1079}, 1920, 1080, none, all), (DynamicEdgeHit{DynamicEdgeRight, LayoutColumn}));
    EXPECT_EQ(DetectDynamicEdge({1919, 1079}, 1920, 1080, none, kBottom),
              (DynamicEdgeHit{DynamicEdgeBottom, LayoutRow}));
    EXPECT_EQ(DetectDynamicEdge({0, 1079}, 1920, 1080, none, all), (DynamicEdgeHit{DynamicEdgeLeft, LayoutColumn}));
    EXPECT_EQ(DetectDynamicEdge({1919, 0}, 1920, 1080, none, all), (DynamicEdgeHit{DynamicEdgeTop, LayoutRow}));
    EXPECT_EQ(DetectDynamicEdge({0, 0}, 1920, 1080, none, all), DynamicEdgeHit{});
    // A screen one pixel wide puts the pointer on the left and the right
    // edge at once: left is tested first.
    EXPECT_EQ(DetectDynamicEdge({0, 5}, 1, 10, none, all), (DynamicEdgeHit{DynamicEdgeLeft, LayoutColumn}));
    EXPECT_EQ(DetectDynamicEdge({0, 5}, 1, 10, none, kRight), (DynamicEdgeHit{DynamicEdgeRight, LayoutColumn}));
}

TEST(DynamicEdgeTest, FrameLiesAgainstTheEdgeCentredOnThePointer)
{
    // A column frame of 44 x 251 and a row frame of 251 x 44 on 1920 x 1080;
    // 251 / 2 = 125.
    EXPECT_EQ(DynamicFramePosition(DynamicEdgeLeft, {0, 540}, 1920, 1080, 44, 251), (Point{0, 415}));
    EXPECT_EQ(DynamicFramePosition(DynamicEdgeRight, {1919, 540}, 1920, 1080, 44, 251), (Point{1876, 415}));
    EXPECT_EQ(DynamicFramePosition(DynamicEdgeTop, {960, 0}, 1920, 1080, 251, 44), (Point{835, 0}));
    EXPECT_EQ(DynamicFramePosition(DynamicEdgeBottom, {960, 1079}, 1920, 1080, 251, 44), (Point{835, 1036}));
    // Near the end of an edge the frame may start off the screen; keeping it
    // on the screen is the move handler's job.
    EXPECT_EQ(DynamicFramePosition(DynamicEdgeLeft, {0, 98}, 1920, 1080, 44, 251), (Point{0, -27}));
    EXPECT_EQ(DynamicFramePosition(DynamicEdgeNone, {3, 4}, 1920, 1080, 44, 251), (Point{3, 4}));
}

}  // namespace
