// The login and game-server connections opened without stopping the main loop.
//
// The login screens show "Connecting... " and the loop goes on drawing while a worker thread
// runs the connects: the same addresses in the same order (the login servers in turn, the game
// server three times), each with the connect time limit, and sends the seed on the first that
// answers. The main loop polls the worker once a frame (the main
// menu's update) and, when it is done, adopts the connected socket as the main connection or
// shows why it failed. The worker touches nothing but its own fields; it checks a stop flag every
// 50 ms, so cancelling or shutting down waits at most that long.
#include "core/Memory.h"
#include "login/LoginFlow.h"
#include "login/LoginScreens.h"
#include "login/CharacterSelect.h"
#include "login/LoginState.h"

#include "core/Config.h"
#include "core/ConfigProblems.h"
#include "core/Random.h"
#include "platform/Platform.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kConnectTimeoutMs = 10000;
constexpr int32_t kStopCheckMs = 50;

struct Worker {
    // The login server's connect, or the game server's after the relay.
    bool gameServer = false;
    std::vector<std::pair<uint32_t, uint16_t>> targets;
    bool sendSeed = false;
    uint32_t seed = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    int handle = -1;
    std::thread thread;

    // Waits for the events in slices so that a stop is noticed; true when they came.
    bool WaitFor(int socket, short events, int32_t timeoutMs)
    {
        for (int32_t waited = 0; waited < timeoutMs && !stop.load(); waited += kStopCheckMs) {
            pollfd entry{socket, events, 0};
            const int ready = ::poll(&entry, 1, kStopCheckMs);
            if (ready > 0)
                return (entry.revents & events) != 0 && (entry.revents & (POLLERR | POLLNVAL)) == 0;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    int ConnectOne(uint32_t address, uint16_t port)
    {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0)
            return -1;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(address);
        bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        if (!connected && errno == EINPROGRESS && WaitFor(s, POLLOUT, kConnectTimeoutMs)) {
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        if (connected && sendSeed) {
            const uint8_t bytes[4] = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                                      static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed)};
            size_t sent = 0;
            while (connected && sent < sizeof bytes) {
                connected = WaitFor(s, POLLOUT, kConnectTimeoutMs);
                const ssize_t n = connected ? ::send(s, bytes + sent, sizeof bytes - sent, MSG_NOSIGNAL) : -1;
                connected = n > 0;
                sent += n > 0 ? static_cast<size_t>(n) : 0;
            }
        }
        if (!connected) {
            ::close(s);
            return -1;
        }
        return s;
    }

    void Run()
    {
        for (const auto& [address, port] : targets) {
            if (stop.load())
                break;
            if (address == 0 || port == 0)
                continue;
            handle = ConnectOne(address, port);
            if (handle >= 0)
                break;
        }
        done.store(true);
    }

    ~Worker()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
        if (handle >= 0)
            ::close(handle);
    }
};

std::unique_ptr<Worker> g_worker;
Gump* g_waitingBox = nullptr;
// The box is told apart by the popup's generation too: one given up and another box made at the
// same address would otherwise pass for the box still waiting.
uint32_t g_waitingGeneration = 0;
// The record whose connection moves to the game server; it holds no connection meanwhile, so
// the pump neither polls it nor reports it lost.
ConnectionRecord* g_gameRecord = nullptr;
bool g_fromCharacterList = false;
void (*g_then)() = nullptr;

Gump* HiddenScreen()
{
    return g_fromCharacterList ? static_cast<Gump*>(Login().loginGump) : static_cast<Gump*>(Login().acctLogin);
}

// The same addresses in the same order as the blocking connect tries them.
std::vector<std::pair<uint32_t, uint16_t>> ConnectTargets()
{
    ConfigSettings& s = GetConfigSettings();
    const int32_t n = static_cast<int32_t>(s.loginServers.size());
    const bool edit = s.editServerAddress != 0;
    RandomSeed(platform::GetTickCount());
    if (!edit && s.currentLoginServer >= 0)
        s.currentLoginServer = n > 0 ? RandomNext() % n : 0;
    std::vector<std::pair<uint32_t, uint16_t>> targets;
    for (int32_t attempt = 0; attempt <= n; ++attempt) {
        if (attempt > 0 && n > 0 && s.currentLoginServer >= 0)
            s.currentLoginServer = (s.currentLoginServer + 1) % n;
        SelectLoginServerAddress();
        targets.emplace_back(Login().selectedAddress, Login().selectedPort);
        if (edit)
            break;
    }
    return targets;
}

