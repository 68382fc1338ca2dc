/*
 * Checks a fixed-size ring of integers whose cursor starts on the first pushed value, moves one
 * place per Next and wraps after the last.
 */
#include "graphics/IntRing.h"

#include <gtest/gtest.h>

namespace {

TEST(IntRing, NextCyclesThroughThePushedValuesInOrder)
{
    IntRing ring;
    ring.Clear();
    for (int32_t v : {5, 7, 9})
        ring.Push(v);
    EXPECT_EQ(ring.Current(), 5);
    // Next steps before it reads, so the first call gives 7, not the 5 that Current shows.
    for (int32_t expected : {7, 9, 5, 7})
        EXPECT_EQ(ring.Next(), expected);
    ring.Push(11); // joins the cycle at the end; the cursor keeps its place
    EXPECT_EQ(ring.Next(), 9);
    EXPECT_EQ(ring.Next(), 11);
    EXPECT_EQ(ring.Next(), 5);
}

TEST(IntRing, SingleValueRepeatsAndClearRestartsAtSlotZero)
{
    IntRing ring;
    ring.Push(42);
    EXPECT_EQ(ring.Next(), 42);
    EXPECT_EQ(ring.Next(), 42);
    ring.Clear();
    ring.Push(3);
    EXPECT_EQ(ring.Current(), 3);
    EXPECT_EQ(ring.Count(), 1);
}

TEST(IntRing, EmptyRingGivesZeroAndAFullRingRefusesMore)
{
    IntRing ring;
    EXPECT_EQ(ring.Current(), 0);
    EXPECT_EQ(ring.Next(), 0);
    for (int32_t i = 0; i < IntRing::kCapacity; ++i)
        EXPECT_TRUE(ring.Push(i));
    EXPECT_FALSE(ring.Push(99));
    EXPECT_EQ(ring.Count(), IntRing::kCapacity);
    // These kCapacity - 1 steps leave the cursor on the last slot; had 99 joined the ring, the
    // next step would give it instead of 0.
    for (int32_t i = 1; i < IntRing::kCapacity; ++i)
        ring.Next();
    EXPECT_EQ(ring.Next(), 0); // wrapped, the 33rd value never joined
}

} // namespace
