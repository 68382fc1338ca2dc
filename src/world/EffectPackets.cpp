/*
 * Turns received effect, drag, sequence and weather packets into calls on the effect, chain and
 * weather code. Each of these handlers reads its fields first and acts only if the reader is still
 * ok, so a truncated packet has no effect. In effect and drag packets, serials without a mobile in
 * the world become 0, which stands for a plain location. A few other ids are read and dropped. The
 * registration at the end binds packet ids to handlers.
 */
#include "world/EffectPackets.h"

#include "world/EffectChains.h"
#include "world/Effects.h"
#include "world/Weather.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"

namespace {

uint32_t MobileOrNone(uint32_t serial) { return FindEffectMobile(serial) ? serial : 0; }

// The fields common to 0x70, 0xC0 and 0xC7; false for a truncated packet.
bool ReadEffect(PacketReader& r, bool hued, EffectSpec& spec)
{
    // The line order is the wire order: 27 bytes, or 35 with hue and renderMode.
    spec.type = r.U8();
    spec.sourceSerial = r.U32();
    spec.targetSerial = r.U32();
    spec.graphic = r.U16();
    spec.sourceX = r.U16();
    spec.sourceY = r.U16();
    spec.sourceZ = static_cast<int8_t>(r.U8());
    spec.targetX = r.U16();
    spec.targetY = r.U16();
    spec.targetZ = static_cast<int8_t>(r.U8());
    spec.speed = r.U8();
    spec.duration = r.U8();
    spec.flagA = r.U8();
    spec.bounce = r.U8();
    spec.fixedDirection = r.U8();
    spec.explodes = r.U8();
    if (hued) {
        spec.hue = r.U32();
        spec.renderMode = r.U32();
    }
    if (!r.ok())
        return false;
    // Replaced only once the whole packet has been read. If the source is gone but the target is
    // present, the effect is described as going from a location to an object.
    spec.sourceSerial = MobileOrNone(spec.sourceSerial);
    spec.targetSerial = MobileOrNone(spec.targetSerial);
    return true;
}

} // namespace

void HandleGraphicEffect(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    EffectSpec spec;
    if (ReadEffect(r, false, spec))
        CreateGraphicEffect(spec);
}

void HandleHuedEffect(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    EffectSpec spec;
    if (ReadEffect(r, true, spec))
        CreateEffect(spec);
}

void HandleParticleEffect(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    EffectSpec spec;
    if (!ReadEffect(r, true, spec))
        return;
    // Effect number, explosion effect and sound, serial, layer and two bytes are not used.
    r.Skip(13);
    // Graphics 0 and 1 make nothing here, and a packet too short for the skipped tail is dropped
    // as well.
    if (r.ok() && spec.graphic > 1)
        CreateEffect(spec);
}

void HandleDragEffect(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint16_t graphic = r.U16();
    const uint8_t offset = r.U8();
    r.Skip(4);
    const uint32_t source = MobileOrNone(r.U32());
    // Declarators are initialised left to right, which keeps the reads in packet order. Reading
    // directly inside the argument list of a Create call would not, since C++ leaves that order
    // unspecified.
    const int32_t sx = r.U16(), sy = r.U16(), sz = r.U8();
    const uint32_t target = MobileOrNone(r.U32());
    const int32_t tx = r.U16(), ty = r.U16(), tz = r.U8();
    if (!r.ok())
        return;
    // The sum is cut to 16 bits: 0x0EED with offset 2 gives 0x0EEF.
    const auto effect = static_cast<uint16_t>(graphic + offset);
    // The order of the tests matters: once both being 0 is ruled out, source == 0 implies a
    // target, and target == 0 implies a source.
    if (source == 0 && target == 0)
        CreateDragEffectLocToLoc(effect, sx, sy, sz, tx, ty, tz);
    else if (source == 0)
        CreateDragEffectLocToObj(effect, sx, sy, sz, target);
    else if (target == 0)
        CreateDragEffectObjToLoc(effect, source, tx, ty, tz);
    else
        CreateDragEffectObjToObj(effect, source, target);
}

void HandleSequence(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t value = r.U8();
    if (!r.ok())
        return;
    // The byte doubles as command and count: 3 closes the recording and plays the chain three
    // times.
    if (value == 0)
        BeginEffectSequence();
    else
        EndEffectSequence(value);
}

void HandleWeather(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t type = r.U8();
    const uint8_t count = r.U8();
    const auto temperature = static_cast<int8_t>(r.U8());
    if (r.ok())
        ApplyWeather(type, count, temperature);
}

// Reads and discards; no state changes, whatever the byte holds and even if it is absent.
void HandleIgnoredByte(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    (void)r.U8();
}
void HandleIgnoredBytes(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    (void)r.U8();
    (void)r.U8();
}
void HandleIgnoredPair(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    (void)r.U32();
    (void)r.U32();
}
void HandleIgnoredFlagSerial(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    (void)r.U8();
    (void)r.U32();
}

void RegisterEffectPacketHandlers()
{
    SetPacketHandler(PacketId::GraphicEffect, HandleGraphicEffect);
    SetPacketHandler(PacketId::HuedEffect, HandleHuedEffect);
    SetPacketHandler(PacketId::ParticleEffect, HandleParticleEffect);
    SetPacketHandler(PacketId::DragEffect, HandleDragEffect);
    SetPacketHandler(PacketId::Sequence, HandleSequence);
    SetPacketHandler(PacketId::Weather, HandleWeather);
    SetPacketHandler(PacketId::KeepAlive, HandleIgnoredByte);
    SetPacketHandler(PacketId::ChatOpen, HandleIgnoredByte);
    SetPacketHandler(PacketId::IgnoredBytes69, HandleIgnoredBytes);
    SetPacketHandler(PacketId::IgnoredBytes6A, HandleIgnoredBytes);
    SetPacketHandler(PacketId::IgnoredPair, HandleIgnoredPair);
    SetPacketHandler(PacketId::IgnoredFlagSerialC9, HandleIgnoredFlagSerial);
    SetPacketHandler(PacketId::IgnoredFlagSerialCA, HandleIgnoredFlagSerial);
}
