// Land tiles on screen: the flat diamond from its art, and stretched land as two textured
// triangles lit by the slope around each corner.
#include "world/WorldObject.h"

#include "core/DefTables.h"
#include "core/MulFiles.h"
#include "graphics/LandRaster.h"
#include "world/SceneGridLocal.h"
#include "world/Tiledata.h"
#include "world/View.h"

#include <algorithm>
#include <cmath>

namespace {

// Land graphic 2 marks cells nobody should see (the "nodraw" tile).
constexpr int32_t kNoDrawLand = 2;
// Exclusive upper bound: StretchedLandTile::Draw skips texture ids from 4096 up, as it does id 0.
constexpr int32_t kTextureLimit = 4096;

// Looks the graphic up in the given def table by its low 16 bits. Without a table, or when the id
// isn't remapped, the graphic comes back unchanged.
int32_t RemapLand(int32_t position, int32_t graphic)
{
    const DefTable* table = GetDefTable(position);
    auto id = static_cast<uint16_t>(graphic);
    if (table && table->IsRemapped(id))
        return TranslateId(table, id, 0);
    return graphic;
}

// A dead player greys every tile; otherwise a tile goes grey only when the out-of-range option is
// on and it lies outside the update range.
bool DrawsGrey(const WorldObject* tile)
{
    return scene::Drawing.playerDeadBody || (scene::Drawing.colorOutOfRange && !tile->IsInUpdateRange());
}

struct Normal {
    int32_t x, y, z;
};

} // namespace

void LandTile::ComputeScreenRect() { m_screenRect = FlatScreenRect(m_columnKey, m_rowKey, m_z); }

void LandTile::Draw(const DrawContext& context)
{
    // The nodraw test uses the graphic before remapping here, while the stretched tile tests it
    // after.
    if (m_landGraphic == kNoDrawLand && !ShowInvisibleGraphics)
        return;
    int32_t graphic = RemapLand(kDefArt, m_landGraphic);
    int32_t x = m_screenRect.left - ViewOffset.x, y = m_screenRect.top - ViewOffset.y;
    if (DrawsGrey(this))
        DrawLandTileGrey(graphic, x, y, context.clip);
    else
        DrawLandTile(graphic, x, y, context.clip);
}

// Prepares what Draw needs: a light value per corner, the two triangles and the highest corner of
// each. The cells form a 3 x 3 block, row by row, with index 4 shared by all four corners.
// m_corners and m_splitAlong02 must be set before the call.
void StretchedLandTile::ComputeCornerDarkness(const int8_t cells[9][4])
{
    Normal normals[9];
    for (int32_t i = 0; i < 9; ++i) {
        const int8_t* a = cells[i];
        // Half the cross product of the cell's two diagonals, at 44 pixels across and 4 pixels per
        // height step. A level cell gives {0, 0, 968}.
        normals[i] = {88 * (a[3] - a[1]), 88 * (a[0] - a[2]), 968};
    }
    static constexpr int32_t kCornerCells[4][4] = {{0, 1, 3, 4}, {1, 2, 4, 5}, {4, 5, 7, 8}, {3, 4, 6, 7}};
    for (int32_t corner = 0; corner < 4; ++corner) {
        Normal sum{0, 0, 0};
        for (int32_t cell : kCornerCells[corner]) {
            sum.x += normals[cell].x;
            sum.y += normals[cell].y;
            sum.z += normals[cell].z;
        }
        Normal n{sum.x >> 2, sum.y >> 2, sum.z >> 2};
        double length = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        if (length > 0) {
            n.x = static_cast<int32_t>(n.x * 256 / length);
            n.y = static_cast<int32_t>(n.y * 256 / length);
            n.z = static_cast<int32_t>(n.z * 256 / length);
        }
        // Level ground has n = {0, 0, 256}, so 256 * 23 / 1000 gives 5. If all cells have a[3] -
        // a[1] = 11, n is {181, 0, 181} and the result 22 is clamped to 15.
        int32_t darkness = (n.x * 100 + n.y * -30 + n.z * 23) / 1000;
        m_cornerLight[corner] = static_cast<uint8_t>(std::clamp(darkness, 0, 15));
    }

    static constexpr uint8_t kDiagonal[2][3] = {{0, 1, 2}, {2, 3, 0}};
    static constexpr uint8_t kOther[2][3] = {{0, 1, 3}, {1, 2, 3}};
    const auto& triangles = m_splitAlong02 ? kDiagonal : kOther;
    for (int32_t t = 0; t < 2; ++t) {
        std::copy(triangles[t], triangles[t] + 3, m_triangles[t]);
        // Corner 0 is in the first triangle and corner 2 in the second under either split, so both
        // are valid starting points.
        uint8_t highest = t == 0 ? 0 : 2;
        for (uint8_t corner : triangles[t])
            if (m_corners[corner] > m_corners[highest])
                highest = corner;
        m_highestCorner[t] = highest;
    }
}

