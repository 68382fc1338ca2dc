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
#include <vector>

scene::DrawSettings scene::Drawing;

void scene::RefreshDrawSettings()
{
    const ConfigSettings& config = GetConfigSettings();
    Drawing.useCircleTrans = GetOption(BoolOpt::UseCircleTrans);
    Drawing.colorOutOfRange = GetOption(BoolOpt::ColorOutOfRange);
    Drawing.censorFlesh = config.censorFlesh != 0;
    Drawing.censorBlood = config.censorBlood != 0;
    Drawing.omitBlood = config.omitBlood != 0;
    Drawing.playerDeadBody = IsPlayerDeadBody();
}

namespace {

bool Touches(const WorldRect& r, const ScreenRect& world)
{
    return r.left <= world.right && world.left <= r.right && r.top <= world.bottom && world.top <= r.bottom;
}

bool g_coloredLighting = false;

bool ClampToView(ScreenRect& rect)
{
    int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, w);
    rect.bottom = std::min(rect.bottom, h);
    return rect.left < rect.right && rect.top < rect.bottom;
}

void LightOne(const ScreenRect& rect)
{
    if (g_coloredLighting)
        LightPass(rect);
    else
        LightPassGrey(rect);
}

// The pieces of one repaint, drawn in one walk of the draw order. A walk per piece costs the whole
// scene's cells and objects for each piece, which with a hundred moving mobiles (two hundred and
// more pieces) is several full repaints; here each object meets only the pieces in the bins of
// the view it covers. The pieces never overlap, so drawing an object into each piece it touches,
// object by object, leaves every piece as a walk of its own would.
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

        uint32_t object = 0;
        for (int32_t i = 0; i < kDrawOrderLength; ++i) {
            for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
                const WorldRect& r = o->m_screenRect;
                const bool culled = o->IsCulled();
                if (culled && !(o->IsStaticBased() && (o->GetTileFlags() & 0x20000)))
                    continue;
                ++object;
                // An inverted rectangle may still pass the test: its bins are those of the span
                // between its edges.
                const int32_t left = std::min(r.left, r.right) - ViewOffset.x;
                const int32_t right = std::max(r.left, r.right) - ViewOffset.x;
                const int32_t top = std::min(r.top, r.bottom) - ViewOffset.y;
                const int32_t bottom = std::max(r.top, r.bottom) - ViewOffset.y;
                ForEachBin(left, top, right, bottom, [&](int32_t bin) {
                               for (int32_t k = m_binStart[bin]; k < m_binStart[bin + 1]; ++k) {
                                   const int32_t index = m_binPieces[k];
                                   if (m_stamp[index] == object)
                                       continue;
                                   m_stamp[index] = object;
                                   Piece& piece = m_pieces[index];
                                   if (!Touches(r, piece.world))
                                       continue;
                                   SetBlitTarget(piece.base, BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
                                   // foliage hiding the player stays, see-through
                                   o->Draw(culled ? piece.seeThrough : piece.context);
                               }
                           });
            }
        }
    }

private:
    struct Piece {
        DrawContext context;
        DrawContext seeThrough;
        ScreenRect world;
        uint16_t* base = nullptr;
    };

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

    int32_t m_binsX = 0;
    int32_t m_binsY = 0;
    std::vector<Piece> m_pieces;
    std::vector<uint32_t> m_stamp;
    std::vector<int32_t> m_binStart;
    std::vector<int32_t> m_fill;
    std::vector<int32_t> m_binPieces;
};

PieceWalk g_pieceWalk;
std::vector<ScreenRect> g_pieces;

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
    for (int32_t i = 0; i < kDrawOrderLength; ++i) {
        for (WorldObject* o = GetCellHead(DrawOrderCell(i)); o; o = o->m_cellNext) {
            if (!Touches(o->m_screenRect, world))
                continue;
            if (!o->IsCulled())
                o->Draw(context);
            else if (o->IsStaticBased() && (o->GetTileFlags() & 0x20000))
                o->Draw(seeThrough); // foliage hiding the player stays, see-through
        }
    }
}

void RepaintDirtyRects()
{
    // The placement preview's ghosts stand at the tile under the cursor while the frame draws.
    PlaceMultiPreviewAtCursor();
    if (BackBuffer.pixels != nullptr) {
        g_coloredLighting = GetOption(BoolOpt::ColoredLighting);
        // Clipped to small pieces, each object costs about three times its share of a full
        // repaint (its set-up and the runs skipped to reach the piece come again for every
        // piece it touches): past two fifths of the view the whole view is cheaper.
        int64_t area = 0;
        view::ForEachDirtyRect([](ScreenRect& rect) { ClampToView(rect); });
        for (int32_t i = 0; i < GetDirtyRectCount(); ++i) {
            const ScreenRect r = GetDirtyRect(i);
            area += int64_t{std::max(r.right - r.left, 0)} * std::max(r.bottom - r.top, 0);
        }
        if (GetDirtyRectCount() > 1 && area * 5 > int64_t{GetGameAreaWidth()} * GetGameAreaHeight() * 2)
            InvalidateWholeView();
        g_pieces.clear();
        view::ForEachDirtyRect([](ScreenRect& rect) {
            if (ClampToView(rect))
                g_pieces.push_back(rect);
        });
        if (g_pieces.size() == 1) {
            DrawWorldRect(g_pieces.front());
        } else if (!g_pieces.empty()) {
            SetBlitTarget(BackBuffer.pixels, BackBuffer.width, GetGameAreaWidth(), GetGameAreaHeight());
            scene::RefreshDrawSettings();
            g_pieceWalk.Draw(g_pieces);
        }
        for (const ScreenRect& rect : g_pieces)
            LightOne(rect);
    }
    BackBuffer.viewDrawn = false;
    view::ClearDirtyList();
    if (MultiPreview::IsPending()) {
        SetDirtyListEnlarged(true);
        MultiPreview::RemovePieces();
        SetDirtyListEnlarged(false);
    }
}
