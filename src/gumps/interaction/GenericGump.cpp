#include "gumps/interaction/GenericGump.h"
#include "gumps/interaction/GenericGumpArt.h"
#include "graphics/KeptArt.h"

#include "core/CheckedMath.h"
#include "core/DefTables.h"
#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Report.h"
#include "core/Utf16.h"
#include "core/WString.h"
#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/GumpComposition.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/OverheadText.h"
#include "html/Html.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "platform/Platform.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/NameBars.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>

using namespace generic_gump;

namespace {

int32_t g_hoverX = -1, g_hoverY = -1;

// The picture of the last server gump closed, kept for the next one it can hold. A server's
// gump may be up to 4096 x 4096 and most of its picture never drawn on: made afresh for each gump,
// the system mapped it, faulted in the parts drawn and unmapped it again, however few. The pixels
// of the picture outside its drawn part are 0, so handing it on clears that part alone. One
// picture at most: the larger of the one kept and the one a closing gump leaves, so one large
// picture serves the small gumps after it instead of being given back for the first of them.
//
// Poisoned while kept, so a picture drawn into after its gump closed is still caught. A gump
// taking it opens only the entries its own picture holds and the rest stays poisoned: opening and
// poisoning the whole of a 32 MB block wrote megabytes of shadow, for every small gump that took
// it.
struct SpareImage {
    uint16_t* block = nullptr;
    // The entries of the block known to be 0 outside the drawn part (its width and height
    // included): a block from the allocator may hold past the picture it was made for what an
    // earlier owner of the memory left.
    size_t count = 0;
    ScreenRect inked{0, 0, 0, 0};
};

SpareImage& Spare()
{
    static SpareImage spare;
    return spare;
}

// Smaller pictures are cheap to make and go back to the gump framework.
constexpr size_t kSpareFromCount = 64 * 1024;

// Keeps the picture of a closing gump; clean is the entries known to be 0 outside its drawn part,
// at least those of its picture.
void KeepSpareImage(uint16_t* block, const ScreenRect& inked, size_t clean)
{
    SpareImage& spare = Spare();
    // A server gump's rows are as wide as its picture.
    const size_t used = std::min(malloc_usable_size(block) / sizeof(uint16_t),
                                 2 + static_cast<size_t>(GumpBlockWidth(block)) * static_cast<size_t>(GumpBlockHeight(block)));
    const size_t count = std::max(used, clean);
    if (count < kSpareFromCount || (spare.block != nullptr && spare.count >= count)) {
        MemFree(block);
        return;
    }
    if (spare.block != nullptr)
        MemFree(spare.block);
    // Past the picture the block is still poisoned from when it was taken.
    ASAN_POISON_MEMORY_REGION(block, used * sizeof(uint16_t));
    spare = {block, count, inked};
}

// The kept picture as a cleared width x height block (rows width pixels apart), or null when none
// is kept or it is too small; clean is set to the entries of the block known to be 0 outside
// what will be drawn on it.
uint16_t* TakeSpareImage(int32_t width, int32_t height, size_t& clean)
{
    SpareImage& spare = Spare();
    const size_t count = 2 + static_cast<size_t>(width) * static_cast<size_t>(height);
    if (spare.block == nullptr || spare.count < count)
        return nullptr;
    uint16_t* block = spare.block;
    ASAN_UNPOISON_MEMORY_REGION(block, 2 * sizeof(uint16_t));
    // The drawn part as far as the picture reaches (the elements' reach is clipped to it), each
    // row opened to be cleared and closed again where it lies past the new picture.
    const int32_t stride = GumpBlockWidth(block);
    const int32_t right = std::min(spare.inked.right, stride), bottom = std::min(spare.inked.bottom, GumpBlockHeight(block));
    for (int32_t row = spare.inked.top; spare.inked.left < right && row < bottom; ++row) {
        const size_t from = 2 + static_cast<size_t>(row) * stride + static_cast<size_t>(spare.inked.left);
        const size_t to = from + static_cast<size_t>(right - spare.inked.left);
        ASAN_UNPOISON_MEMORY_REGION(block + from, (to - from) * sizeof(uint16_t));
        FillPixels(block + from, to - from, 0);
        if (to > count)
            ASAN_POISON_MEMORY_REGION(block + std::max(from, count), (to - std::max(from, count)) * sizeof(uint16_t));
    }
    clean = spare.count;
    spare = {};
    ASAN_UNPOISON_MEMORY_REGION(block, count * sizeof(uint16_t));
    block[0] = static_cast<uint16_t>(width);
    block[1] = static_cast<uint16_t>(height);
    return block;
}

int32_t ValidHue(int32_t hue) { return IsValidHueNumber(hue) ? hue : 0; }

// The columns and rows of a w x h picture at (x, y) that fall inside the image and the part of it
// being drawn: [firstCol, endCol) x [firstRow, endRow), relative to the picture; empty when none.
struct VisiblePart {
    int64_t firstCol, endCol, firstRow, endRow;
    bool Empty() const { return firstCol >= endCol || firstRow >= endRow; }
};

VisiblePart PartShown(const GenericGump& gump, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const ScreenRect& area = gump.DrawArea();
    return {std::max<int64_t>({0, -int64_t{x}, int64_t{area.left} - x}),
            std::min<int64_t>({w, int64_t{gump.m_width} - x, int64_t{area.right} - x}),
            std::max<int64_t>({0, -int64_t{y}, int64_t{area.top} - y}),
            std::min<int64_t>({h, int64_t{gump.m_height} - y, int64_t{area.bottom} - y})};
}

// True when only a part of the image is being drawn and the w x h rectangle at (x, y) lies
// wholly outside it: what the element draws there is in the image already.
bool OutsideDrawArea(const GenericGump& gump, int64_t x, int64_t y, int64_t w, int64_t h)
{
    if (!gump.DrawsPart())
        return false;
    const ScreenRect& area = gump.DrawArea();
    return w <= 0 || h <= 0 || x + w <= area.left || y + h <= area.top || x >= area.right || y >= area.bottom;
}

// Copies the non-zero pixels of a w x h buffer to (x, y) of the image, clipped to it and to the
// part being drawn. A buffer with no clear pixel (noneClear) is copied row by row whole.
void CopyOpaque(GenericGump& gump, const uint16_t* source, size_t sourceStride, int32_t x, int32_t y, int32_t w,
                int32_t h, bool convert565, bool noneClear = false)
{
    uint16_t* pixels = gump.Pixels();
    if (pixels == nullptr)
        return;
    gump.MarkInked(x, y, int64_t{x} + w, int64_t{y} + h);
    const VisiblePart part = PartShown(gump, x, y, w, h);
    if (part.Empty())
        return;
    const size_t stride = static_cast<size_t>(gump.m_width);
    for (int64_t row = part.firstRow; row < part.endRow; ++row) {
        uint16_t* to = pixels + static_cast<size_t>(y + row) * stride + static_cast<size_t>(x + part.firstCol);
        const uint16_t* from = source + static_cast<size_t>(row) * sourceStride + static_cast<size_t>(part.firstCol);
        const int64_t count = part.endCol - part.firstCol;
        if (!convert565 && noneClear) {
            std::memcpy(to, from, static_cast<size_t>(count) * sizeof(uint16_t));
            continue;
        }
        if (!convert565) {
            SpanCopyOpaque(to, from, static_cast<int32_t>(count));
            continue;
        }
        for (int64_t col = 0; col < count; ++col)
            if (const uint16_t p = from[col]; p != 0)
                to[col] = static_cast<uint16_t>(((p & 0xFFE0) << 1) | (p & 0x1F));
    }
}

void CopyOpaque(GenericGump& gump, const uint16_t* source, int32_t x, int32_t y, int32_t w, int32_t h,
                bool convert565)
{
    CopyOpaque(gump, source, static_cast<size_t>(std::max(w, 0)), x, y, w, h, convert565);
}

// Frames and tiled pictures no larger than a screen are composed whole once and kept (with the
// windows' other kept art): a press redraws the part of the background under its element, and
// the pieces or tiles were laid again for every press and release.
constexpr int64_t kKeptBackgroundPixels = 1024 * 768;
// Tell the kept frames and tilings from the other kept window art.
constexpr int32_t kKeptFrameTag = INT32_MIN + 0x4652;
constexpr int32_t kKeptTilingTag = INT32_MIN + 0x5449;

// Draws the part shown of a frame or tiled picture element from its whole kept picture; false
// when it is too large to keep.
bool DrawKeptBackground(GenericGump& gump, const GumpItem& e, const VisiblePart& part)
{
    const bool frame = e.kind == GumpItemKind::Frame;
    if (int64_t{e.width} * e.height > kKeptBackgroundPixels || (frame && e.art > INT32_MAX - 8))
        return false;
    const int32_t key[] = {frame ? kKeptFrameTag : kKeptTilingTag, e.art, e.width, e.height};
    int32_t arts[9];
    for (int32_t i = 0; i < 9; ++i)
        arts[i] = frame ? e.art + i : e.art;
    const int32_t width = e.width, height = e.height, art = e.art;
    const KeptArt& kept =
        KeptComposedArt(key, std::span<const int32_t>(arts, frame ? 9 : 1), width, height, [&](uint16_t* pixels) {
            PixelBlock block(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
            if (frame)
                DrawGumpFrameOrnamented(0, 0, width, height, art, block, true);
            else
                DrawTiledGumpRect(0, 0, width, height, art, block, false);
            std::copy(block.pixels.begin(), block.pixels.end(), pixels);
        });
    const auto left = static_cast<int32_t>(part.firstCol), top = static_cast<int32_t>(part.firstRow);
    CopyOpaque(gump, kept.pixels.data() + static_cast<size_t>(top) * width + static_cast<size_t>(left),
               static_cast<size_t>(width), e.x + left, e.y + top, static_cast<int32_t>(part.endCol - part.firstCol),
               static_cast<int32_t>(part.endRow - part.firstRow), false, kept.opaque);
    return true;
}

// The element pictures and texts are composed in one buffer, kept from render to render: an
// element as large as the gump made and freed megabytes at every press and release.
// An element's picture is copied onto the image before the next one is drawn.
// Its pixels only ever grow, and only the first w x h are cleared and used.
PixelBlock& ElementBlock(int32_t w, int32_t h)
{
    static PixelBlock block;
    const size_t count = static_cast<size_t>(w) * h;
    block.width = static_cast<uint16_t>(w);
    block.height = static_cast<uint16_t>(h);
    if (block.pixels.size() < count)
        FillPixelVector(block.pixels, count, 0);
    else
        FillPixels(block.pixels.data(), count, 0);
    return block;
}

// Draws an item image into a cleared w x h buffer (hued through CurrentHue when callback hues).
const uint16_t* DrawItemBuffer(const ArtRecord& art, int32_t w, int32_t h, int32_t atX, int32_t atY,
                               SpanCallback callback, bool clipped)
{
    uint16_t* buffer = ElementBlock(w, h).pixels.data();
    if (art.bytes == nullptr || w <= 0 || h <= 0)
        return buffer;
    BlitTarget saved = CurrentBlitTarget;
    SetBlitTarget(buffer, w, w, h);
    if (clipped)
        DrawArtImageClipped(callback, art, ScreenRect{0, 0, w, h}, atX, atY);
    else
        DrawArtImage(callback, art, atX, atY);
    CurrentBlitTarget = saved;
    return buffer;
}

// Shows the HTML views of the shown elements and hides the others, as a drawing would.
void ShowViews(GumpItem& element, bool shown)
{
    if (element.IsHtml())
        if (HtmlGump* view = static_cast<HtmlGumpItem&>(element).view)
            view->m_visible = shown ? 1 : 0;
    for (auto& member : element.members)
        ShowViews(*member, shown && element.MemberShown(*member));
}

void HideViews(GumpItem& element)
{
    if (element.IsHtml())
        if (HtmlGump* view = static_cast<HtmlGumpItem&>(element).view)
            view->m_visible = 0;
    for (auto& member : element.members)
        HideViews(*member);
}

// Widens width and height to the right and bottom edges the element and its shown members draw
// up to, as their Draw grows the image.
void ReachOf(const GumpItem& element, bool shown, int32_t& width, int32_t& height)
{
    if (!shown)
        return;
    if (!element.IsHtml() && element.kind != GumpItemKind::Group) {
        const int64_t right = int64_t{element.x} + element.width, bottom = int64_t{element.y} + element.height;
        width = static_cast<int32_t>(std::clamp<int64_t>(right, width, kLimit));
        height = static_cast<int32_t>(std::clamp<int64_t>(bottom, height, kLimit));
    }
    for (const auto& member : element.members)
        ReachOf(*member, element.MemberShown(*member), width, height);
}

void ShowOrDraw(GumpItem& element, GenericGump& gump, bool shown)
{
    if (!shown) {
        HideViews(element);
        return;
    }
    if (element.IsHtml()) {
        if (HtmlGump* view = static_cast<HtmlGumpItem&>(element).view)
            view->m_visible = 1;
        for (auto& member : element.members)
            ShowOrDraw(*member, gump, element.MemberShown(*member));
        return;
    }
    element.Draw(gump);
}

// The lowest row below a line's top that the text's glyphs or its underline can ink, plus one.
int64_t InkBottom(std::u16string_view text)
{
    constexpr int64_t kUnderlineBottom = 15;
    int64_t bottom = kUnderlineBottom;
    for (char16_t c : text) {
        int32_t xOffset = 0, yOffset = 0, width = 0, height = 0;
        if (GetUnicodeGlyph(c, &xOffset, &yOffset, &width, &height) != nullptr)
            bottom = std::max(bottom, int64_t{yOffset} + height);
    }
    return bottom;
}

// A text picture larger than this is drawn again each time rather than kept with its element,
// as are those past the gump's bound for all of them.
constexpr size_t kKeptTextPixels = 256 * 1024;
constexpr size_t kKeptTextPixelsPerGump = 4 * 1024 * 1024;

// The text pictures of closed server gumps, kept for the texts of the next: each gump's texts
// made theirs afresh, the larger ones mapped and faulted in page by page. A few are kept, up to
// a bound on their pixels; poisoned to the address sanitizer while kept. Main thread only.
constexpr size_t kKeptTextPictureCount = 32;
constexpr size_t kKeptTextPicturesPixels = 2 * 1024 * 1024;

struct KeptTextPictures {
    std::vector<std::vector<uint16_t>> pictures;
    size_t pixels = 0; // the capacity of the kept pictures
};

// Never destroyed: gumps may still close while the program's statics go away.
KeptTextPictures& TextPictures()
{
    static auto* kept = [] {
        auto* made = new KeptTextPictures;
        made->pictures.reserve(kKeptTextPictureCount);
        return made;
    }();
    return *kept;
}

// Keeps the pixels of a closing gump's text when there is room; else they are left to be freed.
void KeepTextPicture(std::vector<uint16_t>& pixels)
{
    KeptTextPictures& kept = TextPictures();
    const size_t capacity = pixels.capacity();
    if (capacity == 0 || kept.pictures.size() >= kKeptTextPictureCount ||
        kept.pixels + capacity > kKeptTextPicturesPixels)
        return;
    ASAN_POISON_MEMORY_REGION(pixels.data(), capacity * sizeof(uint16_t));
    kept.pixels += capacity;
    kept.pictures.push_back(std::move(pixels));
    pixels = {};
}

// A kept picture for a text of count pixels, its contents left as they were: the smallest that
// holds them, else the largest; empty when none is kept.
std::vector<uint16_t> TakeTextPicture(size_t count)
{
    KeptTextPictures& kept = TextPictures();
    if (kept.pictures.empty())
        return {};
    size_t best = 0;
    for (size_t i = 1; i < kept.pictures.size(); ++i) {
        const size_t capacity = kept.pictures[i].capacity(), bestCapacity = kept.pictures[best].capacity();
        const bool fits = capacity >= count, bestFits = bestCapacity >= count;
        if (fits != bestFits ? fits : (fits ? capacity < bestCapacity : capacity > bestCapacity))
            best = i;
    }
    std::vector<uint16_t> picture = std::move(kept.pictures[best]);
    kept.pictures[best] = std::move(kept.pictures.back());
    kept.pictures.pop_back();
    kept.pixels -= picture.capacity();
    ASAN_UNPOISON_MEMORY_REGION(picture.data(), picture.capacity() * sizeof(uint16_t));
    return picture;
}

// The words of a text element as drawn and outlined into a w x h buffer (h found from the
// words), and h; 0 when the words reach no row. The buffer is the one kept with the element
// when it is not too large, else the elements' shared buffer. The element's textInk is set to
// where the buffer sets pixels (all of it for a buffer not kept).
const uint16_t* TextPicture(GumpItem& e, GenericGump& gump, uint16_t colour, int32_t& h)
{
    const int32_t w = e.width;
    // What the pixels depend on besides the words: a text drawn again with all of it the same
    // (the texts under a pressed button, at its press and its release) is the kept picture.
    const std::array<int32_t, 12> settings{static_cast<int32_t>(e.kind),
                                           e.kind == GumpItemKind::TextEntry ? e.state : 0,
                                           w,
                                           e.height,
                                           colour,
                                           e.boxed ? 1 : 0,
                                           IsUse565() ? 1 : 0,
                                           GetUnicodeFont(),
                                           GetTextStyle(),
                                           GetSpaceWidth(),
                                           GetTextAntiAlias() ? 1 : 0,
                                           static_cast<int32_t>(UnicodeFontsStamp())};
    std::unique_ptr<GumpItem::DrawnText>& slot = e.drawnText[settings[1] == 1 ? 1 : 0];
    GumpItem::DrawnText* kept = slot.get();
    if (kept != nullptr && !UnicodeColorEscapes && kept->settings == settings && kept->text == e.text) {
        h = kept->height;
        e.textInk = kept->ink;
        return kept->pixels.data();
    }
    std::u16string shown;
    bool oneLine = false;
    if (e.kind == GumpItemKind::CroppedText && GetUnicodeTextWidth(e.text.c_str()) > w) {
        // The longest start that leaves room for the dots, its width summed as it grows rather
        // than measured again from the first character for each length.
        const int32_t dots = GetUnicodeTextWidth(u"...");
        int32_t n = 0;
        for (int64_t reach = 0; n < static_cast<int32_t>(e.text.size()); ++n) {
            reach += GetUnicodeCharWidth(e.text[static_cast<size_t>(n)]);
            if (reach + dots >= w)
                break;
        }
        shown = e.text.substr(0, static_cast<size_t>(n)) + u"...";
        oneLine = true;
    } else if (e.kind == GumpItemKind::TextEntry && e.state == 1) {
        shown = e.text + u"_";
    } else {
        shown = e.text;
    }
    // Only the rows the text reaches are drawn and copied: the last line's top plus the lowest
    // glyph bottom (or the underline) of the text's characters, plus the outline's row. A short
    // entry in an element as tall as the gump cleared, outlined and copied hundreds of empty rows
    // at every press and key. A boxed text darkens its whole box and keeps it all.
    h = e.height;
    if (!e.boxed || IsUse565()) {
        int32_t textHeight = kUnicodeLineHeight;
        if (!oneLine) {
            int32_t widest = 0, baseline = 0;
            MeasureUnicodeText(shown.c_str(), w, &widest, &textHeight, &baseline);
        }
        h = static_cast<int32_t>(std::min<int64_t>(h, 1 + int64_t{textHeight} - kUnicodeLineHeight + InkBottom(shown) + 1));
        h = std::max(h, 0);
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const size_t before = kept != nullptr ? kept->pixels.size() : 0;
    gump.keptTextPixels -= std::min(gump.keptTextPixels, before);
    uint16_t* buffer = nullptr;
    if (count <= kKeptTextPixels && !UnicodeColorEscapes && gump.keptTextPixels + count <= kKeptTextPixelsPerGump) {
        gump.keptTextPixels += count;
        if (kept == nullptr) {
            slot = std::make_unique<GumpItem::DrawnText>();
            kept = slot.get();
            kept->pixels = TakeTextPicture(count);
        }
        kept->settings = settings;
        kept->text = e.text;
        kept->height = h;
        FillPixelVector(kept->pixels, count, 0);
        buffer = kept->pixels.data();
    } else {
        // The elements' one buffer: a text entry may be as large as the gump, a fresh block of
        // megabytes each time.
        slot.reset();
        buffer = ElementBlock(w, h).pixels.data();
    }
    e.textInk = {0, 0, 0, 0};
    if (kept != nullptr)
        kept->ink = e.textInk;
    if (h <= 0)
        return buffer;
    const ScreenRect clip{0, 0, w, h};
    if (oneLine)
        DrawUnicodeText(buffer, w, shown.c_str(), 1, 1, colour, clip);
    else
        DrawUnicodeTextWrapped(buffer, w, w, shown.c_str(), 1, 1, colour, clip, false);
    OutlinePixels(buffer, w, h, 1);
    // A boxed text sets its whole box (its clear pixels darken what lies under).
    e.textInk = kept == nullptr || (e.boxed && !IsUse565()) ? ScreenRect{0, 0, w, h} : NonZeroBounds(buffer, w, h);
    if (kept != nullptr)
        kept->ink = e.textInk;
    return buffer;
}

// Makes the picture of a text element as its next drawing will (it is kept for it) and returns
// where it sets pixels, relative to the element; as DrawText draws it.
ScreenRect PreparedTextInk(GumpItem& e, GenericGump& gump)
{
    if (e.width <= 0 || e.height <= 0)
        return {0, 0, 0, 0};
    int32_t h = 0;
    (void)TextPicture(e, gump, GetHueColors(ValidHue(e.art))[30], h);
    return h > 0 ? e.textInk : ScreenRect{0, 0, 0, 0};
}

// A boxed text's buffer laid over the shown part of its box at (x, y): the box's edge marked,
// the text's pixels set and the rest of the box darkened.
void LayBoxedText(uint16_t* pixels, int32_t pitch, const uint16_t* buffer, int32_t x, int32_t y, int32_t w, int32_t h,
                  const VisiblePart& part)
{
    for (int64_t row = part.firstRow; row < part.endRow; ++row)
        for (int64_t col = part.firstCol; col < part.endCol; ++col) {
            uint16_t& p = pixels[static_cast<size_t>(y + row) * pitch + x + col];
            if (row == 0 || col == 0 || row == h - 1 || col == w - 1)
                p = 0x7FC0;
            const uint16_t b = buffer[static_cast<size_t>(row) * w + col];
            p = b != 0 ? b : static_cast<uint16_t>((p >> 1) & 0x7DEF);
        }
}

void DrawText(GumpItem& e, GenericGump& gump)
{
    const int32_t w = e.width;
    if (w <= 0 || e.height <= 0 || OutsideDrawArea(gump, e.x, e.y, w, e.height))
        return;
    // As PreparedTextInk makes it.
    const uint16_t colour = GetHueColors(ValidHue(e.art))[30];
    int32_t h = 0;
    const uint16_t* buffer = TextPicture(e, gump, colour, h);
    if (h <= 0)
        return;
    if (IsUse565() || !e.boxed) {
        // Only the part of the picture its words set: the rest is clear, and copies nothing.
        const ScreenRect& ink = e.textInk;
        if (ink.left < ink.right && ink.top < ink.bottom)
            CopyOpaque(gump, buffer + static_cast<size_t>(ink.top) * static_cast<size_t>(w) + static_cast<size_t>(ink.left),
                       static_cast<size_t>(w), e.x + ink.left, e.y + ink.top, ink.right - ink.left, ink.bottom - ink.top,
                       IsUse565());
        return;
    }
    uint16_t* pixels = gump.Pixels();
    if (pixels == nullptr)
        return;
    gump.MarkInked(e.x, e.y, int64_t{e.x} + w, int64_t{e.y} + h);
    LayBoxedText(pixels, gump.m_width, buffer, e.x, e.y, w, h, PartShown(gump, e.x, e.y, w, h));
}

// Marks the checker patterns that need not be drawn: in a run of shown checkers with nothing else
// drawn between them (their order does not matter, each only clears pixels), one that lies inside
// the run's largest checker of the same phase clears nothing that one does not. A hostile layout of
// a thousand nested or repeated screen-sized checkers took minutes to draw, and again at every press.
std::vector<bool> CoveredCheckers(const std::vector<std::unique_ptr<GumpItem>>& elements, int32_t currentPage)
{
    std::vector<bool> covered(elements.size(), false);
    auto isChecker = [](const GumpItem& e) { return e.kind == GumpItemKind::Checker && e.members.empty(); };
    auto area = [](const GumpItem& e) { return int64_t{std::max(e.width, 0)} * std::max(e.height, 0); };
    auto phase = [](const GumpItem& e) { return static_cast<size_t>((int64_t{e.x} + e.y) & 1); };
    auto inside = [](const GumpItem& small, const GumpItem& big) {
        return small.x >= big.x && small.y >= big.y &&
               int64_t{small.x} + small.width <= int64_t{big.x} + big.width &&
               int64_t{small.y} + small.height <= int64_t{big.y} + big.height;
    };
    size_t i = 0;
    while (i < elements.size()) {
        const GumpItem& first = *elements[i];
        if (!((first.page == 0 || first.page == currentPage) && isChecker(first))) {
            ++i;
            continue;
        }
        // The run: shown checkers, with the elements of other pages (which draw nothing) between.
        size_t end = i;
        const GumpItem* largest[2] = {nullptr, nullptr};
        for (; end < elements.size(); ++end) {
            const GumpItem& e = *elements[end];
            if (e.page != 0 && e.page != currentPage)
                continue;
            if (!isChecker(e))
                break;
            const GumpItem*& best = largest[phase(e)];
            if (best == nullptr || area(e) > area(*best))
                best = &e;
        }
        for (size_t k = i; k < end; ++k) {
            const GumpItem& e = *elements[k];
            if ((e.page != 0 && e.page != currentPage) || !isChecker(e))
                continue;
            const GumpItem* best = largest[phase(e)];
            covered[k] = best != &e && inside(e, *best);
        }
        i = end;
    }
    return covered;
}

// One row of the virtue table: gump art and the three hues that raise the level.
struct VirtueRow {
    int32_t art, hueA, hueB, hueC;
};
constexpr VirtueRow kVirtues[] = {{108, 1153, 2403, 2405}, {110, 1546, 1551, 42}, {105, 2212, 2215, 52},
                                  {111, 2405, 2301, 1152}, {112, 234, 2117, 32},  {107, 17, 617, 317},
                                  {109, 2209, 2211, 66},   {106, 1347, 1351, 97}};

// The rows [top, bottom) of a checker at (x, y) cleared between columns left and right, each row
// from the first column of the pattern's phase there.
void CheckerRows(uint16_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y, int64_t left, int64_t top,
                 int64_t right, int64_t bottom)
{
    for (int64_t row = top; left < right && row < bottom; ++row) {
        const int64_t start = left + ((left - x + row - y) & 1);
        if (start < right)
            CheckerPixels(pixels, pitch, height, static_cast<int32_t>(start), static_cast<int32_t>(row),
                          static_cast<int32_t>(right - start), 1);
    }
}

} // namespace

// --- Elements

void GumpItem::Draw(GenericGump& gump)
{
    if (kind != GumpItemKind::Group) {
        const int64_t right = int64_t{x} + width, bottom = int64_t{y} + height;
        if (right > gump.m_width || bottom > gump.m_height)
            gump.GrowImage(static_cast<int32_t>(std::min<int64_t>(right, kLimit)),
                           static_cast<int32_t>(std::min<int64_t>(bottom, kLimit)));
    }
    uint16_t* pixels = gump.Pixels();
    switch (kind) {
    case GumpItemKind::Picture:
    case GumpItemKind::Button:
    case GumpItemKind::Checkbox:
    case GumpItemKind::Radio:
    case GumpItemKind::TileButton: {
        if (pixels == nullptr)
            break;
        const int32_t id = state == 1 ? art2 : art;
        int32_t artWidth = 0, artHeight = 0;
        GetGumpSize(id, &artWidth, &artHeight);
        gump.MarkInked(x, y, int64_t{x} + artWidth, int64_t{y} + artHeight);
        if (!OutsideDrawArea(gump, x, y, artWidth, artHeight)) {
            SpanCallback callback = SpanCopyOpaque;
            if (const int32_t h = ValidHue(hue); h != 0) {
                CurrentHue = h;
                callback = SpanHueOpaque;
            }
            if (gump.DrawsPart())
                DrawGumpClipped(callback, id, gump.DrawArea(), x, y, pixels, gump.m_width, gump.m_height);
            else
                DrawGump(callback, id, x, y, pixels, gump.m_width, gump.m_height);
        }
        if (kind != GumpItemKind::TileButton || width <= 0 || height <= 0 || OutsideDrawArea(gump, x, y, width, height))
            break;
        auto [tile, remapHue] = RemapItemArt(tileArt);
        const int32_t useHue = remapHue != 0 ? remapHue : tileHue;
        SpanCallback callback = SpanCopyOpaque;
        if (useHue != 0) {
            CurrentHue = ValidHue(useHue > 60000 ? 1 : SaturatingSub(useHue, int32_t{1}));
            callback = SpanHueOpaque;
        }
        const uint16_t* buffer = DrawItemBuffer(ItemArt(tile), width, height, tileX, tileY, callback, true);
        CopyOpaque(gump, buffer, x, y, width, height, false);
        break;
    }
    case GumpItemKind::Tile: {
        if (width <= 0 || height <= 0 || OutsideDrawArea(gump, x, y, width, height))
            break;
        const int32_t h = ValidHue(hue);
        SpanCallback callback = SpanCopy;
        if (h != 0) {
            CurrentHue = h;
            callback = SpanHueByRed;
        }
        const uint16_t* buffer = DrawItemBuffer(ItemArt(art), width, height, 0, 0, callback, false);
        CopyOpaque(gump, buffer, x, y, width, height, false);
        break;
    }
    case GumpItemKind::Frame:
    case GumpItemKind::TiledPicture: {
        if (width <= 0 || height <= 0 || OutsideDrawArea(gump, x, y, width, height))
            break;
        // Only the part being drawn is composed: the frame or tiling laid at its place relative
        // to that part, cut at its edges (a background as large as the gump, under every
        // pressed button, was composed whole for each press). Tiling starts from the last whole
        // tile before the part, as tiles repeat.
        const VisiblePart part = PartShown(gump, x, y, width, height);
        if (part.Empty())
            break;
        if (DrawKeptBackground(gump, *this, part))
            break;
        const auto left = static_cast<int32_t>(part.firstCol), top = static_cast<int32_t>(part.firstRow);
        const auto partWidth = static_cast<int32_t>(part.endCol - part.firstCol);
        const auto partHeight = static_cast<int32_t>(part.endRow - part.firstRow);
        // Drawn straight onto the image, cut to the part: the pieces are laid over it where they
        // are not clear, as the part composed over a clear buffer and then laid over it is. A
        // background as large as the gump was cleared, drawn and copied pixel by pixel again.
        // (A 5-6-5 display converts what the drawing spans reach, clear pixels too, so it keeps
        // the buffer; so does a frame whose edges lie past what the image's coordinates hold.)
        if (uint16_t* const image = gump.Pixels();
            image != nullptr && !IsUse565() && int64_t{x} + width <= INT32_MAX / 2 && int64_t{y} + height <= INT32_MAX / 2 &&
            int64_t{x} >= INT32_MIN / 2 && int64_t{y} >= INT32_MIN / 2) {
            gump.MarkInked(int64_t{x} + left, int64_t{y} + top, int64_t{x} + left + partWidth,
                           int64_t{y} + top + partHeight);
            const ScreenRect clip{x + left, y + top, x + left + partWidth, y + top + partHeight};
            if (kind == GumpItemKind::Frame) {
                DrawGumpFrameOrnamented(x, y, width, height, art, image, gump.m_width, gump.m_height, clip, true);
            } else {
                int32_t tileWidth = 0, tileHeight = 0;
                GetGumpSize(art, &tileWidth, &tileHeight);
                const int32_t skipX = tileWidth > 0 ? left - left % tileWidth : 0;
                const int32_t skipY = tileHeight > 0 ? top - top % tileHeight : 0;
                DrawTiledGumpRect(x + skipX, y + skipY, width - skipX, height - skipY, art, image, gump.m_width,
                                  gump.m_height, clip);
            }
            break;
        }
        PixelBlock& block = ElementBlock(partWidth, partHeight);
        if (kind == GumpItemKind::Frame) {
            DrawGumpFrameOrnamented(-left, -top, width, height, art, block, true);
        } else {
            int32_t tileWidth = 0, tileHeight = 0;
            GetGumpSize(art, &tileWidth, &tileHeight);
            const int32_t skipX = tileWidth > 0 ? left - left % tileWidth : 0;
            const int32_t skipY = tileHeight > 0 ? top - top % tileHeight : 0;
            DrawTiledGumpRect(skipX - left, skipY - top, width - skipX, height - skipY, art, block, false);
        }
        CopyOpaque(gump, block.pixels.data(), x + left, y + top, partWidth, partHeight, false);
        break;
    }
    case GumpItemKind::Text:
    case GumpItemKind::TextEntry:
    case GumpItemKind::CroppedText: DrawText(*this, gump); break;
    case GumpItemKind::Checker: {
        if (pixels == nullptr)
            break;
        // Only the part drawn on can hold pixels to clear: a screen-sized checker over a few
        // pictures works on those, and a partial redraw on its part. The pattern keeps its phase
        // from (x, y): each row starts at the first column of that phase.
        const ScreenRect& area = gump.DrawArea();
        const int64_t left = std::max<int64_t>({x, gump.inkedLeft, area.left});
        const int64_t top = std::max<int64_t>({y, gump.inkedTop, area.top});
        const int64_t right = std::min<int64_t>({int64_t{x} + width, gump.inkedRight, area.right});
        const int64_t bottom = std::min<int64_t>({int64_t{y} + height, gump.inkedBottom, area.bottom});
        CheckerRows(pixels, gump.m_width, gump.m_height, x, y, left, top, right, bottom);
        break;
    }
    case GumpItemKind::Group:
    case GumpItemKind::Html: break;
    }
    if (members.empty())
        return;
    // A group's checkers laid over one another are drawn once, as the gump's own are.
    const std::vector<bool> covered = CoveredCheckers(members, groupPage);
    for (size_t i = 0; i < members.size(); ++i)
        if (i >= covered.size() || !covered[i])
            ShowOrDraw(*members[i], gump, MemberShown(*members[i]));
}

GumpItem* GumpItem::ElementAt(int32_t px, int32_t py)
{
    GumpItem* found = nullptr;
    for (auto& member : members)
        if (MemberShown(*member))
            if (GumpItem* hit = member->ElementAt(px, py))
                found = hit;
    if (found != nullptr)
        return found;
    return kind != GumpItemKind::Group && Contains(px, py) ? this : nullptr;
}

GumpItem* HtmlGumpItem::ElementAt(int32_t px, int32_t py)
{
    if (!Contains(px, py) || view == nullptr || !IsValidObject(view) || !view->HitTest(px - x, py - y))
        return nullptr;
    return GumpItem::ElementAt(px, py);
}

void GumpItem::TrackHover(int32_t px, int32_t py)
{
    const bool inside = px != -1 || py != -1, wasInside = hoverX != -1 || hoverY != -1;
    if (owner != nullptr) {
        if (inside && !wasInside)
            OnHoverEnter(px, py, *owner);
        else if (!inside && wasInside)
            OnHoverLeave(*owner);
    }
    hoverX = px;
    hoverY = py;
}

bool GumpItem::OnPress(int32_t, int32_t, GenericGump& gump)
{
    switch (kind) {
    case GumpItemKind::Button:
    case GumpItemKind::TileButton:
        state = 1;
        gump.pressed = this;
        gump.RenderElement(*this);
        break;
    case GumpItemKind::Checkbox:
    case GumpItemKind::Radio: gump.pressed = this; break;
    case GumpItemKind::TextEntry:
        ReleaseFocus();
        SetFocusGump(&gump);
        state = 1;
        gump.focused = this;
        gump.RenderElement(*this);
        break;
    default: break;
    }
    return true;
}

bool GumpItem::OnRelease(int32_t px, int32_t py, GenericGump& gump)
{
    gump.pressed = nullptr;
    const bool on = Contains(px, py);
    switch (kind) {
    case GumpItemKind::Button:
    case GumpItemKind::TileButton: {
        if (on && (flags & kGumpReplyButton) != 0) {
            gump.SendGumpReply(static_cast<uint32_t>(id));
            gump.MarkClosed();
            return false;
        }
        // A page button for the page already shown changes only its own look.
        bool pageChanged = false;
        if (on && (flags & kGumpPageButton) != 0) {
            int32_t& shownPage = parent != nullptr ? parent->groupPage : gump.currentPage;
            pageChanged = shownPage != parameter;
            shownPage = parameter;
        }
        state = 0;
        if (pageChanged)
            gump.Render();
        else
            gump.RenderElement(*this);
        break;
    }
    case GumpItemKind::Checkbox:
        if (on) {
            state = state == 0 ? 1 : 0;
            gump.RenderElement(*this);
        }
        break;
    case GumpItemKind::Radio:
        if (!on || state != 0)
            break;
        for (auto& sibling : parent != nullptr ? parent->members : gump.elements)
            if (sibling->kind == GumpItemKind::Radio && sibling->state != 0) {
                sibling->state = 0;
                gump.RenderElement(*sibling);
            }
        state = 1;
        gump.RenderElement(*this);
        break;
    default: break;
    }
    return true;
}

void GumpItem::OnKey(int32_t key, GenericGump& gump)
{
    switch (key) {
    case 8:
    case 0xE02E:
        if (!text.empty()) {
            text.pop_back();
            gump.RenderElement(*this);
        }
        return;
    case 9: return;
    case 13:
    case 27: ReleaseFocus(); return;
    default: break;
    }
    if (key >= 0xE023 && key <= 0xE028)
        return;
    if (key <= 0 || key > 0xFFFF || !HasUnicodeGlyph(static_cast<char16_t>(key)) || text.size() >= kGenericEntryLimit)
        return;
    text.push_back(static_cast<char16_t>(key));
    gump.RenderElement(*this);
}

bool VirtueGumpItem::OnPress(int32_t, int32_t, GenericGump&)
{
    const int64_t now = platform::GetTickCount();
    if (lastPress >= 0 && static_cast<uint32_t>(now - lastPress) < platform::GetDoubleClickTime()) {
        lastPress = -1;
        if (ThePlayer != nullptr && IsValidObject(ThePlayer)) {
            PacketWriter w(PacketId::GumpMenuReply);
            w.U32(ThePlayer->Serial()).U32(kVirtueGumpType).U32(static_cast<uint32_t>(art));
            SendPacket(w.Finish());
        }
    } else {
        lastPress = now;
    }
    return false;
}

void VirtueGumpItem::OnHoverEnter(int32_t, int32_t, GenericGump& gump)
{
    std::u16string label = u"INVALID";
    for (size_t row = 0; row < std::size(kVirtues); ++row) {
        const VirtueRow& v = kVirtues[row];
        if (v.art != art)
            continue;
        int32_t index = static_cast<int32_t>(row);
        if (hue == v.hueA)
            index += 8;
        else if (hue == v.hueB)
            index += 16;
        else if (hue == v.hueC)
            index += 24;
        label = Localized(1051000 + index);
        label.insert(label.begin(), u' ');
        break;
    }
    if (tooltipText == nullptr)
        tooltipText = gump.AddTooltipText();
    if (tooltipText == nullptr)
        return;
    int32_t tw = 0, th = 0, baseline = 0;
    GetUnicodeTextExtent(label.c_str(), &tw, &th, &baseline);
    tooltipText->text = label;
    tooltipText->art = hue;
    tooltipText->width = ClampSize(tw + 8);
    tooltipText->height = ClampSize(th + 4);
    tooltipText->x = 155 - (tw + 8) / 2;
    tooltipText->y = 165 - (th + 4) / 2;
    gump.Render();
}

void VirtueGumpItem::OnHoverLeave(GenericGump& gump)
{
    if (tooltipText == nullptr)
        return;
    tooltipText->text.clear();
    tooltipText->width = tooltipText->height = 0;
    gump.Render();
}

// --- The gump

GenericGump::GenericGump(int32_t x, int32_t y, std::string_view layout, std::span<const std::u16string> lines,
                         uint32_t gumpSerial, uint32_t type)
    : serial(gumpSerial), typeId(type)
{
    m_debugName = "generic gump";
    m_x = x;
    m_y = y;
    m_lastCreated = nullptr;
    Scan(layout, lines);
    SavedGumpPosition saved = GetSavedGumpPosition(static_cast<int32_t>(typeId));
    if (saved.x != -1) {
        m_x = saved.x;
        m_y = saved.y;
    }
    Render();
    AttachGump(this, nullptr);
    ClampGumpToScreen(this);
    m_lastCreated = nullptr;
}

GenericGump::~GenericGump()
{
    if (FocusGump == this)
        ReleaseFocus();
    // The views are children of the gump, deleted with it by the base.
    focused = pressed = nullptr;
    ForEachElement([](GumpItem& e) {
        for (auto& drawn : e.drawnText)
            if (drawn != nullptr)
                KeepTextPicture(drawn->pixels);
    });
    elements.clear();
    LeaveImage();
}

void GenericGump::LeaveImage()
{
    if (m_imageCount > 0 && m_images[0].block != nullptr) {
        KeepSpareImage(m_images[0].block, ScreenRect{inkedLeft, inkedTop, inkedRight, inkedBottom},
                       m_images[0].block == m_adoptedBlock ? m_adoptedClean : 0);
        m_images[0].block = nullptr;
    }
    m_adoptedBlock = nullptr;
}

bool GenericGump::ResizeImageInPlace(int32_t width, int32_t height)
{
    // Pages of other reaches shown in turn take the picture the gump has when it holds the new
    // size: made afresh at each turn, a 4096 x 4096 page and a smaller one had the system map,
    // fault in and unmap the large picture every time, and handed on through the spare its
    // whole shadow was written twice. Only the drawn part is cleared, in the old rows, and
    // only the entries between the old and the new size opened or closed.
    uint16_t* block = m_images[0].block;
    const int32_t oldWidth = GumpBlockWidth(block), oldHeight = GumpBlockHeight(block);
    const size_t used = 2 + static_cast<size_t>(oldWidth) * static_cast<size_t>(oldHeight);
    const size_t clean = block == m_adoptedBlock ? std::max(m_adoptedClean, used) : used;
    const size_t count = 2 + static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count > clean)
        return false;
    const int32_t right = std::min(inkedRight, oldWidth), bottom = std::min(inkedBottom, oldHeight);
    const int32_t left = std::max(inkedLeft, 0), top = std::max(inkedTop, 0);
    if (left < right && top < bottom)
        FillPixelRect(GumpBlockPixels(block), oldWidth, oldWidth, oldHeight, left, top, right - left, bottom - top, 0);
    if (count > used)
        ASAN_UNPOISON_MEMORY_REGION(block + used, (count - used) * sizeof(uint16_t));
    else
        ASAN_POISON_MEMORY_REGION(block + count, (used - count) * sizeof(uint16_t));
    block[0] = static_cast<uint16_t>(width);
    block[1] = static_cast<uint16_t>(height);
    m_adoptedBlock = block;
    m_adoptedClean = clean;
    return true;
}

bool GenericGump::AdoptSpareImage(int32_t width, int32_t height)
{
    if (m_imageCount > 0 && m_images[0].block != nullptr)
        return false;
    uint16_t* block = TakeSpareImage(width, height, m_adoptedClean);
    if (block == nullptr)
        return false;
    if (m_imageCount == 0)
        m_imageCount = 1;
    m_images[0].block = block;
    m_adoptedBlock = block;
    return true;
}

uint16_t* GenericGump::ImagePixels() { return GumpBlockPixels(ImageBlock(0)); }

uint16_t* GenericGump::Pixels()
{
    ComposeIfPending();
    return ImagePixels();
}

uint16_t* GenericGump::GetPixels() { return Pixels(); }

void GenericGump::Draw(const ScreenRect& clip)
{
    ComposeIfPending();
    Gump::Draw(clip);
}

void GenericGump::Compose()
{
    // Cleared first, as the marks are: the elements read the image through Pixels as they draw.
    ScreenRect redraw = m_redraw;
    m_redraw = {0, 0, 0, 0};
    const bool part = redraw.left < redraw.right || !m_changedTexts.empty();
    // The new words of the texts changed since the last drawing, made once whatever number of
    // keys came before (the drawing takes the pictures made here).
    for (GumpItem* text : m_changedTexts) {
        const ScreenRect ink = PreparedTextInk(*text, *this);
        AddRedraw(redraw, int64_t{text->x} + ink.left, int64_t{text->y} + ink.top, int64_t{text->x} + ink.right,
                  int64_t{text->y} + ink.bottom);
    }
    m_changedTexts.clear();
    if (!part)
        DrawElements();
    else if (redraw.left < redraw.right)
        DrawElementsIn(redraw);
}

bool GenericGump::AddRedraw(ScreenRect& redraw, int64_t left, int64_t top, int64_t right, int64_t bottom) const
{
    const ScreenRect area{static_cast<int32_t>(std::clamp<int64_t>(left, 0, m_width)),
                          static_cast<int32_t>(std::clamp<int64_t>(top, 0, m_height)),
                          static_cast<int32_t>(std::clamp<int64_t>(right, 0, m_width)),
                          static_cast<int32_t>(std::clamp<int64_t>(bottom, 0, m_height))};
    if (area.left >= area.right || area.top >= area.bottom)
        return false;
    redraw = redraw.left >= redraw.right
                 ? area
                 : ScreenRect{std::min(redraw.left, area.left), std::min(redraw.top, area.top),
                              std::max(redraw.right, area.right), std::max(redraw.bottom, area.bottom)};
    return true;
}

void GenericGump::RenderElement(GumpItem& element)
{
    // A whole picture waits already.
    if (ComposePending() && m_redraw.left >= m_redraw.right && m_changedTexts.empty())
        return;
    const uint16_t* image = ImageBlock(0);
    if (image == nullptr || GumpBlockWidth(image) != m_width || GumpBlockHeight(image) != m_height) {
        Render();
        return;
    }
    switch (element.kind) {
    case GumpItemKind::Text:
    case GumpItemKind::TextEntry:
    case GumpItemKind::CroppedText: {
        // Where the words set pixels now, and where the new ones will when the picture is next
        // read: a text's box may be as large as the gump, its words a line of it.
        const ScreenRect& ink = element.textInk;
        AddRedraw(m_redraw, int64_t{element.x} + ink.left, int64_t{element.y} + ink.top,
                  int64_t{element.x} + ink.right, int64_t{element.y} + ink.bottom);
        if (std::find(m_changedTexts.begin(), m_changedTexts.end(), &element) == m_changedTexts.end())
            m_changedTexts.push_back(&element);
        ComposeLater();
        return;
    }
    case GumpItemKind::Picture:
    case GumpItemKind::Button:
    case GumpItemKind::Checkbox:
    case GumpItemKind::Radio:
    case GumpItemKind::TileButton: {
        // The state chooses between the two arts and nothing else: with one art for both, the
        // element looks the same (half the buttons servers send).
        if (element.art == element.art2)
            return;
        // A picture at its size in either state (a pressed button's may be larger), a tile
        // button's item in its box.
        int64_t right = int64_t{element.x} + element.width, bottom = int64_t{element.y} + element.height;
        for (int32_t id : {element.art, element.art2}) {
            int32_t artWidth = 0, artHeight = 0;
            GetGumpSize(id, &artWidth, &artHeight);
            right = std::max(right, int64_t{element.x} + artWidth);
            bottom = std::max(bottom, int64_t{element.y} + artHeight);
        }
        if (AddRedraw(m_redraw, element.x, element.y, right, bottom))
            ComposeLater();
        return;
    }
    default: break;
    }
    // The rest in their box.
    if (AddRedraw(m_redraw, element.x, element.y, int64_t{element.x} + element.width, int64_t{element.y} + element.height))
        ComposeLater();
}

void GenericGump::MarkInked(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    left = std::clamp<int64_t>(left, 0, kLimit);
    top = std::clamp<int64_t>(top, 0, kLimit);
    right = std::clamp<int64_t>(right, 0, kLimit);
    bottom = std::clamp<int64_t>(bottom, 0, kLimit);
    if (left >= right || top >= bottom)
        return;
    if (inkedLeft >= inkedRight || inkedTop >= inkedBottom) {
        inkedLeft = static_cast<int32_t>(left);
        inkedTop = static_cast<int32_t>(top);
        inkedRight = static_cast<int32_t>(right);
        inkedBottom = static_cast<int32_t>(bottom);
        return;
    }
    inkedLeft = std::min(inkedLeft, static_cast<int32_t>(left));
    inkedTop = std::min(inkedTop, static_cast<int32_t>(top));
    inkedRight = std::max(inkedRight, static_cast<int32_t>(right));
    inkedBottom = std::max(inkedBottom, static_cast<int32_t>(bottom));
}

void GenericGump::GrowImage(int32_t width, int32_t height)
{
    width = std::clamp(std::max(width, m_width), 1, kLimit);
    height = std::clamp(std::max(height, m_height), 1, kLimit);
    if (width == m_width && height == m_height && ImageBlock(0) != nullptr)
        return;
    const uint16_t* old = ImageBlock(0);
    std::vector<uint16_t> keep;
    const int32_t oldW = GumpBlockWidth(old), oldH = GumpBlockHeight(old);
    if (old != nullptr)
        keep.assign(GumpBlockPixels(old), GumpBlockPixels(old) + static_cast<size_t>(oldW) * oldH);
    m_width = m_stride = width;
    m_height = height;
    m_adoptedBlock = nullptr;
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, width, height));
    if (pixels == nullptr)
        return;
    for (int32_t row = 0; row < oldH && row < height; ++row)
        std::copy_n(keep.data() + static_cast<size_t>(row) * oldW, std::min(oldW, width),
                    pixels + static_cast<size_t>(row) * width);
}

