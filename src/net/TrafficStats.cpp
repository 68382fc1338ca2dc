/*
 * Counts traffic in three ways: a sliding window of per-second buckets, a table per packet id and
 * running totals. The window is a deque whose front is second m_oldest and whose end is
 * m_newestPlusOne, and AddAt keeps the three in step. The maps per id are copies, rebuilt on
 * reading only after new packets were counted.
 */
#include "net/TrafficStats.h"

#include "platform/Platform.h"

BandwidthMeter::BandwidthMeter()
{
    m_oldest = static_cast<int32_t>(platform::GetTickCount() / kBucketMs);
    m_newestPlusOne = m_oldest;
}

void BandwidthMeter::Add(int32_t bytes)
{
    AddAt(platform::GetTickCount(), bytes);
}

void BandwidthMeter::AddAt(uint32_t tickMs, int32_t bytes)
{
    int32_t now = static_cast<int32_t>(tickMs / kBucketMs);
    // Zero bytes open no bucket, and a tick before the window is dropped, which keeps the index
    // below from going negative.
    if (bytes == 0 || now < m_oldest)
        return;
    // After a gap this long no old bucket would survive, so the window restarts instead of being
    // filled with zeros. With m_newestPlusOne at 100, second 160 restarts it, while 159 appends 60
    // buckets.
    if (static_cast<int64_t>(now) >= static_cast<int64_t>(m_newestPlusOne) + kBucketsKept) {
        m_buckets.clear();
        m_oldest = now;
        m_newestPlusOne = now;
    }
    if (now >= m_newestPlusOne) {
        if (m_buckets.empty()) {
            m_oldest = now;
            m_newestPlusOne = now;
        }
        // Silent seconds get a zero bucket, so that now - m_oldest stays the right index.
        for (int32_t n = m_newestPlusOne; n <= now; ++n)
            m_buckets.push_back(0);
        m_newestPlusOne = now + 1;
    }
    m_buckets[static_cast<size_t>(now - m_oldest)] += bytes;
    while (m_buckets.size() > kBucketsKept) {
        m_buckets.pop_front();
        // Moves with the front, or later additions would land in the wrong second.
        ++m_oldest;
    }
}

void PacketStats::NoteFirst(uint8_t id, uint32_t length)
{
    m_seen.set(id);
    m_first[id] = length;
}

void PacketStats::MakeMaps() const
{
    if (!m_mapsStale)
        return;
    m_perId.clear();
    m_firstLength.clear();
    for (size_t id = 0; id < m_counts.size(); ++id) {
        if (!m_seen.test(id))
            continue;
        m_perId.emplace(static_cast<uint8_t>(id), m_counts[id]);
        m_firstLength.emplace(static_cast<uint8_t>(id), m_first[id]);
    }
    m_mapsStale = false;
}

const std::map<uint8_t, PacketStats::Counts>& PacketStats::PerId() const
{
    MakeMaps();
    return m_perId;
}

const std::map<uint8_t, uint32_t>& PacketStats::FirstLengths() const
{
    MakeMaps();
    return m_firstLength;
}

void TrafficCounter::AddFirst(uint32_t bytes) { AddAt(platform::GetTickCount(), bytes); }

void TrafficCounter::AddAt(uint32_t tickMs, uint32_t bytes)
{
    m_totalBytes += bytes;
    m_additions += 1;
    // Tick 0 doubles as "not started": a first addition at tick 0 is counted, but the next one
    // sets the time.
    if (m_firstTick == 0)
        m_firstTick = tickMs;
}
