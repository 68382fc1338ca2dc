/*
 * Turns damage packets into short-lived gumps that place themselves. Both packet readers end in
 * ShowNumber, and the constructor draws the digits once into the gump's image, attaches the gump
 * and links it in front of g_newest. From then on Move works out the position from the time
 * passed, TakeBasePoint reads the mobile's place again and Draw only copies the finished image.
 * The destructor unlinks the gump, so the list never keeps a deleted number.
 */
#include "gumps/interaction/DamageNumbers.h"

#include "core/Memory.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "gumps/interaction/BodyReader.h"
#include "net/Packet.h"
#include "platform/Platform.h"
#include "ui/GumpBlit.h"
#include "ui/GumpManager.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>

namespace {

DamageNumbersGump* g_newest = nullptr;

constexpr uint16_t kPlayerDamageHue = 52;
constexpr uint16_t kOtherDamageHue = 33;

void ShowNumber(uint32_t serial, int32_t amount)
{
    if (amount == 0)
        return;
    bool player = ThePlayer != nullptr && IsValidObject(ThePlayer) && ThePlayer->Serial() == serial;
    // The pointer is not kept here: the constructor attaches the gump and enters it in the list.
    new DamageNumbersGump(serial, amount, player ? kPlayerDamageHue : kOtherDamageHue);
}

} // namespace

DamageNumbersGump::DamageNumbersGump(uint32_t mobile, int32_t amount, uint16_t textHue)
    : serial(mobile), hue(textHue)
{
    m_debugName = "DamageNumbers Gump";
    startTime = lastMove = platform::GetTickCount();
    text = std::to_string(amount);
    int32_t w = 0, h = 0, baseline = 0;
    GetAsciiWrappedExtent(font, text.c_str(), 200, &w, &h, &baseline, 0);
    m_width = std::max(1, w);
    m_height = std::max(1, h);
    m_stride = m_width;
    if (uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height))) {
        ScreenRect clip{0, 0, m_width, m_height};
        DrawAsciiTextWrapped(0, 0, font, hue, text.c_str(), m_width, pixels, m_stride, clip, 0, 0, false);
    }
    AttachGump(this, nullptr);
    TakeBasePoint();
    // Sets m_y, which the comparison with the earlier number below needs.
    Move();

    older = g_newest;
    if (g_newest != nullptr)
        g_newest->newer = this;
    g_newest = this;
    // Starts behind the new gump and stops at the first number with the same serial, so only the
    // latest one counts.
    for (DamageNumbersGump* other = older; other != nullptr; other = other->older) {
        if (other->serial != serial)
            continue;
        // Screen rows grow downwards, so the new number is pushed below the earlier one. With the
        // earlier top at 100 and the new one at 90, the offset is 30 and the new top becomes 120.
        // An offset above 100 is dropped and the number stays at its own place.
        if (m_y < other->m_y + kDamageStackStep) {
            int32_t offset = other->m_y - m_y + kDamageStackStep;
            stackOffset = offset > kDamageStackLimit ? 0 : offset;
            TakeBasePoint();
            Move();
        }
        break;
    }
}

DamageNumbersGump::~DamageNumbersGump()
{
    if (g_newest == this)
        g_newest = older;
    if (older != nullptr)
        older->newer = newer;
    if (newer != nullptr)
        newer->older = older;
}

void DamageNumbersGump::TakeBasePoint()
{
    Item* object = FindObjectBySerial(serial);
    // When the object is gone the last base point stays, and the number goes on rising from there.
    if (object == nullptr)
        return;
    int32_t x = 10, y = 400;
    if (object->IsMobile()) {
        const WorldRect& r = object->m_screenRect;
        x = (r.left + r.right) / 2;
        y = r.top + static_cast<const Mobile*>(object)->m_frameOffset;
    }
    baseX = x - m_width / 2 - 10;
    baseY = y;
}

void DamageNumbersGump::Reanchor()
{
    TakeBasePoint();
    Move();
}

void DamageNumbersGump::Move()
{
    uint32_t now = platform::GetTickCount();
    int32_t x = baseX - ViewOffset.x + GameAreaPositionX;
    // At speed 1.2 this is 0.05 pixels per millisecond, or 5 pixels in 100 ms. Elapsed time drives
    // it, so extra calls from Reanchor do not speed up the rise, and the float keeps the fractions
    // of short ticks.
    risen += static_cast<float>(now - lastMove) * speed / 24.0f;
    lastMove = now;
    int32_t y = baseY + stackOffset + GameAreaPositionY - ViewOffset.y - static_cast<int32_t>(risen);
    int32_t gw = GetGameAreaWidth(), gh = GetGameAreaHeight();
    if (x + m_width > gw - 1)
        x = gw - m_width - 1;
    x = std::max(0, x);
    int32_t top = y - m_height;
    if (y > gh - 1)
        top = gh - m_height - 1;
    top = std::max(0, top);
    m_x = x;
    m_y = top;
}

void DamageNumbersGump::Draw(const ScreenRect& clip)
{
    uint32_t now = platform::GetTickCount();
    // Unsigned subtraction keeps the age right when the tick count wraps around.
    if (now - startTime > kDamageLifeMs || m_visible == 0)
        return;
    if (now - startTime > kDamageFadeMs)
        faded = true;
    const uint16_t* block = ImageBlock(0);
    BlitGumpPixels(GumpBlockPixels(block), m_stride, GumpBlockWidth(block), GumpBlockHeight(block), m_x, m_y, clip,
                   faded ? GumpBlit::HalfBlend : GumpBlit::SkipZero);
}

void ShowDamageNumber(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint32_t serial = r.U32();
    int32_t amount = r.U16();
    // The reads are checked once, after the last field, so a packet that is too short shows
    // nothing.
    if (r.ok())
        ShowNumber(serial, amount);
}

void HandleDamageSubcommand(std::span<const uint8_t> body)
{
    SubcommandReader r(body);
    r.U8();
    uint32_t serial = r.U32();
    int32_t amount = r.U8();
    if (r.ok())
        ShowNumber(serial, amount);
}

void UpdateDamageNumbers()
{
    for (DamageNumbersGump* n = g_newest; n != nullptr; n = n->older)
        n->Reanchor();
}

DamageNumbersGump* NewestDamageNumber() { return g_newest; }
