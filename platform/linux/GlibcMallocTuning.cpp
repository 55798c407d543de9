#include "platform/linux/GlibcMallocTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void tuneMallocForALongRunningProcess()
{
#if defined(__GLIBC__)
    constexpr int kMmapThresholdBytes = 128 * 1024;
    constexpr int kArenas = 2;
    // A refused setting leaves glibc's default in place, which works, only heavier.
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void returnFreedMemoryToTheSystem()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace platform
