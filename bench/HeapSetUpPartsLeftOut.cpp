// Loaded into the program (LD_PRELOAD) by process_start_up_bench to time starts without parts of the heap's
// set-up: VESK_HEAP_PARTS_LEFT_OUT names them, "mmap_threshold" (the load's big buffers on the heap),
// "reserve" (the free memory kept at the heap's top while the lists load) and "huge_pages" (the advice); all
// three leave the allocator's own set-up.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>

namespace {

bool leftOut(const char* part) {
    const char* parts = std::getenv("VESK_HEAP_PARTS_LEFT_OUT");
    return parts && std::strstr(parts, part);
}

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int mallopt(int parameter, int value) noexcept {
    if ((parameter == M_MMAP_THRESHOLD && leftOut("mmap_threshold")) ||
        ((parameter == M_TOP_PAD || parameter == M_TRIM_THRESHOLD) && leftOut("reserve")))
        return 1;
    static const auto real = next<int (*)(int, int)>("mallopt");
    return real(parameter, value);
}

extern "C" int madvise(void* address, size_t length, int advice) noexcept {
    if (advice == MADV_HUGEPAGE && leftOut("huge_pages"))
        return 0;
    static const auto real = next<int (*)(void*, size_t, int)>("madvise");
    return real(address, length, advice);
}
