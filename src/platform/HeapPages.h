#pragma once

#include <cstddef>

// How the process's heap takes memory from the system and gives it back.
namespace HeapPages {

// Called first thing at start, before the lists are loaded. Keeps big passing buffers on the heap and asks
// the kernel to back the next `reserve` bytes of the heap with huge pages where it offers them on request:
// a long list's load touches tens of megabytes, and pays one page fault for each 2 MB instead of one for each
// 4 KB. Until `returnFreePages`, the heap keeps that much free memory at its top.
void prepareForStartUp(std::size_t reserve);

// Gives the pages of freed memory back to the system, such as what a load needed for a moment, and lets the
// heap give its free top back again as it normally does.
void returnFreePages();

} // namespace HeapPages
