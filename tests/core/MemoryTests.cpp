/*
 * Checks the live-object registry from outside, through register, unregister and validity calls on
 * made-up addresses. The registry is one process-wide table shared by the tests, so they work on
 * separate key ranges and take out what they put in.
 */
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Fake addresses never dereferenced: the registry only compares them. Object-sized steps in
// two regions far apart, as pool blocks and single objects lie.
const void* FakeAddress(uint32_t n)
{
    // Odd n go to the high region and even n to the low one: 4 gives 0x10000 + 2 * 96 = 0x100C0, 5
    // gives 0x400000C0.
    uintptr_t region = (n % 2) ? uintptr_t{0x40000000} : uintptr_t{0x10000};
    return reinterpret_cast<const void*>(region + uintptr_t{n / 2} * 96);
}

TEST(LiveObjectRegistry, AgreesWithAPlainSetThroughMixedRegistersAndRemovals)
{
    // Enough keys to grow the table several times and to leave long probe runs behind removals.
    std::set<const void*> reference;
    uint32_t state = 12345;
    for (int step = 0; step < 60000; ++step) {
        // The fixed seed and wrapping unsigned arithmetic give the same sequence on every run, so
        // a failure can be repeated.
        state = state * 214013u + 2531011u;
        const void* p = FakeAddress((state >> 8) % 20000);
        // About two steps in three register, so the table fills while removals keep opening gaps.
        if ((state >> 4) % 3 != 0) {
            RegisterLiveObject(p);
            reference.insert(p);
        } else {
            UnregisterLiveObject(p);
            reference.erase(p);
        }
    }
    for (uint32_t n = 0; n < 20000; ++n)
        ASSERT_EQ(IsValidObject(FakeAddress(n)), reference.count(FakeAddress(n)) != 0) << n;
    for (const void* p : reference)
        UnregisterLiveObject(p);
    for (uint32_t n = 0; n < 20000; ++n)
        ASSERT_FALSE(IsValidObject(FakeAddress(n))) << n;
}

TEST(LiveObjectRegistry, NullAndTheFreedFillAreNeverValid)
{
    RegisterLiveObject(nullptr);
    RegisterLiveObject(reinterpret_cast<const void*>(kFreedMemoryFill));
    EXPECT_FALSE(IsValidObject(nullptr));
    EXPECT_FALSE(IsValidObject(reinterpret_cast<const void*>(kFreedMemoryFill)));
    UnregisterLiveObject(nullptr); // harmless
    const void* p = FakeAddress(900000);
    RegisterLiveObject(p);
    RegisterLiveObject(p); // twice is once
    UnregisterLiveObject(p);
    EXPECT_FALSE(IsValidObject(p));
}

TEST(LiveObjectRegistry, ThreadsRegisteringTheirOwnObjectsSeeOnlyTheirOwn)
{
    constexpr uint32_t kPerThread = 5000;
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            // Thread 3 owns 1015000 to 1019999; no two ranges overlap.
            uint32_t base = 1000000 + t * kPerThread;
            for (uint32_t i = 0; i < kPerThread; ++i)
                RegisterLiveObject(FakeAddress(base + i));
            for (uint32_t i = 0; i < kPerThread; i += 2)
                UnregisterLiveObject(FakeAddress(base + i));
            // Only odd offsets should still be valid. Each thread counts into its own element, and
            // the main thread reads the counts after joining.
            for (uint32_t i = 0; i < kPerThread; ++i)
                failures[t] += IsValidObject(FakeAddress(base + i)) != (i % 2 == 1);
            for (uint32_t i = 1; i < kPerThread; i += 2)
                UnregisterLiveObject(FakeAddress(base + i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

} // namespace
