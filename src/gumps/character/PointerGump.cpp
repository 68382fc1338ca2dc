/*
 * Turns a quest packet into an arrow on screen and sends clicks on it back to the server.
 * HandleQuestPointer parses the packet and ShowPointerGump creates or retargets the gump held in
 * g_pointer, which the constructor sets and the destructor clears. Update then does the per-frame
 * work, projecting the tile, moving the gump and repainting image 0. Draw and HitTest just read
 * that image, so what can be clicked is what Update last painted.
 */
#include "gumps/character/PointerGump.h"

#include "gumps/character/CharacterGumps.h"

#include "core/Memory.h"
#include "core/ProgramState.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/ScreenRect.h"
#include "graphics/BackBuffer.h"
#include "graphics/Spans.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int32_t, 3> kPointerArtTable = {4500, 4500, 4500};
constexpr int32_t kWarningHue = 34;
// The counter is incremented before the comparison, so it must reach 11 to pass; ten plain updates
// lie between two warning ones.
constexpr int32_t kWarningEvery = 10;

PointerGump* g_pointer = nullptr;

} // namespace

int32_t PointerArtForAngle(int32_t base, int32_t angle256)
{
    // The mask wraps the angle, negatives included, before it is split into sectors 0 to 7. Sector
    // 7 takes the base art and the others follow it: with base 4500, angle 100 is sector 3 and
    // gives 4504, while angle 255 is sector 7 and gives 4500.
    int32_t d = (angle256 & 255) / 32;
    return d == 7 ? base : base + d + 1;
}

PointerGump* GetPointerGump() { return g_pointer; }

PointerGump::PointerGump(int32_t targetX, int32_t targetY, int32_t kind)
    : m_targetX(targetX), m_targetY(targetY), m_kind(kind)
{
    m_debugName = "pointer gump";
    // The art follows the direction; the image is hit-tested, not the art.
    m_artId = -1;
    int32_t w = 0, h = 0;
    GetGumpSize(BaseArt(), &w, &h);
    m_width = m_stride = w;
    m_height = h;
    // The image is sized once from the base art; Update later paints the direction arts into this
    // same block without resizing it.
    if (uint16_t* block = EnsureImageBlock(0, w, h); block != nullptr && w > 0 && h > 0)
        DrawGump(SpanCopy, BaseArt(), 0, 0, GumpBlockPixels(block), m_stride, h);
    m_shownArt = BaseArt();
    g_pointer = this;
}

PointerGump::~PointerGump()
{
    // Clears the global only if it still names this gump, so destroying an older arrow cannot drop
    // a newer one.
    if (g_pointer == this)
        g_pointer = nullptr;
}

int32_t PointerGump::BaseArt() const
{
    // The kind is clamped to the table's indexes, so an out-of-range kind picks the first or last
    // entry instead of reading outside it.
    return kPointerArtTable[static_cast<size_t>(std::clamp<int32_t>(m_kind, 0, kPointerArtTable.size() - 1))];
}

uint16_t PointerGump::Pixel(int32_t x, int32_t y) const
{
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return 0;
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x];
}

void PointerGump::Update()
{
    bool warning = false;
    if (++m_updateCounter > kWarningEvery) {
        m_updateCounter = 0;
        warning = true;
    }
    int32_t sx = 0, sy = 0;
    TileToScreen(m_targetX, m_targetY, GetSceneFacetWidth(), ViewOffset.x, ViewOffset.y, sx, sy);
    if (FindTopGumpOfKind(GumpKind::Map) != nullptr) {
        const int32_t left = GameAreaPositionX, top = GameAreaPositionY;
        // The game area's origin is added only while a map gump exists; without one the projected
        // point is used as it is, unclamped.
        sx += left;
        sy += top;
        sx = std::max(sx, left);
        sy = std::max(sy, top);
        // The right and bottom limits are applied last, so they win if the area is smaller than
        // the arrow.
        sx = std::min(sx, left + GetGameAreaWidth() - m_width);
        sy = std::min(sy, top + GetGameAreaHeight() - m_height);
    }
    MoveGumpBy(this, sx - m_x, sy - m_y, 1, nullptr, 0);

    // Without a player the direction is measured from the map centre.
    int32_t fromX = ThePlayer != nullptr ? ThePlayer->m_x : MapCenterX;
    int32_t fromY = ThePlayer != nullptr ? ThePlayer->m_y : MapCenterY;
    m_shownArt = PointerArtForAngle(BaseArt(), DirectionAngle256(fromX, fromY, m_targetX, m_targetY));
    uint16_t* block = ImageBlock(0);
    if (block == nullptr)
        return;
    if (warning) {
        // SpanHueOpaque is given no hue as an argument; the hue is set in this global before the
        // draw.
        CurrentHue = kWarningHue;
        DrawGump(SpanHueOpaque, m_shownArt, 0, 0, GumpBlockPixels(block), m_stride, GumpBlockHeight(block));
    } else {
        DrawGump(SpanCopy, m_shownArt, 0, 0, GumpBlockPixels(block), m_stride, GumpBlockHeight(block));
    }
}

void PointerGump::Draw(const ScreenRect& clip)
{
    if (m_visible == 0 || !IsInWorld())
        return;
    const uint16_t* block = ImageBlock(0);
    int32_t sx = 0, sy = 0;
    GumpToScreen(this, sx, sy);
    ScreenRect own{sx, sy, sx + GumpBlockWidth(block), sy + GumpBlockHeight(block)}, inner;
    if (block == nullptr || !ClipRect(own, clip, inner))
        return;
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), sx, sy, inner, GumpBlit::SkipZero);
}

// Pixels of value 0 are skipped by Draw and are no hit here either, so the gaps around the arrow
// do not take clicks.
bool PointerGump::HitTest(int32_t x, int32_t y) { return Pixel(x, y) != 0; }

void PointerGump::OnLeftButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    SendPointerArrowClick(0);
}

void PointerGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    SendPointerArrowClick(1);
}

// --- What the rest of the client reaches

void SendPointerArrowClick(int32_t button)
{
    SendPacket(BeginGeneralInfo(GeneralInfoCommand::PointerArrowClick).U8(static_cast<uint8_t>(button)).Finish());
}

Gump* ShowPointerGump(int32_t x, int32_t y, bool show)
{
    // An existing arrow is reused. Hiding it leaves its target alone, and m_kind keeps the value
    // from construction.
    if (g_pointer != nullptr && IsValidObject(g_pointer)) {
        if (show) {
            g_pointer->m_targetX = x;
            g_pointer->m_targetY = y;
            g_pointer->m_visible = 1;
        } else {
            g_pointer->m_visible = 0;
        }
        return g_pointer;
    }
    // A first call with show false still creates the gump, hidden, so the caller gets a pointer
    // either way.
    auto* pointer = new PointerGump(x, y, show ? 1 : 0);
    AttachGump(pointer, nullptr);
    pointer->m_visible = show ? 1 : 0;
    return pointer;
}

void HidePointerGump()
{
    if (g_pointer != nullptr && IsValidObject(g_pointer))
        g_pointer->m_visible = 0;
}

void HandleQuestPointer(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t active = r.U8();
    const uint16_t x = r.U16();
    const uint16_t y = r.U16();
    // The fields are checked together after reading, so a truncated packet changes nothing.
    if (!r.ok())
        return;
    ShowPointerGump(x, y, active != 0);
}
