// Land setup and the land rasteriser on arbitrary altitudes, vertices, clips and textures, and
// arbitrary dirty rectangles, which must stay pairwise disjoint. Byte 0 picks the part.
#include "FuzzChecks.h"
#include "graphics/BackBuffer.h"
#include "graphics/LandRaster.h"
#include "ui/GumpManager.h"
#include "ui/UiHooks.h"
#include "world/View.h"
#include "world/WorldHooks.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

fuzzchecks::Rule g_cornerLight("corner light within 0-15");
fuzzchecks::Rule g_highestCorner("highest corner names a corner");
fuzzchecks::Rule g_dirtyDisjoint("dirty rectangles pairwise disjoint");

int16_t Read16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

void Raster(const uint8_t* data, size_t size)
{
    if (size < 24)
        return;
    LandVertex v[3];
    for (int32_t i = 0; i < 3; ++i)
        v[i] = {Read16(data + 4 * i), Read16(data + 4 * i + 2), static_cast<int8_t>(data[12 + i])};
    ScreenRect clip{static_cast<int8_t>(data[15]), static_cast<int8_t>(data[16]), data[17], data[18]};
    std::vector<uint8_t> texture(data + 24, data + size);
    LandTexture tex{texture.data(), texture.size(), data[22] & 1};
    std::vector<uint16_t> surface(96 * 64);
    BlitTarget target{surface.data(), 96, 96, 64};
    auto raster = data[23] & 1 ? RasterizeLandTriangleGrey : RasterizeLandTriangle;
    raster(target, tex, v[0], v[1], v[2], static_cast<int8_t>(data[19]), data[20], data[21], clip);
    SetBlitTarget(surface.data(), 96, 96, 64);
    DrawLandRecord({texture.data(), texture.size()}, v[0].x % 100, v[0].y % 100, clip, data[23] & 2);
}

void Setup(const uint8_t* data, size_t size)
{
    if (size < 40)
        return;
    int8_t cells[9][4];
    std::memcpy(cells, data, sizeof cells);
    StretchedLandTile tile(data[36], 10, 10, static_cast<int8_t>(data[37]), cells[4]);
    tile.ComputeCornerDarkness(cells);
    tile.ComputeScreenRect();
    for (uint8_t light : tile.m_cornerLight)
        g_cornerLight.Require(light <= 15);
    g_highestCorner.Require(tile.m_highestCorner[0] <= 3 && tile.m_highestCorner[1] <= 3);
}

// The check of the list's invariant is the target's, not the client's: its comparisons, up to a
// quarter million per input, would only feed the fuzzer's tables.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
bool Disjoint(const std::vector<ScreenRect>& rects)
{
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) {
            const ScreenRect& p = rects[a];
            const ScreenRect& q = rects[b];
            bool empty = p.left >= p.right || p.top >= p.bottom || q.left >= q.right || q.top >= q.bottom;
            if (!empty && p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
                return false;
        }
    return true;
}

void DirtyRects(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        RegisterWorldHooks();
        RegisterUiHooks();
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
        return true;
    }();
    (void)ready;
    RepaintDirtyRects();
    ViewWrapOffset = size >= 4 ? Read16(data) * 97 : 0;
    // At most 1024 rectangles an input: four times what the list holds before it falls back to
    // the whole view, after which more only repeat; long inputs would only be slow ones.
    const size_t end = std::min<size_t>(size, 2 + 8 * 1024);
    for (size_t i = 2; i + 8 <= end; i += 8) {
        ScreenRect r{Read16(data + i), Read16(data + i + 2), Read16(data + i + 4), Read16(data + i + 6)};
        if ((r.left & 7) == 7)
            ScrollView(r.left >> 8, r.top >> 8);
        else
            InvalidateRect(r);
    }
    static std::vector<ScreenRect> rects;
    rects.clear();
    for (int32_t a = 0, count = GetDirtyRectCount(); a < count; ++a)
        rects.push_back(GetDirtyRect(a));
    g_dirtyDisjoint.Require(Disjoint(rects));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0: Raster(data + 1, size - 1); break;
    case 1: Setup(data + 1, size - 1); break;
    default: DirtyRects(data + 1, size - 1); break;
    }
    return 0;
}
