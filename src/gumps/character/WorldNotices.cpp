// What the character and inventory windows hear of the world: vitals, attackers, the player's
// status and login, refilled containers, deleted targets and the map's look; and the container
// packet (0x24), whose state is the windows it opens.
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ObjectProperties.h"
#include "gumps/character/ContainerGump.h"
#include "gumps/character/PaperdollGump.h"
#include "gumps/character/PartyGump.h"
#include "gumps/character/ProfileGump.h"
#include "gumps/character/SkillGump.h"
#include "gumps/character/StatusGump.h"
#include "gumps/character/Spells.h"

#include "core/CharacterData.h"
#include "core/Memory.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "net/Packet.h"
#include "world/ObjectUse.h"
#include "ui/Desktop.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObservers.h"

#include <vector>

namespace {

constexpr uint32_t kAllSerials = 0xFFFFFFFFu;
constexpr int32_t kHits = 1;

class CharacterWorldNotices final : public ItemObserver, public MobileObserver, public SceneObserver {
public:
    void OnContainerRefilled(ContainerItem& container) override { RedrawContainerWindow(&container); }
    void OnContainerChanged(ContainerItem& container, Item& item, bool added) override
    {
        if (added)
            ForEachContainerGump(&container, [](ContainerGump* window, Item* placed) { window->PlaceItem(placed); }, &item);
        else
            ForEachContainerGump(&container, [](ContainerGump* window, Item* gone) { window->ItemRemoved(gone); }, &item);
    }
    void OnObjectDeleting(Item& item) override
    {
        if (item.Serial() != GetLastTarget().serial)
            return;
        for (int32_t kind = 1; kind <= 3; ++kind)
            CloseTargetGumpByKind(kind);
    }

    void OnVitalsChanged(Mobile& mobile, int32_t kinds) override
    {
        if (kinds & kHits)
            SetTargetBarHits(mobile.Serial(), mobile.m_hits, mobile.m_maxHits);
        RefreshStatusVitals(&mobile, kinds);
    }
    void OnAttacking(Mobile& attacker) override { OpenAttackerGump(&attacker); }
    // Status gumps keep the serial of a mobile that goes and show it empty until it comes back.
    void OnMobileGoing(Mobile& mobile) override
    {
        if (!AnyStatusWindowOpen())
            return;
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (auto* status = GumpCast<StatusGump>(g); status != nullptr && status->m_owner == &mobile) {
                status->m_owner = nullptr;
                status->pendingRefresh = 1;
            }
    }
    void OnMobileHidden(Mobile& mobile) override
    {
        std::vector<Gump*> owned;
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next)
            if (g->m_owner == &mobile)
                owned.push_back(g);
        for (Gump* g : owned)
            if (IsValidObject(g))
                delete g;
    }
    // A mobile record (0x78) for a mobile a status window shows asks for its status again; the
    // mobile's other gumps (its overhead texts among them) ask for nothing.
    void OnMobileIncoming(Mobile& mobile) override
    {
        if (!AnyStatusWindowOpen())
            return;
        const uint32_t serial = mobile.Serial();
        for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = g->m_next) {
            auto* status = GumpCast<StatusGump>(g);
            if (status != nullptr &&
                (status->m_owner == &mobile || (status->m_owner == nullptr && status->m_ownerSerial == serial))) {
                SendPacket(BuildStatusRequest(4, serial));
                return;
            }
        }
    }
    void OnEquipmentChanged(Mobile& mobile) override { InvalidatePaperdoll(&mobile); }
    void OnPlayerStatusChanged() override { RefreshPlayerStatus(); }
    // The skills window opens only when asked for after the login's own requests.
    void OnLoginConfirmed() override
    {
        SetSkillsRequested(0);
        ResetPropertyRequests();
        // The character is known now: its skill groups.
        LoadSkillGroups();
    }

    void OnMapLookChanged(bool force) override { RebuildRadar(force); }
};

bool IsPlayerSerial(uint32_t serial) { return IsValidObject(ThePlayer) && serial == ThePlayer->Serial(); }

} // namespace

void HandleOpenContainer(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t gumpId = r.U16();
    if (!r.ok())
        return;
    if (serial == kAllSerials) {
        OpenGump(nullptr, gumpId, nullptr, false, false);
        return;
    }
    if (gumpId == 5010 || gumpId == 5011) {
        if (serial == 1)
            OpenGump(nullptr, gumpId, nullptr, false, false);
        else if (serial == 0)
            CloseRadar();
        return;
    }
    Item* owner = IsPlayerSerial(serial) ? ThePlayer : FindObjectBySerial(serial);
    if (owner == nullptr)
        return;
    switch (gumpId) {
    case 10:
    case 48:
    case 500:
    case 501:
        OpenGump(owner, gumpId, nullptr, false, false);
        break;
    case 0xFFFF:
        if (owner->IsContainer())
            OpenSpellbookGump(static_cast<ContainerItem*>(owner));
        break;
    default:
        // A container the desktop reopened takes the place and state it was saved with. Art ids
        // the factory does not know as containers still open a container window.
        if (owner->IsContainer()) {
            Gump* window = FindGumpKind(gumpId) != nullptr
                               ? OpenGump(owner, gumpId, nullptr, true, false)
                               : OpenContainerWindow(GumpOpenRequest{owner, gumpId, nullptr, true, false});
            ApplySavedContainerLayout(serial, window, nullptr);
        }
        break;
    }
}

// The contents packet filled the container: every child is kept inside the layout (the items
// came without a notice each) and the window redraws once.
void RedrawContainerWindow(ContainerItem* container)
{
    if (container == nullptr)
        return;
    ForEachContainerGump(
        container,
        [](ContainerGump* window, Item*) {
            auto* owner = static_cast<ContainerItem*>(window->m_owner);
            for (Item* child = owner->m_firstChild; child != nullptr; child = static_cast<Item*>(child->m_placedNext))
                window->PlaceItem(child);
            window->DrawWhole();
        },
        nullptr);
}

void RegisterCharacterPacketHandlers()
{
    SetPacketHandler(PacketId::OpenContainer, HandleOpenContainer);
    SetPacketHandler(PacketId::OpenPaperdoll, HandleOpenPaperdoll);
    RegisterStatusPacketHandlers();
    RegisterPartyPacketHandlers();
    RegisterSpellPacketHandlers();
    SetPacketHandler(PacketId::QuestPointer, HandleQuestPointer);
    SetPacketHandler(PacketId::HuePicker, HandleHuePicker);
    SetPacketHandler(PacketId::Skills, HandleSkills);
    SetPacketHandler(PacketId::ProfileReply, HandleProfileReply);
    RegisterObjectPropertyHandlers();
}

void RegisterCharacterWorldNotices()
{
    static CharacterWorldNotices notices;
    AddItemObserverOf(&notices);
    AddMobileObserverOf(&notices);
    AddSceneObserverOf(&notices);
}
