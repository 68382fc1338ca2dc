/*
 * Carries one client connection to a login or game server, from connect to loss. Connect clears
 * the transfer state, sends the seed unenciphered and keys the ciphers from it. Outgoing bytes
 * gather in the send buffer: login traffic is enciphered when queued, game traffic only in Flush,
 * with m_encipheredCount marking how far that got. Incoming game bytes are deciphered as they are
 * read, before SplitPackets sees them. Failures after the connect end in LoseConnection, which
 * closes the socket and then tells OnConnectionLost.
 */
#include "net/Socket.h"

#include "core/Report.h"
#include "net/Huffman.h"
#include "net/Packet.h"
#include "platform/Platform.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds the connect itself, each wait while the seed is sent and each wait in FlushAll.
int32_t g_connectTimeoutMs = 10000;

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until the handle is ready for events or the time is up; true when ready.
bool WaitFor(int handle, short events, int32_t timeoutMs)
{
    pollfd entry{handle, events, 0};
    uint32_t start = platform::GetTickCount();
    for (;;) {
        // The unsigned difference stays right when the tick count wraps. After a signal only the
        // rest is waited for: interrupted at 3000 of 10000 ms, the next poll gets 7000.
        uint32_t spent = platform::GetTickCount() - start;
        int32_t left = spent >= static_cast<uint32_t>(timeoutMs) ? 0 : timeoutMs - static_cast<int32_t>(spent);
        int r = ::poll(&entry, 1, left);
        // An error or hang-up also makes poll return a positive count, so true means only that the
        // next call on the handle will not wait.
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// Sends all count bytes within the time-out on a non-blocking socket.
bool SendAllWithin(int handle, const uint8_t* bytes, int32_t count, int32_t timeoutMs)
{
    int32_t sent = 0;
    while (sent < count) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::send(handle, bytes + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Each wait starts with the full time-out again, so it limits a stall and not the whole
        // transfer.
        if (n < 0 && WouldBlock(errno) && WaitFor(handle, POLLOUT, timeoutMs))
            continue;
        return false;
    }
    return true;
}

// A non-blocking connect bounded by the time-out; the connected handle or -1.
int ConnectWithin(uint32_t address, uint16_t port, int32_t timeoutMs)
{
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        return handle;
    if (errno == EINPROGRESS && WaitFor(handle, POLLOUT, timeoutMs)) {
        int error = 0;
        socklen_t size = sizeof(error);
        // Writable only says the attempt is over; SO_ERROR tells whether it succeeded. A refused
        // connect gets here too and must fall through to the close.
        if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
            return handle;
    }
    ::close(handle);
    return -1;
}

} // namespace

// The block comes from calloc, so it has to go back through free and not delete.
void ClientSocket::FreeBytes::operator()(uint8_t* bytes) const { std::free(bytes); }

namespace {

uint8_t* AllocateZeroedBuffers()
{
    // calloc rather than new and memset: a block this large comes as fresh pages, which the
    // system hands out zeroed when first touched, so calloc need not write them.
    void* block = std::calloc(ClientSocket::kDecodedBufferSize + ClientSocket::kReceiveBufferSize +
                                  ClientSocket::kSendBufferSize,
                              1);
    if (block == nullptr)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(block);
}

} // namespace

// The three buffers are slices of one block: decoded, receive, send. Members initialise in
// declaration order, so m_buffers must stay declared before the pointers, and each pointer before
// the one derived from it.
ClientSocket::ClientSocket()
    : m_buffers(AllocateZeroedBuffers()), m_decodedBuffer(m_buffers.get()),
      m_receiveBuffer(m_decodedBuffer + kDecodedBufferSize), m_sendBuffer(m_receiveBuffer + kReceiveBufferSize)
{
    // Every member starts as Reset leaves it and the buffers start zeroed: nothing to clear.
    BuildHuffmanTree();
}

ClientSocket::~ClientSocket() = default;

// Also clears the mode and key flags, which Connect leaves alone because it calls only
// ClearTransferState; flags set before a connect therefore survive it.
void ClientSocket::Reset()
{
    m_furtherShard = 0;
    m_loggedIn = 0;
    m_gameServerKey = 0;
    m_gameMode = 0;
    m_ciphersOn = 0;
    m_loginCipher.Clear();
    ClearTransferState();
    SocketBase::Reset();
}

void ClientSocket::ClearTransferState()
{
    m_encipheredCount = 0;
    m_decodedLength = 0;
    m_messageEnd = 0;
    m_bitPosition = 0;
    m_receiveLength = 0;
    m_receiveStart = 0;
    m_receiveBytesMoved = 0;
    m_sendLength = 0;
    m_dispatchPaused = 0;
    m_heldBytes = 0;
    m_heldPackets.clear();
    m_heldPackets.shrink_to_fit();
    // These two calls only rewind the indexes. The keys stay until Connect runs Init again.
    m_streamCipher.Reset();
    m_receiveXorKey.Reset();
    std::memset(m_buffers.get(), 0, kDecodedBufferSize + kReceiveBufferSize + kSendBufferSize);
}

// The result is false in every case, so callers can return it directly as their own failure.
// Closing comes first, so OnConnectionLost runs after Close.
bool ClientSocket::LoseConnection(const char* reason)
{
    Close();
    OnConnectionLost(reason != nullptr ? reason : "");
    return false;
}

void ClientSocket::RemoveFront(uint8_t* buffer, int32_t& length, int32_t count)
{
    if (count <= 0)
        return;
    if (count > length)
        count = length;
    std::memmove(buffer, buffer + count, static_cast<size_t>(length - count));
    // With length 10 and count 4, bytes 4 to 9 move to the front and 6 to 9 are zeroed. This needs
    // the old length, so the subtraction comes last.
    std::memset(buffer + length - count, 0, static_cast<size_t>(count));
    length -= count;
}

bool ClientSocket::OnSocketError()
{
    return LoseConnection();
}

bool ClientSocket::Connect(uint32_t address, uint16_t port)
{
    if (IsOpen())
        Close();
    ClearTransferState();

    // A failure here returns false without calling OnConnectionLost; a failed seed send below does
    // call it.
    m_handle = ConnectWithin(address, port, g_connectTimeoutMs);
    if (m_handle == -1)
        return false;

    if (!IsEditServerMode()) {
        m_ciphersOn = 1;
        if (GetConnectionSeed() == 0)
            SetConnectionSeed(GetLocalAddress());
        uint32_t seed = GetConnectionSeed();
        m_loginCipher.Init(seed);
        const uint8_t seedBytes[4] = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                                      static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed)};
        // The seed bypasses the send buffer because AppendToSendBuffer would encipher it, and the
        // server needs it in the clear.
        if (!SendAllWithin(m_handle, seedBytes, 4, g_connectTimeoutMs))
            return LoseConnection("the server took no data");
        m_send.meter.Add(4);
        m_streamCipher.Init(StreamCipher::KeyWord(seed, m_gameServerKey != 0));
        // The block must be taken now: once the stream cipher has used 256 bytes it overwrites it
        // with the next one.
        m_receiveXorKey.Init(m_streamCipher.GetBlock());
    }
    SetNonBlocking();
    return true;
}

