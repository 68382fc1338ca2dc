/*
 * Plays a service server on a loopback socket for one client at a time. Poll waits on the listener
 * and the client: a new connection goes to Accept, and arriving bytes go through Read into
 * m_pending, from which Frame cuts records into m_records and, with the demo on, hands each to
 * Answer. Outgoing records and raw bytes alike end in WriteAll. Nothing is accepted or read
 * outside Poll, so the caller has to keep calling it.
 */
#include "peer/ServicePeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace peer {
namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// "http://host/path" -> {"http://host/", "path"}.
void SplitAddress(const std::u16string& address, std::u16string& site, std::u16string& path)
{
    size_t scheme = address.find(u"://");
    size_t slash = address.find(u'/', scheme == std::u16string::npos ? 0 : scheme + 3);
    if (slash == std::u16string::npos) {
        site = address + u"/";
        path.clear();
        return;
    }
    site = address.substr(0, slash + 1);
    path = address.substr(slash + 1);
}

} // namespace

// On any failure m_listener stays -1, which IsListening reports; the constructor does not throw
// for it.
ServicePeer::ServicePeer(uint16_t port)
{
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return;
    int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    // getsockname fills in the port actually bound, which for port 0 is the one the system picked;
    // Port returns that number.
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(handle, 4) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(handle);
        return;
    }
    m_listener = handle;
    m_port = ntohs(address.sin_port);
}

ServicePeer::~ServicePeer()
{
    if (m_client >= 0)
        ::close(m_client);
    if (m_listener >= 0)
        ::close(m_listener);
}

int32_t ServicePeer::CountReceived(const std::u16string& record) const
{
    int32_t count = 0;
    for (const std::u16string& r : m_records)
        count += r == record ? 1 : 0;
    return count;
}

std::vector<uint8_t> ServicePeer::Encode(const std::u16string& record)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : record) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

bool ServicePeer::Poll(int timeoutMs)
{
    pollfd entries[2];
    nfds_t count = 0;
    if (m_listener >= 0)
        entries[count++] = {m_listener, POLLIN, 0};
    // A client that is not being read is left out of the wait, so its bytes stay in the socket
    // buffer and its end goes unnoticed until reading resumes.
    if (m_client >= 0 && !m_stopReading)
        entries[count++] = {m_client, POLLIN, 0};
    if (count == 0 || ::poll(entries, count, timeoutMs) <= 0)
        return false;
    bool any = false;
    for (nfds_t i = 0; i < count; ++i) {
        if (entries[i].revents == 0)
            continue;
        any = true;
        // Accept may replace m_client during this loop. The old socket is still open while the new
        // one is accepted, so their numbers differ and an event of the old one matches neither
        // branch.
        if (entries[i].fd == m_listener)
            Accept();
        else if (entries[i].fd == m_client)
            Read();
    }
    return any;
}

void ServicePeer::Accept()
{
    // Non-blocking matters: Read calls recv until it reports EAGAIN and would otherwise hang after
    // the last byte.
    int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return;
    if (m_client >= 0)
        ::close(m_client);
    m_client = client;
    m_closedByClient = false;
    // A half-received record of the previous connection must not become the start of the new one's
    // first. m_records is kept across connections.
    m_pending.clear();
    ++m_connections;
}

