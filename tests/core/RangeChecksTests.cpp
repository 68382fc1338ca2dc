#include "core/RangeChecks.h"

#include <gtest/gtest.h>

#include <memory>

#if defined(VELMORA_ADDRESS_CHECKS)

namespace {

// The pixel kernels' memory is checked one range at a time: every range inside a block passes, and
// one that reaches outside it, short (probed) or long (walked), is reported as an overflow.
TEST(RangeChecksDeathTest, ARangeReachingOutsideItsBlockIsReported)
{
    auto block = std::make_unique<uint16_t[]>(100);
    uint16_t* pixels = block.get();
    CheckPixels(pixels, 100, true);
    CheckPixels(pixels + 90, 10, false);
    CheckPixels(pixels + 1, 0, true);
    struct Case {
        ptrdiff_t first, count;
    };
    // One pixel over the end (short and long ranges, a range of exactly 64 bytes), a long range
    // from the start, and one starting before the block.
    for (Case c : {Case{95, 6}, Case{99, 2}, Case{69, 32}, Case{0, 101}, Case{40, 61}, Case{-1, 3}, Case{-8, 60}})
        EXPECT_DEATH(CheckPixels(pixels + c.first, c.count, true), "heap-buffer-overflow")
            << "pixels [" << c.first << ", " << c.first + c.count << ")";
}

TEST(RangeChecksDeathTest, AFreedBlockIsReported)
{
    auto* pixels = new uint16_t[100];
    delete[] pixels;
    EXPECT_DEATH(CheckPixels(pixels + 10, 8, false), "heap-use-after-free");
    EXPECT_DEATH(CheckPixels(pixels, 100, true), "heap-use-after-free");
}

} // namespace

#endif
