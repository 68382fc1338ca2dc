// The receive path of a ClientSocket: framing in login and game mode, holding packets while the
// server has paused dispatching, and releasing them in arrival order.
#include "net/Socket.h"

#include "core/Report.h"
#include "net/Huffman.h"
#include "net/Packet.h"

#include <cstdio>
#include <cstring>

namespace {

// Why a decoded game message is not exactly one packet, or null when it is; a variable-length
// packet's length field is turned to host order on the way.
const char* MessageFault(uint8_t* packet, int32_t size)
{
    const uint8_t id = packet[0];
    if (id > kMaxPacketId)
        return "game server message with an unknown packet id";
    if (IsVariableLengthId(id)) {
        if (size < 3)
            return "game server message shorter than its packet header";
        SwapPacketLengthField(packet);
    }
    // Every message holds exactly one packet; anything else would stall the connection.
    if (PacketLength(packet) != size)
        return "game server message size differs from its packet length";
    return nullptr;
}

} // namespace

void ClientSocket::SplitPackets()
{
    if (m_gameMode != 0)
        SplitGamePackets();
    else
        SplitLoginPackets();
}

void ClientSocket::DropMalformed(const char* what, uint8_t id, int32_t length)
{
    ReportError("%s (packet 0x%02X, %d bytes); connection closed", what, id, length);
    char reason[160];
    std::snprintf(reason, sizeof reason, "%s (packet 0x%02X, %d bytes)", what, id, length);
    LoseConnection(reason);
}

void ClientSocket::SplitLoginPackets()
{
    // Framed bytes are consumed by moving the start offset; the buffer is compacted once when the
    // call ends, so a read full of small packets costs one move, not one per packet.
    FrameLoginPackets();
    CompactReceiveBuffer();
}

void ClientSocket::FrameLoginPackets()
{
    while (IsOpen()) {
        int32_t at = m_receiveStart + m_heldBytes;
        if (m_receiveLength < at + 1)
            return;
        uint8_t* packet = m_receiveBuffer + at;
        const uint8_t id = packet[0];
        const bool variable = IsVariableLengthId(id);
        int32_t length;
        if (variable) {
            if (m_receiveLength < at + 3)
                return;
            SwapPacketLengthField(packet);
            length = PacketLength(packet);
            // A length that does not even cover the header would frame nonsense from here on.
            if (length < 3) {
                DropMalformed("declared packet length below its header", id, length);
                return;
            }
        } else {
            length = PacketLength(packet); // 1 for ids above the table
        }
        if (m_heldBytes + length > kReceiveBufferSize) {
            // The packet does not fit behind the held ones: dispatching resumes.
            m_dispatchPaused = 0;
            ReleaseHeldPackets();
            if (!IsOpen())
                return;
            CompactReceiveBuffer();
            at = 0;
            packet = m_receiveBuffer;
        }
        if (m_receiveLength < at + length) {
            // Incomplete (it may also lie too far back to be completed before the buffer is
            // compacted at the end of this call).
            if (variable)
                SwapPacketLengthField(packet);
            return;
        }
        if (m_dispatchPaused != 0) {
            DeliverPacket(packet); // holds it, resumes, or drops a further pause
            continue;
        }
        DeliverPacket(packet);
        if (!IsOpen())
            return;
        m_receiveStart += length;
    }
}

void ClientSocket::CompactReceiveBuffer()
{
    if (!IsOpen() || m_receiveStart <= 0) {
        m_receiveStart = 0;
        return;
    }
    const int32_t start = m_receiveStart;
    // Held packets keep their place relative to each other; their pointers follow the move.
    for (uint8_t*& held : m_heldPackets)
        held -= start;
    m_receiveBytesMoved += static_cast<uint64_t>(m_receiveLength - start);
    RemoveFront(m_receiveBuffer, m_receiveLength, start);
    m_receiveStart = 0;
}