void GenericGump::Render()
{
    // The size and the views' visibility answer the pointer before the next frame; the drawing
    // waits for it. A press on an entry released the focus of another and drew the gump twice,
    // and every key typed drew it again.
    int32_t width = 1, height = 1;
    for (const auto& e : elements)
        ReachOf(*e, e->page == 0 || e->page == currentPage, width, height);
    m_width = m_stride = width;
    m_height = height;
    for (const auto& e : elements)
        ShowViews(*e, e->page == 0 || e->page == currentPage);
    ComposeLater();
    m_redraw = {0, 0, 0, 0};
    m_changedTexts.clear();
}

void GenericGump::DrawElements()
{
    // The image is made at the size the shown elements reach before any is drawn: grown element
    // by element, each step copied the whole image, and a layout of many ever larger elements
    // took seconds to draw.
    const int32_t width = m_width, height = m_height;
    // An image of that size already made is cleared rather than made again: a press and a release
    // draw the gump anew each time.
    uint16_t* image = ImageBlock(0);
    // Only the part the last render drew on needs clearing: the rest is still 0.
    if (image != nullptr && GumpBlockWidth(image) == width && GumpBlockHeight(image) == height)
        FillPixelRect(GumpBlockPixels(image), width, width, height, inkedLeft, inkedTop, inkedRight - inkedLeft,
                      inkedBottom - inkedTop, 0);
    else if (image == nullptr || !ResizeImageInPlace(width, height)) {
        // A picture too small for the new size is left as the spare and a larger one taken.
        LeaveImage();
        if (!AdoptSpareImage(width, height))
            EnsureImageBlock(0, width, height);
    }
    inkedLeft = inkedTop = inkedRight = inkedBottom = 0;
    DrawShownElements();
}

