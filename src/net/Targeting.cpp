// Until targeting lands no target cursor is ever up.
#include "net/Targeting.h"

bool IsTargetCursorUp() { return false; }
void CancelTarget() {}
