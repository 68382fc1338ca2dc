#include "world/View.h"

#include "world/SceneGrid.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "graphics/SurfacePrimitives.h"
#include "world/ViewLocal.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <iterator>

ViewPoint ViewOffset;
ViewPoint& ViewScroll = ViewOffset;

namespace {

ScreenRect g_dirty[kDirtyListEnlargedCapacity];
int32_t g_dirtyCount = 0;
bool g_enlarged = false;

// A crowd: many objects moving at once ask for their old and new rectangles, each overlapping
// several listed ones; the list splits into hundreds of slivers, each add costing more than the
// last, until it overflows into a full redraw anyway. A list that overflowed marks a crowd: the
// frames after it become the whole view as soon as they have asked for half a view's pixels
// (overlaps counted every time), until a frame that changed something asked for less.
constexpr int64_t kInCrowdViewsQuarters = 2;
int64_t g_askedArea = 0;
bool g_crowd = false;
// Why the list became the whole view since the last repaint, if it did.
enum class FullBy { None, Crowd, Other };
FullBy g_fullBy = FullBy::None;

bool Refused() { return BackBuffer.viewDrawn || DeathFadeCounter != 0 || BackBuffer.pixels == nullptr; }

bool OutsideView(const ScreenRect& r)
{
    return r.left >= GetGameAreaWidth() || r.right <= 0 || r.top >= GetGameAreaHeight() || r.bottom <= 0;
}

[[gnu::always_inline]] inline bool Overlap(const ScreenRect& q, const ScreenRect& r)
{
    return q.left < r.right && r.left < q.right && q.top < r.bottom && r.top < q.bottom;
}

// Which listed rectangles reach into each row and each column of a 64 x 64 grid over the view,
// as one bit a rectangle. A listed rectangle overlapping r reaches a row and a column of r's, so
// only those set in both are compared, in list order: a moving effect's rectangle, a walking
// mobile's or the weather's seventy particles a tick each met a list of hundreds, whole or cell
// by cell, at every piece they were split into.
class DirtyGrid {
public:
    static constexpr int32_t kCells = 64;

    // The first listed rectangle (in list order) that overlaps r; -1 when none does.
    int32_t FirstOverlap(const ScreenRect& r) const
    {
        const Span c = CellsOf(r);
        if (c.x0 > c.x1 || c.y0 > c.y1) {
            // Outside the grid: no listed rectangle is, but the answer stays the list's own.
            for (int32_t i = 0; i < g_dirtyCount; ++i)
                if (Overlap(g_dirty[i], r))
                    return i;
            return -1;
        }
        const int32_t words = (g_dirtyCount + 63) / 64;
        for (int32_t w = 0; w < words; ++w) {
            uint64_t rows = 0, columns = 0;
            for (int32_t y = c.y0; y <= c.y1; ++y)
                rows |= m_rows[y][w];
            for (int32_t x = c.x0; x <= c.x1; ++x)
                columns |= m_columns[x][w];
            for (uint64_t both = rows & columns; both != 0; both &= both - 1) {
                const int32_t i = w * 64 + std::countr_zero(both);
                if (Overlap(g_dirty[i], r))
                    return i;
            }
        }
        return -1;
    }
    void Add(const ScreenRect& r, int32_t index)
    {
        const Span c = CellsOf(r);
        const int32_t w = index / 64;
        const uint64_t bit = uint64_t{1} << (index % 64);
        for (int32_t y = c.y0; y <= c.y1; ++y)
            m_rows[y][w] |= bit;
        for (int32_t x = c.x0; x <= c.x1; ++x)
            m_columns[x][w] |= bit;
        m_words = std::max(m_words, w + 1);
    }
    // The view's size decides the cells: a list kept across a change of it is placed anew.
    void Rebuild()
    {
        // Only the words a rectangle was entered in since the last clear hold bits.
        for (int32_t k = 0; k < kCells; ++k)
            for (int32_t w = 0; w < m_words; ++w)
                m_rows[k][w] = m_columns[k][w] = 0;
        m_words = 0;
        m_width = GetGameAreaWidth();
        m_height = GetGameAreaHeight();
        m_column.Set(m_width);
        m_row.Set(m_height);
        for (int32_t i = 0; i < g_dirtyCount; ++i)
            Add(g_dirty[i], i);
    }
    void CheckSize()
    {
        if (m_width != GetGameAreaWidth() || m_height != GetGameAreaHeight())
            Rebuild();
    }

private:
    static constexpr int32_t kWords = kDirtyListEnlargedCapacity / 64;

