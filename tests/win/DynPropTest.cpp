// The dynamic-view edges dialog inside the test process, clicked with real
// synthesized input: the strips toggle green and grey, the last edge that
// is on cannot be turned off, OK stores the four edges at once and the
// close box stores nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>

#include "config/SetupDynProp.h"
#include "resource.h"
#include "resources/config_ids.h"
#include "settings/Settings.h"
#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"
#include "tests/win/harness/MenuHarness.h"

using namespace lumidor_test;

namespace {

constexpr double kReactionMs = 5000;
constexpr uint32_t kGreen = 0x64C864;  // RGB(100, 200, 100)
constexpr uint32_t kGrey = 0x969696;   // RGB(150, 150, 150)
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;

struct Edges {
    int left, right, top, bottom;
};

// Writes the edges into the global settings before the dialog is created, so that each test opens
// the dialog on a state it chooses rather than on what an earlier test stored.
void StoreEdges(const Edges& e) {
    g_Settings.bDynamicViewLeft = e.left;
    g_Settings.bDynamicViewRight = e.right;
    g_Settings.bDynamicViewTop = e.top;
    g_Settings.bDynamicViewBottom = e.bottom;
}

// Reads the four stored flags back in the order of Edges, so a test can compare them with an array
// literal: from {1, 0, 0, 0}, toggling right, left and bottom and pressing OK gives {0, 1, 0, 1}.
std::array<int, 4> StoredEdges() {
    return {g_Settings.bDynamicViewLeft, g_Settings.bDynamicViewRight, g_Settings.bDynamicViewTop,
            g_Settings.bDynamicViewBottom};
}

// Indexed by side 0 to 3; Strip indexes it with CSetupDynProp's side values, and the loop in
// WithAllFourStoredOff indexes it with plain 0 to 3.
constexpr int kStripIds[] = {IDC_DYN_LEFT, IDC_DYN_RIGHT, IDC_DYN_TOP, IDC_DYN_BOTTOM};

class DynProp : public ::testing::Test {
protected:
    // A failed ASSERT inside this helper only returns from it, which is why every test wraps Open
    // in ASSERT_NO_FATAL_FAILURE; the window is brought to the front and messages are pumped for
    // 200 ms so that it is painted before any pixel is read.
    void Open(const Edges& edges) {
        StoreEdges(edges);
        ASSERT_TRUE(m_dialog.Create(IDD_DYN_PROP, nullptr)) << "cannot create dialog 163";
        m_dialog.ShowWindow(SW_SHOW);
        ::SetForegroundWindow(m_dialog.m_hWnd);
        PumpFor(200);
    }
    // Runs even when OK or the close box already ended the dialog; the pointer is parked at the
    // same fixed point after every test, so each test starts with it in one place.
    void TearDown() override {
        m_dialog.DestroyWindow();
        MovePointer(POINT{5, 1000});
    }

    HWND Strip(int side) const { return m_dialog.GetDlgItem(kStripIds[side]); }
    RECT StripOnScreen(int side) const {
        RECT r{};
        GetWindowRect(Strip(side), &r);
        return r;
    }
    // Captures the single pixel at the strip's centre in screen coordinates, so it reads what is
    // really drawn and needs the dialog visible and uncovered.
    uint32_t FaceColour(int side) const {
        const RECT r = StripOnScreen(side);
        const POINT c = Centre(r);
        return CaptureScreen(RECT{c.x, c.y, c.x + 1, c.y + 1}).At(0, 0);
    }
    // The strip's top-left pixel, where the bevel is drawn: white when raised, the shadow grey
    // when sunken.
    uint32_t CornerColour(int side) const {
        const RECT r = StripOnScreen(side);
        return CaptureScreen(RECT{r.left, r.top, r.left + 1, r.top + 1}).At(0, 0);
    }
    // A real synthesized click, not a message; the 150 ms pump lets the dialog handle it before
    // the next click or pixel read.
    void ClickStrip(int side) {
        ClickAt(Centre(StripOnScreen(side)), false);
        PumpFor(150);
    }
    // Pumps until the centre pixel has the colour; false once kReactionMs has passed without it.
    bool WaitForFace(int side, uint32_t colour) {
        return PumpUntil([&] { return FaceColour(side) == colour; }, kReactionMs);
    }

