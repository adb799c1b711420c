// The import of SETTINGS.DAT of earlier versions, from files built byte by
// byte in each layout.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "OldSettingsFixtures.h"
#include "settings/OldSettings.h"
#include "settings/Settings.h"

using namespace old_settings_fixtures;

namespace {

// Each byte is its own code point, like the Western ANSI code page for the
// letters used here.
std::optional<std::wstring> Latin1(std::string_view text) {
    // Widens each byte through unsigned char, so bytes 0x80 to 0xFF become code points 128 to 255
    // rather than negative values; for example, 0xFC gives U+00FC. It never returns an empty
    // optional, so this decoder never makes the import fall back to a default.
    std::wstring wide;
    for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

// Widens each char16_t code unit to one wchar_t with no surrogate pairing; every text in these
// tests is made of single-unit characters, so the result holds the same characters.
std::wstring W(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// A record with the defaults and program options that the import must not
// touch.
SettingsRecord StartRecord() {
    // The six options get small distinct values that differ from the defaults, so
    // ExpectOptionsUntouched can tell if an import wrote any of them.
    SettingsRecord r;
    r.ShowConfigButton = 5;
    r.BeepClick = 6;
    r.WaitRepeatClick = 7;
    r.KeyPressTime = 8;
    r.MousePressTime = 9;
    r.EffectiveViewMode = 3;
    return r;
}

bool Import(const FileBytes& file, SettingsRecord& record) {
    // Hands over the whole buffer with Latin1 as the ANSI decoder; the returned flag tells whether
    // the file was taken.
    return OldSettings::ImportFile(file.Bytes(), Latin1, record);
}

void ExpectOptionsUntouched(const SettingsRecord& r) {
    // Compares against a fresh StartRecord rather than against fixed numbers, so changing the
    // values there keeps this check in step.
    const SettingsRecord start = StartRecord();
    EXPECT_EQ(r.ShowConfigButton, start.ShowConfigButton);
    EXPECT_EQ(r.BeepClick, start.BeepClick);
    EXPECT_EQ(r.WaitRepeatClick, start.WaitRepeatClick);
    EXPECT_EQ(r.KeyPressTime, start.KeyPressTime);
    EXPECT_EQ(r.MousePressTime, start.MousePressTime);
    EXPECT_EQ(r.EffectiveViewMode, start.EffectiveViewMode);
}

void ExpectDefaultKeyActions(const SettingsRecord& r) {
    // Compares all key actions at once with those of a default-constructed record.
    EXPECT_EQ(r.KeyActions, SettingsRecord{}.KeyActions);
}

// A version-6 file with a distinct value in every field, flags included
// with values other than 0 and 1 (they are taken unconverted).
Version2Values DistinctVersion6() {
    // Fields 11 to 28 all differ, so a field read from its neighbour's place fails its own check.
    Version2Values v;
    v.version = 6;
    v.AutoClickTime = 2345;
    v.CursorMoveRange = -3;
    v.DlgPosX = -40;
    v.DlgPosY = 700;
    v.ViewMode = 4;
    v.Zoom = 9;
    // In version 6 all ten entries are action flags, and the test expects them back as they stand,
    // 2, 3 and 4 included.
    v.actionFlags = {0, 1, 2, 0, 1, 3, 1, 0, 1, 4};
    v.bPauseMode = 11;
    v.bShowDynamicLeft = 12;
    v.bShowDynamicRight = 13;
    v.bShowDynamicTop = 14;
    v.bShowDynamicBottom = 15;
    v.bDynamicViewLeft = 16;
    v.bDynamicViewTop = 17;
    v.bDynamicViewRight = 18;
    v.bDynamicViewBottom = 19;
    v.bRepeatClick = 20;
    v.bOnlyTorvex = 21;
    v.bAutoRun = 22;
    v.bAll2Off = 23;
    v.bAll2LClick = 24;
    v.bStartWithLeftClick = 25;
    v.bDbl2LClick = 26;
    v.bAutoClickPreView = 27;
    v.bClickBeep = 28;
    // A name with U+00E4 and a CJK character is expected back unit for unit, so a version-2 name
    // must not be passed through the Latin1 decoder.
    v.designName = u"Kontrast \u00e4\u4e2d";
    for (size_t k = 0; k < 5; ++k) {
        KeyActionValues& key = v.keyActions[k];
        // Key k gets VirtualKey 0xB0 + k and flags k to k + 3, so every key and field differs.
        // RepeatInterval runs -50, 50, 150, 250, 350, which includes a negative value.
        key.VirtualKey = static_cast<uint8_t>(0xB0 + k);
        key.bControl = static_cast<int32_t>(k);
        key.bAlt = static_cast<int32_t>(k + 1);
        key.bShift = static_cast<int32_t>(k + 2);
        key.bKeyRepeat = static_cast<int32_t>(k + 3);
        key.RepeatInterval = static_cast<int32_t>(100 * k) - 50;
        // The texts run from STRG+A for key 0 to STRG+E for key 4.
        key.KeyText = u"STRG+" + std::u16string(1, static_cast<char16_t>(u'A' + k));
    }
    return v;
}

TEST(OldSettingsImport, Version6GivesBackEveryStoredField) {
    const Version2Values v = DistinctVersion6();
    SettingsRecord r = StartRecord();
    // ASSERT rather than EXPECT, because the field checks below mean nothing if the file was
    // refused.
    ASSERT_TRUE(Import(Version2File(v), r));

    EXPECT_EQ(r.AutoClickTime, 2345);
    EXPECT_EQ(r.CursorMoveRange, -3);
    EXPECT_EQ(r.DlgPosX, -40);
    EXPECT_EQ(r.DlgPosY, 700);
    EXPECT_EQ(r.ViewMode, 4);
    EXPECT_EQ(r.Zoom, 9);
    EXPECT_EQ(r.ActionEnabled, v.actionFlags);
    EXPECT_EQ(r.bPauseMode, 11);
    EXPECT_EQ(r.bShowDynamicLeft, 12);
    EXPECT_EQ(r.bShowDynamicRight, 13);
    EXPECT_EQ(r.bShowDynamicTop, 14);
    EXPECT_EQ(r.bShowDynamicBottom, 15);
    EXPECT_EQ(r.bDynamicViewLeft, 16);
    EXPECT_EQ(r.bDynamicViewTop, 17);
    EXPECT_EQ(r.bDynamicViewRight, 18);
    EXPECT_EQ(r.bDynamicViewBottom, 19);
    EXPECT_EQ(r.bRepeatClick, 20);
    EXPECT_EQ(r.bOnlyTorvex, 21);
    EXPECT_EQ(r.bAutoRun, 22);
    EXPECT_EQ(r.bAll2Off, 23);
    EXPECT_EQ(r.bAll2LClick, 24);
    EXPECT_EQ(r.bStartWithLeftClick, 25);
    EXPECT_EQ(r.bDbl2LClick, 26);
    EXPECT_EQ(r.bAutoClickPreView, 27);
    EXPECT_EQ(r.bClickBeep, 28);
    EXPECT_EQ(r.DesignName, W(v.designName));
    for (size_t k = 0; k < 5; ++k) {
        // Keys are numbered from 1 in failure messages.
        SCOPED_TRACE("key action " + std::to_string(k + 1));
        const KeyActionRecord& key = r.KeyActions[k];
        EXPECT_EQ(key.VirtualKey, v.keyActions[k].VirtualKey);
        EXPECT_EQ(key.bControl, v.keyActions[k].bControl);
        EXPECT_EQ(key.bAlt, v.keyActions[k].bAlt);
        EXPECT_EQ(key.bShift, v.keyActions[k].bShift);
        EXPECT_EQ(key.bKeyRepeat, v.keyActions[k].bKeyRepeat);
        EXPECT_EQ(key.RepeatInterval, v.keyActions[k].RepeatInterval);
        EXPECT_EQ(key.KeyText, W(v.keyActions[k].KeyText));
    }
    ExpectOptionsUntouched(r);
}

TEST(OldSettingsImport, Version5ActionFlagsAreReorderedAndKeyActionsGetDefaults) {
    Version2Values v;
    // The fixture's default values are used apart from the version and the flags.
    v.version = 5;
    // Old order: left, middle, right, double, drag; the entries after the
    // fifth are not action flags in version 5.
    v.actionFlags = {1, 0, 0, 1, 1, 9, 9, 9, 9, 9};
    SettingsRecord r = StartRecord();
    ASSERT_TRUE(Import(Version2File(v), r));
    // Worked case: old {1, 0, 0, 1, 1} means left 1, middle 0, right 0, double 1, drag 1. The new
    // order puts left at 0, double at 1, drag at 2, middle at 3 and right at 4, giving {1, 1, 1,
    // 0, 0}. The five 9s are not carried over and become 0.
    EXPECT_EQ(r.ActionEnabled, (std::array<int32_t, 10>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Key-action bytes in a version-5 file are not taken; the record's defaults are expected.
    ExpectDefaultKeyActions(r);

    // Each old entry lands on its own new element.
    const struct {
        size_t oldEntry;  // 0-based: left, middle, right, double, drag
        size_t newElement;
    } moves[] = {{0, 0}, {1, 3}, {2, 4}, {3, 1}, {4, 2}};
    for (const auto& move : moves) {
        Version2Values one;
        one.version = 5;
        // All entries are 0 except one, which is 7, so a wrong target shows as a 7 in the wrong
        // element.
        one.actionFlags.fill(0);
        one.actionFlags[move.oldEntry] = 7;
        SettingsRecord single = StartRecord();
        ASSERT_TRUE(Import(Version2File(one), single));
        std::array<int32_t, 10> expected{};
        expected[move.newElement] = 7;
        EXPECT_EQ(single.ActionEnabled, expected) << "old entry " << move.oldEntry + 1;
    }
}

// What each step of the conversion resets, by the file's version. The file
// says the opposite of every value a step sets.
TEST(OldSettingsImport, EachVersionKeepsWhatItCarriesAndTheStepsSetTheRest) {
    const struct {
        int32_t version;
        bool keepsPauseAndDynamicView;  // meaningful from version 4
        bool keepsOnlyTorvex;           // from version 5
    } cases[] = {
        {2, false, false},
        {3, false, false},
        {4, true, false},
        {5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        Version2Values v;
        v.version = c.version;
        // The renumbering up to version 3 swaps only 0 and 4, so 3 is expected back in every
        // version.
        v.ViewMode = 3;
        // Each value below is the opposite of what a conversion step sets: pause 1 against 0,
        // dynamic view {0, 0, 0, 1} against {1, 1, 1, 0}, and bOnlyTorvex 1 against 0.
        v.bPauseMode = 1;
        v.bDynamicViewLeft = 0;
        v.bDynamicViewTop = 0;
        v.bDynamicViewRight = 0;
        v.bDynamicViewBottom = 1;
        v.bOnlyTorvex = 1;
        // Stored as 1 but expected to be 0 in every case, versions 4 and 5 included.
        v.bAutoRun = 1;
        v.bShowDynamicLeft = v.bShowDynamicRight = v.bShowDynamicTop = v.bShowDynamicBottom = 1;
        v.bRepeatClick = 1;
        v.bAll2Off = 2;
        v.bAll2LClick = 3;
        v.bStartWithLeftClick = 4;
        v.bDbl2LClick = 5;
        // Zeros that are expected back as zeros show the carried flags are not replaced by step
        // values.
        v.bAutoClickPreView = 0;
        v.bClickBeep = 0;
        v.designName = u"Punkte";
        SettingsRecord r = StartRecord();
        ASSERT_TRUE(Import(Version2File(v), r));

        // For example, version 3 stores pause 1 but gets 0 from a step; version 4 keeps the stored
        // 1.
        EXPECT_EQ(r.bPauseMode, c.keepsPauseAndDynamicView ? 1 : 0);
        const std::array<int32_t, 4> dynamicView{r.bDynamicViewLeft, r.bDynamicViewTop, r.bDynamicViewRight,
                                                 r.bDynamicViewBottom};
        // Kept versions read the stored {0, 0, 0, 1}; older versions get the step's {1, 1, 1, 0}.
        EXPECT_EQ(dynamicView, c.keepsPauseAndDynamicView ? (std::array<int32_t, 4>{0, 0, 0, 1})
                                                          : (std::array<int32_t, 4>{1, 1, 1, 0}));
        EXPECT_EQ(r.bOnlyTorvex, c.keepsOnlyTorvex ? 1 : 0);
        EXPECT_EQ(r.bAutoRun, 0);
        // Carried by every version-2 layout.
        EXPECT_EQ(r.ViewMode, 3);
        EXPECT_EQ(r.bShowDynamicLeft, 1);
        EXPECT_EQ(r.bShowDynamicRight, 1);
        EXPECT_EQ(r.bShowDynamicTop, 1);
        EXPECT_EQ(r.bShowDynamicBottom, 1);
        EXPECT_EQ(r.bRepeatClick, 1);
        EXPECT_EQ(r.bAll2Off, 2);
        EXPECT_EQ(r.bAll2LClick, 3);
        EXPECT_EQ(r.bStartWithLeftClick, 4);
        EXPECT_EQ(r.bDbl2LClick, 5);
        EXPECT_EQ(r.bAutoClickPreView, 0);
        EXPECT_EQ(r.bClickBeep, 0);
        EXPECT_EQ(r.DesignName, L"Punkte");
        ExpectDefaultKeyActions(r);
        ExpectOptionsUntouched(r);
    }
}

// Up to version 3, 0 was the dynamic layout and 4 no menu.
TEST(OldSettingsImport, ViewModeIsRenumberedUpToVersion3) {
    const struct {
        int32_t version;
        int32_t stored;
        int32_t imported;
    } cases[] = {
        {3, 0, 4}, {3, 4, 0}, {3, 2, 2}, {3, 1, 1}, {3, 3, 3}, {3, 9, 9},
        {2, 0, 4}, {2, 4, 0},
        {4, 0, 0}, {4, 4, 4}, {5, 0, 0}, {6, 4, 4},
    };
    // Versions up to 3 swap 0 and 4 and pass 1, 2, 3 and even 9 through. From version 4, 0 and 4
    // stay as stored.
    for (const auto& c : cases) {
        Version2Values v;
        v.version = c.version;
        v.ViewMode = c.stored;
        SettingsRecord r = StartRecord();
        ASSERT_TRUE(Import(Version2File(v), r)) << "version " << c.version;
        EXPECT_EQ(r.ViewMode, c.imported) << "version " << c.version << ", stored " << c.stored;
    }
    // Version 1 also swaps: 4 - stored maps 0 to 4 and 4 to 0.
    for (int32_t stored : {0, 4}) {
        Version1Values v1;
        v1.ViewMode = stored;
        SettingsRecord r = StartRecord();
        ASSERT_TRUE(Import(Version1File(v1), r));
        EXPECT_EQ(r.ViewMode, 4 - stored) << "version 1, stored " << stored;
    }
}

TEST(OldSettingsImport, Version1MovesItsFieldsAndTheVersionNumberBecomesThePreviewFlag) {
    Version1Values v;
    // The first four bytes hold the version number 1, which the import turns into
    // bAutoClickPreView = 1.
    v.at0 = 1;
    v.bClickBeep = 0;
    v.AutoClickTime = 900;
    v.CursorMoveRange = 20;
    v.DlgPosX = 300;
    v.DlgPosY = 400;
    v.ViewMode = 1;
    v.Zoom = 3;
    // Same reordering as version 5: left 1 stays at 0, double 4 goes to 1, drag 5 to 2, middle 2
    // to 3 and right 3 to 4, giving {1, 4, 5, 2, 3, 0, ...}.
    v.oldActionFlags = {1, 2, 3, 4, 5};
    v.bAll2Off = 1;
    v.bAll2LClick = 2;
    v.bStartWithLeftClick = 3;
    // A value of 200 comes back unchanged, so after-click flags are not normalised to 0 or 1.
    v.bDbl2LClick = 200;
    v.designName = "Kontrast";
    FileBytes file = Version1File(v);
    SettingsRecord r = StartRecord();
    ASSERT_TRUE(Import(file, r));

    EXPECT_EQ(r.bAutoClickPreView, 1);
    EXPECT_EQ(r.bClickBeep, 0);
    EXPECT_EQ(r.AutoClickTime, 900);
    EXPECT_EQ(r.CursorMoveRange, 20);
    EXPECT_EQ(r.DlgPosX, 300);
    EXPECT_EQ(r.DlgPosY, 400);
    EXPECT_EQ(r.ViewMode, 1);
    EXPECT_EQ(r.Zoom, 3);
    EXPECT_EQ(r.ActionEnabled, (std::array<int32_t, 10>{1, 4, 5, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.bAll2Off, 1);
    EXPECT_EQ(r.bAll2LClick, 2);
    EXPECT_EQ(r.bStartWithLeftClick, 3);
    EXPECT_EQ(r.bDbl2LClick, 200);
    EXPECT_EQ(r.DesignName, L"Kontrast");
    // Set by the later steps.
    EXPECT_EQ(r.bPauseMode, 0);
    EXPECT_EQ(r.bDynamicViewLeft, 1);
    EXPECT_EQ(r.bDynamicViewTop, 1);
    EXPECT_EQ(r.bDynamicViewRight, 1);
    EXPECT_EQ(r.bDynamicViewBottom, 0);
    EXPECT_EQ(r.bOnlyTorvex, 0);
    EXPECT_EQ(r.bAutoRun, 0);
    ExpectDefaultKeyActions(r);
    ExpectOptionsUntouched(r);
}

// Version 0 and 1 carry no bShowDynamic* and no bRepeatClick: the record's
// defaults stay, whatever the bytes at those places of the later layout.
TEST(OldSettingsImport, FieldsThatVersions0And1LackKeepTheirDefaults) {
    for (bool version0 : {false, true}) {
        SCOPED_TRACE(version0 ? "version 0" : "version 1");
        // Both files use the fixture's default values.
        FileBytes file = version0 ? Version0File({}) : Version1File({});
        // Where version 2 keeps those fields, and the rest of the file.
        file.Fill(400, 478, 0xFF);
        file.Fill(482, 888, 0x01);
        SettingsRecord r = StartRecord();
        // Values 31 to 35 are neither the file's bytes nor the defaults. The test expects the
        // import to set these fields to a default record's values, not to leave what the record
        // held.
        r.bShowDynamicLeft = 31;
        r.bShowDynamicRight = 32;
        r.bShowDynamicTop = 33;
        r.bShowDynamicBottom = 34;
        r.bRepeatClick = 35;
        ASSERT_TRUE(Import(file, r));
        const SettingsRecord defaults;
        EXPECT_EQ(r.bShowDynamicLeft, defaults.bShowDynamicLeft);
        EXPECT_EQ(r.bShowDynamicRight, defaults.bShowDynamicRight);
        EXPECT_EQ(r.bShowDynamicTop, defaults.bShowDynamicTop);
        EXPECT_EQ(r.bShowDynamicBottom, defaults.bShowDynamicBottom);
        EXPECT_EQ(r.bRepeatClick, defaults.bRepeatClick);
    }
}

TEST(OldSettingsImport, Version0IsChosenBySizeAndLacksThreeAfterClickFlags) {
    Version1Values v;
    v.at0 = 6;  // the first four bytes claim version 6
    v.AutoClickTime = 2200;
    v.Zoom = 2;
    v.bAll2Off = 1;
    v.bAll2LClick = 1;
    v.bStartWithLeftClick = 1;
    v.bDbl2LClick = 1;
    v.designName = "Standard";
    FileBytes file = Version0File(v);
    // The test expects 26392 bytes to make ProbeHeader report version 0, even though the first
    // four bytes say 6.
    ASSERT_EQ(file.Bytes().size(), 26392u);

    const std::optional<OldSettings::Probe> probe =
        OldSettings::ProbeHeader(std::span(file.Bytes()).first(4), file.Bytes().size());
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->version, 0);

    SettingsRecord r = StartRecord();
    ASSERT_TRUE(Import(file, r));
    EXPECT_EQ(r.AutoClickTime, 2200);
    EXPECT_EQ(r.Zoom, 2);
    // The file says 1 for these three flags, but version 0 lacks them, so 0 is expected.
    // bDbl2LClick is carried over and stays 1.
    EXPECT_EQ(r.bAll2Off, 0);
    EXPECT_EQ(r.bAll2LClick, 0);
    EXPECT_EQ(r.bStartWithLeftClick, 0);
    EXPECT_EQ(r.bDbl2LClick, 1);
    // Whatever the first four bytes hold.
    EXPECT_EQ(r.bAutoClickPreView, 6);
    EXPECT_EQ(r.DesignName, L"Standard");
}

TEST(OldSettingsImport, Version0UsesOnlyItsFirst13640Bytes) {
    Version1Values v;
    v.designName = std::string(100, 'n');
    FileBytes plain = Version0File(v);
    FileBytes noisy = Version0File(v);
    // The bytes from 13640 to 26392 are changed, and the two records must still be equal.
    noisy.Fill(13640, 26392, 0x5A);
    // A name without a zero before byte 13640 ends there, not in the rest.
    FileBytes longName = Version0File(v);
    // The name starts at byte 888 in this layout, so the 'x' run is 13640 - 888 = 12752 characters
    // with no zero inside the part that is read.
    longName.Fill(888, 13640, 'x').Fill(13640, 26392, 0);

    SettingsRecord fromPlain = StartRecord();
    SettingsRecord fromNoisy = StartRecord();
    ASSERT_TRUE(Import(plain, fromPlain));
    ASSERT_TRUE(Import(noisy, fromNoisy));
    EXPECT_EQ(fromPlain, fromNoisy);

    // ImportBytes receives the version-0 probe together with only the 13640 bytes that BytesToRead
    // gives for version 0.
    std::span<const uint8_t> first(longName.Bytes().data(), 13640);
    SettingsRecord cut = StartRecord();
    EXPECT_TRUE(OldSettings::ImportBytes({0, 26392}, first, Latin1, cut));
    // The name does not fit its field, so the StartRecord default is expected.
    EXPECT_EQ(cut.DesignName, L"Maus") << "12752 characters do not fit";
}

// The design name of a version-1 file goes into a field of 255 UTF-16 code
// units with its zero; a name that does not fit leaves the default.
TEST(OldSettingsImport, Version1DesignNameThatDoesNotFitKeepsTheDefault) {
    const struct {
        size_t length;
        bool fits;
    } cases[] = {{0, true}, {1, true}, {254, true}, {255, false}, {4000, false}};
    for (const auto& c : cases) {
        Version1Values v;
        v.designName = std::string(c.length, 'd');
        SettingsRecord r = StartRecord();
        ASSERT_TRUE(Import(Version1File(v), r));
        EXPECT_EQ(r.DesignName, c.fits ? std::wstring(c.length, L'd') : std::wstring(L"Maus"))
            << c.length << " characters";
    }

    // Without a terminating zero the name runs to the end of the file.
    FileBytes unterminated = Version1File({});
    // Bytes from 888 to the end of the 13640-byte file are all 'q', so no zero ends the name.
    unterminated.Fill(888, 13640, 'q');
    SettingsRecord r = StartRecord();
    ASSERT_TRUE(Import(unterminated, r));
    EXPECT_EQ(r.DesignName, L"Maus");
}

TEST(OldSettingsImport, Version1DesignNameGoesThroughTheCodePageConversion) {
    Version1Values v;
    v.designName = "Gr\xfc\xdf";  // ANSI bytes
    SettingsRecord r = StartRecord();
    ASSERT_TRUE(Import(Version1File(v), r));
    EXPECT_EQ(r.DesignName, L"Gr\u00fc\u00df");

    // The decoder reports failure with an empty optional. The import still returns true: only the
    // name keeps its default, and the other fields, such as AutoClickTime, are taken.
    const OldSettings::AnsiDecoder failing = [](std::string_view) { return std::optional<std::wstring>(); };
    SettingsRecord kept = StartRecord();
    ASSERT_TRUE(OldSettings::ImportFile(Version1File(v).Bytes(), failing, kept));
    EXPECT_EQ(kept.DesignName, L"Maus");
    EXPECT_EQ(kept.AutoClickTime, v.AutoClickTime);
}

// Texts of the version-2 layout without a terminating zero end at their
// field's end, never in the next field.
TEST(OldSettingsImport, UnterminatedTextsEndAtTheirField) {
    Version2Values v = DistinctVersion6();
    // 255 units with no zero fill the whole field.
    v.designName = std::u16string(255, u'x');
    v.keyActions[0].KeyText = std::u16string(50, u'k');
    v.keyActions[4].KeyText = std::u16string(50, u'z');
    FileBytes file = Version2File(v);
    // The odd last byte of the design name field.
    file.U8(27046, 'y');
    SettingsRecord r = StartRecord();
    ASSERT_TRUE(Import(file, r));
    EXPECT_EQ(r.DesignName, std::wstring(255, L'x'));
    EXPECT_EQ(r.KeyActions[0].KeyText, std::wstring(50, L'k'));
    // Key 1 is read correctly after key 0's full 50-unit text, so that text did not run into key
    // 1's field.
    EXPECT_EQ(r.KeyActions[1].VirtualKey, v.keyActions[1].VirtualKey);
    EXPECT_EQ(r.KeyActions[4].KeyText, std::wstring(50, L'z'));

    Version2Values v5;
    // Version 5 uses the same layout as version 6 for this field, so its full 255-unit name is
    // taken too.
    v5.version = 5;
    v5.designName = std::u16string(255, u'n');
    SettingsRecord r5 = StartRecord();
    ASSERT_TRUE(Import(Version2File(v5), r5));
    EXPECT_EQ(r5.DesignName, std::wstring(255, L'n'));
}

TEST(OldSettingsImport, FilesOfTheWrongSizeOrVersionAreNotTaken) {
    const struct {
        const char* what;
        int32_t version;
        size_t size;
    } cases[] = {
        {"version 6 with the size of versions 2-5", 6, 27047},
        {"version 5 with the size of version 6", 5, 27667},
        {"version 2 one byte short", 2, 27046},
        {"version 1 one byte long", 1, 13641},
        {"version 1 with the version-6 size", 1, 27667},
        {"version 0 with the version-1 size", 0, 13640},
        {"version 7", 7, 27667},
        {"a negative version", -1, 27047},
        {"a huge version", 0x7FFFFFFF, 27667},
        {"four bytes", 6, 4},
        {"three bytes", 6, 3},
        {"no bytes", 6, 0},
    };
    for (const auto& c : cases) {
        // The file is all zero bytes except for the version and the value written next.
        FileBytes file(c.size);
        // The version is written only when the file has its four bytes.
        if (c.size >= 4) file.I32(0, c.version);
        // 4321 at byte 4 keeps the rest of the file from being all zeros.
        if (c.size >= 28) file.I32(4, 4321);
        SettingsRecord r = StartRecord();
        EXPECT_FALSE(Import(file, r)) << c.what;
        // A refused file must leave the record exactly as it was.
        EXPECT_EQ(r, StartRecord()) << c.what;
    }
}

TEST(OldSettingsImport, ImportBytesTakesExactlyTheBytesOfItsProbe) {
    const FileBytes file = Version2File(DistinctVersion6());
    const std::span<const uint8_t> all(file.Bytes());
    SettingsRecord r = StartRecord();
    // Each refused call has a mismatch: one byte short of 27667, version 6 with the size of
    // versions 2 to 5, one byte short of 13640, and version 0 given 26392 bytes where it reads
    // 13640.
    EXPECT_FALSE(OldSettings::ImportBytes({6, 27667}, all.first(27666), Latin1, r));
    EXPECT_FALSE(OldSettings::ImportBytes({6, 27047}, all.first(27047), Latin1, r));
    EXPECT_FALSE(OldSettings::ImportBytes({1, 13640}, all.first(13639), Latin1, r));
    EXPECT_FALSE(OldSettings::ImportBytes({0, 26392}, all.first(26392), Latin1, r));
    // The failed calls left the record unchanged.
    EXPECT_EQ(r, StartRecord());
    // The same bytes with the matching probe are taken.
    EXPECT_TRUE(OldSettings::ImportBytes({6, 27667}, all, Latin1, r));
    EXPECT_EQ(r.AutoClickTime, 2345);
}

TEST(OldSettingsProbe, VersionFromTheFirstFourBytesExceptForTheVersion0Size) {
    const struct {
        std::vector<uint8_t> head;
        uint64_t size;
        std::optional<int32_t> version;
    } cases[] = {
        {{6, 0, 0, 0}, 27667, 6},
        {{6, 0, 0, 0}, 26392, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 26392, 0},
        {{1, 0, 0, 0}, 13640, 1},
        {{0xFE, 0xFF, 0xFF, 0xFF}, 27047, -2},
        {{0, 0, 0, 0x80}, 5, INT32_MIN},
        {{3, 0, 0, 0, 9, 9}, 100, 3},
        {{6, 0, 0}, 3, std::nullopt},
        {{}, 0, std::nullopt},
    };
    // The first four bytes are read little-endian: {0xFE, 0xFF, 0xFF, 0xFF} is -2 and {0, 0, 0,
    // 0x80} is INT32_MIN. Bytes after the fourth are ignored. A size of 26392 gives version 0
    // whatever the head says, and fewer than four bytes give no probe.
    for (const auto& c : cases) {
        const std::optional<OldSettings::Probe> probe = OldSettings::ProbeHeader(c.head, c.size);
        ASSERT_EQ(probe.has_value(), c.version.has_value()) << "size " << c.size;
        if (probe) {
            EXPECT_EQ(probe->version, *c.version) << "size " << c.size;
            // The probe carries the given size unchanged; sizes such as 5 or 100 are accepted
            // here, because checking the size against the version is left to later calls.
            EXPECT_EQ(probe->size, c.size);
        }
    }
}

TEST(OldSettingsProbe, AcceptedSizesAndBytesRead) {
    const struct {
        int32_t version;
        std::optional<uint64_t> accepted;
        std::optional<size_t> read;
    } cases[] = {
        {0, 26392, 13640}, {1, 13640, 13640}, {2, 27047, 27047}, {3, 27047, 27047},
        {4, 27047, 27047}, {5, 27047, 27047}, {6, 27667, 27667}, {7, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Only versions 0 to 6 have an accepted size. Version 0 is accepted at 26392 bytes but
        // reads 13640; every other version reads exactly its accepted size.
        EXPECT_EQ(OldSettings::AcceptedSize(c.version), c.accepted) << "version " << c.version;
        if (c.accepted) {
            EXPECT_EQ(OldSettings::BytesToRead({c.version, *c.accepted}), c.read) << "version " << c.version;
            // One byte more than the accepted size gives no byte count.
            EXPECT_EQ(OldSettings::BytesToRead({c.version, *c.accepted + 1}), std::nullopt);
        }
    }
}

}  // namespace