void StretchedLandTile::ComputeScreenRect()
{
    int32_t r = m_rowKey * 22;
    // Raising a corner by one moves it up 4 pixels, so any corner may end up topmost or lowest.
    // With r = 220 and heights 0, 0, 10, 0 the ys are 220, 242, 224, 242, and the bottom is 242.
    const int32_t ys[4] = {r - 4 * m_corners[0], r - 4 * m_corners[1] + 22, r - 4 * m_corners[2] + 44,
                           r - 4 * m_corners[3] + 22};
    m_screenRect.left = m_columnKey * 22 - 22;
    m_screenRect.right = m_screenRect.left + 44;
    m_screenRect.top = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
    m_screenRect.bottom = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
}

void StretchedLandTile::Draw(const DrawContext& context)
{
    int32_t graphic = RemapLand(kDefTextErr, m_landGraphic);
    if (m_steep || (graphic == kNoDrawLand && !ShowInvisibleGraphics))
        return;
    int32_t textureId = GetLandTiledata(graphic).textureId;
    if (textureId == 0 || textureId >= kTextureLimit)
        return;
    int32_t length = 0, extra = 0;
    const uint8_t* bytes = GetMulEntry(kMulTexIdx, kMulTexMaps, textureId, &length, &extra);
    if (bytes == nullptr || length <= 0)
        return;
    LandTexture texture{bytes, static_cast<size_t>(length), extra == 1 ? 1 : 0};

    // The row's base y comes from m_rowKey, because m_screenRect.top already includes the corner
    // heights.
    int32_t x = m_screenRect.left - ViewOffset.x, r = m_rowKey * 22 - ViewOffset.y;
    LandVertex points[4] = {{x + 22, r - 4 * m_corners[0] - 1, 1},
                            {x + 46, r - 4 * m_corners[1] + 22, 2},
                            {x + 23, r - 4 * m_corners[2] + 45, 3},
                            {x, r - 4 * m_corners[3] + 22, 4}};
    bool grey = DrawsGrey(this);
    for (int32_t t = 0; t < 2; ++t) {
        const uint8_t* tri = m_triangles[t];
        // The cut is tested per triangle, so one half of a tile can vanish while the other is
        // still drawn.
        if (ZCutActive && m_corners[m_highestCorner[t]] > ZCutLimit)
            continue;
        auto raster = grey ? RasterizeLandTriangleGrey : RasterizeLandTriangle;
        raster(CurrentBlitTarget, texture, points[tri[0]], points[tri[1]], points[tri[2]], m_cornerLight[tri[0]],
               m_cornerLight[tri[1]], m_cornerLight[tri[2]], context.clip);
        // A cliff rising from the left corner leaves a seam of one pixel down the middle.
        if (t == 0 && !ZCutActive && m_corners[0] == m_corners[1] && m_corners[1] == m_corners[2] &&
            m_corners[3] - m_corners[0] > 20)
            points[0].x += 1;
    }
}
