/*
 * Decodes four kinds of server packet and passes their values on to the world code. Handlers take
 * effect once RegisterWorldPresentationHandlers has installed them in the dispatcher, and they
 * keep no state of their own.
 */
#include "world/ServerPresentation.h"

#include "world/Terrain.h"
#include "world/UpdateRange.h"

#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

void HandleMobileAction(std::span<const uint8_t> packet)
{
    // The reader advances with each call, so these reads must stay in packet order.
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint16_t action = r.U16();
    const uint16_t frameCount = r.U16();
    const uint16_t repeatCount = r.U16();
    const uint8_t backward = r.U8();
    const uint8_t repeat = r.U8();
    const uint8_t delay = r.U8();
    if (!r.ok())
        return;
    Item* object = FindObjectBySerial(serial);
    // The serial may name nothing or a plain item; this test is what makes the downcast to Mobile
    // valid.
    if (!object || !object->IsMobile())
        return;
    // The argument order differs from the packet's: delay goes before repeatCount.
    static_cast<Mobile*>(object)->PlayServerAction(action, frameCount, delay, repeatCount, backward != 0, repeat != 0);
}

void HandlePersonalLight(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint8_t level = r.U8();
    if (!r.ok())
        return;
    // Only the player's own light counts; the packet names other objects to no effect.
    Item* object = FindObjectBySerial(serial);
    if (object != nullptr && object->IsPlayer())
        SetPersonalLightLevel(level);
}

// The payload is ignored, so even an empty packet switches the check on.
void HandleMapBlockCheck(std::span<const uint8_t>) { SetMapBlockCheckEnabled(true); }

void HandleUpdateRange(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t range = r.U8();
    if (r.ok())
        SetUpdateRangeFromServer(range, /*keepDesired=*/true);
}

void RegisterWorldPresentationHandlers()
{
    SetPacketHandler(PacketId::MobileAction, HandleMobileAction);
    SetPacketHandler(PacketId::PersonalLight, HandlePersonalLight);
    SetPacketHandler(PacketId::MapBlockCheck, HandleMapBlockCheck);
    SetPacketHandler(PacketId::UpdateRange, HandleUpdateRange);
}
