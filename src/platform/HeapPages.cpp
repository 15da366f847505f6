#include "platform/HeapPages.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uintptr_t hugePageSize = 2 * 1024 * 1024;
// The allocator's own defaults for the free memory it takes in advance and keeps at the heap's top.
constexpr int defaultTopPad = 128 * 1024;
constexpr int defaultTrimThreshold = 128 * 1024;

} // namespace

void HeapPages::prepareForStartUp(std::size_t reserve) {
    // A long list's load needs big buffers for a moment, such as the file's text decoded. Taken from the heap
    // rather than mapped apart, their pages serve what is built after them instead of being faulted in anew
    // (the allocator raises its threshold to this itself, but only after the first such buffer is freed).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // The heap grows by the whole reserve now and keeps it while the lists load: memory it gave back and took
    // again would come without the advice.
    mallopt(M_TOP_PAD, int(reserve));
    mallopt(M_TRIM_THRESHOLD, int(2 * reserve));
    // Larger than what the heap's top has free at the start, so the heap grows now.
    void* probe = std::malloc(hugePageSize);
    const auto start = (reinterpret_cast<std::uintptr_t>(probe) + hugePageSize - 1) & ~(hugePageSize - 1);
    const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto end = top & ~(hugePageSize - 1);
    std::free(probe);
    // Only advice, and only where the probe lies below the heap's top: an allocator of its own, as a memory
    // checker brings, keeps its memory elsewhere.
    if (reinterpret_cast<std::uintptr_t>(probe) < top && end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void HeapPages::returnFreePages() {
    mallopt(M_TOP_PAD, defaultTopPad);
    mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
    malloc_trim(0);
}
