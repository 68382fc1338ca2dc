// The network pump, scheduled deletions, sending and the keep-alive.
#include "net/GameConnection.h"

#include "core/ProgramState.h"
#include "core/Clock.h"
#include "net/GameConnectionLocal.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace {

// Caps the connections polled per pass; the channel's entry is added on top, so one poll can hold
// 65.
constexpr size_t kMaxPolledHandles = 64;
constexpr int32_t kKeepAliveIntervalSeconds = 60;

std::vector<SocketHandle*> g_scheduledDeletes;
// These three pointers are borrowed: nothing here deletes them, and null means none is set.
GameServerConnector* g_connector = nullptr;
SentPacketSink* g_sentSink = nullptr;
PumpedChannel* g_channel = nullptr;
int32_t g_lastKeepAlive = 0;

// Clears the main connection and each record's pointer to a socket before deleting it, so neither
// is left dangling.
void DeleteScheduledSockets()
{
    std::vector<SocketHandle*> doomed;
    // Emptying the shared list first means a socket scheduled during these deletions waits for the
    // next call instead of disturbing the loop.
    doomed.swap(g_scheduledDeletes);
    for (SocketHandle* socket : doomed) {
        if (socket == GetMainConnection())
            SetMainConnection(nullptr);
        for (ConnectionRecord* record : GetConnectionRecords()) {
            if (record->connection == socket)
                record->connection = nullptr;
        }
        delete socket;
    }
}

// Compares addresses only and never reads through record, so it can be asked about one already
// freed.
bool RecordStillListed(const ConnectionRecord* record)
{
    const auto& records = GetConnectionRecords();
    return std::find(records.begin(), records.end(), record) != records.end();
}

} // namespace

void SetGameServerConnector(GameServerConnector* connector)
{
    g_connector = connector;
}

// Deletion waits for the next pump or shutdown, so callers may go on using the socket until then;
// a repeated pointer is ignored because it would be deleted twice.
void ScheduleSocketDelete(SocketHandle* socket)
{
    if (socket != nullptr && std::find(g_scheduledDeletes.begin(), g_scheduledDeletes.end(), socket) == g_scheduledDeletes.end())
        g_scheduledDeletes.push_back(socket);
}

void ShutdownConnections()
{
    // Runs first: if the main connection was itself scheduled, this deletes it and clears the
    // pointer, so the block below does not delete it again.
    DeleteScheduledSockets();
    ForgetConnectionRecordsAtShutdown();
    if (GameConnection* main = GetMainConnection()) {
        if (main->IsOpen())
            main->Close();
        delete main;
        SetMainConnection(nullptr);
    }
}

