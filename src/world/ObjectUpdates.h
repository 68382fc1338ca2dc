// Object updates from the server and the per-tick steps of the world objects.
//
// The packet handlers hand item and mobile records here: the object is found by serial or created
// with its class (mobile, corpse, map, spellbook, container, plain item), its fields applied and
// it is placed; a mobile's record joins its movement queue of four entries so each step is
// animated (a fifth record makes it jump and forget the queue; a record equal to the last state is
// dropped). Once per game tick mobiles walk their queues, idle mobiles play a flourish, objects
// that left the update range are released. Overhead texts of deleted objects are kept for four to
// five seconds and come back when the object does. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Item;
class Mobile;
class StaticObject;
class WorldObject;

// An item or mobile record (packets 0x1A, 0x77, 0x78, 0xD2, 0xD3). Graphics 0x4000 and up name a
// multi. Non-zero when the object stays; otherwise it has been released.
int32_t UpdateWorldObject(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x,
                          int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags);
// The same for handlers that looked the serial up already: held is FindObjectBySerial(serial).
// The object that stays, or null.
Item* UpdateHeldWorldObject(Item* held, uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount,
                            int32_t x, int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags);
// The same for a mobile record that dresses the mobile (0x78): a mobile it makes enters the world
// without entering the cell grid, and its caller places it once, dressed. The grid's first
// placement would be taken back before anything looked at it: the record takes its mobile out of
// the grid to dress it anyway. Kept texts coming back over a mobile made here still find the
// rectangle the first placement gives.
Item* UpdateHeldWorldObjectDressedLater(Item* held, uint32_t serial, uint16_t graphic, uint16_t amount, int32_t x,
                                        int32_t y, int32_t z, uint8_t direction, uint16_t hue, uint8_t flags);
// A record inside a container (packets 0x25, 0x3C). Non-zero when added; 0 for an unknown
// container, one that is no container, and a record that would make containment loop (it names
// its own container, the player or a holder of its container).
int32_t UpdateContainedObject(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int16_t x,
                              int16_t y, uint32_t containerSerial, uint16_t hue);
// Set while a contents packet (0x3C) refills a container: adding an item then tells no window,
// and the handler redraws the container's window once at the end.
extern bool ContainerBulkUpdate;
// A new object of the class its serial and graphic ask for (mobile, corpse, map, spellbook,
// container or plain item), not yet in the world.
Item* CreateObjectOfClass(uint32_t serial, int32_t graphic, int32_t graphicOffset);
// Stores the server flags; for mobiles the war flag follows bit 0x40 (never for a dead body).
void SetServerFlags(Item* object, uint8_t flags);

// A text kept for an object the server deleted.
struct OverheadTextRecord {
    uint32_t serial = 0;
    uint8_t kind = 1; // 1 8-bit text, 0 UTF-16 text
    std::string text;
    std::u16string unicodeText;
    std::u16string language;
    uint16_t hue = 0;
    uint16_t font = 0;
    uint8_t age = 0;
    uint32_t timing[2] = {};
};
// The texts of objects the server deleted (packet 0x1D), kept by the text windows until the
// object comes back: added oldest first, taken (in that order) by serial.
void AddPendingOverheadText(const OverheadTextRecord& record);
void AddPendingOverheadText(OverheadTextRecord&& record);
// The same made in place: a new record at the end of the serial's list, its serial set and its
// other fields as a new record's, for the caller to fill before the next pending-text call.
OverheadTextRecord& AddPendingOverheadText(uint32_t serial);
std::vector<OverheadTextRecord> TakePendingOverheadTexts(uint32_t serial);
bool HasPendingOverheadTexts(uint32_t serial);
// Once a second: a record older than four seconds is dropped.
void AgePendingOverheadTexts();
// tests only: lets a test read what the program keeps.
int32_t PendingOverheadTextCount();
void ClearPendingOverheadTexts();

// The per-tick step: range-checked objects, releases, walking, idle actions, item animations.
void WorldObjectsTick();
// The update range changed: range-checked objects, then releases of what lies outside.
void ApplyUpdateRange();
// A random flourish of a mobile that has been idle for more than 15 seconds.
void MobileIdleAction(Mobile* mobile);
// Turns the player towards its combatant (a turn-only walk request).
void FaceCombatant();
// The defender of the last swing packet (0x2F); 0 for none.
extern uint32_t CurrentCombatantSerial;
// The random source of the idle actions (nonnegative values); null restores the process one.
// tests only: a test sets up the state directly.
void SetIdleRandomSource(int32_t (*source)());
