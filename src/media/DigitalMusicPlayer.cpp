// Until the MP3 player lands there is no digital track: every number falls back to MIDI.
#include "media/DigitalMusicPlayer.h"

#include "core/Placeholder.h"

bool CreateDigitalMusicPlayer(platform::AudioDevice*)
{
    VELMORA_PLACEHOLDER("the digital music player");
    return false;
}

void DestroyDigitalMusicPlayer() { VELMORA_PLACEHOLDER("the digital music player"); }

DigitalMusicPlayer* GetDigitalMusicPlayer()
{
    VELMORA_PLACEHOLDER("the digital music player");
    return nullptr;
}
