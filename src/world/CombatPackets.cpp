// Received packets of fighting: swings and attackers, war mode, deaths and their animation,
// following, and the vital statistics of mobiles with the bars that show them.
#include "world/WorldPackets.h"

#include "core/CharacterData.h"
#include "core/Memory.h"
#include "graphics/Screen.h"
#include "media/Music.h"
#include "net/Packet.h"
#include "world/Mobile.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/SceneGrid.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObserversLocal.h"

namespace {

// 0 means no attacker. A serial is kept rather than a pointer, so an attacker that has left the
// world is simply not found at the next lookup.
uint32_t g_attackerSerial = 0;

// Separate bits, so one notice can name several vitals: all three together make 7.
constexpr int32_t kHits = 1, kMana = 2, kStamina = 4;
constexpr uint16_t kDeathMusic = 42;

// Null for an unknown serial and also for an object that is no mobile; the IsMobile test is what
// makes the downcast valid.
Mobile* FindMobile(uint32_t serial)
{
    Item* object = FindObjectBySerial(serial);
    return object != nullptr && object->IsMobile() ? static_cast<Mobile*>(object) : nullptr;
}

void SayOver(WorldObject* object, const char* text) { object->AddOverheadText(text, 0, 3, nullptr, 0); }

// One pair of vitals (0xA1, 0xA2, 0xA3): max first, then the value.
void HandleVitalPair(std::span<const uint8_t> packet, int32_t kind)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t maximum = r.U16();
    const uint16_t value = r.U16();
    // Checked once after all reads and before any field is written, so a packet that ends early
    // leaves the mobile as it was.
    if (!r.ok())
        return;
    Mobile* mobile = FindMobile(serial);
    if (mobile == nullptr)
        return;
    switch (kind) {
    case kHits:
        mobile->m_maxHits = maximum;
        mobile->m_hits = value;
        break;
    case kMana:
        mobile->m_maxMana = maximum;
        mobile->m_mana = value;
        break;
    default:
        mobile->m_maxStamina = maximum;
        mobile->m_stamina = value;
        break;
    }
    // Sent after both fields are stored, so an observer that reads the mobile sees the new pair.
    worldobservers::VitalsChanged(*mobile, kind);
}

} // namespace

uint32_t GetAttackerSerial() { return g_attackerSerial; }
// Unlike an attacker packet with serial 0, this invalidates no rectangle.
void ClearAttacker() { g_attackerSerial = 0; }

void HandleSwing(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    // The five bytes ahead of the defender's serial are passed over unused.
    r.Skip(5);
    const uint32_t defender = r.U32();
    if (r.ok())
        CurrentCombatantSerial = defender;
}

void HandleDeath(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t action = r.U8();
    if (!r.ok())
        return;
    // The windows close first (all but the modal one survive action 1).
    worldobservers::PlayerDied(action);
    // Action 1 ends here: the dragged item's window, the fade, overhead texts, music and war mode
    // are left alone.
    if (action == 1)
        return;
    worldobservers::DropWindow(DraggedItem.dragGump);
    DeathFadeCounter = 1;
    // Clears the texts over every object in the placed list, not just the player's.
    for (StaticObject* o = PlacedObjectList.head; o != nullptr; o = o->m_placedNext)
        o->DeleteOverheadTexts();
    PlayMusic(kDeathMusic, 1);
    // Asked only while the war flag is set, so a player already at peace gets no further change.
    if (GetPlayerWarFlag())
        ToggleWarMode(0);
}

void HandleVitals(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t maxHits = r.U16();
    const uint16_t hits = r.U16();
    const uint16_t maxMana = r.U16();
    const uint16_t mana = r.U16();
    const uint16_t maxStamina = r.U16();
    const uint16_t stamina = r.U16();
    if (!r.ok())
        return;
    Mobile* mobile = FindMobile(serial);
    if (mobile == nullptr)
        return;
    mobile->m_maxHits = maxHits;
    mobile->m_hits = hits;
    mobile->m_maxMana = maxMana;
    mobile->m_mana = mana;
    mobile->m_maxStamina = maxStamina;
    mobile->m_stamina = stamina;
    // One notice with all three bits covers the packet, where sending the pairs separately would
    // give three.
    worldobservers::VitalsChanged(*mobile, kHits | kMana | kStamina);
}

void HandleHits(std::span<const uint8_t> packet) { HandleVitalPair(packet, kHits); }
void HandleMana(std::span<const uint8_t> packet) { HandleVitalPair(packet, kMana); }
void HandleStamina(std::span<const uint8_t> packet) { HandleVitalPair(packet, kStamina); }

void HandleAttacker(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    if (!r.ok())
        return;
    // The old serial is saved because both objects need repainting: the one that stops being the
    // attacker and the one that becomes it. The new serial is stored before either rectangle is
    // invalidated. Going from serial 5 to 0 repaints object 5 and then returns.
    const uint32_t old = g_attackerSerial;
    g_attackerSerial = serial;
    if (old != 0)
        if (Item* previous = FindObjectBySerial(old))
            InvalidateObjectRect(previous);
    if (serial == 0)
        return;
    if (Item* attacker = FindObjectBySerial(serial)) {
        InvalidateObjectRect(attacker);
        // An attacker that is no mobile is still repainted, but observers are not told.
        if (attacker->IsMobile())
            worldobservers::Attacking(*static_cast<Mobile*>(attacker));
    }
}

void HandleWarMode(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t war = r.U8();
    const uint8_t first = r.U8();
    const uint8_t second = r.U8();
    const uint8_t third = r.U8();
    if (!r.ok())
        return;
    // The three values are stored before the mode changes, so whatever SetPlayerWarMode sets off
    // already finds the new ones.
    FightingStyleValues = {first, second, third};
    SetPlayerWarMode(war);
}

void HandleDeathAnimation(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint32_t corpse = r.U32();
    const uint32_t third = r.U32();
    if (!r.ok())
        return;
    // The player's serial is the key of every lookup of the player: it is never marked dying.
    Mobile* mobile = FindMobile(serial);
    // An unknown serial is ignored. The corpse serial is passed on without a lookup here, and the
    // flag is true only when the third word is 0.
    if (mobile != nullptr && !mobile->IsPlayer())
        mobile->StartDeath(corpse, third == 0);
}

void HandleFollow(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t follower = r.U32();
    const uint32_t followed = r.U32();
    if (!r.ok())
        return;
    // Without a valid player only the text over the player and the m_following field are skipped;
    // the observers and the server-following flag are still updated.
    PlayerMobile* player = IsValidObject(ThePlayer) ? ThePlayer : nullptr;
    if (follower == 0 || followed == 0) {
        worldobservers::FollowingChanged(false);
        if (player != nullptr) {
            SayOver(player, "No longer following.");
            player->m_following = 0;
        }
        SetServerFollowing(false);
    }
    // A followed serial that matches no object starts nothing: no notice, no text, no flag. The
    // text appears over the followed object, whereas the one for stopping appears over the player.
    if (Item* target = FindObjectBySerial(followed)) {
        worldobservers::FollowingChanged(true);
        SayOver(target, "Now following.");
        if (player != nullptr)
            player->m_following = 1;
        SetServerFollowing(true);
    }
}

void HandleAttackOk(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    r.U32();
}
