// The HTML view control: frame, scroll bar, links, caret, selection and editing of the first run.
#include "html/Html.h"

#include "core/Memory.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/KeptArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/UnicodeFonts.h"
#include "platform/Platform.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <climits>
#include <malloc.h>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kScrollBarArt = 252;
constexpr int32_t kSingleLineLimit = 100;
constexpr int32_t kTextLimit = 30000;

enum Keys : int32_t {
    kKeyEnd = 0xE023,
    kKeyHome = 0xE024,
    kKeyLeft = 0xE025,
    kKeyUp = 0xE026,
    kKeyRight = 0xE027,
    kKeyDown = 0xE028,
    kKeyInsert = 0xE02D,
    kKeyDelete = 0xE02E,
};

bool ShiftOnly()
{
    uint8_t m = platform::CurrentEventModifiers();
    return (m & platform::kModifierShift) != 0 && (m & (platform::kModifierControl | platform::kModifierAlt)) == 0;
}

bool Inside(const ScreenRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Whether r holds all of inner; an empty inner lies in any.
bool Covers(const ScreenRect& r, const ScreenRect& inner)
{
    return inner.left >= inner.right || inner.top >= inner.bottom ||
           (inner.left >= r.left && inner.top >= r.top && inner.right <= r.right && inner.bottom <= r.bottom);
}

HtmlLinkServices* g_linkServices = nullptr;

// Frames larger than a screen are drawn piece by piece each time rather than kept. The help
// window shows every page through one view and a server's layout opens views of the same size
// again and again: each redraw drew every piece of the frame anew, hundreds for a window and
// thousands for a large view, where one copy of the kept composed frame does.
constexpr size_t kKeptFramePixels = 1024 * 768;
// Tells a view's kept frame, and the band strip of a frame too large to keep, from the other
// kept window art.
constexpr int32_t kKeptHtmlFrameTag = INT32_MIN + 0x4854;
constexpr int32_t kKeptHtmlStripTag = INT32_MIN + 0x4853;

// A view's picture larger than a screen, whose frame is not kept whole, is kept when its view goes
// or takes another size, for the next view it can hold: a server's window may open a dozen views
// of up to 4096 x 4096, and each was mapped, faulted in page by page and given back again with its
// window. With it goes the frame it holds, so a view of its size lays that again where it was drawn
// over alone; the windows' own kept pictures (ui/Gump.cpp, up to twice a screen) came cleared and
// had the whole frame laid again. Up to kSpareViewSlots are kept, the largest when more close, and
// no more than kSpareViewTotal entries together, two views at the size limit (64 MB): a dozen
// were 400 MB a server could leave held for the rest of the run; poisoned to the address sanitizer while kept, so a stale pointer into one is
// still caught. Main thread only.
constexpr size_t kSpareViewFromCount = kKeptFramePixels + 3;
constexpr size_t kSpareViewSlots = 16;
constexpr size_t kSpareViewTotal = 2 * (4096 * 4096 + 2);

struct SpareViewPicture {
    uint16_t* block = nullptr;
    size_t count = 0; // uint16_t entries the block holds
    // The frame its view left laid on it: a view of the same size and frame taking it lays its
    // frame over what was drawn over alone, where a frame as large as 4096 x 4096 wrote every pixel.
    HtmlGump::LaidFrame laid;
};

struct SpareViewPictures {
    SpareViewPicture slots[kSpareViewSlots];
    size_t total = 0; // entries of all kept blocks
};

SpareViewPictures& SpareViews()
{
    static SpareViewPictures spares;
    return spares;
}

void FreeSpareView(SpareViewPictures& spares, SpareViewPicture& slot)
{
    ASAN_UNPOISON_MEMORY_REGION(slot.block, slot.count * sizeof(uint16_t));
    FreeGumpBlock(slot.block);
    spares.total -= slot.count;
    slot = {};
}

// Whether laid says of a frameless view's picture that all of it but what was drawn over is 0.
bool BlankAround(const HtmlGump::LaidFrame& laid) { return laid.made == HtmlGump::kBlankAround; }

// Clears what laid says was drawn over a picture blank around it, at the pitch it was drawn at:
// the whole picture is 0 then.
void ClearDrawnOver(uint16_t* pixels, const HtmlGump::LaidFrame& laid)
{
    const ScreenRect over{std::clamp(laid.over.left, 0, laid.stride), std::clamp(laid.over.top, 0, laid.height),
                          std::clamp(laid.over.right, 0, laid.stride), std::clamp(laid.over.bottom, 0, laid.height)};
    if (over.left >= over.right)
        return;
    for (int32_t y = over.top; y < over.bottom; ++y)
        FillPixels(pixels + static_cast<size_t>(y) * static_cast<size_t>(laid.stride) + over.left,
                   static_cast<size_t>(over.right - over.left), 0);
}

// Keeps block as a spare when it is large, making room by giving the smallest kept ones back to
// the system while they are smaller than it; false, nothing changed, when it is not kept. A framed
// view's picture is kept as it is, its frame drawing every pixel for the next view; a frameless
// view's only while it is known to be 0 around what its text drew, so the next frameless view
// clears that alone: a fresh picture as large as 4096 x 4096 was mapped and faulted in per view.
bool KeepViewPicture(const HtmlGump& view, uint16_t* block, const HtmlGump::LaidFrame& laid)
{
    if (block == nullptr || ((view.flags & kHtmlNoFrame) != 0 && !BlankAround(laid)))
        return false;
    const size_t count = malloc_usable_size(block) / sizeof(uint16_t);
    if (count < kSpareViewFromCount || count > kSpareViewTotal)
        return false;
    SpareViewPictures& spares = SpareViews();
    for (;;) {
        SpareViewPicture* empty = nullptr;
        SpareViewPicture* smallest = nullptr;
        for (SpareViewPicture& slot : spares.slots) {
            if (slot.block == nullptr)
                empty = &slot;
            else if (smallest == nullptr || slot.count < smallest->count)
                smallest = &slot;
        }
        if (empty != nullptr && spares.total + count <= kSpareViewTotal) {
            ASAN_POISON_MEMORY_REGION(block, count * sizeof(uint16_t));
            *empty = {block, count, laid};
            spares.total += count;
            return true;
        }
        if (smallest == nullptr || smallest->count >= count)
            return false;
        FreeSpareView(spares, *smallest);
    }
}

// A kept picture that holds a width x height block, or null when none is kept that holds it
// without wasting more than half of itself, or the picture is small enough for the windows' own
// kept pictures; laid is set to the frame it holds. One a view of this size left comes first (its
// frame is laid again where it was drawn over alone), then the smallest. A framed view takes it
// uncleared, preferring a framed view's picture; a frameless view takes only a frameless view's,
// cleared where that view drew, so laid is then blank around nothing.
uint16_t* TakeViewPicture(const HtmlGump& view, int32_t width, int32_t height, HtmlGump::LaidFrame& laid)
{
    const size_t count = 2 + static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count < kSpareViewFromCount)
        return nullptr;
    const bool frameless = (view.flags & kHtmlNoFrame) != 0;
    SpareViewPictures& spares = SpareViews();
    SpareViewPicture* best = nullptr;
    auto sized = [&](const SpareViewPicture& slot) { return slot.laid.stride == width && slot.laid.height == height; };
    auto better = [&](const SpareViewPicture& slot) {
        if (best == nullptr)
            return true;
        // A framed view leaves the frameless views' pictures to them while it has another.
        if (BlankAround(slot.laid) != BlankAround(best->laid))
            return !BlankAround(slot.laid);
        if (sized(slot) != sized(*best))
            return sized(slot);
        return slot.count < best->count;
    };
    for (SpareViewPicture& slot : spares.slots)
        if (slot.block != nullptr && slot.count >= count && slot.count / 2 <= count &&
            (!frameless || BlankAround(slot.laid)) && better(slot))
            best = &slot;
    if (best == nullptr)
        return nullptr;
    uint16_t* block = best->block;
    const size_t held = best->count;
    laid = best->laid;
    spares.total -= best->count;
    *best = {};
    if (frameless) {
        // What the last view drew may reach past this one's picture: cleared at the last one's pitch,
        // the part past this picture then poisoned again.
        ASAN_UNPOISON_MEMORY_REGION(block, held * sizeof(uint16_t));
        ClearDrawnOver(GumpBlockPixels(block), laid);
        ASAN_POISON_MEMORY_REGION(block + count, (held - count) * sizeof(uint16_t));
        laid = {HtmlGump::kBlankAround, width, height, {}};
    } else {
        ASAN_UNPOISON_MEMORY_REGION(block, count * sizeof(uint16_t));
    }
    block[0] = static_cast<uint16_t>(width);
    block[1] = static_cast<uint16_t>(height);
    return block;
}

