#include "graphics/LandRaster.h"

#include "core/LittleEndian.h"
#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

namespace {

// The diamond's 1,012 raw pixels; a record shorter than that is damaged.
constexpr size_t kLandPixelBytes = 1012 * 2;
// Row 43 (the bottom tip) is left to the tile below.
constexpr int32_t kLandRowsDrawn = 43;

struct ClipBox {
    int32_t left, top, right, bottom;
};

ClipBox ClipToTarget(const ScreenRect& clip, const BlitTarget& target)
{
    return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, target.width),
            std::min(clip.bottom, target.height)};
}

void ConvertRowTo565(uint16_t* pixels, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = Convert555To565(pixels[i]);
}

// One edge walker: position and the three interpolated values, 12 fraction bits each, and their
// per-row steps. 64-bit so that far-off vertices cannot overflow.
struct Edge {
    int64_t x = 0, u = 0, v = 0, d = 0;
    int64_t sx = 0, su = 0, sv = 0, sd = 0;

    void Step()
    {
        x += sx;
        u += su;
        v += sv;
        d += sd;
    }
    void Advance(int64_t rows)
    {
        x += sx * rows;
        u += su * rows;
        v += sv * rows;
        d += sd * rows;
    }
};

// Land vertices lie within a few thousand pixels of the view; anything further is damaged
// input and is not walked row by row.
constexpr int32_t kVertexLimit = 1 << 20;

struct Corner {
    int32_t x, y, u, v, d;
};

Edge MakeEdge(const Corner& from, const Corner& to, bool leftSide)
{
    Edge e;
    // The left walker runs one pixel outside its edge so that neighbouring triangles meet
    // without a gap.
    e.x = (int64_t{from.x} - (leftSide ? 1 : 0)) * 4096;
    e.u = int64_t{from.u} * 4096;
    e.v = int64_t{from.v} * 4096;
    e.d = int64_t{from.d} * 4096;
    int64_t height = int64_t{to.y} - from.y;
    if (height > 0) {
        e.sx = (int64_t{to.x - from.x} * 4096) / height;
        e.su = (int64_t{to.u - from.u} * 4096) / height;
        e.sv = (int64_t{to.v - from.v} * 4096) / height;
        e.sd = (int64_t{to.d - from.d} * 4096) / height;
    }
    return e;
}

Corner MakeCorner(const LandVertex& vertex, int32_t darkness, int32_t side)
{
    int32_t last = side - 1;
    int32_t u = 0, v = 0;
    switch (vertex.corner) {
    case 2: u = last; break;
    case 3: u = last; v = last; break;
    case 4: v = last; break;
    default: break;
    }
    return {vertex.x, vertex.y, u, v, std::clamp(darkness, 0, 31)};
}

// The shaded texels of a row, eight at a time with AVX2 where the processor has it: the same
// integer steps as the loop of DrawTriangleRow (lane i starts i steps on), so the pixels are the
// same. Texels are gathered as the aligned pair of words holding them, which stays inside the
// texture whatever its address.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_LAND_AVX2 1

