// Pools for the classes created and released by the thousand as the view moves: land tiles,
// stretched land tiles, statics and plain items.
//
// A pool grows by one block when its free list is empty (512 statics, 64 items, 128 land tiles,
// 128 stretched land tiles) and never returns a block to the heap. A slot is constructed when
// handed out and destroyed when released, so a released object is out of the validity
// registry while its memory waits for reuse; the most recently released slot is handed out
// first.
#pragma once

#include <cstddef>
#include <cstdint>

class StaticObject;
class LandTile;
class StretchedLandTile;

enum class PoolKind : int32_t { Static, Item, Land, StretchedLand };

struct PoolStats {
    int32_t allocated = 0; // slots in all blocks; never falls
    int32_t live = 0;      // handed out and not yet released
    int32_t blockSize = 0;
};

// tests only: lets a test read what the program keeps.
PoolStats GetPoolStats(PoolKind kind);

// Raw slot of the pool's class; the caller constructs an object in it.
void* TakeFromPool(PoolKind kind);
// Gives a destroyed object's slot back.
void ReturnToPool(PoolKind kind, void* slot);

// A map static: the graphic passes the season substitution, amount and hue come from its
// tiledata record, the drawn graphic and hue from "art.def". Not placed.
StaticObject* AllocStaticObject(int32_t graphic);
LandTile* AllocLandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z);
StretchedLandTile* AllocStretchedLandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z,
                                          const int8_t corners[4]);

