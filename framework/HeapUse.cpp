#include "framework/HeapUse.h"

#include <windows.h>

#include <iterator>

HeapUse MeasureHeapUse() {
    // Nothing may be allocated while a heap is walked: the walk would see
    // the heap change under it. So the heap list is a fixed array and the
    // figures are plain numbers.
    HANDLE heaps[256];
    const DWORD listed = ::GetProcessHeaps(static_cast<DWORD>(std::size(heaps)), heaps);
    const DWORD count = listed < std::size(heaps) ? listed : static_cast<DWORD>(std::size(heaps));
    HeapUse use;
    for (DWORD i = 0; i < count; ++i) {
        if (!::HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                use.busyBytes += entry.cbData;
                ++use.busyBlocks;
            }
        }
        ::HeapUnlock(heaps[i]);
    }
    return use;
}

std::string DescribeHeapUse() {
    const HeapUse use = MeasureHeapUse();
    return "heap " + std::to_string(use.busyBytes) + " bytes in " + std::to_string(use.busyBlocks) + " blocks";
}
