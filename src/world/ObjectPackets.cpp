// Received packets that bring the player into the world and keep its objects and mobiles
// current: the login confirmation, items and mobiles appearing, moving and leaving, light,
// server changes and group notices.
#include "world/WorldPackets.h"

#include "core/Config.h"
#include "core/Language.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "graphics/BackBuffer.h"
#include "world/Weather.h"
#include "core/Session.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "net/Socket.h"
#include "core/CharacterData.h"
#include "world/ObjectUse.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldListsLocal.h"
#include "world/WorldObserversLocal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kAllSerials = 0xFFFFFFFFu;
constexpr int32_t kMountLayer = 25;
constexpr int32_t kHighestLayer = 29;

bool IsPlayerSerial(uint32_t serial)
{
    const PlayerMobile* player = ThePlayer;
    return player && serial == player->Serial();
}

void SayOver(WorldObject* object, const char* text) { object->AddOverheadText(text, 0, 3, nullptr, 0); }

// The screen size the configured "640x480"-style text gives; 640 x 480 when it says nothing.
void ConfiguredScreenSize(uint32_t& width, uint32_t& height)
{
    const std::string text = GetOption(StringOpt::GamePlayWindowSize);
    width = 640;
    height = 480;
    char* end = nullptr;
    const unsigned long w = std::strtoul(text.c_str(), &end, 10);
    if (end == text.c_str() || (*end != 'x' && *end != 'X'))
        return;
    const char* rest = end + 1;
    const unsigned long h = std::strtoul(rest, &end, 10);
    if (end == rest || w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF)
        return;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
}

// The flags of a mobile record applied to the player (0x77 and 0x78 about the player's serial).
void ApplyPlayerFlags(uint8_t flags)
{
    PlayerMobile* player = ThePlayer;
    if (player == nullptr)
        return;
    const uint8_t old = player->m_serverFlags;
    const bool placed = player->m_placed != 0;
    if (placed)
        player->RemoveFromCellGrid();
    SetServerFlags(player, flags);
    if (placed)
        player->PlaceInCellGrid();
    if (old != flags)
        worldobservers::PlayerStatusChanged();
}

struct MobileRecord {
    uint32_t serial = 0;
    uint16_t body = 0;
    uint16_t x = 0, y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
    uint16_t hue = 0;
    uint8_t flags = 0;
    uint8_t notoriety = 0;
};

constexpr size_t kMobileRecordSize = 16;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Every mobile that moves or comes sends one: its fields are read from one bounds check. A
// record cut short leaves the reader failed (and the record empty).
MobileRecord ReadMobileRecord(PacketReader& r)
{
    MobileRecord m;
    const std::span<const uint8_t> bytes = r.Bytes(kMobileRecordSize);
    if (bytes.size() != kMobileRecordSize)
        return m;
    const uint8_t* p = bytes.data();
    m.serial = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    m.body = Be16(p + 4);
    m.x = Be16(p + 6);
    m.y = Be16(p + 8);
    m.z = static_cast<int8_t>(p[10]);
    m.direction = p[11];
    m.hue = Be16(p + 12);
    m.flags = p[14];
    m.notoriety = p[15];
    return m;
}

void MobileMoving(const MobileRecord& m)
{
    Item* object = FindObjectBySerial(m.serial);
    if (object == nullptr)
        return;
    if (object->IsMobile())
        static_cast<Mobile*>(object)->SetNotoriety(static_cast<int8_t>(m.notoriety));
    if (object->IsPlayer()) {
        ApplyPlayerFlags(m.flags);
        return;
    }
    object->m_placeable = 1;
    // Only an object that is in the world may enter the cell grid; the update below places it.
    if (object->m_removed == 0 && object->m_placed == 0)
        object->PlaceInCellGrid();
    UpdateHeldWorldObject(object, m.serial, m.body, 0, 0, m.x, m.y, m.z, m.direction, m.hue, m.flags);
}