void Fail()
{
    DeleteLoginPopup();
    SetConnectionExpected(false);
    ShowLoginMessage("Couldn't connect to Velmora Online.  Please try again in a few moments.", HiddenScreen(),
                     false, false);
}

// The account login's wait for its answer: any change of the waiting box (an answer, the
// player's cancel, a lost connection) ends it.
struct AnswerWait {
    bool active = false;
    uint32_t popupGeneration = 0;
    uint32_t since = 0;
};
AnswerWait g_answerWait;

void CheckLoginAnswerTime()
{
    if (!g_answerWait.active)
        return;
    if (Login().loginPopup == nullptr || LoginPopupGeneration() != g_answerWait.popupGeneration) {
        g_answerWait.active = false;
        return;
    }
    if (platform::GetTickCount() - g_answerWait.since < static_cast<uint32_t>(kConnectTimeoutMs))
        return;
    g_answerWait.active = false;
    SetConnectionExpected(false);
    Disconnect();
    Fail();
}

bool IsListed(const ConnectionRecord* record)
{
    for (const ConnectionRecord* r : GetConnectionRecords())
        if (r == record)
            return true;
    return false;
}

// The peer of an open socket is this very address and port.
bool TalksTo(const GameConnection* connection, uint32_t address, uint16_t port)
{
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    return connection != nullptr && connection->IsOpen() &&
           ::getpeername(connection->Handle(), reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
           peer.sin_family == AF_INET && ntohl(peer.sin_addr.s_addr) == address && ntohs(peer.sin_port) == port;
}

void SendGameServerLogin()
{
    const ConfigSettings& s = GetConfigSettings();
    SendPacket(BuildGameServerLogin(GetConnectionSeed(), s.accountName, Login().accountPassword));
    Login().onGameServer = true;
}

void FinishGameServerConnect(int handle, bool ciphers, uint32_t seed)
{
    ConnectionRecord* record = IsListed(g_gameRecord) ? g_gameRecord : nullptr;
    g_gameRecord = nullptr;
    GameConnection* main = GetMainConnection();
    if (handle < 0 || main == nullptr) {
        if (handle >= 0)
            ::close(handle);
        DeleteLoginPopup();
        ShowLoginMessage("The client could not attach to the game server. It must have been taken down, please "
                         "wait a few minutes and try again.",
                         AcctLoginOwner(), true, false);
        SetConnectionExpected(false);
        Login().onGameServer = false;
        // The record gets its closed connection back: the next pump removes it quietly.
        if (record != nullptr && main != nullptr)
            record->connection = main;
        return;
    }
    main->AdoptHandle(handle, ciphers, seed);
    main->SetNonBlocking();
    if (record != nullptr)
        record->connection = main;
    EnableGameMode(true);
    SendGameServerLogin();
}

} // namespace

void StartGameServerConnect(uint32_t address, uint16_t port)
{
    GameConnection* main = GetMainConnection();
    if (TalksTo(main, address, port)) {
        // The very same server keeps the connection; 0x91 is queued before the game mode.
        MarkGameServerConnection(true);
        SendGameServerLogin();
        EnableGameMode(true);
        return;
    }
    CancelLoginConnect();
    const bool shard = main != nullptr && main->IsFurtherShard();
    const bool loggedIn = main != nullptr && main->IsLoggedIn();
    Disconnect();
    EnsureConnection();
    main = GetMainConnection();
    if (main != nullptr) {
        main->SetFurtherShard(shard);
        main->SetLoggedIn(loggedIn);
    }
    MarkGameServerConnection(true);
    ConnectionRecord* record = GetCurrentConnectionRecord();
    if (record != nullptr && record->connection == main)
        record->connection = nullptr;
    g_gameRecord = record;
    g_waitingBox = Login().loginPopup;
    g_waitingGeneration = LoginPopupGeneration();
    auto worker = std::make_unique<Worker>();
    worker->gameServer = true;
    worker->targets.assign(3, {address, port});
    worker->sendSeed = !IsEditServerMode() && GetConfigSettings().editServerAddress == 0;
    worker->seed = GetConnectionSeed();
    Worker* raw = worker.get();
    worker->thread = std::thread([raw] { raw->Run(); });
    g_worker = std::move(worker);
}

