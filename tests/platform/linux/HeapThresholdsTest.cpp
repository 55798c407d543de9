#include "platform/linux/HeapThresholds.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

// A block the size of a panel's backing store, written so the allocation is not optimised away.
void* windowSizedBlock(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    if (block) std::memset(block, 1, bytes);
    return block;
}

// Left alone, the allocator would carve the second block from the heap, since freeing the first raised its
// threshold to that size; fixed, each is mapped and its pages go back when it is freed.
TEST(HeapThresholdsTest, AWindowSizedBlockIsMappedAgainAfterOneOfItsSizeWasFreed)
{
    ASSERT_TRUE(platform::fixHeapThresholds());
    constexpr std::size_t kBytes = 1200 * 1024;
    std::free(windowSizedBlock(kBytes));

    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* second = windowSizedBlock(kBytes);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kBytes);
    std::free(second);
    EXPECT_LT(mallinfo2().hblkhd, mappedBefore + kBytes);
}

} // namespace