ClientSocket::ReadResult ClientSocket::ReadAvailable()
{
    // Stopping at a full buffer leaves the rest in the socket for a later read. It also keeps the
    // requested size above zero, so a recv result of 0 can only mean that the peer closed.
    while (IsOpen() && m_receiveLength < kReceiveBufferSize) {
        uint8_t* free = m_receiveBuffer + m_receiveLength;
        ssize_t n = ::recv(m_handle, free, static_cast<size_t>(kReceiveBufferSize - m_receiveLength), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (WouldBlock(errno))
                break;
            LoseConnection(std::strerror(errno));
            return ReadResult::Lost;
        }
        if (n == 0)
            return ReadResult::PeerClosed;
        // Only the new bytes are deciphered, since the key position moves on with each one;
        // running older bytes through again would garble them.
        if (m_ciphersOn != 0 && m_gameMode != 0)
            m_receiveXorKey.Apply(free, static_cast<int32_t>(n));
        m_receiveLength += static_cast<int32_t>(n);
        m_receive.meter.Add(static_cast<int32_t>(n));
    }
    return ReadResult::Open;
}

bool ClientSocket::Receive()
{
    ReadResult result = ReadAvailable();
    if (result == ReadResult::Lost)
        return false;
    // What arrived before the peer closed is still framed: a refusal often precedes the close.
    if (m_receiveLength > 0 && IsOpen())
        SplitPackets();
    if (result == ReadResult::PeerClosed) {
        // Splitting packets may already have closed the connection, and the loss must not be
        // reported twice.
        if (IsOpen())
            LoseConnection("the server closed the connection");
        return false;
    }
    return true;
}

bool ClientSocket::OnWritable()
{
    return Flush();
}

