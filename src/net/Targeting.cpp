#include "net/Targeting.h"

#include "core/Placeholder.h"

bool IsTargetCursorUp()
{
    VELMORA_PLACEHOLDER("targeting requests and replies");
    return false;
}
void CancelTarget() { VELMORA_PLACEHOLDER("targeting requests and replies"); }
int32_t GetTargetType()
{
    VELMORA_PLACEHOLDER("targeting requests and replies");
    return 0;
}
int32_t GetTargetKind()
{
    VELMORA_PLACEHOLDER("targeting requests and replies");
    return 0;
}
