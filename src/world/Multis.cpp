#include "world/Multis.h"

#include "core/Placeholder.h"

void ReleaseMultiComponents(MultiComponentList*, bool) { VELMORA_PLACEHOLDER("multis and the multi cache"); }
int32_t MultiExtent(const MultiComponentList*)
{
    VELMORA_PLACEHOLDER("multis and the multi cache");
    return 0;
}
void MultiCache::TrimToLimit() { VELMORA_PLACEHOLDER("multis and the multi cache"); }
