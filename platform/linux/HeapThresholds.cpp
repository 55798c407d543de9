/*
 * Pins two of glibc's malloc thresholds through mallopt, trying the second even when the first is
 * refused; elsewhere nothing is set.
 */
#include "platform/linux/HeapThresholds.h"

#include <malloc.h>

namespace platform {

bool fixHeapThresholds()
{
#if defined(__GLIBC__)
    const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMapThreshold)) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapTrimThreshold)) == 1;
    return mapped && trimmed;
#else
    return false;
#endif
}

} // namespace platform
