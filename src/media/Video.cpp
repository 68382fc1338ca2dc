#include "media/Video.h"

#include "core/Placeholder.h"

void OpenVideoGump(const char*, int32_t, int32_t) { VELMORA_PLACEHOLDER("logo and intro videos"); }
bool IsVideoPlaying()
{
    VELMORA_PLACEHOLDER("logo and intro videos");
    return false;
}
void CloseVideo() { VELMORA_PLACEHOLDER("logo and intro videos"); }