bool ClientSocket::QueuePacket(std::span<const uint8_t> packet)
{
    // Comes first because the lines below read packet[0] and AppendToSendBuffer swaps the length
    // field, which a cut-off packet might not hold.
    if (!IsWholePacket(packet)) {
        ReportError("packet 0x%02X of %zu bytes is not one whole packet; not sent", packet.empty() ? 0 : packet[0],
                     packet.size());
        return false;
    }
    const auto length = static_cast<uint32_t>(packet.size());
    m_send.packets.CountPacket(packet[0], length);
    m_send.traffic.Add(length);
    return AppendToSendBuffer(packet.data(), static_cast<int32_t>(length), true);
}

bool ClientSocket::QueueBytes(const uint8_t* bytes, int32_t count)
{
    return AppendToSendBuffer(bytes, count, false);
}

bool ClientSocket::AppendToSendBuffer(const uint8_t* bytes, int32_t count, bool packetLengthToWire)
{
    // All or nothing: when the bytes do not fit, the buffer and the login cipher stay untouched.
    if (count < 0 || m_sendLength + count > kSendBufferSize)
        return false;
    uint8_t* at = m_sendBuffer + m_sendLength;
    std::memcpy(at, bytes, static_cast<size_t>(count));
    // The swap works on the copy, so the caller's packet is unchanged, and has to precede the
    // cipher, which would scramble the length field.
    if (packetLengthToWire)
        SwapPacketLengthField(at);
    if (m_ciphersOn != 0 && m_gameMode == 0)
        m_loginCipher.Apply(at, count);
    m_sendLength += count;
    return true;
}

// True means that bytes are still waiting; false means that the buffer is empty or the connection
// is gone. FlushAll loops on this.
bool ClientSocket::Flush()
{
    if (!IsOpen()) {
        if (!IsNetworkQuitting())
            OnConnectionLost("");
        return false;
    }
    const bool streamCipher = m_ciphersOn != 0 && m_gameMode != 0;
    if (streamCipher && m_encipheredCount < m_sendLength) {
        m_streamCipher.Apply(m_sendBuffer + m_encipheredCount, m_sendLength - m_encipheredCount);
        m_encipheredCount = m_sendLength;
    }
    if (m_sendLength == 0)
        return false;
    ssize_t n;
    do {
        n = ::send(m_handle, m_sendBuffer, static_cast<size_t>(m_sendLength), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // A full socket buffer is no loss: the bytes wait for the next writable pass.
        if (WouldBlock(errno))
            return true;
        return LoseConnection(std::strerror(errno));
    }
    int32_t sent = static_cast<int32_t>(n);
    RemoveFront(m_sendBuffer, m_sendLength, sent);
    // If 60 of 100 enciphered bytes went out, 40 remain marked. With 10 more queued, the next pass
    // enciphers only bytes 40 to 49.
    if (streamCipher)
        m_encipheredCount = m_encipheredCount > sent ? m_encipheredCount - sent : 0;
    m_send.meter.Add(sent);
    return m_sendLength > 0;
}

void ClientSocket::FlushAll()
{
    // A socket set blocking returns from each send at once; a non-blocking one is waited on,
    // for at most the connect time-out without progress.
    while (Flush()) {
        if (!WaitFor(m_handle, POLLOUT, g_connectTimeoutMs))
            return;
    }
}

// False covers both a message that has not ended and one too long for the buffer; only the second
// closes the connection.
bool ClientSocket::DecodeHuffman()
{
    HuffmanStatus status = DecodeHuffmanMessage(m_receiveBuffer, m_receiveLength, m_bitPosition,
                                                 m_decodedBuffer, kDecodedBufferSize, m_decodedLength);
    if (status == HuffmanStatus::MessageEnded) {
        m_messageEnd = m_decodedLength;
        return true;
    }
    if (status == HuffmanStatus::OutputFull) {
        ReportError("game server message longer than %d bytes; connection closed", kDecodedBufferSize);
        LoseConnection("game server message longer than its buffer");
    }
    return false;
}

void ClientSocket::DropDecodedInput()
{
    if (m_bitPosition < 8)
        return;
    // The decoder reads no byte at or past m_receiveLength (bits past it read as zeros), so the
    // freed tail is left as it is: clearing it wrote every byte of each read a second time.
    const int32_t count = std::min(m_bitPosition / 8, m_receiveLength);
    std::memmove(m_receiveBuffer, m_receiveBuffer + count, static_cast<size_t>(m_receiveLength - count));
    m_receiveLength -= count;
    m_bitPosition %= 8;
}