// Frees a view's picture, or keeps it as the spare.
void LeaveViewPicture(const HtmlGump& view, uint16_t* block, const HtmlGump::LaidFrame& laid)
{
    if (!KeepViewPicture(view, block, laid))
        FreeGumpBlock(block);
}

// A framed view's band strip and its drawn runs (HtmlGump::DrawFrame), the runs of the kept strip
// of that making (0: of the view's own strip). Main thread only.
struct FrameBandScratch {
    std::vector<uint16_t> strip;
    std::vector<std::pair<int32_t, int32_t>> runs;
    std::vector<size_t> rowRuns;
    uint64_t runsMade = 0;
};

FrameBandScratch& BandScratch()
{
    static FrameBandScratch scratch;
    return scratch;
}

} // namespace

void ReleaseKeptHtmlViewPictures()
{
    SpareViewPictures& spares = SpareViews();
    for (SpareViewPicture& slot : spares.slots)
        if (slot.block != nullptr)
            FreeSpareView(spares, slot);
}

void SetHtmlLinkServices(HtmlLinkServices* services) { g_linkServices = services; }
HtmlLinkServices& GetHtmlLinkServices()
{
    static HtmlLinkServices none;
    return g_linkServices != nullptr ? *g_linkServices : none;
}

std::u16string& HtmlCutBuffer()
{
    static std::u16string buffer;
    return buffer;
}

