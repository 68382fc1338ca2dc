// The nodes of a path search and their index by place, kept from one search to the next: a
// search makes up to eight nodes for each one it expands, and a node each in a deque's small
// chunks and a hash map's entries went through the allocator thousands of times a search.
#pragma once

#include "world/Pathfinding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PathNodeStore {
public:
    // Forgets every node and its index entry; the memory stays for the next search.
    void Clear();
    // Frees the memory as well.
    void Release();
    // A new node, as value-initialised, at an address that holds until Clear.
    PathNode& Add();
    size_t Size() const { return m_used; }
    // The node indexed under key, or null.
    PathNode* Find(uint64_t key) const;
    // Indexes node under key, which has none.
    void Index(uint64_t key, PathNode* node);

private:
    static constexpr size_t kBlockNodes = 256;
    struct Slot {
        uint64_t key = 0;
        PathNode* node = nullptr; // null: empty
    };
    size_t SlotOf(uint64_t key) const;
    void Grow();

    std::vector<std::unique_ptr<PathNode[]>> m_blocks;
    size_t m_used = 0;
    // Open addressing with linear probing, a power of two of slots at most half full; the slots
    // filled are listed so that Clear empties only those.
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_filled;
};
