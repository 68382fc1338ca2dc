// Multis (houses and boats built from component records) and the cache of player house designs.
#pragma once

#include <cstdint>

class MultiComponentList;

// Empties and deletes an item's multi component list; the components are released unless
// keepComponents (they are then released on their own as placed objects).
void ReleaseMultiComponents(MultiComponentList* list, bool keepComponents);
// How far a multi's components reach from its item, in tiles.
int32_t MultiExtent(const MultiComponentList* list);

namespace MultiCache {
void TrimToLimit();
} // namespace MultiCache