// An equipment record's item: the one the world holds (existing), taken out of the world with its
// graphic kept, or a new one of the class its graphic asks for.
Item* EquipmentItem(Item* existing, uint32_t serial, uint16_t graphic, bool& created)
{
    created = false;
    if (existing != nullptr) {
        existing->RemoveFromWorld();
        return existing;
    }
    created = true;
    if (IsSpellbookGraphic(graphic))
        return new SpellbookItem(serial, graphic, 0, true);
    if (IsContainerGraphic(graphic))
        return new ContainerItem(serial, graphic, 0, true);
    return CreateItem(serial, graphic, 0);
}

// One item of a mobile record's equipment list, its presence bits taken off.
struct EquipmentRecord {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint16_t hue = 0;
};

// The next item of the equipment list; false at its end: a serial of 0, or where the packet ends.
bool ReadEquipmentRecord(PacketReader& r, EquipmentRecord& e)
{
    if (r.Remaining() < 4)
        return false;
    const uint32_t serial = r.U32();
    if (serial == 0)
        return false;
    const uint16_t graphic = r.U16();
    e.layer = r.U8();
    e.hue = (graphic & 0x8000) ? r.U16() : 0;
    if (!r.ok())
        return false;
    e.serial = serial & 0x7FFFFFFF;
    e.graphic = graphic & 0x7FFF;
    return true;
}

struct OutfitRecord {
    uint32_t serial;
    uint16_t graphic;
    uint16_t hue;
    uint8_t layer;
    WornItemKind kind;
};

// Whether every item the record's equipment would make can wait as a compact record on the
// mobile (world/Mobile.h) until something asks for it; the records read go to outfit. Only a
// mobile this record made qualifies, so the items, when made, go where the record would have put
// them in the world list; and only items that need nothing but their slot: a serial the world
// does not know, named once, on a layer of its own that is no mount or bank, and no light (a worn
// light joins the light list). A container or spellbook waits as well: it holds nothing until a
// record names it, which makes it. Anything else takes the usual path, the whole outfit with it.
// r is read from a copy.
bool OutfitWaitsAsRecords(PacketReader r, const Mobile* mobile, OutfitRecord (&outfit)[kMaxWornRecords],
                          int32_t& count)
{
    constexpr int32_t kBankLayer = 29;
    constexpr int32_t kVendorStockGraphic = 11000;
    count = 0;
    if (mobile->IsPlayer() || mobile->m_heldByWindow || mobile->HasWornRecords() || mobile->m_parent != nullptr ||
        mobile->m_graphic == kVendorStockGraphic)
        return false;
    uint32_t layers = 0;
    for (EquipmentRecord e; ReadEquipmentRecord(r, e);) {
        const auto [itemSerial, graphic, layer, hue] = e;
        if (layer > kHighestLayer)
            continue;
        if (count == kMaxWornRecords || layer == 0 || layer == kMountLayer || layer == kBankLayer ||
            (layers >> layer & 1u) != 0 || (itemSerial & kItemSerialBit) == 0)
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (outfit[i].serial == itemSerial)
                return false;
        // The item's class is chosen by the graphic as sent, its light by the graphic it keeps.
        const uint32_t flags = GetItemTiledata(graphic).flags;
        const int32_t kept = graphic & 0x3FFF;
        const bool light = kept == graphic ? IsLightSourceTile(kept, flags) : IsLightSourceGraphic(kept);
        if (light || worldlists::SerialKnown(itemSerial))
            return false;
        // The class EquipmentItem would make.
        const WornItemKind kind = IsSpellbookGraphic(graphic)       ? kWornSpellbook
                                  : (flags & kTileContainer) != 0 ? kWornContainer
                                                                  : kWornPlain;
        outfit[count++] = {itemSerial, graphic, NormalizeHue(hue), layer, kind};
        layers |= 1u << layer;
    }
    return true;
}

