#pragma once
// The allocator's policy for the whole process. Set once where the process starts: the
// program's main, the tests' and each benchmark's, so that what they measure is the program.
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ProcessMemory {

// A write's changed pages are all freed as it ends. Up to this much freed memory stays
// with the process, so that the next write of that size does not fault every page in
// from the system again; after a longer write everything goes back (the end of a write
// transaction trims the heap).
inline constexpr int KeptFreeBytes = 48 * 1024 * 1024;
// Setting the threshold above stops the allocator from raising, by itself, the size from
// which it maps each block from the system afresh (and unmaps it when freed); it is set
// where the allocator would let it rise to, so large buffers made again and again (a
// driver's for each value it reads) still come from memory the process holds.
inline constexpr int MappedFromBytes = 32 * 1024 * 1024;

inline void SetPolicy()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, MappedFromBytes);
#endif
}

} // namespace ProcessMemory
