// The SDL2 audio backend: one output device whose audio callback runs the mixer. Only the
// program links it.
#pragma once

#include "platform/Audio.h"

namespace platform {

// Null when SDL has no audio output (no sound hardware or driver) or cannot be loaded; the
// callers then stay silent.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();

} // namespace platform
