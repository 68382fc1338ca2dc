#include "world/ServerPresentation.h"

#include "world/Terrain.h"
#include "world/UpdateRange.h"

#include "core/Placeholder.h"
#include "graphics/EffectChains.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

void HandleMobileAction(std::span<const uint8_t> packet)
{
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
    if (!object || !object->IsMobile())
        return;
    // While a sequence is recorded the action waits in the chain instead of playing.
    if (IsRecordingEffectChain()) {
        RecordMobileActionStep({serial, action, frameCount, delay, repeatCount, backward, repeat});
        return;
    }
    PlayServerAction(static_cast<Mobile*>(object), action, frameCount, delay, repeatCount, backward, repeat);
}

void HandlePersonalLight(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint32_t serial = r.U32();
    const uint8_t level = r.U8();
    if (!r.ok())
        return;
    if (Item* object = FindObjectBySerial(serial))
        SetPersonalLightLevel(object, level);
}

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

void PlayServerAction(Mobile*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("animation ticker");
}
void SetPersonalLightLevel(WorldObject*, int32_t) { VELMORA_PLACEHOLDER("item and mobile operations"); }
