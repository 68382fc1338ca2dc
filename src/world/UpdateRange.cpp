// Until the update range lands nothing is range-checked.
#include "world/UpdateRange.h"

void UpdateRangeTick() {}