HtmlViewPlacement& LastHtmlViewPlacement()
{
    static HtmlViewPlacement placement;
    return placement;
}

std::string NarrowLinkTarget(std::u16string_view target)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < target.size(); ++i) {
        char32_t c = target[i];
        if (c < 0x21 || c == 0x7F)
            return {};
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < target.size() && target[i + 1] >= 0xDC00 && target[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (target[++i] - 0xDC00);
        unsigned char bytes[4];
        int n = 0;
        if (c < 0x800) {
            bytes[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            bytes[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            bytes[n++] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        }
        bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        for (int k = 0; k < n; ++k) {
            out.push_back('%');
            out.push_back(kHex[bytes[k] >> 4]);
            out.push_back(kHex[bytes[k] & 15]);
        }
    }
    return out;
}

HtmlGump::HtmlGump(Gump* parent, int32_t controlId, int32_t viewFlags, int32_t tab, bool attach)
    : id(controlId), tabToParent(tab), flags(viewFlags)
{
    m_width = m_height = m_stride = 1;
    EnsureImageBlock(0, 1, 1);
    frameBase = (flags & (kHtmlFrame3000 | kHtmlSingleLine)) != 0 ? 3000 : 3500;
    if ((flags & kHtmlNoScrollBar) == 0)
        scrollBar = new ScrollBarControl(this);
    if (attach && parent != nullptr)
        AttachGump(this, parent);
}

HtmlGump::~HtmlGump()
{
    if (m_imageCount > 0 && m_images[0].block != nullptr && KeepViewPicture(*this, m_images[0].block, laidFrame))
        m_images[0].block = nullptr;
}

void SetHtmlBounds(HtmlGump* view, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (view == nullptr)
        return;
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    view->m_x = x;
    view->m_y = y;
    // The frame stays laid on a picture kept at its size (the frame drawn next checks its making,
    // its pitch and its height).
    const HtmlGump::LaidFrame laid = view->laidFrame;
    view->laidFrame = {};
    view->m_width = view->m_stride = width;
    view->m_height = height;
    // A view placed again at its size (the shop places its rows on every refresh) keeps its
    // picture, cleared as a new one comes: a new picture each time was allocated and cleared too.
    const bool frameless = (view->flags & kHtmlNoFrame) != 0;
    const HtmlGump::LaidFrame blank{HtmlGump::kBlankAround, width, height, {}};
    uint16_t* block = view->ImageBlock(0);
    if (block != nullptr && GumpBlockWidth(block) == width && GumpBlockHeight(block) == height) {
        view->laidFrame = laid;
        if (!view->pictureUncleared && !view->pictureClear && frameless) {
            // Only what its text drew, when that is known.
            if (BlankAround(laid) && laid.stride == width && laid.height == height)
                ClearDrawnOver(GumpBlockPixels(block), laid);
            else
                FillPixels(GumpBlockPixels(block), static_cast<size_t>(width) * static_cast<size_t>(height), 0);
            view->pictureClear = true;
            view->laidFrame = blank;
        }
    } else if (uint16_t* spare = view->m_imageCount > 0 ? TakeViewPicture(*view, width, height, view->laidFrame)
                                                        : nullptr) {
        view->m_images[0].block = spare;
        // A frameless view's is taken cleared.
        view->pictureUncleared = !frameless;
        view->pictureClear = frameless;
        LeaveViewPicture(*view, block, laid);
    } else {
        if (block != nullptr && KeepViewPicture(*view, block, laid))
            view->m_images[0].block = nullptr;
        // A framed view's picture is not cleared first: its frame, laid at its first drawing,
        // writes every pixel (a picture hidden on another page is never written at all).
        view->EnsureImageBlock(0, width, height, frameless ? BlockPixels::Cleared : BlockPixels::DrawnOver);
        view->pictureUncleared = !frameless;
        view->pictureClear = frameless;
        if (frameless)
            view->laidFrame = blank;
    }
    if ((view->flags & kHtmlNoFrame) != 0) {
        view->textRect = ScreenRect{0, 0, width, height};
    } else {
        int32_t w3 = GumpArtWidth(view->frameBase + 3), h1 = GumpArtHeight(view->frameBase + 1);
        view->textRect = ScreenRect{w3, h1, width - w3, height - h1};
    }
    if (view->scrollBar != nullptr) {
        view->textRect.right -= GumpArtWidth(kScrollBarArt);
        if (view->textRect.bottom > view->textRect.top)
            ResizeScrollBar(view->scrollBar, width - GumpArtWidth(kScrollBarArt), 0, height);
    }
    view->Redraw();
}

void SetHtmlText(HtmlGump* view, std::u16string_view text, int32_t textColour)
{
    SetHtmlText(view, text, textColour, -1);
}

namespace {

void ReplaceHtmlDocument(HtmlGump* view, std::u16string_view text, int32_t textColour, int32_t linkColour)
{
    view->document = std::make_unique<HtmlDocument>(text, view->flags, textColour);
    if (linkColour >= 0)
        view->document->linkColour = linkColour;
    view->scrollRange = 100;
    view->scrollPosition = 0;
    view->caret = view->selectionEnd = -1;
    if (view->scrollBar != nullptr)
        SetScrollRange(view->scrollBar, 0, 100);
}

} // namespace

void SetHtmlText(HtmlGump* view, std::u16string_view text, int32_t textColour, int32_t linkColour)
{
    if (view == nullptr)
        return;
    ReplaceHtmlDocument(view, text, textColour, linkColour);
    view->Redraw();
}

void SetHtmlTextAndBounds(HtmlGump* view, std::u16string_view text, int32_t textColour, int32_t x, int32_t y,
                          int32_t width, int32_t height)
{
    if (view == nullptr)
        return;
    ReplaceHtmlDocument(view, text, textColour, -1);
    SetHtmlBounds(view, x, y, width, height);
}

void HtmlGump::Redraw()
{
    if (GumpBlockPixels(ImageBlock(0)) == nullptr)
        return;
    // The height the drawing returns, from the layout alone: the scroll bar and the clamps of
    // scrolling read it before the picture is drawn.
    if (document)
        scrollRange = std::max(document->ContentHeight(m_stride, m_height, &textRect) + textRect.top - textRect.bottom, 1);
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, scrollPosition, scrollRange);
    ComposeLater();
}

void HtmlGump::Compose()
{
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    if (pixels == nullptr)
        return;
    // A framed view is cleared as its frame is laid at every drawing, not only on a picture an
    // earlier view left: the old text and selection must not show through the pieces' clear
    // pixels after a scroll, a key or a caret move (a frameless view's text fills its picture).
    const bool clear = pictureUncleared || (flags & kHtmlNoFrame) == 0;
    bool clearGround = pictureClear;
    pictureUncleared = false;
    pictureClear = false;
    if ((flags & kHtmlNoFrame) == 0) {
        DrawFrame(pixels, clear);
        clearGround = false;
    } else {
        // What the text drew before is cleared alone when all around it is known to be 0, unless a
        // ground is laid over it: a frameless view as large as 4096 x 4096 laid its ground, 0,
        // over every pixel at each redraw.
        const bool ground = document && document->backgroundColour != 0;
        const ScreenRect text{std::max(textRect.left, 0), std::max(textRect.top, 0), std::min(textRect.right, m_stride),
                              std::min(textRect.bottom, m_height)};
        const bool blank = BlankAround(laidFrame) && laidFrame.stride == m_stride && laidFrame.height == m_height;
        if (clear && !clearGround) {
            FillPixels(pixels, static_cast<size_t>(m_stride) * static_cast<size_t>(m_height), 0);
            clearGround = true;
        } else if (!clearGround && blank) {
            if (!ground || !Covers(text, laidFrame.over))
                ClearDrawnOver(pixels, laidFrame);
            clearGround = true;
        }
        // The ground, when laid, marks what it covers.
        laidFrame = clearGround ? LaidFrame{kBlankAround, m_stride, m_height, {}} : LaidFrame{};
    }
    // A frameless view lays its ground under its text, unless the ground is 0 on a clear picture.
    if (document)
        (void)document->Render(pixels, m_stride, m_height, &textRect, scrollPosition, caret, selectionEnd,
                               (flags & kHtmlNoFrame) != 0 && !(clearGround && document->backgroundColour == 0),
                               &laidFrame.over);
    if (highlighted)
        InvertTextRect();
}

uint16_t* HtmlGump::GetPixels()
{
    ComposeIfPending();
    return Gump::GetPixels();
}

void HtmlGump::Draw(const ScreenRect& clip)
{
    if (m_visible != 0)
        ComposeIfPending();
    Gump::Draw(clip);
}

void HtmlGump::DrawFrame(uint16_t* pixels, bool clear)
{
    const int32_t a = std::max(m_width - (scrollBar != nullptr ? GumpArtWidth(kScrollBarArt) : 0), 0);
    const int32_t h1 = GumpArtHeight(frameBase + 1);
    const int32_t sides[] = {GumpArtHeight(frameBase + 3), GumpArtHeight(frameBase + 4), GumpArtHeight(frameBase + 5)};
    const int32_t band = std::min({sides[0], sides[1], sides[2]});
    const int32_t tallest = std::max({sides[0], sides[1], sides[2]});
    const bool bands = band > 0 && a > 0 && h1 < m_height - h1;
    int32_t arts[9];
    for (int32_t i = 0; i < 9; ++i)
        arts[i] = frameBase + i;
    const ScreenRect whole{0, 0, m_stride, m_height};
    // Rows [0, cleared) of the picture hold nothing of what it held before: with clear, each row
    // is cleared before the first piece reaches it, or laid whole from the band's strip (its clear
    // pixels and the columns right of the frame written as 0), so a large view's picture is
    // written once rather than cleared whole and then drawn over.
    int32_t cleared = clear ? 0 : m_height;
    auto clearRowsTo = [&](int32_t end) {
        end = std::min(end, m_height);
        if (cleared < end)
            FillPixels(pixels + static_cast<size_t>(cleared) * m_stride,
                       static_cast<size_t>(end - cleared) * static_cast<size_t>(m_stride), 0);
        cleared = std::max(cleared, end);
    };
    // A row of pieces into a picture of the given pitch and height, cut at the frame's width and
    // at only.
    auto row = [&](int32_t left, int32_t middle, int32_t right, int32_t y, uint16_t* into, int32_t intoPitch,
                   int32_t intoHeight, const ScreenRect& only) {
        const ScreenRect clip{std::max(only.left, 0), std::max(only.top, 0), std::min(only.right, a),
                              std::min(only.bottom, intoHeight)};
        if (clip.left >= clip.right || clip.top >= clip.bottom)
            return;
        auto piece = [&](int32_t i, int32_t x) {
            DrawGumpClipped(SpanCopyOpaque, frameBase + i, clip, x, y, into, intoPitch, intoHeight);
        };
        piece(left, 0);
        int32_t step = GumpArtWidth(frameBase + middle);
        int32_t end = a - GumpArtWidth(frameBase + right);
        for (int32_t x = GumpArtWidth(frameBase + left); step > 0 && x < end; x += step)
            piece(middle, x);
        piece(right, a - GumpArtWidth(frameBase + right));
    };
    // The strip's drawn runs, found once: each band copies them whole and leaves what lies under
    // the strip's clear pixels, as laying the strip pixel by pixel does, where a view as large as
    // the client allows tested every pixel of every band.
    FrameBandScratch& scratch = BandScratch();
    auto findRuns = [&](const uint16_t* strip) {
        std::vector<std::pair<int32_t, int32_t>>& runs = scratch.runs;
        runs.clear();
        scratch.rowRuns.assign(static_cast<size_t>(tallest) + 1, 0);
        for (int32_t r = 0; r < tallest; ++r) {
            const uint16_t* line = strip + static_cast<size_t>(r) * a;
            for (int32_t x = 0; x < a;) {
                if (line[x] == 0) {
                    ++x;
                    continue;
                }
                const int32_t start = x;
                while (x < a && line[x] != 0)
                    ++x;
                runs.emplace_back(start, x - start);
            }
            scratch.rowRuns[static_cast<size_t>(r) + 1] = runs.size();
        }
    };
    // Every piece is drawn over what is there, its clear pixels letting it show: the frame
    // composed over a clear picture and laid over its area the same way sets the same pixels.
    // Only the part inside only is drawn; the strip (the band's row of pieces, a x tallest) has
    // its runs found.
    auto compose = [&](uint16_t* to, int32_t pitch, const ScreenRect& only, const uint16_t* strip) {
        if (to == pixels)
            clearRowsTo(std::max({GumpArtHeight(frameBase + 0), h1, GumpArtHeight(frameBase + 2)}));
        row(0, 1, 2, 0, to, pitch, m_height, only);
        if (bands) {
            // Every band is the same row of pieces: composed once over a clear strip and laid at
            // each band's place, in the same order, it sets the pixels drawing each band's pieces
            // sets (a tall view drew thousands of pieces, each decoded again).
            const std::vector<std::pair<int32_t, int32_t>>& runs = scratch.runs;
            const std::vector<size_t>& rowRuns = scratch.rowRuns;
            const int32_t onlyTop = std::max(only.top, 0), onlyBottom = std::min(only.bottom, m_height);
            for (int32_t y = h1; y < m_height - h1 && y < onlyBottom; y += band) {
                if (y + tallest <= onlyTop)
                    continue;
                for (int32_t r = std::max(onlyTop - y, 0); r < tallest && y + r < onlyBottom; ++r) {
                    uint16_t* line = to + static_cast<size_t>(y + r) * pitch;
                    const uint16_t* from = strip + static_cast<size_t>(r) * a;
                    if (to == pixels && y + r >= cleared) {
                        // No piece has reached this row yet: the strip's row as it is, clear pixels too.
                        clearRowsTo(y + r);
                        SpanCopy(line, from, a);
                        FillPixels(line + a, static_cast<size_t>(pitch - a), 0);
                        cleared = y + r + 1;
                        continue;
                    }
                    for (size_t k = rowRuns[static_cast<size_t>(r)]; k < rowRuns[static_cast<size_t>(r) + 1]; ++k) {
                        const int32_t left = std::max(runs[k].first, only.left);
                        const int32_t right = std::min(runs[k].first + runs[k].second, only.right);
                        if (left < right)
                            SpanCopy(line + left, from + left, right - left);
                    }
                }
            }
        }
        if (to == pixels)
            clearRowsTo(m_height);
        row(6, 7, 8, m_height - h1, to, pitch, m_height, only);
    };
    const size_t area = static_cast<size_t>(a) * static_cast<size_t>(m_height);
    if (area == 0) {
        compose(pixels, m_stride, whole, nullptr);
        clearRowsTo(m_height);
        laidFrame = {};
        return;
    }
    auto laidHere = [&](uint64_t made) {
        return clear && laidFrame.made == made && laidFrame.stride == m_stride && laidFrame.height == m_height;
    };
    // The part drawn over since the frame was laid, within the picture.
    const ScreenRect over{std::clamp(laidFrame.over.left, 0, m_width), std::clamp(laidFrame.over.top, 0, m_height),
                          std::clamp(laidFrame.over.right, 0, m_width), std::clamp(laidFrame.over.bottom, 0, m_height)};
    if (area > kKeptFramePixels) {
        // The band strip is kept instead (its making names the art the whole frame is drawn from),
        // with its runs.
        const int32_t stripKey[] = {kKeptHtmlStripTag, frameBase, a};
        const KeptArt& strip = KeptComposedArt(stripKey, arts, a, tallest, [&](uint16_t* to) {
            row(3, 4, 5, 0, to, a, tallest, ScreenRect{0, 0, a, tallest});
        });
        if (bands && scratch.runsMade != strip.made) {
            findRuns(strip.pixels.data());
            scratch.runsMade = strip.made;
        }
        if (laidHere(strip.made)) {
            // Only what was drawn over since is laid again: cleared, then the pieces cut to it,
            // where a view of 4096 x 4096 wrote every pixel at each redraw and on each new view.
            if (over.left < over.right && over.top < over.bottom) {
                for (int32_t y = over.top; y < over.bottom; ++y)
                    FillPixels(pixels + static_cast<size_t>(y) * m_stride + over.left,
                               static_cast<size_t>(over.right - over.left), 0);
                cleared = m_height;
                compose(pixels, m_stride, over, strip.pixels.data());
            }
            laidFrame.over = {};
            return;
        }
        compose(pixels, m_stride, whole, strip.pixels.data());
        clearRowsTo(m_height);
        laidFrame = clear ? LaidFrame{strip.made, m_stride, m_height, {}} : LaidFrame{};
        return;
    }
    const int32_t key[] = {kKeptHtmlFrameTag, frameBase, a, m_height};
    const KeptArt& frame = KeptComposedArt(key, arts, a, m_height, [&](uint16_t* to) {
        // The strip and its runs are kept from view to view: a wide view's strip was mapped and
        // faulted in afresh each time.
        if (bands) {
            std::vector<uint16_t>& strip = scratch.strip;
            FillPixelVector(strip, static_cast<size_t>(a) * static_cast<size_t>(tallest), 0);
            row(3, 4, 5, 0, strip.data(), a, tallest, ScreenRect{0, 0, a, tallest});
            findRuns(strip.data());
            scratch.runsMade = 0;
        }
        compose(to, a, ScreenRect{0, 0, a, m_height}, scratch.strip.data());
    });
    if (laidHere(frame.made)) {
        // Only what was drawn over since the frame was laid (the text and its inversions are
        // clipped to the text area): the frame laid there again gives the picture laying it whole
        // gives, where a large view copied its every row at each scroll, key and caret move.
        const int32_t framed = std::clamp(a, over.left, over.right);
        for (int32_t y = over.top; y < over.bottom; ++y) {
            uint16_t* line = pixels + static_cast<size_t>(y) * m_stride;
            SpanCopy(line + over.left, frame.pixels.data() + static_cast<size_t>(y) * a + over.left, framed - over.left);
            FillPixels(line + framed, static_cast<size_t>(over.right - framed), 0);
        }
        laidFrame.over = {};
        return;
    }
    laidFrame = clear ? LaidFrame{frame.made, m_stride, m_height, {}} : LaidFrame{};
    for (int32_t y = 0; y < m_height; ++y) {
        uint16_t* line = pixels + static_cast<size_t>(y) * m_stride;
        const uint16_t* from = frame.pixels.data() + static_cast<size_t>(y) * a;
        if (!clear) {
            SpanCopyOpaque(line, from, a);
            continue;
        }
        SpanCopy(line, from, a);
        FillPixels(line + a, static_cast<size_t>(m_stride - a), 0);
    }
}

void HtmlGump::InvertTextRect()
{
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    if (pixels == nullptr)
        return;
    uint16_t mask = IsUse565() ? 0xFFFF : 0x7FFF;
    const ScreenRect inverted{std::max(textRect.left, 0), std::max(textRect.top, 0), std::min(textRect.right, m_width),
                              std::min(textRect.bottom, m_height)};
    InvertPixelRect(pixels, m_stride, inverted.left, inverted.top, inverted.right, inverted.bottom, mask, 1);
    GrowToCover(laidFrame.over, inverted);
}

void HtmlGump::SetScroll(int32_t position)
{
    scrollPosition = std::clamp(position, 0, std::max(scrollRange, 0));
    if (scrollBar != nullptr)
        SetScrollRange(scrollBar, scrollPosition, scrollRange);
    Redraw();
}

void HtmlGump::OnScrollTo(int32_t position, int32_t range, Gump*)
{
    if (scrollRange > 0 && range > 0)
        SetScroll(static_cast<int32_t>(int64_t{position} * scrollRange / range));
}

void HtmlGump::OnScrollStep(int32_t down, Gump*)
{
    int32_t before = scrollPosition;
    int32_t next = std::clamp(scrollPosition + (down != 0 ? kHtmlLineHeight : -kHtmlLineHeight), 0, scrollRange);
    if (next != before)
        SetScroll(next);
}

std::u16string HtmlGump::Text() const
{
    return document && !document->runs.empty() ? document->runs[0].text : std::u16string();
}

void HtmlGump::BeginEditing()
{
    if (placeholder && document) {
        document->SetFirstRunText(u"");
        placeholder = 0;
    }
    caret = selectionEnd = 0;
    Redraw();
    ReleaseFocus();
    SetFocusGump(this);
}

void HtmlGump::PressInsideText(int32_t x, int32_t y, bool drag)
{
    bool changed = false;
    if (placeholder && document) {
        document->SetFirstRunText(u"");
        placeholder = 0;
        changed = true;
    }
    if (!document)
        return;
    const int32_t caretBefore = caret, endBefore = selectionEnd;
    int32_t index = document->CharIndexAt(x, y, &textRect, scrollPosition);
    if (index != -1) {
        if (!drag)
            caret = index;
        if (!drag || caret >= 0)
            selectionEnd = index;
    }
    // A drag within one character moves nothing: the picture already shows it.
    if (changed || caret != caretBefore || selectionEnd != endBefore)
        Redraw();
    ReleaseFocus();
    SetFocusGump(this);
}

void HtmlGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    pressX = x;
    pressY = y;
    if (shiftResizes && ShiftOnly()) {
        resizing = 1;
        return;
    }
    if (dragMoves) {
        moving = 1;
        return;
    }
    if (IsEditable() && Inside(textRect, x, y))
        PressInsideText(x, y, false);
    if ((flags & kHtmlClickNotifies) != 0 && Inside(textRect, x, y) && m_parent != nullptr &&
        IsValidObject(m_parent)) {
        m_parent->m_lastButtonId = id;
        NotifyParentOfClick(m_parent);
        return; // the parent may have deleted this view
    }
    ForwardToParent(&Gump::OnLeftButtonDown, x, y);
}

