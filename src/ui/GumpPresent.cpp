// Drawing the tree over the world view once per frame: the ring split, the background saves, the
// hover tooltip and the restore after presentation.
#include "ui/GumpManager.h"

#include "ui/Cursor.h"
#include "ui/Gump.h"
#include "ui/GumpDraw.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/WString.h"
#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct SavedArea {
    int64_t start; // ring index of the area's top-left pixel
    int32_t width;
    int32_t height;
};

std::vector<SavedArea> g_saves;
// The larger areas saved whole in the current piece, which a later save need not copy again.
constexpr size_t kTrimmingAreas = 8;
constexpr int64_t kTrimmedFrom = 4096; // pixels
ScreenRect g_pieceAreas[kTrimmingAreas];
size_t g_pieceAreaCount = 0;
// The ring index of the current piece's screen pixel (0, 0), and the piece being drawn.
int64_t g_pieceBase = 0;
ScreenRect g_pieceClip{};
bool g_pieceCovered = false;

struct TooltipCandidate {
    Gump* gump = nullptr;
    WString text;
    uint32_t since = 0;
};
TooltipCandidate& Candidate()
{
    static TooltipCandidate candidate;
    return candidate;
}

void CopyArea(const SavedArea& area, bool toSave)
{
    uint16_t* buffer = BackBuffer.pixels;
    uint16_t* save = BackBuffer.scratch;
    int64_t n = int64_t{BackBuffer.width} * BackBuffer.height;
    if (buffer == nullptr || save == nullptr || area.width <= 0 || area.height <= 0)
        return;
    for (int32_t r = 0; r < area.height; ++r) {
        int64_t at = area.start + int64_t{r} * BackBuffer.width;
        if (at < 0 || at + area.width > n)
            return;
        if (toSave)
            std::memcpy(save + at, buffer + at, static_cast<size_t>(area.width) * sizeof(uint16_t));
        else
            std::memcpy(buffer + at, save + at, static_cast<size_t>(area.width) * sizeof(uint16_t));
    }
}

void RestoreBackgrounds()
{
    for (auto it = g_saves.rbegin(); it != g_saves.rend(); ++it)
        CopyArea(*it, false);
    g_saves.clear();
    g_pieceAreaCount = 0;
}

void ShowHoverTooltip()
{
    if (!GetBoolOption(u"UseToolTips"))
        return;
    int32_t x = 0, y = 0, cursorW = 0, cursorH = 0;
    GetCursorPoint(x, y);
    GetCursorImageSize(cursorW, cursorH);
    Gump* g = FindGumpAt(x, y, nullptr, 0);
    WString text;
    if (g != nullptr && std::strcmp(GetDebugName(g), "tutorial gump") != 0) {
        int32_t lx = x, ly = y;
        ScreenToGump(g, lx, ly);
        g->GetTooltipText(text, lx, ly);
    }
    int32_t delay = std::max(GetIntOption(u"ToolTipPreDelay"), 100);
    if (!TooltipDue(g, text, platform::GetTickCount(), static_cast<uint32_t>(delay)))
        return;
    Gump* tip = GetObjectProperties().CreateTooltip(text);
    if (tip == nullptr || !IsValidObject(tip))
        return;
    tip->m_x = x <= 320 ? (cursorW > 250 ? x : x + cursorW) : x - tip->m_width;
    tip->m_y = y <= 240 ? y : y - tip->m_height;
    if (tip->m_x < 0 || tip->m_y < 0 || tip->m_x + tip->m_width > BackBuffer.width ||
        tip->m_y + tip->m_height > BackBuffer.height) {
        delete tip;
        return;
    }
    HoverTooltipGump = tip;
}

void DrawPiece(const ScreenRect& rect)
{
    int32_t w = BackBuffer.width, h = BackBuffer.height;
    int64_t n = int64_t{w} * h;
    int64_t offset = RingStartOffset();
    int64_t first = (int64_t{rect.top} * w + rect.left + offset) >= n ? offset - n : offset;
    g_pieceBase = first;
    g_pieceClip = rect;
    g_pieceCovered = false;
    g_pieceAreaCount = 0;
    // The gumps see the ring unrolled from the screen's top-left; only this piece is touched.
    SetGumpTarget(BackBuffer.pixels + first, w, h);

    ShowHoverTooltip();
    for (Gump* g = GetTopGumpTail(); g != nullptr && IsValidObject(g); g = g->m_prev)
        g->SaveBackground(rect);
    for (Gump* g = GetTopGumpTail(); g != nullptr && IsValidObject(g); g = g->m_prev)
        g->Draw(rect);
    if (HoverTooltipGump != nullptr && IsValidObject(HoverTooltipGump))
        delete HoverTooltipGump;
    HoverTooltipGump = nullptr;
    ResetGumpTarget();
}

} // namespace

Gump* HoverTooltipGump = nullptr;

bool TooltipDue(Gump* gump, const WString& text, uint32_t now, uint32_t delay)
{
    TooltipCandidate& c = Candidate();
    if (gump != nullptr && gump == c.gump && text.EqualsNoCase(c.text))
        return now - c.since > delay && !text.IsEmpty();
    c.gump = gump;
    c.text = text;
    c.since = now;
    return false;
}

