// Until the video module lands no video plays.
#include "media/Video.h"

void OpenVideoGump(const char*, int32_t, int32_t) {}
bool IsVideoPlaying() { return false; }
void CloseVideo() {}
