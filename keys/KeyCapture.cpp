/*
 * Pure logic of the key capture field, which tracks which modifiers are down and turns the next
 * other key into a captured combination with its text. Load resets the state from a record.
 * OnKeyDown and OnKeyUp follow the key messages, and CaptureAltTab overrides the result when the
 * hook sees Alt+Tab. IsAltTab and ClampRepeatInterval serve the hook and the interval field.
 */
#include "keys/KeyCapture.h"

#include <utility>

#include "base/Numbers.h"

namespace keys {

// For example, control and alt with "F5" give "STRG+ALT+F5".
std::wstring ComposeKeyText(bool control, bool shift, bool alt, std::wstring_view keyName) {
    std::wstring text;
    if (control) text += L"STRG+";
    if (shift) text += L"SHIFT+";
    if (alt) text += L"ALT+";
    text += keyName;
    return text;
}

void KeyCapture::Load(int control, int shift, int alt, std::wstring text) {
    m_bCaptured = false;
    // The captured key starts cleared (virtual key 0); only the flags and text of the record are
    // kept.
    m_key = CapturedKey{};
    m_key.control = control;
    m_key.shift = shift;
    m_key.alt = alt;
    m_key.keyText = std::move(text);
    m_bControlDown = m_bShiftDown = m_bAltDown = false;
}

bool KeyCapture::OnKeyDown(uintptr_t keyCode, std::wstring_view keyName) {
    switch (keyCode) {
    // A modifier changes no part of the captured key.
    case kVkControl:
        m_bControlDown = true;
        return false;
    case kVkShift:
        m_bShiftDown = true;
        return false;
    case kVkAlt:
        m_bAltDown = true;
        return false;
    default:
        break;
    }
    m_key.keyText = ComposeKeyText(m_bControlDown, m_bShiftDown, m_bAltDown,
                                   keyName.empty() ? std::wstring_view(kNonStandardKeyName) : keyName);
    // Only the low byte is stored: 0x1A5 becomes 0xA5.
    m_key.virtualKey = static_cast<uint8_t>(keyCode & 0xFF);
    m_key.control = m_bControlDown ? 1 : 0;
    m_key.shift = m_bShiftDown ? 1 : 0;
    m_key.alt = m_bAltDown ? 1 : 0;
    m_bCaptured = true;
    return true;
}

void KeyCapture::OnKeyUp(uintptr_t keyCode) {
    switch (keyCode) {
    case kVkControl:
        m_bControlDown = false;
        break;
    case kVkShift:
        m_bShiftDown = false;
        break;
    case kVkAlt:
        m_bAltDown = false;
        m_bControlDown = false;
        break;
    default:
        break;
    }
}

void KeyCapture::CaptureAltTab() {
    m_bCaptured = true;
    // The "down" flags are cleared because the hook swallowed the events and their key-ups never
    // arrive.
    m_bControlDown = m_bShiftDown = m_bAltDown = false;
    m_key.control = 0;
    m_key.shift = 0;
    m_key.alt = 1;
    m_key.virtualKey = kVkTab;
    m_key.keyText = kAltTabText;
}

bool IsAltTab(bool keyDown, uint32_t virtualKey, bool altFlag, bool altHeld) {
    return keyDown && virtualKey == kVkTab && (altFlag || altHeld);
}

int ClampRepeatInterval(std::wstring_view text) {
    // The value is read as unsigned: "-1" gives 0xFFFFFFFF and so 5000, "" gives 0 and so 100, and
    // "750" stays 750.
    const auto value = static_cast<uint32_t>(ReadNumberLikeWtoi(text));
    if (value < static_cast<uint32_t>(kMinRepeatInterval)) return kMinRepeatInterval;
    if (value > static_cast<uint32_t>(kMaxRepeatInterval)) return kMaxRepeatInterval;
    return static_cast<int>(value);
}

}  // namespace keys
