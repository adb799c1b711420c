// The keys of SETTINGS2.DAT and Lumidor.ini: their order, and the text
// form of each kind of value in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

namespace {

// Keeps the names of the keys in one section in list order, so a key moved within its section
// changes the result.
std::vector<std::wstring> Names(const std::vector<SettingsFileKey>& keys, std::wstring_view section) {
    std::vector<std::wstring> names;
    for (const SettingsFileKey& key : keys)
        if (key.section == section) names.push_back(key.name);
    return names;
}

// Linear search of SettingsFileKeys by name; the exception fails the calling test, so a mistyped
// name in a case table cannot pass silently. The name is narrowed one character at a time, which
// reads correctly only for ASCII names.
const SettingsFileKey& SettingsKey(std::wstring_view name) {
    for (const SettingsFileKey& key : SettingsFileKeys())
        if (key.name == name) return key;
    throw std::runtime_error("no settings key " + std::string(name.begin(), name.end()));
}

// Same search over OptionsFileKeys. It is kept separate because both lists hold AppName and
// AppVersion, and a shared search would find those in the wrong list.
const SettingsFileKey& OptionsKey(std::wstring_view name) {
    for (const SettingsFileKey& key : OptionsFileKeys())
        if (key.name == name) return key;
    throw std::runtime_error("no options key " + std::string(name.begin(), name.end()));
}

TEST(SettingsFileKeys, SectionsAndKeysInTheOrderTheyAreWritten) {
    const std::vector<SettingsFileKey>& keys = SettingsFileKeys();
    // 72 = 2 VERSION keys + 25 named COMMON keys + 10 ActionEnabled keys + 35 KEYS entries (5 keys
    // with 7 stems each).
    ASSERT_EQ(keys.size(), 72u);

    std::vector<std::wstring> sections;
    for (const SettingsFileKey& key : keys)
        if (sections.empty() || sections.back() != key.section) sections.emplace_back(key.section);
    EXPECT_EQ(sections, (std::vector<std::wstring>{L"VERSION", L"COMMON", L"KEYS"}));

    EXPECT_EQ(Names(keys, L"VERSION"), (std::vector<std::wstring>{L"AppName", L"AppVersion"}));

    std::vector<std::wstring> common = {
        L"AutoClickTime",      L"CursorMoveRange",   L"DlgPosX",           L"DlgPosY",
        L"ViewMode",           L"DesignName",        L"Zoom",              L"bPauseMode",
        L"bShowDynamicLeft",   L"bShowDynamicRight", L"bShowDynamicTop",   L"bShowDynamicBottom",
        L"bDynamicViewLeft",   L"bDynamicViewTop",   L"bDynamicViewRight", L"bDynamicViewBottom",
        L"bRepeatClick",       L"bOnlyTorvex",       L"bAutoRun",          L"bStartWithLeftClick",
        L"bAll2Off",           L"bAll2LClick",       L"bDbl2LClick",       L"bAutoClickPreView",
        L"bClickBeep",
    };
    // ActionEnabled keys are numbered from 1, so ActionEnabled_1 belongs to ActionEnabled[0], as
    // the read test shows.
    for (int n = 1; n <= 10; ++n) common.push_back(L"ActionEnabled_" + std::to_wstring(n));
    EXPECT_EQ(Names(keys, L"COMMON"), common);

    std::vector<std::wstring> keySection;
    // Keys are grouped by key number: all seven stems with _1, then all with _2, and so on, the
    // stems in the order listed.
    for (int k = 1; k <= 5; ++k)
        for (const wchar_t* stem :
             {L"bAlt", L"bControl", L"bKeyRepeat", L"bShift", L"KeyText", L"RepeatInterval", L"VirtualKey"})
            keySection.push_back(std::wstring(stem) + L"_" + std::to_wstring(k));
    EXPECT_EQ(Names(keys, L"KEYS"), keySection);
}

TEST(SettingsFileKeys, OptionsFileKeysInOrder) {
    const std::vector<SettingsFileKey>& keys = OptionsFileKeys();
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(Names(keys, L"VERSION"), (std::vector<std::wstring>{L"AppName", L"AppVersion"}));
    EXPECT_EQ(Names(keys, L"COMMON"), (std::vector<std::wstring>{L"ShowConfigButton", L"BeepClick",
                                                                 L"WaitRepeatClick", L"KeyPressTime",
                                                                 L"MousePressTime"}));
    // Confirms that the two VERSION keys come first and COMMON starts right after them.
    EXPECT_EQ(keys[0].section, L"VERSION");
    EXPECT_EQ(keys[2].section, L"COMMON");
}

TEST(SettingsFileKeys, DefaultRecordIsWrittenAsTheseTexts) {
    const SettingsRecord defaults;
    std::vector<std::wstring> written;
    // Formats each key from a default record in list order, so both the texts and their positions
    // are pinned.
    for (const SettingsFileKey& key : SettingsFileKeys()) written.push_back(FormatSettingsValue(key, defaults));
    std::vector<std::wstring> expected = {
        L"ZEMTA Lumidor", L"8.12",
        L"1500", L"12", L"34", L"28", L"2", L"Maus", L"5",
        L"0", L"0", L"0", L"0", L"0", L"1", L"1", L"1", L"0", L"0", L"0", L"0", L"0", L"0", L"0", L"0", L"1", L"1",
        L"1", L"1", L"1", L"1", L"1", L"1", L"0", L"0", L"0", L"0",
    };
    // Each of the five KEYS blocks writes four 0 flags, the text F1 to F5, an interval of 500 and
    // a virtual key of 111 + k, so key 1 has 112 and key 5 has 116.
    for (int k = 1; k <= 5; ++k) {
        for (const wchar_t* flag : {L"0", L"0", L"0", L"0"}) expected.push_back(flag);
        expected.push_back(L"F" + std::to_wstring(k));
        expected.push_back(L"500");
        expected.push_back(std::to_wstring(111 + k));
    }
    EXPECT_EQ(written, expected);

    std::vector<std::wstring> options;
    for (const SettingsFileKey& key : OptionsFileKeys()) options.push_back(FormatSettingsValue(key, defaults));
    // The options keys take their defaults from the same record: ShowConfigButton 1, BeepClick and
    // WaitRepeatClick 0, both press times 100.
    EXPECT_EQ(options, (std::vector<std::wstring>{L"ZEMTA Lumidor", L"8.12", L"1", L"0", L"0", L"100", L"100"}));
}

TEST(SettingsFileKeys, ValuesAreWrittenInTheirForm) {
    // The values show which fields are normalised on writing: flags become 1 for any nonzero
    // value, while ActionEnabled and plain numbers keep their value.
    SettingsRecord r;
    r.AutoClickTime = -20;
    r.bClickBeep = 2;
    r.bPauseMode = -1;
    r.ActionEnabled[2] = 2;
    r.ActionEnabled[3] = -5;
    // VirtualKey is a byte written as a signed value: 186 becomes 186 - 256 = -70, 127 stays, 128
    // becomes -128 and 255 becomes -1.
    r.KeyActions[0].VirtualKey = 186;
    r.KeyActions[1].VirtualKey = 127;
    r.KeyActions[2].VirtualKey = 128;
    r.KeyActions[3].VirtualKey = 255;
    r.KeyActions[4].VirtualKey = 0;
    r.KeyActions[4].bShift = 9;
    // Key text with spaces, quotes and an equals sign must come back unchanged, with no quoting or
    // trimming.
    r.KeyActions[4].KeyText = L" STRG+\"X\"=1 ";
    r.DesignName = L"";
    // ShowConfigButton 5 is written as 1, like a flag, although reading it keeps 5; KeyPressTime
    // -1 is written as it is.
    r.ShowConfigButton = 5;
    r.KeyPressTime = -1;
    const struct {
        const wchar_t* key;
        const wchar_t* text;
        bool options;
    } cases[] = {
        {L"AutoClickTime", L"-20", false},
        {L"bClickBeep", L"1", false},
        {L"bPauseMode", L"1", false},
        {L"ActionEnabled_3", L"2", false},
        {L"ActionEnabled_4", L"-5", false},
        {L"VirtualKey_1", L"-70", false},
        {L"VirtualKey_2", L"127", false},
        {L"VirtualKey_3", L"-128", false},
        {L"VirtualKey_4", L"-1", false},
        {L"VirtualKey_5", L"0", false},
        {L"bShift_5", L"1", false},
        {L"KeyText_5", L" STRG+\"X\"=1 ", false},
        {L"DesignName", L"", false},
        {L"ShowConfigButton", L"1", true},
        {L"KeyPressTime", L"-1", true},
    };
    for (const auto& c : cases) {
        const SettingsFileKey& key = c.options ? OptionsKey(c.key) : SettingsKey(c.key);
        EXPECT_EQ(FormatSettingsValue(key, r), c.text) << std::wstring(c.key);
    }
}

TEST(SettingsFileKeys, ValuesAreReadInTheirForm) {
    using Field = int32_t (*)(const SettingsRecord&);
    // Captureless lambdas convert to the plain function pointer Field, so each case can name the
    // field it checks.
    const Field autoClickTime = [](const SettingsRecord& r) { return r.AutoClickTime; };
    const Field virtualKey1 = [](const SettingsRecord& r) { return int32_t{r.KeyActions[0].VirtualKey}; };
    const struct {
        const wchar_t* key;
        const wchar_t* text;
        int32_t value;  // the field after reading into a default record
        Field field;
        // Defaults to false, so only the options-file rows need a trailing true.
        bool options = false;
    } cases[] = {
        {L"AutoClickTime", L"", 1500, autoClickTime},  // empty: the default stays
        {L"AutoClickTime", L"abc", 0, autoClickTime},
        {L"AutoClickTime", L"  750ms", 750, autoClickTime},
        {L"AutoClickTime", L"-20", -20, autoClickTime},
        {L"AutoClickTime", L"+42", 42, autoClickTime},
        {L"AutoClickTime", L"99999999999", 2147483647, autoClickTime},
        {L"CursorMoveRange", L"-3", -3, [](const SettingsRecord& r) { return r.CursorMoveRange; }},
        {L"bClickBeep", L"2", 1, [](const SettingsRecord& r) { return r.bClickBeep; }},
        {L"bClickBeep", L"yes", 0, [](const SettingsRecord& r) { return r.bClickBeep; }},
        {L"bPauseMode", L"-1", 1, [](const SettingsRecord& r) { return r.bPauseMode; }},
        {L"bDynamicViewLeft", L"0", 0, [](const SettingsRecord& r) { return r.bDynamicViewLeft; }},
        {L"ActionEnabled_3", L"2", 1, [](const SettingsRecord& r) { return r.ActionEnabled[2]; }},
        {L"ActionEnabled_7", L"5", 1, [](const SettingsRecord& r) { return r.ActionEnabled[6]; }},
        {L"ActionEnabled_1", L"0", 0, [](const SettingsRecord& r) { return r.ActionEnabled[0]; }},
        {L"RepeatInterval_2", L"-1", -1, [](const SettingsRecord& r) { return r.KeyActions[1].RepeatInterval; }},
        {L"bAlt_4", L"3", 1, [](const SettingsRecord& r) { return r.KeyActions[3].bAlt; }},
        {L"VirtualKey_1", L"abc", 0, virtualKey1},
        {L"VirtualKey_1", L"", 112, virtualKey1},
        {L"VirtualKey_1", L"2", 2, virtualKey1},
        {L"VirtualKey_1", L"-1", 255, virtualKey1},
        {L"VirtualKey_1", L"300", 44, virtualKey1},
        {L"VirtualKey_1", L"-70", 186, virtualKey1},
        {L"VirtualKey_1", L"186", 186, virtualKey1},
        {L"VirtualKey_5", L"-128", 128, [](const SettingsRecord& r) { return int32_t{r.KeyActions[4].VirtualKey}; }},
        {L"ShowConfigButton", L"5", 5, [](const SettingsRecord& r) { return r.ShowConfigButton; }, true},
        {L"ShowConfigButton", L"", 1, [](const SettingsRecord& r) { return r.ShowConfigButton; }, true},
        {L"BeepClick", L"7", 7, [](const SettingsRecord& r) { return r.BeepClick; }, true},
        {L"WaitRepeatClick", L"-2", -2, [](const SettingsRecord& r) { return r.WaitRepeatClick; }, true},
        {L"KeyPressTime", L"2500", 2500, [](const SettingsRecord& r) { return r.KeyPressTime; }, true},
        {L"MousePressTime", L"x", 0, [](const SettingsRecord& r) { return r.MousePressTime; }, true},
    };
    for (const auto& c : cases) {
        const SettingsFileKey& key = c.options ? OptionsKey(c.key) : SettingsKey(c.key);
        SettingsRecord r;
        // Each case reads into a fresh default record. Empty text leaves the default, and a number
        // is taken from the leading digits after spaces and a sign, so "  750ms" gives 750 and
        // "abc" gives 0. Values beyond int32 clamp to 2147483647. Flags, ActionEnabled included,
        // become 1 for any nonzero number. VirtualKey wraps modulo 256: -1 gives 255, 300 gives
        // 300 - 256 = 44 and -70 gives 186.
        ApplySettingsValue(key, c.text, r);
        const std::wstring what = std::wstring(c.key) + L" = \"" + c.text + L"\"";
        EXPECT_EQ(c.field(r), c.value) << std::string(what.begin(), what.end());
        // Nothing but that field changes.
        SettingsRecord others = r;
        // Applying the default text of the same key restores that one field, e.g. AutoClickTime
        // back to 1500; if the record then equals a default one, reading changed no other field.
        ApplySettingsValue(key, FormatSettingsValue(key, SettingsRecord{}), others);
        EXPECT_EQ(others, SettingsRecord{}) << std::string(what.begin(), what.end());
    }
}

TEST(SettingsFileKeys, TextsAreReadUnchangedAndFixedKeysNotAtAll) {
    SettingsRecord r;
    // DesignName and KeyText are stored exactly as given, while applying AppName and AppVersion
    // leaves the record untouched.
    ApplySettingsValue(SettingsKey(L"DesignName"), L"Punkte", r);
    ApplySettingsValue(SettingsKey(L"KeyText_3"), L"ALT+F4", r);
    ApplySettingsValue(SettingsKey(L"AppName"), L"Other", r);
    ApplySettingsValue(SettingsKey(L"AppVersion"), L"1.0", r);
    SettingsRecord expected;
    expected.DesignName = L"Punkte";
    expected.KeyActions[2].KeyText = L"ALT+F4";
    EXPECT_EQ(r, expected);
}

// Every key of a record whose flags are 0 or 1 reads back to the same
// record: no key is written from one field and read into another.
TEST(SettingsFileKeys, EveryFieldSurvivesWriteAndRead) {
    SettingsRecord source;
    int n = 0;
    // Yields 200, 207, 214 and so on, so no two numeric fields share a value and a key read into
    // the wrong field would show.
    auto next = [&] { return 200 + 7 * n++; };
    source.AutoClickTime = next();
    // Negative values for CursorMoveRange and DlgPosY check that the sign survives.
    source.CursorMoveRange = -next();
    source.DlgPosX = next();
    source.DlgPosY = -next();
    source.ViewMode = next();
    source.Zoom = next();
    source.DesignName = L"Kontrast";
    // Flags alternate, each one against its default.
    const SettingsRecord defaults;
    int32_t SettingsRecord::*flags[] = {
        &SettingsRecord::bPauseMode,        &SettingsRecord::bShowDynamicLeft,  &SettingsRecord::bShowDynamicRight,
        &SettingsRecord::bShowDynamicTop,   &SettingsRecord::bShowDynamicBottom, &SettingsRecord::bDynamicViewLeft,
        &SettingsRecord::bDynamicViewTop,   &SettingsRecord::bDynamicViewRight, &SettingsRecord::bDynamicViewBottom,
        &SettingsRecord::bRepeatClick,      &SettingsRecord::bOnlyTorvex,       &SettingsRecord::bAutoRun,
        &SettingsRecord::bStartWithLeftClick, &SettingsRecord::bAll2Off,        &SettingsRecord::bAll2LClick,
        &SettingsRecord::bDbl2LClick,       &SettingsRecord::bAutoClickPreView, &SettingsRecord::bClickBeep,
    };
    // Each flag is set to the opposite of its default, so a flag whose key is never read would
    // keep its default and differ.
    for (auto flag : flags) source.*flag = defaults.*flag ? 0 : 1;
    for (size_t i = 0; i < source.ActionEnabled.size(); ++i) source.ActionEnabled[i] = defaults.ActionEnabled[i] ? 0 : 1;
    for (size_t k = 0; k < source.KeyActions.size(); ++k) {
        KeyActionRecord& key = source.KeyActions[k];
        // Virtual keys 180, 193, 206, 219 and 232 all lie above 127, so each goes through the
        // negative written form and back.
        key.VirtualKey = static_cast<uint8_t>(180 + 13 * k);
        key.bAlt = k % 2 == 0;
        key.bControl = k % 2 == 1;
        key.bKeyRepeat = k % 3 == 0;
        key.bShift = k % 3 == 1;
        key.RepeatInterval = next();
        key.KeyText = L"Key " + std::to_wstring(k);
    }

    // The target starts from defaults; formatting every key from source and applying it must turn
    // it into source.
    SettingsRecord target;
    for (const SettingsFileKey& key : SettingsFileKeys())
        ApplySettingsValue(key, FormatSettingsValue(key, source), target);
    EXPECT_EQ(target, source);

    SettingsRecord options;
    // All five options fields differ from their defaults (ShowConfigButton 0, BeepClick 1,
    // WaitRepeatClick 1, KeyPressTime 0, MousePressTime 900), so a value lost on the way shows.
    options.ShowConfigButton = 0;
    options.BeepClick = 1;
    options.WaitRepeatClick = 1;
    options.KeyPressTime = 0;
    options.MousePressTime = 900;
    SettingsRecord optionsRead;
    for (const SettingsFileKey& key : OptionsFileKeys())
        ApplySettingsValue(key, FormatSettingsValue(key, options), optionsRead);
    EXPECT_EQ(optionsRead, options);
}

}  // namespace
