#include "graphics/GumpComposition.h"

#include "core/CheckedMath.h"
#include "core/NameValidation.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/ScreenRect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Pair draws give up after this many tries to place the second ornament away from the first:
// some sizes leave no place at all.
constexpr int32_t kOrnamentTries = 64;
constexpr int32_t kOrnamentMargin = 80;

struct Piece {
    int32_t id = 0;
    int32_t w = 0;
    int32_t h = 0;
    bool exists = false;
};

Piece GetPiece(int32_t id)
{
    Piece p;
    p.id = id;
    p.exists = GetGumpSize(id, &p.w, &p.h) != 0;
    return p;
}

// Piece `offset` of a set of art starting at `base`. The base may be a server's number: past the
// top of the id range the piece is simply absent.
Piece PieceAt(int32_t base, int32_t offset) { return GetPiece(CheckedAdd(base, offset).value_or(-1)); }

// Where the frames and tilings draw: a picture of pitch x height pixels, cut at clip (within it).
// A block is a whole picture; a part of a larger one is drawn straight into it.
struct Target {
    uint16_t* pixels;
    int32_t pitch;
    int32_t height;
    ScreenRect clip;
    bool whole;
};

Target Whole(PixelBlock& block)
{
    return {block.pixels.data(), block.width, block.height, ScreenRect{0, 0, block.width, block.height}, true};
}

// The strip cut at the target's clip too.
ScreenRect Cut(const ScreenRect& strip, const Target& t)
{
    if (t.whole)
        return strip;
    return {std::max(strip.left, t.clip.left), std::max(strip.top, t.clip.top), std::min(strip.right, t.clip.right),
            std::min(strip.bottom, t.clip.bottom)};
}

void Draw(SpanCallback callback, int32_t id, int32_t x, int32_t y, const Target& t)
{
    if (t.whole)
        DrawGump(callback, id, x, y, t.pixels, t.pitch, t.height);
    else
        DrawGumpClipped(callback, id, t.clip, x, y, t.pixels, t.pitch, t.height);
}

void Draw(SpanCallback callback, int32_t id, int32_t x, int32_t y, PixelBlock& block)
{
    DrawGump(callback, id, x, y, block.pixels.data(), block.width, block.height);
}

// Each tile of the expanded piece art copied on its own, as drawing each would.
void TileEach(const PixelBlock& art, int32_t x, int32_t y, int32_t endX, int32_t endY, const ScreenRect& strip,
              const Target& block)
{
    const int32_t w = art.width, h = art.height;
    for (int64_t ty = y; ty < endY && ty < block.clip.bottom; ty += h)
        for (int64_t tx = x; tx < endX && tx < block.clip.right; tx += w) {
            const bool inside = tx + w <= strip.right && ty + h <= strip.bottom;
            int64_t x0 = std::max<int64_t>(tx, block.clip.left), x1 = std::min<int64_t>(tx + w, block.clip.right);
            int64_t y0 = std::max<int64_t>(ty, block.clip.top), y1 = std::min<int64_t>(ty + h, block.clip.bottom);
            if (!inside) {
                x0 = std::max<int64_t>(x0, strip.left);
                x1 = std::min<int64_t>(x1, strip.right);
                y0 = std::max<int64_t>(y0, strip.top);
                y1 = std::min<int64_t>(y1, strip.bottom);
            }
            for (int64_t row = y0; row < y1 && x0 < x1; ++row)
                SpanCopyOpaque(block.pixels + static_cast<size_t>(row) * static_cast<size_t>(block.pitch) + static_cast<size_t>(x0),
                               art.pixels.data() + (row - ty) * w + (x0 - tx), static_cast<int32_t>(x1 - x0));
        }
}

