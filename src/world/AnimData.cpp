#include "world/AnimData.h"

#include "core/DataFiles.h"
#include "core/Memory.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<ItemAnimEntry[]> g_anim;
int32_t g_tickCounter = 0;

} // namespace

bool LoadAnimDataFromBytes(const uint8_t* data, size_t size)
{
    // A table read again (a reload, another file) is cleared in place rather than its 1.2 MB
    // given back and taken again: the first entry set, then copied over twice as many each
    // step (a handful of block copies, not one per entry).
    if (g_anim) {
        ItemAnimEntry* table = g_anim.get();
        constexpr size_t count = kAnimDataEntries;
        table[0] = ItemAnimEntry{};
        for (size_t done = 1; done < count; done *= 2)
            std::copy_n(table, std::min(done, count - done), table + done);
    } else {
        g_anim = std::make_unique<ItemAnimEntry[]>(kAnimDataEntries);
    }
    if (!data)
        size = 0;
    size_t pos = 0;
    for (int32_t i = 0; i < kAnimDataEntries; ++i) {
        if (i % 8 == 0)
            pos += 4;
        if (pos + kAnimDataEntrySize > size)
            return false;
        ItemAnimEntry& entry = g_anim[i];
        for (int32_t f = 0; f < 64; ++f)
            entry.frames[f] = static_cast<int8_t>(data[pos + static_cast<size_t>(f)]);
        entry.frameCount = data[pos + 65] > 64 ? 64 : data[pos + 65];
        entry.currentFrame = data[pos + 64];
        if (entry.currentFrame >= entry.frameCount)
            entry.currentFrame = 0;
        entry.interval = data[pos + 66];
        entry.startDelay = data[pos + 67];
        pos += kAnimDataEntrySize;
    }
    return true;
}

bool LoadAnimDataFromFile(const std::string& path)
{
    const std::optional<bool> parsed =
        ParseWholeFile(path, 2 * kAnimDataGroupSize * (kAnimDataEntries / 8), LoadAnimDataFromBytes);
    if (!parsed) {
        // No file: an empty table, so no item animates.
        (void)LoadAnimDataFromBytes(nullptr, 0);
        return false;
    }
    return *parsed;
}

void LoadAnimData()
{
    // A missing file is no error: items keep their first frame.
    (void)LoadAnimDataFromFile(FindDataFile("animdata.mul").string());
}

void FreeAnimData() { g_anim.reset(); }

ItemAnimEntry* GetItemAnimEntry(int32_t graphic)
{
    if (!g_anim || graphic < 0 || graphic >= kAnimDataEntries)
        return nullptr;
    return &g_anim[graphic];
}

void ResetAnimationTickCounter() { g_tickCounter = 0; }

void AdvanceItemAnimations()
{
    ++g_tickCounter;
    for (StaticObject* object = AnimatedList.head; object; object = object->m_animNext) {
        if (!IsValidObject(object))
            break;
        if (object->IsCulled())
            continue;
        ItemAnimEntry* entry = GetItemAnimEntry(object->m_graphic);
        if (!entry || entry->interval == 0 || (g_tickCounter + entry->startDelay) % entry->interval != 0)
            continue;
        object->RemoveFromCellGrid();
        if (entry->lastAdvancedTick != g_tickCounter) {
            if (++entry->currentFrame >= entry->frameCount)
                entry->currentFrame = 0;
            entry->lastAdvancedTick = g_tickCounter;
        }
        object->m_graphicOffset = entry->frames[entry->currentFrame];
        object->PlaceInCellGrid();
    }
}
