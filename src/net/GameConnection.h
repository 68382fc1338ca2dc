// The game connection, the connection records, the network pump, sending and the keep-alive.
//
// The client talks to one server at a time through the main connection, a `GameConnection`;
// for shard switching it may keep further connections, each owned by a `ConnectionRecord` in
// the connection list. `NetworkPump` runs once per main-loop pass: it deletes the sockets
// scheduled for deletion, creates a missing main connection, starts pending game-server
// connects, polls every record's connection with one poll() of at most 1 ms and drives the
// connections' receive path, through which packets reach their handlers in the same pass.
// `SendPacket` only queues; the bytes leave at the next pump. A lost connection removes its
// record; objects are deleted at the next pump, never while a handler may still use them.
//
// The layers above the connections hear of them through a `ConnectionObserver` registered at
// start-up: login switches to a remaining connection and shows the loss, the program draws the
// frame that shows it, the service socket polls after each pump. A pending game-server connect
// runs the `GameServerConnector` login installs.
//
// Main thread only. Costs: the pump is O(records); dispatching walks the (short) record list.
#pragma once

#include "net/Packet.h"
#include "net/Socket.h"
#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

class GameConnection : public ClientSocket {
public:
    GameConnection() = default;
    ~GameConnection() override = default;

    // Filters, counts, pauses and calls the id's handler (Dispatcher.cpp).
    void DispatchPacket(uint8_t* packet) override;
    // Removes the connection's record; switches to another record, or shows the loss.
    void OnConnectionLost(const char* text) override;
};

struct ConnectionRecord {
    std::string name;
    GameConnection* connection = nullptr; // owned: deleted through the scheduled deletions
    // Player state saved for switching (filled by the login flow).
    uint32_t playerSerial = 0;
    int16_t playerX = 0, playerY = 0, playerZ = 0;
    // Serial -> value marks of mobiles on this connection (packet 0xC4).
    std::map<uint32_t, uint32_t> markedMobiles;
    int32_t drop = 0;
    uint8_t pendingConnect = 0;
    uint32_t pendingAddress = 0; // IPv4, host order
    uint16_t pendingPort = 0;
    // A background connection's own player state, saved for switching (the main connection's
    // lives in the world): facet (0xBF 0x08), season, walk keys (0xBF 0x01), tracked serials and
    // update range.
    uint16_t facet = 0;
    int32_t season = 1; // the season a background shard announced (0xBC)
    uint32_t walkKeys[5] = {};
    uint32_t trackedSerials[5] = {};
    uint8_t updateRange = 18;
    // Names the record in menus: never 0 and never reused in a run, unlike a socket handle.
    uint32_t id = 0;
};

// --- Connection list
// Appends a record owning connection (may be null); the list owns the record.
ConnectionRecord* AddConnectionRecord(const std::string& name, GameConnection* connection);
const std::list<ConnectionRecord*>& GetConnectionRecords();
// Removes the record from the list and deletes it; its connection is the caller's to delete.
void RemoveConnectionRecord(ConnectionRecord* record);
ConnectionRecord* FindConnectionRecord(const ClientSocket* connection);
ConnectionRecord* GetCurrentConnectionRecord();
void SetCurrentConnectionRecord(ConnectionRecord* record);

// --- Main connection
GameConnection* GetMainConnection();
void SetMainConnection(GameConnection* connection);
// Allocates a GameConnection and makes it the main connection; null on allocation failure.
GameConnection* CreateGameConnection();
void EnsureConnection();
// Connect of the main connection; false when there is none or the connect fails.
bool ConnectMainConnection(uint32_t address, uint16_t port);
bool ConnectTo(uint32_t address, uint16_t port);
// Sends what is queued (blocking, within the connect time-out), then closes the main socket.
void Disconnect();
bool IsConnected();
bool IsConnectionOpen();
void MarkGameServerConnection(bool on);
void EnableGameMode(bool on);