void HtmlGump::ForwardToParent(void (Gump::*op)(int32_t, int32_t), int32_t x, int32_t y)
{
    Gump* parent = m_parent;
    if (parent != nullptr && IsValidObject(parent))
        (parent->*op)(x + m_x, y + m_y);
}

void HtmlGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (resizing && !ShiftOnly()) {
        resizing = 0;
        moving = 1;
    } else if (moving && shiftResizes && ShiftOnly()) {
        moving = 0;
        resizing = 1;
    }
    if (moving) {
        MoveGumpBy(this, x - pressX, y - pressY, 0, nullptr, 0);
        return;
    }
    if (resizing) {
        int32_t w = m_width + x - pressX, h = m_height + y - pressY;
        if (w >= 30 && h >= 30) {
            SetHtmlBounds(this, m_x, m_y, w, h);
            pressX = x;
            pressY = y;
            LastHtmlViewPlacement().width = w;
            LastHtmlViewPlacement().height = h;
        }
        return;
    }
    if (IsEditable() && Inside(textRect, x, y))
        PressInsideText(x, y, true);
    ForwardToParent(&Gump::OnMouseDrag, x, y);
}

void HtmlGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    SetCaptureGump(nullptr);
    if (moving) {
        LastHtmlViewPlacement().x = m_x;
        LastHtmlViewPlacement().y = m_y;
    }
    moving = resizing = 0;
    if ((flags & (kHtmlPlainText | kHtmlNoLinks)) == 0)
        FollowLink(x, y);
    ForwardToParent(&Gump::OnLeftButtonUp, x, y);
}

