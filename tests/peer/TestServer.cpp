#include "peer/TestServer.h"

#include "peer/DragAnswers.h"

#include "net/Packet.h"

#include <cctype>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace peer {
namespace {

int Listen(uint16_t port, uint16_t& bound)
{
    int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof(address);
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(handle, 8) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(handle);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return handle;
}

void PutShort(std::vector<uint8_t>& p, uint16_t v)
{
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v));
}

void PutLong(std::vector<uint8_t>& p, uint32_t v)
{
    PutShort(p, static_cast<uint16_t>(v >> 16));
    PutShort(p, static_cast<uint16_t>(v));
}

void PutField(std::vector<uint8_t>& p, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        p.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Sets the total length of a variable-length packet built with a placeholder length.
std::vector<uint8_t> Sealed(std::vector<uint8_t> p)
{
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    return p;
}

} // namespace

TestServer::TestServer(uint16_t loginPort, uint16_t gamePort)
{
    m_loginListener = Listen(loginPort, m_loginPort);
    m_gameListener = Listen(gamePort, m_gamePort);
}

TestServer::~TestServer()
{
    for (int handle : {m_login.handle, m_game.handle, m_loginListener, m_gameListener}) {
        if (handle >= 0)
            ::close(handle);
    }
}

int32_t TestServer::CountReceived(Side side, uint8_t id) const
{
    int32_t count = 0;
    for (const ClientPacket& packet : Conn(side).packets)
        count += packet.id == id ? 1 : 0;
    return count;
}

void TestServer::AcceptOn(int listener, Side side)
{
    int handle = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (handle < 0)
        return;
    int on = 1;
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    ConnectionState& c = Conn(side);
    if (c.handle >= 0)
        ::close(c.handle);
    // A new connection starts afresh; the packets recorded so far stay.
    c.handle = handle;
    c.seedRead = false;
    c.closedByClient = false;
    c.pending.clear();
}

bool TestServer::ReadFrom(Side side)
{
    ConnectionState& c = Conn(side);
    uint8_t chunk[4096];
    ssize_t n = ::recv(c.handle, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (n < 0)
        return errno != EAGAIN && errno != EWOULDBLOCK ? (CloseNow(side), true) : false;
    if (n == 0) {
        ::close(c.handle);
        c.handle = -1;
        c.closedByClient = true;
        return true;
    }
    size_t at = 0;
    std::vector<uint8_t> bytes(chunk, chunk + n);
    while (!c.seedRead && at < bytes.size()) {
        // The seed arrives in its first four bytes, perhaps split.
        c.pending.push_back(bytes[at++]);
        if (c.pending.size() == 4) {
            c.seed = SeedFromBytes(c.pending.data());
            c.seedRead = true;
            c.pending.clear();
            c.ciphers.Begin(c.seed, side == Side::Game);
        }
    }
    std::vector<uint8_t> rest(bytes.begin() + static_cast<long>(at), bytes.end());
    if (side == Side::Login)
        c.ciphers.DecipherLogin(rest.data(), rest.size());
    else
        c.ciphers.DecipherGame(rest.data(), rest.size());
    c.pending.insert(c.pending.end(), rest.begin(), rest.end());
    Frame(side);
    return true;
}

void TestServer::Frame(Side side)
{
    ConnectionState& c = Conn(side);
    while (c.seedRead && !c.pending.empty()) {
        const uint8_t id = c.pending[0];
        size_t length = 1;
        if (id <= kMaxPacketId) {
            if (IsVariableLengthId(id)) {
                if (c.pending.size() < 3)
                    return;
                length = (size_t{c.pending[1]} << 8) | c.pending[2];
                if (length < 3)
                    length = 3;
            } else {
                length = PacketLengthTable[id];
            }
        }
        if (c.pending.size() < length)
            return;
        ClientPacket packet{id, std::vector<uint8_t>(c.pending.begin(), c.pending.begin() + static_cast<long>(length))};
        c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<long>(length));
        c.packets.push_back(packet);
        Answer(side, packet);
    }
}