bool ClientSocket::DecodeNextMessage()
{
    for (;;) {
        HuffmanStatus status = DecodeHuffmanMessage(m_receiveBuffer, m_receiveLength, m_bitPosition,
                                                     m_decodedBuffer, kDecodedBufferSize, m_decodedLength);
        if (status == HuffmanStatus::OutputFull && m_heldBytes > 0) {
            // The next packet would not fit behind the held ones: dispatching resumes, and
            // the part decoded so far moves to the front.
            m_dispatchPaused = 0;
            ReleaseHeldPackets();
            if (!IsOpen())
                return false;
            continue;
        }
        if (status == HuffmanStatus::OutputFull) {
            ReportError("game server message longer than %d bytes; connection closed", kDecodedBufferSize);
            LoseConnection("game server message longer than its buffer");
            return false;
        }
        if (status == HuffmanStatus::MessageEnded) {
            m_messageEnd = m_decodedLength;
            return true;
        }
        return false;
    }
}

bool ClientSocket::DeliverMessage(uint8_t* packet, int32_t size)
{
    if (const char* fault = MessageFault(packet, size)) {
        DropMalformed(fault, packet[0], size);
        return false;
    }
    DeliverPacket(packet);
    return true;
}

bool ClientSocket::DecodeAndDeliverRun()
{
    // Decoding a run of messages before any handler runs keeps the decoding table in the cache;
    // one message at a time, every handler in between pushed it out. Where each message began
    // is kept: what was decoded ahead of a handler that paused dispatching is decoded again.
    constexpr int32_t kRunLength = 128;
    HuffmanMessageEnd ends[kRunLength];
    const int32_t firstBit = m_bitPosition;
    HuffmanStatus status;
    const int32_t count = DecodeHuffmanMessages(m_receiveBuffer, m_receiveLength, m_bitPosition, m_decodedBuffer,
                                                kDecodedBufferSize, m_decodedLength, ends, kRunLength, status);
    if (count == 0) {
        if (status == HuffmanStatus::OutputFull) {
            ReportError("game server message longer than %d bytes; connection closed", kDecodedBufferSize);
            LoseConnection("game server message longer than its buffer");
        }
        // An unfinished message stays half decoded, to go on with when more arrives.
        return false;
    }
    // Decoded bytes past m_decodedLength are never read: they are left as they are, not cleared.
    if (status != HuffmanStatus::MessageEnded) {
        // The unfinished message is decoded again from its start once the run is delivered.
        m_bitPosition = ends[count - 1].bitPosition;
        m_decodedLength = ends[count - 1].outputLength;
    }
    const int32_t runBits = m_bitPosition;
    const int32_t runLength = m_decodedLength;
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (m_dispatchPaused != 0) {
            // Held packets go through the one-message path, which keeps them at the front.
            m_bitPosition = i == 0 ? firstBit : ends[i - 1].bitPosition;
            break;
        }
        uint8_t* packet = m_decodedBuffer + at;
        const int32_t size = ends[i].outputLength - at;
        at = ends[i].outputLength;
        m_messageEnd = at;
        if (size == 0)
            continue; // an empty message carries no packet
        if (const char* fault = MessageFault(packet, size)) {
            DropMalformed(fault, packet[0], size);
            return false;
        }
        // Not paused (checked above): straight to the dispatcher, as DeliverPacket would.
        DispatchPacket(packet);
        if (!IsOpen())
            return false;
        // A handler that closed and reopened the connection left none of the run behind.
        if (m_bitPosition != runBits || m_decodedLength != runLength)
            return true;
    }
    m_decodedLength = 0;
    m_messageEnd = 0;
    return true;
}

