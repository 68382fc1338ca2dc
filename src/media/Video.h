// Video playback in a gump (the logo video at start-up).
#pragma once

#include <cstdint>

// Creates the gump that plays one video from the "music" folder.
void OpenVideoGump(const char* fileName, int32_t playMode, int32_t flag);
bool IsVideoPlaying();
void CloseVideo();