bool TestServer::Poll(int timeoutMs)
{
    pollfd entries[4];
    Side sides[4];
    int listeners = 0;
    nfds_t count = 0;
    for (auto [listener, side] : {std::pair{m_loginListener, Side::Login}, std::pair{m_gameListener, Side::Game}}) {
        if (listener >= 0) {
            entries[count] = {listener, POLLIN, 0};
            sides[count++] = side;
            ++listeners;
        }
    }
    for (Side side : {Side::Login, Side::Game}) {
        if (Conn(side).handle >= 0) {
            entries[count] = {Conn(side).handle, POLLIN, 0};
            sides[count++] = side;
        }
    }
    if (::poll(entries, count, timeoutMs) <= 0)
        return false;
    bool any = false;
    for (nfds_t i = 0; i < count; ++i) {
        if (entries[i].revents == 0)
            continue;
        any = true;
        if (static_cast<int>(i) < listeners)
            AcceptOn(entries[i].fd, sides[i]);
        else if (Conn(sides[i]).handle == entries[i].fd)
            while (Conn(sides[i]).handle >= 0 && ReadFrom(sides[i])) {
            }
    }
    return any;
}

void TestServer::WriteAll(int handle, const uint8_t* bytes, size_t count)
{
    size_t sent = 0;
    while (handle >= 0 && sent < count) {
        ssize_t n = ::send(handle, bytes + sent, count - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return;
        sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
}

void TestServer::Send(Side side, const std::vector<std::vector<uint8_t>>& packets, Delivery delivery)
{
    ConnectionState& c = Conn(side);
    std::vector<std::vector<uint8_t>> wire;
    for (const std::vector<uint8_t>& packet : packets) {
        if (side == Side::Game) {
            std::vector<uint8_t> coded = HuffmanEncodeMessage(packet);
            c.ciphers.MaskOutgoing(coded.data(), coded.size());
            wire.push_back(coded);
        } else {
            wire.push_back(packet);
        }
    }
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    switch (delivery) {
    case Delivery::Whole:
        for (const auto& w : wire)
            WriteAll(c.handle, w.data(), w.size());
        break;
    case Delivery::ByteByByte:
        for (const auto& w : wire) {
            for (uint8_t b : w) {
                WriteAll(c.handle, &b, 1);
                pause();
            }
        }
        break;
    case Delivery::SplitInsideCode:
        for (const auto& w : wire) {
            size_t cut = w.size() / 2;
            WriteAll(c.handle, w.data(), cut);
            pause();
            WriteAll(c.handle, w.data() + cut, w.size() - cut);
        }
        break;
    case Delivery::SeveralInOneWrite: {
        std::vector<uint8_t> all;
        for (const auto& w : wire)
            all.insert(all.end(), w.begin(), w.end());
        WriteAll(c.handle, all.data(), all.size());
        break;
    }
    }
}

void TestServer::SendRaw(Side side, const std::vector<uint8_t>& bytes)
{
    WriteAll(Conn(side).handle, bytes.data(), bytes.size());
}

void TestServer::CloseNow(Side side)
{
    ConnectionState& c = Conn(side);
    if (c.handle >= 0)
        ::close(c.handle);
    c.handle = -1;
}

void TestServer::ServeLoginSequence(const LoginSequenceScript& script)
{
    m_script = script;
    m_serving = true;
}

std::vector<uint8_t> TestServer::ServerListPacket() const
{
    std::vector<uint8_t> p = {ToByte(PacketId::ServerList), 0, 0, m_script.nextLoginKey};
    PutShort(p, 1);
    PutShort(p, 0);
    PutField(p, m_script.serverName, 32);
    p.push_back(0);                        // fullness
    p.push_back(0);                        // time zone
    for (uint8_t octet : {1, 0, 0, 127})   // last octet first
        p.push_back(octet);
    return Sealed(p);
}

std::vector<uint8_t> TestServer::RelayPacket() const
{
    std::vector<uint8_t> p = {ToByte(PacketId::Relay), 127, 0, 0, 1};
    PutShort(p, m_gamePort);
    PutLong(p, m_script.relayKey);
    return p;
}

std::vector<uint8_t> TestServer::FeaturesPacket() const
{
    std::vector<uint8_t> p = {ToByte(PacketId::Features)};
    PutShort(p, m_script.features);
    return p;
}

std::vector<uint8_t> TestServer::CharacterListPacket() const
{
    std::vector<uint8_t> p = {ToByte(PacketId::CharacterList), 0, 0, 5};
    for (int slot = 0; slot < 5; ++slot) {
        PutField(p, slot == 0 ? m_script.characterName : std::string(), 30);
        PutField(p, std::string(), 30);
    }
    p.push_back(1); // one starting location
    p.push_back(0);
    PutField(p, "Brightwater", 31);
    PutField(p, "The Old Inn", 31);
    PutLong(p, 0x0000002C); // bit 5: the shard describes objects by property lists
    return Sealed(p);
}

void TestServer::Answer(Side side, const ClientPacket& packet)
{
    if (side == Side::Game) {
        auto own = m_gameAnswers.find(packet.id);
        if (own != m_gameAnswers.end()) {
            Send(Side::Game, own->second(packet));
            return;
        }
    }
    if (m_serving) {
        if (side == Side::Login && packet.id == ToByte(PacketId::AccountLogin))
            Send(Side::Login, ServerListPacket());
        else if (side == Side::Login && packet.id == ToByte(PacketId::ServerSelect))
            Send(Side::Login, RelayPacket());
        else if (side == Side::Game && packet.id == ToByte(PacketId::GameServerLogin))
            Send(Side::Game, {FeaturesPacket(), CharacterListPacket()});
    }
    if (m_servingWorld && side == Side::Game)
        AnswerInWorld(packet);
}

void TestServer::ServeWorld(const DemoWorld& world)
{
    m_world = world;
    m_servingWorld = true;
    RegisterDemoWorldItems(m_world);
}

void TestServer::AnswerInWorld(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    switch (packet.id) {
    case ToByte(PacketId::PlayCharacter): {
        Send(Side::Game, DemoWorldPackets(m_world));
        // The shard has object properties: a revision for everything the player carries and sees.
        std::vector<uint32_t> serials;
        for (const Equipment& e : m_world.playerEquipment)
            serials.push_back(e.serial);
        for (const Contained& c : m_world.backpackContents)
            serials.push_back(c.serial);
        for (const Contained& c : m_world.chestContents)
            serials.push_back(c.serial);
        if (m_world.chest != 0)
            serials.push_back(m_world.chest);
        for (uint32_t serial : serials) {
            std::vector<uint8_t> notice{ToByte(PacketId::ItemRevision)};
            for (uint32_t v : {serial, 1u})
                for (int shift = 24; shift >= 0; shift -= 8)
                    notice.push_back(static_cast<uint8_t>(v >> shift));
            Send(Side::Game, notice);
        }
        // A transfer of items to the player, which the client writes to "translog.txt" (0xDB).
        {
            std::vector<uint8_t> log{ToByte(PacketId::TransferLog), 0, 0};
            auto be32 = [&log](uint32_t v) {
                for (int shift = 24; shift >= 0; shift -= 8)
                    log.push_back(static_cast<uint8_t>(v >> shift));
            };
            auto le32 = [&log](uint32_t v) {
                for (int shift = 0; shift <= 24; shift += 8)
                    log.push_back(static_cast<uint8_t>(v >> shift));
            };
            const std::string name = "1\tgold coin";
            const uint32_t entry = 4 + 2 + static_cast<uint32_t>(name.size()) * 2;
            be32(187);
            be32(16 + 8 + entry + 4);
            le32(7001); // the transfer id
            le32(0);
            le32(0);
            le32(1);           // item number
            le32(entry + 4);   // its entries' length
            be32(1050039);
            log.push_back(0);
            log.push_back(static_cast<uint8_t>(name.size() * 2));
            for (char c : name) {
                log.push_back(static_cast<uint8_t>(c));
                log.push_back(0);
            }
            be32(0);
            Send(Side::Game, Sealed(log));
        }
        break;
    }
    case ToByte(PacketId::ObjectProperties): {
        // A request of up to 15 serials: each gets its name (an amount and a name) and
        // properties, one of them a strength requirement above the player's strength.
        for (size_t at = 3; at + 4 <= b.size(); at += 4) {
            const uint32_t serial = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
            uint16_t amount = 1;
            std::string name = "demo item";
            for (const auto* list : {&m_world.backpackContents, &m_world.chestContents})
                for (const Contained& c : *list)
                    if (c.serial == serial) {
                        amount = c.amount;
                        name = c.graphic == 0x0EED ? "gold coin" : "demo item";
                    }
            if (auto n = m_world.names.find(serial); n != m_world.names.end())
                name = n->second;
            std::vector<uint8_t> p{ToByte(PacketId::ObjectProperties), 0, 0, 0, 1};
            auto u32 = [&p](uint32_t v) {
                for (int shift = 24; shift >= 0; shift -= 8)
                    p.push_back(static_cast<uint8_t>(v >> shift));
            };
            auto record = [&](uint32_t number, const std::string& text) {
                u32(number);
                p.push_back(static_cast<uint8_t>((text.size() * 2) >> 8));
                p.push_back(static_cast<uint8_t>(text.size() * 2));
                for (char c : text) {
                    p.push_back(static_cast<uint8_t>(c)); // UTF-16, low byte first
                    p.push_back(0);
                }
            };
            u32(serial);
            p.push_back(0);
            p.push_back(0);
            u32(1); // revision
            record(1050039, std::to_string(amount) + "\t" + name);
            record(1060639, "45\t50");
            record(1061170, "120");
            u32(0);
            Send(Side::Game, Sealed(p));
        }
        break;
    }
    case ToByte(PacketId::WalkRequest):
        if (b.size() >= 3) {
            const MobileState& p = m_world.player;
            Send(Side::Game, m_refuseWalks ? MoveRejectPacket(b[2], p.x, p.y, p.direction, p.z)
                                           : MoveAcceptPacket(b[2]));
        }
        break;
    case ToByte(PacketId::KeepAlive):
        Send(Side::Game, KeepAlivePacket(b.size() >= 2 ? b[1] : 0));
        break;
    case ToByte(PacketId::DoubleClick):
        Send(Side::Game, AnswerDoubleClick(packet));
        break;
    case ToByte(PacketId::EncodedCommand):
        AnswerEncodedCommand(packet);
        break;
    case ToByte(PacketId::ObjectTextRequest): {
        // Hovering an object: its popup text (0xB7), the name a click shows or what it is.
        if (b.size() < 5)
            break;
        const uint32_t serial = uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4];
        auto name = m_world.names.find(serial);
        std::string text = name != m_world.names.end() ? name->second : "An object of the demo shard";
        std::vector<uint8_t> p{ToByte(PacketId::ObjectText), 0, 0, b[1], b[2], b[3], b[4]};
        for (char c : text) {
            p.push_back(0);
            p.push_back(static_cast<uint8_t>(c));
        }
        Send(Side::Game, Sealed(p));
        break;
    }
    case ToByte(PacketId::SingleClick): {
        // A single click on a mobile: its name as a label over it.
        if (b.size() < 5)
            break;
        const uint32_t serial = uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4];
        if (auto name = m_world.names.find(serial); name != m_world.names.end())
            Send(Side::Game, AsciiSpeechPacket(serial, 6, name->second, name->second));
        break;
    }
    case ToByte(PacketId::UnicodeSpeechRequest): {
        // u16 length, u8 type, u16 hue, u16 font, char language[4], then the text: big-endian
        // UTF-16, or with keywords (type bits 0xC0) their 12-bit codes followed by UTF-8.
        if (b.size() < 12)
            break;
        uint8_t type = b[3];
        const uint16_t hue = static_cast<uint16_t>(b[4] << 8 | b[5]);
        const uint16_t font = static_cast<uint16_t>(b[6] << 8 | b[7]);
        const std::string language(reinterpret_cast<const char*>(&b[8]), 3);
        std::u16string text;
        size_t at = 12;
        if (type & 0xC0) {
            const size_t count = b.size() >= 14 ? (size_t{b[12]} << 4 | b[13] >> 4) : 0;
            at += (12 * (count + 1) + 7) / 8;
            for (; at < b.size() && b[at] != 0; ++at)
                text.push_back(b[at]);
            type &= 0x3F;
        } else {
            for (; at + 1 < b.size() && (b[at] | b[at + 1]) != 0; at += 2)
                text.push_back(static_cast<char16_t>(b[at] << 8 | b[at + 1]));
        }
        Send(Side::Game, UnicodeSpeechPacket(m_world.player.serial, type, hue, font, language, "Tester", text));
        AnswerDemoWord(text);
        break;
    }
    default:
        break;
    }
}

