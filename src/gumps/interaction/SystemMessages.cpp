// Until the text gumps land a system text is not shown.
#include "gumps/interaction/SystemMessages.h"

void ShowSystemMessage(int32_t, int32_t, const char*) {}