    struct Span {
        int32_t x0, x1, y0, y1; // cells, last ones included; x0 > x1 when r misses the view
    };
    [[gnu::always_inline]] Span CellsOf(const ScreenRect& r) const
    {
        const int32_t left = std::max(r.left, 0), right = std::min(r.right, m_width);
        const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, m_height);
        if (left >= right || top >= bottom)
            return {0, -1, 0, -1};
        return {m_column.Of(left), m_column.Of(right - 1), m_row.Of(top), m_row.Of(bottom - 1)};
    }
    // The cell of a pixel along one side: a division by the cell's size, done as a multiply, as
    // every rectangle and each of its pieces asks four of them.
    struct Side {
        int32_t size = 1;
        uint64_t reciprocal = (uint64_t{1} << 32) + 1;
        bool exact = true; // the product is the quotient for every pixel of the side
        void Set(int32_t length)
        {
            size = std::max((length + kCells - 1) / kCells, 1);
            reciprocal = (uint64_t{1} << 32) / static_cast<uint64_t>(size) + 1;
            // (n x reciprocal) >> 32 is n / size while n x size stays below 2^32.
            exact = int64_t{length} * size < (int64_t{1} << 32);
        }
        [[gnu::always_inline]] int32_t Of(int32_t pixel) const
        {
            return exact ? static_cast<int32_t>((static_cast<uint64_t>(pixel) * reciprocal) >> 32) : pixel / size;
        }
    };

    int32_t m_width = 0, m_height = 0;
    Side m_column, m_row;
    // Per grid row and column: bit i of word i / 64 is set when listed rectangle i reaches it.
    uint64_t m_rows[kCells][kWords] = {};
    uint64_t m_columns[kCells][kWords] = {};
    // The words any rectangle was entered in since the last clear.
    int32_t m_words = 0;
};
DirtyGrid g_dirtyGrid;

void EmptyDirtyList()
{
    g_dirtyCount = 0;
    g_dirtyGrid.Rebuild();
}

// Overflow: the whole view becomes the one dirty rectangle.
void FallBackToFullRedraw(FullBy reason = FullBy::Other)
{
    if (g_fullBy == FullBy::None)
        g_fullBy = reason;
    ViewWrapOffset = 0;
    EmptyDirtyList();
    InvalidateRect({0, 0, GetGameAreaWidth(), GetGameAreaHeight()});
    ClearBackBuffer();
    BackBuffer.viewDrawn = true;
}

} // namespace

int32_t view::RingSize() { return BackBuffer.width * BackBuffer.height; }

int32_t view::RingPosition()
{
    int32_t n = RingSize();
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(((int64_t{ViewWrapOffset} % n) + n) % n);
}

bool view::CrossesWrap(const ScreenRect& rect)
{
    const int32_t s = BackBuffer.width;
    const int64_t wrap = int64_t{RingSize()} - RingPosition();
    const int64_t first = int64_t{rect.top} * s + rect.left, last = int64_t{rect.bottom - 1} * s + rect.right - 1;
    return (first < wrap) != (last < wrap);
}

uint16_t* view::RectBase(const ScreenRect& rect)
{
    int32_t n = RingSize();
    int32_t p = RingPosition();
    int64_t first = int64_t{rect.top} * BackBuffer.width + rect.left;
    // The rectangle never crosses the wrap point, so one base addresses all of it; pixels at or
    // past the wrap point live at the start of the buffer.
    int64_t offset = first >= n - p ? int64_t{p} - n : p;
    return BackBuffer.pixels + offset;
}

