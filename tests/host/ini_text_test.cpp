// Finding a value in the text of a settings file as the profile functions
// find it: what the check of a freshly written file relies on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/IniText.h"

namespace {

TEST(IniText, FindsTheValueTheProfileFunctionsWouldRead)
{
    const std::wstring text =
        L"[Notes]\r\nAutoClickTime=1\r\n"
        L" [ common ] \r\nautoclicktime =  2500 \r\nAutoClickTime=3000\r\nEmpty=\r\nNoEquals\r\n"
        L"Text=a=b\r\n[KEYS]\nKeyText_1=\tEnter\t\n[COMMON]\r\nLater=x\r\n";
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        std::optional<std::wstring> value;
    } cases[] = {
        {L"COMMON", L"AutoClickTime", L"2500"},  // the first of two, in any case, without blanks
        {L"Notes", L"AutoClickTime", L"1"},      // keys belong to their section
        {L"COMMON", L"Empty", L""},
        {L"COMMON", L"NoEquals", std::nullopt},
        {L"COMMON", L"Text", L"a=b"},           // only the first equals sign splits
        {L"KEYS", L"KeyText_1", L"Enter"},      // LF line ends, tabs around the value
        {L"COMMON", L"Later", std::nullopt},    // only the first section of a name counts
        {L"Missing", L"AutoClickTime", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> found = FindIniValue(text, c.section, c.key);
        EXPECT_EQ(found.has_value(), c.value.has_value()) << "[" << std::string(c.section, c.section + wcslen(c.section)) << "]";
        if (found && c.value) {
            EXPECT_EQ(*found, *c.value);
        }
    }
}

TEST(IniText, ACutFileLacksItsLastKeys)
{
    const std::wstring whole = L"[COMMON]\r\nAutoClickTime=2500\r\nCursorMoveRange=12\r\n";
    // Every cut before the value's last digit.
    for (size_t length = 0; length <= whole.find(L"12") + 1; ++length) {
        const std::wstring cut = whole.substr(0, length);
        const std::optional<std::wstring> found = FindIniValue(cut, L"COMMON", L"CursorMoveRange");
        EXPECT_TRUE(!found || *found != L"12") << "cut after " << length << " characters";
    }
    EXPECT_EQ(FindIniValue(whole, L"COMMON", L"CursorMoveRange"), L"12");
}

}  // namespace
