// The shard list fetched before login ("GlobalQueue") and the shard connections it opens.
//
// The list comes from "servers.txt" in the client's folder or, without it, from the account
// host over HTTP into "servers.tmp". The fetch is bounded: the account name is URL-encoded, the
// look-up, connect, send and every receive have a time limit, the answer is capped and the
// socket is always closed; at most kMaxShardLines shard connections are opened.
#include "login/LoginFlow.h"
#include "login/LoginScreens.h"
#include "login/LoginState.h"

#include "core/Memory.h"
#include "core/Config.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/GameConnection.h"
#include "net/PacketBuilders.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* kAccountHost = "accounts.velmora-online.example";
constexpr int kTimeoutMs = 5000;
constexpr size_t kMaxAnswerBytes = 64 * 1024;
constexpr int32_t kMaxShardLines = 16;

// Letters, digits and the four marks pass unchanged; other bytes become % and two hex digits. The
// loop variable is unsigned so that c >> 4 stays within 0 to 15: byte 0xE9 becomes %E9.
std::string UrlEncoded(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// False covers both a timeout and a poll error. A hang-up counts as ready, so that the recv after
// it can take what is left and then see the end. The time limit starts anew with each wait.
bool WaitFor(int socket, short events)
{
    pollfd entry{socket, events, 0};
    return ::poll(&entry, 1, kTimeoutMs) == 1 && (entry.revents & (events | POLLHUP)) != 0;
}

// The answer of the account host, or nothing; the system texts say what failed.
bool FetchFromAccountHost(std::string& answer)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(kAccountHost, "80", &hints, &found) != 0 || found == nullptr) {
        ShowSystemMessage(33, 3, (std::string("Unable to resolve host ") + kAccountHost).c_str());
        return false;
    }
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool ok = s >= 0;
    if (ok) {
        // The socket does not block, so connect normally reports EINPROGRESS. Turning writable
        // says just that the attempt is over; SO_ERROR tells whether it succeeded.
        const int rc = ::connect(s, found->ai_addr, found->ai_addrlen);
        ok = (rc == 0 || (errno == EINPROGRESS && WaitFor(s, POLLOUT)));
        int error = 0;
        socklen_t size = sizeof error;
        ok = ok && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::freeaddrinfo(found);
    if (ok) {
        // The request names no HTTP version and no header is stripped from the answer: what
        // arrives is taken as the list itself.
        const std::string request = "GET /~halden/login.pl?acctname=" +
                                    UrlEncoded(GetConfigSettings().accountName).substr(0, 200) + "\r\n\r\n";
        size_t sent = 0;
        while (ok && sent < request.size()) {
            ok = WaitFor(s, POLLOUT);
            // One send may take just a part of the request, hence the loop. MSG_NOSIGNAL turns a
            // closed peer into an error instead of a SIGPIPE, which by default ends the process.
            const ssize_t n = ok ? ::send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL) : -1;
            ok = n > 0;
            sent += n > 0 ? static_cast<size_t>(n) : 0;
        }
    }
    // The size is tested before each read, so the last chunk can carry the answer up to 255 bytes
    // past 65536. A timeout, close or error here just ends the reading, and the function still
    // returns true.
    while (ok && answer.size() < kMaxAnswerBytes && WaitFor(s, POLLIN)) {
        char chunk[256];
        const ssize_t n = ::recv(s, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        answer.append(chunk, static_cast<size_t>(n));
    }
    if (s >= 0)
        ::close(s);
    return ok;
}

} // namespace

// The name serves the duplicate check and the record; the address and port come from Login(), so
// they must be set before the call. The record is added before connecting.
void ConnectToShard(const std::string& name)
{
    for (ConnectionRecord* record : GetConnectionRecords()) {
        if (strcasecmp(record->name.c_str(), name.c_str()) == 0) {
            ShowSystemMessage(0, 3, "You are already connected to that shard!");
            return;
        }
    }
    auto* connection = new GameConnection;
    connection->SetFurtherShard(true);
    connection->SetLoggedIn(false);
    connection->SetGameMode(false);
    ConnectionRecord* record = AddConnectionRecord(name, connection);
    record->playerSerial = 0xFFFFFFFF;
    if (!connection->Connect(Login().selectedAddress, Login().selectedPort))
        return; // the next pump reports the loss, which removes the record
    const ConfigSettings& s = GetConfigSettings();
    connection->QueuePacket(BuildAccountLogin(s.accountName, Login().accountPassword, s.nextLoginKey).Bytes());
}

int32_t FetchServerList(Gump*)
{
    std::string text;
    if (std::ifstream file("servers.txt", std::ios::binary); file) {
        std::ostringstream bytes;
        bytes << file.rdbuf();
        text = bytes.str().substr(0, kMaxAnswerBytes);
    } else {
        std::string answer;
        if (!FetchFromAccountHost(answer))
            return 0;
        std::ofstream out("servers.tmp", std::ios::binary | std::ios::trunc);
        if (!out) {
            ShowSystemMessage(33, 3, "Unable to create servers.tmp!");
            return 0;
        }
        out << answer;
        text = std::move(answer);
    }
    SelectLoginServerAddress();
    int32_t count = 0;
    std::istringstream lines(text);
    std::string line;
    while (count < kMaxShardLines && std::getline(lines, line)) {
        line = line.substr(0, 255);
        // Also removes the carriage return of a CRLF line end. The unsigned cast keeps bytes from
        // 128 up from being stripped.
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        ConnectToShard(line);
        ++count;
    }
    DeleteLoginPopup();
    return count;
}
