/*
 * Counts the GDI objects this process holds by asking every 16-bit handle value for its object
 * type. One walk helper serves both functions: one returns the plain total, the other a text with
 * a count for each type name.
 */
#include "framework/GdiObjects.h"

#include <windows.h>

#include <map>

namespace {

// Object type (OBJ_*) of every live handle value. The table has 16-bit
// indexes; index 0 is never handed out.
template <typename Visit>
void ForEachGdiObject(Visit visit) {
    for (ULONG_PTR index = 1; index <= 0xFFFF; ++index) {
        // GetObjectType gives 0 for a value with no object, so only live entries reach the
        // visitor.
        if (const DWORD type = ::GetObjectType(reinterpret_cast<HGDIOBJ>(index))) visit(type);
    }
}

const char* TypeName(DWORD type) {
    switch (type) {
    // Both kinds of pen share one name and are counted together.
    case OBJ_PEN: case OBJ_EXTPEN: return "pen";
    case OBJ_BRUSH: return "brush";
    case OBJ_DC: return "dc";
    case OBJ_MEMDC: return "memdc";
    case OBJ_PAL: return "palette";
    case OBJ_FONT: return "font";
    case OBJ_BITMAP: return "bitmap";
    case OBJ_REGION: return "region";
    default: return "other";
    }
}

}  // namespace

size_t CountGdiObjects() {
    size_t count = 0;
    ForEachGdiObject([&](DWORD) { ++count; });
    return count;
}

std::string DescribeGdiObjects() {
    size_t count = 0;
    std::map<std::string, size_t> byType;
    ForEachGdiObject([&](DWORD type) {
        ++count;
        // The std::map keeps the names sorted, so "bitmap" comes before "brush".
        ++byType[TypeName(type)];
    });
    std::string text = std::to_string(count) + " (";
    for (const auto& [name, n] : byType) text += name + " " + std::to_string(n) + ", ";
    // Drops the trailing ", ". With no objects found, the text is "0 ()".
    if (!byType.empty()) text.resize(text.size() - 2);
    return text + ")";
}
