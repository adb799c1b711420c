// What the key capture field records: the modifier keys held at the moment,
// the captured combination and its text, the Alt+Tab rule of the keyboard
// hook, and the repeat interval limits. Portable: no Windows header; the
// window classes in this folder feed it the key messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keys {

// Virtual-key codes this logic needs (the same numbers as the system's).
inline constexpr uint8_t kVkTab = 0x09;
inline constexpr uint8_t kVkShift = 0x10;
inline constexpr uint8_t kVkControl = 0x11;
inline constexpr uint8_t kVkAlt = 0x12;

// Shown when the system has no name for a key.
inline constexpr wchar_t kNonStandardKeyName[] = L"Non-Standard-KeyCode";
// Alt+Tab as captured by the keyboard hook.
inline constexpr wchar_t kAltTabText[] = L"ALT+TABULATOR";

inline constexpr int kMinRepeatInterval = 100;   // ms
inline constexpr int kMaxRepeatInterval = 5000;  // ms

// "STRG+", "SHIFT+", "ALT+" for the held modifiers, always in this order,
// then the key name.
std::wstring ComposeKeyText(bool control, bool shift, bool alt, std::wstring_view keyName);

// The combination a capture produced.
struct CapturedKey {
    uint8_t virtualKey = 0;
    int control = 0;
    int shift = 0;
    int alt = 0;
    std::wstring keyText;
};

class KeyCapture {
public:
    // The flags a field starts with: those of the record it shows. The
    // "down" flags start cleared.
    void Load(int control, int shift, int alt, std::wstring text);

    // A key-down (plain or system). A modifier only sets its "down" flag and
    // returns false. Any other key is captured with the held modifiers:
    // `keyName` is the system's name for it, empty when it has none.
    // `keyCode` is the message's key code; its low byte is kept.
    bool OnKeyDown(uintptr_t keyCode, std::wstring_view keyName);
    // A key-up: releasing Alt also clears the held Control.
    void OnKeyUp(uintptr_t keyCode);
    // Alt+Tab seen by the keyboard hook: captured as Alt with Tab, and the
    // held modifiers are forgotten (their key-ups never reach the field).
    void CaptureAltTab();

    bool Captured() const { return m_bCaptured; }
    const CapturedKey& Key() const { return m_key; }
    const std::wstring& KeyText() const { return m_key.keyText; }
    bool ControlDown() const { return m_bControlDown; }
    bool ShiftDown() const { return m_bShiftDown; }
    bool AltDown() const { return m_bAltDown; }

private:
    bool m_bCaptured = false;
    CapturedKey m_key;
    bool m_bControlDown = false;
    bool m_bShiftDown = false;
    bool m_bAltDown = false;
};

// The keyboard hook's test for Alt+Tab: a key-down of Tab while Alt is
// held. Windows tells that by the event's Alt flag; Wine never sets that
// flag, so a held Alt seen in the key state counts as well.
bool IsAltTab(bool keyDown, uint32_t virtualKey, bool altFlag, bool altHeld);

// The interval field's text as the repeat interval: read as a decimal
// number (no number reads as 0), then limited as an unsigned value to
// 100..5000, so that a negative number becomes 5000.
int ClampRepeatInterval(std::wstring_view text);

}  // namespace keys
