#include "engine/ClickActions.h"

uint32_t SwapMouseFlags(uint32_t flags, bool buttonsSwapped)
{
    if (!buttonsSwapped)
        return flags;

    using namespace MouseFlags;
    // XOR with 0x1E turns left down+up into right down+up and back; a lone
    // left down or left up becomes the right one. Middle bits pass through.
    constexpr uint32_t kSwapClick = LeftClick | RightClick;     // 0x001E
    constexpr uint32_t kSwapDown = LeftDown | RightDown;        // 0x000A
    constexpr uint32_t kSwapUp = LeftUp | RightUp;              // 0x0014

    if ((flags & LeftClick) == LeftClick)
        return flags ^ kSwapClick;
    if ((flags & RightClick) == RightClick)
        return flags ^ kSwapClick;
    if (flags & LeftDown)
        return flags ^ kSwapDown;
    if (flags & LeftUp)
        return flags ^ kSwapUp;
    return flags;
}
