#include "world/UpdateRange.h"

#include "core/Placeholder.h"

void UpdateRangeTick() { VELMORA_PLACEHOLDER("update range"); }

void SetColorOutOfRange(int32_t) { VELMORA_PLACEHOLDER("update range"); }
