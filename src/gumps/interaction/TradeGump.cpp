/*
 * Runs the window of a player-to-player trade from the packets that arrive. HandleSecureTrade
 * opens a TradeGump for a partner's mobile, and later packets reach it again through FindTradeOf,
 * by the serial of either trade container. The constructor copies the art, writes both names into
 * it and attaches two panes and two toggle boxes as children. The player's clicks only send
 * requests, and the accept boxes take their lasting state from SetAccepted. The partner's mobile
 * points back at the window, so the destructor has to undo that link.
 */
#include "gumps/interaction/TradeGump.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/WordFilters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/KeptArt.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>

namespace {

constexpr int32_t kTradeArt = 2150;
constexpr int32_t kPaneArt = 82;
constexpr int32_t kNameFont = 1;

// A pane showing the trade container's art: a container view that exists only while its
// container does.
// A picture the art is copied over whole is made uncleared.
BlockPixels FillFor(const Gump& gump, const KeptArt& art)
{
    // All three sizes must match. A smaller art or a wider stride leaves pixels the copy does not
    // write, and those must start as 0, the value HitTest takes for see-through.
    const bool whole = art.width == gump.m_width && art.width == gump.m_stride && art.height == gump.m_height;
    return whole ? BlockPixels::DrawnOver : BlockPixels::Cleared;
}

Gump* MakePane(Gump* trade, uint32_t serial, int32_t x, int32_t y)
{
    Item* container = FindObjectBySerial(serial);
    // Without its container there is no pane. The pointer then stays null, and OnRightButtonUp and
    // OnChildChanged both test ownPane for that.
    if (container == nullptr || !container->IsContainer())
        return nullptr;
    auto* pane = new Gump(x, y, nullptr, container, 1, 0, 0);
    int32_t w = 0, h = 0;
    GetGumpSize(kPaneArt, &w, &h);
    // The sizes start at 0, so the pane still gets a picture of 1 by 1 when no art size comes
    // back.
    pane->m_width = std::max(1, w);
    pane->m_height = std::max(1, h);
    pane->m_stride = pane->m_width;
    const KeptArt& art = KeptDecodedArt(kPaneArt);
    uint16_t* pixels = GumpBlockPixels(pane->EnsureImageBlock(0, pane->m_width, pane->m_height, FillFor(*pane, art)));
    if (pixels != nullptr)
        CopyPixelRows(std::min(pane->m_height, art.height), std::min(pane->m_width, art.width), pixels,
                      art.pixels.data(), pane->m_stride, art.width);
    AttachGump(pane, trade);
    return pane;
}

void SendTrade(uint8_t action, uint32_t a, uint32_t b) { SendPacket(BuildTradeCommand(action, a, b, 0)); }

} // namespace

TradeGump::TradeGump(Mobile* partner, uint32_t own, uint32_t theirs, std::string name)
    : ownContainer(own), partnerContainer(theirs), partnerName(std::move(name))
{
    m_debugName = "trade gump";
    SetOwner(partner);
    // This is the link the destructor clears, so the mobile is not left pointing at a deleted
    // window.
    if (partner != nullptr)
        partner->m_tradeGump = this;
    int32_t w = 0, h = 0;
    GetGumpSize(kTradeArt, &w, &h);
    m_width = std::max(1, w);
    m_height = std::max(1, h);
    m_stride = m_width;
    const KeptArt& art = KeptDecodedArt(kTradeArt);
    uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, m_width, m_height, FillFor(*this, art)));
    if (pixels != nullptr) {
        CopyPixelRows(std::min(m_height, art.height), std::min(m_width, art.width), pixels, art.pixels.data(), m_stride,
                      art.width);
        ScreenRect clip{0, 0, m_width, m_height};
        int32_t tw = 0, th = 0, baseline = 0;
        const std::string& own = GetCharacterName();
        GetAsciiTextExtent(kNameFont, own.c_str(), &tw, &th, &baseline);
        DrawAsciiText(84, 40 + baseline, kNameFont, 902, own.c_str(), pixels, m_stride, clip);
        GetAsciiTextExtent(kNameFont, partnerName.c_str(), &tw, &th, &baseline);
        // The partner's name is right-aligned to end at x 260: a name 50 pixels wide starts at
        // 210. The player's own name starts at a fixed 84.
        DrawAsciiText(260 - tw, 170 + baseline, kNameFont, 902, partnerName.c_str(), pixels, m_stride, clip);
    }
    ownPane = MakePane(this, ownContainer, 46, 88);
    partnerPane = MakePane(this, partnerContainer, 192, 71);
    ownBox = new ToggleControlGump(52, 29, 2151, 2153, 1, 0, "", 0, 2151, 2153);
    ownBox->overOffArt = 2152;
    ownBox->overOnArt = 2154;
    AttachGump(ownBox, this);
    partnerBox = new ToggleControlGump(266, 160, 2151, 2153, 1, 0, "", 0, 2151, 2153);
    partnerBox->overOffArt = 2152;
    partnerBox->overOnArt = 2154;
    // The player does not work this box. Its state comes from SetAccepted, and OnChildChanged
    // ignores it.
    partnerBox->disabled = 1;
    AttachGump(partnerBox, this);
}

