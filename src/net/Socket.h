// Connection classes over POSIX TCP sockets, polled by the main thread (no network thread).
//
// `SocketHandle` owns one socket descriptor; `SocketBase` adds traffic statistics per direction;
// `ClientSocket` adds the send and receive buffers, the cipher state and the virtual operations
// the network pump calls (error, writable, readable). A game connection derives from it and
// supplies `OnConnectionLost` and `DispatchPacket`.
//
// Sockets are non-blocking once connected; sends never raise SIGPIPE. `ClientSocket::Connect`
// waits at most the connect time-out. Closing a `ClientSocket` resets it completely: buffered
// bytes, held packets, cipher state and flags are gone, and a later connect starts afresh.
//
// Modes: login mode after a connect (queued bytes go through the `LoginCipher`, received bytes
// are framed as they are), game mode after `SetGameMode` (received bytes are unmasked and
// Huffman-decoded into the decoded-packet buffer, the send buffer goes through the
// `StreamCipher` when it is sent). With the edit-server mode on, connections run without seed
// and ciphers.
//
// Faults of the peer end the connection (close, then `OnConnectionLost`): a read of 0 bytes (the
// peer closed), a socket error other than would-block, a message longer than the decoded-packet
// buffer (reported with ReportError). A send that would block keeps the bytes queued.
//
// Memory: a ClientSocket owns about 640 KB of buffers, allocated with it but as pages the system
// zeroes when first touched, so a socket that never connects (the one made at start-up before any
// login) costs no memory.
#pragma once

#include "net/Ciphers.h"
#include "net/TrafficStats.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Process-wide switches set by other modules.
// Edit-server mode: connections send no seed and use no ciphers. It is on while an
// "EditServer" address is configured, or while switched on here.
// tests only: a test sets up the state directly.
void SetEditServerMode(bool on);
bool IsEditServerMode();
// The program is shutting down: a flush of a closed socket no longer reports the loss.
void SetNetworkQuitting(bool on);
bool IsNetworkQuitting();

// Brings the socket library up and down; POSIX sockets need no set-up, so it only marks the span.
class WinsockStartup {
public:
    WinsockStartup();
    virtual ~WinsockStartup();
};

class SocketHandle {
public:
    SocketHandle() = default;
    virtual ~SocketHandle();
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    // Forgets the handle without closing it (derived classes clear their state too).
    virtual void Reset();
    // Closes the handle when open, then Reset (also when it was not open).
    virtual void Close();

    bool IsOpen() const { return m_handle != -1; }
    int Handle() const { return m_handle; }
    bool SetNonBlocking();
    bool SetBlocking();

protected:
    int m_handle = -1;
};

class SocketBase : public SocketHandle {
public:
    // Byte counts of the service socket, which does its own sending and receiving.
    void CountSent(int32_t bytes);
    void CountReceived(int32_t bytes);

    // tests only: lets a test read what the program keeps.
    DirectionStats& ReceiveStats() { return m_receive; }
    // tests only: lets a test read what the program keeps.
    DirectionStats& SendStats() { return m_send; }

protected:
    DirectionStats m_receive;
    DirectionStats m_send;
};

class ClientSocket : public SocketBase {
public:
    static constexpr int32_t kDecodedBufferSize = 65536;
    static constexpr int32_t kReceiveBufferSize = 524288;
    static constexpr int32_t kSendBufferSize = 65536;

    ClientSocket();
    ~ClientSocket() override;

    void Reset() override;

    // --- Operations the network pump and the receive path call
    virtual void OnConnectionLost(const char* text) {}
    // Close, then OnConnectionLost; false.
    virtual bool OnSocketError();
    // Reads what the socket offers, then frames it; false only when the connection was lost
    // (a read error, or the peer closed: what arrived before the close is framed first).
    virtual bool Receive();
    // One Flush; true when bytes remain queued.
    virtual bool OnWritable();
    virtual bool HasPendingSend() const { return m_sendLength > 0; }
    virtual void DispatchPacket(uint8_t* packet) {}

    // Connects to address:port (IPv4, host order) within the connect time-out, sends the seed and
    // keys the ciphers (unless in edit-server mode). False, with the socket closed, on failure.
    bool Connect(uint32_t address, uint16_t port);

