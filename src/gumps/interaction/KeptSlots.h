// The memory of objects a window makes and frees together, kept for the next ones. Opening a
// mahjong board makes its game, its windows and the gumps of all 136 tiles, and closing it frees
// them; from the sanitizer's allocator each was memory it had held back for a long while, cold in
// the caches or given back to the system, and they were a good part of opening a board.
//
// A kept slot is poisoned while it waits, and handed out again only while more than `behind`
// slots wait: the memory of the objects freed last is not reused by the next ones, so an object
// of the board closed last used after its board closed still reads poisoned memory. Oldest first;
// past `capacity` waiting slots, a freed one goes back to the allocator. Main thread only. A
// class's kept slots are a constant-initialised static, reachable to the end.
#pragma once

#include <array>
#include <cstddef>
#include <new>

#include <sanitizer/asan_interface.h>

template <size_t SlotSize, size_t Capacity, size_t Behind>
class KeptSlots {
    static_assert(Behind < Capacity);

public:
    void* Take(size_t size)
    {
        if (size != SlotSize || m_count <= Behind)
            return ::operator new(size);
        void* slot = m_slots[m_first];
        m_first = (m_first + 1) % Capacity;
        --m_count;
        ASAN_UNPOISON_MEMORY_REGION(slot, SlotSize);
        return slot;
    }

    void Give(void* slot, size_t size)
    {
        if (slot == nullptr)
            return;
        if (size != SlotSize || m_count == Capacity) {
            ::operator delete(slot, size);
            return;
        }
        ASAN_POISON_MEMORY_REGION(slot, SlotSize);
        m_slots[(m_first + m_count) % Capacity] = slot;
        ++m_count;
    }

private:
    std::array<void*, Capacity> m_slots{};
    size_t m_first = 0;
    size_t m_count = 0;
};