void MobileIncoming(PacketReader& r, bool extended)
{
    const MobileRecord m = ReadMobileRecord(r);
    if (extended)
        r.Skip(6);
    if (!r.ok())
        return;
    Item* object = FindObjectBySerial(m.serial);
    const bool known = object != nullptr;
    const bool aboutPlayer = IsPlayerSerial(m.serial);
    if (aboutPlayer) {
        ApplyPlayerFlags(m.flags);
    } else {
        // A mobile made here enters the cell grid once, dressed, below.
        object = UpdateHeldWorldObjectDressedLater(object, m.serial, m.body, 0, m.x, m.y, m.z, m.direction, m.hue,
                                                   m.flags);
        // A released object may leave an older one of the same serial behind.
        if (object == nullptr && known)
            object = FindObjectBySerial(m.serial);
    }
    Mobile* mobile = object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
    if (mobile != nullptr) {
        mobile->StopServerAnimation();
        mobile->RemoveFromCellGrid();
        mobile->SetNotoriety(static_cast<int8_t>(m.notoriety));
    }
    // The observers hear once of the whole outfit, after it is on: they only mark what shows
    // the mobile's equipment for redrawing.
    bool dressed = false;
    OutfitRecord outfit[kMaxWornRecords];
    int32_t kept = 0;
    const bool waits = mobile != nullptr && !known && OutfitWaitsAsRecords(r, mobile, outfit, kept);
    if (waits) {
        for (int32_t i = 0; i < kept; ++i)
            mobile->KeepWornRecord(outfit[i].serial, outfit[i].graphic, outfit[i].hue, outfit[i].layer, outfit[i].kind);
        dressed = kept != 0;
    }
    // Read above when they wait.
    for (EquipmentRecord e; !waits && ReadEquipmentRecord(r, e);) {
        const auto [itemSerial, graphic, layer, hue] = e;
        if (mobile == nullptr || layer > kHighestLayer)
            continue;
        // A record naming the mobile, the player or a holder of the mobile would make it wear itself.
        Item* existing = FindObjectBySerial(itemSerial);
        if (existing != nullptr && (existing == mobile || existing->IsPlayer() || IsInsideContainer(mobile, existing)))
            continue;
        bool created = false;
        Item* item = EquipmentItem(existing, itemSerial, graphic, created);
        item->m_hue = NormalizeHue(hue);
        // A new item's constructor set its graphic with no hue: only a hue changes what it draws.
        if (!created || item->m_hue != 0)
            item->SetGraphic(item->m_graphic);
        if (EquipOnLayer(item, mobile, layer, false))
            dressed = true;
        else if (created)
            item->Release();
    }
    if (dressed)
        worldobservers::EquipmentChanged(*mobile);
    if (mobile != nullptr) {
        mobile->m_placeable = 1;
        if (mobile->m_removed == 0)
            mobile->PlaceInCellGrid();
        // A mount whose rider no longer wears it stands in the world again.
        if (mobile->m_parent != nullptr && mobile->GetLayerItem(kMountLayer) == nullptr) {
            if (mobile->m_parent->IsMobile())
                static_cast<Mobile*>(static_cast<Item*>(mobile->m_parent))->m_mounted = 0;
            mobile->RemoveFromWorld();
            mobile->PlaceAt(PackXY(mobile->m_x, mobile->m_y), mobile->m_z);
        }
        worldobservers::MobileIncoming(*mobile);
    }
    if (PlayerMobile* player = ThePlayer; player && player->GetLayerItem(kMountLayer) == nullptr)
        player->m_mounted = 0;
    if (!known && (m.flags & 0x80) == 0 && m.body != 0 && !aboutPlayer &&
        GetOption(BoolOpt::ShowIncomingNames))
        SendPacket(BuildSingleClick(m.serial));
}

} // namespace

