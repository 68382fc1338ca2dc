#include "core/FreedSlots.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sanitizer/asan_interface.h>

// The kept slots, oldest first, in an array made at its full size once: a list growing and
// shrinking as slots come and go would itself allocate in bursts. The newest slot not held back is
// handed out, still warm in the caches: handing out the oldest gave a window's parts memory freed a
// hundred closes before, gone cold.
struct FreedSlots::List {
    explicit List(size_t capacity) : slots(new void*[capacity]) {}
    void** slots;
    size_t count = 0;
};

void* FreedSlots::Take(size_t size)
{
    if (size > m_slotSize)
        return ::operator new(size);
    void* slot = nullptr;
    if (m_list != nullptr && m_list->count > m_behind) {
        // The held-back slots move down over the one taken, keeping their order.
        void** taken = m_list->slots + (m_list->count - 1 - m_behind);
        slot = *taken;
        std::memmove(taken, taken + 1, m_behind * sizeof(void*));
        --m_list->count;
        ASAN_UNPOISON_MEMORY_REGION(slot, size);
    } else {
        slot = ::operator new(m_slotSize);
    }
    // The part of the slot past the object stays out of bounds.
    ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(slot) + size, m_slotSize - size);
    return slot;
}

void FreedSlots::Give(void* slot, size_t size)
{
    if (slot == nullptr)
        return;
    if (size > m_slotSize) {
        ::operator delete(slot, size);
        return;
    }
    if (m_kept > 0) {
        if (m_list == nullptr)
            m_list = new List(m_kept);
        if (m_list->count < m_kept) {
            ASAN_POISON_MEMORY_REGION(slot, m_slotSize);
            m_list->slots[m_list->count++] = slot;
            return;
        }
    }
    ASAN_UNPOISON_MEMORY_REGION(slot, m_slotSize);
    ::operator delete(slot, m_slotSize);
}
