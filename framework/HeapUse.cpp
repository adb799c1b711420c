#include "framework/HeapUse.h"

#include <windows.h>

#include <malloc.h>

#include <iterator>

HeapUse MeasureHeapUse() {
    // Nothing may be allocated while a heap is walked: the walk would see
    // the heap change under it. So the heap list is a fixed array and the
    // figures are plain numbers.
    HANDLE heaps[256];
    const DWORD listed = ::GetProcessHeaps(static_cast<DWORD>(std::size(heaps)), heaps);
    const DWORD count = listed < std::size(heaps) ? listed : static_cast<DWORD>(std::size(heaps));
    const HANDLE runtime = reinterpret_cast<HANDLE>(_get_heap_handle());
    HeapUse use;
    for (DWORD i = 0; i < count; ++i) {
        if (!::HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                use.busyBytes += entry.cbData;
                ++use.busyBlocks;
                if (heaps[i] == runtime) {
                    use.runtimeBytes += entry.cbData;
                    ++use.runtimeBlocks;
                }
            }
        }
        ::HeapUnlock(heaps[i]);
    }
    return use;
}

std::string DescribeHeapUse() {
    const HeapUse use = MeasureHeapUse();
    return "heap " + std::to_string(use.busyBytes) + " bytes in " + std::to_string(use.busyBlocks) +
           " blocks, runtime " + std::to_string(use.runtimeBytes) + " bytes in " +
           std::to_string(use.runtimeBlocks) + " blocks";
}