// Tile's common case with the piece expanded once: the tiles copy the ink of their rows from it.
// A frame's edges and centre are many small tiles, and drawing each one looked its art up and
// expanded its rows again. The same pixels as drawing each tile (the caller makes sure the
// display is not 5-6-5, where drawing converts after copying).
void TileFromExpanded(const Piece& p, int32_t x, int32_t y, int32_t endX, int32_t endY, const ScreenRect& strip,
                      const Target& block)
{
    PixelBlock art(static_cast<uint16_t>(p.w), static_cast<uint16_t>(p.h));
    Draw(SpanCopy, p.id, 0, 0, art);
    if (endX <= x || endY <= y)
        return;
    if (strip.left <= x && strip.top <= y) {
        // The tiles start inside the strip, so together they cover one rectangle, cut at the
        // strip's right and bottom edges: each row is one copy from the art's row repeated.
        const int64_t tilesEndX = x + (int64_t{endX} - x + p.w - 1) / p.w * p.w;
        const int64_t tilesEndY = y + (int64_t{endY} - y + p.h - 1) / p.h * p.h;
        const int64_t x0 = std::max<int64_t>(x, block.clip.left),
                      x1 = std::min<int64_t>({tilesEndX, strip.right, block.clip.right});
        const int64_t y0 = std::max<int64_t>(y, block.clip.top),
                      y1 = std::min<int64_t>({tilesEndY, strip.bottom, block.clip.bottom});
        if (x0 >= x1 || y0 >= y1)
            return;
        const auto length = static_cast<size_t>(x1 - x0);
        // One repeated line per row of the art (at most a million pixels, as a tall narrow piece
        // could ask for more).
        if (length * static_cast<size_t>(p.h) > (size_t{1} << 20)) {
            TileEach(art, x, y, endX, endY, strip, block);
            return;
        }
        const auto phase = static_cast<size_t>((x0 - x) % p.w), width = static_cast<size_t>(p.w);
        std::vector<uint16_t> lines(length * static_cast<size_t>(p.h));
        for (int32_t r = 0; r < p.h; ++r) {
            uint16_t* line = lines.data() + static_cast<size_t>(r) * length;
            const uint16_t* source = &art.At(0, r);
            const size_t first = std::min(width - phase, length);
            std::memcpy(line, source + phase, first * sizeof(uint16_t));
            std::memcpy(line + first, source, std::min(phase, length - first) * sizeof(uint16_t));
            for (size_t done = width; done < length; done *= 2)
                std::memcpy(line + done, line, std::min(done, length - done) * sizeof(uint16_t));
        }
        // Row by row from the block's start: the copy checks each row's range, and a checked
        // element lookup per row cost as much as the copy of a narrow strip.
        uint16_t* const pixels = block.pixels;
        for (int64_t row = y0; row < y1; ++row)
            SpanCopyOpaque(pixels + static_cast<size_t>(row) * static_cast<size_t>(block.pitch) + static_cast<size_t>(x0),
                           lines.data() + static_cast<size_t>((row - y) % p.h) * length, static_cast<int32_t>(length));
        return;
    }
    TileEach(art, x, y, endX, endY, strip, block);
}

// Tiles piece p from (x, y) while the tile starts before (endX, endY), stepping by its size;
// the tiles that would cross the strip's right or bottom edge are clipped to the strip.
void Tile(const Piece& p, int32_t x, int32_t y, int32_t endX, int32_t endY, const ScreenRect& strip, const Target& block,
          SpanCallback callback = SpanCopyOpaque)
{
    if (!p.exists || p.w <= 0 || p.h <= 0)
        return;
    // A piece of at most a quarter million pixels is expanded whole.
    if (callback == SpanCopyOpaque && !IsUse565() && int64_t{p.w} * p.h <= (int64_t{1} << 18)) {
        TileFromExpanded(p, x, y, endX, endY, strip, block);
        return;
    }
    for (int32_t ty = y; ty < endY; ty += p.h)
        for (int32_t tx = x; tx < endX; tx += p.w) {
            if (tx + p.w <= strip.right && ty + p.h <= strip.bottom)
                Draw(callback, p.id, tx, ty, block);
            else
                DrawGumpClipped(callback, p.id, Cut(strip, block), tx, ty, block.pixels, block.pitch, block.height);
        }
}

// Positions along an edge of length edge for a pair of sizes a and b: a at pa, b at pb, with
// b placed again while the two lie closer than a + 10. False when the edge is too short or no
// place was found for b.
bool PlacePair(int32_t edge, int32_t a, int32_t b, int32_t& pa, int32_t& pb)
{
    if (edge <= a + b + kOrnamentMargin)
        return false;
    pa = 10 + RandomBelow(edge - a - 20);
    for (int32_t i = 0; i < kOrnamentTries; ++i) {
        pb = 10 + RandomBelow(edge - b - 20);
        if (std::abs(pa - pb) >= a + 10)
            return true;
    }
    return false;
}

