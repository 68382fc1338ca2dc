// Hue and name rules, containment, equipment, reach, notoriety and personal light.
#include "world/ItemOperations.h"

#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "world/AnimationTicker.h"
#include "graphics/Hues.h"
#include "media/Sound.h"
#include "world/BodyTables.h"
#include "world/MobileFrames.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"
#include "world/WorldListsLocal.h"
#include "world/WorldObserversLocal.h"

#include <cstdlib>
#include <string>

uint8_t CriminalWarningStyle = 1;

bool IsLightSourceGraphic(int32_t g) { return IsLightSourceTile(g, GetItemTiledata(g).flags); }

bool IsLightSourceTile(int32_t g, uint32_t flags)
{
    // The two graphic ranges count as light sources even when their tiledata lacks the flag.
    return (flags & kTileLightSource) || (g >= 15874 && g <= 15883) || (g >= 14612 && g <= 14633);
}

namespace {

bool IsLightSourceItem(const Item* item) { return IsLightSourceGraphic(item->m_graphic); }

} // namespace

uint16_t NormalizeHue(uint16_t hue)
{
    // The top two bits are kept apart from the table index. With 3000 hues, 0x8BB8 has a low part
    // of 3000, one past the end, and becomes 0x8001; 0x4000 has a low part of 0 and becomes 0.
    int32_t low = hue & 0x3FFF;
    if (low == 0)
        return static_cast<uint16_t>(hue & 0x8000);
    if (low >= kHueCount)
        return static_cast<uint16_t>((hue & 0xC000) | 1);
    return hue;
}

bool IsCensoredFleshGraphicId(int32_t graphic) { return Item::IsCensoredFleshGraphic(graphic); }

bool IsBloodGraphicId(int32_t g)
{
    // A quick way out for graphics outside the whole span or in its widest gap, between 4731 and
    // 7367. A new range below must also fit these bounds, or it would never be reached.
    if (g < 3616 || g > 7582 || (g >= 4732 && g <= 7366))
        return false;
    // These ranges share nothing with IsCensoredFleshGraphic: 7388 and 7409 match here, while 7389
    // to 7408 match there.
    return g == 3616 || g == 3618 || g == 3619 || (g >= 4379 && g <= 4385) || (g >= 4622 && g <= 4630) ||
           (g >= 4650 && g <= 4656) || (g >= 4677 && g <= 4685) || (g >= 4702 && g <= 4705) ||
           (g >= 4719 && g <= 4722) || (g >= 4728 && g <= 4731) || (g >= 7367 && g <= 7388) ||
           (g >= 7409 && g <= 7442) || (g >= 7570 && g <= 7582);
}

bool AddToContainer(Item* item, ContainerItem* container, uint32_t xy, int32_t z)
{
    if (item == nullptr || container == nullptr || !item->MoveIntoContainer(container, xy, z))
        return false;
    // A corpse on the ground shows what it holds: its rectangle and slices change.
    if (container->IsCorpse() && container->m_parent == nullptr && container->m_placed) {
        container->RemoveFromCellGrid();
        container->PlaceInCellGrid();
    }
    return true;
}

bool EquipOnLayer(Item* item, Mobile* mobile, int32_t layer, bool tellObservers)
{
    // Layers come from the server; the slot array has 30 entries.
    if (item == nullptr || mobile == nullptr || layer < 0 || layer >= kMobileLayers)
        return false;
    // A refusal ends the call before observers, mount or light list are touched.
    if (!mobile->SetLayerItem(layer, item))
        return false;
    if (tellObservers)
        worldobservers::EquipmentChanged(*mobile);
    // A mobile can itself be the worn item, as a mount on layer 25; the cast is valid only after
    // the IsMobile test.
    if (layer == 25 && item->IsMobile()) {
        auto* mount = static_cast<Mobile*>(item);
        if (mount->m_actionPlaying)
            mount->StopServerAnimation();
    }
    // An item on layer 0 counts as equipped but never joins the light list from here.
    if (layer == 0)
        return true;
    // The m_inLightList test keeps an item that is equipped again from being added twice.
    if (IsLightSourceItem(item) && !item->m_inLightList)
        worldlists::LightListAdd(item);
    return true;
}

bool CanReachObject(const StaticObject* object)
{
    if (object == nullptr || !object->IsInRangeOfCenter(3))
        return false;
    const PlayerMobile* player = ThePlayer;
    // Without a valid player there is no point to look from, so the range test alone decides.
    if (player == nullptr || !IsValidObject(player))
        return true;
    // A wall between the player and the thing (or what holds it) keeps it out of reach.
    const StaticObject* holder = object->IsItem() ? GetOutermostHolder(object) : object;
    if (holder == nullptr)
        holder = object;
    // The holder's position is used because an item in a container has container-local
    // coordinates. The player's end of the line lies 12 above its z: 12 for a player at 0.
    return HasLineOfSight(PackXY(holder->m_x, holder->m_y), holder->m_z, PackXY(player->m_x, player->m_y),
                          player->m_z + 12, kTileImpassable);
}

