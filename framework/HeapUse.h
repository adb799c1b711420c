// What this process holds in its heaps, walked from the inside: the blocks
// in use and their bytes, over every heap of the process, and apart from
// that the C runtime's heap, which serves every allocation of the
// program's own code (new, std::wstring, std::vector). For the long soak,
// which tells a leak of the program's own allocations apart from memory
// that the system's libraries keep in the other heaps.
#pragma once

#include <cstdint>
#include <string>

struct HeapUse {
    std::uint64_t busyBytes = 0;  // all heaps
    std::uint64_t busyBlocks = 0;
    std::uint64_t runtimeBytes = 0;  // the C runtime's heap alone
    std::uint64_t runtimeBlocks = 0;
};

HeapUse MeasureHeapUse();

// "heap 1234567 bytes in 4567 blocks, runtime 234567 bytes in 210 blocks".
std::string DescribeHeapUse();
