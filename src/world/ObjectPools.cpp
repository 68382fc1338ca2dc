#include "world/ObjectPools.h"

#include "core/Report.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Tiledata.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The free slots form a list threaded through the slots themselves (a released slot's first word
// holds the next free one), so giving a slot back or taking one is a load and a store, with no
// list of its own to grow.
struct Pool {
    size_t slotSize = 0;
    size_t slotAlign = 0;
    int32_t blockSize = 0;
    void* freeHead = nullptr; // the most recently returned slot, handed out next
    PoolStats stats;
};

void* NextFree(void* slot)
{
    void* next = nullptr;
    std::memcpy(&next, slot, sizeof next);
    return next;
}

void SetNextFree(void* slot, void* next) { std::memcpy(slot, &next, sizeof next); }

// The pools outlive every object, so they are set up at compile time and never torn down.
constinit Pool g_pools[4] = {
    {sizeof(StaticObject), alignof(StaticObject), 512, nullptr, {0, 0, 512}},
    {sizeof(Item), alignof(Item), 64, nullptr, {0, 0, 64}},
    {sizeof(LandTile), alignof(LandTile), 128, nullptr, {0, 0, 128}},
    {sizeof(StretchedLandTile), alignof(StretchedLandTile), 128, nullptr, {0, 0, 128}},
};

Pool& GetPool(PoolKind kind) { return g_pools[static_cast<int32_t>(kind)]; }

size_t RoundUp(size_t size, size_t align) { return (size + align - 1) / align * align; }

// A new block: its first slot is handed out now and the rest go onto the free list in order,
// so the second slot is handed out next.
[[gnu::noinline]] void* TakeNewBlock(Pool& pool)
{
    const size_t stride = RoundUp(pool.slotSize, pool.slotAlign);
    auto* block = static_cast<unsigned char*>(
        ::operator new(stride * static_cast<size_t>(pool.blockSize), std::align_val_t(pool.slotAlign)));
    void* next = nullptr;
    for (int32_t i = pool.blockSize - 1; i >= 1; --i) {
        void* slot = block + stride * static_cast<size_t>(i);
        SetNextFree(slot, next);
        next = slot;
    }
    pool.freeHead = next;
    pool.stats.allocated += pool.blockSize;
    ++pool.stats.live;
    // Blocks are never freed; keeping them listed keeps them reachable for leak checkers.
    static std::vector<void*>* blocks = new std::vector<void*>;
    blocks->push_back(block);
    return block;
}

} // namespace

PoolStats GetPoolStats(PoolKind kind) { return GetPool(kind).stats; }

void* TakeFromPool(PoolKind kind)
{
    Pool& pool = GetPool(kind);
    void* slot = pool.freeHead;
    if (slot == nullptr)
        return TakeNewBlock(pool);
    pool.freeHead = NextFree(slot);
    ++pool.stats.live;
    return slot;
}

void ReturnToPool(PoolKind kind, void* slot)
{
    Pool& pool = GetPool(kind);
    if (!slot)
        return;
    if (pool.stats.live <= 0)
        ReportBrokenAssumption();
    --pool.stats.live;
    SetNextFree(slot, pool.freeHead);
    pool.freeHead = slot;
}

StaticObject* AllocStaticObject(int32_t graphic)
{
    graphic = SeasonTranslateStatic(graphic) & 0x3FFF;
    auto* object = new (TakeFromPool(PoolKind::Static)) StaticObject();
    const TiledataItemRecord& record = GetItemTiledata(graphic);
    object->m_amount = static_cast<uint16_t>(record.value & 0xFFFF);
    object->m_hue = record.staticHue;
    object->SetGraphic(graphic);
    return object;
}

LandTile* AllocLandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z)
{
    return new (TakeFromPool(PoolKind::Land)) LandTile(landGraphic, x, y, z);
}

StretchedLandTile* AllocStretchedLandTile(int32_t landGraphic, int32_t x, int32_t y, int32_t z, const int8_t corners[4])
{
    return new (TakeFromPool(PoolKind::StretchedLand)) StretchedLandTile(landGraphic, x, y, z, corners);
}

