// Freed memory of objects made and freed in bursts, kept for the next ones rather than taken from
// the allocator afresh: windows make and close their parts by the dozen, a board its 136 tiles,
// the world its mobiles, markers and ghosts. Under the address sanitizer each fresh allocation
// lands on memory its own quarantine held back for long, cold and often given back to the system.
//
// A kept slot is poisoned for the sanitizer while it waits, so a use of a freed object is still
// caught until its slot is handed out again. With `behind` above zero the slots freed last are not
// handed out at all while fewer than `behind` were freed after them: an object of a window closed
// just before, used after its window closed, still reads poisoned memory. Main thread only. Built
// constant, so a list exists before any static object is made or freed; its slots stay reachable.
#pragma once

#include <cstddef>

class FreedSlots {
public:
    // Objects of up to slotSize bytes take a whole slot (the bytes past the object poisoned); at
    // most kept slots wait.
    constexpr FreedSlots(size_t slotSize, size_t kept, size_t behind = 0)
        : m_slotSize(slotSize), m_kept(kept), m_behind(behind)
    {
    }
    // A kept slot when size fits one, else new memory (a slot's size when it fits).
    void* Take(size_t size);
    // Keeps the slot, or frees it when the list is full; size is what Take was asked for.
    void Give(void* slot, size_t size);

private:
    struct List;
    size_t m_slotSize;
    size_t m_kept;
    size_t m_behind;
    List* m_list = nullptr; // made on first use, never destroyed: objects freed at exit still find it
};
