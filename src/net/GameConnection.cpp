// Connection records, the main connection's operations and the loss of a connection.
#include "net/GameConnection.h"

#include "net/GameConnectionLocal.h"
#include "platform/Platform.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>
#include <vector>

namespace {

// The list owns its records through raw pointers, so whoever takes one out must also delete it.
// Order matters: when the main connection is lost, the session moves to the front record, the
// oldest one left.
std::list<ConnectionRecord*> g_records;
ConnectionRecord* g_current = nullptr;
GameConnection* g_main = nullptr;
// Loss reports left until the main connection is dropped again; starting at 0 makes the very first
// report do it.
int32_t g_lossCounter = 0;
bool g_connectionExpected = false;
bool g_inGame = false;
// Set while Disconnect flushes, so that a send failure reported through OnConnectionLost returns
// at once instead of removing the record and telling observers.
bool g_inDisconnect = false;

// The peer of a connected socket, or false.
bool PeerOf(const ClientSocket& socket, uint32_t& address, uint16_t& port)
{
    sockaddr_in peer{};
    socklen_t size = sizeof(peer);
    if (!socket.IsOpen() || ::getpeername(socket.Handle(), reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        peer.sin_family != AF_INET)
        return false;
    // Converted to host order, as ConnectMainToGameServer compares both values with its host-order
    // arguments.
    address = ntohl(peer.sin_addr.s_addr);
    port = ntohs(peer.sin_port);
    return true;
}

std::vector<ConnectionObserver*>& ConnectionObservers()
{
    // Built on first use, so observers can register during static initialisation, whatever the
    // order of the source files.
    static std::vector<ConnectionObserver*> observers;
    return observers;
}

} // namespace

void TellConnectionObservers(const std::function<void(ConnectionObserver&)>& tell)
{
    // A copy: an observer may register or leave while it is told.
    const std::vector<ConnectionObserver*> observers = ConnectionObservers();
    // An observer removed during this loop is still told in this round, so it must stay alive
    // until the loop ends; one added is first told in the next round.
    for (ConnectionObserver* observer : observers)
        tell(*observer);
}

void AddConnectionObserver(ConnectionObserver* observer)
{
    std::vector<ConnectionObserver*>& observers = ConnectionObservers();
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void RemoveConnectionObserver(ConnectionObserver* observer)
{
    std::vector<ConnectionObserver*>& observers = ConnectionObservers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

ConnectionRecord* AddConnectionRecord(const std::string& name, GameConnection* connection)
{
    static uint32_t lastId = 0;
    auto* record = new ConnectionRecord;
    // Incremented before use, so the first record gets 1 and 0 stays free to mean no record.
    record->id = ++lastId;
    record->name = name;
    record->connection = connection;
    g_records.push_back(record);
    return record;
}

const std::list<ConnectionRecord*>& GetConnectionRecords()
{
    return g_records;
}

void RemoveConnectionRecord(ConnectionRecord* record)
{
    if (record == nullptr)
        return;
    g_records.remove(record);
    // Cleared before the delete so that the current record cannot dangle.
    if (g_current == record)
        g_current = nullptr;
    delete record;
}

// Compares pointers alone: a null argument finds the first record that has no connection yet, not
// nothing.
ConnectionRecord* FindConnectionRecord(const ClientSocket* connection)
{
    for (ConnectionRecord* record : g_records) {
        if (record->connection == connection)
            return record;
    }
    return nullptr;
}

ConnectionRecord* GetCurrentConnectionRecord()
{
    return g_current;
}

void SetCurrentConnectionRecord(ConnectionRecord* record)
{
    g_current = record;
}

bool MakeDispatchingConnectionCurrent(const GameConnection* connection)
{
    // Overwritten even when no record matches, so a packet from an unrecorded connection is not
    // credited to the record that was current before.
    g_current = FindConnectionRecord(connection);
    return connection == g_main;
}

GameConnection* GetMainConnection()
{
    return g_main;
}

void SetMainConnection(GameConnection* connection)
{
    g_main = connection;
}

GameConnection* CreateGameConnection()
{
    // The old pointer is overwritten, not deleted, so a caller replacing a main connection must
    // have dealt with it first. The nothrow form turns a failed allocation into null.
    g_main = new (std::nothrow) GameConnection;
    return g_main;
}

void EnsureConnection()
{
    if (g_main == nullptr)
        CreateGameConnection();
}

bool ConnectMainConnection(uint32_t address, uint16_t port)
{
    return g_main != nullptr && g_main->Connect(address, port);
}

bool ConnectTo(uint32_t address, uint16_t port)
{
    return ConnectMainConnection(address, port);
}

void Disconnect()
{
    if (g_main == nullptr || !g_main->IsOpen())
        return;
    // What is queued (a log-out notice above all) goes out before the socket closes; a failure
    // here is the disconnect itself, not a loss to report.
    if (g_main->HasPendingSend()) {
        g_inDisconnect = true;
        g_main->SetBlocking();
        g_main->FlushAll();
        g_inDisconnect = false;
    }
    // Tested again because a failed flush may already have closed the socket.
    if (g_main->IsOpen())
        g_main->Close();
}

bool IsConnected()
{
    return g_main != nullptr && g_main->IsOpen();
}

bool IsConnectionOpen()
{
    return IsConnected();
}

void MarkGameServerConnection(bool on)
{
    if (g_main != nullptr)
        g_main->SetGameServerKey(on);
}

void EnableGameMode(bool on)
{
    if (g_main != nullptr)
        g_main->SetGameMode(on);
}

GameServerConnectResult ConnectMainToGameServer(uint32_t address, uint16_t port)
{
    if (g_main == nullptr)
        return GameServerConnectResult::Failed;
    // Only the very same server may keep the connection: a game server on this host listens on
    // a port of its own, so an address match alone is no reason to stay.
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    if (PeerOf(*g_main, peerAddress, peerPort) && peerAddress == address && peerPort == port)
        return GameServerConnectResult::Kept;

    // Read before Disconnect and written back after it, so both flags survive whatever closing
    // resets.
    const bool shard = g_main->IsFurtherShard();
    const bool loggedIn = g_main->IsLoggedIn();
    Disconnect();
    g_main->SetFurtherShard(shard);
    g_main->SetLoggedIn(loggedIn);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Marked anew before every attempt, so the mark holds whatever a failed attempt leaves
        // behind.
        MarkGameServerConnection(true);
        if (ConnectTo(address, port)) {
            if (g_current != nullptr)
                g_current->connection = g_main;
            return GameServerConnectResult::Connected;
        }
    }
    return GameServerConnectResult::Failed;
}

void ScheduleGameServerConnect(uint32_t address, uint16_t port)
{
    if (g_current == nullptr)
        return;
    // One connect is pending per record: a second call before the pump handles the first replaces
    // its address and port.
    g_current->pendingConnect = 1;
    g_current->pendingAddress = address;
    g_current->pendingPort = port;
}

// Runs in stages: observers hear of the loss, the record goes, then a lost background connection
// ends the matter, a lost main one switches to a remaining record, and with none left the loss is
// shown if a connection was expected. A connection without a record skips straight to that last
// stage.
void GameConnection::OnConnectionLost(const char* reason)
{
    if (g_inDisconnect)
        return;
    TellConnectionObservers([this](ConnectionObserver& observer) { observer.OnConnectionLost(*this); });
    // The record of this very connection goes; the current record may belong to another one
    // when the loss is noticed while that one dispatches.
    ConnectionRecord* record = FindConnectionRecord(this);
    if (record != nullptr) {
        // Taken off the list first, so the front record read below is a remaining one. The
        // connection is this very object, still executing, hence the scheduled deletion rather
        // than a direct one.
        g_records.remove(record);
        if (record->connection != nullptr) {
            record->connection->Close();
            ScheduleSocketDelete(record->connection);
        }
        if (g_current == record)
            g_current = nullptr;
        delete record;
        if (this != g_main)
            return;
        if (!g_records.empty()) {
            ConnectionRecord& next = *g_records.front();
            TellConnectionObservers([&next](ConnectionObserver& observer) { observer.OnSwitchConnection(next); });
            return;
        }
    }
    if (!g_connectionExpected)
        return;
    // A std::string must not be built from a null pointer, so a missing reason becomes empty text.
    const std::string why = reason != nullptr ? reason : "";
    TellConnectionObservers([&why](ConnectionObserver& observer) { observer.OnShowConnectionLoss(why); });
    // From 0 the first report gives -1, which resets the counter to 13 and disconnects; the next
    // twelve count down from 12 to 1, and the fourteenth reaches 0 and does it again. In game the
    // counter still runs but the disconnect is left out.
    if (--g_lossCounter <= 0) {
        g_lossCounter = 13;
        if (!g_inGame)
            Disconnect();
    }
    TellConnectionObservers([](ConnectionObserver& observer) { observer.OnConnectionLossReported(); });
    // Blocks the main thread, so the observers that draw the loss have to be told before it.
    platform::SleepMs(76);
}

void SetConnectionExpected(bool on)
{
    g_connectionExpected = on;
}

bool IsConnectionExpected()
{
    return g_connectionExpected;
}

void SetInGame(bool on)
{
    g_inGame = on;
}

bool IsInGame()
{
    return g_inGame;
}

void ForgetConnectionRecordsAtShutdown()
{
    for (ConnectionRecord* record : g_records) {
        // The main connection is skipped because ShutdownConnections frees it separately; deleting
        // it here too would free it twice.
        if (record->connection != nullptr && record->connection != g_main)
            delete record->connection;
        delete record;
    }
    g_records.clear();
    g_current = nullptr;
    g_lossCounter = 0;
}