void GenericGump::DrawElementsIn(const ScreenRect& area)
{
    const int32_t width = m_width, height = m_height;
    uint16_t* image = ImageBlock(0);
    if (image == nullptr || GumpBlockWidth(image) != width || GumpBlockHeight(image) != height) {
        DrawElements();
        return;
    }
    // Only what was drawn on needs clearing: the rest of the area is 0, and a large image's pages
    // never drawn on are not touched. The drawn part only grows (what is cleared here is drawn
    // again at once), so the pixels outside it stay 0.
    const int32_t left = std::max(area.left, inkedLeft), top = std::max(area.top, inkedTop);
    const int32_t right = std::min(area.right, inkedRight), bottom = std::min(area.bottom, inkedBottom);
    if (left < right && top < bottom)
        FillPixelRect(GumpBlockPixels(image), width, width, height, left, top, right - left, bottom - top, 0);
    m_drawArea = area;
    m_drawsPart = true;
    DrawShownElements();
    m_drawArea = {0, 0, kLimit, kLimit};
    m_drawsPart = false;
    // No change redrawn in part moves or sizes an element; should one have grown the image all
    // the same, its new part is drawn whole.
    if (m_width != width || m_height != height)
        DrawElements();
}

void GenericGump::DrawShownElements()
{
    m_currentImage = 0;
    const std::vector<bool> covered = CoveredCheckers(elements, currentPage);
    // The tooltip text may be added to the list while it is walked.
    for (size_t i = 0; i < elements.size(); ++i) {
        GumpItem& e = *elements[i];
        if (i < covered.size() && covered[i])
            continue;
        ShowOrDraw(e, *this, e.page == 0 || e.page == currentPage);
    }
}

