// The world model's side of its observers: one call per event, told to every registered observer.
#pragma once

#include "world/WorldObservers.h"

struct OverheadTextRecord;

namespace worldobservers {
void ItemReleased(Item& item);
void ContainerChanged(ContainerItem& container, Item& item, bool added);
void VendorStockChanged(WorldObject* vendor, uint32_t itemSerial);
void ContainerRefilling(ContainerItem& container);
void ContainerRefilled(ContainerItem& container);
void ObjectCreated(Item& item);
void ObjectDeleting(Item& item);
void AmountAsked(Item& item);
void ItemPickedUp(uint32_t serial);

void EquipmentChanged(Mobile& mobile);
void MobileGoing(Mobile& mobile);
void MobileHidden(Mobile& mobile);
void MobileIncoming(Mobile& mobile);
void VitalsChanged(Mobile& mobile, int32_t kinds);
void Attacking(Mobile& attacker);
void PlayerStatusChanged();
void PlayerDied(int32_t action);
void FollowingChanged(bool following);
void LoginConfirmed();
void PlayerStepped();

void SystemText(int32_t hue, int32_t font, const char* text);
void TextOverObject(WorldObject& object, const char* text, int32_t hue, int32_t font, Gump* attached, int32_t keep,
                    bool replace);
void NameOverObject(WorldObject& object, std::u16string_view name, int32_t hue, int32_t font);
void TextsMoved(WorldObject& object);
void ViewScrolled();
void MapLookChanged(bool force = false);
void DropWindowNow(Gump* window);
// Tells the observers to close the gump and forgets it: the handle is null afterwards. Most
// handles an object lets go of are already null, so that test stays with the caller.
inline void DropWindow(Gump*& window)
{
    Gump* dropped = window;
    window = nullptr;
    if (dropped != nullptr)
        DropWindowNow(dropped);
}
} // namespace worldobservers
