#include "media/Sound.h"

#include "core/Placeholder.h"

void InitSoundState() { VELMORA_PLACEHOLDER("sound effects"); }
void ReleaseSound() { VELMORA_PLACEHOLDER("sound effects"); }
void CreateSoundDevice() { VELMORA_PLACEHOLDER("sound effects"); }
void UpdateSoundFades() { VELMORA_PLACEHOLDER("sound effects"); }

void SetSoundEnabled(bool) { VELMORA_PLACEHOLDER("sound effects"); }
void SetSoundVolume(int32_t) { VELMORA_PLACEHOLDER("sound effects"); }
