/*
 * Checks the traffic counters with fixed times: bytes grouped into one-second buckets, totals per
 * packet id, and a plain running counter. The fixture freezes the platform tick at 5000 for
 * additions that name no time; the meter tests pass their own.
 */
#include "net/TrafficStats.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TrafficStatsTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetTickSourceForTesting([] { return 5000u; });
    }
    void TearDown() override { platform::SetTickSourceForTesting(nullptr); }
};

TEST_F(TrafficStatsTest, MeterSumsOneSecondAndFillsGapsWithZeroBuckets)
{
    BandwidthMeter meter;
    meter.AddAt(5100, 10);
    meter.AddAt(5900, 5);
    meter.AddAt(8000, 7);
    // Ticks 5100 and 5900 both fall in second 5, 8000 in second 8, and seconds 6 and 7 are filled
    // with zeros.
    EXPECT_EQ(meter.Buckets(), (std::deque<int32_t>{15, 0, 0, 7}));
    EXPECT_EQ(meter.OldestBucket(), 5);
    EXPECT_EQ(meter.NewestBucketPlusOne(), 9);
    // Zero bytes and times before the oldest bucket change nothing.
    meter.AddAt(9000, 0);
    meter.AddAt(1000, 3);
    EXPECT_EQ(meter.NewestBucketPlusOne(), 9);
    EXPECT_EQ(meter.Buckets().front(), 15);
}

TEST_F(TrafficStatsTest, MeterKeepsSixtyBucketsAndForgetsALongSilence)
{
    BandwidthMeter meter;
    for (uint32_t second = 5; second < 75; ++second)
        meter.AddAt(second * 1000, 1);
    EXPECT_EQ(meter.Buckets().size(), 60u);
    // Seconds 5 to 74 make 70 buckets; the ten oldest go.
    EXPECT_EQ(meter.OldestBucket(), 15);

    // Second 195 lies beyond the whole window, so the history restarts there.
    meter.AddAt(75000 + 120000, 9);
    EXPECT_EQ(meter.Buckets(), (std::deque<int32_t>{9}));
    EXPECT_EQ(meter.OldestBucket(), 195);
}

TEST_F(TrafficStatsTest, PacketStatsCountPerIdAndKeepTheFirstLength)
{
    PacketStats stats;
    stats.CountPacket(0x1A, 20);
    stats.CountPacket(0x1A, 30);
    stats.CountPacket(0x73, 2);
    EXPECT_TRUE(stats.Changed());
    EXPECT_EQ(stats.PerId().at(0x1A).packets, 2u);
    EXPECT_EQ(stats.PerId().at(0x1A).bytes, 50u);
    EXPECT_EQ(stats.FirstLengths().at(0x1A), 20u);

    TrafficCounter counter;
    counter.Add(4);
    counter.AddAt(9999, 6);
    EXPECT_EQ(counter.FirstTick(), 5000u);
    EXPECT_EQ(counter.Additions(), 2u);
    EXPECT_EQ(counter.TotalBytes(), 10u);
}

} // namespace
