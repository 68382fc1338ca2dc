/*
 * Plays a game client against a server on the loopback address. Connect opens the socket, sends
 * the seed and starts the ciphers; LogIn, Walk, Say and LogOut then build packets and pass them to
 * Send. Poll does the way back: it unmasks what arrived, gathers it in m_coded and appends each
 * whole decoded packet to m_received. Nothing arrives unless Poll is called, and Send does nothing
 * without an open socket.
 */
#include "peer/ScriptedPlayer.h"

#include "net/Huffman.h"
#include "net/PacketIds.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peer {

ScriptedPlayer::~ScriptedPlayer() { Close(); }

bool ScriptedPlayer::Connect(uint16_t gamePort, uint32_t seed)
{
    // Drops an earlier connection, so the object can connect again without leaking its socket.
    Close();
    m_handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_handle < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(gamePort);
    if (::connect(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        Close();
        return false;
    }
    int on = 1;
    ::setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // The seed goes out big-endian and in the clear, before the ciphers that start from it.
    const uint8_t bytes[4] = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                              static_cast<uint8_t>(seed >> 8), static_cast<uint8_t>(seed)};
    ::send(m_handle, bytes, sizeof(bytes), MSG_NOSIGNAL);
    m_ciphers.Begin(seed, true);
    return true;
}

void ScriptedPlayer::Send(std::vector<uint8_t> packet)
{
    if (m_handle < 0)
        return;
    // Works in place on the by-value copy, so the caller's packet stays as it was.
    m_ciphers.DecipherGame(packet.data(), packet.size());
    for (size_t sent = 0; sent < packet.size();) {
        // A send may take only part of the packet, so the loop goes on from there; an interrupted
        // one is tried again. MSG_NOSIGNAL turns a closed peer into an error instead of a signal
        // that would end the process.
        const ssize_t n = ::send(m_handle, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return;
        sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
}

namespace {

void PutText(std::vector<uint8_t>& p, const std::string& text, size_t width)
{
    // Always writes width bytes and ends in a zero: at width 30 a longer text is cut to 29.
    for (size_t i = 0; i < width; ++i)
        p.push_back(i + 1 < width && i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

} // namespace

void ScriptedPlayer::LogIn(const std::string& account, const std::string& character)
{
    std::vector<uint8_t> login{ToByte(PacketId::GameServerLogin), 0, 0, 0, 0};
    PutText(login, account, 30);
    PutText(login, "secret", 30);
    Send(login);
    std::vector<uint8_t> play{ToByte(PacketId::PlayCharacter), 0xED, 0xED, 0xED, 0xED};
    PutText(play, character, 30);
    play.resize(play.size() + 30 + 4 + 4, 0); // the client's block, slot 0, address
    // Sent right after the login, without waiting for an answer.
    Send(play);
}

void ScriptedPlayer::Walk(uint8_t direction)
{
    Send({ToByte(PacketId::WalkRequest), direction, m_sequence, 0, 0, 0, 0});
    // After 255 the count goes on at 1, skipping 0.
    m_sequence = static_cast<uint8_t>(m_sequence == 255 ? 1 : m_sequence + 1);
}

void ScriptedPlayer::Say(const std::u16string& text)
{
    std::vector<uint8_t> p{ToByte(PacketId::UnicodeSpeechRequest), 0, 0, 0, 0x00, 0x34, 0, 3, 'E', 'N', 'U', 0};
    for (char16_t c : text) {
        p.push_back(static_cast<uint8_t>(c >> 8));
        p.push_back(static_cast<uint8_t>(c));
    }
    p.push_back(0);
    p.push_back(0);
    // The length is known only now: "hi" makes 12 + 4 + 2 = 18 bytes.
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    Send(p);
}

void ScriptedPlayer::LogOut() { Send({ToByte(PacketId::LogoutNotice), 0, 0, 0, 0}); }

void ScriptedPlayer::Close()
{
    if (m_handle >= 0)
        ::close(m_handle);
    // Marks the socket as gone, so a second Close, as from the destructor, does nothing.
    m_handle = -1;
}

void ScriptedPlayer::Poll(int timeoutMs)
{
    if (m_handle < 0)
        return;
    pollfd entry{m_handle, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) <= 0)
        return;
    uint8_t chunk[4096];
    for (;;) {
        // The wait is over by now, so this only drains what is there and stops when nothing is
        // left.
        const ssize_t n = ::recv(m_handle, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // Bytes gathered before the connection ended are still decoded below.
            Close();
            break;
        }
        if (n < 0)
            break;
        m_ciphers.MaskOutgoing(chunk, static_cast<size_t>(n));
        m_coded.insert(m_coded.end(), chunk, chunk + n);
    }
    // One Huffman message per packet; an unfinished one waits for the rest of its bytes.
    std::vector<uint8_t> out(65536);
    size_t done = 0;
    while (done < m_coded.size()) {
        int32_t bit = 0, length = 0;
        const HuffmanStatus status =
            DecodeHuffmanMessage(m_coded.data() + done, static_cast<int32_t>(m_coded.size() - done), bit, out.data(),
                                 static_cast<int32_t>(out.size()), length);
        if (status != HuffmanStatus::MessageEnded)
            break;
        m_received.emplace_back(out.begin(), out.begin() + length);
        // The decoder reports bits, the buffer counts bytes: 24 bits move it on by 3.
        done += static_cast<size_t>(bit / 8);
    }
    // Removes only what was decoded; the start of an unfinished message stays in front for the
    // next Poll.
    m_coded.erase(m_coded.begin(), m_coded.begin() + static_cast<long>(done));
}

} // namespace peer
