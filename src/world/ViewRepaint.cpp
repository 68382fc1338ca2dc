#include "world/View.h"

#include "core/Config.h"
#include "core/Options.h"
#include "graphics/BackBuffer.h"
#include "world/Light.h"
#include "graphics/RleBlit.h"
#include "world/MultiPreview.h"
#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/ViewLocal.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

// The options the draws read are taken in OptionEffects.cpp (scene::RefreshDrawSettings): this
// file compares only the rectangles, bins and cells of the repaint.
scene::DrawSettings scene::Drawing;

namespace {

bool Touches(const WorldRect& r, const ScreenRect& world)
{
    return r.left <= world.right && world.left <= r.right && r.top <= world.bottom && world.top <= r.bottom;
}

constexpr WorldRect kNoBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

// A walk of the draw order waits on memory object by object: each object's rectangle is in a
// line of its own, far from the last one, and under load out of every cache. The cells a few
// steps ahead in the walk get their objects asked for early, deeper into the cell the nearer it
// is (the next object's address is known once the one before has arrived).
void PrefetchAhead(WorldObject* const* heads, std::span<const int32_t> cells, size_t i)
{
    auto head = [heads, &cells](size_t k) { return k < cells.size() ? heads[cells[k]] : nullptr; };
    if (const WorldObject* o = head(i + 8))
        __builtin_prefetch(o);
    if (const WorldObject* o = head(i + 5); o && o->m_cellNext)
        __builtin_prefetch(o->m_cellNext);
    if (const WorldObject* o = head(i + 2); o && o->m_cellNext && o->m_cellNext->m_cellNext)
        __builtin_prefetch(o->m_cellNext->m_cellNext);
}

bool ClampToView(ScreenRect& rect)
{
    int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, w);
    rect.bottom = std::min(rect.bottom, h);
    return rect.left < rect.right && rect.top < rect.bottom;
}

// Pixels outside the pieces that a walk draws on, in 16-pixel tiles: each tile is copied the first
// time a draw may reach it and put back after the walk, except where the pieces lie. Tiles the
// pieces cover whole are never copied.
class Scratch {
public:
    static constexpr int32_t kTileShift = 4;
    static constexpr int32_t kTile = 1 << kTileShift;

    void Begin(const std::vector<ScreenRect>& pieces, int32_t w, int32_t h)
    {
        m_width = w;
        m_height = h;
        m_tilesX = (w + kTile - 1) >> kTileShift;
        m_tilesY = (h + kTile - 1) >> kTileShift;
        // The pieces never overlap: a tile is covered whole when their parts in it fill it.
        m_covered.assign(static_cast<size_t>(m_tilesX) * m_tilesY, 0);
        for (const ScreenRect& r : pieces)
            for (int32_t ty = r.top >> kTileShift; ty <= (r.bottom - 1) >> kTileShift; ++ty) {
                const int32_t rows = std::min(r.bottom, TileBottom(ty)) - std::max(r.top, ty << kTileShift);
                for (int32_t tx = r.left >> kTileShift; tx <= (r.right - 1) >> kTileShift; ++tx)
                    m_covered[static_cast<size_t>(ty) * m_tilesX + tx] +=
                        static_cast<uint16_t>(rows * (std::min(r.right, TileRight(tx)) - std::max(r.left, tx << kTileShift)));
            }
        for (int32_t ty = 0; ty < m_tilesY; ++ty)
            for (int32_t tx = 0; tx < m_tilesX; ++tx) {
                uint16_t& c = m_covered[static_cast<size_t>(ty) * m_tilesX + tx];
                c = c == (TileRight(tx) - (tx << kTileShift)) * (TileBottom(ty) - (ty << kTileShift)) ? kInPieces : kOpen;
            }
        m_tiles.clear();
        m_saved.resize(m_covered.size() * kTile * kTile);
    }

