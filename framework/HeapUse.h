// What this process holds in its heaps, walked from the inside: the blocks
// in use and their bytes, over every heap of the process (the C runtime's
// included). For the long soak, which tells a leak of the program's own
// allocations apart from memory that the system keeps for itself.
#pragma once

#include <cstdint>
#include <string>

struct HeapUse {
    std::uint64_t busyBytes = 0;
    std::uint64_t busyBlocks = 0;
};

HeapUse MeasureHeapUse();

// "heap 1234567 bytes in 4567 blocks".
std::string DescribeHeapUse();
