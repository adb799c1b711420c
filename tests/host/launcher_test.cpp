// Setup's reading of LSetup.ini and its choice of the installer by the
// user's language, against an in-memory profile file.
#include "launcher/LauncherConfig.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using launcher::ChooseTarget;
using launcher::CountTargets;
using launcher::ReadLauncherConfig;

// Folds each character with std::towupper so FakeProfile can store and look up section and key
// names without regard to case; "Dir", "DIR" and "dir" all become "DIR".
std::wstring Upper(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

// A profile file as the profile functions see it: section and key names
// without regard to case, a key written with an empty value reads as "".
class FakeProfile {
public:
    // Stores the value under the upper-cased pair, so a later Set of the same names in another
    // case overwrites the earlier one. It returns *this so that calls chain.
    FakeProfile& Set(std::wstring_view section, std::wstring_view key, std::wstring value) {
        m_values[{Upper(section), Upper(key)}] = std::move(value);
        return *this;
    }

    // The returned lambda captures this, so the FakeProfile must outlive every call through the
    // reader. A key never set reads as an empty string, exactly like a key set to "", so missing
    // and empty values look the same to the code under test.
    launcher::ProfileReader Reader() const {
        return [this](std::wstring_view section, std::wstring_view key) {
            auto it = m_values.find({Upper(section), Upper(key)});
            return it == m_values.end() ? std::wstring() : it->second;
        };
    }

private:
    // Keyed by (upper-cased section, upper-cased key).
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> m_values;
};

// The German variants share the primary language 0x07 in the low 10 bits and differ only in the
// sub-language bits above them; kNeutral is 0.
constexpr unsigned kGerman = 0x0407;
constexpr unsigned kGermanAustria = 0x0C07;
constexpr unsigned kGermanSwitzerland = 0x0807;
constexpr unsigned kGermanLuxembourg = 0x1007;
constexpr unsigned kGermanLiechtenstein = 0x1407;
constexpr unsigned kEnglishUS = 0x0409;
constexpr unsigned kFrench = 0x040C;
constexpr unsigned kNeutral = 0x0000;

// The targets of a file: T1, T2, ... in order; nullopt leaves a key out,
// "" writes it empty.
using Targets = std::vector<std::optional<std::wstring>>;

// NAME, Dir and VERSION are always present and non-empty, so only the targets decide each case.
// Entry i is written as key T(i+1), so {kDe, nullopt, kOther} writes T1 and T3 but no T2.
FakeProfile WithTargets(const Targets& targets) {
    FakeProfile profile;
    profile.Set(L"APPLICATION", L"NAME", L"Lumidor")
        .Set(L"APPLICATION", L"Dir", L"Lumidor")
        .Set(L"APPLICATION", L"VERSION", L"1.0.0");
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i]) profile.Set(L"TARGET", L"T" + std::to_wstring(i + 1), *targets[i]);
    return profile;
}

struct ChoiceCase {
    const char* name;
    Targets targets;
    unsigned languageId;
    int count;                         // what CountTargets finds
    std::optional<std::wstring> started;  // nullopt: configuration error
};

// Lets gtest print a parameter by its case name instead of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class TargetChoice : public ::testing::TestWithParam<ChoiceCase> {};

// CountTargets and ReadLauncherConfig each get their own reader from the same profile, so the
// count is checked independently of which target is chosen.
TEST_P(TargetChoice, CountsTheTargetsAndStartsTheOneForTheLanguage) {
    const ChoiceCase& c = GetParam();
    const FakeProfile profile = WithTargets(c.targets);
    EXPECT_EQ(CountTargets(profile.Reader()), c.count);
    std::optional<launcher::LauncherConfig> config = ReadLauncherConfig(profile.Reader(), c.languageId);
    if (!c.started) {
        // gtest streams the message only when the expectation fails, that is, only when config
        // holds a value, so the dereference is reached only then. Each wchar_t is narrowed one by
        // one into a std::string.
        EXPECT_FALSE(config) << "starts " << std::string(config->target.begin(), config->target.end());
        return;
    }
    // ASSERT ends the test here, so the next line never dereferences an empty optional.
    ASSERT_TRUE(config) << "configuration error";
    EXPECT_EQ(config->target, *c.started);
}

