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
    if (bytes == 0 || now < m_oldest)
        return;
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
        for (int32_t n = m_newestPlusOne; n <= now; ++n)
            m_buckets.push_back(0);
        m_newestPlusOne = now + 1;
    }
    m_buckets[static_cast<size_t>(now - m_oldest)] += bytes;
    while (m_buckets.size() > kBucketsKept) {
        m_buckets.pop_front();
        ++m_oldest;
    }
}

void PacketStats::CountPacket(uint8_t id, uint32_t length)
{
    // One lookup per packet: the first length is noted when the id's counts are made.
    auto [it, made] = m_perId.try_emplace(id);
    it->second.packets += 1;
    it->second.bytes += length;
    if (made)
        m_firstLength.try_emplace(id, length);
    m_changed = 1;
}

void TrafficCounter::Add(uint32_t bytes)
{
    // Only the first addition's time is kept: the clock is not read for every packet.
    AddAt(m_firstTick == 0 ? platform::GetTickCount() : m_firstTick, bytes);
}

void TrafficCounter::AddAt(uint32_t tickMs, uint32_t bytes)
{
    m_totalBytes += bytes;
    m_additions += 1;
    if (m_firstTick == 0)
        m_firstTick = tickMs;
}
