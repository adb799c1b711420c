// libFuzzer target: the readings of values the program takes as text. Built
// by tests/fuzz/CMakeLists.txt (clang, ASan, UBSan), run by fuzz.sh.
//
// The input, read as UTF-16LE, is
//   - a number read like _wtoi (ReadNumberLikeWtoi),
//   - the value of every key of SETTINGS2.DAT and Lumidor.ini
//     (ApplySettingsValue), and what is then written back reads back the same,
//   - the command line of a second start (DecideSecondStart) and of a first
//     start (DecideVariant).
// Each result is compared with a plain reference written here from the
// rules of the value forms and the options, not from the code under test.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/Variants.h"
#include "base/Numbers.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// _wtoi: blanks (space, tab to carriage return), one optional sign, decimal
// digits up to the first other character; no digits give 0; a number
// beyond the 32-bit range gives the nearest end of it.
int ReferenceNumber(std::wstring_view text)
{
    size_t i = text.find_first_not_of(L" \t\n\v\f\r");
    if (i == std::wstring_view::npos) return 0;
    bool negative = false;
    if (text[i] == L'-' || text[i] == L'+') negative = text[i++] == L'-';
    while (i < text.size() && text[i] == L'0') ++i;
    size_t end = i;
    while (end < text.size() && text[end] >= L'0' && text[end] <= L'9') ++end;
    if (end - i > 10) return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    int64_t magnitude = 0;
    for (size_t k = i; k < end; ++k) magnitude = magnitude * 10 + (text[k] - L'0');
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// The number field a key stands for, from the key's description.
int32_t* NumberField(const SettingsFileKey& key, SettingsRecord& r)
{
    if (key.recordInt) return &(r.*key.recordInt);
    if (key.actionIndex >= 0) return &r.ActionEnabled.at(static_cast<size_t>(key.actionIndex));
    if (key.keyAction >= 0 && key.keyInt) return &(r.KeyActions.at(static_cast<size_t>(key.keyAction)).*key.keyInt);
    return nullptr;
}

std::wstring* TextField(const SettingsFileKey& key, SettingsRecord& r)
{
    if (key.recordText) return &(r.*key.recordText);
    if (key.keyAction >= 0 && key.keyText) return &(r.KeyActions.at(static_cast<size_t>(key.keyAction)).*key.keyText);
    return nullptr;
}

// A record in which every field a key names holds a value of its own, so
// that a value stored into the wrong field shows.
SettingsRecord MarkedRecord(const std::vector<SettingsFileKey>& keys)
{
    SettingsRecord r;
    int32_t mark = 1000;
    for (const SettingsFileKey& key : keys) {
        if (int32_t* n = NumberField(key, r)) *n = mark;
        if (std::wstring* t = TextField(key, r)) *t = L"mark " + std::to_wstring(mark);
        if (key.form == ValueForm::VirtualKey) {
            r.KeyActions.at(static_cast<size_t>(key.keyAction)).VirtualKey = static_cast<uint8_t>(mark);
        }
        mark += 7;
    }
    return r;
}

void CheckKeys(const std::vector<SettingsFileKey>& keys, const SettingsRecord& start, std::wstring_view value)
{
    const int number = ReferenceNumber(value);
    // Assigned, not made anew for every key: their texts keep their memory.
    static SettingsRecord got, expected, reread;
    for (const SettingsFileKey& key : keys) {
        got = start;
        ApplySettingsValue(key, value, got);
        expected = start;
        if (!value.empty()) {
            switch (key.form) {
            case ValueForm::Fixed: break;
            case ValueForm::Text: *TextField(key, expected) = std::wstring(value); break;
            case ValueForm::VirtualKey:
                expected.KeyActions.at(static_cast<size_t>(key.keyAction)).VirtualKey =
                    static_cast<uint8_t>(static_cast<unsigned>(number) % 256);
                break;
            case ValueForm::Flag:
            case ValueForm::Number: *NumberField(key, expected) = number != 0 ? 1 : 0; break;
            case ValueForm::Integer:
            case ValueForm::OptionFlag: *NumberField(key, expected) = number; break;
            }
        }
        Check(got == expected);

        // What the writer makes of a value read reads back as the same value.
        if (value.empty() && key.form != ValueForm::Fixed) continue;
        const std::wstring written = FormatSettingsValue(key, got);
        reread = got;
        ApplySettingsValue(key, written, reread);
        if (key.form == ValueForm::Fixed) {
            Check(written == key.fixedText);
            Check(reread == start);
        } else if (key.form == ValueForm::OptionFlag) {
            // Written as 1 or 0, read as the plain number.
            Check(*NumberField(key, reread) == (*NumberField(key, got) != 0 ? 1 : 0));
        } else {
            Check(reread == got);
        }
    }
}

bool ContainsIgnoringCase(std::wstring_view text, std::wstring_view word, size_t& at)
{
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k) {
            wchar_t c = text[i + k];
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
            same = c == word[k];
        }
        if (same) {
            at = i;
            return true;
        }
    }
    return false;
}