void ClientSocket::SplitGamePackets()
{
    // Wholly decoded input leaves the receive buffer once per call, not once per message, so a
    // large read is not moved down again for every packet in it.
    while (IsOpen()) {
        if (m_dispatchPaused == 0 && m_heldBytes == 0 && m_decodedLength == 0) {
            if (!DecodeAndDeliverRun())
                break;
            continue;
        }
        if (!DecodeNextMessage())
            break;
        const int32_t at = m_heldBytes;
        const int32_t end = m_messageEnd;
        if (end == at)
            continue; // an empty message carries no packet
        const bool paused = m_dispatchPaused != 0;
        if (!DeliverMessage(m_decodedBuffer + at, end - at))
            return;
        if (paused)
            continue;
        if (!IsOpen())
            return;
        std::memset(m_decodedBuffer, 0, static_cast<size_t>(m_messageEnd));
        m_decodedLength = 0;
        m_messageEnd = 0;
    }
    if (IsOpen())
        DropDecodedInput();
}

void ClientSocket::DeliverPacket(uint8_t* packet)
{
    if (m_dispatchPaused == 0) {
        DispatchPacket(packet);
        return;
    }
    if (packet[0] != ToByte(PacketId::Pause)) {
        HoldPacket(packet);
        return;
    }
    if (packet[1] == 0) {
        m_heldBytes += 2; // the resume packet goes with the held ones
        m_dispatchPaused = 0;
        ReleaseHeldPackets();
        return;
    }
    // A further pause while paused: neither held nor dispatched. In login mode its two bytes
    // join the held region, so they are skipped when the held packets are released; moving the
    // rest of the receive buffer down for each one would cost the square of a flood of them.
    if (m_gameMode == 0) {
        m_heldBytes += 2;
        return;
    }
    uint8_t* buffer = ActiveBuffer();
    int32_t& length = m_gameMode != 0 ? m_decodedLength : m_receiveLength;
    const int32_t at = m_heldBytes;
    if (length < at + 2)
        return;
    std::memmove(buffer + at, buffer + at + 2, static_cast<size_t>(length - at - 2));
    std::memset(buffer + length - 2, 0, 2);
    length -= 2;
    if (m_gameMode != 0)
        m_messageEnd = m_messageEnd >= 2 ? m_messageEnd - 2 : 0;
}

void ClientSocket::HoldPacket(uint8_t* packet)
{
    m_heldPackets.push_back(packet);
    m_dispatchPaused = 1;
    m_heldBytes += PacketLength(packet);
}

void ClientSocket::ReleaseHeldPackets()
{
    // A handler may close the socket, which forgets the held packets: check after each one.
    for (size_t i = 0; i < m_heldPackets.size(); ++i) {
        DeliverPacket(m_heldPackets[i]);
        if (!IsOpen())
            return;
    }
    m_heldPackets.clear();
    if (m_gameMode != 0) {
        RemoveFront(m_decodedBuffer, m_decodedLength, m_heldBytes);
        m_messageEnd = m_messageEnd > m_heldBytes ? m_messageEnd - m_heldBytes : 0;
    } else {
        // The released bytes are consumed like dispatched ones; framing compacts the buffer.
        m_receiveStart += m_heldBytes;
    }
    m_heldBytes = 0;
}

bool ClientSocket::AppendReceived(const uint8_t* bytes, int32_t count)
{
    if (count < 0 || count > kReceiveBufferSize - m_receiveLength)
        return false;
    uint8_t* at = m_receiveBuffer + m_receiveLength;
    std::memcpy(at, bytes, static_cast<size_t>(count));
    if (m_ciphersOn != 0 && m_gameMode != 0)
        m_receiveXorKey.Apply(at, count);
    m_receiveLength += count;
    return true;
}

void ClientSocket::AdoptHandle(int handle, bool ciphers, uint32_t seed)
{
    if (IsOpen())
        Close();
    ClearTransferState();
    m_handle = handle;
    m_ciphersOn = ciphers ? 1 : 0;
    if (ciphers) {
        m_loginCipher.Init(seed);
        m_streamCipher.Init(StreamCipher::KeyWord(seed, m_gameServerKey != 0));
        m_receiveXorKey.Init(m_streamCipher.GetBlock());
    }
}
