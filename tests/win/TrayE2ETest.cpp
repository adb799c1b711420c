// The tray icon of the real Lumidor.exe under Wine, which shows icons in
// its stand-alone "Wine System Tray" window at the top left of the screen:
// the icon's artwork on the screen, left and right clicks on it by SendInput
// at its place, the tray menu with its grayed items, the icon coming back
// with "TaskbarCreated", and the companion variants.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/win/harness/Harness.h"
#include "tests/win/harness/InstanceHarness.h"

using namespace lumidor_test;

namespace {

constexpr wchar_t kQuitQuestion[] = L"Lumidor beenden?";
constexpr double kReactionMs = 5000;
// How long something that should not happen is waited for.
constexpr double kNothingMs = 700;

// Colours of the icon artwork: the tile is blue in the normal program and
// green in the companion variants; the dwell ring is yellow in both.
bool BlueTile(unsigned c) {
    return Blue(c) > Red(c) + 60 && Blue(c) > Green(c) + 20;
}
bool GreenTile(unsigned c) {
    return Green(c) > Red(c) + 40 && Green(c) > Blue(c) + 20;
}
bool YellowRing(unsigned c) {
    return Red(c) > 200 && Green(c) > 160 && Blue(c) < 120;
}
// Menu text: black when the item can be chosen, gray when it is grayed.
bool DarkText(unsigned c) {
    return Red(c) < 64 && Green(c) < 64 && Blue(c) < 64;
}
bool GrayText(unsigned c) {
    return Red(c) >= 96 && Red(c) <= 176 && Red(c) == Green(c) && Green(c) == Blue(c);
}

struct IconColours {
    int blue = 0;
    int green = 0;
    int yellow = 0;
};

std::ostream& operator<<(std::ostream& os, const IconColours& c) {
    return os << "blue " << c.blue << ", green " << c.green << ", yellow " << c.yellow << " pixels";
}

IconColours ColoursOf(const RECT& icon) {
    const ScreenCapture shot(icon);
    const RECT all{0, 0, shot.Width(), shot.Height()};
    return {shot.Count(all, BlueTile), shot.Count(all, GreenTile), shot.Count(all, YellowRing)};
}

// The colours once the tray has drawn a tile there, or after the time-out.
IconColours ColoursWhenDrawn(const RECT& icon) {
    IconColours colours;
    PumpUntil(
        [&] {
            colours = ColoursOf(icon);
            return colours.blue + colours.green >= 60;
        },
        kReactionMs);
    return colours;
}

// Text pixels of the two items of the tray menu, upper and lower half of
// its client area, a few pixels away from its edges.
struct MenuText {
    int dark[2] = {0, 0};
    int gray[2] = {0, 0};
};

std::ostream& operator<<(std::ostream& os, const MenuText& t) {
    return os << "item 1: " << t.dark[0] << " dark, " << t.gray[0] << " gray; item 2: " << t.dark[1] << " dark, "
              << t.gray[1] << " gray pixels";
}

RECT ScreenClientRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

MenuText ReadMenuText(HWND menu) {
    const ScreenCapture shot(ScreenClientRect(menu));
    const int half = shot.Height() / 2;
    MenuText text;
    for (int item = 0; item < 2; ++item) {
        const RECT part{4, item * half + 2, shot.Width() - 4, (item + 1) * half - 2};
        text.dark[item] = shot.Count(part, DarkText);
        text.gray[item] = shot.Count(part, GrayText);
    }
    return text;
}

// The text once the menu has drawn both items, or after the time-out.
MenuText MenuTextWhenDrawn(HWND menu) {
    MenuText text;
    PumpUntil(
        [&] {
            text = ReadMenuText(menu);
            return text.dark[0] + text.gray[0] > 10 && text.dark[1] + text.gray[1] > 10;
        },
        kReactionMs);
    return text;
}

// Centre of the menu's item 0 or 1.
POINT MenuItemCentre(HWND menu, int item) {
    const RECT r = ScreenClientRect(menu);
    const int height = r.bottom - r.top;
    return {(r.left + r.right) / 2, r.top + height * (2 * item + 1) / 4};
}

class Tray : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_lumidor.Pid() && FindPopupMenu(m_lumidor.Pid())) CloseMenu(m_lumidor.Pid());
        m_lumidor.Stop();
        ReleaseHeldButtons();
    }

    void StartLumidor(const std::wstring& arguments) {
        ASSERT_TRUE(LumidorMainWindows().empty()) << "a Lumidor from elsewhere is running";
        RemoveSettingsFiles();
        std::string error;
        ASSERT_TRUE(m_lumidor.Launch(arguments, &error)) << error;
        ASSERT_TRUE(m_lumidor.WaitUntilShown()) << "Lumidor did not come up";
        ASSERT_TRUE(TrayIconExists(m_lumidor.Window())) << "the shell has no icon of Lumidor";
        // The pointer away from the tray, so that a menu opened at the icon
        // has no item under it.
        SetCursorPos(640, 600);
        PumpFor(100);
    }

    // Lumidor's icon in the stand-alone tray: the only icon there.
    std::optional<RECT> IconRect() {
        if (!WaitForTrayIconCount(1, kReactionMs)) return std::nullopt;
        return TrayIconRects().front();
    }

    // A click on the icon by SendInput at its place; when the icon cannot be
    // found there, the callback message that such a click would send.
    void ClickIcon(bool right) {
        const std::optional<RECT> icon = IconRect();
        if (icon) {
            const POINT p = Centre(*icon);
            HWND hit = WindowFromPoint(p);
            wchar_t cls[64] = {};
            GetClassNameW(hit, cls, 64);
            if (std::wstring(cls) == L"__winex11_tray_icon") {
                // Wine activates its tray window on a click, and the focus
                // change reaches the X server after Lumidor has made itself
                // the foreground window for its menu: the menu would close
                // at once. A tray window that is active already is left
                // alone.
                HWND tray = GetAncestor(hit, GA_ROOT);
                SetForegroundWindow(tray);
                PumpUntil([&] { return GetForegroundWindow() == tray; }, 2000);
                PumpFor(100);
                ClickAt(p, right);
                return;
            }
        }
        RecordProperty("icon_click", "callback message posted");
        m_lumidor.Post(kMsgTrayNotify, kTrayIconId, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
        PumpFor(30);
        m_lumidor.Post(kMsgTrayNotify, kTrayIconId, right ? WM_RBUTTONUP : WM_LBUTTONUP);
    }

    HWND OpenTrayMenu() {
        ClickIcon(true);
        return WaitForPopupMenu(m_lumidor.Pid(), kReactionMs);
    }

    // Configuration sheets the program shows.
    size_t Requests() { return ConfigurationSheets(m_lumidor.Pid()).size(); }

    LumidorInstance m_lumidor;
};