Packet GenericGump::BuildReply(uint32_t buttonId) const
{
    std::vector<uint32_t> switches;
    std::vector<const GumpItem*> entries;
    struct Walk {
        static void Run(const std::vector<std::unique_ptr<GumpItem>>& list, std::vector<uint32_t>& s,
                        std::vector<const GumpItem*>& t)
        {
            for (const auto& e : list) {
                if ((e->kind == GumpItemKind::Checkbox || e->kind == GumpItemKind::Radio) && e->state != 0)
                    s.push_back(static_cast<uint32_t>(e->id));
                else if (e->kind == GumpItemKind::TextEntry)
                    t.push_back(e.get());
                Run(e->members, s, t);
            }
        }
    };
    Walk::Run(elements, switches, entries);
    // The reply stays within the packet limit: what does not fit is left out.
    size_t size = 3 + 12 + 4 + 4;
    const size_t kMax = 0xFFFF;
    size_t switchCount = 0;
    while (switchCount < switches.size() && size + 4 <= kMax) {
        size += 4;
        ++switchCount;
    }
    PacketWriter w(PacketId::GumpMenuReply);
    w.U32(serial).U32(typeId).U32(buttonId).U32(static_cast<uint32_t>(switchCount));
    for (size_t i = 0; i < switchCount; ++i)
        w.U32(switches[i]);
    std::vector<std::u16string_view> texts;
    for (const GumpItem* e : entries) {
        std::u16string_view t(e->text);
        t = t.substr(0, kGenericEntryLimit);
        if (size + 4 + 2 * t.size() > kMax)
            break;
        size += 4 + 2 * t.size();
        texts.push_back(t);
    }
    w.U32(static_cast<uint32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        w.U16(static_cast<uint16_t>(entries[i]->id)).U16(static_cast<uint16_t>(texts[i].size()));
        for (char16_t c : texts[i])
            w.U16(c);
    }
    return w.Finish();
}

