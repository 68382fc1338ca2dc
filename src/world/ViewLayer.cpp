// The layer of what does not move. While mobiles walk over a still town, every frame repainted the
// land and statics under them again: land rasterised, art clipped to slivers of the dirty list,
// per object and per piece. The layer keeps the land and statics of the view drawn alone, and
// for every pixel the place in the draw order of the one that wrote it last. A repaint copies its
// pieces from the layer and draws over them only what moves (mobiles, items, slices, effects); a
// pixel such an object writes stays only where no land or static after it in the draw order
// wrote, so the frame is the one a walk of the whole draw order gives. Where the last writer
// blended with what lay under it (a translucent static, see-through foliage), what lies under it
// is not kept: a piece where a moving object meets such a pixel is drawn afresh.
//
// The layer is of the view as it stands: a scroll, a step of the player, a change of the options
// the draws read, of land or of a static drops it, and it is made again once the scene has
// stayed the same for a couple of repaints (making it costs a few full repaints).
#include "world/ViewLocal.h"

#include "graphics/BackBuffer.h"
#include "graphics/RleBlit.h"
#include "graphics/Screen.h"
#include "world/BodyTables.h"
#include "world/HouseDesignState.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/TransparencyCircle.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The order of a layer pixel's last writer, counted from 1 along the draw order (0: none), and
// whether that writer blended with what lay under it.
constexpr uint32_t kBlendedWrite = 0x80000000u;
constexpr uint32_t kOrderMask = 0x7FFFFFFFu;
// Backgrounds no draw produces (every drawn colour is 5-5-5, the top bit clear): a pixel left as
// it was over both was not written, one that differs between them was blended.
constexpr uint16_t kMarkerA = 0xFFFF;
constexpr uint16_t kMarkerB = 0x8000;
// Repaints in a row that found the scene as it was before the layer is made.
constexpr int32_t kQuietRepaintsBeforeBuild = 2;
// Pixels around an object's rectangle that its draw may still reach (land and animation frames
// leave one past the right and bottom edges).
constexpr int32_t kMargin = 2;
constexpr int32_t kBinShift = 6;
// Past this many times the pixels of the pieces in moving objects' boxes, a repaint goes
// without the layer, for this many repaints.
constexpr int64_t kCrowdOverdraw = 5;
constexpr int32_t kCrowdPauseRepaints = 30;
// The box an object is drawn in once may be at most this many times its parts in the pieces.
constexpr int64_t kOnceGrowth = 4;

// Everything outside the land and statics themselves that decides their pixels.
struct LayerState {
    int32_t viewX = 0, viewY = 0, width = 0, height = 0;
    scene::DrawSettings drawing;
    int32_t ceiling = 0, zCut = 0, zCutLimit = 0;
    bool showInvisible = false;
    const void* player = nullptr;
    int32_t playerX = 0, playerY = 0, playerZ = 0, updateRange = 0;
    int32_t centerX = 0, centerY = 0, cornerX = 0, cornerY = 0;
    uint64_t landChanges = 0;
    int32_t season = 0, lightLevel = 0;
    int32_t circleRadius = 0, circleX = 0, circleY = 0;
    bool designing = false;
    bool operator==(const LayerState&) const = default;
};

LayerState CurrentState()
{
    LayerState s;
    s.viewX = ViewOffset.x;
    s.viewY = ViewOffset.y;
    s.width = GetGameAreaWidth();
    s.height = GetGameAreaHeight();
    s.drawing = scene::Drawing;
    s.ceiling = CeilingZ;
    s.zCut = ZCutActive;
    s.zCutLimit = ZCutLimit;
    s.showInvisible = ShowInvisibleGraphics;
    s.player = ThePlayer;
    if (ThePlayer) {
        s.playerX = ThePlayer->m_x;
        s.playerY = ThePlayer->m_y;
        s.playerZ = ThePlayer->m_z;
        s.updateRange = ThePlayer->GetUpdateRange();
    }
    s.centerX = MapCenterX;
    s.centerY = MapCenterY;
    GetCellWindowCorner(s.cornerX, s.cornerY);
    s.landChanges = scene::LandChanges();
    s.season = CurrentSeason;
    s.lightLevel = GlobalLightLevel;
    s.circleRadius = TransparencyCircle::Radius();
    s.circleX = TransparencyCircle::CenterX();
    s.circleY = TransparencyCircle::CenterY();
    s.designing = IsPlayerInDesignHouse();
    return s;
}

