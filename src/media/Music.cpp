// Until the audio module lands no music plays.
#include "media/Music.h"

void InitMidiState() {}
void CloseMidi() {}
void UpdateMidiFade() {}
void OnMidiNotify() {}