void HtmlGump::FollowLink(int32_t x, int32_t y)
{
    if (!document)
        return;
    // The links' places are those the last drawing left.
    ComposeIfPending();
    std::u16string target;
    int32_t result = document->LinkAt(x, y, &target);
    if (result == -1)
        return;
    if (!target.empty()) {
        caret = selectionEnd = -1;
        if (result == 1) {
            GetHtmlLinkServices().FollowInGameLink(target);
            return;
        }
        GetHtmlLinkServices().OpenExternalLink(NarrowLinkTarget(target));
        Redraw();
        return;
    }
    SetScroll(std::min(result, scrollRange));
}

// Only the call window (the GM-menu byte) answers a right press: the game master's call menu.
void HtmlGump::OnRightButtonDown(int32_t, int32_t) { GetHtmlLinkServices().OpenCallMenu(this); }

void HtmlGump::OnRightButtonUp(int32_t x, int32_t y) { ForwardToParent(&Gump::OnRightButtonUp, x, y); }

void HtmlGump::InsertText(std::u16string_view text)
{
    if (!IsEditable() || !document || caret < 0)
        return;
    int32_t length = document->runs.empty() ? 0 : static_cast<int32_t>(document->runs[0].text.size());
    if (((flags & kHtmlSingleLine) != 0 && length > kSingleLineLimit) || length > kTextLimit)
        return;
    caret = std::min(caret, length);
    document->EditFirstRun(static_cast<size_t>(caret), 0, text);
    caret += static_cast<int32_t>(text.size());
    selectionEnd = caret;
    EnsureCaretVisible();
}

