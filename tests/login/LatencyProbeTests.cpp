// The latency probe against a loopback UDP echo, on an injected clock and destination port.
#include "login/ServerList.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Kept in host byte order, so it passes through htonl before it goes into a socket address.
constexpr uint32_t kLoopback = 0x7F000001;

// One end of a datagram exchange on 127.0.0.1. It owns its handle from construction to
// destruction, and two of them always differ in port, which is what tells the echo from a
// stranger.
class UdpSocket {
public:
    UdpSocket()
    {
        m_handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        // The port stays 0 from the zeroed struct, so bind picks a free one and getsockname reads
        // it back for Port().
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(kLoopback);
        socklen_t size = sizeof local;
        ::bind(m_handle, reinterpret_cast<sockaddr*>(&local), sizeof local);
        ::getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &size);
        m_port = ntohs(local.sin_port);
    }
    ~UdpSocket() { ::close(m_handle); }
    uint16_t Port() const { return m_port; }

    // Waits a little for one datagram; its sender in from.
    std::vector<uint8_t> Receive(sockaddr_in& from)
    {
        // The socket is non-blocking: recvfrom fails at once when nothing waits, so 200 tries with
        // 1 ms sleeps bound the wait. An empty result means that nothing came.
        for (int tries = 0; tries < 200; ++tries) {
            uint8_t buffer[64];
            // Set again on each try, since recvfrom overwrites it.
            socklen_t size = sizeof from;
            ssize_t n = ::recvfrom(m_handle, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n > 0)
                return std::vector<uint8_t>(buffer, buffer + n);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }
    void SendTo(const std::vector<uint8_t>& bytes, const sockaddr_in& to)
    {
        ::sendto(m_handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int m_handle = -1;
    uint16_t m_port = 0;
};

// Real time for datagrams to reach the receiving socket before the next Poll; the injected clock
// does not move meanwhile.
void SettleDatagrams() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// The fixture is itself the probe's clock, so probe time moves only when a test sets m_now.
class LatencyProbeTest : public testing::Test, public LatencyProbe::Clock {
protected:
    void SetUp() override
    {
        LatencyProbe::SetPortForTesting(m_echo.Port());
        LatencyProbe::SetClock(this);
    }
    void TearDown() override
    {
        // Both settings are static and outlive the test: left in place, the clock pointer would
        // dangle once the fixture is gone.
        LatencyProbe::SetPortForTesting(0);
        LatencyProbe::SetClock(nullptr);
    }
    UdpSocket m_echo;
    uint32_t NowMs() override { return m_now; }
    uint32_t m_now = 1000;
};

int g_callbacks = 0;
void CountCallback(int32_t) { ++g_callbacks; }

TEST_F(LatencyProbeTest, EchoesGiveTheRunningMeanAndStrangersAreIgnored)
{
    LatencyProbe probe(false);
    ASSERT_EQ(probe.AddTarget(kLoopback), 1);
    m_now = 5999; // not yet 5 s after the target was added
    probe.Poll();
    ProbeCounters c;
    ASSERT_TRUE(probe.GetTarget(0, c));
    EXPECT_EQ(c.sent, 0u);

    // The target was added at 1000, so 5001 ms have passed and the first datagram is due.
    m_now = 6001;
    probe.Poll();
    sockaddr_in prober{};
    std::vector<uint8_t> datagram = m_echo.Receive(prober);
    ASSERT_EQ(datagram.size(), LatencyProbe::kDatagramSize);
    EXPECT_EQ(datagram[0], 12000 >> 8);
    EXPECT_EQ(datagram[1], 12000 & 0xFF);
    EXPECT_EQ(datagram[2], 0);
    // The low 16 bits of the send time, low byte first: 6001 is 0x1771, sent as 0x71, 0x17.
    EXPECT_EQ(datagram[3] | datagram[4] << 8, 6001 & 0xFFFF);

    // A datagram from another port, and an echo whose index names no target, count for nothing.
    UdpSocket stranger;
    // The bytes are those of a valid echo; only the sender's port is wrong.
    stranger.SendTo(datagram, prober);
    std::vector<uint8_t> badIndex = datagram;
    badIndex[2] = 0x80;
    m_echo.SendTo(badIndex, prober);
    m_echo.SendTo(datagram, prober);
    SettleDatagrams();
    // 6041 - 6001 gives a round trip of 40 ms, the whole mean after one reply.
    m_now = 6041;
    probe.Poll();
    ASSERT_TRUE(probe.GetTarget(0, c));
    EXPECT_EQ(c.sent, 1u);
    EXPECT_EQ(c.replies, 1u);
    EXPECT_EQ(c.average, 40u);

    m_now = 11042;
    probe.Poll();
    // The second datagram carries a new stamp, 11042, so its echo read at 11102 measures 60 ms.
    datagram = m_echo.Receive(prober);
    ASSERT_FALSE(datagram.empty());
    m_echo.SendTo(datagram, prober);
    SettleDatagrams();
    m_now = 11102;
    probe.Poll();
    ASSERT_TRUE(probe.GetTarget(0, c));
    EXPECT_EQ(c.sent, 2u);
    EXPECT_EQ(c.replies, 2u);
    EXPECT_EQ(c.average, 50u); // (60 + 1 * 40) / 2
}

TEST_F(LatencyProbeTest, TargetsStopAtOneHundredTwentyEightAndTheCallbackIsPaced)
{
    LatencyProbe probe(false);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(probe.AddTarget(kLoopback + 1), i + 1);
    EXPECT_EQ(probe.AddTarget(kLoopback + 1), -1);
    ProbeCounters c;
    EXPECT_FALSE(probe.GetTarget(128, c));
    EXPECT_FALSE(probe.GetTarget(-1, c));

    g_callbacks = 0;
    probe.SetCallback(CountCallback);
    // Only 4000 ms after the clock's start at 1000; the call comes at 6001, and 10001 is again too
    // early.
    m_now = 5000;
    probe.Poll(); // without echoes only every 5 s
    EXPECT_EQ(g_callbacks, 0);
    m_now = 5001 + 1000;
    probe.Poll();
    EXPECT_EQ(g_callbacks, 1);
    m_now += 4000;
    probe.Poll();
    EXPECT_EQ(g_callbacks, 1);
    probe.ClearCallback();
    // 14000 ms after the last call the pacing would allow another, so only the cleared callback
    // keeps the count at 1.
    m_now += 10000;
    probe.Poll();
    EXPECT_EQ(g_callbacks, 1);
}

TEST(LatencyProbeThread, DestroyingTheProbeWhileItPollsStopsItsThreadFirst)
{
    // Sleeps of 0, 1 and 2 ms in turn let the destructor meet the thread at different points.
    // There is no expectation: a crash or a hang is the failure.
    for (int round = 0; round < 20; ++round) {
        LatencyProbe probe(true);
        probe.AddTarget(kLoopback);
        probe.SetCallback(CountCallback);
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
    }
}

// Leaving the server list stops the probe at once: its thread is woken from the wait between
// polls, not waited for. A long period shows it: the probe is stopped early in one.
TEST(LatencyProbeThread, StoppingWakesTheThreadInsteadOfWaitingOutItsPoll)
{
    // The long period must be set before the probe is built, and is put back at once so that later
    // probes do not get it.
    LatencyProbe::SetPollPeriodForTesting(2000);
    auto probe = std::make_unique<LatencyProbe>(true);
    LatencyProbe::SetPollPeriodForTesting(0);
    // The thread has polled once and waits for the next poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = std::chrono::steady_clock::now();
    probe.reset();
    // About 1950 ms of the wait remain at the reset, so a limit of 1000 ms tells a woken thread
    // from one that waited it out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
}

} // namespace