void HandleWorldItem(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint32_t serial = r.U32();
    uint16_t graphic = r.U16();
    const uint8_t increment = (graphic & 0x8000) ? r.U8() : 0;
    const uint16_t amount = (serial & 0x80000000u) ? r.U16() : 1;
    uint16_t x = r.U16();
    uint16_t y = r.U16();
    const uint8_t direction = (x & 0x8000) ? r.U8() : 0;
    const auto z = static_cast<int8_t>(r.U8());
    const uint16_t hue = (y & 0x8000) ? r.U16() : 0;
    const uint8_t flags = (y & 0x4000) ? r.U8() : 0;
    if (!r.ok())
        return;
    // The presence bits are not part of the values.
    serial &= 0x7FFFFFFF;
    graphic &= 0x7FFF;
    x &= 0x7FFF;
    y &= 0x3FFF;
    if (IsPlayerSerial(serial))
        return;
    UpdateWorldObject(serial, graphic, static_cast<int8_t>(increment), amount, x, y, z, direction, hue, flags);
}

void HandleLoginConfirm(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    r.Skip(4);
    const uint16_t body = r.U16();
    const uint16_t x = r.U16();
    const uint16_t y = r.U16();
    const auto z = static_cast<int16_t>(r.U16());
    const uint8_t direction = r.U8();
    const uint8_t mapValue = r.U8();
    if (!r.ok())
        return;
    const std::string title = GetCharacterName() + " (" + GetShardName() + ")";
    SetWindowTitle(title.c_str());
    SetLoginConfirmed(true);
    ConnectionRecord* record = GetCurrentConnectionRecord();
    char text[96];
    std::snprintf(text, sizeof text, "Login confirm on %s", record != nullptr ? record->name.c_str() : "");
    worldobservers::SystemText(55, 3, text);
    GameConnection* connection = record != nullptr ? record->connection : GetMainConnection();
    if (record != nullptr) {
        record->playerSerial = serial;
        record->playerX = static_cast<int16_t>(x);
        record->playerY = static_cast<int16_t>(y);
        record->playerZ = z;
    }
    if (connection != nullptr)
        connection->SetLoggedIn(true);
    if (connection == nullptr || connection != GetMainConnection())
        return;

    StoredPlayerSerial = serial;
    PlayerMobile* player = IsValidObject(ThePlayer) ? ThePlayer : CreatePlayerObject(serial);
    player->SetSerial(serial);
    for (int32_t i = 0; i < 3; ++i)
        player->m_unknown[i] = -1;
    SetFastMovement(false);
    // The drawn hue stays as it was; only the graphic follows "art.def".
    const uint16_t drawnHue = player->m_drawnHue;
    player->SetGraphic(body & 0x3FFF);
    player->m_drawnHue = drawnHue;
    player->m_running = 0;
    player->m_direction = direction;
    player->m_drawZ = z;
    player->PlaceAt(PackXY(x, y), z);
    SetMapPosition(x, y, z, mapValue);
    worldobservers::SystemText(0, 3, "Welcome to Velmora Online!");
    ClearBackBuffer();
    SetInGame(true);
    UpdateCeilingZ();

    SendPacket(BuildStatusRequest(5, serial));
    SendPacket(BuildClientVersion(ClientVersionString()));
    uint32_t width = 0, height = 0;
    ConfiguredScreenSize(width, height);
    SendPacket(BuildScreenSizeInfo(width, height));
    SendPacket(BuildLanguageInfo(std::string(GetLanguageCode()).substr(0, 3)));
    SendPacket(BuildMapFileMaskInfo(GetMapFileMask()));
    worldobservers::LoginConfirmed();
}

void HandleDeleteObject(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    if (!r.ok())
        return;
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr)
        return;
    // The object has mostly been out of the cache since it came; its release goes through all of it.
    PrefetchObject(object, sizeof(Item));
    if (object->IsPlayer())
        return;
    const bool mobile = object->IsMobile();
    if (mobile)
        PrefetchObject(object, sizeof(Mobile));
    if (mobile && IsInDeathTable(0, serial | 0x80000000u))
        return;
    if (DraggedItem.serial == serial) {
        PickUpPending = false;
        WorldDragging = 0;
    }
    // The target bars of the object close; its texts are kept for its return.
    worldobservers::ObjectDeleting(*object);
    // The object may hold others (a container, a mobile's layers): Release takes them along.
    object->Release();
}