    // Copies the tiles under the rectangle that hold pixels outside the pieces, once each.
    void Save(const ScreenRect& r)
    {
        for (int32_t ty = r.top >> kTileShift; ty <= (r.bottom - 1) >> kTileShift; ++ty)
            for (int32_t tx = r.left >> kTileShift; tx <= (r.right - 1) >> kTileShift; ++tx) {
                uint16_t& state = m_covered[static_cast<size_t>(ty) * m_tilesX + tx];
                if (state != kOpen)
                    continue;
                state = kSaved;
                const int32_t left = tx << kTileShift, top = ty << kTileShift;
                CopyTile(left, top, TileRight(tx) - left, TileBottom(ty) - top, Slot(m_tiles.size()), true);
                m_tiles.push_back(ty * m_tilesX + tx);
            }
    }

    // Puts the copied tiles back but for their parts in the pieces, which keep what was drawn.
    void PutBack(const std::vector<ScreenRect>& pieces, const std::vector<int32_t>& binStart,
                 const std::vector<int32_t>& binPieces, int32_t binsX)
    {
        for (size_t i = 0; i < m_tiles.size(); ++i) {
            const int32_t tx = m_tiles[i] % m_tilesX, ty = m_tiles[i] / m_tilesX;
            const int32_t left = tx << kTileShift, top = ty << kTileShift;
            const int32_t width = TileRight(tx) - left, height = TileBottom(ty) - top;
            uint16_t* saved = Slot(i);
            // A tile lies in one bin of the walk, whose list holds every piece reaching it.
            const int32_t bin = (top >> kBinShift) * binsX + (left >> kBinShift);
            for (int32_t k = binStart[bin]; k < binStart[bin + 1]; ++k) {
                const ScreenRect& p = pieces[binPieces[k]];
                const int32_t l = std::max(p.left, left), r = std::min(p.right, left + width);
                const int32_t t = std::max(p.top, top), b = std::min(p.bottom, top + height);
                if (l < r && t < b)
                    CopyTile(l, t, r - l, b - t, saved + (t - top) * kTile + (l - left), true);
            }
            CopyTile(left, top, width, height, saved, false);
        }
    }

private:
    static constexpr uint16_t kOpen = 0, kSaved = 1, kInPieces = 2;
    static constexpr int32_t kBinShift = 6; // the walk's bins, whole tiles each

    int32_t TileRight(int32_t tx) const { return std::min((tx + 1) << kTileShift, m_width); }
    int32_t TileBottom(int32_t ty) const { return std::min((ty + 1) << kTileShift, m_height); }
    uint16_t* Slot(size_t i) { return m_saved.data() + i * kTile * kTile; }

    // Copies a block of view pixels out of the ring (save) or into it, rows kTile apart in the
    // copy; a row may pass the wrap point.
    static void CopyTile(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t* copy, bool save)
    {
        const int64_t n = view::RingSize(), s = BackBuffer.width;
        int64_t index = (int64_t{y} * s + x + view::RingPosition()) % n;
        const auto bytes = static_cast<size_t>(width) * 2;
        for (int32_t row = 0; row < height; ++row, copy += kTile) {
            uint16_t* at = BackBuffer.pixels + index;
            if (index + width <= n) {
                if (save)
                    std::memcpy(copy, at, bytes);
                else
                    std::memcpy(at, copy, bytes);
            } else {
                const auto first = static_cast<size_t>(n - index);
                if (save) {
                    std::memcpy(copy, at, first * 2);
                    std::memcpy(copy + first, BackBuffer.pixels, bytes - first * 2);
                } else {
                    std::memcpy(at, copy, first * 2);
                    std::memcpy(BackBuffer.pixels, copy + first, bytes - first * 2);
                }
            }
            index += s;
            if (index >= n)
                index -= n;
        }
    }

    int32_t m_width = 0, m_height = 0, m_tilesX = 0, m_tilesY = 0;
    std::vector<uint16_t> m_covered;
    std::vector<int32_t> m_tiles;
    std::vector<uint16_t> m_saved;
};

// The rectangles of one repaint (the strips of a Cover), drawn in one walk of the draw order. A
// walk per rectangle costs the whole scene's cells and objects for each; here only the cells
// whose bounds reach a rectangle are walked, and each of their objects meets only the rectangles
// in the bins of the view it covers. The rectangles never overlap, so drawing an object into
// each one it touches, object by object, leaves every rectangle as a walk of its own would.
class PieceWalk {
public:
    static constexpr int32_t kBinShift = 6; // 64-pixel bins

