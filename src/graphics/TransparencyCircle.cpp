#include "graphics/TransparencyCircle.h"

#include "core/Placeholder.h"

void TransparencyCircle::SetRadius(int32_t) { VELMORA_PLACEHOLDER("transparency circle"); }
void TransparencyCircle::SetCenter(int32_t, int32_t) { VELMORA_PLACEHOLDER("transparency circle"); }
