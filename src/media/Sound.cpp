// Until the audio module lands sound is silent.
#include "media/Sound.h"

void InitSoundState() {}
void ReleaseSound() {}
void CreateSoundDevice() {}
void UpdateSoundFades() {}