void view::FillViewRect(const ScreenRect& rect, uint16_t colour)
{
    if (BackBuffer.pixels == nullptr)
        return;
    int32_t n = RingSize(), s = BackBuffer.width;
    int32_t left = std::max(rect.left, 0), right = std::min(rect.right, GetGameAreaWidth());
    int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, GetGameAreaHeight());
    if (left >= right || top >= bottom)
        return;
    int64_t p = RingPosition();
    for (int32_t row = top; row < bottom; ++row) {
        int64_t index = (int64_t{row} * s + left + p) % n;
        int32_t count = right - left;
        auto first = static_cast<int32_t>(std::min<int64_t>(count, n - index));
        FillPixels(BackBuffer.pixels + index, static_cast<size_t>(first), colour);
        FillPixels(BackBuffer.pixels, static_cast<size_t>(count - first), colour);
    }
}

bool IsViewInvalidationRefused() { return Refused(); }

void InvalidateRect(const ScreenRect& rect)
{
    if (Refused() || OutsideView(rect))
        return;
    int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight(), s = BackBuffer.width;
    int32_t l = std::max(rect.left, 0), r = std::min(rect.right, w);
    int32_t t = std::max(rect.top, 0), b = std::min(rect.bottom, h);
    if (l >= r || t >= b)
        return;
    g_askedArea += int64_t{r - l} * (b - t);
    if (g_crowd && g_fullBy == FullBy::None && g_askedArea * 4 > int64_t{w} * h * kInCrowdViewsQuarters) {
        FallBackToFullRedraw(FullBy::Crowd);
        return;
    }
    int64_t q = int64_t{view::RingSize()} - view::RingPosition();
    int64_t first = int64_t{t} * s + l, last = int64_t{b - 1} * s + r - 1;
    if ((first < q) == (last < q)) {
        ScreenRect whole{l, t, r, b};
        AddDirtyRect(&whole);
        return;
    }
    auto wr = static_cast<int32_t>(q / s), wc = static_cast<int32_t>(q % s);
    ScreenRect pieces[4];
    int32_t count = 0;
    if (l < wc && wc < r) {
        pieces[count++] = {l, t, wc, wr + 1};
        pieces[count++] = {wc, t, r, wr};
        pieces[count++] = {wc, wr, r, b};
        pieces[count++] = {l, wr + 1, wc, b};
    } else if (wc <= l) {
        pieces[count++] = {l, t, r, wr};
        pieces[count++] = {l, wr, r, b};
    } else {
        pieces[count++] = {l, t, r, wr + 1};
        pieces[count++] = {l, wr + 1, r, b};
    }
    for (int32_t i = 0; i < count; ++i)
        AddDirtyRect(&pieces[i]);
}

int32_t AddDirtyRect(const ScreenRect* rect)
{
    if (rect == nullptr || BackBuffer.viewDrawn)
        return g_dirtyCount;
    const ScreenRect& r = *rect;
    if (OutsideView(r) || r.left >= r.right || r.top >= r.bottom)
        return g_dirtyCount;
    if (g_dirtyCount >= (g_enlarged ? kDirtyListEnlargedCapacity : kDirtyListCapacity)) {
        FallBackToFullRedraw(FullBy::Crowd);
        return g_dirtyCount;
    }
    g_dirtyGrid.CheckSize();
    const int32_t first = g_dirtyGrid.FirstOverlap(r);
    if (first < 0) {
        g_dirtyGrid.Add(r, g_dirtyCount);
        g_dirty[g_dirtyCount++] = r;
        return g_dirtyCount;
    }
    const ScreenRect q = g_dirty[first];
    int32_t rowsTop = std::max(r.top, q.top), rowsBottom = std::min(r.bottom, q.bottom);
    if (r.left < q.left) {
        ScreenRect part{r.left, rowsTop, q.left, rowsBottom};
        AddDirtyRect(&part);
    }
    if (q.right < r.right) {
        ScreenRect part{q.right, rowsTop, r.right, rowsBottom};
        AddDirtyRect(&part);
    }
    if (r.top < q.top) {
        ScreenRect part{r.left, r.top, r.right, q.top};
        AddDirtyRect(&part);
    }
    if (q.bottom < r.bottom) {
        ScreenRect part{r.left, q.bottom, r.right, r.bottom};
        AddDirtyRect(&part);
    }
    return g_dirtyCount;
}