SecondStartCommand ReferenceSecondStart(std::wstring_view line)
{
    SecondStartCommand c;
    size_t at = 0;
    if (line.empty()) {
        c.action = SecondStartAction::OpenConfiguration;
        return c;
    }
    if (ContainsIgnoringCase(line, L"/CLOSE", at)) {
        c.action = SecondStartAction::Close;
        return c;
    }
    struct Option {
        std::wstring_view word, name;
        int what, low, high;
    };
    static const Option options[] = {{L"/RELEASETIME", L"ReleaseTime", 1, 100, 5000},
                                     {L"/MOTIONTOL", L"MotionTol", 2, 0, 30},
                                     {L"/MENUSIZE", L"MenuSize", 3, 1, 7}};
    for (const Option& o : options) {
        if (!ContainsIgnoringCase(line, o.word, at)) continue;
        const int value = ReferenceNumber(line.substr(at + o.word.size()));
        if (value >= o.low && value <= o.high) {
            c.action = SecondStartAction::SendValue;
            c.what = o.what;
            c.value = value;
        } else {
            c.action = SecondStartAction::ShowMessage;
            c.message = L"Kommandozeile: Parameter '" + std::wstring(o.name) +
                        L"' liegt au\u00dferhalb des g\u00fcltigen Bereichs (" + std::to_wstring(o.low) + L"-" +
                        std::to_wstring(o.high) + L")!";
        }
        return c;
    }
    c.action = SecondStartAction::ShowMessage;
    c.message = L"Command line: Unknown command!";
    return c;
}

VariantFlags ReferenceVariant(std::wstring_view line)
{
    VariantFlags v;
    size_t at = 0;
    if (ContainsIgnoringCase(line, L"_NOAUTOCLICK", at)) {
        v.noAutoClick = true;
    } else if (ContainsIgnoringCase(line, L"_QUILLON", at)) {
        v.noAutoClick = v.companion = v.quillon = true;
    } else if (ContainsIgnoringCase(line, L"_TESSARY", at)) {
        v.noAutoClick = v.companion = true;
    } else {
        v.endProgram = !line.empty();
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // UTF-16 units, as wchar_t holds them on Windows.
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));

    Check(ReadNumberLikeWtoi(text) == ReferenceNumber(text));
    static const SettingsRecord settingsStart = MarkedRecord(SettingsFileKeys());
    static const SettingsRecord optionsStart = MarkedRecord(OptionsFileKeys());
    CheckKeys(SettingsFileKeys(), settingsStart, text);
    CheckKeys(OptionsFileKeys(), optionsStart, text);

    const SecondStartCommand command = DecideSecondStart(text);
    Check(command == ReferenceSecondStart(text));
    if (command.action == SecondStartAction::SendValue) {
        Check(command.value >= 0 && command.value <= 5000);
    }
    Check(DecideVariant(text) == ReferenceVariant(text));
    return 0;
}
