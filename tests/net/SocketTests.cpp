/*
 * Drives a ClientSocket against a real TCP server on the loopback, with both ends in one thread. A
 * test connects, lets the server read the four seed bytes, then moves data through the client's
 * queue, flush, receive and decode calls. The server end starts its own ciphers from the same seed
 * and key choice, so what crossed the wire can be compared with the plain bytes. Seed, edit server
 * mode and edit server address are settings shared by the whole process, so they are put back
 * after each test.
 */
#include "net/Socket.h"

#include "core/Config.h"
#include "core/Report.h"
#include "net/Packet.h"
#include "peer/WireCodec.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The server end of one loopback connection: listens on an ephemeral port of 127.0.0.1.
class LoopbackServer {
public:
    LoopbackServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 4);
        // The port was left at zero, so the kernel picks one at bind; only getsockname tells
        // which.
        socklen_t size = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        CloseClient();
        ::close(m_listener);
    }

    uint16_t Port() const { return m_port; }
    // Works after the client's connect in the same thread, because the kernel completes the
    // handshake in the listen backlog before accept is called.
    void Accept() { m_client = ::accept(m_listener, nullptr, nullptr); }
    void CloseClient()
    {
        if (m_client >= 0)
            ::close(m_client);
        // Marks the descriptor as gone, so the destructor's call after a test's own close does
        // nothing instead of closing a number that may be in use again.
        m_client = -1;
    }
    // Set on the listener because accepted sockets inherit its buffer size; call it before the
    // client connects.
    void SetReceiveBuffer(int bytes) { ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)); }

    // Reads exactly count bytes (waiting up to two seconds).
    std::vector<uint8_t> Read(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        size_t have = 0;
        while (have < count) {
            pollfd entry{m_client, POLLIN, 0};
            // The two seconds start anew for each piece that arrives. A timeout, close or error
            // ends the loop, and the result is cut to what came, so a caller sees a shorter vector
            // rather than padding.
            if (::poll(&entry, 1, 2000) <= 0)
                break;
            ssize_t n = ::recv(m_client, bytes.data() + have, count - have, 0);
            if (n <= 0)
                break;
            have += static_cast<size_t>(n);
        }
        bytes.resize(have);
        return bytes;
    }
    void Write(const std::vector<uint8_t>& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
        // SIGPIPE that ends the test program.
        ASSERT_EQ(::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

private:
    int m_listener = -1;
    int m_client = -1;
    uint16_t m_port = 0;
};

class CountingSocket : public ClientSocket {
public:
    void OnConnectionLost(const char*) override { ++losses; }
    int losses = 0;
};

// Waits until the client's socket has something to read.
void WaitReadable(const ClientSocket& socket)
{
    // A close by the peer also makes the socket readable, so this serves for waiting on the end of
    // a connection too.
    pollfd entry{socket.Handle(), POLLIN, 0};
    ::poll(&entry, 1, 2000);
}

class SocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Four different bytes, so a seed sent in the wrong byte order would show.
        SetConnectionSeed(0x0A0B0C0D);
        SetEditServerMode(false);
    }
    void TearDown() override
    {
        SetConnectionSeed(0);
        SetEditServerMode(false);
        GetConfigSettings().editServerAddress = 0;
    }

    // Connects the client and accepts it; returns the seed bytes the server read.
    std::vector<uint8_t> Connect(bool gameServerKey = false)
    {
        // Chosen before connecting, since the ciphers are already on when Connect returns. The
        // flag given to ServerCiphers::Begin has to match it.
        client->SetGameServerKey(gameServerKey);
        EXPECT_TRUE(client->Connect(0x7F000001, server.Port()));
        server.Accept();
        return server.Read(4);
    }

    LoopbackServer server;
    std::unique_ptr<CountingSocket> client = std::make_unique<CountingSocket>();
};