// Drains the socket completely, then frames. An orderly end (recv gives 0) and a hard error are
// treated alike: the socket is closed and counted as closed by the client.
bool ServicePeer::Read()
{
    uint8_t buffer[8192];
    for (;;) {
        ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
        if (n > 0) {
            m_pending.insert(m_pending.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 && errno == EINTR)
            continue;
        ::close(m_client);
        m_client = -1;
        m_closedByClient = true;
        break;
    }
    // Framing also runs after the connection ended, so records that arrived just before the end
    // are still recorded.
    Frame();
    return true;
}

// Steps through m_pending two bytes at a time, so a zero high byte next to a zero low byte of
// another unit is not mistaken for the terminator. The bytes 41 00 00 00 42 give the record "A";
// start becomes 4 and the lone 42 waits for its other half.
void ServicePeer::Frame()
{
    size_t start = 0, at = 0;
    while (at + 1 < m_pending.size()) {
        if (m_pending[at] != 0 || m_pending[at + 1] != 0) {
            at += 2;
            continue;
        }
        std::u16string record;
        for (size_t i = start; i < at; i += 2)
            record.push_back(static_cast<char16_t>(m_pending[i] | m_pending[i + 1] << 8));
        at += 2;
        while (at + 1 < m_pending.size() && m_pending[at] == 0 && m_pending[at + 1] == 0)
            at += 2;
        start = at;
        m_records.push_back(record);
        if (m_demo)
            Answer(record);
    }
    // Only whole records are dropped; an unfinished tail stays for the next Read.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(start));
}

std::u16string ServicePeer::DemoPage(const std::u16string& address)
{
    std::u16string site, path;
    SplitAddress(address, site, path);
    // Links are built on the site the client asked for, so following them comes back here.
    // missing.htm matches no branch and yields the empty page that Answer turns into "/f ".
    if (path == u"default.htm" || path.empty())
        // Links in a dark blue: the default light one is hard to read on the window's paper.
        return u"<TITLE>Velmora Web</TITLE><BODY LINK=#2020A0><H1>Welcome to Velmora</H1><BR>"
               u"News of the realm: <A INT HREF=\"" + site + u"news.htm\">read the news</A><BR>"
               u"The demo site in your browser: <A HREF=\"http://127.0.0.1/\">open it</A><BR>"
               u"A page that is missing: <A INT HREF=\"" + site + u"missing.htm\">try it</A><BR>"
               u"<A HREF=\"#end\">To the end of this page</A><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR>"
               u"<A NAME=\"end\">The end.</A></BODY>";
    if (path == u"news.htm")
        return u"<TITLE>Velmora News</TITLE><BODY LINK=#2020A0>The harbour is open again. "
               u"<A INT HREF=\"" + site + u"default.htm\">Back to the start page</A></BODY>";
    return {};
}

// The server's records carry their argument from the fifth unit: the command, a blank and one
// more blank stand before it.
void ServicePeer::Answer(const std::u16string& record)
{
    auto argument = [&record]() {
        // The client's records have a single blank after the command, so their argument starts at
        // index 3; a closing CR LF is cut off.
        std::u16string text = record.size() > 3 ? record.substr(3) : std::u16string();
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
            text.resize(text.size() - 2);
        return text;
    };
    if (record.rfind(u"/g ", 0) == 0) {
        std::u16string page = DemoPage(argument());
        SendRecord(page.empty() ? std::u16string(u"/f ") : u"/h  " + page);
    } else if (record.rfind(u"/m ", 0) == 0 && m_chatOpen) {
        // "/m number name text": the game master answers the text.
        std::u16string text = argument();
        size_t first = text.find(u' ');
        // For "7 Bob hello" the blanks are at 1 and 5 and the text is "hello". With fewer than two
        // blanks the whole argument is echoed.
        size_t second = first == std::u16string::npos ? first : text.find(u' ', first + 1);
        std::u16string said = second == std::u16string::npos ? text : text.substr(second + 1);
        SendRecord(u"/m  " + Widen(std::to_string(kDemoChatNumber)) + u" " + kDemoGameMaster + u" You said: " + said);
    } else if (record.rfind(u"/i ", 0) == 0) {
        // The chat opens on the client's own "/i ", not when StartGMChat sends the invitation.
        // Before that, "/m " records fall through to the mailbox.
        m_chatOpen = true;
    } else if (record.rfind(u"/e ", 0) == 0) {
        m_chatOpen = false;
    } else {
        for (const std::u16string& answer : m_mailbox.Answer(record))
            SendRecord(answer);
    }
}

void ServicePeer::StartGMChat()
{
    SendRecord(u"/i  " + Widen(std::to_string(kDemoChatNumber)) + u" " + kDemoGameMaster);
}

void ServicePeer::EndGMChat()
{
    m_chatOpen = false;
    SendRecord(u"/e ");
}

void ServicePeer::SendRecords(const std::vector<std::u16string>& records, RecordDelivery delivery)
{
    std::vector<uint8_t> all;
    for (const std::u16string& record : records) {
        std::vector<uint8_t> bytes = Encode(record);
        switch (delivery) {
        case RecordDelivery::Whole: WriteAll(bytes.data(), bytes.size()); break;
        case RecordDelivery::ByteByByte:
            for (uint8_t b : bytes)
                WriteAll(&b, 1);
            break;
        case RecordDelivery::SplitInUnit: {
            // An odd cut: the first write ends inside a code unit.
            size_t cut = (bytes.size() / 2) | 1;
            WriteAll(bytes.data(), cut);
            WriteAll(bytes.data() + cut, bytes.size() - cut);
            break;
        }
        case RecordDelivery::SeveralInOneWrite: all.insert(all.end(), bytes.begin(), bytes.end()); break;
        }
    }
    if (!all.empty())
        WriteAll(all.data(), all.size());
}

void ServicePeer::SendRaw(const std::vector<uint8_t>& bytes) { WriteAll(bytes.data(), bytes.size()); }

// Leaves m_closedByClient alone, since here the peer ends the connection.
void ServicePeer::CloseNow()
{
    if (m_client >= 0)
        ::close(m_client);
    m_client = -1;
    m_pending.clear();
    m_chatOpen = false;
}

void ServicePeer::WriteAll(const uint8_t* bytes, size_t count)
{
    while (count > 0 && m_client >= 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = ::send(m_client, bytes, count, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        // The socket is non-blocking, so a full buffer is waited out in steps of 100 ms; the call
        // returns when all is written or a hard error comes up.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd entry{m_client, POLLOUT, 0};
            ::poll(&entry, 1, 100);
            continue;
        }
        return;
    }
}

} // namespace peer