namespace {

int64_t AreaOf(const ScreenRect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

// The parts of area outside every larger area saved whole earlier in the piece, at most
// kMostParts of them (false, and parts undefined, when there would be more). Every save of a
// piece is taken before any gump draws in it, so a pixel saved once holds what every later save
// would hold, and restoring it once restores it: windows laid over one another copied their
// common part to the save and back once for each of them, every frame.
constexpr size_t kMostParts = 16;
bool PartsNotYetSaved(const ScreenRect& area, ScreenRect (&parts)[kMostParts], size_t& count)
{
    count = 0;
    parts[count++] = area;
    for (size_t k = 0; k < g_pieceAreaCount; ++k) {
        const ScreenRect& saved = g_pieceAreas[k];
        ScreenRect next[kMostParts];
        size_t nextCount = 0;
        for (size_t i = 0; i < count; ++i) {
            const ScreenRect& p = parts[i];
            const int32_t top = std::max(p.top, saved.top), bottom = std::min(p.bottom, saved.bottom);
            const int32_t left = std::max(p.left, saved.left), right = std::min(p.right, saved.right);
            ScreenRect pieces[4];
            size_t n = 0;
            if (left >= right || top >= bottom) {
                pieces[n++] = p;
            } else {
                // Above and below the saved area across the part, beside it within its rows.
                if (p.top < top)
                    pieces[n++] = {p.left, p.top, p.right, top};
                if (bottom < p.bottom)
                    pieces[n++] = {p.left, bottom, p.right, p.bottom};
                if (p.left < left)
                    pieces[n++] = {p.left, top, left, bottom};
                if (right < p.right)
                    pieces[n++] = {right, top, p.right, bottom};
            }
            if (nextCount + n > kMostParts)
                return false;
            for (size_t j = 0; j < n; ++j)
                next[nextCount++] = pieces[j];
        }
        std::copy(next, next + nextCount, parts);
        count = nextCount;
    }
    return true;
}

void SaveArea(const ScreenRect& r)
{
    SavedArea saved{g_pieceBase + int64_t{r.top} * BackBuffer.width + r.left, r.right - r.left, r.bottom - r.top};
    CopyArea(saved, true);
    g_saves.push_back(saved);
}

} // namespace

bool RecordBackgroundSave(const ScreenRect& area)
{
    if (g_pieceCovered)
        return true;
    if (AreaOf(area) >= kTrimmedFrom) {
        ScreenRect parts[kMostParts];
        size_t count = 0;
        // The list keeps its last entry for the whole piece, as below.
        if (PartsNotYetSaved(area, parts, count) && g_saves.size() + count + 1 < static_cast<size_t>(kMaxBackgroundSaves)) {
            for (size_t i = 0; i < count; ++i)
                SaveArea(parts[i]);
            if (g_pieceAreaCount < kTrimmingAreas)
                g_pieceAreas[g_pieceAreaCount++] = area;
            return true;
        }
    }
    // The last entry is kept for the whole piece: once the list fills up, the rest of the piece
    // is saved in one area, so no gump pixels are left behind after the frame.
    bool last = g_saves.size() + 1 >= static_cast<size_t>(kMaxBackgroundSaves);
    const ScreenRect& r = last ? g_pieceClip : area;
    SavedArea saved{g_pieceBase + int64_t{r.top} * BackBuffer.width + r.left, r.right - r.left, r.bottom - r.top};
    if (g_saves.size() >= static_cast<size_t>(kMaxBackgroundSaves))
        return false;
    CopyArea(saved, true);
    g_saves.push_back(saved);
    g_pieceCovered = last;
    return !last;
}

int32_t PendingBackgroundSaves() { return static_cast<int32_t>(g_saves.size()); }

void PresentScreenRect(const ScreenRect& requested, int32_t present)
{
    int32_t w = BackBuffer.width, h = BackBuffer.height;
    ScreenRect rect{std::max(requested.left, 0), std::max(requested.top, 0), std::min(requested.right, w),
                    std::min(requested.bottom, h)};
    if (rect.top >= rect.bottom || rect.left >= rect.right || BackBuffer.pixels == nullptr ||
        BackBuffer.scratch == nullptr)
        return;
    UpdateMenuBar();
    int64_t n = int64_t{w} * h;
    int64_t offset = RingStartOffset();
    int64_t wrap = n - offset;
    int64_t firstPixel = int64_t{rect.top} * w + rect.left;
    int64_t lastPixel = int64_t{rect.bottom - 1} * w + rect.right - 1;
    if (offset == 0 || (firstPixel < wrap) == (lastPixel < wrap)) {
        DrawPiece(rect);
    } else {
        int32_t R = static_cast<int32_t>(wrap / w), C = static_cast<int32_t>(wrap % w);
        ScreenRect pieces[4];
        int32_t count = 0;
        if (rect.left < C && C < rect.right) {
            pieces[count++] = {rect.left, rect.top, C, R + 1};
            pieces[count++] = {C, rect.top, rect.right, R};
            pieces[count++] = {C, R, rect.right, rect.bottom};
            pieces[count++] = {rect.left, R + 1, C, rect.bottom};
        } else {
            int32_t split = C <= rect.left ? R : R + 1;
            pieces[count++] = {rect.left, rect.top, rect.right, split};
            pieces[count++] = {rect.left, split, rect.right, rect.bottom};
        }
        for (int32_t i = 0; i < count; ++i) {
            ScreenRect piece{pieces[i].left, pieces[i].top, pieces[i].right, std::min(pieces[i].bottom, rect.bottom)};
            piece.top = std::max(piece.top, rect.top);
            if (piece.left < piece.right && piece.top < piece.bottom)
                DrawPiece(piece);
        }
    }
    if (present != 0) {
        // Presented once, after the last piece.
        PresentBackBuffer();
        RestoreBackgrounds();
    }
}
