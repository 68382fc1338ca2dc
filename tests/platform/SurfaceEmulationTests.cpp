#include "platform/SurfaceEmulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using platform::SurfaceEmulation;
using platform::SurfaceLock;
using platform::SurfaceStatus;

// Paints the locked surface and shows it.
const std::vector<uint16_t>* PaintAndShow(SurfaceEmulation& surfaces, uint16_t colour)
{
    SurfaceLock lock{};
    if (surfaces.Lock(lock) != SurfaceStatus::Ok)
        return nullptr;
    std::fill_n(lock.pixels, static_cast<size_t>(lock.width) * lock.height, colour);
    const std::vector<uint16_t>* shown = surfaces.Unlock();
    return surfaces.IsPageFlipping() ? surfaces.Flip() : shown;
}

// A surface made again after a release, at the same, a larger or a smaller mode, starts black
// over its whole area whatever the last one showed, in both presentation modes.
TEST(SurfaceEmulation, ReCreatedSurfacesStartClearAtTheirNewSize)
{
    struct Mode {
        int32_t width, height;
    };
    const Mode modes[] = {{64, 48}, {64, 48}, {128, 96}, {32, 24}, {128, 96}};
    for (bool pageFlip : {false, true}) {
        SurfaceEmulation surfaces;
        for (const Mode& mode : modes) {
            surfaces.SetMode(mode.width, mode.height);
            ASSERT_TRUE(surfaces.Create(pageFlip));
            const size_t count = static_cast<size_t>(mode.width) * mode.height;
            // Both surfaces when page flipping: the one drawn first, then the one flipped in.
            for (int32_t surface = 0; surface < (pageFlip ? 2 : 1); ++surface) {
                SurfaceLock lock{};
                ASSERT_EQ(surfaces.Lock(lock), SurfaceStatus::Ok);
                EXPECT_EQ(static_cast<size_t>(std::count(lock.pixels, lock.pixels + count, 0)), count)
                    << mode.width << " " << pageFlip << " " << surface;
                surfaces.Unlock();
                const std::vector<uint16_t>* shown = PaintAndShow(surfaces, 0x7FFF);
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(shown->size(), count);
                EXPECT_EQ(static_cast<size_t>(std::count(shown->begin(), shown->end(), 0x7FFF)), count);
            }
            surfaces.Release();
            SurfaceLock lock{};
            EXPECT_EQ(surfaces.Lock(lock), SurfaceStatus::Failed);
        }
    }
}

} // namespace