bool StartLoginConnection(Gump* hidden, void (*then)())
{
    if (hidden != nullptr && IsValidObject(hidden))
        hidden->m_visible = 0;
    CancelLoginConnect();
    g_fromCharacterList = hidden != nullptr && hidden == Login().loginGump;
    g_then = then;
    if (IsConnectionOpen()) {
        SetConnectionExpected(true);
        const ConfigSettings& s = GetConfigSettings();
        VerifyAccount(s.accountName, Login().accountPassword, s.nextLoginKey);
        if (then != nullptr)
            then();
        return true;
    }
    // Without a usable login server there is nowhere to connect: the screen says which setting
    // is missing or was refused, where a failed connect would only ask to try again later.
    if (const ConfigSettings& s = GetConfigSettings(); s.loginServers.empty() && s.editServerAddress == 0) {
        SetConnectionExpected(false);
        DeleteLoginPopup();
        const std::string text = NoLoginServerText();
        ShowLoginMessage(text.c_str(), HiddenScreen(), false, false);
        return false;
    }
    SetConnectionExpected(true);
    // Giving the wait up brings the hidden screen back.
    g_waitingBox = ShowLoginPopup("Connecting... ", hidden, true, false, false, false);
    g_waitingGeneration = LoginPopupGeneration();
    auto worker = std::make_unique<Worker>();
    worker->targets = ConnectTargets();
    worker->sendSeed = !IsEditServerMode() && GetConfigSettings().editServerAddress == 0;
    if (GetConnectionSeed() == 0)
        SetConnectionSeed(GetLocalAddress());
    worker->seed = GetConnectionSeed();
    Worker* raw = worker.get();
    worker->thread = std::thread([raw] { raw->Run(); });
    g_worker = std::move(worker);
    return true;
}

bool IsLoginConnectPending() { return g_worker != nullptr; }

void StartLoginAnswerWait()
{
    g_answerWait = AnswerWait{true, LoginPopupGeneration(), platform::GetTickCount()};
}

void PollLoginConnect()
{
    CheckLoginAnswerTime();
    if (g_worker == nullptr || !g_worker->done.load())
        return;
    std::unique_ptr<Worker> worker = std::move(g_worker);
    worker->thread.join();
    const int handle = std::exchange(worker->handle, -1);
    const bool sentSeed = worker->sendSeed;
    const uint32_t seed = worker->seed;
    const bool gameServer = worker->gameServer;
    worker.reset();
    if (gameServer) {
        FinishGameServerConnect(handle, sentSeed, seed);
        return;
    }
    // The player gave the wait up meanwhile: the connection is not wanted any more.
    if (Login().loginPopup == nullptr || Login().loginPopup != g_waitingBox ||
        LoginPopupGeneration() != g_waitingGeneration) {
        if (handle >= 0)
            ::close(handle);
        return;
    }
    if (handle < 0) {
        Fail();
        return;
    }
    EnsureConnection();
    GameConnection* main = GetMainConnection();
    if (main == nullptr) {
        ::close(handle);
        Fail();
        return;
    }
    main->AdoptHandle(handle, sentSeed, seed);
    main->SetNonBlocking();
    main->SetFurtherShard(false);
    main->SetLoggedIn(false);
    main->SetGameMode(false);
    ConnectionRecord* record = FindConnectionRecord(main);
    if (record == nullptr)
        AddConnectionRecord("", main);
    DeleteLoginPopup();
    const ConfigSettings& s = GetConfigSettings();
    VerifyAccount(s.accountName, Login().accountPassword, s.nextLoginKey);
    if (g_then != nullptr)
        g_then();
}

void CancelLoginConnect()
{
    g_worker.reset();
    g_waitingBox = nullptr;
    g_answerWait = AnswerWait{};
    // A record waiting for its game server gets its (closed) connection back.
    if (g_gameRecord != nullptr && IsListed(g_gameRecord) && g_gameRecord->connection == nullptr)
        g_gameRecord->connection = GetMainConnection();
    g_gameRecord = nullptr;
}
