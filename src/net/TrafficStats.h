// Traffic statistics of one socket direction: bytes per second over the last minute, packets and
// bytes per packet id, and running totals. Nothing in the client reads them back; they are kept
// for diagnostics. Main thread only; counting is O(1) and reading the per-id maps O(ids).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <map>

// Bytes per one-second bucket for the last 60 buckets, fed with tick counts.
class BandwidthMeter {
public:
    static constexpr uint32_t kBucketMs = 1000;
    static constexpr uint32_t kBucketsKept = 60;

    BandwidthMeter();
    // Adds bytes to the bucket of the current tick count.
    void Add(int32_t bytes);
    // The same with an explicit tick count (tests, replays).
    void AddAt(uint32_t tickMs, int32_t bytes);

    // tests only: lets a test read what the program keeps.
    int32_t OldestBucket() const { return m_oldest; }
    // tests only: lets a test read what the program keeps.
    int32_t NewestBucketPlusOne() const { return m_newestPlusOne; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::deque<int32_t>& Buckets() const { return m_buckets; }

private:
    int32_t m_oldest;
    int32_t m_newestPlusOne;
    std::deque<int32_t> m_buckets;
};

// Packets and bytes per packet id, and the length of the first packet seen with each id.
class PacketStats {
public:
    struct Counts {
        uint32_t packets = 0;
        uint32_t bytes = 0;
    };

    // Every received packet comes here: kept inline, the first packet of an id aside.
    void CountPacket(uint8_t id, uint32_t length)
    {
        Counts& counts = m_counts[id];
        counts.packets += 1;
        counts.bytes += length;
        if (!m_seen[id])
            NoteFirst(id, length);
        m_changed = 1;
        m_mapsStale = true;
    }

    // The ids seen so far; made from the per-id table when asked, which is seldom.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    const std::map<uint8_t, Counts>& PerId() const;
    // tests only: lets a test read what the program keeps.
    const std::map<uint8_t, uint32_t>& FirstLengths() const;
    bool Changed() const { return m_changed != 0; }

private:
    // Every packet is counted here, by id: no search per packet.
    std::array<Counts, 256> m_counts{};
    std::array<uint32_t, 256> m_first{};
    std::bitset<256> m_seen;
    uint8_t m_changed = 0;
    mutable bool m_mapsStale = false;
    mutable std::map<uint8_t, Counts> m_perId;
    mutable std::map<uint8_t, uint32_t> m_firstLength;

    void MakeMaps() const;
    void NoteFirst(uint8_t id, uint32_t length);
};

// Running totals since the first addition.
class TrafficCounter {
public:
    // Only the first addition's time is kept: the clock is not read for every packet.
    void Add(uint32_t bytes)
    {
        if (m_firstTick == 0) {
            AddFirst(bytes);
            return;
        }
        m_totalBytes += bytes;
        m_additions += 1;
    }
    void AddAt(uint32_t tickMs, uint32_t bytes);

    // tests only: lets a test read what the program keeps.
    uint32_t FirstTick() const { return m_firstTick; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    uint32_t Additions() const { return m_additions; }
    // tests only: lets a test read what the program keeps.
    uint32_t TotalBytes() const { return m_totalBytes; }

private:
    uint32_t m_firstTick = 0;
    uint32_t m_additions = 0;
    uint32_t m_totalBytes = 0;

    void AddFirst(uint32_t bytes);
};

// The three records of one direction of a socket.
struct DirectionStats {
    BandwidthMeter meter;
    PacketStats packets;
    TrafficCounter traffic;
};
