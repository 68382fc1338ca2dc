// The received packets of status: the status packet 0x11 with the record every status gump of
// its serial shows, the status flags 0x16 and 0x17, the ignored 0x31; and the general-information
// sub-commands of the character windows (closing gumps of a kind, stat locks), of walking
// (walk keys, fast movement) and of the terrain (facet, difference lists).
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/FieldReader.h"
#include "gumps/character/StatusGump.h"
#include "gumps/character/StatusBarSlots.h"
#include "gumps/interaction/InteractionGumps.h"

#include "core/Memory.h"
#include "core/MulFiles.h"
#include "core/Options.h"
#include "core/Session.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "ui/GumpManager.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Stands in for the field that version 2 adds when a version 1 packet leaves it out.
constexpr uint16_t kStatCapDefault = 225;
constexpr uint8_t kMaxCountDefault = 5;

Mobile* MobileBySerial(uint32_t serial)
{
    Item* object = FindObjectBySerial(serial);
    return object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
}

// Also guards ThePlayer: code behind a true result may use the pointer without testing it again.
bool IsPlayerSerial(uint32_t serial) { return IsValidObject(ThePlayer) && ThePlayer->Serial() == serial; }

// The player's stats as reported: a change is told when the old value was known.
void ReportStatChanges(const StatusRecord& record)
{
    static const char* const kTexts[3] = {"Your strength has changed by %d.  It is now %d.",
                                          "Your dexterity has changed by %d.  It is now %d.",
                                          "Your intelligence has changed by %d.  It is now %d."};
    const int32_t values[3] = {record.strength, record.dexterity, record.intelligence};
    for (int32_t i = 0; i < 3; ++i) {
        // -1 marks a value not yet known, so the first report after that is stored without a
        // message. With 50 remembered and 52 received the text reads "changed by 2.  It is now
        // 52."
        const int32_t old = ThePlayer->m_rememberedStats[i];
        if (values[i] != old && old != -1 && GetOption(BoolOpt::StatReport)) {
            char text[96];
            std::snprintf(text, sizeof text, kTexts[i], values[i] - old, values[i]);
            ShowSystemMessage(368, 3, text);
        }
    }
    // Remembered even when the option is off, so switching it on later does not report changes
    // that came before.
    for (int32_t i = 0; i < 3; ++i)
        ThePlayer->m_rememberedStats[i] = values[i];
    ThePlayer->m_strength = record.strength;
}

// The entries of 0x16 and 0x17 into the mobile's status flags, each followed by the refresh.
void ApplyStatusFlags(Mobile* mobile, PacketReader& r)
{
    // The count is only the sender's claim; the loop also stops as soon as the reader runs out of
    // bytes.
    const uint16_t count = r.U16();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const uint16_t type = r.U16();
        const uint8_t value = r.U8();
        // Tested before the map is touched, so an entry cut off in the middle changes nothing,
        // while the whole entries before it stay applied.
        if (!r.ok())
            break;
        // Zero is stored as absence, never as an entry with value 0, so a plain contains() on the
        // map tells whether a flag is set.
        if (value != 0)
            mobile->m_statusFlags[type] = value;
        else
            mobile->m_statusFlags.erase(type);
        RefreshMobileStatusGumps(mobile, type);
    }
}

bool IsMainRecord(const ConnectionRecord* record)
{
    // A missing record, or one without a connection, counts as the main one. A false result
    // therefore proves that record is not null, and the handlers below rely on that when they
    // write to it.
    return record == nullptr || record->connection == nullptr || record->connection == GetMainConnection();
}

GumpKind CloseKind(uint32_t kind)
{
    static constexpr GumpKind kKinds[] = {GumpKind::Paperdoll, GumpKind::Status,  GumpKind::Text,
                                          GumpKind::Skill,     GumpKind::Spellbook, GumpKind::Options,
                                          GumpKind::Radar,     GumpKind::Profile, GumpKind::Party,
                                          GumpKind::ChatWindow, GumpKind::Shop,   GumpKind::Container};
    // Kinds are numbered from 1: 1 gives Paperdoll, 2 Status and 12 Container, while 0 and 13 give
    // None. The order of the table is the numbering of the packet, so entries must not be moved.
    return kind >= 1 && kind <= 12 ? kKinds[kind - 1] : GumpKind::None;
}

