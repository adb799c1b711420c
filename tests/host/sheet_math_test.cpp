// The configuration sheet's arithmetic: rescaling to the page font, the
// wide scroll bars of the general page, the exclusive after-action boxes
// and the rings of the colour buttons' 3-D frame.
#include <gtest/gtest.h>

#include "config/SheetMath.h"

namespace {

using namespace SheetMath;

// "MS Shell Dlg" 8 (6 x 13 with leading) to "MS Sans Serif" 10 (7 x 16).
constexpr FontScale kLarger{6, 13, 7, 16};
constexpr FontScale kSmaller{7, 16, 6, 13};

TEST(RescaleToFont, TheWindowKeepsItsCentreAndItsFrame) {
    // Client 300 x 200 inside a frame 8 wider and 27 higher.
    const Rect window{100, 100, 408, 327};
    const Rect client{0, 0, 300, 200};
    const Rect grown = RescaleWindow(kLarger, window, client);
    // 300 * 7 / 6 = 350; 200 * 16 / 13 = 246 (rounded toward zero).
    EXPECT_EQ(grown, (Rect{75, 77, 75 + 350 + 8, 77 + 246 + 27}));
    EXPECT_EQ((grown.left + grown.right) / 2, (window.left + window.right) / 2);

    const Rect shrunk = RescaleWindow(kSmaller, window, client);
    // 300 * 6 / 7 = 257; 200 * 13 / 16 = 162; the window moves right and down.
    EXPECT_EQ(shrunk, (Rect{121, 119, 121 + 257 + 8, 119 + 162 + 27}));
}

TEST(RescaleToFont, ChildrenScaleEdgeByEdgeAndPicturesOnlyMove) {
    struct Case {
        const char* name;
        Rect child;
        std::optional<Size> kept;
        Rect expected;
    };
    const Case cases[] = {
        // 10 * 7 / 6 = 11, 20 * 16 / 13 = 24, 110 * 7 / 6 = 128, 45 * 16 / 13 = 55.
        {"check box", {10, 20, 110, 45}, std::nullopt, {11, 24, 128, 55}},
        // A combo box is passed with the bottom of its dropped-down list:
        // the list grows with the font like every other height.
        {"combo box with its list", {10, 20, 110, 220}, std::nullopt, {11, 24, 128, 270}},
        // An icon static keeps its 32 x 32 pixels and only moves.
        {"icon static", {102, 204, 134, 236}, Size{32, 32}, {119, 251, 151, 283}},
        {"at the origin", {0, 0, 6, 13}, std::nullopt, {0, 0, 7, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RescaleChild(kLarger, c.child, c.kept), c.expected) << c.name;
    }
}

TEST(GeneralPageBars, StoredValuesGiveTheseBarPositionsAndTexts) {
    struct Case {
        int dwellMs;
        int position;
        const wchar_t* text;
    };
    const Case cases[] = {
        {5000, 1, L"5.0 s"},
        {100, 50, L"0.1 s"},
        {1500, 36, L"1.5 s"},
        // Off the 100 ms grid: shown as it is, the bar in between.
        {1550, 35, L"1.6 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DwellBarPosition(c.dwellMs), c.position) << c.dwellMs;
        EXPECT_EQ(DwellText(c.dwellMs, L"s"), c.text) << c.dwellMs;
    }
    EXPECT_EQ(DwellTimeAt(1), 5000);
    EXPECT_EQ(DwellTimeAt(50), 100);

    EXPECT_EQ(ToleranceBarPosition(30), 0);
    EXPECT_EQ(ToleranceBarPosition(0), 30);
    EXPECT_EQ(ToleranceAt(0), 30);
    EXPECT_EQ(ToleranceAt(30), 0);
    // 31 is beyond the bar's top: the bar sits at its top, the text keeps 31.
    EXPECT_EQ(ClampToBar(kToleranceBar, ToleranceBarPosition(31)), 0);
    EXPECT_EQ(ToleranceText(31, L"Pixel"), L"31 Pixel");
}

TEST(GeneralPageBars, EachRequestMovesTheBarWithinItsRange) {
    struct Case {
        const char* name;
        ScrollState bar;
        int request;
        int thumb;
        int position;
    };
    ScrollState dwell = kDwellBar;
    const auto at = [&](int position) {
        ScrollState s = dwell;
        s.position = position;
        return s;
    };
    const Case cases[] = {
        {"line up", at(20), ScrollLineUp, 0, 19},
        {"line up at the top", at(1), ScrollLineUp, 0, 1},
        {"line down", at(20), ScrollLineDown, 0, 21},
        {"line down at the bottom", at(50), ScrollLineDown, 0, 50},
        {"page up", at(20), ScrollPageUp, 0, 18},
        {"page up near the top", at(2), ScrollPageUp, 0, 1},
        {"page down near the bottom", at(49), ScrollPageDown, 0, 50},
        {"thumb position", at(20), ScrollThumbPosition, 7, 7},
        {"thumb track", at(20), ScrollThumbTrack, 44, 44},
        {"top", at(20), ScrollTop, 0, 1},
        {"bottom", at(20), ScrollBottom, 0, 50},
        {"end of scroll", at(20), ScrollEnd, 0, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewScrollPosition(c.bar, c.request, c.thumb), c.position) << c.name;
    }
}

TEST(GeneralPageBars, TheFirstMoveSnapsAnOffGridDwellTimeToTheGrid) {
    ScrollState bar = kDwellBar;
    bar.position = DwellBarPosition(1550);
    EXPECT_EQ(ScrollValue(bar, NewScrollPosition(bar, ScrollLineDown, 0)) * 100, 1500);
    EXPECT_EQ(ScrollValue(bar, NewScrollPosition(bar, ScrollLineUp, 0)) * 100, 1700);
    // Even the end of a scroll that did not move shows the grid value.
    EXPECT_EQ(ScrollValue(bar, NewScrollPosition(bar, ScrollEnd, 0)) * 100, 1600);
}

TEST(ToleranceSquare, IsCentredOnThePointersTipAndEmptyAtZero) {
    EXPECT_EQ(ToleranceSquare(Point{100, 200}, 12), (Rect{88, 188, 112, 212}));
    EXPECT_TRUE(ToleranceSquare(Point{100, 200}, 0).IsEmpty());
}

TEST(AfterActionBoxes, ATickedBoxClearsTheOtherTwoAndClearingChangesNothingElse) {
    struct Case {
        const char* name;
        AfterActionBoxes before;  // after the click: all-to-left, all-off, double-to-left
        AfterAction changed;
        AfterActionBoxes after;
    };
    const Case cases[] = {
        {"all off ticked clears both others", {true, true, true}, AfterAllOff, {false, true, false}},
        {"double to left ticked afterwards", {false, true, true}, AfterDoubleToLeft, {false, false, true}},
        {"all to left ticked", {true, false, true}, AfterAllToLeft, {true, false, false}},
        {"clearing leaves the others", {true, false, true}, AfterAllOff, {true, false, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExcludeAfterActions(c.before, c.changed), c.after) << c.name;
    }
}

TEST(FrameRings, WidthOneUsesPlainWhiteAndGrey) {
    const uint32_t white = Rgb(255, 255, 255);
    const uint32_t grey = Rgb(128, 128, 128);
    EXPECT_EQ(FrameRings(1), (std::vector<FrameRing>{{white, grey}}));
    EXPECT_EQ(FrameRings(-1), (std::vector<FrameRing>{{grey, white}}));
    EXPECT_TRUE(FrameRings(0).empty());
}

TEST(FrameRings, WiderFramesDarkenInwardAndASunkenOneEndsInNearBlack) {
    const auto grey = [](int level) { return PaletteRgb(level, level, level); };
    // Ring i: dark 255 / (i + 2), light 192 + 63 / (i + 1).
    const std::vector<FrameRing> raised4{
        {grey(255), grey(127)}, {grey(223), grey(85)}, {grey(213), grey(63)}, {grey(207), grey(51)}};
    EXPECT_EQ(FrameRings(4), raised4);
    EXPECT_EQ(FrameRings(2), (std::vector<FrameRing>(raised4.begin(), raised4.begin() + 2)));

    const std::vector<FrameRing> sunken3{{grey(127), grey(255)}, {grey(85), grey(223)}, {grey(63), Rgb(1, 1, 1)}};
    EXPECT_EQ(FrameRings(-3), sunken3);
    EXPECT_EQ(FrameRings(-2), (std::vector<FrameRing>{{grey(127), grey(255)}, {grey(85), Rgb(1, 1, 1)}}));
    // The palette-relative flag is the top byte 2.
    EXPECT_EQ(grey(127) >> 24, 2u);
}

}  // namespace
