#pragma once

namespace platform {

// Sets glibc's allocator up for a process that runs all day and mostly idles; does nothing on another C library.
// Call it first in main(), before any thread starts: an arena, once made, stays.
//
// - A fixed mmap threshold of 128 KiB. glibc raises its threshold (and the trim threshold with it) each time a
//   block it mapped is freed (mallopt(3), M_MMAP_THRESHOLD), so after the first window's pixels were freed every
//   later picture of that size lands in the heap, where its pages stay resident after it is freed. Fixed, a large
//   block is always mapped and handed back whole on free.
// - Two arenas. glibc gives each thread that allocates under contention an arena of its own, up to eight per
//   core; the worker threads here allocate little and seldom, and their forty-odd arenas each kept freed pages.
void tuneMallocForALongRunningProcess();

// Hands the free pages inside the heap back to the system (malloc_trim(3)): glibc returns only the top of the heap
// by itself, so the memory of a closed window's many small blocks stays resident until the holes are reused. Cheap
// (a walk over the free lists, no waiting); call it once something large has gone, not on a timer.
void returnFreedMemoryToTheSystem();

} // namespace platform
