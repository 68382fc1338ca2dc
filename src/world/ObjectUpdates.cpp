#include "world/ObjectUpdates.h"

#include "core/Placeholder.h"

void WorldObjectsTick() { VELMORA_PLACEHOLDER("object updates"); }
void AgePendingOverheadTexts() { VELMORA_PLACEHOLDER("object updates"); }
