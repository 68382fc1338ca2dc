#include "world/ObjectUse.h"

#include "core/Placeholder.h"

DraggedItemRecord DraggedItem;
bool PickUpPending = false;

void PickUpObject(WorldObject*, int32_t) { VELMORA_PLACEHOLDER("using, naming and picking up objects"); }
void UseObject(WorldObject*) { VELMORA_PLACEHOLDER("using, naming and picking up objects"); }