uint32_t GumpSerial(const Gump* g)
{
    // A profile is matched by the serial it stores itself, other gumps by their owner object. The
    // result 0 means no valid owner, so such a gump is not matched by a request that names a
    // serial.
    if (g->IsKind(GumpKind::Profile))
        return g->m_ownerSerial;
    if (g->m_owner != nullptr && IsValidObject(g->m_owner))
        return static_cast<const Item*>(g->m_owner)->Serial();
    return 0;
}

} // namespace

// Reads the whole packet before changing anything, then hands the values on in turn: the player's
// stats, the mobile, the party table, the floating bars and last the open gumps. The mobile need
// not be in the world for the party name and the status gumps to be updated.
void HandleStatus(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const std::string_view name = r.FixedText(30);
    const uint16_t hits = r.U16();
    const uint16_t maxHits = r.U16();
    const uint8_t rename = r.U8();
    const uint8_t version = r.U8();
    if (!r.ok())
        return;
    StatusRecord record;
    // Cut to one byte less than the field, so a full-length name does not write the last byte.
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
    record.hitPoints = hits;
    record.maxHitPoints = maxHits;
    record.maxCount = kMaxCountDefault;
    // Each version appends its fields to those of the one before, so the reads must stay in packet
    // order. Version 0 ends here, with only name and hits.
    if (version >= 1) {
        record.sex = r.U8();
        record.strength = r.U16();
        record.dexterity = r.U16();
        record.intelligence = r.U16();
        record.stamina = r.U16();
        record.maxStamina = r.U16();
        record.mana = r.U16();
        record.maxMana = r.U16();
        record.gold = r.U32();
        // The cast brings the sign back: 0xFFFF is stored as -1, not 65535.
        record.columnValue0 = static_cast<int16_t>(r.U16());
        record.weight = r.U16();
        record.versionTwoValue = version >= 2 ? r.U16() : kStatCapDefault;
        if (version >= 3) {
            record.count = r.U8();
            record.maxCount = r.U8();
        }
        if (version >= 4) {
            record.columnValue1 = static_cast<int16_t>(r.U16());
            record.columnValue2 = static_cast<int16_t>(r.U16());
            record.columnValue3 = static_cast<int16_t>(r.U16());
            record.columnValue4 = static_cast<int16_t>(r.U16());
            record.signedValue = static_cast<int16_t>(r.U16());
            record.rangeLow = r.U16();
            record.rangeHigh = r.U16();
            record.tithingPoints = r.U32();
        }
        // One test covers all the reads above. A packet too short for its version is dropped here,
        // before the player, a mobile or a gump has seen any of it.
        if (!r.ok())
            return;
        // Kept inside the version test, since a version 0 packet has no stats and would be
        // reported as a change.
        if (IsPlayerSerial(serial)) {
            ReportStatChanges(record);
            if (version >= 4)
                ThePlayer->m_tithingPoints = static_cast<int32_t>(record.tithingPoints);
        }
    }
    Mobile* mobile = IsPlayerSerial(serial) ? ThePlayer : MobileBySerial(serial);
    // Version 0 carries no stamina or mana, so the mobile is left alone; its hits still reach the
    // bars and the status gumps below.
    if (mobile != nullptr && version != 0) {
        mobile->m_stamina = record.stamina;
        mobile->m_maxStamina = record.maxStamina;
        mobile->m_mana = record.mana;
        mobile->m_maxMana = record.maxMana;
        mobile->m_maxHits = maxHits;
        mobile->m_hits = hits;
    }
    if (PartyMember* member = GetPartyMemberTable().Find(serial); member != nullptr && serial != 0) {
        std::memset(member->name, 0, sizeof member->name);
        std::memcpy(member->name, record.name, 30);
    }
    // The second argument tells whether the mobile is in the world. The target bars' listener
    // deletes its bars when it is false, so this call stays outside the gump walk that follows.
    TellFloatingBarStatus(serial, mobile != nullptr, hits, maxHits);
    // The walk continues from this shared variable instead of reading g->m_next after the body has
    // run, by which time g may be gone. The old value is put back at the end so that an outer walk
    // using the same variable can go on.
    Gump* saved = SavedNextDeletingGump;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = SavedNextDeletingGump) {
        SavedNextDeletingGump = g->m_next;
        auto* status = GumpCast<StatusGump>(g);
        if (status == nullptr && IsPlayerSerial(serial)) {
            // An open shop's buy bill shows the player's gold as the status tells it.
            SetShopPlayerGold(g, static_cast<uint16_t>(record.gold));
            continue;
        }
        // Reached by status gumps, and by other gumps when the packet is not the player's; the
        // null test drops the latter.
        if (status == nullptr || status->mobileSerial != serial)
            continue;
        // The record is replaced as a whole, so fields that a lower version lacks are not carried
        // over from an earlier packet. It must be in place before Refresh.
        status->record = record;
        if (rename != 0)
            status->OpenNameEntry();
        status->Refresh(1, 1, 1, 1);
    }
    SavedNextDeletingGump = saved;
}

