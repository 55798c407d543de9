#pragma once

#include <cstddef>

namespace platform {

// glibc's allocator raises its mapping threshold to the size of every large block that is freed (up to 32 MB), and
// its trim threshold to twice that. A window's backing store or shadow image (about 1 MB each) is such a block: once
// one has been freed, every later one is carved from the heap instead of being mapped, and the heap keeps the room it
// grew by, among the small blocks that land beside it. Under device churn with the dropdown opened now and then, the
// app's heap grew by a megabyte a minute while what it held stayed flat.
//
// Fixed thresholds switch that adjustment off (mallopt(3)): blocks of kHeapMapThreshold bytes and more are mapped and
// given back when freed, and free room above kHeapTrimThreshold at the heap's top goes back to the system.
inline constexpr std::size_t kHeapMapThreshold = 128 * 1024;
inline constexpr std::size_t kHeapTrimThreshold = 128 * 1024;

// Sets both thresholds for the whole process; false when the allocator refused either (another C library). Call it
// once, first thing in main, before any thread starts.
bool fixHeapThresholds();

} // namespace platform