TradeGump::~TradeGump()
{
    if (m_owner != nullptr && IsValidObject(m_owner) && m_owner->IsMobile()) {
        auto* partner = static_cast<Mobile*>(m_owner);
        // A later trade window with the same partner may have put itself here, and its link must
        // stay.
        if (partner->m_tradeGump == this)
            partner->m_tradeGump = nullptr;
    }
}

bool TradeGump::HitTest(int32_t x, int32_t y)
{
    const uint16_t* block = ImageBlock(0);
    if (x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    // The bounds are tested first because the index is trusted here. A pixel of 0 is a hole in the
    // art, so a click there misses the window.
    return GumpBlockPixels(block)[y * m_stride + x] != 0;
}

void TradeGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // While the player's container exists, the window only asks and stays open. It goes when
    // action 1 arrives in HandleSecureTrade. Without the pane or the container it closes at once.
    if (ownPane != nullptr && IsValidObject(ownPane) && FindObjectBySerial(ownContainer) != nullptr) {
        SendTrade(1, ownContainer, 0);
        return;
    }
    delete this;
}

void TradeGump::OnMouseOver(int32_t, int32_t) { SetStandardCursor(0); }

void TradeGump::OnChildChanged(Gump* child)
{
    if (child != ownBox || ownBox == nullptr)
        return;
    // A request names the player's container, so none is sent without a connection or once that
    // container is gone.
    if (GetMainConnection() == nullptr || ownPane == nullptr || FindObjectBySerial(ownContainer) == nullptr)
        return;
    // The box shows only what the server confirmed: ask, then put it back.
    const bool wanted = ownBox->isOn != 0;
    SendTrade(2, ownContainer, wanted ? 1 : 0);
    ownBox->isOn = wanted ? 0 : 1;
    RedrawToggle(ownBox);
}

void TradeGump::SetAccepted(bool own, bool partner)
{
    ownBox->isOn = own ? 1 : 0;
    partnerBox->isOn = partner ? 1 : 0;
    RedrawToggle(ownBox);
    RedrawToggle(partnerBox);
}

TradeGump* FindTradeOf(uint32_t container)
{
    // Only top-level windows are walked. HoldsContainer refuses serial 0, so a packet with a zero
    // serial finds no trade.
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
        if (auto* trade = GumpCast<TradeGump>(g); trade != nullptr && trade->HoldsContainer(container))
            return trade;
    return nullptr;
}

void HandleSecureTrade(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t action = r.U8();
    // The three numbers change meaning with the action. To open, they are the partner, the
    // player's container and the partner's container. To close, the first is a container. For the
    // boxes, they are a container and the two accept states.
    const uint32_t first = r.U32(), second = r.U32(), third = r.U32();
    if (!r.ok())
        return;
    if (action == 0) {
        std::string name;
        // The name is optional. One that runs past the packet is left empty, and the window still
        // opens.
        if (r.U8() != 0) {
            std::string_view field = r.FixedText(30);
            if (r.ok())
                name = std::string(field);
        }
        Item* partner = FindObjectBySerial(first);
        if (partner == nullptr || !partner->IsMobile())
            return;
        // The refusal names the player's own container, as a right click does, and no window is
        // made.
        if (IsOnIgnoreList(first)) {
            SendPacket(BuildTradeCommand(1, second, 0, 0));
            return;
        }
        AttachGump(new TradeGump(static_cast<Mobile*>(partner), second, third, std::move(name)), nullptr);
    } else if (action == 1) {
        if (TradeGump* trade = FindTradeOf(first))
            delete trade;
    } else if (action == 2) {
        if (TradeGump* trade = FindTradeOf(first))
            trade->SetAccepted(second != 0, third != 0);
    }
}
