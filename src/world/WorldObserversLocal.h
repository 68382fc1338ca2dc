// The world model's side of its observers: one call per event, told to every registered observer.
#pragma once

#include "world/WorldObservers.h"

namespace worldobservers {
void ItemReleased(Item& item);
void ItemLeftWorld(Item& item);
void ContainerChanged(ContainerItem& container, Item& item, bool added);
void VendorStockChanged(WorldObject* vendor, uint32_t itemSerial);
void EquipmentChanged(Mobile& mobile);
void MobileGoing(Mobile& mobile);
} // namespace worldobservers
