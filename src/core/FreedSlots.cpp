#include "core/FreedSlots.h"

#include <cstdint>
#include <new>
#include <sanitizer/asan_interface.h>

// A ring of kept slots, oldest first, made at its full size once: a list growing and shrinking as
// slots come and go would itself allocate in bursts. Without a hold-back the newest is handed out,
// still warm in the caches; with one, the oldest, as the newest are the ones held back.
struct FreedSlots::List {
    explicit List(size_t capacity) : slots(new void*[capacity]), capacity(capacity) {}
    void** slots;
    size_t capacity;
    size_t first = 0;
    size_t count = 0;
    void*& At(size_t i) { return slots[(first + i) % capacity]; }
};

void* FreedSlots::Take(size_t size)
{
    if (size > m_slotSize)
        return ::operator new(size);
    void* slot = nullptr;
    if (m_list != nullptr && m_list->count > m_behind) {
        if (m_behind == 0) {
            slot = m_list->At(m_list->count - 1);
        } else {
            slot = m_list->At(0);
            m_list->first = (m_list->first + 1) % m_list->capacity;
        }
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
            m_list->At(m_list->count++) = slot;
            return;
        }
    }
    ASAN_UNPOISON_MEMORY_REGION(slot, m_slotSize);
    ::operator delete(slot, m_slotSize);
}
