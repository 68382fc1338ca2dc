// The world model's own list plumbing: the intrusive links that only the object classes and the
// world lists change. Other subsystems read the lists through world/WorldLists.h.
#pragma once

#include "world/WorldLists.h"

#include <cstdint>

// Intrusive list plumbing shared by the world-model files.
namespace worldlists {
void PlacedAppend(StaticObject* object);
void PlacedUnlink(StaticObject* object);
void WorldListPushFront(Item* item);
void WorldListUnlink(Item* item);
void IndexSerialChange(Item* item, uint32_t oldSerial, uint32_t newSerial);
// Whether a lookup of the serial finds something (the player, an item or a compact worn record),
// without making a compact item.
bool SerialKnown(uint32_t serial);
// A mobile's compact worn records (world/Mobile.h) in the serial index.
void IndexWornRecord(uint32_t serial, Mobile* wearer);
void UnindexWornRecord(uint32_t serial, const Mobile* wearer);
// The item of a compact record, of the class it names (WornItemKind: a pooled plain item, a
// container or a spellbook), linked into the world list just before next (toward the head),
// where the record would have put it; it takes its serial's slot over.
Item* CreateWornItem(uint32_t serial, int32_t graphic, uint8_t kind, Item* next);
void WorldListInsertBefore(Item* item, Item* next);
void MobileListPushFront(Mobile* mobile);
void MobileListUnlink(Mobile* mobile);
void LightListAdd(StaticObject* object);
void LightListRemove(StaticObject* object);
void AnimatedListAdd(StaticObject* object);
void AnimatedListRemove(StaticObject* object);
void SeasonalListAdd(StaticObject* object);
void SeasonalListRemove(StaticObject* object);
void PreviewListPushFront(MultiPreviewStatic* preview);
void PreviewListUnlink(MultiPreviewStatic* preview);
// Adds a (signed) amount to PersonalLightLevel, clamped to 0..31, and repaints.
void ChangePersonalLight(int32_t delta);
} // namespace worldlists