bool GenericGump::SendGumpReply(uint32_t buttonId)
{
    if (serial == 0)
        return false;
    SendPacket(BuildReply(buttonId));
    return true;
}

void GenericGump::CloseGenericGump(uint32_t type)
{
    if (type == typeId)
        delete this;
}

void GenericGump::ClearGenericGumpFocus()
{
    if (focused == nullptr)
        return;
    focused->state = 0;
    RenderElement(*focused);
    focused = nullptr;
}

void GenericGump::OnFocusReleased() { ClearGenericGumpFocus(); }

void GenericGump::OnClosedByDeath() { SendGumpReply(0); }

void GenericGump::DeleteIfClosed()
{
    if (closing)
        delete this;
}

Gump* GenericGump::FindChildAt(int32_t x, int32_t y, Gump* exclude)
{
    int32_t sx = x, sy = y;
    GumpToScreen(this, sx, sy);
    for (Gump* child = m_firstChild; child != nullptr && IsValidObject(child); child = child->m_next) {
        if (child->m_visible == 0 || child == exclude)
            continue;
        int32_t lx = sx, ly = sy;
        ScreenToGump(child, lx, ly);
        if (child->HitTest(lx, ly))
            return child->FindChildAt(lx, ly, nullptr);
    }
    return HitTest(x, y) ? this : nullptr;
}