void InvalidateWholeView()
{
    // Asked for when something the whole view shows changed: the layer below is made again too.
    view::NoteLayerChange();
    if (Refused())
        return;
    FallBackToFullRedraw();
}

void view::InvalidateWholeViewKeepingLayer()
{
    if (!Refused())
        FallBackToFullRedraw();
}

void ClearViewBackdrop()
{
    BackBuffer.viewDrawn = false;
    view::RequestPlainRepaint();
    view::InvalidateWholeViewKeepingLayer();
}

void ScrollView(int32_t dx, int32_t dy)
{
    if (BackBuffer.viewDrawn)
        return;
    int32_t n = view::RingSize();
    int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
    if (n > 0) {
        int64_t p = int64_t{view::RingPosition()} - dx - int64_t{dy} * BackBuffer.width;
        ViewWrapOffset = static_cast<int32_t>(((p % n) + n) % n);
    }
    if (dx > 0)
        view::FillViewRect({0, 0, dx, h}, 0);
    else if (dx < 0)
        view::FillViewRect({w + dx, 0, w, h}, 0);
    if (dy > 0)
        view::FillViewRect({0, 0, w, dy}, 0);
    else if (dy < 0)
        view::FillViewRect({0, h + dy, w, h}, 0);
    for (int32_t i = 0; i < g_dirtyCount; ++i) {
        ScreenRect& r = g_dirty[i];
        r.left = std::max(r.left + dx, 0);
        r.top = std::max(r.top + dy, 0);
        r.right = std::min(r.right + dx, w);
        r.bottom = std::min(r.bottom + dy, h);
    }
    g_dirtyGrid.Rebuild();
}

void ScrollViewAndInvalidate(int32_t dx, int32_t dy)
{
    ScrollView(dx, dy);
    if (BackBuffer.viewDrawn)
        return;
    int32_t w = GetGameAreaWidth(), h = GetGameAreaHeight();
    // The column that scrolled in first, then the row beside it.
    if (dx > 0)
        InvalidateRect({0, 0, dx, h});
    else if (dx < 0)
        InvalidateRect({w + dx, 0, w, h});
    int32_t left = dx > 0 ? dx : 0, right = dx < 0 ? w + dx : w;
    if (dy > 0)
        InvalidateRect({left, 0, right, dy});
    else if (dy < 0)
        InvalidateRect({left, h + dy, right, h});
}

int32_t GetDirtyRectCount() { return g_dirtyCount; }

ScreenRect GetDirtyRect(int32_t index)
{
    return index >= 0 && index < g_dirtyCount ? g_dirty[index] : ScreenRect{0, 0, 0, 0};
}

void SetDirtyListEnlarged(bool enlarged) { g_enlarged = enlarged; }

void view::ForEachDirtyRect(void (*visit)(ScreenRect& rect))
{
    for (int32_t i = 0; i < g_dirtyCount; ++i)
        visit(g_dirty[i]);
    // A visitor clamps the rectangles at most: the counts, kept, still cover them.
}

void view::ClearDirtyList()
{
    // A repaint that changed something without a crowd ends one; a whole view asked for by
    // other means says nothing about it.
    if (g_fullBy == FullBy::Crowd)
        g_crowd = true;
    else if (g_fullBy == FullBy::None && g_askedArea > 0)
        g_crowd = false;
    g_fullBy = FullBy::None;
    g_askedArea = 0;
    EmptyDirtyList();
}

void view::ForgetCrowd()
{
    g_crowd = false;
    g_fullBy = FullBy::None;
    g_askedArea = 0;
}