void GetDistanceToObject(const StaticObject* object, int32_t x, int32_t y, int32_t* dx, int32_t* dy)
{
    // Starting at the given point makes the result 0, 0 for a null object and for the player.
    int32_t ox = x, oy = y;
    if (object != nullptr && !object->IsPlayer()) {
        if (object->IsMobile()) {
            auto* mobile = static_cast<const Mobile*>(object);
            int32_t count = mobile->m_moveQueueCount;
            // The last queued step is where the mobile will end up: with a count of 2 that is
            // index 1. A count outside 1 to 4 falls back to the current position, so the queue is
            // not indexed with it.
            if (count > 0 && count <= 4) {
                ox = mobile->m_moveQueue[count - 1].x;
                oy = mobile->m_moveQueue[count - 1].y;
            } else {
                ox = mobile->m_x, oy = mobile->m_y;
            }
        } else {
            const StaticObject* holder = GetOutermostHolder(object);
            ox = holder->m_x, oy = holder->m_y;
        }
    }
    *dx = std::abs(ox - x);
    *dy = std::abs(oy - y);
}

// --- Notoriety ----------------------------------------------------------------------------

int32_t Mobile::GetNotoriety() const
{
    // Reading has a side effect despite const: 105 returns 5 and sets CriminalWarningStyle to 0.
    // IsNotInnocent and IsNotCriminalRange go through here, so they can change that global too.
    if (m_notoriety >= 100)
        CriminalWarningStyle = 0;
    return m_notoriety % 100;
}

void Mobile::SetNotoriety(int32_t notoriety)
{
    m_notoriety = notoriety;
    InvalidateObjectRect(this);
}

bool Mobile::IsNotInnocent() const { return GetNotoriety() != 1; }

bool Mobile::IsNotCriminalRange() const
{
    int32_t n = GetNotoriety();
    // False for 4, 5 and 6; true for 3 and 7.
    return n < 4 || n > 6;
}

// --- Mobile state -------------------------------------------------------------------------

void Mobile::SetDeadFlag(int32_t dead)
{
    m_dead = dead;
    InvalidateObjectRect(this);
}

void Mobile::UpdateIdleAction()
{
    if (m_graphic >= 1000 || IsDeadBody() || m_standing || (m_serverFlags & 0x80))
        return;
    AnimFrameChoice choice;
    int32_t action = m_action;
    int32_t frame = GetServerActionFrame();
    // The action is passed by address, so the sound tests below use the value this call leaves
    // there, which may differ from m_action.
    SelectMobileFrame(m_graphic, m_direction, m_walkFrame, frame, &action, m_actionRepeatIndex, m_running != 0, choice,
                      this);
    if (MobTypesTable::GetType(RemapBody(m_graphic)) != kMobHuman || !GetBoolOption(u"Footsteps"))
        return;
    int32_t sound = 0;
    // Two frames of the action make a sound, one for each footfall: action 4 plays 299 on frame 1
    // and 300 on frame 6, and other frames stay silent. Action 24 uses frames 1 and 3 instead.
    if ((action >= 0 && action <= 7) || action == 23)
        sound = choice.frame == 1 ? 299 : choice.frame == 6 ? 300 : 0;
    else if (action == 24)
        sound = choice.frame == 1 ? 297 : choice.frame == 3 ? 298 : 0;
    if (sound == 0)
        return;
    if (IsPlayer())
        PlaySoundEffect(sound, 0, -1000, 0, 14, 1);
    else
        PlaySoundAt(sound, m_x, m_y, 1.0f, 0, 14, 1);
}

// --- Personal light -----------------------------------------------------------------------

void SetPersonalLightLevel(int32_t level)
{
    // Without a valid player the level is dropped, not kept for later.
    if (!IsValidObject(ThePlayer))
        return;
    // The sum moves by the difference and not by the level: going from 3 to 10 adds 7.
    int32_t delta = level - ThePlayer->m_personalLight;
    // Placing and removing the player adds and takes away its level, so the running sum only
    // moves while the player is in the world.
    if (delta != 0 && !ThePlayer->m_removed)
        worldlists::ChangePersonalLight(delta);
    // Stored even while the player is out of the world, so the next placement adds the new level.
    ThePlayer->m_personalLight = level;
}
