#include "world/ObjectPools.h"

#include "core/Report.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Tiledata.h"

#include <new>
#include <vector>

namespace {

struct Pool {
    size_t slotSize = 0;
    size_t slotAlign = 0;
    int32_t blockSize = 0;
    std::vector<void*> freeSlots; // back = head of the free list
    PoolStats stats;
};

Pool& GetPool(PoolKind kind)
{
    // The pools outlive every object, so they are built once and never torn down.
    static Pool* pools = [] {
        auto* p = new Pool[4];
        p[0] = {sizeof(StaticObject), alignof(StaticObject), 512, {}, {}};
        p[1] = {sizeof(Item), alignof(Item), 64, {}, {}};
        p[2] = {sizeof(LandTile), alignof(LandTile), 128, {}, {}};
        p[3] = {sizeof(StretchedLandTile), alignof(StretchedLandTile), 128, {}, {}};
        for (int i = 0; i < 4; ++i)
            p[i].stats.blockSize = p[i].blockSize;
        return p;
    }();
    return pools[static_cast<int32_t>(kind)];
}

size_t RoundUp(size_t size, size_t align) { return (size + align - 1) / align * align; }

} // namespace

PoolStats GetPoolStats(PoolKind kind) { return GetPool(kind).stats; }

void* TakeFromPool(PoolKind kind)
{
    Pool& pool = GetPool(kind);
    if (pool.freeSlots.empty()) {
        size_t stride = RoundUp(pool.slotSize, pool.slotAlign);
        auto* block = static_cast<unsigned char*>(
            ::operator new(stride * static_cast<size_t>(pool.blockSize), std::align_val_t(pool.slotAlign)));
        // Last to second onto the free list, so the second slot is handed out next.
        for (int32_t i = pool.blockSize - 1; i >= 1; --i)
            pool.freeSlots.push_back(block + stride * static_cast<size_t>(i));
        pool.stats.allocated += pool.blockSize;
        ++pool.stats.live;
        // Blocks are never freed; keeping them listed keeps them reachable for leak checkers.
        static std::vector<void*>* blocks = new std::vector<void*>;
        blocks->push_back(block);
        return block;
    }
    void* slot = pool.freeSlots.back();
    pool.freeSlots.pop_back();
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
    pool.freeSlots.push_back(slot);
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

