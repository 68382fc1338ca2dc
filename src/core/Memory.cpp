#include "core/Memory.h"

#include <atomic>
#include <bit>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// An open-addressing set of addresses (linear probing, deletion by backward shift): no node is
// allocated per object, so registering the thousands of objects a view move creates costs a
// probe or two each. Slot value 0 is empty; null is never registered.
//
// The validity test is asked far more often than objects come and go (several times a packet),
// so it takes no lock: writers (under the registry's lock) make the sequence odd while they
// change the slots and even again after, and a reader that saw it odd, or changed across its
// probe, probes again. A table outgrown stays allocated, as a reader on another thread may still
// be probing it.
class PointerSet {
public:
    // At most half full: every object made and released inserts and erases, and an erase walks
    // the rest of its run, which past half full grows long. Writers hold the registry's lock.
    void Insert(uintptr_t key)
    {
        if ((m_count + 1) * 2 > Size(m_table))
            Grow();
        Table* t = m_table.load(std::memory_order_relaxed);
        const size_t i = Find(*t, key);
        if (Load(t->slots[i]) == key)
            return;
        const uint32_t sequence = BeginWrite();
        Store(t->slots[i], key);
        EndWrite(sequence);
        ++m_count;
    }

    void Erase(uintptr_t key)
    {
        if (m_count == 0)
            return;
        Table* t = m_table.load(std::memory_order_relaxed);
        size_t hole = Find(*t, key);
        if (Load(t->slots[hole]) != key)
            return;
        const uint32_t sequence = BeginWrite();
        // Pull later members of the probe run back over the hole, so no run is broken.
        const size_t mask = t->size - 1;
        for (size_t j = (hole + 1) & mask; Load(t->slots[j]) != 0; j = (j + 1) & mask) {
            const uintptr_t moved = Load(t->slots[j]);
            const size_t home = Hash(*t, moved) & mask;
            // Movable when its home does not lie cyclically in (hole, j].
            const bool homeBetween = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (!homeBetween) {
                Store(t->slots[hole], moved);
                hole = j;
            }
        }
        Store(t->slots[hole], 0);
        EndWrite(sequence);
        --m_count;
    }

    // Safe without the lock, from any thread.
    bool Contains(uintptr_t key) const
    {
        for (;;) {
            const uint32_t before = m_sequence.load(std::memory_order_acquire);
            if ((before & 1) != 0) {
                CpuRelax();
                continue;
            }
            const Table* t = m_table.load(std::memory_order_acquire);
            const bool found = t != nullptr && Load(t->slots[Find(*t, key)]) == key;
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_sequence.load(std::memory_order_relaxed) == before)
                return found;
        }
    }

private:
    struct Table {
        explicit Table(size_t n) : slots(new uintptr_t[n]()), size(n), regionShift(4 + std::countr_zero(n)) {}
        std::unique_ptr<uintptr_t[]> slots;
        size_t size;
        int regionShift;
    };

    static void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    // The slots are read while a writer on another thread may change them: every access is atomic
    // (relaxed; the sequence orders them), which costs a plain load or store.
    static uintptr_t Load(const uintptr_t& slot)
    {
        return std::atomic_ref<uintptr_t>(const_cast<uintptr_t&>(slot)).load(std::memory_order_relaxed);
    }
    static void Store(uintptr_t& slot, uintptr_t value)
    {
        std::atomic_ref<uintptr_t>(slot).store(value, std::memory_order_relaxed);
    }

    uint32_t BeginWrite()
    {
        const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        return sequence;
    }
    void EndWrite(uint32_t sequence) { m_sequence.store(sequence + 2, std::memory_order_release); }

    static size_t Size(const std::atomic<Table*>& table)
    {
        const Table* t = table.load(std::memory_order_relaxed);
        return t == nullptr ? 0 : t->size;
    }

    // Objects of one pool block lie side by side: within a region of sixteen bytes a slot,
    // neighbouring addresses get neighbouring slots (few cache lines touched), while the region
    // number is scrambled so that distant regions do not pile onto the same slots. The region
    // spans the table once: a larger one wrapped onto itself, and a pool block's objects, a
    // table's width apart, fell on the same slots and made long runs.
    static size_t Hash(const Table& t, uintptr_t key)
    {
        uint64_t k = static_cast<uint64_t>(key);
        return static_cast<size_t>((k >> 4) + (k >> t.regionShift) * 0x9E3779B97F4A7C15ull);
    }

    // The slot holding key, or the empty slot where it would go.
    static size_t Find(const Table& t, uintptr_t key)
    {
        const size_t mask = t.size - 1;
        size_t i = Hash(t, key) & mask;
        for (uintptr_t slot = Load(t.slots[i]); slot != 0 && slot != key; slot = Load(t.slots[i]))
            i = (i + 1) & mask;
        return i;
    }

    void Grow()
    {
        const Table* old = m_table.load(std::memory_order_relaxed);
        auto grown = std::make_unique<Table>(old == nullptr ? 1024 : old->size * 2);
        if (old != nullptr)
            for (size_t i = 0; i < old->size; ++i)
                if (const uintptr_t key = old->slots[i]; key != 0)
                    grown->slots[Find(*grown, key)] = key;
        const uint32_t sequence = BeginWrite();
        m_table.store(grown.get(), std::memory_order_release);
        EndWrite(sequence);
        m_tables.push_back(std::move(grown));
    }

    std::atomic<Table*> m_table{nullptr};
    std::atomic<uint32_t> m_sequence{0};
    std::vector<std::unique_ptr<Table>> m_tables; // every table made, the current one last
    size_t m_count = 0;
};

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Registering and unregistering (the writers) almost never happen on two threads at once: a word
// taken with one exchange costs a fraction of a mutex's lock and unlock calls. A thread that
// finds it taken spins briefly, then gives way.
class RegistryLock {
public:
    void lock()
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
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken{false};
};

// Constant-initialized: objects made during static initialization find it ready.
constinit RegistryLock g_registryLock;

PointerSet& Registry()
{
    static PointerSet* live = new PointerSet; // outlives every object, also at exit
    return *live;
}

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
    // No lock: the registry's readers check their probe against its writers instead.
    return IsLivePointer(object) && Registry().Contains(reinterpret_cast<uintptr_t>(object));
}