struct VariantCase {
    const char* name;
    const wchar_t* arguments;
    bool companion;
};

void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.name;
}

class TrayIconOfVariant : public Tray, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(TrayIconOfVariant, IsShownWithTheArtworkOfTheVariant) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(GetParam().arguments));
    const std::optional<RECT> icon = IconRect();
    ASSERT_TRUE(icon) << "no icon in the Wine System Tray";
    const IconColours colours = ColoursWhenDrawn(*icon);
    // A 16 x 16 icon: most of it is the tile.
    if (GetParam().companion) {
        EXPECT_GE(colours.green, 60) << colours;
        EXPECT_LT(colours.blue, 10) << colours;
    } else {
        EXPECT_GE(colours.blue, 60) << colours;
        EXPECT_LT(colours.green, 10) << colours;
    }
    EXPECT_GE(colours.yellow, 8) << colours;
}

INSTANTIATE_TEST_SUITE_P(Variants, TrayIconOfVariant,
                         ::testing::Values(VariantCase{"Normal", L"", false},
                                           VariantCase{"NoAutoClick", L"_NOAUTOCLICK", false},
                                           VariantCase{"Tessary", L"_TESSARY", true},
                                           VariantCase{"Quillon", L"_QUILLON", true}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) { return info.param.name; });

