// Click action codes, drag states and the mouse event flags the engine
// synthesizes. The codes travel in window messages between the windows
// (the engine's perform-action and the main window's click-action message,
// base/Protocol.h).
#pragma once

#include <cstdint>

enum ClickActionCode : int {
    ClickActionNone = 0,    // clicking paused
    ClickActionLeft = 1,
    ClickActionMiddle = 2,
    ClickActionRight = 3,
    ClickActionDouble = 4,
    ClickActionDrag = 5,
};

// The menu compares the engine's drag state with DragIdle, so the numbers
// are part of the interface.
enum DragStateCode : int {
    DragIdle = 3,
    DragHolding = 4,
};

// MOUSEEVENTF_* values of the events the engine sends.
namespace MouseFlags {
inline constexpr uint32_t LeftDown = 0x0002;
inline constexpr uint32_t LeftUp = 0x0004;
inline constexpr uint32_t RightDown = 0x0008;
inline constexpr uint32_t RightUp = 0x0010;
inline constexpr uint32_t MiddleDown = 0x0020;
inline constexpr uint32_t MiddleUp = 0x0040;
inline constexpr uint32_t LeftClick = LeftDown | LeftUp;        // 0x0006
inline constexpr uint32_t RightClick = RightDown | RightUp;     // 0x0018
inline constexpr uint32_t MiddleClick = MiddleDown | MiddleUp;  // 0x0060
}  // namespace MouseFlags

// Bits of GetMouseButtonState.
namespace ButtonStateBits {
inline constexpr unsigned Left = 1u << 0;
inline constexpr unsigned Middle = 1u << 1;
inline constexpr unsigned Right = 1u << 2;
inline constexpr unsigned Switch = 1u << 3;
}  // namespace ButtonStateBits

// Virtual-key codes of the modifiers a key action holds.
namespace ModifierKeys {
inline constexpr uint8_t Shift = 0x10;
inline constexpr uint8_t Control = 0x11;
inline constexpr uint8_t Menu = 0x12;  // Alt
}  // namespace ModifierKeys

// Left and right exchanged when the user swapped the mouse buttons; the
// middle button is left as it is.
uint32_t SwapMouseFlags(uint32_t flags, bool buttonsSwapped);