// Works in order: scheduled deletions, then drops, connects and losses per record while poll
// entries are gathered, then one poll and its events, then the channel and the observers.
void NetworkPump()
{
    DeleteScheduledSockets();
    if (GetMainConnection() == nullptr)
        CreateGameConnection();

    struct Polled {
        ConnectionRecord* record;
        GameConnection* connection;
        size_t entry;
    };
    std::vector<pollfd> entries;
    std::vector<Polled> polled;
    // The list may change under the walk (a pending connect, a loss): walk a copy.
    const std::vector<ConnectionRecord*> records(GetConnectionRecords().begin(), GetConnectionRecords().end());
    for (ConnectionRecord* record : records) {
        if (!RecordStillListed(record))
            continue;
        SetCurrentConnectionRecord(record);
        if (record->drop != 0 && record->connection != nullptr)
            record->connection->Close();
        if (record->pendingConnect != 0) {
            // Cleared before the call, so a request is tried once and one made during Connect is
            // kept.
            record->pendingConnect = 0;
            if (g_connector != nullptr)
                g_connector->Connect(record->pendingAddress, record->pendingPort);
            if (!RecordStillListed(record))
                break;
        }
        // Read only now, because Connect may have given the record another connection.
        GameConnection* connection = record->connection;
        if (connection == nullptr)
            continue;
        if (!connection->IsOpen()) {
            // Later records wait for the next pass.
            if (!IsNetworkQuitting())
                connection->OnConnectionLost("");
            break;
        }
        // Skips only the polling: records past the cap still get their drops, connects and losses
        // handled above.
        if (entries.size() >= kMaxPolledHandles)
            continue;
        short events = POLLIN;
        if (connection->HasPendingSend())
            events |= POLLOUT;
        polled.push_back({record, connection, entries.size()});
        entries.push_back({connection->Handle(), events, 0});
    }

    // The channel's entry goes last, so the connections' entries keep their places.
    size_t channelEntry = entries.size();
    if (g_channel != nullptr && g_channel->PumpHandle() >= 0) {
        short events = POLLIN;
        if (g_channel->PumpWantsWrite())
            events |= POLLOUT;
        entries.push_back({g_channel->PumpHandle(), events, 0});
    }

    if (!entries.empty()) {
        // No waiting here: the main loop's idle wait watches these sockets (NetworkWaitHandles).
        int ready = ::poll(entries.data(), entries.size(), 0);
        for (size_t i = 0; ready > 0 && i < polled.size(); ++i) {
            ConnectionRecord* record = polled[i].record;
            // Handling an earlier entry may have removed this record or replaced or closed its
            // connection; the list check comes first because the others read through the pointers.
            if (!RecordStillListed(record) || record->connection != polled[i].connection ||
                !polled[i].connection->IsOpen())
                continue;
            GameConnection* connection = polled[i].connection;
            const short revents = entries[polled[i].entry].revents;
            SetCurrentConnectionRecord(record);
            if ((revents & (POLLERR | POLLNVAL)) != 0 && !connection->OnSocketError())
                continue;
            if ((revents & POLLOUT) != 0 && !connection->OnWritable())
                continue;
            // A peer that hung up is read too: what it sent before closing is still framed.
            if ((revents & (POLLIN | POLLHUP)) != 0)
                connection->Receive();
        }
    }
    SetCurrentConnectionRecord(nullptr);
    // Told on each pass, with 0 when it was not polled. After three connections channelEntry is 3:
    // with the channel added the size is 4 and its revents are read, otherwise 3 < 3 fails.
    if (g_channel != nullptr)
        g_channel->OnPumped(channelEntry < entries.size() ? entries[channelEntry].revents : 0);
    TellConnectionObservers([](ConnectionObserver& observer) { observer.OnNetworkPumped(); });
}

std::vector<platform::WaitHandle> NetworkWaitHandles()
{
    std::vector<platform::WaitHandle> handles;
    for (const ConnectionRecord* record : GetConnectionRecords()) {
        if (handles.size() >= kMaxPolledHandles)
            break;
        const GameConnection* connection = record->connection;
        // A pending connect or drop is the next pump's work: no wait then.
        if (record->pendingConnect != 0 || record->drop != 0)
            return {platform::WaitHandle{-1, false}};
        if (connection != nullptr && connection->IsOpen())
            handles.push_back({connection->Handle(), connection->HasPendingSend()});
    }
    if (g_channel != nullptr && g_channel->PumpHandle() >= 0)
        handles.push_back({g_channel->PumpHandle(), g_channel->PumpWantsWrite()});
    return handles;
}

void SendPacket(const Packet& packet)
{
    if (packet.IsEmpty())
        return; // refused by its writer, which reported it
    // A sink takes the packet instead of the connection; with neither sink nor main connection the
    // packet is dropped.
    if (g_sentSink != nullptr) {
        g_sentSink->OnPacketSent(packet.Bytes());
        return;
    }
    if (GameConnection* main = GetMainConnection())
        main->QueuePacket(packet.Bytes());
}

void SetSentPacketSink(SentPacketSink* sink) { g_sentSink = sink; }

void SetPumpedChannel(PumpedChannel* channel) { g_channel = channel; }

// The game tick's seconds clock, taken at the start of the tick that calls SendKeepAlive.
int32_t KeepAliveClockSeconds()
{
    return GetClockSeconds();
}

void SendKeepAlive()
{
    const int32_t now = KeepAliveClockSeconds();
    GameConnection* main = GetMainConnection();
    // Outside the world and game mode the clock keeps restarting, so the first keep-alive comes
    // over 60 seconds after entering.
    if (!IsInWorld() && (main == nullptr || !main->IsGameMode())) {
        g_lastKeepAlive = now;
        return;
    }
    // Strictly greater: with the last at 100, second 160 gives 60 and sends nothing, 161 sends.
    if (now - g_lastKeepAlive > kKeepAliveIntervalSeconds) {
        g_lastKeepAlive = now;
        SendPacket(BuildKeepAlive(0));
    }
}
