/*
 * Turns a sign packet into a window whose picture is made once. The handler reads the texts, finds
 * the owner and attaches the gump; the constructor paints background and text into image block 0.
 * Drawing and hit testing then work from that block alone, so neither art nor text changes while
 * the sign is open.
 */
#include "gumps/interaction/SignGump.h"

#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/Packet.h"
#include "ui/DragGump.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/WorldLists.h"

#include <string>

SignGump::SignGump(int32_t x, int32_t y, int32_t backgroundArt, std::string_view text, WorldObject* owner)
{
    m_debugName = "sign gump";
    m_x = x;
    m_y = y;
    SetOwner(owner);
    m_artId = -1;
    int32_t w = 0, h = 0;
    GetGumpSize(backgroundArt, &w, &h);
    // Art without a size still gives a block of one pixel by one.
    m_width = std::max(1, w);
    m_height = std::max(1, h);
    m_stride = m_width;
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height));
    if (pixels == nullptr)
        return;
    DrawGump(SpanCopyOpaque, backgroundArt, 0, 0, pixels, m_stride, m_height);
    ScreenRect area{};
    GetLayoutRect(backgroundArt, area);
    std::string line(text);
    ScreenRect clip{0, 0, m_width, m_height};
    // The layout rectangle includes its right edge, hence the 1 added to the wrap width: left 20
    // and right 119 give 100 pixels.
    DrawAsciiTextWrapped(area.left, area.top, kSignFont, kSignHue, line.c_str(), area.right - area.left + 1, pixels,
                         m_stride, clip, 0, 0, false);
}

bool SignGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // Pixel value 0 counts as undrawn, so a click there misses the sign.
    return GumpBlockPixels(block)[y * m_stride + x] != 0;
}

void SignGump::OnRightButtonUp(int32_t, int32_t)
{
    // Capture is let go before the delete, or it would still point at the freed gump.
    SetCaptureGump(nullptr);
    delete this;
}

void HandleSignPacket(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint32_t serial = r.U32();
    int32_t art = r.U16();
    // The unused text must be read to reach the second length.
    r.Bytes(r.U16());
    size_t length = r.U16();
    std::span<const uint8_t> bytes = r.Bytes(length);
    if (!r.ok())
        return;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, text.find('\0'));
    WorldObject* owner = serial != 0 ? FindObjectBySerial(serial) : nullptr;
    // Without an owner there is nothing to compare, so each such packet opens another sign.
    if (owner != nullptr)
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (g->IsKind(GumpKind::Sign) && g->m_owner == owner)
                return;
    AttachGump(new SignGump(100, 100, art, text, owner), nullptr);
}
