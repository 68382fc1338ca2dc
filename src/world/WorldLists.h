// The world model's lists, its start-up and reset, item creation and lookup by serial.
//
// Objects are threaded through intrusive links of their own (see WorldObject.h):
//   placed list   everything in the world, in placement order (appended at the tail)
//   world list    every item and mobile with a serial, newest first
//   mobile list   every mobile, newest first
//   side lists    light sources, animated statics, seasonal statics, range-checked objects,
//                 placement previews
//   tracked list  nodes {next, previous, mobile}
// Everything runs on the main thread. FindObjectBySerial answers exactly what a walk of the
// world list from its head would (the newest item with the serial), through an index kept
// alongside the list, so a lookup costs O(1) instead of O(items).
#pragma once

#include <cstdint>

class StaticObject;
class Item;
class Mobile;
class PlayerMobile;
class MultiPreviewStatic;

struct PlacedList {
    StaticObject* head = nullptr;
    StaticObject* tail = nullptr;
};
struct ItemList {
    Item* head = nullptr;
    Item* tail = nullptr;
};
struct MobileChain {
    Mobile* head = nullptr;
};

struct TrackedEntry {
    TrackedEntry* next = nullptr;
    TrackedEntry* prev = nullptr;
    Mobile* mobile = nullptr;
};

// The player's destructor clears it before the object leaves the live-object registry, so a set
// pointer is the live player: the records of a crowd ask after it without a registry look-up.
extern PlayerMobile* ThePlayer;
extern uint32_t StoredPlayerSerial;
extern PlacedList PlacedObjectList;
extern ItemList WorldObjectList;
extern MobileChain MobileList;
extern PlacedList LightSourceList;
extern PlacedList AnimatedList;  // head only is meaningful
extern PlacedList SeasonalList;
extern PlacedList RangeCheckedList;
extern MultiPreviewStatic* PreviewList;
extern int32_t MobileCount;
// The light level the world contributes (packet 0x4F) and the clamped sum that placing and
// removing objects with a personal light level adjusts (0..31).
extern int32_t GlobalLightLevel;
extern int32_t PersonalLightLevel;
// 1 while an item picked up from the world is being dragged.
extern int32_t WorldDragging;

// Empties every list, allocates and loads tiledata. Safe to call again after shutdown.
void WorldModelStartup();
// Start-up, before the configuration is read: the out-of-range colouring, the house design
// cache's limit, the view and the transparency circle follow the configuration
// (core/ConfigObserver.h).
void RegisterWorldConfigObserver();
// Releases every remaining object (the player too) and frees the tiledata, animation,
// body-conversion and mobile-type tables.
void WorldModelShutdown();

// A pooled item linked at the head of the world list, not placed.
Item* CreateItem(uint32_t serial, int32_t graphic, int32_t graphicOffset);
// Makes the player object (releasing an earlier one) and sets ThePlayer.
PlayerMobile* CreatePlayerObject(uint32_t serial);

// The player when the serial is its own, else the newest world-list item with the serial.
Item* FindObjectBySerial(uint32_t serial);
// The most recently placed object at (x, y) whose altitude span [z, z + height) holds z.
StaticObject* FindStaticAt(uint32_t xy, int32_t z);

void AddToRangeCheckedList(StaticObject* object);
void RemoveFromRangeCheckedList(StaticObject* object);

// Empties the world at logout: releases the player's layers 0..25 and every placed object
// but the player. Safe against releases that take other objects with them.
void ReleaseAllWorldObjects();

// After tiledata flag changes: rebuilds the light-source and animated lists from the placed list.
void RebuildLightAndAnimatedLists();

// Tracked list.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
TrackedEntry* AddTrackedEntry(Mobile* mobile);
// tests only: lets a test read what the program keeps.
TrackedEntry* FindTrackedEntry(const Mobile* mobile);
void RemoveTrackedEntry(TrackedEntry* entry);
void ClearTrackedList();
void ResetTrackedList();
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
TrackedEntry* TrackedListHead();

