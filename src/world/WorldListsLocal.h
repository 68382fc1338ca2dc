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
