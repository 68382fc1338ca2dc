// A table keyed by object serial: open addressing with linear probing over a power-of-two array.
// Objects come and go with nearly every packet; once the table has grown to the world's size,
// adding and removing allocate nothing. It stays at most half full, since an erase walks the rest
// of its run, which past half full grows long; erasing moves later entries of the run back into
// the hole unless their home lies after it, so every entry stays reachable from its home without
// markers for removed ones.
//
// Traits tells the slots apart: `static bool Used(const Slot&)`, `static uint32_t Serial(const
// Slot&)` and `static void Take(Slot&, uint32_t serial)`, which makes a free slot a used one of
// that serial. A default-made Slot is free.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Slot, typename Traits, size_t kFirstSize>
class SerialHashTable {
public:
    // The serial's slot, or null.
    Slot* Find(uint32_t serial)
    {
        if (m_used == 0)
            return nullptr;
        for (size_t i = Home(serial);; i = (i + 1) & Mask()) {
            Slot& slot = m_slots[i];
            if (!Traits::Used(slot))
                return nullptr;
            if (Traits::Serial(slot) == serial)
                return &slot;
        }
    }

    // The serial's slot, taken when missing (made tells which). It stays where it is until the
    // next call that adds.
    Slot& Add(uint32_t serial, bool& made)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        size_t i = Home(serial);
        for (; Traits::Used(m_slots[i]); i = (i + 1) & Mask())
            if (Traits::Serial(m_slots[i]) == serial) {
                made = false;
                return m_slots[i];
            }
        Traits::Take(m_slots[i], serial);
        ++m_used;
        made = true;
        return m_slots[i];
    }

    // Frees a slot Find or Add gave.
    void Erase(Slot& slot)
    {
        size_t hole = static_cast<size_t>(&slot - m_slots.data());
        for (size_t next = (hole + 1) & Mask(); Traits::Used(m_slots[next]); next = (next + 1) & Mask()) {
            const size_t home = Home(Traits::Serial(m_slots[next]));
            if (((next - home) & Mask()) >= ((next - hole) & Mask())) {
                m_slots[hole] = std::move(m_slots[next]);
                hole = next;
            }
        }
        m_slots[hole] = Slot{};
        --m_used;
    }

    void Erase(uint32_t serial)
    {
        if (Slot* slot = Find(serial))
            Erase(*slot);
    }

    // Calls visit(slot) on every used slot; visit must not add or erase.
    template <typename Visit>
    void ForEach(Visit visit)
    {
        for (Slot& slot : m_slots)
            if (Traits::Used(slot))
                visit(slot);
    }

    void Clear()
    {
        for (Slot& slot : m_slots)
            slot = Slot{};
        m_used = 0;
    }

private:
    size_t Mask() const { return m_slots.size() - 1; }
    // The product's high bits: its low ones repeat the serial's low ones, and item and mobile
    // serials differ in their high bits only.
    size_t Home(uint32_t serial) const { return static_cast<uint64_t>(serial * 0x9E3779B1u) >> m_shift; }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.clear();
        m_slots.resize(old.empty() ? kFirstSize : old.size() * 2);
        m_shift = 32 - std::countr_zero(m_slots.size());
        for (Slot& slot : old) {
            if (!Traits::Used(slot))
                continue;
            size_t i = Home(Traits::Serial(slot));
            while (Traits::Used(m_slots[i]))
                i = (i + 1) & Mask();
            m_slots[i] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots; // a power of two in size
    size_t m_used = 0;
    int32_t m_shift = 32;
};