TEST_F(SocketTest, ConnectSendsTheSeedAndLoginPacketsArriveDecipherable)
{
    std::vector<uint8_t> seed = Connect();
    ASSERT_EQ(seed, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_TRUE(client->CiphersOn());

    const Packet packet = PacketWriter(PacketId::ServerSelect).U16(0x0102).Finish(); // fixed, 3 bytes
    const Packet variable = PacketWriter(PacketId::ClientVersion).ZText("1.0.0").Finish();
    ASSERT_TRUE(client->QueuePacket(packet.Bytes()));
    ASSERT_TRUE(client->QueuePacket(variable.Bytes()));
    // Bytes that are not one whole packet never reach the send buffer.
    const std::vector<uint8_t> cut = {0xBD, 9, 0, '1'};
    // The length field says 9 read low byte first, or 2304 read high byte first; with four bytes
    // present, either is too long.
    EXPECT_FALSE(client->QueuePacket(cut));
    // 3 bytes for the fixed packet and 9 for the variable one: id, two length bytes, five
    // characters and the closing zero. The refused bytes add nothing.
    EXPECT_EQ(client->SendLength(), 12);
    EXPECT_TRUE(client->HasPendingSend());
    // Flush returns whether bytes remain queued, so false here means all 12 were handed to the
    // socket.
    EXPECT_FALSE(client->Flush());

    std::vector<uint8_t> wire = server.Read(12);
    peer::ServerCiphers ciphers;
    ciphers.Begin(peer::SeedFromBytes(seed.data()), false);
    ciphers.DecipherLogin(wire.data(), wire.size());
    EXPECT_EQ(wire, (std::vector<uint8_t>{0xA0, 1, 2, 0xBD, 0, 9, '1', '.', '0', '.', '0', 0}));
    EXPECT_EQ(client->SendStats().packets.PerId().at(0xBD).bytes, 9u);
}

TEST_F(SocketTest, GameModeEnciphersAtSendTimeAndDecodesMaskedMessages)
{
    std::vector<uint8_t> seed = Connect(true);
    client->SetGameMode(true);
    peer::ServerCiphers ciphers;
    ciphers.Begin(peer::SeedFromBytes(seed.data()), true);

    // Queued bytes are stored plain and enciphered once, when first sent.
    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(client->QueueBytes(plain.data(), 300));
    // Still the plain value after queueing, so enciphering has not happened yet.
    EXPECT_EQ(client->SendBuffer()[5], 5);
    EXPECT_FALSE(client->Flush());
    std::vector<uint8_t> wire = server.Read(300);
    ciphers.DecipherGame(wire.data(), wire.size());
    EXPECT_EQ(wire, plain);

    // Two messages, the second split across two sends.
    std::vector<uint8_t> coded = peer::HuffmanEncodeMessage({0x73, 0x00});
    std::vector<uint8_t> second = peer::HuffmanEncodeMessage({0x1B, 1, 2, 3, 4});
    coded.insert(coded.end(), second.begin(), second.end());
    // Both messages are masked as one run before the cut, so the split changes only when bytes
    // arrive, not what they hold.
    ciphers.MaskOutgoing(coded.data(), coded.size());
    // The last byte holds the second message's end mark, so the first part can complete only the
    // first message.
    size_t cut = coded.size() - 2;
    server.Write(std::vector<uint8_t>(coded.begin(), coded.begin() + static_cast<long>(cut)));
    WaitReadable(*client);
    ASSERT_EQ(client->ReadAvailable(), ClientSocket::ReadResult::Open);
    ASSERT_TRUE(client->DecodeHuffman());
    EXPECT_EQ(std::vector<uint8_t>(client->DecodedBuffer(), client->DecodedBuffer() + client->MessageEnd()),
              (std::vector<uint8_t>{0x73, 0x00}));
    client->DropDecodedInput();
    // Messages need not end on a byte boundary: used whole bytes are dropped, and only a bit
    // offset within the next byte carries over.
    EXPECT_LT(client->BitPosition(), 8);

    server.Write(std::vector<uint8_t>(coded.begin() + static_cast<long>(cut), coded.end()));
    WaitReadable(*client);
    ASSERT_EQ(client->ReadAvailable(), ClientSocket::ReadResult::Open);
    ASSERT_TRUE(client->DecodeHuffman());
    // Decoded output continues behind the first message's two bytes, so the second starts at
    // offset 2.
    EXPECT_EQ(std::vector<uint8_t>(client->DecodedBuffer() + 2, client->DecodedBuffer() + client->MessageEnd()),
              (std::vector<uint8_t>{0x1B, 1, 2, 3, 4}));
    client->DropDecodedInput();
    EXPECT_EQ(client->ReceiveLength(), 0);
}

TEST_F(SocketTest, SendThatWouldBlockKeepsTheRestQueuedUntilWritable)
{
    server.SetReceiveBuffer(4096);
    Connect(true);
    client->SetGameMode(true);
    int small = 4096;
    ::setsockopt(client->Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));

    // Queue far more than both socket buffers hold while the server does not read.
    std::vector<uint8_t> plain;
    std::vector<uint8_t> chunk(60000);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>(i * 13);
    ASSERT_TRUE(client->QueueBytes(chunk.data(), 60000));
    EXPECT_FALSE(client->QueueBytes(chunk.data(), 6000)); // does not fit: dropped
    plain = chunk;
    bool remains = client->Flush();
    ASSERT_TRUE(remains);
    remains = client->Flush(); // the socket buffer is full now: would block
    EXPECT_TRUE(remains);
    EXPECT_TRUE(client->IsOpen());
    EXPECT_EQ(client->losses, 0);
    // What is left has already been enciphered, and the count records that, so a later flush must
    // send it as it is; enciphering it twice would garble the stream.
    EXPECT_EQ(client->EncipheredCount(), client->SendLength());

    // The server drains while the client flushes whenever the socket is writable.
    std::vector<uint8_t> received;
    for (int round = 0; round < 10000 && received.size() < plain.size(); ++round) {
        if (client->HasPendingSend())
            client->OnWritable();
        // Never asks for more than is still due, or Read would wait out its timeout. With full
        // reads, 60000 bytes take 14 rounds of 4096 and a last one of 2656.
        std::vector<uint8_t> part = server.Read(std::min<size_t>(4096, plain.size() - received.size()));
        received.insert(received.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(client->HasPendingSend());
    peer::ServerCiphers ciphers;
    ciphers.Begin(0x0A0B0C0D, true);
    ciphers.DecipherGame(received.data(), received.size());
    EXPECT_EQ(received, plain);
}

TEST_F(SocketTest, PeerCloseIsALostConnectionAndResetsTheSocket)
{
    Connect();
    // Queued but not flushed, so the reset has a pending packet to discard.
    client->QueuePacket(PacketWriter(PacketId::KeepAlive).U8(0).Finish().Bytes());
    server.CloseClient();
    WaitReadable(*client);

    EXPECT_FALSE(client->Receive());
    EXPECT_FALSE(client->IsOpen());
    EXPECT_EQ(client->losses, 1);
    EXPECT_FALSE(client->HasPendingSend());
    EXPECT_FALSE(client->CiphersOn());
    // Flushing a closed socket reports the loss again, unless the program is quitting.
    EXPECT_FALSE(client->Flush());
    EXPECT_EQ(client->losses, 2);
    // This flag outlives the test, so it is cleared again before the last check.
    SetNetworkQuitting(true);
    EXPECT_FALSE(client->Flush());
    SetNetworkQuitting(false);
    EXPECT_EQ(client->losses, 2);
}

// The framing may look past what arrived: a new socket's buffers read as zero, and a close
// leaves them so again.
TEST_F(SocketTest, BuffersStartZeroedAndAResetZeroesThemAgain)
{
    auto allZero = [](const uint8_t* bytes, int32_t count) {
        return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
    };
    auto expectZeroed = [&](const char* when) {
        EXPECT_TRUE(allZero(client->ReceiveBuffer(), ClientSocket::kReceiveBufferSize)) << when;
        EXPECT_TRUE(allZero(client->DecodedBuffer(), ClientSocket::kDecodedBufferSize)) << when;
        EXPECT_TRUE(allZero(client->SendBuffer(), ClientSocket::kSendBufferSize)) << when;
    };
    expectZeroed("new");
    Connect();
    client->QueuePacket(PacketWriter(PacketId::KeepAlive).U8(0).Finish().Bytes());
    // Fills the receive buffer to its last byte with a nonzero value, so a reset that clears only
    // part of it would fail.
    const std::vector<uint8_t> received(ClientSocket::kReceiveBufferSize, 0xA5);
    EXPECT_TRUE(client->AppendReceived(received.data(), static_cast<int32_t>(received.size())));
    client->Close();
    expectZeroed("closed");
}

TEST_F(SocketTest, OverlongMessageEndsTheConnectionWithAReport)
{
    std::vector<uint8_t> seed = Connect();
    client->SetGameMode(true);
    peer::ServerCiphers ciphers;
    ciphers.Begin(peer::SeedFromBytes(seed.data()), false);
    // 70,000 zero bytes (2 bits each) in one message: longer than the decoded-packet buffer.
    std::vector<uint8_t> coded = peer::HuffmanEncodeMessage(std::vector<uint8_t>(70000, 0));
    ciphers.MaskOutgoing(coded.data(), coded.size());
    server.Write(coded);

    bool ended = false;
    // The coded message is 140000 bits, about 17500 bytes, and may take several reads.
    // DecodeHuffman giving false can mean more input is needed or the connection was ended, so
    // IsOpen decides whether to go on.
    for (int round = 0; round < 100 && client->IsOpen() && !ended; ++round) {
        WaitReadable(*client);
        if (client->ReadAvailable() != ClientSocket::ReadResult::Open)
            break;
        ended = client->DecodeHuffman();
        if (client->IsOpen())
            client->DropDecodedInput();
    }
    EXPECT_FALSE(ended);
    EXPECT_FALSE(client->IsOpen());
    EXPECT_EQ(client->losses, 1);
    EXPECT_NE(std::string(LastReportText()).find("longer than"), std::string::npos);
}

TEST_F(SocketTest, EditServerModeSendsNoSeedAndQueuesBytesUnchanged)
{
    SetEditServerMode(true);
    // Connects directly, as the fixture's Connect would wait for seed bytes that do not come in
    // this mode.
    ASSERT_TRUE(client->Connect(0x7F000001, server.Port()));
    server.Accept();
    EXPECT_FALSE(client->CiphersOn());
    const uint8_t bytes[3] = {0xA0, 0x12, 0x34};
    client->QueueBytes(bytes, 3);
    client->Flush();
    EXPECT_EQ(server.Read(3), (std::vector<uint8_t>{0xA0, 0x12, 0x34}));
}

TEST_F(SocketTest, AConfiguredEditServerAddressTurnsSeedAndCiphersOff)
{
    // The edit server mode stays off here; the configured address, equal to the one connected to,
    // is enough.
    GetConfigSettings().editServerAddress = 0x7F000001;
    ASSERT_TRUE(client->Connect(0x7F000001, server.Port()));
    server.Accept();
    EXPECT_FALSE(client->CiphersOn());
    client->QueuePacket(PacketWriter(PacketId::KeepAlive).U8(0).Finish().Bytes());
    client->Flush();
    // The first bytes on the wire are the packet itself, plain.
    EXPECT_EQ(server.Read(2), (std::vector<uint8_t>{0x73, 0x00}));
}

TEST_F(SocketTest, ConnectToAClosedPortFailsWithoutAHandle)
{
    uint16_t port;
    {
        LoopbackServer gone;
        port = gone.Port();
    }
    // The inner server's destructor has closed the listener, so the port refuses. A connection
    // that never opened does not count as lost.
    EXPECT_FALSE(client->Connect(0x7F000001, port));
    EXPECT_FALSE(client->IsOpen());
    EXPECT_EQ(client->losses, 0);
    // Closing a socket without a handle still resets it.
    client->SetLoggedIn(true);
    client->Close();
    EXPECT_FALSE(client->IsLoggedIn());
}

} // namespace
