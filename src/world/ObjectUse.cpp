#include "world/ObjectUse.h"

#include "core/Placeholder.h"

DraggedItemRecord DraggedItem;
bool PickUpPending = false;

void SetDragGumpFactory(Gump* (*)()) { VELMORA_PLACEHOLDER("using, naming and picking up objects"); }
void PickUpObject(WorldObject*, int32_t) { VELMORA_PLACEHOLDER("using, naming and picking up objects"); }
void UseObject(WorldObject*) { VELMORA_PLACEHOLDER("using, naming and picking up objects"); }