    enum class ReadResult {
        Open,       // read until the socket would block or the receive buffer filled
        PeerClosed, // the peer closed after the bytes read so far; the socket is still open
        Lost,       // a read error: closed and reported
    };
    // Reads until the socket would block or the receive buffer is full, unmasking in game mode.
    ReadResult ReadAvailable();

    // Appends a built packet (length field in host order) to the send buffer: counts it, turns
    // its length field big-endian in the send buffer, and enciphers it with the LoginCipher
    // outside game mode. A packet that does not fit, or whose bytes are not one whole packet, is
    // dropped; false then.
    bool QueuePacket(std::span<const uint8_t> packet);
    // Appends raw bytes the same way (no statistics, no length turn); false when they do not fit.
    // tests only: a test queues raw bytes to make the send path's edge cases.
    bool QueueBytes(const uint8_t* bytes, int32_t count);
    // Sends once; true when bytes remain queued. Bytes the socket will not take now stay queued.
    bool Flush();
    // Flushes until nothing remains or the connection is gone (for a socket set blocking).
    void FlushAll();

    // Counts a received packet in the receive statistics (first step of dispatching). Inline:
    // every packet comes here.
    void CountReceivedPacket(const uint8_t* packet, uint16_t length)
    {
        m_receive.packets.CountPacket(packet[0], length);
        m_receive.traffic.Add(length);
    }

    // Decodes the receive buffer into the decoded-packet buffer; true when a message ended.
    // A message longer than the buffer ends the connection (report, Close, OnConnectionLost).
    bool DecodeHuffman();
    // Removes the wholly decoded bytes from the front of the receive buffer. The bytes this frees
    // at its end keep what they held: the decoder reads nothing at or past the received length.
    void DropDecodedInput();

    // --- Receive path (ReceivePath.cpp)
    // Cuts complete packets out of the received bytes and delivers them in arrival order.
    // Malformed input (a declared length below the header, a game-mode message that is not
    // exactly one packet, an id above the table) ends the connection with a report.
    void SplitPackets();
    // Dispatches the packet, or holds it back while dispatching is paused; a 0x33 resumes
    // (byte 1 = 0) or is dropped (a further pause).
    void DeliverPacket(uint8_t* packet);
    void HoldPacket(uint8_t* packet);
    // Delivers the held packets in order and drops them (and the resume packet) from the front
    // of the active buffer.
    void ReleaseHeldPackets();
    void SetDispatchPaused(bool on) { m_dispatchPaused = on ? 1 : 0; }
    // tests only: lets a test read what the program keeps.
    bool IsDispatchPaused() const { return m_dispatchPaused != 0; }
    // In login mode the held region also covers further pause packets, skipped on release.
    // tests only: lets a test read what the program keeps.
    int32_t HeldBytes() const { return m_heldBytes; }
    // tests only: lets a test read what the program keeps.
    int32_t HeldPacketCount() const { return static_cast<int32_t>(m_heldPackets.size()); }

    // Appends bytes as if read from the socket (unmasked in game mode); false when they do not
    // fit. With SplitPackets, this drives the receive path without a read (tests, benchmark, fuzzing).
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    bool AppendReceived(const uint8_t* bytes, int32_t count);
    // Takes an already connected descriptor as this socket's handle, in login mode; with
    // ciphers, keyed from seed as a connect would (nothing is sent). For tests, the benchmark
    // and fuzzing.
    void AdoptHandle(int handle, bool ciphers, uint32_t seed);

