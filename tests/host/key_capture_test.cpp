/*
 * Tests KeyCapture, which turns a stream of key-down and key-up messages into a key record and a
 * display text. The record holds the low byte of the key code and 0/1 flags for control, shift and
 * alt. The text joins the held modifiers in the fixed order STRG, SHIFT, ALT, then the key's
 * system name, with '+'. Load sets the record and text and clears the held-key state. Key messages
 * update held state and capture on a non-modifier key, and CaptureAltTab forces an ALT+TABULATOR
 * record. The free functions IsAltTab and ClampRepeatInterval are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/KeyCapture.h"

namespace {

using keys::KeyCapture;

constexpr uint8_t kCtrl = keys::kVkControl;
constexpr uint8_t kShift = keys::kVkShift;
constexpr uint8_t kAlt = keys::kVkAlt;
constexpr uint8_t kDelete = 0x2E;
constexpr uint8_t kF4 = 0x73;
constexpr uint8_t kA = 'A';

// One key message as the field sees it: down or up, key code, and for a
// key-down the system's name of the key.
struct Stroke {
    bool down;
    // Wider than a byte, so a case can pass a code above 0xFF and see it cut to its low byte.
    uintptr_t vk;
    std::wstring name;
};
// The name defaults to empty; modifier keys are passed without one because their names never
// appear in the text.
Stroke Down(uintptr_t vk, std::wstring name = L"") { return {true, vk, std::move(name)}; }
Stroke Up(uintptr_t vk) { return {false, vk, L""}; }

// The expected state after the strokes. Where nothing is captured, the text, key code and flags
// are the ones given to Load.
struct CaptureCase {
    const char* what;
    std::vector<Stroke> strokes;
    bool captured;
    std::wstring text;
    uint8_t vk;
    int control, shift, alt;
};

TEST(KeyCapture, ComposesTheTextFromTheHeldModifiers) {
    // Releasing Alt clears held Control as well as Alt. Releasing Shift or Control clears only
    // that key. A key without a system name shows as Non-Standard-KeyCode, and a later key
    // replaces an earlier capture.
    const std::vector<CaptureCase> cases = {
        {"plain key", {Down(kA, L"A")}, true, L"A", kA, 0, 0, 0},
        {"Ctrl+Alt+Delete",
         {Down(kCtrl), Down(kAlt), Down(kDelete, L"Delete")}, true, L"STRG+ALT+Delete", kDelete, 1, 0, 1},
        {"modifiers pressed Alt, Shift, Ctrl still read STRG, SHIFT, ALT",
         {Down(kAlt), Down(kShift), Down(kCtrl), Down(kA, L"A")}, true, L"STRG+SHIFT+ALT+A", kA, 1, 1, 1},
        {"Alt+F4", {Down(kAlt), Down(kF4, L"F4")}, true, L"ALT+F4", kF4, 0, 0, 1},
        {"Shift alone captures nothing", {Down(kShift), Up(kShift)}, false, L"old", 0, 0, 0, 0},
        {"all three modifiers alone capture nothing",
         {Down(kCtrl), Down(kShift), Down(kAlt)}, false, L"old", 0, 0, 0, 0},
        {"releasing Alt also forgets Control",
         {Down(kCtrl), Down(kAlt), Up(kAlt), Down(kA, L"A")}, true, L"A", kA, 0, 0, 0},
        {"a new Control key-down after that counts again",
         {Down(kCtrl), Down(kAlt), Up(kAlt), Down(kCtrl), Down(kA, L"A")}, true, L"STRG+A", kA, 1, 0, 0},
        {"releasing Shift keeps Control",
         {Down(kCtrl), Down(kShift), Up(kShift), Down(kA, L"A")}, true, L"STRG+A", kA, 1, 0, 0},
        {"releasing Control keeps Alt",
         {Down(kCtrl), Down(kAlt), Up(kCtrl), Down(kA, L"A")}, true, L"ALT+A", kA, 0, 0, 1},
        {"a key without a system name",
         {Down(kCtrl), Down(0xE8)}, true, L"STRG+Non-Standard-KeyCode", 0xE8, 1, 0, 0},
        {"the key code keeps its low byte only", {Down(0x1241, L"A")}, true, L"A", 0x41, 0, 0, 0},
        {"the last key wins", {Down(kA, L"A"), Down(kF4, L"F4")}, true, L"F4", kF4, 0, 0, 0},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyCapture capture;
        // Loads an empty record with the text "old", so a case that captures nothing can show that
        // the loaded record stays untouched.
        capture.Load(0, 0, 0, L"old");
        for (const Stroke& s : c.strokes) {
            if (s.down)
                capture.OnKeyDown(s.vk, s.name);
            else
                capture.OnKeyUp(s.vk);
        }
        EXPECT_EQ(capture.Captured(), c.captured);
        EXPECT_EQ(capture.KeyText(), c.text);
        EXPECT_EQ(capture.Key().virtualKey, c.vk);
        EXPECT_EQ(capture.Key().control, c.control);
        EXPECT_EQ(capture.Key().shift, c.shift);
        EXPECT_EQ(capture.Key().alt, c.alt);
    }
}

TEST(KeyCapture, LoadKeepsTheRecordFlagsUntilAKeyIsCaptured) {
    // Control is held before Load, so the ControlDown check below shows that Load clears the
    // held-key state.
    KeyCapture capture;
    capture.OnKeyDown(kCtrl, L"");
    // The loaded flags and text become the record; its key code stays 0 because Load is not given
    // one.
    capture.Load(1, 0, 1, L"STRG+ALT+Entf");
    EXPECT_FALSE(capture.Captured());
    EXPECT_FALSE(capture.ControlDown()) << "held-key state starts cleared";
    EXPECT_EQ(capture.Key().control, 1);
    EXPECT_EQ(capture.Key().alt, 1);
    EXPECT_EQ(capture.Key().virtualKey, 0);
    EXPECT_EQ(capture.KeyText(), L"STRG+ALT+Entf");
}

TEST(KeyCapture, AltTabFromTheHookReplacesWhateverWasHeld) {
    KeyCapture capture;
    capture.Load(0, 0, 0, L"");
    capture.OnKeyDown(kCtrl, L"");
    capture.OnKeyDown(kShift, L"");
    capture.OnKeyDown(kAlt, L"");
    // Called while all three modifiers are held, yet only alt ends up set in the record and no
    // modifier remains held.
    capture.CaptureAltTab();
    EXPECT_TRUE(capture.Captured());
    EXPECT_EQ(capture.KeyText(), L"ALT+TABULATOR");
    EXPECT_EQ(capture.Key().virtualKey, keys::kVkTab);
    EXPECT_EQ(capture.Key().control, 0);
    EXPECT_EQ(capture.Key().shift, 0);
    EXPECT_EQ(capture.Key().alt, 1);
    EXPECT_FALSE(capture.ControlDown() || capture.ShiftDown() || capture.AltDown());
}

TEST(KeyCapture, AltTabNeedsTabDownWithAltFromEitherSource) {
    struct Case {
        bool down;
        uint32_t vk;
        bool altFlag, altHeld, expected;
    };
    const Case cases[] = {
        {true, keys::kVkTab, true, false, true},   // Windows: the event's Alt flag
        {true, keys::kVkTab, false, true, true},   // Wine: no flag, Alt held
        {true, keys::kVkTab, false, false, false}, // plain Tab moves the focus
        {false, keys::kVkTab, true, true, false},  // key-up
        {true, 'A', true, true, false},
    };
    for (const Case& c : cases) {
        // True only for a Tab key-down with Alt known from either the event's flag or the held
        // state. A key-up, another key, or Tab without Alt gives false.
        EXPECT_EQ(keys::IsAltTab(c.down, c.vk, c.altFlag, c.altHeld), c.expected)
            << "down " << c.down << " vk " << c.vk << " flag " << c.altFlag << " held " << c.altHeld;
    }
}

// The result lies in 100 to 5000. Leading digits are read and trailing letters ignored: "250ms"
// gives 250, while "12ms", "abc" and "" fall to 100. A minus sign wraps to a huge unsigned value:
// "-1" gives 5000, as does the too-long "99999999999".
TEST(KeyCapture, RepeatIntervalIsClampedAsAnUnsignedValue) {
    const struct {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"50", 100},      {L"9000", 5000}, {L"", 100},        {L"-1", 5000},   {L"-200", 5000},
        {L"100", 100},     {L"5000", 5000}, {L"99", 100},      {L"5001", 5000}, {L"750", 750},
        {L"abc", 100},     {L"0", 100},     {L"12ms", 100},    {L"250ms", 250}, {L"99999999999", 5000},
    };
    for (const auto& c : cases) {
        // The pointer difference gives the index of the failing case, since the texts alone may be
        // empty.
        EXPECT_EQ(keys::ClampRepeatInterval(c.text), c.expected) << "text #" << (&c - cases);
    }
}

}  // namespace
