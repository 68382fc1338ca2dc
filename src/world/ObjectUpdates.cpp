// Until the world model lands there are no objects to step.
#include "world/ObjectUpdates.h"

void WorldObjectsTick() {}
void AgePendingOverheadTexts() {}