// The ornament pairs along the frame's edges; each piece's rectangle in the block is added to
// placed when that is given.
void DrawOrnaments(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, const Target& block,
                   std::vector<ScreenRect>* placed)
{
    auto draw = [&](const Piece& p, int32_t px, int32_t py) {
        Draw(SpanCopy, p.id, px, py, block);
        if (placed == nullptr)
            return;
        const ScreenRect r{std::max(px, block.clip.left), std::max(py, block.clip.top),
                           static_cast<int32_t>(std::min<int64_t>(int64_t{px} + p.w, block.clip.right)),
                           static_cast<int32_t>(std::min<int64_t>(int64_t{py} + p.h, block.clip.bottom))};
        if (r.left < r.right && r.top < r.bottom)
            placed->push_back(r);
    };
    int32_t pa = 0, pb = 0;
    Piece p11 = PieceAt(base, 11), p12 = PieceAt(base, 12);
    if (p11.exists && p12.exists && PlacePair(width, p11.w, p12.w, pa, pb)) {
        draw(p11, x + pa, y);
        draw(p12, x + pb, y);
    }
    Piece p17 = PieceAt(base, 17), p18 = PieceAt(base, 18);
    if (p17.exists && p18.exists && PlacePair(width, p17.w, p18.w, pa, pb)) {
        draw(p17, x + pa, y + height - p17.h);
        draw(p18, x + pb, y + height - p18.h);
    }
    Piece p13 = PieceAt(base, 13), p14 = PieceAt(base, 14);
    if (p13.exists && p14.exists && PlacePair(height, p13.h, p14.h, pa, pb)) {
        draw(p13, x, y + pa);
        draw(p14, x, y + pb);
    }
    Piece p15 = PieceAt(base, 15), p16 = PieceAt(base, 16);
    if (p15.exists && p16.exists && PlacePair(height, p15.h, p16.h, pa, pb)) {
        draw(p15, x + width - p15.w, y + pa);
        draw(p16, x + width - p16.w, y + pb);
    }
}

inline void Lighten(PixelBlock& block, int32_t x, int32_t y)
{
    if (block.Contains(x, y)) {
        uint16_t& p = block.At(x, y);
        p = static_cast<uint16_t>(((p >> 1) & 0x3DEF) + 0x3DEF);
    }
}

} // namespace

void DrawTiledGumpArea(int32_t id, PixelBlock& block)
{
    Piece p = GetPiece(id);
    Tile(p, 0, 0, block.width, block.height, ScreenRect{0, 0, block.width, block.height}, Whole(block));
}

namespace {

void FrameOn(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, const Target& block, bool noOrnaments)
{
    Piece p[9];
    for (int32_t i = 0; i < 9; ++i)
        p[i] = PieceAt(base, i);
    const int32_t right = x + width, bottom = y + height;
    Draw(SpanCopyOpaque, p[0].id, x, y, block);
    if (p[1].w == 0)
        return;
    // Horizontal runs only need a width, vertical runs a height; each is one tile deep.
    auto run = [&](const Piece& q, int32_t px, int32_t py, int32_t endX, int32_t endY, const ScreenRect& strip,
                   bool horizontal) {
        if ((horizontal ? q.w : q.h) <= 0)
            return;
        Tile(q, px, py, horizontal ? endX : px + 1, horizontal ? py + 1 : endY, strip, block);
    };
    run(p[1], x + p[0].w, y, right - p[2].w, 0, {x + p[0].w, y, right - p[2].w, bottom}, true);
    Draw(SpanCopyOpaque, p[2].id, right - p[2].w, y, block);
    run(p[3], x, y + p[0].h, 0, bottom - p[6].h, {x, y + p[0].h, right, bottom - p[6].h}, false);
    Draw(SpanCopyOpaque, p[6].id, x, bottom - p[6].h, block);
    run(p[5], right - p[5].w, y + p[2].h, 0, bottom - p[8].h, {x, y + p[2].h, right, bottom - p[8].h}, false);
    Draw(SpanCopyOpaque, p[8].id, right - p[8].w, bottom - p[8].h, block);
    run(p[7], x + p[6].w, bottom - p[7].h, right - p[8].w, 0, {x + p[6].w, y, right - p[8].w, bottom}, true);
    Tile(p[4], x + p[3].w, y + p[1].h, right - p[5].w, bottom - p[7].h,
         {x + p[3].w, y + p[1].h, right - p[5].w, bottom - p[7].h}, block);
    if (!noOrnaments)
        DrawOrnaments(x, y, width, height, base, block, nullptr);
}

} // namespace

void DrawGumpFrameOrnamented(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, PixelBlock& block,
                             bool noOrnaments)
{
    FrameOn(x, y, width, height, base, Whole(block), noOrnaments);
}

void DrawGumpFrameOrnamented(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, uint16_t* pixels,
                             int32_t pitch, int32_t pictureHeight, const ScreenRect& clip, bool noOrnaments)
{
    FrameOn(x, y, width, height, base, Target{pixels, pitch, pictureHeight, clip, false}, noOrnaments);
}

void DrawGumpFrameOrnaments(int32_t x, int32_t y, int32_t width, int32_t height, int32_t base, PixelBlock& block,
                            std::vector<ScreenRect>& placed)
{
    // As the whole frame's drawing: a frame without its top edge piece gets no ornaments.
    if (PieceAt(base, 1).w == 0)
        return;
    DrawOrnaments(x, y, width, height, base, Whole(block), &placed);
}

void DrawGumpFrame(int32_t base, PixelBlock& block, bool noOrnaments)
{
    DrawGumpFrameOrnamented(0, 0, block.width, block.height, base, block, noOrnaments);
}

