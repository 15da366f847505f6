#include "platform/HeapPages.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The flags the kernel lists for the mapping that holds `address`, or nothing when none holds it.
QByteArrayList mappingFlags(const void* address) {
    QFile maps("/proc/self/smaps");
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inMapping = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && line[space - 1] != ':') {
            bool startRead = false, endRead = false;
            const auto start = line.left(dash).toULongLong(&startRead, 16);
            const auto end = line.mid(dash + 1, space - dash - 1).toULongLong(&endRead, 16);
            inMapping = startRead && endRead && start <= at && at < end;
        } else if (inMapping && line.startsWith("VmFlags:")) {
            return line.mid(8).simplified().split(' ');
        }
    }
    return {};
}

// What a long list's load allocates after start-up lies in memory the kernel may back with huge pages; the
// heap's own free top at the start is too small to hold it without growing.
TEST(HeapPagesTest, WhatTheLoadAllocatesLiesInMemoryAdvisedForHugePages) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the memory checker's allocator keeps the memory apart from the heap";
#endif
    if (!QFile::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "the kernel has no huge pages for ordinary memory";
    HeapPages::prepareForStartUp(64 * 1024 * 1024);
    void* load = std::malloc(16 * 1024 * 1024);
    EXPECT_TRUE(mappingFlags(static_cast<char*>(load) + 8 * 1024 * 1024).contains("hg"));
    std::free(load);
    HeapPages::returnFreePages();
}

} // namespace