    void Draw(const std::vector<ScreenRect>& pieces)
    {
        const int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
        // Column w and row h have bins too: the test below counts a shared edge as touching.
        m_binsX = (w >> kBinShift) + 1;
        m_binsY = (h >> kBinShift) + 1;
        const auto count = static_cast<int32_t>(pieces.size());
        m_pieces.resize(pieces.size());
        m_stamp.assign(pieces.size(), 0);
        // Bins hold the pieces whose columns and rows, right and bottom edges included, reach
        // into them: an object touches a piece only if their closed spans share a pixel, and
        // that pixel's bin then holds both.
        m_binStart.assign(static_cast<size_t>(m_binsX) * m_binsY + 1, 0);
        for (const ScreenRect& r : pieces)
            ForEachBin(r.left, r.top, r.right, r.bottom, [this](int32_t bin) { ++m_binStart[bin + 1]; });
        for (size_t i = 1; i < m_binStart.size(); ++i)
            m_binStart[i] += m_binStart[i - 1];
        m_binPieces.resize(m_binStart.back());
        m_fill.assign(m_binStart.begin(), m_binStart.end() - 1);
        for (int32_t i = 0; i < count; ++i) {
            const ScreenRect& r = pieces[i];
            ForEachBin(r.left, r.top, r.right, r.bottom, [this, i](int32_t bin) { m_binPieces[m_fill[bin]++] = i; });
            Piece& piece = m_pieces[i];
            piece.context = DrawContext{r, 0};
            piece.seeThrough = DrawContext{r, 0x8};
            piece.world = {r.left + ViewOffset.x, r.top + ViewOffset.y, r.right + ViewOffset.x, r.bottom + ViewOffset.y};
            piece.base = view::RectBase(r);
            if (ZCutActive)
                view::FillViewRect(r, 0);
        }

        // Rows that some piece reaches (edges included), as running counts: most objects of the
        // draw order lie in rows no piece reaches and cost two reads.
        m_rows.assign(static_cast<size_t>(h) + 2, 0);
        for (const ScreenRect& r : pieces) {
            ++m_rows[std::clamp(r.top, 0, h)];
            --m_rows[std::clamp(r.bottom, 0, h) + 1];
        }
        for (size_t y = 1; y < m_rows.size(); ++y)
            m_rows[y] += m_rows[y - 1];
        for (size_t y = 0; y < m_rows.size(); ++y)
            m_rows[y] = m_rows[y] > 0 ? 1 : 0;
        for (size_t y = 1; y < m_rows.size(); ++y)
            m_rows[y] += m_rows[y - 1];

        // Most cells hold nothing that reaches a piece: their bounds say so without a walk of
        // their objects, and an empty cell draws nothing whatever its bounds still say (they
        // shrink at the next walk of the whole view).
        m_cells.clear();
        const int32_t* order = DrawOrderCells();
        WorldObject* const* heads = CellHeads();
        WorldRect* cellBounds = CellBoundsTable();
        for (int32_t i = 0; i < kDrawOrderLength; ++i) {
            const int32_t cell = order[i];
            if (heads[cell] == nullptr)
                continue;
            const WorldRect& bounds = cellBounds[cell];
            if (bounds.left <= bounds.right && Reaches(bounds))
                m_cells.push_back(cell);
        }
        m_scratch.Begin(pieces, w, h);
        uint32_t object = 0;
        for (size_t i = 0; i < m_cells.size(); ++i) {
            PrefetchAhead(heads, m_cells, i);
            const int32_t cell = m_cells[i];
            WorldRect exact = kNoBounds;
            for (WorldObject* o = heads[cell]; o; o = o->m_cellNext) {
                const WorldRect& r = o->m_screenRect;
                scene::GrowToCover(exact, r);
                // An inverted rectangle may still pass the test: its bins are those of the span
                // between its edges.
                const int32_t top = std::min(r.top, r.bottom) - ViewOffset.y;
                const int32_t bottom = std::max(r.top, r.bottom) - ViewOffset.y;
                if (bottom < 0 || top > h)
                    continue;
                const int32_t firstRow = std::max(top, 0), lastRow = std::min(bottom, h);
                if (m_rows[lastRow] == (firstRow > 0 ? m_rows[firstRow - 1] : 0))
                    continue;
                const int32_t left = std::min(r.left, r.right) - ViewOffset.x;
                const int32_t right = std::max(r.left, r.right) - ViewOffset.x;
                ++object;
                // Whether it is drawn at all is asked once, at the first piece it touches.
                int32_t drawn = -1;
                bool culled = false;
                m_touched.clear();
                ForEachBin(left, top, right, bottom, [&](int32_t bin) {
                    for (int32_t k = m_binStart[bin]; k < m_binStart[bin + 1] && drawn != 0; ++k) {
                        const int32_t index = m_binPieces[k];
                        if (m_stamp[index] == object)
                            continue;
                        m_stamp[index] = object;
                        if (!Touches(r, m_pieces[index].world))
                            continue;
                        if (drawn < 0) {
                            culled = o->IsCulled();
                            drawn = !culled || (o->IsStaticBased() && (o->GetTileFlags() & 0x20000)) ? 1 : 0;
                            if (drawn == 0)
                                return;
                        }
                        m_touched.push_back(index);
                    }
                });
                if (m_touched.empty())
                    continue;
                // foliage hiding the player stays, see-through
                const uint32_t flags = culled ? 0x8 : 0;
                // Its span, edges included, and a pixel around it: a piece meeting only an edge of the
                // rectangle is one it reaches, and land and animation frames leave a pixel there.
                if (m_touched.size() > 1 && DrawOnce(o, flags, ScreenRect{left - 1, top - 1, right + 2, bottom + 2}))
                    continue;
                for (const int32_t index : m_touched) {
                    const Piece& piece = m_pieces[index];
                    SetBlitTarget(piece.base, BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
                    o->Draw(culled ? piece.seeThrough : piece.context);
                }
            }
            cellBounds[cell] = exact;
        }
        m_scratch.PutBack(pieces, m_binStart, m_binPieces, m_binsX);
    }

private:
    struct Piece {
        DrawContext context;
        DrawContext seeThrough;
        ScreenRect world;
        uint16_t* base = nullptr;
    };

    // An object reaching several pieces pays its set-up (frame look-ups, colour tables, the runs
    // it skips to reach the clip) once per piece: it is drawn once instead, clipped to the box
    // around its parts in the pieces. What it draws there outside the pieces lands on scratch
    // pixels, saved before and put back after the walk. Only where the box stays in one block
    // of the ring: past the wrap point one base no longer addresses it.
    bool DrawOnce(WorldObject* o, uint32_t flags, const ScreenRect& span)
    {
        ScreenRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        int64_t parts = 0;
        for (const int32_t index : m_touched) {
            const ScreenRect& p = m_pieces[index].context.clip;
            const ScreenRect part{std::max(span.left, p.left), std::max(span.top, p.top), std::min(span.right, p.right),
                                  std::min(span.bottom, p.bottom)};
            if (part.left >= part.right || part.top >= part.bottom)
                continue;
            parts += int64_t{part.right - part.left} * (part.bottom - part.top);
            box = {std::min(box.left, part.left), std::min(box.top, part.top), std::max(box.right, part.right),
                   std::max(box.bottom, part.bottom)};
        }
        if (parts == 0)
            return false;
        const int64_t area = int64_t{box.right - box.left} * (box.bottom - box.top);
        if (area > parts * kOnceGrowth)
            return false;
        if (view::CrossesWrap(box))
            return false;
        if (area > parts) // else the parts fill the box: it holds no pixel outside the pieces
            m_scratch.Save(box);
        SetBlitTarget(view::RectBase(box), BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
        o->Draw(DrawContext{box, flags});
        return true;
    }

    // Whether a piece touches the world rectangle (edges included).
    bool Reaches(const WorldRect& r) const
    {
        const int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
        const int32_t top = r.top - ViewOffset.y, bottom = r.bottom - ViewOffset.y;
        const int32_t left = r.left - ViewOffset.x, right = r.right - ViewOffset.x;
        if (bottom < 0 || top > h || right < 0 || left > w)
            return false;
        const int32_t firstRow = std::max(top, 0), lastRow = std::min(bottom, h);
        if (m_rows[lastRow] == (firstRow > 0 ? m_rows[firstRow - 1] : 0))
            return false;
        bool reached = false;
        ForEachBin(left, top, right, bottom, [&](int32_t bin) {
            for (int32_t k = m_binStart[bin]; k < m_binStart[bin + 1] && !reached; ++k)
                reached = Touches(r, m_pieces[m_binPieces[k]].world);
        });
        return reached;
    }

    // The bins under the closed span [left, right] x [top, bottom] of view pixels.
    template <typename Visit>
    void ForEachBin(int32_t left, int32_t top, int32_t right, int32_t bottom, Visit&& visit) const
    {
        const int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
        if (right < 0 || bottom < 0 || left > w || top > h || left > right || top > bottom)
            return;
        const int32_t x0 = std::max(left, 0) >> kBinShift, x1 = std::min(right, w) >> kBinShift;
        const int32_t y0 = std::max(top, 0) >> kBinShift, y1 = std::min(bottom, h) >> kBinShift;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                visit(y * m_binsX + x);
    }

    // The box an object is drawn in once may be at most this many times its parts in the pieces.
    static constexpr int64_t kOnceGrowth = 4;

    int32_t m_binsX = 0;
    int32_t m_binsY = 0;
    Scratch m_scratch;
    std::vector<int32_t> m_touched;
    std::vector<Piece> m_pieces;
    std::vector<uint32_t> m_stamp;
    std::vector<int32_t> m_binStart;
    std::vector<int32_t> m_fill;
    std::vector<int32_t> m_binPieces;
    std::vector<int32_t> m_rows;
    std::vector<int32_t> m_cells;
};

PieceWalk g_pieceWalk;
std::vector<ScreenRect> g_pieces;

// The rectangles a repaint draws, made from the disjoint pieces of the dirty list. The list splits
// a rectangle wherever an earlier one overlaps it, leaving slivers a few pixels wide, and an
// object pays its set-up and the runs it skips to reach a rectangle once for every rectangle it
// touches. So the pieces are cut into bands of rows with the same pieces, the spans of a band
// joined where they touch or nearly do, and bands stacked into strips while the strip's spans
// stay mostly dirty: a few rectangles, each a little larger than the pixels it must repaint.
// Pixels drawn that were not dirty are put back afterwards from a copy (DrawCover), so the
// frame is the one the pieces alone would give. No strip crosses the ring's wrap point: its
// row is a strip of its own, split at the wrap column.
class Cover {
public:
    // Spans closer than this are drawn as one: an object's row costs more to reach twice.
    static constexpr int32_t kJoinGap = 24;
    // A strip grows while what it draws is at most this share over its dirty pixels, in eighths.
    static constexpr int64_t kGrowthEighths = 10;

    void Build(const std::vector<ScreenRect>& pieces)
    {
        m_rects.clear();
        m_edges.clear();
        for (const ScreenRect& r : pieces) {
            m_edges.push_back(r.top);
            m_edges.push_back(r.bottom);
        }
        const int32_t s = BackBuffer.width;
        const int64_t wrap = int64_t{view::RingSize()} - view::RingPosition();
        m_wrapRow = -2;
        m_wrapColumn = 0;
        if (s > 0 && wrap < view::RingSize()) {
            m_wrapRow = static_cast<int32_t>(wrap / s);
            m_wrapColumn = static_cast<int32_t>(wrap % s);
            m_edges.push_back(m_wrapRow);
            m_edges.push_back(m_wrapRow + 1);
        }
        std::sort(m_edges.begin(), m_edges.end());
        m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
        m_byTop.assign(pieces.begin(), pieces.end());
        std::sort(m_byTop.begin(), m_byTop.end(), [](const ScreenRect& a, const ScreenRect& b) { return a.top < b.top; });
        m_active.clear();
        m_strip.clear();
        m_stripTop = m_stripBottom = 0;
        m_stripDirty = 0;
        size_t next = 0;
        for (size_t e = 0; e + 1 < m_edges.size(); ++e) {
            const int32_t top = m_edges[e], bottom = m_edges[e + 1];
            std::erase_if(m_active, [top](const ScreenRect& r) { return r.bottom <= top; });
            while (next < m_byTop.size() && m_byTop[next].top <= top)
                m_active.push_back(m_byTop[next++]);
            if (m_active.empty())
                continue;
            int64_t dirty = 0;
            m_band.clear();
            for (const ScreenRect& r : m_active) {
                m_band.push_back({r.left, r.right});
                dirty += r.right - r.left;
            }
            dirty *= bottom - top;
            std::sort(m_band.begin(), m_band.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
            Join(m_band);
            const bool wrapEdge = top == m_wrapRow || top == m_wrapRow + 1;
            if (!m_strip.empty() && m_stripBottom == top && !wrapEdge) {
                m_merged.clear();
                std::merge(m_strip.begin(), m_strip.end(), m_band.begin(), m_band.end(), std::back_inserter(m_merged),
                           [](const Span& a, const Span& b) { return a.left < b.left; });
                Join(m_merged);
                int64_t width = 0;
                for (const Span& span : m_merged)
                    width += span.right - span.left;
                if (width * (bottom - m_stripTop) * 8 <= (m_stripDirty + dirty) * kGrowthEighths) {
                    m_strip.swap(m_merged);
                    m_stripBottom = bottom;
                    m_stripDirty += dirty;
                    continue;
                }
            }
            CloseStrip();
            m_strip = m_band;
            m_stripTop = top;
            m_stripBottom = bottom;
            m_stripDirty = dirty;
        }
        CloseStrip();
    }

    const std::vector<ScreenRect>& Rects() const { return m_rects; }

private:
    struct Span {
        int32_t left, right;
    };

    static void Join(std::vector<Span>& spans)
    {
        size_t joined = 0;
        for (size_t i = 0; i < spans.size(); ++i) {
            if (joined > 0 && spans[joined - 1].right + kJoinGap >= spans[i].left)
                spans[joined - 1].right = std::max(spans[joined - 1].right, spans[i].right);
            else
                spans[joined++] = spans[i];
        }
        spans.resize(joined);
    }

    void CloseStrip()
    {
        for (const Span& span : m_strip) {
            if (m_stripTop == m_wrapRow && span.left < m_wrapColumn && m_wrapColumn < span.right) {
                m_rects.push_back({span.left, m_stripTop, m_wrapColumn, m_stripBottom});
                m_rects.push_back({m_wrapColumn, m_stripTop, span.right, m_stripBottom});
            } else {
                m_rects.push_back({span.left, m_stripTop, span.right, m_stripBottom});
            }
        }
        m_strip.clear();
    }

    int32_t m_wrapRow = -2, m_wrapColumn = 0;
    std::vector<int32_t> m_edges;
    std::vector<ScreenRect> m_byTop;
    std::vector<ScreenRect> m_active;
    std::vector<Span> m_band, m_strip, m_merged;
    int32_t m_stripTop = 0, m_stripBottom = 0;
    int64_t m_stripDirty = 0;
    std::vector<ScreenRect> m_rects;
};

// Draws the cover's rectangles in one walk and puts back every pixel of them outside the pieces.
class CoverDraw {
public:
    void Draw(const std::vector<ScreenRect>& pieces, const std::vector<ScreenRect>& rects, PieceWalk& walk)
    {
        // Which parts of which pieces lie in each rectangle. The rectangles come strip by strip,
        // top to bottom, the strips' rows apart: each strip meets only the pieces whose rows it
        // shares, found in a sweep down the pieces by their tops (dozens of weather drops made
        // a test of every piece against every rectangle cost more than drawing them).
        m_byTop.assign(pieces.begin(), pieces.end());
        std::sort(m_byTop.begin(), m_byTop.end(), [](const ScreenRect& a, const ScreenRect& b) { return a.top < b.top; });
        m_active.clear();
        size_t next = 0;
        m_parts.clear();
        m_partStart.assign(rects.size() + 1, 0);
        for (size_t i = 0; i < rects.size(); ++i) {
            const ScreenRect& r = rects[i];
            if (i == 0 || r.top != rects[i - 1].top) {
                std::erase_if(m_active, [&r](const ScreenRect& p) { return p.bottom <= r.top; });
                while (next < m_byTop.size() && m_byTop[next].top < r.bottom)
                    m_active.push_back(m_byTop[next++]);
            }
            int64_t covered = 0;
            for (const ScreenRect& p : m_active) {
                ScreenRect part{std::max(p.left, r.left), std::max(p.top, r.top), std::min(p.right, r.right),
                                std::min(p.bottom, r.bottom)};
                if (part.left < part.right && part.top < part.bottom) {
                    m_parts.push_back(part);
                    covered += int64_t{part.right - part.left} * (part.bottom - part.top);
                }
            }
            m_partStart[i + 1] = m_parts.size();
            // A rectangle all dirty needs no copy: mark it by an empty part range.
            if (covered == int64_t{r.right - r.left} * (r.bottom - r.top)) {
                m_parts.resize(m_partStart[i]);
                m_partStart[i + 1] = m_parts.size();
            }
        }
        // Copies of what the rectangles hold outside their parts: only that is put back.
        m_gaps.clear();
        for (size_t i = 0; i < rects.size(); ++i)
            if (m_partStart[i] != m_partStart[i + 1])
                AddGaps(rects[i], m_partStart[i], m_partStart[i + 1]);
        m_saved.clear();
        for (const Gap& gap : m_gaps) {
            const ScreenRect& g = gap.rect;
            for (int32_t y = g.top; y < g.bottom; ++y) {
                const uint16_t* row = gap.base + int64_t{y} * BackBuffer.width + g.left;
                m_saved.insert(m_saved.end(), row, row + (g.right - g.left));
            }
        }
        walk.Draw(rects);
        const uint16_t* saved = m_saved.data();
        for (const Gap& gap : m_gaps) {
            const ScreenRect& g = gap.rect;
            const auto width = static_cast<size_t>(g.right - g.left);
            for (int32_t y = g.top; y < g.bottom; ++y, saved += width)
                std::memcpy(gap.base + int64_t{y} * BackBuffer.width + g.left, saved, width * 2);
        }
    }

private:
    struct Gap {
        ScreenRect rect;
        uint16_t* base;
    };
    struct Span {
        int32_t left, right;
    };

    // The pixels of a rectangle outside its parts, as rectangles: in each band of rows between
    // the parts' edges, the spans between the parts crossing it.
    void AddGaps(const ScreenRect& r, size_t from, size_t to)
    {
        uint16_t* base = view::RectBase(r);
        m_edges.assign({r.top, r.bottom});
        for (size_t k = from; k < to; ++k) {
            m_edges.push_back(m_parts[k].top);
            m_edges.push_back(m_parts[k].bottom);
        }
        std::sort(m_edges.begin(), m_edges.end());
        m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
        for (size_t e = 0; e + 1 < m_edges.size(); ++e) {
            const int32_t top = m_edges[e], bottom = m_edges[e + 1];
            m_spans.clear();
            for (size_t k = from; k < to; ++k)
                if (m_parts[k].top <= top && bottom <= m_parts[k].bottom)
                    m_spans.push_back({m_parts[k].left, m_parts[k].right});
            std::sort(m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
            int32_t x = r.left;
            for (const Span& span : m_spans) {
                if (x < span.left)
                    m_gaps.push_back({{x, top, span.left, bottom}, base});
                x = std::max(x, span.right);
            }
            if (x < r.right)
                m_gaps.push_back({{x, top, r.right, bottom}, base});
        }
    }

    std::vector<ScreenRect> m_byTop;
    std::vector<ScreenRect> m_active;
    std::vector<ScreenRect> m_parts;
    std::vector<size_t> m_partStart;
    std::vector<Gap> m_gaps;
    std::vector<int32_t> m_edges;
    std::vector<Span> m_spans;
    std::vector<uint16_t> m_saved;
};

Cover g_cover;
CoverDraw g_coverDraw;

// The dirty list's rectangles clamped to the view (stored back), the empty ones left out.
void CollectPieces()
{
    g_pieces.clear();
    view::ForEachDirtyRect([](ScreenRect& rect) {
        if (ClampToView(rect))
            g_pieces.push_back(rect);
    });
}

// The world pass of the pieces without the layer: one walk of the draw order over the cover of
// the pieces, or over the whole view when the cover comes near it.
void DrawPieces()
{
    if (g_pieces.size() > 1) {
        g_cover.Build(g_pieces);
        // The cover costs a little more per pixel than the whole view does (objects cut at
        // its edges, the copies that put back what was not dirty): past three quarters of
        // the view the whole view is cheaper.
        int64_t drawn = 0;
        for (const ScreenRect& r : g_cover.Rects())
            drawn += int64_t{r.right - r.left} * (r.bottom - r.top);
        if (drawn * 4 > int64_t{GetGameAreaWidth()} * GetGameAreaHeight() * 3) {
            view::InvalidateWholeViewKeepingLayer();
            CollectPieces();
            if (g_pieces.size() > 1)
                g_cover.Build(g_pieces);
        }
    }
    if (g_pieces.size() == 1) {
        DrawWorldRect(g_pieces.front());
    } else if (!g_pieces.empty()) {
        SetBlitTarget(BackBuffer.pixels, BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
        scene::RefreshDrawSettings();
        g_coverDraw.Draw(g_pieces, g_cover.Rects(), g_pieceWalk);
    }
}

} // namespace

void DrawWorldRect(const ScreenRect& rect)
{
    if (BackBuffer.pixels == nullptr)
        return;
    SetBlitTarget(view::RectBase(rect), BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
    scene::RefreshDrawSettings();
    ScreenRect world{rect.left + ViewOffset.x, rect.top + ViewOffset.y, rect.right + ViewOffset.x,
                     rect.bottom + ViewOffset.y};
    if (ZCutActive)
        view::FillViewRect(rect, 0);
    DrawContext context{rect, 0};
    DrawContext seeThrough{rect, 0x8};
    const std::span<const int32_t> cells(DrawOrderCells(), kDrawOrderLength);
    WorldObject* const* heads = CellHeads();
    WorldRect* cellBounds = CellBoundsTable();
    for (size_t i = 0; i < cells.size(); ++i) {
        const int32_t cell = cells[i];
        if (heads[cell] == nullptr) {
            cellBounds[cell] = kNoBounds;
            continue;
        }
        PrefetchAhead(heads, cells, i);
        WorldRect exact = kNoBounds;
        for (WorldObject* o = heads[cell]; o; o = o->m_cellNext) {
            scene::GrowToCover(exact, o->m_screenRect);
            if (!Touches(o->m_screenRect, world))
                continue;
            if (!o->IsCulled())
                o->Draw(context);
            else if (o->IsStaticBased() && (o->GetTileFlags() & 0x20000))
                o->Draw(seeThrough); // foliage hiding the player stays, see-through
        }
        // The walk met every object of the cell: its bounds shrink to what it holds now.
        cellBounds[cell] = exact;
    }
}

void view::DrawPiecesAfresh(const std::vector<ScreenRect>& pieces)
{
    if (pieces.empty() || BackBuffer.pixels == nullptr)
        return;
    // As a full repaint starts: from a cleared view, whatever the pieces held.
    for (const ScreenRect& r : pieces)
        view::FillViewRect(r, 0);
    SetBlitTarget(BackBuffer.pixels, BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
    scene::RefreshDrawSettings();
    g_pieceWalk.Draw(pieces);
}

void RepaintDirtyRects()
{
    // The placement preview's ghosts stand at the tile under the cursor while the frame draws.
    PlaceMultiPreviewAtCursor();
    if (BackBuffer.pixels != nullptr) {
        CollectPieces();
        if (view::LayerServesRepaint(g_pieces)) {
            // Past three quarters of the view the whole view costs less than its pieces (an
            // object pays its set-up in each piece it reaches), and so it does when a crowd
            // reaches into many pieces each.
            int64_t dirty = 0;
            for (const ScreenRect& r : g_pieces)
                dirty += int64_t{r.right - r.left} * (r.bottom - r.top);
            if (g_pieces.size() > 1 && (dirty * 4 > int64_t{GetGameAreaWidth()} * GetGameAreaHeight() * 3 ||
                                        view::CrowdedOverLayer(g_pieces))) {
                view::InvalidateWholeViewKeepingLayer();
                CollectPieces();
            }
            view::RepaintOverLayer(g_pieces);
        } else {
            DrawPieces();
        }
        LightViewRects(g_pieces, GetOption(BoolOpt::ColoredLighting));
    }
    BackBuffer.viewDrawn = false;
    view::ClearDirtyList();
    if (MultiPreview::IsPending()) {
        SetDirtyListEnlarged(true);
        MultiPreview::RemovePieces();
        SetDirtyListEnlarged(false);
    }
}
