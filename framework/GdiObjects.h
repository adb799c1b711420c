// How many GDI objects this process holds, counted from the inside: every
// handle value of the GDI table is asked for its object type. Wine takes a
// handle value without its upper word for the entry itself, so the count is
// exact there (stock objects included); Windows wants the whole handle, and
// GetGuiResources answers the same question there.
#pragma once

#include <cstddef>
#include <string>

size_t CountGdiObjects();

// The count with its parts by object type: "283 (bitmap 40, brush 12, ...)".
std::string DescribeGdiObjects();
