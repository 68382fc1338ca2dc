// Received sound and music packets: 0x54 (a sound, with or without a position) and 0x6D (the
// server's music). While the server records an effect sequence, a positioned sound is one of its
// steps instead of playing now: the effect chains (world/EffectChains.h) install the recorder.
#pragma once

#include <cstdint>
#include <span>

// Takes a positioned sound (its id after the sound table's remapping) while a sequence is being
// recorded: true when the sound became a step, false to play it now.
class SoundStepRecorder {
public:
    virtual ~SoundStepRecorder() = default;
    virtual bool RecordSound(uint16_t id, uint16_t x, uint16_t y, uint16_t z) = 0;
};
// Installed at start-up (RegisterWorldHooks, world/WorldHooks.h); null: every sound plays.
void SetSoundStepRecorder(SoundStepRecorder* recorder);

void HandlePlaySoundPacket(std::span<const uint8_t> packet);
void HandleMusicPacket(std::span<const uint8_t> packet);
// Installs both with the dispatcher.
void RegisterSoundPacketHandlers();