bool GenericGump::HitTest(int32_t x, int32_t y)
{
    if (m_ignoreMouse != 0)
        return false;
    for (auto& e : elements)
        if ((e->page == 0 || e->page == currentPage) && e->ElementAt(x, y) != nullptr)
            return true;
    return false;
}

namespace {

// A list of elements to walk while the handlers it calls may change the gump's own list, taken
// from lists kept from call to call: a press, a release and a pointer move each made a new one
// (and a move two more). Lists in use at once (a handler walking while another walks) are
// separate. Main thread only.
class ElementList {
public:
    ElementList()
    {
        std::vector<std::vector<GumpItem*>>& spares = Spares();
        if (!spares.empty()) {
            items = std::move(spares.back());
            spares.pop_back();
        }
    }
    ~ElementList()
    {
        items.clear();
        Spares().push_back(std::move(items));
    }
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;

    std::vector<GumpItem*> items;

private:
    // Never destroyed: gumps may still take input while the program's statics go away.
    static std::vector<std::vector<GumpItem*>>& Spares()
    {
        static auto* spares = new std::vector<std::vector<GumpItem*>>;
        return *spares;
    }
};

// The shown top-level elements, in order.
void ShownTopLevel(GenericGump& gump, std::vector<GumpItem*>& out)
{
    out.reserve(gump.elements.size());
    for (auto& e : gump.elements)
        if (e->page == 0 || e->page == gump.currentPage)
            out.push_back(e.get());
}

} // namespace

void GenericGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    mouseDown = true;
    downX = x;
    downY = y;
    ElementList shown;
    ShownTopLevel(*this, shown.items);
    for (GumpItem* e : shown.items)
        if (GumpItem* hit = e->ElementAt(x, y); hit != nullptr && !hit->OnPress(x, y, *this))
            break;
    DeleteIfClosed();
}

void GenericGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    mouseDown = false;
    ElementList shown;
    ShownTopLevel(*this, shown.items);
    for (GumpItem* e : shown.items)
        if (GumpItem* hit = e->ElementAt(downX, downY); hit != nullptr && !hit->OnRelease(x, y, *this))
            break;
    SetCaptureGump(nullptr);
    DeleteIfClosed();
}

void GenericGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    if (!closable)
        return;
    SendGumpReply(0);
    delete this;
}

void GenericGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (!movable || !mouseDown || pressed != nullptr)
        return;
    MoveGumpBy(this, x - downX, y - downY, 1, nullptr, 1);
    SaveGumpPosition(static_cast<int32_t>(typeId), m_x, m_y);
}

void GenericGump::OnMouseOver(int32_t x, int32_t y)
{
    if (x == g_hoverX && y == g_hoverY)
        return;
    g_hoverX = x;
    g_hoverY = y;
    SetStandardCursor(0);
    // Every element's mark is clear between two moves: set for the hits here, read and cleared
    // again by the one walk below.
    ElementList shown, hits, others;
    ShownTopLevel(*this, shown.items);
    for (GumpItem* e : shown.items)
        if (GumpItem* hit = e->ElementAt(x, y)) {
            hit->hoverSeen = true;
            hits.items.push_back(hit);
        }
    // Only an element the pointer was over has a leave to hear: the others' hover stays clear.
    ForEachElement([&](GumpItem& e) {
        if (!e.hoverSeen && (e.hoverX != -1 || e.hoverY != -1))
            others.items.push_back(&e);
        e.hoverSeen = false;
    });
    for (GumpItem* hit : hits.items)
        hit->TrackHover(x, y);
    for (GumpItem* other : others.items)
        other->TrackHover(-1, -1);
}