    CSetupDynProp m_dialog;
};

TEST_F(DynProp, ShowsTheStoredEdgesGreenAndGreyAndAnOnStripSunken) {
    ASSERT_NO_FATAL_FAILURE(Open({1, 0, 1, 0}));
    EXPECT_TRUE(WaitForFace(CSetupDynProp::SideLeft, kGreen));
    EXPECT_EQ(FaceColour(CSetupDynProp::SideTop), kGreen);
    EXPECT_EQ(FaceColour(CSetupDynProp::SideRight), kGrey);
    EXPECT_EQ(FaceColour(CSetupDynProp::SideBottom), kGrey);
    // Toggle mode with the state on: sunken without being pressed; off:
    // the raised bevel.
    EXPECT_EQ(CornerColour(CSetupDynProp::SideLeft), kShadow);
    EXPECT_EQ(CornerColour(CSetupDynProp::SideRight), kWhite);
}

TEST_F(DynProp, StripsToggleAndOkStoresAllFourAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Open({1, 0, 0, 0}));
    ClickStrip(CSetupDynProp::SideRight);
    EXPECT_TRUE(WaitForFace(CSetupDynProp::SideRight, kGreen));
    ClickStrip(CSetupDynProp::SideLeft);
    EXPECT_TRUE(WaitForFace(CSetupDynProp::SideLeft, kGrey));
    ClickStrip(CSetupDynProp::SideBottom);
    EXPECT_TRUE(WaitForFace(CSetupDynProp::SideBottom, kGreen));
    // Nothing stored before OK.
    EXPECT_EQ(StoredEdges(), (std::array<int, 4>{1, 0, 0, 0}));

    RECT ok{};
    GetWindowRect(m_dialog.GetDlgItem(IDOK), &ok);
    ClickAt(Centre(ok), false);
    EXPECT_TRUE(PumpUntil([&] { return !m_dialog.IsWindowVisible(); }, kReactionMs)) << "OK did not end the dialog";
    EXPECT_EQ(StoredEdges(), (std::array<int, 4>{0, 1, 0, 1}));
}

// With top the only edge on, the click must change nothing; the 300 ms pump gives a wrong toggle
// time to be painted, and the control's own state is checked too.
TEST_F(DynProp, TheLastEdgeThatIsOnCannotBeTurnedOff) {
    ASSERT_NO_FATAL_FAILURE(Open({0, 0, 1, 0}));
    ClickStrip(CSetupDynProp::SideTop);
    PumpFor(300);
    EXPECT_EQ(FaceColour(CSetupDynProp::SideTop), kGreen);
    EXPECT_EQ(m_dialog.Strip(CSetupDynProp::SideTop).m_nState, 1);
}

TEST_F(DynProp, WithAllFourStoredOffTheFirstClickTurnsOneOnForGood) {
    ASSERT_NO_FATAL_FAILURE(Open({0, 0, 0, 0}));
    // With nothing stored on, every strip starts grey.
    for (int side = 0; side < 4; ++side) EXPECT_EQ(FaceColour(side), kGrey) << side;
    ClickStrip(CSetupDynProp::SideBottom);
    EXPECT_TRUE(WaitForFace(CSetupDynProp::SideBottom, kGreen));
    // Bottom is now the only edge on, so this second click is refused.
    ClickStrip(CSetupDynProp::SideBottom);
    PumpFor(300);
    EXPECT_EQ(FaceColour(CSetupDynProp::SideBottom), kGreen) << "the only edge turned off";
}

TEST_F(DynProp, TheCloseBoxStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(Open({1, 1, 1, 1}));
    ClickStrip(CSetupDynProp::SideLeft);
    ClickStrip(CSetupDynProp::SideTop);
    EXPECT_TRUE(WaitForFace(CSetupDynProp::SideTop, kGrey));
    // Sends the close command the close box would send, without clicking the caption button.
    PostMessageW(m_dialog.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !m_dialog.IsWindowVisible(); }, kReactionMs));
    // Left and top were turned off on screen, yet all four flags stay as stored.
    EXPECT_EQ(StoredEdges(), (std::array<int, 4>{1, 1, 1, 1}));
}

}  // namespace
