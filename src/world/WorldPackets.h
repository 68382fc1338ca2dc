// The received packets of play that change the world: the login confirmation, objects and
// mobiles appearing, moving and leaving (ObjectPackets.cpp); movement
// corrections, dragged items, containers and equipment (ContainerPackets.cpp); combat, deaths
// and vital statistics (CombatPackets.cpp).
//
// Every handler reads its fields in order with the bounded reader and drops a packet that is
// cut short of its fixed fields; lists inside a packet (equipment records, container records)
// end at the packet's end as well as at their terminator or count. Values from the server are
// kept inside what they index: flag bits of serials, graphics and positions are masked off,
// layers above 29 are skipped, texts end at their field or at the packet's end. Objects leave
// life through Release only. Main thread only.
#pragma once

#include <cstdint>
#include <span>

class Mobile;

// --- Login confirm, objects and mobiles
void HandleWorldItem(std::span<const uint8_t> packet);         // 0x1A
void HandleLoginConfirm(std::span<const uint8_t> packet);      // 0x1B
void HandleDeleteObject(std::span<const uint8_t> packet);      // 0x1D
void HandlePlayerUpdate(std::span<const uint8_t> packet);      // 0x20
void HandleMoveAccept(std::span<const uint8_t> packet);        // 0x22
void HandleGroupNotice(std::span<const uint8_t> packet);       // 0x39
void HandleLightLevel(std::span<const uint8_t> packet);        // 0x4F
void HandleServerChange(std::span<const uint8_t> packet);      // 0x76
void HandleMobileMoving(std::span<const uint8_t> packet);      // 0x77
void HandleMobileMovingEx(std::span<const uint8_t> packet);    // 0xD2
void HandleMobileIncoming(std::span<const uint8_t> packet);    // 0x78
void HandleMobileIncomingEx(std::span<const uint8_t> packet);  // 0xD3
void HandleCorpseEquipment(std::span<const uint8_t> packet);   // 0x89
void HandleMovePlayer(std::span<const uint8_t> packet);        // 0x97
void HandleMarkMobile(std::span<const uint8_t> packet);        // 0xC4

// The player's own record (0x20): position, body, hue and flags; other serials are ignored.
void UpdatePlayer(uint32_t serial, uint16_t body, uint8_t unused, uint16_t hue, uint8_t flags, uint16_t x,
                  uint16_t y, uint16_t mapValue, uint8_t direction, int8_t z);

// --- Movement, dragged items, containers and equipment
void HandleMoveRejection(std::span<const uint8_t> packet);     // 0x21
void HandlePathfindRequest(std::span<const uint8_t> packet);   // 0x38
void HandleContainerItem(std::span<const uint8_t> packet);     // 0x25
void HandleContainerContents(std::span<const uint8_t> packet); // 0x3C
void HandlePickUpRejection(std::span<const uint8_t> packet);   // 0x27
void HandleDropResult(std::span<const uint8_t> packet);        // 0x28
void HandleDropAck(std::span<const uint8_t> packet);           // 0x29
void HandleEquipItem(std::span<const uint8_t> packet);         // 0x2E
// 0x74: the prices and descriptions of a vendor's buy container, onto its items in their order.
void HandleVendorPrices(std::span<const uint8_t> packet);      // 0x74

// The direction from point 1 to point 2 in 256 steps: north (falling y) 0, east 64, south 128,
// west 192, and the north-west quarter negative (-64 to 0): the value is not wrapped. Callers that
// want 0..255 (the pointer arrow's eight sectors) take it & 0xFF.
int32_t DirectionAngle256(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// 0xBC: the season (4 only with the option Desolation; above 4 is 0). On the main connection a
// new season rebuilds the view in its graphics; a background connection's goes to its record.
void HandleSeason(std::span<const uint8_t> packet);

// --- Combat, death and vital statistics
void HandleSwing(std::span<const uint8_t> packet);             // 0x2F
void HandleDeath(std::span<const uint8_t> packet);             // 0x2C
void HandleVitals(std::span<const uint8_t> packet);            // 0x2D
void HandleHits(std::span<const uint8_t> packet);              // 0xA1
void HandleMana(std::span<const uint8_t> packet);              // 0xA2
void HandleStamina(std::span<const uint8_t> packet);           // 0xA3
void HandleAttacker(std::span<const uint8_t> packet);          // 0xAA
void HandleWarMode(std::span<const uint8_t> packet);           // 0x72
void HandleDeathAnimation(std::span<const uint8_t> packet);    // 0xAF
void HandleFollow(std::span<const uint8_t> packet);            // 0x15
void HandleAttackOk(std::span<const uint8_t> packet);          // 0x30

// The mobile that attacks the player (0 for none); drawn in its notoriety hue. ClearAttacker
// forgets it.
// tests only: lets a test read what the program keeps.
uint32_t GetAttackerSerial();
// tests only: a test sets up the state directly.
void ClearAttacker();

// Installs every handler above with the dispatcher.
void RegisterWorldPacketHandlers();

// --- The edit server's data patches (world/EditPatches.cpp): with an "EditServer" address,
// tiledata groups (0x41, groups 0..1023, 1,284 bytes), art (0x42, -1 removes), multi layouts
// (0x92, whole 12-byte records) and skill entries (0x94) are written into the data files that
// may be written (the first refusal reported once; tiledata still changes in memory); 0x43,
// 0x3F, 0x40, 0x44, 0x57, 0x3E and 0x45 are read and dropped. Without the address nothing changes.
void HandleTiledataPatch(std::span<const uint8_t> packet); // 0x41
void HandleArtPatch(std::span<const uint8_t> packet);      // 0x42
void HandleMultiPatch(std::span<const uint8_t> packet);    // 0x92
void HandleSkillPatch(std::span<const uint8_t> packet);    // 0x94
void HandleEditIgnored(std::span<const uint8_t> packet);   // 0x43, 0x3F, 0x40
void HandleBlockSwap(std::span<const uint8_t> packet);     // 0x44
void HandleEditRecord(std::span<const uint8_t> packet);    // 0x57
void HandleNineWords(std::span<const uint8_t> packet);     // 0x3E
void HandleOneWord(std::span<const uint8_t> packet);       // 0x45
void RegisterEditPatchHandlers();