    // --- Flags
    void SetFurtherShard(bool on) { m_furtherShard = on ? 1 : 0; }
    bool IsFurtherShard() const { return m_furtherShard != 0; }
    void SetLoggedIn(bool on) { m_loggedIn = on ? 1 : 0; }
    bool IsLoggedIn() const { return m_loggedIn != 0; }
    void SetGameServerKey(bool on) { m_gameServerKey = on ? 1 : 0; }
    // tests only: lets a test read what the program keeps.
    bool HasGameServerKey() const { return m_gameServerKey != 0; }
    void SetGameMode(bool on) { m_gameMode = on ? 1 : 0; }
    bool IsGameMode() const { return m_gameMode != 0; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    bool CiphersOn() const { return m_ciphersOn != 0; }

    // --- Buffers, for the receive path and tests
    // tests only: lets a test read what the program keeps.
    uint8_t* ReceiveBuffer() { return m_receiveBuffer; }
    // tests only: lets a test read what the program keeps.
    int32_t ReceiveLength() const { return m_receiveLength; }
    // Bytes login-mode framing has moved down the receive buffer since the connection was made:
    // at most once each per call, whatever the number of packets.
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    uint64_t ReceiveBytesMoved() const { return m_receiveBytesMoved; }
    // tests only: lets a test read what the program keeps.
    uint8_t* DecodedBuffer() { return m_decodedBuffer; }
    // tests only: lets a test read what the program keeps.
    int32_t DecodedLength() const { return m_decodedLength; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int32_t MessageEnd() const { return m_messageEnd; }
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    int32_t BitPosition() const { return m_bitPosition; }
    // tests only: lets a test read what the program keeps.
    const uint8_t* SendBuffer() const { return m_sendBuffer; }
    // tests only: lets a test read what the program keeps.
    int32_t SendLength() const { return m_sendLength; }
    // tests only: lets a test read what the program keeps.
    int32_t EncipheredCount() const { return m_encipheredCount; }

protected:
    // Copies bytes behind the queued ones (turning a packet's length field big-endian when asked)
    // and enciphers them with the LoginCipher outside game mode; false when they do not fit.
    bool AppendToSendBuffer(const uint8_t* bytes, int32_t count, bool packetLengthToWire);
    // Clears the buffers, lengths, pause state and cipher positions (not the flags).
    void ClearTransferState();
    // Close and report the loss with why it happened (shown to the player); false, for use in
    // return statements.
    bool LoseConnection(const char* reason = "");
    // Removes count bytes from the front of the send or receive buffer, zero-filling the tail.
    static void RemoveFront(uint8_t* buffer, int32_t& length, int32_t count);
    // Framing of each mode; Malformed reports, closes and reports the loss.
    void SplitLoginPackets();
    void FrameLoginPackets();
    // Drops the consumed front of the receive buffer (login mode), moving held pointers along.
    void CompactReceiveBuffer();
    void SplitGamePackets();
    bool DecodeNextMessage();
    // Decodes the whole messages that have arrived (up to a fixed number) back to back, then
    // delivers them in order; false when no message was whole or the connection was lost.
    // Used only while nothing is held and no message is half decoded.
    bool DecodeAndDeliverRun();
    // Checks that a decoded message is exactly one packet and delivers it; false when it was
    // malformed (the connection is dropped then).
    bool DeliverMessage(uint8_t* packet, int32_t size);
    void DropMalformed(const char* what, uint8_t id, int32_t length);
    // The buffer framing works on and its filled length.
    uint8_t* ActiveBuffer() { return m_gameMode != 0 ? m_decodedBuffer : m_receiveBuffer; }

    int32_t m_furtherShard = 0;
    int32_t m_loggedIn = 0;
    int32_t m_encipheredCount = 0;
    uint32_t m_gameServerKey = 0;
    int32_t m_gameMode = 0;
    struct FreeBytes {
        void operator()(uint8_t* bytes) const;
    };
    // The three buffers below in one block, zeroed as it comes (see Memory above).
    std::unique_ptr<uint8_t, FreeBytes> m_buffers;
    uint8_t* m_decodedBuffer;   // kDecodedBufferSize bytes
    int32_t m_decodedLength = 0;
    int32_t m_messageEnd = 0;
    int32_t m_bitPosition = 0;
    uint8_t* m_receiveBuffer;   // kReceiveBufferSize bytes
    uint8_t* m_sendBuffer;      // kSendBufferSize bytes
    int32_t m_receiveLength = 0;
    int32_t m_receiveStart = 0;         // consumed front of the receive buffer (login framing)
    uint64_t m_receiveBytesMoved = 0;
    int32_t m_sendLength = 0;
    LoginCipher m_loginCipher;
    uint32_t m_ciphersOn = 0;
    uint32_t m_dispatchPaused = 0;
    int32_t m_heldBytes = 0;
    std::vector<uint8_t*> m_heldPackets; // pointers into the active buffer, arrival order
    StreamCipher m_streamCipher;
    ReceiveXorKey m_receiveXorKey;
};
