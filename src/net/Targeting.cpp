#include "net/Targeting.h"

#include "core/Placeholder.h"

bool IsTargetCursorUp()
{
    VELMORA_PLACEHOLDER("targeting requests and replies");
    return false;
}
void CancelTarget() { VELMORA_PLACEHOLDER("targeting requests and replies"); }
