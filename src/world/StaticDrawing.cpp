// Statics and items on screen: their rectangles, hues and the span each draw mode uses.
#include "world/WorldObject.h"

#include "core/Config.h"
#include "graphics/ArtImages.h"
#include "graphics/Hues.h"
#include "graphics/LandRaster.h"
#include "world/TransparencyCircle.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/SceneGridLocal.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/HouseDesignState.h"

namespace {

// The art drawn in place of censored flesh.
constexpr int32_t kCensoredFleshArt = 24871;
// The hue of hidden objects and of objects out of update range.
constexpr int32_t kGhostHue = 995;
// The hue row of a highlighted object.
constexpr int32_t kHighlightHueRow = 53;
// Drawn hues above this are markers, not colours.
constexpr int32_t kHighestDrawnHue = 60000;

constexpr uint32_t kFlagTranslucent = 0x8;
constexpr uint32_t kFlagHidden = 0x10000;
constexpr uint32_t kFlagFoliage = 0x20000;
constexpr uint32_t kFlagPartialHue = 0x40000;

SpanCallback SpanForMode(uint32_t mode)
{
    switch (mode) {
    case 2: case 0x20002: return SpanHueOpaque;
    case 8: case 0x40008: return SpanBlendHalfOpaque;
    case 10: return SpanHueBlend75Opaque;
    case 16: return SpanCensorBlood;
    case 32: return nullptr;
    case 0x20008: case 0x60008: return SpanBlend25;
    case 0x40002: case 0x60002: return SpanHueGreyOpaque;
    case 0x4000A: return SpanHueGreyBlend75Opaque;
    default: return SpanCopy;
    }
}

bool Inside(const ScreenRect& r, const ScreenRect& clip)
{
    return r.left >= clip.left && r.top >= clip.top && r.right <= clip.right && r.bottom <= clip.bottom;
}

} // namespace

ArtRecord StaticObject::GetDrawnImage() const
{
    if (IsItem() && GetConfigSettings().censorFlesh && Item::IsCensoredFleshGraphic(m_graphic + m_graphicOffset))
        return ::GetArtImage(kCensoredFleshArt);
    return GetArtImage();
}

void StaticObject::ComputeScreenRect()
{
    ArtRecord image = GetDrawnImage();
    int32_t w = 0, h = 0;
    if (image.bytes && GetArtRecordSize(image, w, h)) {
        bool pile = IsPile();
        int32_t width = pile ? w + 5 : w;
        m_screenRect.bottom = m_rowKey * 22 - m_z * 4 + 43;
        m_screenRect.top = m_screenRect.bottom - h - (pile ? 5 : 0);
        m_screenRect.left = m_columnKey * 22 - width / 2;
        m_screenRect.right = m_screenRect.left + width;
        return;
    }
    m_screenRect.top = m_rowKey * 22 - m_z * 4;
    m_screenRect.bottom = m_screenRect.top + 44;
    m_screenRect.left = m_columnKey * 22;
    m_screenRect.right = m_screenRect.left + 44;
}

void StaticObject::Draw(const DrawContext& context)
{
    // Mobiles and corpses draw animation frames, not art images.
    if (IsMobile() || IsCorpse())
        return;
    const scene::DrawSettings& settings = scene::Drawing;
    int32_t designHue = GetHouseDesignHue(*this);
    int32_t hue = designHue >= 0 ? designHue : NormalizeHue(m_drawnHue);
    if (IsInvisibleGraphic(m_graphic) && !ShowInvisibleGraphics)
        return;
    bool hidden = IsItem() ? (static_cast<const Item*>(this)->m_serverFlags & 0x80) != 0 : settings.playerDeadBody;
    uint32_t flags = GetTileFlags() | context.addedTileFlags;
    if (flags & kFlagHidden)
        return;
    int32_t x = m_screenRect.left - ViewOffset.x, y = m_screenRect.top - ViewOffset.y;
    ArtRecord image = GetDrawnImage();
    int32_t width = 0, height = 0;
    if (image.bytes == nullptr || !GetArtRecordSize(image, width, height)) {
        if (hidden)
            DrawLandTileGrey(0, x, y, context.clip);
        else
            DrawLandTile(0, x, y, context.clip);
        return;
    }

    if (hue > kHighestDrawnHue)
        return;
    if ((settings.colorOutOfRange && !IsInUpdateRange()) || hidden)
        hue = kGhostHue;
    bool highlighted = IsWorldViewHovered(this);
    if (!highlighted && IsItem() && ThePlayer && ThePlayer->m_highlightSerial != 0)
        highlighted = ThePlayer->m_highlightSerial == static_cast<const Item*>(this)->Serial();
    // Hue rows come from server data: 14 bits, and a row past the table draws unhued.
    int32_t hueRow = highlighted ? kHighlightHueRow : ((hue - 1) & 0x3FFF);

    uint32_t mode = (hidden || designHue >= 0) ? 0 : flags & (kFlagPartialHue | kFlagFoliage | kFlagTranslucent);
    if ((hue != 0 || highlighted) && IsValidHueNumber(hueRow))
        mode += 2;
    if (hue == 0 && IsBloodGraphicId(m_graphic + m_graphicOffset)) {
        if (settings.omitBlood)
            mode = 32;
        else if (settings.censorBlood)
            mode = 16;
    }
    mode |= m_drawStyle;
    if (mode & 4)
        return;
    SpanCallback span = SpanForMode(mode);
    if (span == nullptr)
        return;
    CurrentHue = hueRow;

    ScreenRect onScreen{x, y, m_screenRect.right - ViewOffset.x, m_screenRect.bottom - ViewOffset.y};
    bool pile = IsPile();
    if (!IsPlayerInDesignHouse() && settings.useCircleTrans && span != SpanBlend25 &&
        IsUnderTransparencyCircle(this)) {
        DrawArtThroughTransparencyCircle(span, image, context.clip, x, y);
    } else if (!pile && Inside(onScreen, context.clip)) {
        DrawArtImage(span, image, x, y);
    } else {
        DrawArtImageClipped(span, image, context.clip, x, y);
    }
    if (pile)
        DrawArtImageClipped(span, image, context.clip, x + 5, y + 5);
}

void HouseDesignMarker::Draw(const DrawContext& context)
{
    // Blended through the draw's own flags rather than by writing the shared tiledata record, so
    // other objects with the same art, and every way out of the draw, keep the record as it is.
    DrawContext blended = context;
    blended.addedTileFlags |= kFlagTranslucent;
    StaticObject::Draw(blended);
}

void MultiPreviewStatic::Draw(const DrawContext& context)
{
    // The ghost of a house being placed shows what it would cover.
    DrawContext ghost = context;
    ghost.addedTileFlags |= kFlagTranslucent;
    StaticObject::Draw(ghost);
}