namespace {

void TiledRectOn(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id, const Target& block, bool stipple)
{
    Piece p = GetPiece(id);
    if (!p.exists || p.w <= 0 || p.h <= 0)
        return;
    ScreenRect clip{std::max(x, block.clip.left), std::max(y, block.clip.top), std::min(x + width, block.clip.right),
                    std::min(y + height, block.clip.bottom)};
    if (!stipple) {
        // Through the tiling that expands the piece once: a server's window tiles pictures as
        // large as 4096 x 4096, and each tile looked its art up and expanded its rows again.
        // Tiles crossing the clip's right or bottom edge are cut to it; the others lie within
        // the block's left and top edges or are cut by the block as the clip would cut them.
        Tile(p, x, y, std::min(x + width, clip.right), std::min(y + height, clip.bottom), clip, block);
        return;
    }
    SpanCallback callback = SpanStipple;
    // Tiles past the clip draw nothing, so the walk stops at the clip as well as at the rectangle.
    for (int32_t ty = y; ty < y + height && ty < clip.bottom; ty += p.h)
        for (int32_t tx = x; tx < x + width && tx < clip.right; tx += p.w)
            DrawGumpClipped(callback, id, clip, tx, ty, block.pixels, block.pitch, block.height);
}

} // namespace

void DrawTiledGumpRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id, PixelBlock& block,
                       bool stipple)
{
    TiledRectOn(x, y, width, height, id, Whole(block), stipple);
}

void DrawTiledGumpRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t id, uint16_t* pixels, int32_t pitch,
                       int32_t pictureHeight, const ScreenRect& clip)
{
    TiledRectOn(x, y, width, height, id, Target{pixels, pitch, pictureHeight, clip, false}, false);
}

void DrawGumpBar(int32_t base, PixelBlock& block)
{
    Piece left = GetPiece(base), middle = PieceAt(base, 1), rightCap = PieceAt(base, 2);
    if (!left.exists || !middle.exists || !rightCap.exists)
        return;
    Draw(SpanCopyOpaque, left.id, 0, 0, block);
    if (middle.w > 0)
        for (int32_t tx = left.w; tx < block.width - rightCap.w; tx += middle.w)
            Draw(SpanCopyOpaque, middle.id, tx, 0, block);
    Draw(SpanCopyOpaque, rightCap.id, block.width - rightCap.w, 0, block);
}

void LightenGumpBarShape(int32_t x, int32_t y, int32_t width, int32_t base, PixelBlock& block)
{
    GumpArtRecord leftCap, rightCap;
    FindGumpArt(base, leftCap);
    FindGumpArt(CheckedAdd(base, int32_t{1}).value_or(-1), rightCap);
    int32_t w0 = leftCap.width, w1 = rightCap.width;
    int32_t middle = width - w0 - w1;
    for (int32_t i = 0; i < leftCap.height; ++i) {
        for (int32_t j = 0; j < w0; ++j)
            if (GetGumpRecordPixel(leftCap, j, i) != 0)
                Lighten(block, x + j, y + i);
        for (int32_t j = 0; j < middle; ++j)
            Lighten(block, x + w0 + j, y + i);
        for (int32_t j = 0; j < w1; ++j)
            if (GetGumpRecordPixel(rightCap, j, i) != 0)
                Lighten(block, x + w0 + middle - 1 + j, y + i);
    }
}

void DrawGumpStrip(int32_t top, int32_t middleCount, PixelBlock& block, int32_t topY, int32_t bottomReserve)
{
    Piece head = GetPiece(top);
    Draw(SpanCopyOpaque, top, 0, topY, block);
    if (middleCount < 1)
        return;
    Piece first = PieceAt(top, 1);
    if (first.w <= 0)
        return;
    Piece tail = PieceAt(top, SaturatingAdd(middleCount, int32_t{1}));
    int32_t x = first.w < head.w ? (head.w - first.w) / 2 : 0;
    int32_t limit = block.height - tail.h - bottomReserve;
    const ScreenRect strip{0, 0, block.width, std::max(0, limit)};
    int32_t y = topY + head.h - 1;
    for (int32_t turn = 0; y < limit; turn = (turn + 1) % middleCount) {
        Piece middle = PieceAt(top, SaturatingAdd(turn, int32_t{1}));
        if (middle.h <= 0)
            break; // a piece without height would never reach the limit
        if (y + middle.h <= limit)
            Draw(SpanCopyOpaque, middle.id, x, y, block);
        else
            DrawGumpClipped(SpanCopyOpaque, middle.id, strip, x, y, block.pixels.data(), block.width, block.height);
        y += middle.h;
    }
    Draw(SpanCopyOpaque, tail.id, tail.w == head.w ? 0 : x, limit - 1, block);
}