void HandleStatusFlagsUpdate(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    Mobile* mobile = MobileBySerial(r.U32());
    if (!r.ok() || mobile == nullptr)
        return;
    // Merges: flags the packet does not name keep their values.
    ApplyStatusFlags(mobile, r);
}

void HandleStatusFlagsReplace(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    Mobile* mobile = MobileBySerial(r.U32());
    if (!r.ok() || mobile == nullptr)
        return;
    // The types are copied out first, so the refresh calls do not run while the map is being
    // iterated.
    std::vector<uint16_t> types;
    for (const auto& entry : mobile->m_statusFlags)
        types.push_back(entry.first);
    for (uint16_t type : types)
        RefreshMobileStatusGumps(mobile, type);
    // Only what the packet lists remains: with types 1 and 2 set, a packet naming just 2 leaves 2
    // alone.
    mobile->m_statusFlags.clear();
    ApplyStatusFlags(mobile, r);
}

// Steps through the entries, a 32-bit and an 8-bit value each, and stores nothing.
void HandleIgnoredPairs(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    r.U32();
    const uint8_t count = r.U8();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        r.U32();
        r.U8();
    }
}

// --- General information ----------------------------------------------------------------------

void HandleWalkKeys(std::span<const uint8_t> body)
{
    FieldReader r(body);
    uint32_t keys[5];
    for (uint32_t& key : keys)
        key = r.U32();
    // All five keys are read before one is stored, so a short body leaves the old set whole.
    if (!r.ok())
        return;
    ConnectionRecord* record = GetCurrentConnectionRecord();
    // Keys for another connection wait in its record; the player in use gets only those of the
    // main connection.
    if (!IsMainRecord(record)) {
        std::copy(std::begin(keys), std::end(keys), record->walkKeys);
        return;
    }
    if (IsValidObject(ThePlayer))
        for (int32_t i = 0; i < 5; ++i)
            ThePlayer->SetTrackedSerial(keys[i], i);
}

void HandleAddWalkKey(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const uint32_t key = r.U32();
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (!r.ok() || !IsMainRecord(record))
        return;
    if (IsValidObject(ThePlayer)) {
        ThePlayer->AddTrackedSerial(key);
        return;
    }
    // Without a player the key goes to the first free slot of the record, 0 meaning free. When all
    // slots are taken the key is dropped.
    if (record == nullptr)
        return;
    for (uint32_t& slot : record->walkKeys)
        if (slot == 0) {
            slot = key;
            return;
        }
}

void HandleFastMovement(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const uint8_t flag = r.U8();
    if (r.ok())
        SetFastMovement(flag != 0);
}

void HandleSetFacet(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const uint8_t facet = r.U8();
    // A facet the client has no table row for is ignored (the terrain would refuse it anyway).
    if (!r.ok() || facet > 4)
        return;
    ConnectionRecord* record = GetCurrentConnectionRecord();
    // The facet of another connection is only noted in its record; the terrain on show stays as it
    // is.
    if (!IsMainRecord(record)) {
        record->facet = facet;
        return;
    }
    SetFacet(facet);
}

void HandleDiffListCounts(std::span<const uint8_t> body)
{
    FieldReader r(body);
    // Both map counts come first, then both statics counts, unlike the per-map pairs of
    // HandleDiffListCountsAll. The reads run from left to right, so the order of these names is
    // the packet's layout.
    const uint32_t map0 = r.U32(), map1 = r.U32(), statics0 = r.U32(), statics1 = r.U32();
    if (!r.ok())
        return;
    SetDiffListLimits(0, map0, statics0);
    SetDiffListLimits(1, map1, statics1);
    MakeWaitingLand();
    LoadDiffLists();
}

