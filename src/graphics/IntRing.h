// A fixed list of up to 32 integers with a cursor that cycles through them (the credits screen's
// song order). Embedded by value; allocates nothing.
#pragma once

#include <cstdint>

class IntRing {
public:
    static constexpr int32_t kCapacity = 32;

    // Empties the ring; the cursor goes back to the first value.
    void Clear();
    // Appends a value; a value past the capacity is dropped and false returned.
    bool Push(int32_t value);
    // The value at the cursor; 0 for an empty ring.
    int32_t Current() const;
    // Moves the cursor on, wrapping after the last value, and returns the new current value.
    int32_t Next();
    int32_t Count() const { return m_count; }

private:
    int32_t m_count = 0;
    int32_t m_cursor = 0;
    int32_t m_values[kCapacity] = {};
};
