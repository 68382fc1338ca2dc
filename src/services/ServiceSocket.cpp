// The service socket: buffers, poll, framing of records, queueing, the error and retry handler
// and the connect to the configured service server.
#include "services/ServiceSocket.h"

#include "core/Config.h"
#include "core/ProgramState.h"
#include "core/Report.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// State of the channel that outlives a single connection. The user number also switches retries:
// while it is negative, OnError does not reconnect.
struct ChannelState {
    // Held in place rather than on the heap: the socket carries over half a megabyte of buffers,
    // and each return to the login screen made and freed them again.
    std::optional<CGMSSock> socket;
    int64_t retryTime = 0;
    int32_t userNumber = -1;
};
std::vector<ServiceChannelObserver*>& Observers()
{
    static std::vector<ServiceChannelObserver*> observers;
    return observers;
}

void NotifyConnected()
{
    // Both callers clear m_connecting first, so the socket already counts as connected here. An
    // observer must not add another from this call: the vector could reallocate under the loop.
    for (ServiceChannelObserver* observer : Observers())
        observer->OnServiceChannelConnected();
}

ChannelState& Channel()
{
    static ChannelState state;
    return state;
}

ServiceRecordSink* g_recordSink = nullptr;

// Keeps a closed handle from being reported as an error, and so from starting a reconnect, while
// the program is ending.
bool ShuttingDown() { return IsProgramEnding() || IsNetworkQuitting(); }

uint16_t UnitAt(const uint8_t* bytes, int32_t offset)
{
    // Joins the bytes low first, whatever the machine's own order: 0x2F 0x00 is '/'. The caller
    // makes sure that offset + 1 is inside the received bytes.
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The socket joins the pump's poll() through this adapter.
class ServiceChannelPump final : public PumpedChannel {
public:
    int PumpHandle() const override
    {
        // The socket is looked up on each call, not kept, so the adapter stays valid when
        // RecreateServiceSocket replaces it.
        const CGMSSock* socket = GetServiceSocket();
        return socket != nullptr ? socket->Handle() : -1;
    }
    bool PumpWantsWrite() const override
    {
        const CGMSSock* socket = GetServiceSocket();
        // Write readiness is also how a non-blocking connect reports that it has finished, so it
        // is wanted then even with nothing queued.
        return socket != nullptr && (socket->IsConnecting() || socket->QueuedBytes() > 0);
    }
    void OnPumped(short events) override
    {
        if (CGMSSock* socket = GetServiceSocket())
            socket->OnPollEvents(events);
    }
};

} // namespace

CGMSSock::CGMSSock()
{
    ReportMessage("CGMSSock::CGMSSock(): begin.\n");
}

CGMSSock::~CGMSSock()
{
    Close();
}

void CGMSSock::Reset()
{
    SocketBase::Reset();
    m_connecting = false;
}

void CGMSSock::AdoptHandle(int handle)
{
    Close();
    m_handle = handle;
    m_connecting = false;
}

void CGMSSock::Poll()
{
    short events = 0;
    if (m_handle != -1) {
        pollfd entry{m_handle, POLLIN, 0};
        if (m_connecting || m_queued > 0)
            entry.events |= POLLOUT;
        // On a timeout or a failed poll events stays 0, and OnPollEvents still runs, so that a
        // connect can time out and a closed handle can be retried.
        if (::poll(&entry, 1, 1) > 0)
            events = entry.revents;
    }
    OnPollEvents(events);
}

void CGMSSock::OnPollEvents(short events)
{
    if (m_handle == -1) {
        if (!ShuttingDown())
            OnError("dunno, select with invalid socket");
        return;
    }
    // Must stay ahead of the test for no events: FinishConnect checks the time limit on passes
    // where nothing happened.
    if (m_connecting) {
        FinishConnect(events);
        return;
    }
    if (events == 0)
        return;
    if ((events & (POLLERR | POLLNVAL)) != 0) {
        Close();
        OnError("exception state on socket");
        return;
    }
    // A hang-up is read like input, so bytes sent before it are still taken. After a failed read
    // the events belong to the lost handle, and OnError may already have begun a new connect on
    // this object, so nothing more is done with them.
    if ((events & (POLLIN | POLLHUP)) != 0 && !ReadAvailable())
        return;
    if ((events & POLLOUT) != 0)
        Flush();
    // Comes after the flush: what a record handler queues here stays in the send buffer until a
    // later pass, which PumpWantsWrite asks for.
    if (m_received > 0)
        SplitRecords();
}