// A few words the demo shard acts on, so that what a server can make happen is seen: "dance"
// makes the ogre play an action three times, "night" darkens the world and lights the player's
// surroundings with a personal light, "day" brings the daylight back, "demo web" asks the client
// to open the shard's web page (0xA5), "demo call" brings the game master's queue: the count
// (0xCB) and one call (0xC3).
void TestServer::AnswerDemoWord(const std::u16string& text)
{
    std::string word;
    for (char16_t c : text)
        word.push_back(c < 0x80 ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '?');
    if (word == "dance" && m_world.mobiles.size() > 2) {
        Send(Side::Game, MobileActionPacket(m_world.mobiles[2].serial, 17, 5, 3, false, true, 1));
    } else if (word == "night") {
        Send(Side::Game, LightLevelPacket(26));
        Send(Side::Game, PersonalLightPacket(m_world.player.serial, 20));
    } else if (word == "day") {
        Send(Side::Game, LightLevelPacket(0));
        Send(Side::Game, PersonalLightPacket(m_world.player.serial, 0));
    } else if (word == "demo call") {
        // Three calls wait; one comes from the ogre, who is stuck.
        Send(Side::Game, std::vector<uint8_t>{ToByte(PacketId::GlobalQueueCount), 0, 0, 0, 0, 0, 3});
        const uint32_t customer = m_world.mobiles.size() > 2 ? m_world.mobiles[2].serial : m_world.player.serial;
        std::vector<uint8_t> p{ToByte(PacketId::QueuedCall), 0, 0, 0, 0, 0, 0};
        auto u32 = [&p](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                p.push_back(static_cast<uint8_t>(v >> shift));
        };
        auto counted = [&p](const std::string& text) {
            p.push_back(static_cast<uint8_t>(text.size()));
            p.insert(p.end(), text.begin(), text.end());
        };
        u32(1042);     // call id
        u32(2);        // shown in parentheses
        u32(7);        // shown after the name
        u32(customer);
        counted("Grumm the ogre");
        p.push_back(0);
        p.push_back(0);
        counted("Velmora Test");
        u32(3725);     // 1h 2m 5s waiting
        p.push_back(0);
        p.push_back(0); // facet 0
        for (uint32_t v : {uint32_t{m_world.player.x}, uint32_t{m_world.player.y}, 0u, 1u, 2u, 0u, 0u})
            u32(v);    // x, y, z, volume, rank, unused, type 0 (stuck)
        p.push_back(1); // connected
        p.insert(p.end(), {'e', 'n', 'u'});
        const std::u16string text = u"I am stuck between the rocks. <A HREF=\"http://x\">not a link</A>";
        p.push_back(0);
        p.push_back(static_cast<uint8_t>(text.size()));
        for (char16_t c : text) {
            p.push_back(static_cast<uint8_t>(c));
            p.push_back(static_cast<uint8_t>(c >> 8));
        }
        Send(Side::Game, Sealed(p));
    } else if (word == "demo web") {
        // 0xA5: the page to open, NUL-terminated.
        std::vector<uint8_t> packet{ToByte(PacketId::WebPage), 0, 0};
        packet.insert(packet.end(), m_webUrl.begin(), m_webUrl.end());
        packet.push_back(0);
        Send(Side::Game, Sealed(packet));
    }
}

} // namespace peer