// The pixels an object's draw may reach, in view coordinates (its rectangle may be inverted).
ScreenRect Reach(const WorldObject* o)
{
    const WorldRect& r = o->m_screenRect;
    return {std::min(r.left, r.right) - ViewOffset.x - kMargin, std::min(r.top, r.bottom) - ViewOffset.y - kMargin,
            std::max(r.left, r.right) - ViewOffset.x + 1 + kMargin,
            std::max(r.top, r.bottom) - ViewOffset.y + 1 + kMargin};
}

ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Empty(const ScreenRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Whether the world pass draws the object, and the tile flags it adds: a culled object is left
// out, but foliage hiding the player stays, see-through.
bool Drawn(const WorldObject* o, uint32_t& addedFlags)
{
    const bool culled = o->IsCulled();
    addedFlags = culled ? 0x8 : 0;
    return !culled || (o->IsStaticBased() && (o->GetTileFlags() & 0x20000));
}

class Layer {
public:
    bool enabled = true;
    bool plainNext = false;
    view::LayerCounts counts;

    void Drop()
    {
        m_valid = false;
        m_quiet = 0;
    }

    bool Serves(const std::vector<ScreenRect>& pieces)
    {
        if (pieces.empty() || BackBuffer.pixels == nullptr)
            return false;
        // Land waiting to be made is made (and linked) before the state is read.
        CellHeads();
        scene::RefreshDrawSettings();
        const LayerState state = CurrentState();
        if (!(state == m_state)) {
            m_state = state;
            Drop();
        }
        const bool plain = plainNext;
        plainNext = false;
        ++m_quiet;
        if (!enabled || plain || state.designing || DeathFadeCounter != 0 || state.width <= 0 || state.height <= 0)
            return false;
        if (m_crowdPause > 0) {
            --m_crowdPause;
            return false;
        }
        if (m_crowdSeen) {
            // The look whether the crowd is still there, from the rectangles alone: a repaint
            // over the layer that finds it costs more than a pause of plain ones.
            m_whole.assign(1, ScreenRect{0, 0, state.width, state.height});
            if (Crowded(m_whole)) {
                m_crowdPause = kCrowdPauseRepaints;
                return false;
            }
            m_crowdSeen = false;
        }
        if (!m_valid) {
            if (m_quiet < kQuietRepaintsBeforeBuild)
                return false;
            Build();
        }
        return true;
    }

    // Copies the pieces from the layer, then walks the draw order for what moves over them.
    void Repaint(const std::vector<ScreenRect>& pieces)
    {
        m_movingArea = 0;
        DrawOver(pieces);
        ++counts.repaints;
        int64_t dirty = 0;
        for (const ScreenRect& r : pieces)
            dirty += int64_t{r.right - r.left} * (r.bottom - r.top);
        // A crowd: the moving objects' boxes, taken and put back pixel by pixel, cost more than
        // the walk of everything under the pieces. The next repaints go without the layer, and
        // one of them now and then looks whether the crowd is still there.
        if (m_movingArea > dirty * kCrowdOverdraw) {
            m_crowdPause = kCrowdPauseRepaints;
            m_crowdSeen = true;
        }
    }

    // Whether drawing what moves over these pieces would take and put back far more pixels than
    // the pieces hold: a crowd whose every member reaches into several of the pieces. Worked out
    // from the rectangles alone, before anything is drawn.
    bool Crowded(const std::vector<ScreenRect>& pieces)
    {
        int64_t dirty = 0;
        m_pieces.clear();
        for (const ScreenRect& r : pieces) {
            dirty += int64_t{r.right - r.left} * (r.bottom - r.top);
            m_pieces.push_back({r, nullptr, false});
        }
        BinPieces(m_state.width, m_state.height);
        const int64_t limit = dirty * kCrowdOverdraw;
        int64_t moving = 0;
        const int32_t* cells = DrawOrderCells();
        WorldObject* const* heads = CellHeads();
        const WorldRect* cellBounds = CellBoundsTable();
        uint32_t object = 0;
        for (int32_t i = 0; i < kDrawOrderLength && moving <= limit; ++i) {
            const int32_t cell = cells[i];
            if (!MovingCellReachesPieces(cell, heads, cellBounds))
                continue;
            for (WorldObject* o = heads[cell]; o; o = o->m_cellNext) {
                if (o->m_inLayer)
                    continue;
                const ScreenRect reach = Reach(o);
                ++object;
                ForEachBin(reach, [&](int32_t bin) {
                    for (int32_t k = m_binStart[bin]; k < m_binStart[bin + 1]; ++k) {
                        const int32_t index = m_binPieces[k];
                        if (m_stamp[index] == object)
                            continue;
                        m_stamp[index] = object;
                        const ScreenRect part = Intersect(reach, m_pieces[index].rect);
                        if (!Empty(part))
                            moving += int64_t{part.right - part.left} * (part.bottom - part.top);
                    }
                });
            }
        }
        return moving > limit;
    }

    // A repaint of what moves alone; the layer is marked where such an object was linked.
    void NoteMovingLinked(int32_t cell)
    {
        if (cell >= 0 && cell < kCellCount)
            m_moving[cell] = 1;
    }

private:
    // The land and statics of the whole view, one at a time over the two markers: what each
    // wrote, whether it blended, and the layer's pixel.
    void Build()
    {
        const int32_t w = m_state.width, h = m_state.height;
        const size_t n = static_cast<size_t>(w) * h;
        m_width = w;
        m_pixels.assign(n, 0);
        m_order.assign(n, 0);
        m_markA.resize(n);
        m_markB.resize(n);
        m_cellFirst.assign(kCellCount, 0);
        std::fill(std::begin(m_moving), std::end(m_moving), uint8_t{0});
        const ScreenRect view{0, 0, w, h};
        const int32_t* cells = DrawOrderCells();
        WorldObject* const* heads = CellHeads();
        uint32_t count = 0;
        for (int32_t i = 0; i < kDrawOrderLength; ++i) {
            const int32_t cell = cells[i];
            m_cellFirst[cell] = count;
            for (WorldObject* o = heads[cell]; o; o = o->m_cellNext) {
                if (!o->m_inLayer) {
                    m_moving[cell] = 1;
                    continue;
                }
                ++count;
                uint32_t flags = 0;
                if (!Drawn(o, flags))
                    continue;
                const ScreenRect r = Intersect(Reach(o), view);
                if (Empty(r))
                    continue;
                const DrawContext context{r, flags};
                Fill(m_markA, r, kMarkerA);
                SetBlitTarget(m_markA.data(), w, w, h);
                o->Draw(context);
                Fill(m_markB, r, kMarkerB);
                SetBlitTarget(m_markB.data(), w, w, h);
                o->Draw(context);
                bool blended = false;
                for (int32_t y = r.top; y < r.bottom; ++y) {
                    const size_t row = static_cast<size_t>(y) * w;
                    for (size_t p = row + r.left; p < row + r.right; ++p) {
                        const uint16_t a = m_markA[p], b = m_markB[p];
                        if (a == b) {
                            m_pixels[p] = a;
                            m_order[p] = count;
                        } else if (a != kMarkerA || b != kMarkerB) {
                            m_order[p] = count | kBlendedWrite;
                            blended = true;
                        }
                    }
                }
                // A blend is worked out over the layer as drawn so far (its written pixels
                // come out as they are).
                if (blended) {
                    SetBlitTarget(m_pixels.data(), w, w, h);
                    o->Draw(context);
                }
            }
        }
        // The latest writer of each tile: a moving object's rows in tiles where nothing after it
        // wrote need no copy to take pixels back from.
        m_tilesX = (w + kTile - 1) >> kTileShift;
        const int32_t tilesY = (h + kTile - 1) >> kTileShift;
        m_tileLatest.assign(static_cast<size_t>(m_tilesX) * tilesY, 0);
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* order = m_order.data() + static_cast<size_t>(y) * w;
            uint32_t* latest = m_tileLatest.data() + static_cast<size_t>(y >> kTileShift) * m_tilesX;
            for (int32_t x = 0; x < w; ++x)
                latest[x >> kTileShift] = std::max(latest[x >> kTileShift], order[x] & kOrderMask);
        }
        m_valid = true;
        ++counts.builds;
    }

    void Fill(std::vector<uint16_t>& pixels, const ScreenRect& r, uint16_t value)
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::fill_n(pixels.data() + static_cast<size_t>(y) * m_width + r.left, r.right - r.left, value);
    }

    struct Piece {
        ScreenRect rect;
        uint16_t* base;
        bool afresh;
    };

    void DrawOver(const std::vector<ScreenRect>& pieces)
    {
        const int32_t w = m_state.width, h = m_state.height, s = BackBuffer.width;
        m_pieces.clear();
        for (const ScreenRect& r : pieces) {
            uint16_t* base = view::RectBase(r);
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::memcpy(base + static_cast<int64_t>(y) * s + r.left,
                            m_pixels.data() + static_cast<size_t>(y) * w + r.left,
                            static_cast<size_t>(r.right - r.left) * 2);
            m_pieces.push_back({r, base, false});
        }
        // The mask serves an object drawn once over several pieces: one piece needs none.
        const bool masks = m_pieces.size() > 1;
        m_mask.resize(static_cast<size_t>(w) * h, 0);
        if (masks)
            for (const Piece& piece : m_pieces)
                SetMask(piece.rect, 1);
        BinPieces(w, h);

        const int32_t* cells = DrawOrderCells();
        WorldObject* const* heads = CellHeads();
        const WorldRect* cellBounds = CellBoundsTable();
        uint32_t object = 0;
        for (int32_t i = 0; i < kDrawOrderLength; ++i) {
            const int32_t cell = cells[i];
            if (!MovingCellReachesPieces(cell, heads, cellBounds))
                continue;
            uint32_t before = m_cellFirst[cell];
            bool moving = false;
            for (WorldObject* o = heads[cell]; o; o = o->m_cellNext) {
                if (o->m_inLayer) {
                    ++before;
                    continue;
                }
                moving = true;
                const ScreenRect reach = Reach(o);
                if (!ReachesAny(reach))
                    continue;
                ++object;
                int32_t drawn = -1;
                uint32_t flags = 0;
                m_touched.clear();
                ForEachBin(reach, [&](int32_t bin) {
                    for (int32_t k = m_binStart[bin]; k < m_binStart[bin + 1] && drawn != 0; ++k) {
                        const int32_t index = m_binPieces[k];
                        if (m_stamp[index] == object)
                            continue;
                        m_stamp[index] = object;
                        const Piece& piece = m_pieces[index];
                        if (piece.afresh || Empty(Intersect(reach, piece.rect)))
                            continue;
                        if (drawn < 0)
                            drawn = Drawn(o, flags) ? 1 : 0;
                        if (drawn != 0)
                            m_touched.push_back(index);
                    }
                });
                if (m_touched.empty())
                    continue;
                if (m_touched.size() > 1 && DrawOnce(o, reach, flags, before))
                    continue;
                for (const int32_t index : m_touched) {
                    Piece& piece = m_pieces[index];
                    if (DrawObject(o, piece.base, Intersect(reach, piece.rect), flags, before, false))
                        piece.afresh = true;
                }
            }
            m_moving[cell] = moving ? 1 : 0;
        }
        if (masks)
            for (const Piece& piece : m_pieces)
                ClearMask(piece.rect);
        m_afresh.clear();
        for (const Piece& piece : m_pieces)
            if (piece.afresh)
                m_afresh.push_back(piece.rect);
        view::DrawPiecesAfresh(m_afresh);
        counts.piecesRedrawn += static_cast<int64_t>(m_afresh.size());
    }

    // An object reaching several pieces pays its set-up (frame look-ups, colour tables, the runs
    // it skips to reach the clip) once per piece: it is drawn once instead, into the box around
    // its parts in them, and what it wrote outside the pieces is taken back with the rest. Only
    // where the box stays in one block of the ring and is not much larger than the parts.
    bool DrawOnce(WorldObject* o, const ScreenRect& reach, uint32_t flags, uint32_t before)
    {
        ScreenRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        int64_t parts = 0;
        for (const int32_t index : m_touched) {
            const ScreenRect part = Intersect(reach, m_pieces[index].rect);
            parts += int64_t{part.right - part.left} * (part.bottom - part.top);
            box = {std::min(box.left, part.left), std::min(box.top, part.top), std::max(box.right, part.right),
                   std::max(box.bottom, part.bottom)};
        }
        const int64_t area = int64_t{box.right - box.left} * (box.bottom - box.top);
        if (area > parts * kOnceGrowth)
            return false;
        if (view::CrossesWrap(box))
            return false;
        if (DrawObject(o, view::RectBase(box), box, flags, before, area > parts)) {
            // A piece holding a pixel blended after the object: found among those it reached.
            for (const int32_t index : m_touched) {
                Piece& piece = m_pieces[index];
                const ScreenRect part = Intersect(reach, piece.rect);
                if (DrawsUnderBlend(part, before))
                    piece.afresh = true;
            }
        }
        return true;
    }

    // Whether a pixel of the part was last written by a blended land tile or static after the
    // object (more than before of them precede it).
    bool DrawsUnderBlend(const ScreenRect& part, uint32_t before) const
    {
        for (int32_t y = part.top; y < part.bottom; ++y) {
            const uint32_t* order = m_order.data() + static_cast<size_t>(y) * m_width + part.left;
            for (int32_t x = 0; x < part.right - part.left; ++x)
                if ((order[x] & kBlendedWrite) && (order[x] & kOrderMask) > before)
                    return true;
        }
        return false;
    }

    // Draws a moving object clipped to r (base addresses r's view pixels) and takes back each
    // pixel it wrote where a land tile or static after it (more than before of them precede it)
    // wrote last, or, with masked, outside the pieces. True when it wrote where such a land tile
    // or static blended: what lay under that is not in the layer.
    bool DrawObject(WorldObject* o, uint16_t* base, const ScreenRect& r, uint32_t flags, uint32_t before, bool masked)
    {
        const int32_t s = BackBuffer.width, width = r.right - r.left;
        m_movingArea += int64_t{width} * (r.bottom - r.top);
        // Only the rows of tiles in which a land tile or static after the object wrote (all of
        // them, masked) can have pixels to take back: the others keep what the object drew.
        m_bands.clear();
        if (masked) {
            m_bands.push_back({r.top, r.bottom});
        } else {
            const int32_t first = r.left >> kTileShift, last = (r.right - 1) >> kTileShift;
            for (int32_t ty = r.top >> kTileShift; ty <= (r.bottom - 1) >> kTileShift; ++ty) {
                const uint32_t* latest = m_tileLatest.data() + static_cast<size_t>(ty) * m_tilesX;
                uint32_t after = 0;
                for (int32_t tx = first; tx <= last; ++tx)
                    after = std::max(after, latest[tx]);
                if (after <= before)
                    continue;
                const int32_t top = std::max(r.top, ty << kTileShift), bottom = std::min(r.bottom, (ty + 1) << kTileShift);
                if (!m_bands.empty() && m_bands.back().bottom == top)
                    m_bands.back().bottom = bottom;
                else
                    m_bands.push_back({top, bottom});
            }
        }
        size_t rows = 0;
        for (const Band& band : m_bands)
            rows += static_cast<size_t>(band.bottom - band.top);
        m_saved.resize(static_cast<size_t>(width) * rows);
        uint16_t* saved = m_saved.data();
        for (const Band& band : m_bands)
            for (int32_t y = band.top; y < band.bottom; ++y, saved += width)
                std::memcpy(saved, base + static_cast<int64_t>(y) * s + r.left, static_cast<size_t>(width) * 2);
        SetBlitTarget(base, s, GetGameAreaWidth(), GetGameAreaHeight());
        o->Draw(DrawContext{r, flags});
        saved = m_saved.data();
        uint32_t underBlend = 0;
        for (const Band& band : m_bands)
            for (int32_t y = band.top; y < band.bottom; ++y, saved += width) {
                uint16_t* row = base + static_cast<int64_t>(y) * s + r.left;
                const size_t at = static_cast<size_t>(y) * m_width + r.left;
                const uint32_t* order = m_order.data() + at;
                const uint8_t* inPieces = m_mask.data() + at;
                // Without branches, so that the loop runs several pixels a step.
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t hidden = (order[x] & kOrderMask) > before ? 1u : 0u;
                    const uint32_t outside = masked ? inPieces[x] ^ 1u : 0u;
                    underBlend |= hidden & (order[x] >> 31) & (row[x] != saved[x] ? 1u : 0u) & (outside ^ 1u);
                    row[x] = (hidden | outside) ? saved[x] : row[x];
                }
            }
        return underBlend != 0;
    }

    void SetMask(const ScreenRect& r, uint8_t value)
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            std::memset(m_mask.data() + static_cast<size_t>(y) * m_width + r.left, value, static_cast<size_t>(r.right - r.left));
    }
    void ClearMask(const ScreenRect& r) { SetMask(r, 0); }

    // Bins of 64 pixels holding the pieces that reach into them, and the rows some piece
    // reaches, as running counts: most objects lie where no piece is and cost a test or two.
    void BinPieces(int32_t w, int32_t h)
    {
        m_binsX = (w >> kBinShift) + 1;
        m_binsY = (h >> kBinShift) + 1;
        m_binStart.assign(static_cast<size_t>(m_binsX) * m_binsY + 1, 0);
        for (const Piece& p : m_pieces)
            ForEachBin(p.rect, [this](int32_t bin) { ++m_binStart[bin + 1]; });
        for (size_t i = 1; i < m_binStart.size(); ++i)
            m_binStart[i] += m_binStart[i - 1];
        m_binPieces.resize(m_binStart.back());
        m_fill.assign(m_binStart.begin(), m_binStart.end() - 1);
        for (int32_t i = 0; i < static_cast<int32_t>(m_pieces.size()); ++i)
            ForEachBin(m_pieces[i].rect, [this, i](int32_t bin) { m_binPieces[m_fill[bin]++] = i; });
        m_stamp.assign(m_pieces.size(), 0);
        m_rows.assign(static_cast<size_t>(h) + 1, 0);
        for (const Piece& p : m_pieces) {
            ++m_rows[p.rect.top];
            --m_rows[p.rect.bottom];
        }
        // Turned into running counts: m_rows[y] is how many of the rows above y some piece reaches.
        int32_t covering = 0, reached = 0;
        for (int32_t y = 0; y <= h; ++y) {
            const int32_t change = m_rows[y];
            m_rows[y] = reached;
            covering += change;
            reached += covering > 0 ? 1 : 0;
        }
    }

    // Whether a cell holds objects drawn over the layer and its box, with the margin, reaches one
    // of the pieces.
    bool MovingCellReachesPieces(int32_t cell, WorldObject* const* heads, const WorldRect* cellBounds) const
    {
        if (heads[cell] == nullptr || !m_moving[cell])
            return false;
        const WorldRect& b = cellBounds[cell];
        if (b.left > b.right)
            return false;
        const ScreenRect bounds{b.left - ViewOffset.x - kMargin, b.top - ViewOffset.y - kMargin,
                                b.right - ViewOffset.x + 1 + kMargin, b.bottom - ViewOffset.y + 1 + kMargin};
        return ReachesAny(bounds);
    }

    bool ReachesAny(const ScreenRect& r) const
    {
        const int32_t h = m_state.height;
        const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, h);
        if (top >= bottom || r.right <= 0 || r.left >= m_state.width || m_rows[bottom] == m_rows[top])
            return false;
        bool reached = false;
        ForEachBin(r, [&](int32_t bin) {
            for (int32_t k = m_binStart[bin]; k < m_binStart[bin + 1] && !reached; ++k)
                reached = !Empty(Intersect(r, m_pieces[m_binPieces[k]].rect));
        });
        return reached;
    }

    // The bins under the pixels of r within the view.
    template <typename Visit>
    void ForEachBin(const ScreenRect& r, Visit&& visit) const
    {
        const int32_t left = std::max(r.left, 0), right = std::min(r.right, m_state.width);
        const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, m_state.height);
        if (left >= right || top >= bottom)
            return;
        for (int32_t y = top >> kBinShift; y <= (bottom - 1) >> kBinShift; ++y)
            for (int32_t x = left >> kBinShift; x <= (right - 1) >> kBinShift; ++x)
                visit(y * m_binsX + x);
    }

    bool m_valid = false;
    int32_t m_quiet = 0;
    int32_t m_crowdPause = 0;
    bool m_crowdSeen = false; // the pause was for a crowd over the whole view
    std::vector<ScreenRect> m_whole;
    int64_t m_movingArea = 0;
    // Per cell: whether it may hold an object outside the layer (set on every link of one, made
    // exact by each walk of the cell).
    uint8_t m_moving[kCellCount] = {};
    LayerState m_state;
    int32_t m_width = 0;
    std::vector<uint16_t> m_pixels;
    std::vector<uint32_t> m_order;
    std::vector<uint16_t> m_markA, m_markB;
    std::vector<uint32_t> m_cellFirst;

    static constexpr int32_t kTileShift = 4;
    static constexpr int32_t kTile = 1 << kTileShift;
    struct Band {
        int32_t top, bottom;
    };
    int32_t m_tilesX = 0;
    std::vector<uint32_t> m_tileLatest; // per 16 x 16 tile: the latest order written in it
    std::vector<Band> m_bands;

    std::vector<Piece> m_pieces;
    std::vector<ScreenRect> m_afresh;
    std::vector<int32_t> m_touched;
    std::vector<uint16_t> m_saved;
    std::vector<uint8_t> m_mask; // 1 on the pixels of the repaint's pieces
    int32_t m_binsX = 0, m_binsY = 0;
    std::vector<int32_t> m_binStart, m_fill, m_binPieces, m_rows;
    std::vector<uint32_t> m_stamp;
};

Layer g_layer;

} // namespace

bool view::IsLayerKind(const WorldObject* object)
{
    if (object->m_land)
        return true;
    if (!object->IsStaticBased() || object->IsServerObject())
        return false;
    const auto* s = static_cast<const StaticObject*>(object);
    return !s->IsPreview() && (GetItemTiledata(s->m_graphic).flags & kTileAnimated) == 0;
}

void view::NoteLayerChange() { g_layer.Drop(); }

void view::NoteMovingLinked(int32_t cell) { g_layer.NoteMovingLinked(cell); }

void view::RequestPlainRepaint() { g_layer.plainNext = true; }

bool view::LayerServesRepaint(const std::vector<ScreenRect>& pieces) { return g_layer.Serves(pieces); }

void view::RepaintOverLayer(const std::vector<ScreenRect>& pieces) { g_layer.Repaint(pieces); }

bool view::CrowdedOverLayer(const std::vector<ScreenRect>& pieces) { return g_layer.Crowded(pieces); }

view::LayerCounts view::GetLayerCounts() { return g_layer.counts; }

void SetViewLayerEnabled(bool enabled) { g_layer.enabled = enabled; }

