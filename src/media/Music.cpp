#include "media/Music.h"

#include "core/Placeholder.h"

void InitMidiState() { VELMORA_PLACEHOLDER("music manager"); }
void CloseMidi() { VELMORA_PLACEHOLDER("music manager"); }
void UpdateMidiFade() { VELMORA_PLACEHOLDER("music manager"); }
void OnMidiNotify() { VELMORA_PLACEHOLDER("music manager"); }

void SetMusicEnabled(bool) { VELMORA_PLACEHOLDER("music manager"); }
void SetMusicVolume(int32_t) { VELMORA_PLACEHOLDER("music manager"); }