void UpdatePlayer(uint32_t serial, uint16_t body, uint8_t, uint16_t hue, uint8_t flags, uint16_t x, uint16_t y,
                  uint16_t mapValue, uint8_t direction, int8_t z)
{
    PlayerMobile* player = ThePlayer;
    if (player == nullptr || serial != player->Serial())
        return;
    // The server moved the player as a walk would: the bank box is out of reach the same way.
    CloseBankWindow();
    SetMapPosition(x, y, z, mapValue);
    const bool inWorld = player->m_removed == 0;
    if (inWorld)
        player->RemoveFromCellGrid();
    player->m_x = static_cast<int16_t>(x);
    player->m_y = static_cast<int16_t>(y);
    player->m_z = z;
    player->m_hue = NormalizeHue(hue);
    player->SetGraphic(body & 0x3FFF);
    player->m_direction = direction;
    player->m_drawZ = player->StepDrawZ();
    if (inWorld)
        player->PlaceInCellGrid();
    else
        player->PlaceAt(PackXY(x, y), z);
    const uint8_t old = player->m_serverFlags;
    SetServerFlags(player, flags);
    ResyncPlayerPosition(-1, -1, -1, -1);
    ResetWeather();
    if (old != flags)
        worldobservers::PlayerStatusChanged();
}

void HandlePlayerUpdate(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    // Only the player's own record changes anything: the others are not read on.
    if (const PlayerMobile* player = ThePlayer; player == nullptr || serial != player->Serial())
        return;
    const uint16_t body = r.U16();
    const uint8_t unused = r.U8();
    const uint16_t hue = r.U16();
    const uint8_t flags = r.U8();
    const uint16_t x = r.U16();
    const uint16_t y = r.U16();
    const uint16_t mapValue = r.U16();
    const uint8_t direction = r.U8();
    const auto z = static_cast<int8_t>(r.U8());
    if (!r.ok())
        return;
    UpdatePlayer(serial, body, unused, hue, flags, x, y, mapValue, direction, z);
}

void HandleMoveAccept(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t sequence = r.U8();
    const uint8_t notoriety = r.U8();
    if (!r.ok())
        return;
    if (IsValidObject(ThePlayer))
        ThePlayer->SetNotoriety(static_cast<int8_t>(notoriety));
    HandleWalkAck(sequence);
}

void HandleGroupNotice(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t first = r.U32();
    const uint32_t second = r.U32();
    if (!r.ok())
        return;
    if (first == 0 && (second == 0 || second == 1)) {
        if (IsValidObject(ThePlayer))
            SayOver(ThePlayer, second == 0 ? "Illegal group." : "Removed from group.");
    } else if (IsPlayerSerial(first)) {
        if (Item* other = FindObjectBySerial(second))
            SayOver(other, "Now grouped.");
    }
}

void HandleLightLevel(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t level = r.U8();
    if (!r.ok() || level == GlobalLightLevel)
        return;
    GlobalLightLevel = level;
    worldobservers::MapLookChanged();
    InvalidateWholeView();
}

void HandleServerChange(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    r.Skip(6);
    const uint8_t mapValue = r.U8();
    if (!r.ok())
        return;
    SetMapPosition(-1, -1, -1, mapValue);
    SetInGame(true);
}

void HandleMobileMoving(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const MobileRecord m = ReadMobileRecord(r);
    if (r.ok())
        MobileMoving(m);
}

void HandleMobileMovingEx(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const MobileRecord m = ReadMobileRecord(r);
    r.Skip(6);
    if (r.ok())
        MobileMoving(m);
}

void HandleMobileIncoming(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    MobileIncoming(r, false);
}