void GenericGump::OnKeyDown(int32_t key)
{
    if (focused != nullptr)
        focused->OnKey(key, *this);
}

WString* GenericGump::GetTooltipText(WString& out, int32_t x, int32_t y)
{
    ElementList shown;
    ShownTopLevel(*this, shown.items);
    for (GumpItem* e : shown.items)
        if (GumpItem* hit = e->ElementAt(x, y); hit != nullptr && hit->tooltip != kNoGumpTooltip) {
            const WString* text = hit->tooltip != -1 ? GetGumpText(hit->tooltip) : nullptr;
            if (text != nullptr)
                out = *text;
            else
                out.AssignWide(u"");
            return &out;
        }
    return Gump::GetTooltipText(out, x, y);
}

// --- Packets

namespace {

size_t BlockBytes(const uint16_t* block) { return block != nullptr ? malloc_usable_size(const_cast<uint16_t*>(block)) : 0; }

// The bytes of the pictures of a gump's views and their parts.
size_t ChildPictureBytes(const Gump& gump)
{
    size_t bytes = 0;
    for (const Gump* child = gump.m_firstChild; child != nullptr; child = child->m_next) {
        for (int32_t i = 0; i < child->m_imageCount; ++i)
            bytes += BlockBytes(child->ImageBlock(i));
        bytes += ChildPictureBytes(*child);
    }
    return bytes;
}

// Makes room for the newest server gump within the bound: the others close, those open longest
// first, as a right click closes them. The newest is refused when it alone passes the bound.
void KeepServerGumpsWithinBudget(GenericGump* newest)
{
    std::vector<GenericGump*> open;
    size_t total = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (auto* generic = GumpCast<GenericGump>(g)) {
            open.push_back(generic);
            total += generic->PictureBytes();
        }
    if (total <= kServerGumpPictureBudget)
        return;
    std::sort(open.begin(), open.end(), [](const GenericGump* a, const GenericGump* b) { return a->arrival < b->arrival; });
    const size_t needed = newest->PictureBytes();
    if (needed > kServerGumpPictureBudget) {
        ReportMessage("server gump %u of type %u needs %zu bytes of pictures, more than the %zu allowed; not opened",
                      newest->serial, newest->typeId, needed, kServerGumpPictureBudget);
        newest->SendGumpReply(0);
        delete newest;
        return;
    }
    for (GenericGump* old : open) {
        if (total <= kServerGumpPictureBudget)
            break;
        if (old == newest || !IsValidObject(old))
            continue;
        total -= old->PictureBytes();
        old->SendGumpReply(0);
        delete old;
    }
}

} // namespace

size_t GenericGump::PictureBytes() const
{
    const uint16_t* image = ImageBlock(0);
    size_t bytes = image != nullptr ? BlockBytes(image)
                                    : (2 + static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) * sizeof(uint16_t);
    for (int32_t i = 1; i < m_imageCount; ++i)
        bytes += BlockBytes(ImageBlock(i));
    return bytes + ChildPictureBytes(*this) + keptTextPixels * sizeof(uint16_t);
}

void HandleServerGump(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32(), type = r.U32();
    const int32_t x = static_cast<int32_t>(r.U32()), y = static_cast<int32_t>(r.U32());
    std::span<const uint8_t> layoutBytes = r.Bytes(r.U16());
    const uint16_t count = r.U16();
    std::vector<std::u16string> lines;
    for (uint16_t i = 0; i < count && r.ok(); ++i)
        lines.push_back(r.Utf16(r.U16()));
    if (!r.ok())
        return;
    std::string layout(layoutBytes.begin(), layoutBytes.end());
    auto* gump = new GenericGump(std::clamp(x, -kLimit, kLimit), std::clamp(y, -kLimit, kLimit), layout, lines, serial, type);
    static uint64_t arrivals = 0;
    gump->arrival = ++arrivals;
    KeepServerGumpsWithinBudget(gump);
}

size_t OpenServerGumpPictureBytes()
{
    size_t bytes = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        if (const auto* generic = GumpCast<GenericGump>(g))
            bytes += generic->PictureBytes();
    return bytes;
}

void CloseGenericGumpsById(uint32_t typeId)
{
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g);) {
        Gump* next = g->m_next;
        if (auto* generic = GumpCast<GenericGump>(g))
            generic->CloseGenericGump(typeId);
        g = next;
    }
}

void HandleCloseGenericGumps(std::span<const uint8_t> body)
{
    if (body.size() < 4)
        return;
    CloseGenericGumpsById(uint32_t{body[0]} << 24 | uint32_t{body[1]} << 16 | uint32_t{body[2]} << 8 | body[3]);
}

void RegisterServerGumpHandlers()
{
    SetPacketHandler(PacketId::ServerGump, HandleServerGump);
    SetGeneralInfoHandler(GeneralInfoCommand::CloseGenericGumps, HandleCloseGenericGumps);
}

void ResetGenericGumpHover() { g_hoverX = g_hoverY = -1; }
