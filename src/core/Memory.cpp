#include "core/Memory.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An open-addressing set of addresses (linear probing, deletion by backward shift): no node is
// allocated per object, so registering the thousands of objects a view move creates costs a
// probe or two each. Slot value 0 is empty; null is never registered. Every object made and
// released passes through here and most packets ask about a few, so the table is plain data set
// up at compile time (a first table in static storage, no guard to test on each call) and the
// mask is kept rather than worked out from a size.
class PointerSet {
public:
    // At most a quarter full: every object made and released inserts and erases, a lookup or an
    // erase walks the rest of its run, and the addresses of one pool block, hashed to nearby
    // slots, make runs that at half full cost a probe or two more on each of those calls. A slot
    // is a word, so the table stays small beside the objects it counts.
    void Insert(uintptr_t key)
    {
        if ((m_count + 1) * 4 > m_mask + 1)
            Grow();
        const size_t i = Find(key);
        if (m_slots[i] == key)
            return;
        m_slots[i] = key;
        ++m_count;
    }

    void Erase(uintptr_t key)
    {
        size_t hole = Find(key);
        if (m_slots[hole] != key)
            return;
        // Pull later members of the probe run back over the hole, so no run is broken.
        const size_t mask = m_mask;
        for (size_t j = (hole + 1) & mask; m_slots[j] != 0; j = (j + 1) & mask) {
            const size_t home = Hash(m_slots[j]) & mask;
            // Movable when its home does not lie cyclically in (hole, j].
            if (((j - home) & mask) >= ((j - hole) & mask)) {
                m_slots[hole] = m_slots[j];
                hole = j;
            }
        }
        m_slots[hole] = 0;
        --m_count;
    }

    bool Contains(uintptr_t key) const { return m_slots[Find(key)] == key; }

private:
    static constexpr size_t kFirstSize = 1024;

    // Objects of one pool block lie side by side: within a region of sixteen bytes a slot,
    // neighbouring addresses get neighbouring slots (few cache lines touched), while the region
    // number is scrambled so that distant regions do not pile onto the same slots. The region
    // spans the table once: a larger one wrapped onto itself, and a pool block's objects, a
    // table's width apart, fell on the same slots and made long runs.
    size_t Hash(uintptr_t key) const
    {
        const uint64_t k = static_cast<uint64_t>(key);
        return static_cast<size_t>((k >> 4) + (k >> m_regionShift) * 0x9E3779B97F4A7C15ull);
    }

    // The slot holding key, or the empty slot where it would go.
    size_t Find(uintptr_t key) const
    {
        size_t i = Hash(key) & m_mask;
        for (uintptr_t slot = m_slots[i]; slot != key && slot != 0; slot = m_slots[i])
            i = (i + 1) & m_mask;
        return i;
    }

    // Rare: kept out of line so that inserting saves no registers for it.
    [[gnu::noinline]] void Grow()
    {
        uintptr_t* old = m_slots;
        const size_t oldSize = m_mask + 1;
        const size_t size = oldSize * 2;
        // The first table is static storage; a later one goes back to the heap when outgrown.
        m_slots = new uintptr_t[size]();
        m_mask = size - 1;
        m_regionShift = 4 + std::countr_zero(size);
        for (size_t at = 0; at < oldSize; ++at)
            if (old[at] != 0)
                m_slots[Find(old[at])] = old[at];
        if (old != m_first)
            delete[] old;
    }

    uintptr_t m_first[kFirstSize] = {};
    uintptr_t* m_slots = m_first;
    size_t m_mask = kFirstSize - 1;
    size_t m_count = 0;
    int m_regionShift = 4 + std::countr_zero(kFirstSize);
};

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The registry is asked about on nearly every packet and almost never from two threads at once:
// a word taken with one exchange costs a fraction of a mutex's lock and unlock calls. A thread
// that finds it taken spins briefly, then gives way. The wait is a call of its own, so the
// untaken case stays a few instructions inside each caller.
class RegistryLock {
public:
    void lock()
    {
        if (m_taken.exchange(true, std::memory_order_acquire))
            Wait();
    }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    [[gnu::noinline]] void Wait()
    {
        for (int spins = 0; m_taken.exchange(true, std::memory_order_acquire); ++spins) {
            while (m_taken.load(std::memory_order_relaxed)) {
                if (++spins < 64)
                    CpuRelax();
                else
                    std::this_thread::yield();
            }
        }
    }

    std::atomic<bool> m_taken{false};
};

// Constant-initialized: objects made during static initialization find it ready.
constinit RegistryLock g_registryLock;

// Constant-initialized and never destroyed: objects made during static initialization find it
// ready, and objects released during exit still find it.
constinit PointerSet g_live;

PointerSet& Registry() { return g_live; }

} // namespace

void* MemAlloc(size_t size) { return std::malloc(size); }

void MemFree(void* block)
{
    if (IsLivePointer(block))
        std::free(block);
}

bool IsLivePointer(const void* pointer)
{
    return pointer != nullptr && reinterpret_cast<uintptr_t>(pointer) != kFreedMemoryFill;
}

void RegisterLiveObject(const void* object)
{
    if (!IsLivePointer(object))
        return;
    std::lock_guard lock(g_registryLock);
    Registry().Insert(reinterpret_cast<uintptr_t>(object));
}

void UnregisterLiveObject(const void* object)
{
    std::lock_guard lock(g_registryLock);
    Registry().Erase(reinterpret_cast<uintptr_t>(object));
}

bool IsValidObject(const void* object)
{
    if (!IsLivePointer(object))
        return false;
    std::lock_guard lock(g_registryLock);
    return Registry().Contains(reinterpret_cast<uintptr_t>(object));
}