[[gnu::target("avx2")]] void ShadeRowAvx2(uint16_t* out, int32_t count, const uint8_t* texels, int32_t shift,
                                             int32_t u, int32_t v, int32_t d, int32_t su, int32_t sv, int32_t sd)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Unsigned arithmetic wraps as the scalar steps do.
    __m256i vu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(su)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(sv)));
    __m256i vd = _mm256_add_epi32(_mm256_set1_epi32(d), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(sd)));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(su) * 8u));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(sv) * 8u));
    const __m256i stepD = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(sd) * 8u));
    const __m256i mask = _mm256_set1_epi32((1 << shift) - 1);
    const __m128i rowShift = _mm_cvtsi32_si128(shift);
    const __m256i one = _mm256_set1_epi32(1), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i redBlue = _mm256_set1_epi32(0x7C1F), green = _mm256_set1_epi32(0x03E0);
    const __m256i levels = _mm256_set1_epi32(31), full = _mm256_set1_epi32(32);
    const __m256i zero = _mm256_setzero_si256();
    for (int32_t i = 0; i < count; i += 8) {
        __m256i tu = _mm256_and_si256(_mm256_srai_epi32(vu, 12), mask);
        __m256i tv = _mm256_and_si256(_mm256_srai_epi32(vv, 12), mask);
        __m256i index = _mm256_add_epi32(_mm256_sll_epi32(tv, rowShift), tu);
        __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels),
                                               _mm256_slli_epi32(_mm256_srli_epi32(index, 1), 2), 1);
        __m256i texel = _mm256_and_si256(
            _mm256_srlv_epi32(pairs, _mm256_slli_epi32(_mm256_and_si256(index, one), 4)), low16);
        __m256i level = _mm256_and_si256(_mm256_srai_epi32(_mm256_max_epi32(vd, zero), 12), levels);
        __m256i keep = _mm256_sub_epi32(full, level);
        __m256i spread = _mm256_or_si256(_mm256_and_si256(texel, redBlue),
                                         _mm256_slli_epi32(_mm256_and_si256(texel, green), 16));
        __m256i shaded = _mm256_srli_epi32(_mm256_mullo_epi32(spread, keep), 5);
        __m256i pixel = _mm256_or_si256(_mm256_and_si256(shaded, redBlue),
                                        _mm256_and_si256(_mm256_srli_epi32(shaded, 16), green));
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(pixel, pixel), 0x08);
        if (count - i >= 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(packed));
        } else {
            // The last few pixels: lanes past the row were computed from texels inside the
            // texture all the same, and are not written.
            uint16_t last[8];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(last), _mm256_castsi256_si128(packed));
            std::memcpy(out + i, last, static_cast<size_t>(count - i) * 2);
        }
        vu = _mm256_add_epi32(vu, stepU);
        vv = _mm256_add_epi32(vv, stepV);
        vd = _mm256_add_epi32(vd, stepD);
    }
}

bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// 4096 / n for the row widths of land on screen: a division per row costs more than the
// pixels of a short row.
constexpr int32_t kReciprocalCount = 1024;
struct ReciprocalTable {
    int32_t of[kReciprocalCount] = {};
    constexpr ReciprocalTable()
    {
        for (int32_t n = 1; n < kReciprocalCount; ++n)
            of[n] = 4096 / n;
    }
};
const ReciprocalTable& Reciprocals()
{
    static constexpr ReciprocalTable table;
    return table;
}

template <bool Grey, bool Vector = false>
void DrawTriangleRow(const BlitTarget& target, const LandTexture& texture, int32_t shift, const ClipBox& box,
                     int32_t row, const Edge& left, const Edge& right)
{
    if (row < box.top || row >= box.bottom)
        return;
    int64_t xl = left.x >> 12, xr = right.x >> 12;
    // Walkers that cross would give an empty or negative span (and a division by zero).
    if (xr <= xl)
        return;
    const int64_t width = xr - xl + 1;
    int64_t inverse = width < kReciprocalCount ? int64_t{Reciprocals().of[width]} : 4096 / width;
    int64_t du = ((right.u - left.u) * inverse) >> 12;
    int64_t dv = ((right.v - left.v) * inverse) >> 12;
    int64_t dd = ((right.d - left.d) * inverse) >> 12;
    int64_t start = std::max<int64_t>(xl, box.left);
    int64_t end = std::min<int64_t>(xr, box.right);
    if (start >= end)
        return;
    int64_t skipped = start - xl;
    // Within a row the values stay near their ends, so 32 bits hold them; a falling step rounds
    // away from zero and may end a little below 0, which must read as full light, not as 31.
    auto u = static_cast<int32_t>(left.u + du * skipped), v = static_cast<int32_t>(left.v + dv * skipped);
    auto d = static_cast<int32_t>(left.d + dd * skipped);
    auto su = static_cast<int32_t>(du), sv = static_cast<int32_t>(dv), sd = static_cast<int32_t>(dd);
    int32_t mask = (1 << shift) - 1;
    uint16_t* out = target.pixels + int64_t{row} * target.pitch + start;
    auto count = static_cast<int32_t>(end - start);
    const uint8_t* texels = texture.bytes;
#ifdef VELMORA_LAND_AVX2
    if constexpr (Vector) {
        ShadeRowAvx2(out, count, texels, shift, u, v, d, su, sv, sd);
        if (IsUse565())
            ConvertRowTo565(out, count);
        return;
    }
#endif
    for (int32_t i = 0; i < count; ++i) {
        int32_t tu = (u >> 12) & mask;
        int32_t tv = (v >> 12) & mask;
        uint16_t texel;
        std::memcpy(&texel, texels + 2 * ((tv << shift) + tu), 2);
        if constexpr (Grey)
            texel = GreyTable[texel & 0x7FFF];
        uint32_t keep = 32u - static_cast<uint32_t>((d > 0 ? d >> 12 : 0) & 31);
        // The shade table's floor(v x (32 - level) / 32) for all three channels with one
        // multiply: green moves up out of the way, each product fits its 10-bit field.
        uint32_t spread = (texel & 0x7C1Fu) | (uint32_t{texel & 0x03E0u} << 16);
        uint32_t shaded = (spread * keep) >> 5;
        out[i] = static_cast<uint16_t>((shaded & 0x7C1Fu) | ((shaded >> 16) & 0x03E0u));
        u += su;
        v += sv;
        d += sd;
    }
    if (IsUse565())
        ConvertRowTo565(out, count);
}