void HandleMobileIncomingEx(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    MobileIncoming(r, true);
}

void HandleCorpseEquipment(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    if (!r.ok())
        return;
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr || !object->IsCorpse())
        return;
    auto* corpse = static_cast<Corpse*>(object);
    constexpr int32_t kMaxRecords = 40;
    constexpr uint8_t kCorpseSlots = sizeof corpse->m_equipmentSerials / sizeof corpse->m_equipmentSerials[0];
    for (int32_t i = 0; i < kMaxRecords; ++i) {
        const uint8_t layer = r.U8();
        if (!r.ok() || layer == 0)
            break;
        const uint32_t item = r.U32();
        if (!r.ok())
            break;
        if (layer < kCorpseSlots)
            corpse->m_equipmentSerials[layer] = item;
    }
    InvalidateObjectRect(corpse);
}

void HandleMovePlayer(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t direction = r.U8();
    if (r.ok())
        ServerForcedStep(direction);
}

void HandleMarkMobile(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint8_t on = r.U8();
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (!r.ok() || record == nullptr)
        return;
    if (serial == kAllSerials) {
        for (const auto& [marked, value] : record->markedMobiles)
            if (Item* object = FindObjectBySerial(marked))
                InvalidateObjectRect(object);
        record->markedMobiles.clear();
        return;
    }
    Item* object = FindObjectBySerial(serial);
    if (object == nullptr)
        return;
    if (on != 0)
        record->markedMobiles[serial] = on;
    else
        record->markedMobiles.erase(serial);
    InvalidateObjectRect(object);
}

void RegisterWorldPacketHandlers()
{
    static constexpr struct {
        PacketId id;
        PacketHandler handler;
    } kHandlers[] = {
        {PacketId::WorldItem, HandleWorldItem},       {PacketId::LoginConfirm, HandleLoginConfirm},     {PacketId::DeleteObject, HandleDeleteObject},
        {PacketId::PlayerUpdate, HandlePlayerUpdate},    {PacketId::MoveAccept, HandleMoveAccept},       {PacketId::GroupNotice, HandleGroupNotice},
        {PacketId::LightLevel, HandleLightLevel},      {PacketId::ServerChange, HandleServerChange},     {PacketId::MobileMoving, HandleMobileMoving},
        {PacketId::MobileMovingEx, HandleMobileMovingEx},  {PacketId::MobileIncoming, HandleMobileIncoming},   {PacketId::MobileIncomingEx, HandleMobileIncomingEx},
        {PacketId::CorpseEquipment, HandleCorpseEquipment}, {PacketId::MovePlayer, HandleMovePlayer},       {PacketId::MarkMobile, HandleMarkMobile},
        {PacketId::MoveRejection, HandleMoveRejection},   {PacketId::PathfindRequest, HandlePathfindRequest},  {PacketId::ContainerItem, HandleContainerItem},
        {PacketId::ContainerContents, HandleContainerContents}, {PacketId::PickUpRejection, HandlePickUpRejection}, {PacketId::DropResult, HandleDropResult},
        {PacketId::DropAck, HandleDropAck},         {PacketId::EquipItem, HandleEquipItem},
        {PacketId::Swing, HandleSwing},           {PacketId::Death, HandleDeath},            {PacketId::Vitals, HandleVitals},
        {PacketId::Hits, HandleHits},            {PacketId::Mana, HandleMana},             {PacketId::Stamina, HandleStamina},
        {PacketId::Attacker, HandleAttacker},        {PacketId::WarMode, HandleWarMode},          {PacketId::DeathAnimation, HandleDeathAnimation},
        {PacketId::Follow, HandleFollow},          {PacketId::AttackOk, HandleAttackOk},
        {PacketId::VendorPrices, HandleVendorPrices},
        {PacketId::Season, HandleSeason},
    };
    for (const auto& entry : kHandlers)
        SetPacketHandler(entry.id, entry.handler);
    RegisterEditPatchHandlers();
}
