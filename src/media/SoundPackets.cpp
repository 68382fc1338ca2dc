/*
 * Decodes received sound and music packets and hands them to the players. A sound becomes the
 * repeating background sound, a step for the installed recorder, or a positioned effect played at
 * once. Nothing is acted on until the reader reports success for the fields read.
 */
#include "media/SoundPackets.h"

#include "core/DefTables.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"

namespace {

SoundStepRecorder* g_recorder = nullptr;

} // namespace

void SetSoundStepRecorder(SoundStepRecorder* recorder) { g_recorder = recorder; }

void HandlePlaySoundPacket(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint8_t mode = r.U8();
    uint16_t id = r.U16();
    r.Skip(2);
    const uint16_t x = r.U16(), y = r.U16(), z = r.U16();
    if (!r.ok())
        return;
    // Leaves before the remapping, so a background id is used as received and its position is
    // ignored.
    if (mode == 0) {
        SetRepeatingSound(id);
        return;
    }
    if (const DefTable* table = GetDefTable(kDefSound); table && table->IsRemapped(id))
        id = TranslateId(table, id, 0);
    if (id > 1386)
        return;
    // The recorder is asked last, so it sees only remapped ids that passed the range check.
    if (g_recorder != nullptr && g_recorder->RecordSound(id, x, y, z))
        return;
    PlaySoundAt(id, static_cast<int16_t>(x), static_cast<int16_t>(y), 1.0f, 0, 0, 0);
}

void HandleMusicPacket(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    const uint16_t number = r.U16();
    if (r.ok())
        PlayServerMusic(number);
}

void RegisterSoundPacketHandlers()
{
    SetPacketHandler(PacketId::Sound, HandlePlaySoundPacket);
    SetPacketHandler(PacketId::Music, HandleMusicPacket);
}