void HtmlGump::DeleteSelection(bool copy)
{
    if (!IsEditable() || !document || caret == selectionEnd || caret < 0 || selectionEnd < 0)
        return;
    std::u16string_view current = document->runs.empty() ? std::u16string_view() : document->runs[0].text;
    int32_t length = static_cast<int32_t>(current.size());
    int32_t lo = std::min({caret, selectionEnd, length}), hi = std::min(std::max(caret, selectionEnd), length);
    if (copy)
        HtmlCutBuffer() = std::u16string(current.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
    document->EditFirstRun(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), u"");
    caret = selectionEnd = lo;
    EnsureCaretVisible();
}

void HtmlGump::DeleteAtCaret()
{
    if (!IsEditable() || !document || caret < 0)
        return;
    if (document->runs.empty() || caret >= static_cast<int32_t>(document->runs[0].text.size()))
        return;
    document->EditFirstRun(static_cast<size_t>(caret), 1, u"");
    selectionEnd = caret;
    EnsureCaretVisible();
}

void HtmlGump::EnsureCaretVisible()
{
    // The scroll the caret needs comes from the layout before anything is drawn, and the view is
    // drawn once, there: typing past the bottom of a long text drew it at the old scroll position
    // and again at the new one.
    int32_t x = 0, y = 0;
    if (document && GumpBlockPixels(ImageBlock(0)) != nullptr)
        scrollRange = std::max(document->ContentHeight(m_stride, m_height, &textRect) + textRect.top - textRect.bottom, 1);
    if (document && document->CaretPosition(selectionEnd, &x, &y, &textRect, scrollPosition)) {
        int32_t position = scrollPosition;
        if (y < textRect.top + document->topMargin)
            position -= textRect.top + document->topMargin - y;
        else if (y + kHtmlLineHeight + document->bottomMargin > textRect.bottom)
            position += y + kHtmlLineHeight + document->bottomMargin - textRect.bottom;
        scrollPosition = std::clamp(position, 0, std::max(scrollRange, 0));
    }
    Redraw();
}

