/*
 * Checks the appearance rules through round trips and case tables: the zoom bar is the mirror
 * image of the zoom, scroll requests move only within the bar's positions, the last shown action
 * cannot be hidden, and a sample rectangle is centred in its frame.
 */
#include <gtest/gtest.h>

#include <array>

#include "config/AppearanceRules.h"

namespace {

using namespace appearance;

TEST(AppearanceRules, ZoomBarRunsFromSevenAtTheTopToOneAtTheBottom) {
    EXPECT_EQ(kZoomBarLimit, 7);
    // Going from zoom to bar position and back must give each zoom from 1 to 7 unchanged, although
    // position 1 is zoom 7 and position 7 is zoom 1.
    for (int zoom = 1; zoom <= 7; ++zoom) {
        EXPECT_EQ(ZoomFromBarPosition(BarPositionForZoom(zoom)), zoom);
    }
    EXPECT_EQ(BarPositionForZoom(7), 1);
    EXPECT_EQ(BarPositionForZoom(1), 7);
}

TEST(AppearanceRules, ZoomBarRequestsMoveWithinItsPositions) {
    // Each case gives a scroll request, the starting bar position, a thumb value (nonzero only in
    // the two thumb cases) and the zoom expected after the move.
    struct Case {
        const char* what;
        int request, position, thumb, zoom;
    };
    // The expected zooms follow zoom = 8 − position: page up from position 5 reaches 3, which is
    // zoom 5; page up from position 2 stops at 1, which is zoom 7; thumb track to 2 gives zoom 6.
    const Case cases[] = {
        {"line up from zoom 4", ScrollLineUp, 4, 0, 5},
        {"line up at the top stays", ScrollLineUp, 1, 0, 7},
        {"line down from zoom 4", ScrollLineDown, 4, 0, 3},
        {"line down at the bottom stays", ScrollLineDown, 7, 0, 1},
        {"page up by two", ScrollPageUp, 5, 0, 5},
        {"page up stops at the top", ScrollPageUp, 2, 0, 7},
        {"page down by two", ScrollPageDown, 3, 0, 3},
        {"page down stops at the bottom", ScrollPageDown, 6, 0, 1},
        {"thumb track", ScrollThumbTrack, 4, 2, 6},
        {"thumb position", ScrollThumbPosition, 4, 6, 2},
        {"top", ScrollTop, 5, 0, 7},
        {"bottom", ScrollBottom, 2, 0, 1},
        {"end of scroll changes nothing", ScrollEnd, 3, 0, 5},
    };
    for (const Case& c : cases) {
        const int next = NextScrollPosition(c.request, c.position, kZoomBarMin, kZoomBarLimit, kZoomBarPage, c.thumb);
        EXPECT_EQ(ZoomFromBarPosition(next), c.zoom) << c.what;
    }
}

TEST(AppearanceRules, TheLastActionShownCannotBeCleared) {
    // OnActionCheck changes the entry itself and reports Shown, Hidden or Refused; a refusal
    // leaves the entry at 1.
    std::array<int, 10> shown{};
    shown[3] = 1;
    EXPECT_EQ(OnActionCheck(shown, 3, false), ActionCheck::Refused);
    EXPECT_EQ(shown[3], 1);

    EXPECT_EQ(OnActionCheck(shown, 7, true), ActionCheck::Shown);
    EXPECT_EQ(shown[7], 1);
    // With two shown, one may go; then the other is the last.
    EXPECT_EQ(OnActionCheck(shown, 3, false), ActionCheck::Hidden);
    EXPECT_EQ(shown[3], 0);
    EXPECT_EQ(OnActionCheck(shown, 7, false), ActionCheck::Refused);
    EXPECT_EQ(shown[7], 1);

    // With all ten shown, clearing 0 to 8 in turn succeeds and leaves only 9, which is then
    // refused.
    std::array<int, 10> all{};
    all.fill(1);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(OnActionCheck(all, k, false), ActionCheck::Hidden) << k;
    EXPECT_EQ(OnActionCheck(all, 9, false), ActionCheck::Refused);
    EXPECT_EQ(all[9], 1);
}

TEST(AppearanceRules, ZoomSampleIsCentredInItsFrame) {
    const Rect frame{208, 160, 272, 224};  // 64 × 64
    // The frame's centre is (240, 192); each side starts at the centre minus half the sample size
    // and ends one size further on, so 20 × 20 gives 240 − 10 = 230 to 250, and 100 wide gives 190
    // to 290.
    EXPECT_EQ(CentreInFrame(frame, 20, 20), (Rect{230, 182, 250, 202}));
    // Odd sizes: the halves are rounded down by the shift.
    EXPECT_EQ(CentreInFrame(frame, 21, 15), (Rect{230, 185, 251, 200}));
    // A sample larger than the frame spills over evenly.
    EXPECT_EQ(CentreInFrame(frame, 100, 80), (Rect{190, 152, 290, 232}));
}

}  // namespace