void HandleDiffListCountsAll(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const uint32_t count = r.U32();
    if (!r.ok())
        return;
    // The position of a pair is its map number. Pairs beyond the fifth are left unread.
    for (uint32_t i = 0; i < count && i < 5; ++i) {
        const uint32_t map = r.U32(), statics = r.U32();
        if (!r.ok())
            return;
        SetDiffListLimits(static_cast<int32_t>(i), map, statics);
    }
    MakeWaitingLand();
    LoadDiffLists();
}

void HandleCloseGumpsOfKind(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const GumpKind kind = CloseKind(r.U32());
    const uint32_t serial = r.U32();
    if (!r.ok() || kind == GumpKind::None)
        return;
    // Same walk as in HandleStatus; here the body really deletes g, so the successor has to be
    // noted beforehand.
    Gump* saved = SavedNextDeletingGump;
    for (Gump* g = GetTopGumpHead(); g != nullptr && IsValidObject(g); g = SavedNextDeletingGump) {
        SavedNextDeletingGump = g->m_next;
        // Serial 0 means any owner: kind 2 with serial 0 closes all the status gumps in the top
        // list.
        if ((serial == 0 || GumpSerial(g) == serial) && g->IsKind(kind))
            delete g;
    }
    SavedNextDeletingGump = saved;
}

void HandleMobileStatusInfo(std::span<const uint8_t> body)
{
    FieldReader r(body);
    const uint8_t type = r.U8();
    const uint32_t serial = r.U32();
    const uint8_t dead = r.U8();
    if (!r.ok())
        return;
    Item* object = FindObjectBySerial(serial);
    // Applied before the locks are looked at, so a missing or refused lock byte does not undo it.
    if (object != nullptr && object->IsMobile())
        static_cast<Mobile*>(object)->SetDeadFlag(dead != 0 ? 1 : 0);
    if (type < 2)
        return;
    const uint8_t locks = r.U8();
    if (!r.ok() || object == nullptr)
        return;
    // Three two-bit fields, the highest first: 0x18 gives 1, 2 and 0.
    const int32_t states[3] = {locks >> 4 & 3, locks >> 2 & 3, locks & 3};
    // Two bits can hold 3, which is not accepted as a state. One such field refuses the whole
    // byte, so the gump never shows a half-updated set.
    if (states[0] == 3 || states[1] == 3 || states[2] == 3)
        return;
    auto* status = GumpCast<StatusGump>(FindGumpForObject(object, false, false, GetTopGumpHead(), true));
    // The locks are kept only in the gump; with no status gump open for the object they are
    // dropped.
    if (status == nullptr)
        return;
    std::copy(std::begin(states), std::end(states), status->lockStates);
    status->ShowStatLocks();
}

// Two tables are filled: packet handlers get a packet, general-information handlers the body of
// their sub-command.
void RegisterStatusPacketHandlers()
{
    SetPacketHandler(PacketId::Status, HandleStatus);
    SetPacketHandler(PacketId::StatusFlagsReplace, HandleStatusFlagsReplace);
    SetPacketHandler(PacketId::StatusFlagsUpdate, HandleStatusFlagsUpdate);
    SetPacketHandler(PacketId::IgnoredPairs, HandleIgnoredPairs);
    SetGeneralInfoHandler(GeneralInfoCommand::WalkKeys, HandleWalkKeys);
    SetGeneralInfoHandler(GeneralInfoCommand::AddWalkKey, HandleAddWalkKey);
    SetGeneralInfoHandler(GeneralInfoCommand::SetFacet, HandleSetFacet);
    SetGeneralInfoHandler(GeneralInfoCommand::DiffListCounts, HandleDiffListCounts);
    SetGeneralInfoHandler(GeneralInfoCommand::CloseGumpsOfKind, HandleCloseGumpsOfKind);
    SetGeneralInfoHandler(GeneralInfoCommand::DiffListCountsAll, HandleDiffListCountsAll);
    SetGeneralInfoHandler(GeneralInfoCommand::MobileStatusInfo, HandleMobileStatusInfo);
    SetGeneralInfoHandler(GeneralInfoCommand::FastMovement, HandleFastMovement);
}