template <bool Grey, bool Vector = false>
void Rasterize(const BlitTarget& target, const LandTexture& texture, const LandVertex* vertices,
               const int32_t* darkness, const ScreenRect& clip)
{
    if (target.pixels == nullptr || texture.bytes == nullptr)
        return;
    int32_t shift = texture.sizeSelector ? 7 : 6;
    int32_t side = 1 << shift;
    if (texture.length < static_cast<size_t>(side) * side * 2)
        return;
    ClipBox box = ClipToTarget(clip, target);
    if (box.left >= box.right || box.top >= box.bottom)
        return;

    int32_t top = 0, bottom = 0;
    for (int32_t i = 1; i < 3; ++i) {
        if (vertices[i].y < vertices[top].y)
            top = i;
        if (vertices[i].y > vertices[bottom].y)
            bottom = i;
    }
    if (vertices[bottom].y - vertices[top].y <= 0)
        return;
    for (int32_t i = 0; i < 3; ++i)
        if (std::abs(vertices[i].x) > kVertexLimit || std::abs(vertices[i].y) > kVertexLimit)
            return;
    int32_t middle = 3 - top - bottom;

    Corner t = MakeCorner(vertices[top], darkness[top], side);
    Corner m = MakeCorner(vertices[middle], darkness[middle], side);
    Corner b = MakeCorner(vertices[bottom], darkness[bottom], side);

    bool middleLeft;
    if (m.y == t.y) {
        middleLeft = m.x < t.x;
    } else if (m.y == b.y) {
        middleLeft = m.x < b.x;
    } else {
        int64_t slopeMiddle = (int64_t{m.x - t.x} * 4096) / (m.y - t.y);
        int64_t slopeLong = (int64_t{b.x - t.x} * 4096) / (b.y - t.y);
        middleLeft = slopeMiddle < slopeLong;
    }

    Edge longEdge = MakeEdge(t, b, !middleLeft);
    // A middle vertex level with the top starts the short side on its second edge at once, so
    // the top row already spans from the top vertex to the middle one.
    bool secondEdge = m.y == t.y;
    Edge shortEdge = secondEdge ? MakeEdge(m, b, middleLeft) : MakeEdge(t, m, middleLeft);

    // Rows outside the clip are never drawn: jump the walkers to the first visible row and stop
    // after the last one.
    int32_t firstRow = std::max(t.y, box.top);
    if (firstRow > b.y)
        return;
    if (firstRow > t.y) {
        longEdge.Advance(firstRow - t.y);
        if (!secondEdge && firstRow > m.y) {
            shortEdge = MakeEdge(m, b, middleLeft);
            shortEdge.Advance(firstRow - m.y);
            secondEdge = true;
        } else {
            shortEdge.Advance(firstRow - t.y);
        }
    }
    int32_t lastRow = std::min(b.y, box.bottom - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        if (middleLeft)
            DrawTriangleRow<Grey, Vector>(target, texture, shift, box, row, shortEdge, longEdge);
        else
            DrawTriangleRow<Grey, Vector>(target, texture, shift, box, row, longEdge, shortEdge);
        longEdge.Step();
        if (!secondEdge && row == m.y) {
            shortEdge = MakeEdge(m, b, middleLeft);
            secondEdge = true;
        }
        shortEdge.Step();
    }
}