TEST_F(Tray, ALeftClickOpensTheConfiguration) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L""));
    ClickIcon(false);
    const HWND sheet = WaitForConfigurationSheet(m_lumidor.Pid(), kReactionMs);
    ASSERT_NE(sheet, nullptr) << "no configuration sheet";
    EXPECT_FALSE(IsWindowVisible(m_lumidor.Window())) << "the frame stays beside the sheet";
    EXPECT_EQ(FindPopupMenu(m_lumidor.Pid()), nullptr) << "a left click opened the menu";

    // A second request while the sheet is open does nothing.
    ClickIcon(false);
    PumpFor(kNothingMs);
    EXPECT_EQ(Requests(), 1u);
    EXPECT_TRUE(IsWindowVisible(sheet));

    ASSERT_TRUE(CloseConfigurationSheet(sheet)) << "the sheet does not close";
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(m_lumidor.Window()) != FALSE; }, kReactionMs))
        << "the frame did not come back";
}

TEST_F(Tray, TheMenuItemSettingsOpensTheConfiguration) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L""));
    const HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no menu after a right click";
    const MenuText text = MenuTextWhenDrawn(menu);
    EXPECT_GT(text.dark[0], 10) << text;
    EXPECT_GT(text.dark[1], 10) << text;
    EXPECT_EQ(Requests(), 0u) << "a right click opened the configuration";

    ClickAt(MenuItemCentre(menu, 0), false);
    EXPECT_TRUE(PumpUntil([&] { return !FindPopupMenu(m_lumidor.Pid()); }, kReactionMs)) << "the menu stayed";
    ASSERT_NE(WaitForConfigurationSheet(m_lumidor.Pid(), kReactionMs), nullptr) << "no configuration sheet";
    EXPECT_FALSE(HasMessageBox(m_lumidor.Pid()));
}

TEST_F(Tray, TheMenuItemQuitAsksTheQuitQuestionAndOkEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L""));
    const HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no menu after a right click";

    ClickAt(MenuItemCentre(menu, 1), false);
    const std::optional<SeenBox> question = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(question) << "no quit question";
    EXPECT_TRUE(question->own) << Describe(*question);
    EXPECT_EQ(question->text, kQuitQuestion) << Describe(*question);
    EXPECT_EQ(Requests(), 0u);

    ASSERT_TRUE(AnswerBox(*question, IDOK));
    EXPECT_TRUE(PumpUntil([&] { return !m_lumidor.Running(); }, kReactionMs)) << "Lumidor still runs";
    EXPECT_TRUE(WaitForTrayIconCount(0, kReactionMs)) << "the icon stayed in the tray";
}

TEST_F(Tray, WhileTheQuitQuestionIsOpenTheItemsAreGrayedAndALeftClickDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L""));
    ASSERT_TRUE(m_lumidor.Post(kMsgQuitQuestion, 0, 0));
    const std::optional<SeenBox> question = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(question) << "no quit question";

    HWND menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no menu after a right click";
    const MenuText grayed = MenuTextWhenDrawn(menu);
    EXPECT_EQ(grayed.dark[0], 0) << grayed;
    EXPECT_EQ(grayed.dark[1], 0) << grayed;
    EXPECT_GT(grayed.gray[0], 10) << grayed;
    EXPECT_GT(grayed.gray[1], 10) << grayed;
    // A grayed item does nothing when chosen.
    ClickAt(MenuItemCentre(menu, 0), false);
    if (FindPopupMenu(m_lumidor.Pid())) {
        ASSERT_TRUE(CloseMenu(m_lumidor.Pid())) << "the menu does not close";
    }

    ClickIcon(false);
    PumpFor(kNothingMs);
    EXPECT_EQ(Requests(), 0u) << "the configuration was opened during the quit question";
    EXPECT_TRUE(IsWindowVisible(question->hwnd)) << "the quit question went away";

    ASSERT_TRUE(AnswerBox(*question, IDCANCEL));
    ASSERT_TRUE(m_lumidor.Running());
    menu = OpenTrayMenu();
    ASSERT_NE(menu, nullptr) << "no menu after the question was declined";
    const MenuText enabled = MenuTextWhenDrawn(menu);
    EXPECT_GT(enabled.dark[0], 10) << enabled;
    EXPECT_GT(enabled.dark[1], 10) << enabled;
    ASSERT_TRUE(CloseMenu(m_lumidor.Pid())) << "the menu does not close";
    // Closed without a choice: nothing was asked for.
    PumpFor(kNothingMs);
    EXPECT_EQ(Requests(), 0u);
    EXPECT_FALSE(HasMessageBox(m_lumidor.Pid()));
}

