// No gumps exist yet, so the text is not shown.
#include "gumps/interaction/BarkGump.h"

void ShowBarkText(const char*, int32_t, int32_t) {}
