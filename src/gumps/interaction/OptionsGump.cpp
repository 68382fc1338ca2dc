// Until the options window lands nothing captures keys.
#include "gumps/interaction/OptionsGump.h"

Gump* FindOptionsGumpCapturing(Gump*) { return nullptr; }
void StoreCapturedKey(Gump*, uint32_t, uint32_t) {}
