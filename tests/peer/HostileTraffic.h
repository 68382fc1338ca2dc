// Randomized world traffic for soak runs: packets drawn from the client's packet table with
// random fields, cut ones, counts that lie, unknown serials, floods of objects, speech and
// effects. The same seed gives the same packets, and a recording replays byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace peer {

class HostileTraffic {
public:
    // With framingFaults, declared lengths lie and packets are cut now and then: the client drops
    // the connection at the first of them, so a long soak leaves them out. With connectionPackets
    // the packets that move the connection itself (relay, refusals, the login lists, the pause)
    // are drawn too; they end or stall the session, so a long soak leaves them out as well.
    // A relay (0x8C) always names 127.0.0.1: half of them relayPort (the server's own game port),
    // the others a loopback port nothing listens on. A random address would send the client to
    // whatever answers out there, which is no test of the client.
    explicit HostileTraffic(uint64_t seed, bool framingFaults = false, bool connectionPackets = false,
                            uint16_t relayPort = 0);
    // The next packet to send (never empty).
    std::vector<uint8_t> Next();

private:
    uint32_t Serial();
    std::vector<uint8_t> RandomTablePacket();
    std::vector<uint8_t> ObjectFlood();
    std::vector<uint8_t> Speech();
    std::vector<uint8_t> Effect();
    std::vector<uint8_t> LyingContainer();
    std::vector<uint8_t> ExtremeServerGump();
    std::vector<uint8_t> ExtremeSettingsFile();
    int64_t Extreme();
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(m_random() % n); }

    std::mt19937_64 m_random;
    bool m_framingFaults;
    bool m_connectionPackets;
    uint16_t m_relayPort;
    uint32_t m_nextSerial = 0x40000000;
};

// A recording: each packet as a 4-byte big-endian length and its bytes.
class TrafficRecorder {
public:
    explicit TrafficRecorder(const std::string& path);
    ~TrafficRecorder();
    TrafficRecorder(const TrafficRecorder&) = delete;
    TrafficRecorder& operator=(const TrafficRecorder&) = delete;
    bool IsOpen() const { return m_file != nullptr; }
    void Add(const std::vector<uint8_t>& packet);

private:
    std::FILE* m_file = nullptr;
};
// The packets of a recording in order; nothing when it cannot be read or is cut.
std::optional<std::vector<std::vector<uint8_t>>> ReadTrafficRecording(const std::string& path);

} // namespace peer