bool CGMSSock::ReadAvailable()
{
    for (;;) {
        const int32_t room = kReceiveBufferSize - m_received;
        // A full buffer is not a loss; OnPollEvents goes on to split it, which makes room.
        if (room <= 0)
            return true;
        ssize_t n = ::recv(m_handle, m_receive + m_received, static_cast<size_t>(room), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            Close();
            OnError("Exiting due to closed connection.");
            return false;
        }
        if (n == 0) {
            // The peer closed: what it sent before is still handed on, then the channel is lost.
            if (m_received > 0)
                SplitRecords();
            Close();
            OnError("Exiting due to closed connection.");
            return false;
        }
        CountReceived(static_cast<int32_t>(n));
        m_received += static_cast<int32_t>(n);
        // A short read means the socket is drained for now; poll reports whatever arrives later.
        if (n != room)
            return true;
        // A full read: make room by handing on the records, then read on.
        SplitRecords();
        // A handler run by SplitRecords may have closed the channel.
        if (m_handle == -1)
            return false;
    }
}

bool CGMSSock::Flush()
{
    if (m_handle == -1) {
        if (!ShuttingDown())
            OnError("dunno, select with invalid socket");
        return false;
    }
    if (m_connecting)
        return m_queued > 0;
    if (m_queued <= 0)
        return false;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the process.
    ssize_t n = ::send(m_handle, m_send, static_cast<size_t>(m_queued), MSG_NOSIGNAL);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        Close();
        OnError("socket error in send");
        return false;
    }
    const int32_t sent = static_cast<int32_t>(n);
    // A send may take part of the queue: with 100 bytes queued and 60 sent, the last 40 move to
    // the front and the result is true.
    std::memmove(m_send, m_send + sent, static_cast<size_t>(m_queued - sent));
    m_queued -= sent;
    CountSent(sent);
    return m_queued > 0;
}

// Scans two bytes at a time from the front, so the buffer must begin on a unit boundary; each
// removal is therefore an even count. An unfinished record stays until more bytes arrive.
void CGMSSock::SplitRecords()
{
    auto removeFront = [this](int32_t count) {
        std::memmove(m_receive, m_receive + count, static_cast<size_t>(m_received - count));
        m_received -= count;
    };
    auto skipNuls = [this](int32_t offset) {
        while (offset + 1 < m_received && UnitAt(m_receive, offset) == 0)
            offset += 2;
        return offset;
    };
    // Still inside a record that overran the buffer. Without its terminator, the whole units are
    // thrown away and the next call goes on; with it, normal framing resumes on the bytes behind
    // it.
    if (m_discarding) {
        int32_t offset = 0;
        while (offset + 1 < m_received && UnitAt(m_receive, offset) != 0)
            offset += 2;
        if (offset + 1 >= m_received) {
            removeFront(offset); // even: an odd last byte waits for its partner
            return;
        }
        removeFront(skipNuls(offset));
        m_discarding = false;
    }
    // Kept between calls to reuse its storage, so the view handed on holds only until the next
    // record is built.
    static std::u16string record;
    int32_t offset = 0;
    while (offset + 1 < m_received) {
        if (UnitAt(m_receive, offset) != 0) {
            offset += 2;
            continue;
        }
        record.clear();
        for (int32_t i = 0; i < offset; i += 2)
            record.push_back(static_cast<char16_t>(UnitAt(m_receive, i)));
        // The record leaves the buffer before it is executed. For "/p" and two NULs, offset is 4,
        // skipNuls gives 8, and 8 bytes go. NULs that arrive in a later read form an empty record,
        // which HandleServiceRecord ignores.
        removeFront(skipNuls(offset));
        offset = 0;
        if (g_recordSink != nullptr)
            g_recordSink->OnServiceRecord(record);
        else
            HandleServiceRecord(record);
    }
    // A record as long as the whole buffer can never end inside it: drop it to its terminator.
    if (m_received >= kReceiveBufferSize) {
        m_received = 0;
        m_discarding = true;
    }
}

bool CGMSSock::AppendReceived(const uint8_t* bytes, int32_t count)
{
    // Comparing with the room left, not with a sum, cannot overflow. The bytes are only stored;
    // the caller runs SplitRecords.
    if (count < 0 || count > kReceiveBufferSize - m_received)
        return false;
    std::memcpy(m_receive + m_received, bytes, static_cast<size_t>(count));
    m_received += count;
    return true;
}

int32_t CGMSSock::QueueText(const char16_t* text)
{
    const int32_t room = kSendBufferSize - m_queued;
    if (room <= 0 || text == nullptr)
        return 0;
    // Looks for the terminator within the room left and copies nothing until it is found, so a
    // text that does not fit leaves the queue untouched. "hi" needs 6 bytes: with 5 left the loop
    // ends at k = 2 and the result is 0.
    for (int32_t k = 0; k + 2 <= room; k += 2) {
        if (text[k / 2] != 0)
            continue;
        for (int32_t i = 0; i <= k; i += 2) {
            const char16_t unit = text[i / 2];
            m_send[m_queued + i] = static_cast<uint8_t>(unit & 0xFF);
            m_send[m_queued + i + 1] = static_cast<uint8_t>(unit >> 8);
        }
        m_queued += k + 2;
        return k + 2;
    }
    return 0;
}

