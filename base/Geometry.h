// Portable point and rectangle in screen pixels. The layout matches the
// Win32 POINT and RECT (four signed 32-bit values), so the window code can
// hand them over field by field without any conversion rules of its own.
#pragma once

#include <cstdint>

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Left and top edges belong to the rectangle, right and bottom do not,
    // as with PtInRect.
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};