#ifdef VELMORA_LAND_AVX2
// The whole triangle compiled for AVX2, its rows and their shading inlined into one function: a
// call and the set-up of the vector constants per row cost as much as a short row's pixels.
[[gnu::target("avx2"), gnu::flatten]] void RasterizeAvx2(const BlitTarget& target, const LandTexture& texture,
                                                         const LandVertex* vertices, const int32_t* darkness,
                                                         const ScreenRect& clip)
{
    Rasterize<false, true>(target, texture, vertices, darkness, clip);
}
#endif

} // namespace

void DrawLandRecord(const ArtRecord& art, int32_t x, int32_t y, const ScreenRect& clip, bool grey)
{
    const BlitTarget& target = CurrentBlitTarget;
    if (art.bytes == nullptr || art.size < kLandPixelBytes || target.pixels == nullptr)
        return;
    ClipBox box = ClipToTarget(clip, target);
    const LandTileRowTables& rows = LandTileRows;
    bool use565 = IsUse565();
    for (int32_t r = 0; r < kLandRowsDrawn; ++r) {
        int64_t row = int64_t{y} + r;
        if (row < box.top || row >= box.bottom)
            continue;
        int64_t first = int64_t{x} + rows.left[r];
        int64_t start = std::max<int64_t>(first, box.left);
        int64_t end = std::min<int64_t>(first + rows.width[r], box.right);
        if (start >= end)
            continue;
        const uint8_t* source = art.bytes + 2 * (rows.offset[r] + (start - first));
        uint16_t* out = target.pixels + row * target.pitch + start;
        auto count = static_cast<int32_t>(end - start);
        if (grey) {
            for (int32_t i = 0; i < count; ++i)
                out[i] = GreyTable[ReadLe16(source + 2 * i) & 0x7FFF];
        } else {
            std::memcpy(out, source, static_cast<size_t>(count) * 2);
        }
        if (use565)
            ConvertRowTo565(out, count);
    }
}

void DrawLandTile(int32_t landId, int32_t x, int32_t y, const ScreenRect& clip)
{
    DrawLandRecord(GetLandArtOrDefault(landId), x, y, clip, false);
}

void DrawLandTileGrey(int32_t landId, int32_t x, int32_t y, const ScreenRect& clip)
{
    DrawLandRecord(GetLandArtOrDefault(landId), x, y, clip, true);
}

void RasterizeLandTriangle(const BlitTarget& target, const LandTexture& texture, LandVertex a, LandVertex b,
                           LandVertex c, int32_t darknessA, int32_t darknessB, int32_t darknessC,
                           const ScreenRect& clip)
{
    const LandVertex vertices[3] = {a, b, c};
    const int32_t darkness[3] = {darknessA, darknessB, darknessC};
#ifdef VELMORA_LAND_AVX2
    if (HasAvx2()) {
        RasterizeAvx2(target, texture, vertices, darkness, clip);
        return;
    }
#endif
    Rasterize<false>(target, texture, vertices, darkness, clip);
}

void RasterizeLandTriangleGrey(const BlitTarget& target, const LandTexture& texture, LandVertex a, LandVertex b,
                               LandVertex c, int32_t darknessA, int32_t darknessB, int32_t darknessC,
                               const ScreenRect& clip)
{
    const LandVertex vertices[3] = {a, b, c};
    const int32_t darkness[3] = {darknessA, darknessB, darknessC};
    Rasterize<true>(target, texture, vertices, darkness, clip);
}