void CGMSSock::OnError(const char*)
{
    // Set before the tests below, so the messenger goes to 0 even when no retry follows.
    SetMessengerState(0);
    GameConnection* main = GetMainConnection();
    if (main == nullptr || !main->IsOpen() || Channel().userNumber < 0)
        return;
    const int64_t now = platform::GetCalendarSeconds();
    // After a retry at second 1000, an error at 1060 is still held back and one at 1061 connects.
    if (Channel().retryTime >= now - 60)
        return;
    if (!Channel().socket)
        Channel().socket.emplace();
    Connect(kDefaultPort);
    // Stamped whatever Connect returned, so a failed attempt also uses up the minute. Connect
    // itself does not call OnError, so the two do not recurse.
    Channel().retryTime = now;
}

bool CGMSSock::Connect(uint16_t port)
{
    // An existing handle is kept: the result is true when connected and false while its connect is
    // still under way.
    if (m_handle != -1)
        return IsConnected();
    const std::string& server = GetConfigSettings().serviceServer;
    if (server.empty())
        return false;
    int32_t a = -1, b = -1, c = -1, d = -1, wanted = 0;
    ResolveHostPort(server, a, b, c, d, wanted);
    if (a < 0)
        return false;
    if (wanted > 0 && wanted <= 65535)
        port = static_cast<uint16_t>(wanted);
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
                                    static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d));
    int result = ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result == 0) {
        m_handle = handle;
        m_connecting = false;
        NotifyConnected();
        return true;
    }
    if (errno != EINPROGRESS) {
        ::close(handle);
        return false;
    }
    // From here the connect is pending. False means "not yet", and FinishConnect decides the
    // outcome on a later pass.
    m_handle = handle;
    m_connecting = true;
    m_connectStarted = platform::GetTickCount();
    return false;
}

void CGMSSock::FinishConnect(short events)
{
    if ((events & (POLLOUT | POLLERR | POLLHUP | POLLNVAL)) != 0) {
        int error = 0;
        socklen_t length = sizeof error;
        // Poll also marks a socket writable when its connect failed, so SO_ERROR has to tell the
        // two apart.
        if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 &&
            (events & (POLLERR | POLLNVAL)) == 0) {
            m_connecting = false;
            NotifyConnected();
            return;
        }
        Close();
        OnError("connect failed");
        return;
    }
    // Reached only when no event came. A connect begun at tick 5000 still waits at 15000 and fails
    // at 15001.
    if (platform::GetTickCount() - m_connectStarted > kConnectTimeLimitMs) {
        Close();
        OnError("connect timed out");
    }
}

void SetServiceRecordSink(ServiceRecordSink* sink) { g_recordSink = sink; }

CGMSSock* GetServiceSocket()
{
    std::optional<CGMSSock>& socket = Channel().socket;
    return socket ? &*socket : nullptr;
}

void RecreateServiceSocket()
{
    // The old socket goes first, with whatever it had queued. While the observers run
    // GetServiceSocket gives null, so a command they send returns 0. The new socket is left
    // unconnected, and the retry time is kept.
    Channel().socket.reset();
    // The messenger's stores go, and a web page window the last session's desktop waited for is
    // not wanted by the next one.
    for (ServiceChannelObserver* observer : Observers())
        observer->OnServiceSocketRecreated();
    Channel().socket.emplace();
    Channel().userNumber = -1;
}

void AddServiceChannelObserver(ServiceChannelObserver* observer)
{
    std::vector<ServiceChannelObserver*>& observers = Observers();
    if (std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void DeleteServiceSocket()
{
    SetPumpedChannel(nullptr);
    Channel().socket.reset();
}

void RegisterServiceSocketObserver()
{
    // Static because the pump is given its address and goes on using it after this function
    // returns.
    static ServiceChannelPump pump;
    SetPumpedChannel(&pump);
}

bool IsServiceSocketOpen()
{
    const CGMSSock* socket = GetServiceSocket();
    return socket != nullptr && socket->IsConnected();
}

void StartServiceConnection(uint32_t playerSerial)
{
    if (GetConfigSettings().serviceServer.empty())
        return;
    // Clearing the top bit keeps the number from being negative, which would stop retries:
    // 0x80000001 becomes 1.
    Channel().userNumber = static_cast<int32_t>(playerSerial & 0x7FFFFFFF);
    if (!Channel().socket)
        Channel().socket.emplace();
    Channel().socket->Connect(CGMSSock::kDefaultPort);
}

int64_t GetServiceRetryTime() { return Channel().retryTime; }
int32_t GetMessengerUserNumber() { return Channel().userNumber; }
void SetMessengerUserNumber(int32_t number) { Channel().userNumber = number; }

