// The loopback service peer: a listener on 127.0.0.1 that plays the service server of the
// service channel. It frames the client's UTF-16 little-endian records (ended by a NUL unit;
// further NUL units skipped) and records them, and sends records whole, byte by byte, split in
// the middle of a code unit, several in one write, or raw bytes (NUL runs, oversized records).
// It can close the connection or stop reading on demand. Written apart from the client's classes.
//
// Serving the demo it answers by itself: "/g " with an address gets the page ("/h") or "/f" for
// an unknown one, and each "/m " line of an open GM chat comes back as a "/m" line of the game
// master; StartGMChat sends the invitation "/i" and EndGMChat "/e". The messenger's commands are
// answered from a small mailbox (peer/DemoMailbox.h).
//
// Single-threaded: the test calls Poll between passes of the client's main loop.
#pragma once

#include "peer/DemoMailbox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

enum class RecordDelivery {
    Whole,            // one write per record
    ByteByByte,       // one write per byte
    SplitInUnit,      // each record in two writes, cut inside a code unit
    SeveralInOneWrite // all records in one write
};

class ServicePeer {
public:
    static constexpr int32_t kDemoChatNumber = 7;
    static constexpr const char16_t* kDemoGameMaster = u"Ayla";

    // Port 0 takes an ephemeral port.
    explicit ServicePeer(uint16_t port = 0);
    ~ServicePeer();
    ServicePeer(const ServicePeer&) = delete;
    ServicePeer& operator=(const ServicePeer&) = delete;

    bool IsListening() const { return m_listener >= 0; }
    uint16_t Port() const { return m_port; }

    // Accepts, reads and frames; waits at most timeoutMs for the first event. True when anything
    // happened.
    bool Poll(int timeoutMs = 0);
    bool HasClient() const { return m_client >= 0; }
    // True once a client connection was closed by the client.
    bool ClientClosed() const { return m_closedByClient; }
    int32_t Connections() const { return m_connections; }

    // The client's records so far (without terminators), in arrival order.
    const std::vector<std::u16string>& Received() const { return m_records; }
    int32_t CountReceived(const std::u16string& record) const;

    void SendRecords(const std::vector<std::u16string>& records, RecordDelivery delivery = RecordDelivery::Whole);
    void SendRecord(const std::u16string& record, RecordDelivery delivery = RecordDelivery::Whole)
    {
        SendRecords({record}, delivery);
    }
    void SendRaw(const std::vector<uint8_t>& bytes);
    // Closes the client's connection now (the listener stays).
    void CloseNow();
    // While set the peer reads nothing, so the client's sends back up.
    void StopReading(bool stop) { m_stopReading = stop; }

    // The demo service's answers.
    void ServeDemo(bool on) { m_demo = on; }
    void StartGMChat();
    void EndGMChat();
    // The HTML the demo answers for an address, or empty for an unknown page.
    static std::u16string DemoPage(const std::u16string& address);

    // A record as it travels: UTF-16 little-endian units and one NUL unit.
    static std::vector<uint8_t> Encode(const std::u16string& record);

private:
    void Accept();
    bool Read();
    void Frame();
    void Answer(const std::u16string& record);
    void WriteAll(const uint8_t* bytes, size_t count);

    int m_listener = -1;
    int m_client = -1;
    uint16_t m_port = 0;
    bool m_closedByClient = false;
    bool m_stopReading = false;
    bool m_demo = false;
    bool m_chatOpen = false;
    int32_t m_connections = 0;
    std::vector<uint8_t> m_pending;
    std::vector<std::u16string> m_records;
    DemoMailbox m_mailbox;
};

} // namespace peer
