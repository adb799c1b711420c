#include "framework/GdiObjects.h"

#include <windows.h>

size_t CountGdiObjects() {
    // The table has 16-bit indexes; index 0 is never handed out.
    size_t count = 0;
    for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
    }
    return count;
}