TEST_F(Tray, TaskbarCreatedAddsTheLostIconAgainAndAnIconStillThereIsNoHarm) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L""));
    const UINT taskbarCreated = RegisterWindowMessageW(protocol::kTaskbarCreatedMessage);

    // What a restarting shell does: it forgets the icon, then tells every
    // top-level window.
    ASSERT_TRUE(DeleteTrayIcon(m_lumidor.Window()));
    ASSERT_TRUE(WaitForTrayIconCount(0, kReactionMs));
    ASSERT_FALSE(TrayIconExists(m_lumidor.Window()));
    ASSERT_TRUE(m_lumidor.Post(taskbarCreated, 0, 0));
    const std::optional<RECT> icon = IconRect();
    ASSERT_TRUE(icon) << "the icon did not come back";
    EXPECT_TRUE(TrayIconExists(m_lumidor.Window()));
    const IconColours colours = ColoursWhenDrawn(*icon);
    EXPECT_GE(colours.blue, 60) << colours;
    EXPECT_GE(colours.yellow, 8) << colours;

    // Again while the icon is there: the shell refuses the second icon.
    ASSERT_TRUE(m_lumidor.Post(taskbarCreated, 0, 0));
    ASSERT_TRUE(m_lumidor.Send(WM_NULL, 0, 0)) << "Lumidor does not answer";
    PumpFor(300);
    EXPECT_EQ(TrayIconRects().size(), 1u);
    ClickIcon(false);
    EXPECT_NE(WaitForConfigurationSheet(m_lumidor.Pid(), kReactionMs), nullptr)
        << "the icon does not work any more";
}

TEST_F(Tray, InTheTessaryVariantARightClickShowsNoMenuAndALeftClickActsLikeTheSetupButton) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L"_TESSARY"));
    ClickIcon(true);
    EXPECT_EQ(WaitForPopupMenu(m_lumidor.Pid(), kNothingMs), nullptr) << "a menu in a companion variant";
    EXPECT_EQ(Requests(), 0u);

    // The setup button of a companion variant other than Quillon opens the
    // configuration.
    ClickIcon(false);
    ASSERT_NE(WaitForConfigurationSheet(m_lumidor.Pid(), kReactionMs), nullptr) << "no configuration sheet";
}

TEST_F(Tray, InTheQuillonVariantALeftClickLooksForQuillonLikeTheSetupButton) {
    ASSERT_NO_FATAL_FAILURE(StartLumidor(L"_QUILLON"));
    ClickIcon(true);
    EXPECT_EQ(WaitForPopupMenu(m_lumidor.Pid(), kNothingMs), nullptr) << "a menu in a companion variant";

    // No window titled "ZEMTA Quillon..." runs: the setup button says so.
    ClickIcon(false);
    const std::optional<SeenBox> box = WaitForMessageBox(m_lumidor.Pid(), kReactionMs);
    ASSERT_TRUE(box) << "no message";
    EXPECT_FALSE(box->own) << Describe(*box);
    EXPECT_EQ(box->text.rfind(L"ZEMTA Quillon ", 0), 0u) << Describe(*box);
    ASSERT_TRUE(AnswerBox(*box, IDOK));
    EXPECT_EQ(Requests(), 0u);
}

}  // namespace