enum class GameServerConnectResult { Failed, Connected, Kept };
// The network part of moving the main connection to a game server: keeps the connection only
// when it already talks to that very address and port; otherwise reconnects (up to 3 attempts)
// marked as a game-server connection, keeping its shard and logged-in flags. On success the
// main connection becomes the current record's connection. Game mode and 0x91 are the caller's.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
GameServerConnectResult ConnectMainToGameServer(uint32_t address, uint16_t port);

// Stores a pending connect on the current record; dropped without one.
void ScheduleGameServerConnect(uint32_t address, uint16_t port);
// What the pump runs for a pending connect: login's connect to the game server, installed at
// start-up (tests install their own). Without one a pending connect is dropped. The connector
// must outlive its installation (null forgets it).
class GameServerConnector {
public:
    virtual ~GameServerConnector() = default;
    virtual void Connect(uint32_t address, uint16_t port) = 0;
};
void SetGameServerConnector(GameServerConnector* connector);

// Deletes the socket at the next pump (once, however often it is scheduled).
void ScheduleSocketDelete(SocketHandle* socket);
// At exit: deletes the scheduled sockets, the records and their connections, and the main one.
void ShutdownConnections();

void NetworkPump();
// The sockets of the open connections, for the main loop's idle wait (readable, and writable
// while bytes wait to be sent). A single handle of -1 asks for no wait at all (a connect or a
// drop is pending).
std::vector<platform::WaitHandle> NetworkWaitHandles();

// Queues a built packet on the main connection (the queue turns its length field big-endian in
// the send buffer; the packet itself stays as it is); nothing when there is none. An empty
// (refused) packet is dropped.
void SendPacket(const Packet& packet);
// Where SendPacket hands packets instead of the main connection while one is set (tests, and
// fuzzing, which has no connection): the packet as built, its length field in host order.
struct SentPacketSink {
    virtual ~SentPacketSink() = default;
    virtual void OnPacketSent(std::span<const uint8_t> packet) = 0;
};
// Null returns the packets to the main connection. The sink must outlive its setting.
// tests only: a test sets up the state directly.
void SetSentPacketSink(SentPacketSink* sink);

// Called by the game tick: 0x73 once more than 60 seconds have passed, while in the world or
// while the main connection is in game mode.
void SendKeepAlive();
// The seconds clock the keep-alive reads.
int32_t KeepAliveClockSeconds();

// What the connections tell the layers above them. Observers run on the main thread in
// registration order.
class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;
    // A connection reports its loss: told first, on every report (a report during Disconnect is
    // none).
    virtual void OnConnectionLost(GameConnection& connection) {}
    // The main connection was lost and its record removed while other records remain: the session
    // moves to the first of them, next (the shard switch).
    virtual void OnSwitchConnection(ConnectionRecord& next) {}
    // The main connection was lost while a connection was expected: the player is told, with
    // the reason when one is known (empty otherwise).
    virtual void OnShowConnectionLoss(const std::string& reason) {}
    // That loss report is done (the main connection dropped on the first report and every
    // thirteenth, out of the game): the frame showing it is drawn before the client waits 76 ms.
    virtual void OnConnectionLossReported() {}
    // The pump has polled every connection.
    virtual void OnNetworkPumped() {}
};
// Registering an observer twice keeps one registration. The observer must outlive it.
void AddConnectionObserver(ConnectionObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveConnectionObserver(ConnectionObserver* observer);

// A further socket the pump polls together with the connections (the service channel, which
// lives above this layer): its handle joins the pump's one poll() and the main loop's idle wait.
class PumpedChannel {
public:
    virtual ~PumpedChannel() = default;
    // The socket to poll, or -1 (OnPumped then gets no events).
    virtual int PumpHandle() const = 0;
    // Poll for writing too (bytes queued, or a connect under way).
    virtual bool PumpWantsWrite() const = 0;
    // Once per pump, after the connections: the handle's poll events (0 when none).
    virtual void OnPumped(short events) = 0;
};
// Null removes it. The channel must outlive its setting.
void SetPumpedChannel(PumpedChannel* channel);

// --- Flags of the login flow that the connection code reads
void SetConnectionExpected(bool on);
// tests only: lets a test read what the program keeps.
bool IsConnectionExpected();
void SetInGame(bool on);
bool IsInGame();
