#include "core/FreedSlots.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

namespace {

// Whether the sanitizer reports the byte poisoned; true where there is no sanitizer to ask.
bool Poisoned(const void* p, size_t offset)
{
#if defined(__SANITIZE_ADDRESS__)
    return __asan_address_is_poisoned(static_cast<const char*>(p) + offset) != 0;
#else
    (void)p;
    (void)offset;
    return true;
#endif
}

} // namespace

TEST(FreedSlotsTest, KeepsUpToTheBoundAndHandsTheLastFreedOutFirst)
{
    // Static, as the classes' own lists are: the slots it keeps stay reachable.
    static FreedSlots slots(48, 2);
    void* a = slots.Take(48);
    void* b = slots.Take(48);
    void* c = slots.Take(48);
    void* other = slots.Take(64); // larger than a slot: plain memory, never kept
    slots.Give(a, 48);
    slots.Give(b, 48);
    slots.Give(c, 48); // over the bound: freed
    slots.Give(other, 64);
    EXPECT_TRUE(Poisoned(b, 0)) << "a kept slot waits poisoned";
    EXPECT_EQ(slots.Take(48), b);
    // A smaller object takes a whole slot; the bytes past it stay out of bounds.
    void* small = slots.Take(40);
    EXPECT_EQ(small, a);
    EXPECT_FALSE(Poisoned(small, 39));
    EXPECT_TRUE(Poisoned(small, 40));
    void* fresh = slots.Take(48);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    slots.Give(small, 40);
    slots.Give(b, 48);
    slots.Give(fresh, 48);
    static FreedSlots none(48, 0); // keeps nothing: every slot goes back to the heap
    void* d = none.Take(48);
    none.Give(d, 48);
    none.Give(nullptr, 48);
}

TEST(FreedSlotsTest, SlotsFreedLastAreHeldBackAndTheNewestOfTheRestHandedOut)
{
    static FreedSlots held(32, 8, 2);
    void* s[5] = {};
    for (void*& slot : s)
        slot = held.Take(32);
    for (void* slot : s)
        held.Give(slot, 32);
    EXPECT_EQ(held.Take(32), s[2]);
    // A slot freed now is held back, and the one it pushes out of the hold-back comes next.
    held.Give(s[2], 32);
    EXPECT_EQ(held.Take(32), s[3]);
    EXPECT_EQ(held.Take(32), s[1]);
    EXPECT_EQ(held.Take(32), s[0]);
    // Only the two freed last wait: neither is handed out.
    void* fresh = held.Take(32);
    EXPECT_NE(fresh, s[2]);
    EXPECT_NE(fresh, s[4]);
    EXPECT_TRUE(Poisoned(s[2], 0));
    EXPECT_TRUE(Poisoned(s[4], 0));
    for (void* slot : {s[0], s[1], s[3], fresh})
        held.Give(slot, 32);
}