void HtmlGump::OnKeyDown(int32_t key)
{
    if (!IsEditable() || !document)
        return;
    bool shift = ShiftOnly();
    int32_t length = document->runs.empty() ? 0 : static_cast<int32_t>(document->runs[0].text.size());
    bool moved = true;
    switch (key) {
    case kKeyLeft:
        if (shift)
            selectionEnd = std::max(selectionEnd - 1, 0);
        else if (caret > 0)
            caret = selectionEnd = caret - 1;
        else
            selectionEnd = 0;
        break;
    case kKeyRight:
        if (shift)
            selectionEnd = std::min(selectionEnd + 1, length);
        else if (caret < length)
            caret = selectionEnd = caret + 1;
        else
            selectionEnd = caret;
        break;
    case kKeyUp:
    case kKeyDown: {
        if ((flags & kHtmlSingleLine) != 0)
            return;
        int32_t from = shift ? selectionEnd : caret;
        int32_t x = 0, y = 0, lastX = 0, lastY = 0;
        if (!document->CaretPosition(from, &x, &y, &textRect, scrollPosition) ||
            !document->CaretPosition(length, &lastX, &lastY, &textRect, scrollPosition))
            return;
        // The middle of the line above or below.
        y += (key == kKeyUp ? -kHtmlLineHeight : kHtmlLineHeight) + kHtmlLineHeight / 2;
        int32_t index = document->CharIndexAt(x, y, &textRect, scrollPosition);
        bool inside = index >= 0 && y < lastY + kHtmlLineHeight;
        if (shift) {
            if (index >= 0)
                selectionEnd = index;
        } else if (inside) {
            caret = selectionEnd = index;
        } else {
            selectionEnd = caret;
        }
        break;
    }
    case kKeyHome:
        if (shift)
            selectionEnd = 0;
        else
            caret = selectionEnd = 0;
        break;
    case kKeyEnd:
        if (shift)
            selectionEnd = length;
        else
            caret = selectionEnd = length;
        break;
    case kKeyInsert:
        if (shift) {
            DeleteSelection(false);
            if (!HtmlCutBuffer().empty())
                InsertText(HtmlCutBuffer());
        }
        return;
    case kKeyDelete:
        if (caret == selectionEnd)
            DeleteAtCaret();
        else
            DeleteSelection(shift);
        return;
    case 27:
        ReleaseFocus();
        caret = selectionEnd = -1;
        Redraw();
        return;
    case 8:
        if (caret != selectionEnd) {
            DeleteSelection(false);
        } else if (caret > 0) {
            --caret;
            selectionEnd = caret;
            DeleteAtCaret();
        }
        return;
    case 9:
        if (tabToParent && m_parent != nullptr && IsValidObject(m_parent)) {
            m_parent->OnTabKey();
            return;
        }
        DeleteSelection(false);
        InsertText(u"    ");
        return;
    case 13:
        if ((flags & kHtmlSingleLine) != 0)
            return;
        DeleteSelection(false);
        InsertText(u"\n");
        return;
    default:
        moved = false;
        break;
    }
    if (moved) {
        EnsureCaretVisible(); // it redraws
        return;
    }
    if (key > 0 && key < 0xE000 && HasUnicodeGlyph(static_cast<char16_t>(key))) {
        DeleteSelection(false);
        char16_t c = static_cast<char16_t>(key);
        InsertText(std::u16string_view(&c, 1));
    }
}
