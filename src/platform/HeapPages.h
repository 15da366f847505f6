#pragma once

#include <QtGlobal>
#include <cstddef>

// How the process's heap takes memory from the system and gives it back. A start sets it up in one step,
// before the first list is read: `prepareForStartUp(reserveForLists(size of the files it opens))`.
namespace HeapPages {

// What the heap keeps ready for loading lists whose files hold `listBytes` together: a bound on what their
// load takes, from the files' size; nothing for lists short enough to load in what the heap takes anyway.
std::size_t reserveForLists(qint64 listBytes);

// Keeps big passing buffers on the heap and asks the kernel to back the next `reserve` bytes of the heap
// with huge pages where it offers them on request: a long list's load touches tens of megabytes, and pays one
// page fault for each 2 MB instead of one for each 4 KB. Until `returnFreePages`, the heap keeps that much
// free memory at its top. A reserve of nothing leaves the heap as the allocator sets it up.
void prepareForStartUp(std::size_t reserve);

// Gives the pages of freed memory back to the system, such as what a load needed for a moment, and lets the
// heap give its free top back again as it normally does.
void returnFreePages();

} // namespace HeapPages