const std::wstring kDe = L"Lumidor-Setup-Deutsch.exe";
const std::wstring kEn = L"Lumidor-Setup-English.exe";
const std::wstring kOther = L"Lumidor-Setup-Other.exe";

// With two or more targets, any language whose primary language is German gets T1, and every other
// language, neutral included, gets T2. With one target, T1 starts whatever the language. Counting
// stops at the first missing or empty Tn, and a count of 0 is a configuration error.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetChoice,
    ::testing::Values(
        ChoiceCase{"NoTargetIsAnError", {}, kGerman, 0, std::nullopt},
        ChoiceCase{"OnlyT1StartsForGerman", {kDe}, kGerman, 1, kDe},
        ChoiceCase{"OnlyT1StartsForEnglish", {kDe}, kEnglishUS, 1, kDe},
        ChoiceCase{"OnlyT1StartsForFrench", {kDe}, kFrench, 1, kDe},
        ChoiceCase{"GermanGetsT1", {kDe, kEn}, kGerman, 2, kDe},
        ChoiceCase{"AustrianGermanGetsT1", {kDe, kEn}, kGermanAustria, 2, kDe},
        ChoiceCase{"SwissGermanGetsT1", {kDe, kEn}, kGermanSwitzerland, 2, kDe},
        ChoiceCase{"LuxembourgGermanGetsT1", {kDe, kEn}, kGermanLuxembourg, 2, kDe},
        ChoiceCase{"LiechtensteinGermanGetsT1", {kDe, kEn}, kGermanLiechtenstein, 2, kDe},
        ChoiceCase{"EnglishGetsT2", {kDe, kEn}, kEnglishUS, 2, kEn},
        ChoiceCase{"FrenchGetsT2", {kDe, kEn}, kFrench, 2, kEn},
        ChoiceCase{"NeutralLanguageGetsT2", {kDe, kEn}, kNeutral, 2, kEn},
        // Only the low 10 bits are the primary language: 0x0207 is not
        // German although its low byte is 7.
        ChoiceCase{"PrimaryLanguage0x207IsNotGerman", {kDe, kEn}, 0x0207, 2, kEn},
        // The sub-language takes the high 6 bits whatever they are.
        ChoiceCase{"GermanWithTheHighestSubLanguage", {kDe, kEn}, 0xFC07, 2, kDe},
        ChoiceCase{"T1MissingCountsNothingAndFails", {std::nullopt, kEn}, kEnglishUS, 0, std::nullopt},
        ChoiceCase{"T1MissingFailsForGermanToo", {std::nullopt, kEn}, kGerman, 0, std::nullopt},
        ChoiceCase{"T1EmptyCountsNothingAndFails", {L"", kEn}, kEnglishUS, 0, std::nullopt},
        ChoiceCase{"T2EmptyWithT3StartsT1ForEnglish", {kDe, L"", kOther}, kEnglishUS, 1, kDe},
        ChoiceCase{"T2MissingWithT3StartsT1ForEnglish", {kDe, std::nullopt, kOther}, kEnglishUS, 1, kDe},
        ChoiceCase{"ThreeTargetsEnglishGetsT2", {kDe, kEn, kOther}, kEnglishUS, 3, kEn},
        ChoiceCase{"ThreeTargetsGermanGetsT1", {kDe, kEn, kOther}, kGermanAustria, 3, kDe},
        ChoiceCase{"CountingStopsAtTheFirstGap", {kDe, kEn, kOther, std::nullopt, kOther}, kFrench, 3, kEn}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// ChooseTarget alone: fewer than two targets never look at the language.
TEST(ChooseTarget, FewerThanTwoTargetsAlwaysGiveT1) {
    // ChooseTarget returns 1 even for a count of 0 and for language 0xFFFF. The no-target error
    // checked above therefore comes through ReadLauncherConfig, not from this choice.
    for (int count : {0, 1})
        for (unsigned language : {kGerman, kEnglishUS, kFrench, kNeutral, 0xFFFFu})
            EXPECT_EQ(ChooseTarget(count, language), 1) << count << " targets, language " << language;
}

// A null pointer in either field means no key is left out or written empty.
struct ApplicationCase {
    const char* name;
    const wchar_t* missingKey;  // left out
    const wchar_t* emptyKey;    // written empty
};

void PrintTo(const ApplicationCase& c, std::ostream* os) {
    *os << c.name;
}

class RequiredApplicationValue : public ::testing::TestWithParam<ApplicationCase> {};

// NAME, Dir and VERSION are each required, whatever the targets say.
TEST_P(RequiredApplicationValue, MissingOrEmptyIsAConfigurationError) {
    const ApplicationCase& c = GetParam();
    FakeProfile profile;
    for (const wchar_t* key : {L"NAME", L"Dir", L"VERSION"}) {
        // The key names are compared with exact case, so missingKey and emptyKey must be spelled
        // "NAME", "Dir" or "VERSION" as in this loop.
        if (c.missingKey && std::wstring_view(key) == c.missingKey) continue;
        // Every other key gets the non-empty value "x", so the case's one key alone decides the
        // result.
        profile.Set(L"APPLICATION", key, c.emptyKey && std::wstring_view(key) == c.emptyKey ? L"" : L"x");
    }
    // Two valid targets, so the error can only come from the APPLICATION value.
    profile.Set(L"TARGET", L"T1", kDe).Set(L"TARGET", L"T2", kEn);
    EXPECT_FALSE(ReadLauncherConfig(profile.Reader(), kGerman));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RequiredApplicationValue,
    ::testing::Values(ApplicationCase{"NameMissing", L"NAME", nullptr},
                      ApplicationCase{"NameEmpty", nullptr, L"NAME"},
                      ApplicationCase{"DirMissing", L"Dir", nullptr},
                      ApplicationCase{"DirEmpty", nullptr, L"Dir"},
                      ApplicationCase{"VersionMissing", L"VERSION", nullptr},
                      ApplicationCase{"VersionEmpty", nullptr, L"VERSION"}),
    [](const ::testing::TestParamInfo<ApplicationCase>& info) { return info.param.name; });

// Section and key names are written in mixed case, and the values contain spaces, backslashes and
// a relative path. Each value comes back unchanged. There is only T1, so English also starts it.
TEST(LauncherConfig, KeepsTheApplicationValuesAsWritten) {
    FakeProfile profile;
    profile.Set(L"application", L"name", L"Lumidor 8")
        .Set(L"Application", L"DIR", L"ZEMTA\\Lumidor")
        .Set(L"APPLICATION", L"Version", L"8.0.1")
        .Set(L"target", L"t1", L"..\\de\\Setup DE.exe");
    std::optional<launcher::LauncherConfig> config = ReadLauncherConfig(profile.Reader(), kEnglishUS);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->name, L"Lumidor 8");
    EXPECT_EQ(config->dir, L"ZEMTA\\Lumidor");
    EXPECT_EQ(config->version, L"8.0.1");
    EXPECT_EQ(config->target, L"..\\de\\Setup DE.exe");
}

TEST(LauncherConfig, WindowTextFramesTheName) {
    EXPECT_EQ(launcher::WindowText(L"Lumidor 8"), L"ZEMTA Lumidor 8 SETUP");
    EXPECT_EQ(launcher::WindowText(L"Lumidor"), L"ZEMTA Lumidor SETUP");
}

// The file name LSetup.ini is joined to the folder with a single backslash; a folder with a space
// in its name is kept as is.
TEST(LauncherConfig, TheFileLiesInTheGivenFolder) {
    EXPECT_EQ(launcher::ConfigPath(L"C:\\Users\\anna\\Downloads"), L"C:\\Users\\anna\\Downloads\\LSetup.ini");
    EXPECT_EQ(launcher::ConfigPath(L"D:\\Lumidor 8"), L"D:\\Lumidor 8\\LSetup.ini");
}

}  // namespace
