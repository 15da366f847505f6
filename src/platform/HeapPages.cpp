#include "platform/HeapPages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::uintptr_t hugePageSize = 2 * 1024 * 1024;
// The allocator's own defaults for the free memory it takes in advance and keeps at the heap's top.
constexpr int defaultTopPad = 128 * 1024;
constexpr int defaultTrimThreshold = 128 * 1024;
// What a load takes of the heap at most for each byte of a list's file: the text decoded, the tasks made of
// it, the window's rows and the text made ahead for the next save.
constexpr qint64 heapBytesPerFileByte = 16;
// A list whose load needs less fits in what the heap takes anyway.
constexpr qint64 smallestReserve = 8 * std::int64_t(hugePageSize);
constexpr qint64 largestReserve = 256 * 1024 * 1024;

// Whether the thresholds were set for the start, and are to be set back once its lists are loaded. Setting
// them at all keeps the allocator from raising them itself, so a start with short lists leaves them alone.
bool thresholdsSetForLoad = false;

} // namespace

std::size_t HeapPages::reserveForLists(qint64 listBytes) {
    const qint64 reserve = std::min(listBytes * heapBytesPerFileByte, largestReserve);
    return reserve < smallestReserve ? 0 : std::size_t(reserve);
}

void HeapPages::prepareForStartUp(std::size_t reserve) {
    if (reserve == 0)
        return;
    thresholdsSetForLoad = true;
    // Taken from the heap rather than mapped apart, the load's big buffers leave their pages to what is
    // built after them instead of being faulted in anew (the allocator raises its threshold to this itself,
    // but only after the first such buffer is freed).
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
    if (std::exchange(thresholdsSetForLoad, false)) {
        mallopt(M_TOP_PAD, defaultTopPad);
        mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
    }
    malloc_trim(0);
}
