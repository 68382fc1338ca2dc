// The path search's node store and place index. Only slot numbers, keys of places and block
// counts are compared here: the search's own bookkeeping (the fuzz build does not trace them).
#include "world/PathNodeStore.h"

#include <sanitizer/asan_interface.h>

void PathNodeStore::Clear()
{
    // Poisoned until handed out again, so a node used after its search was cleared is still caught.
    for (size_t block = 0; block * kBlockNodes < m_used; ++block)
        ASAN_POISON_MEMORY_REGION(m_blocks[block].get(), kBlockNodes * sizeof(PathNode));
    m_used = 0;
    for (uint32_t at : m_filled)
        m_slots[at] = {};
    m_filled.clear();
}

void PathNodeStore::Release()
{
    for (const std::unique_ptr<PathNode[]>& block : m_blocks)
        ASAN_UNPOISON_MEMORY_REGION(block.get(), kBlockNodes * sizeof(PathNode));
    m_used = 0;
    m_blocks = std::vector<std::unique_ptr<PathNode[]>>();
    m_slots = std::vector<Slot>();
    m_filled = std::vector<uint32_t>();
}

PathNode& PathNodeStore::Add()
{
    if (m_used == m_blocks.size() * kBlockNodes) {
        m_blocks.push_back(std::make_unique<PathNode[]>(kBlockNodes));
        ASAN_POISON_MEMORY_REGION(m_blocks.back().get(), kBlockNodes * sizeof(PathNode));
    }
    PathNode& node = m_blocks[m_used / kBlockNodes][m_used % kBlockNodes];
    ++m_used;
    ASAN_UNPOISON_MEMORY_REGION(&node, sizeof node);
    node = PathNode{};
    return node;
}

size_t PathNodeStore::SlotOf(uint64_t key) const
{
    // Fibonacci hashing: the places of a search differ in their low bits of x, y and z alike.
    const uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed ^ (mixed >> 29)) & (m_slots.size() - 1);
}

PathNode* PathNodeStore::Find(uint64_t key) const
{
    if (m_slots.empty())
        return nullptr;
    for (size_t at = SlotOf(key);; at = (at + 1) & (m_slots.size() - 1)) {
        const Slot& slot = m_slots[at];
        if (slot.node == nullptr)
            return nullptr;
        if (slot.key == key)
            return slot.node;
    }
}

void PathNodeStore::Index(uint64_t key, PathNode* node)
{
    if ((m_filled.size() + 1) * 2 > m_slots.size())
        Grow();
    size_t at = SlotOf(key);
    while (m_slots[at].node != nullptr)
        at = (at + 1) & (m_slots.size() - 1);
    m_slots[at] = {key, node};
    m_filled.push_back(static_cast<uint32_t>(at));
}

void PathNodeStore::Grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 4096 : old.size() * 2, Slot{});
    m_filled.clear();
    for (const Slot& slot : old)
        if (slot.node != nullptr) {
            size_t at = SlotOf(slot.key);
            while (m_slots[at].node != nullptr)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = slot;
            m_filled.push_back(static_cast<uint32_t>(at));
        }
}
