#include "peer/TestServer.h"

#include "core/Utf16.h"

#include "fixtures/HouseWriters.h"
#include "fixtures/ServerGumpWriters.h"

#include "peer/DragAnswers.h"

#include "fixtures/AnimWriters.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/SpellArt.h"
#include "fixtures/TerrainWriters.h"

#include "net/Packet.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <string>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace peer {
namespace {

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// "a bag", "an old book".
std::string WithArticle(const std::string& name)
{
    const bool vowel = !name.empty() && std::string("aeiou").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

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
    for (const auto& guest : m_guests)
        if (guest->handle >= 0)
            ::close(guest->handle);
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
    // A world has room for every player: one who comes while another is connected gets a
    // character of its own, at first the demo character beside the first player's place.
    if (side == Side::Game && m_servingWorld && m_game.handle >= 0) {
        auto guest = std::make_unique<ConnectionState>();
        guest->handle = handle;
        const MobileState start = MakeDemoWorld().player;
        guest->player = start;
        guest->player.serial = kFirstGuestSerial + m_nextGuestSerial++ % kGuestSerials;
        const int32_t aside = 1 + static_cast<int32_t>(m_guests.size());
        guest->player.x = static_cast<uint16_t>(start.x + aside);
        guest->player.z = static_cast<int8_t>(fixtures::DemoWorldAltitude(guest->player.x, guest->player.y));
        guest->equipment = MakeDemoWorld().playerEquipment;
        m_guests.push_back(std::move(guest));
        return;
    }
    ConnectionState& c = Conn(side);
    if (c.handle >= 0)
        ::close(c.handle);
    if (side == Side::Game)
        LeaveWorld();
    // A new connection starts afresh; the packets recorded so far stay.
    c.handle = handle;
    c.seedRead = false;
    c.closedByClient = false;
    c.pending.clear();
    c.account.clear();
}

void TestServer::ArriveCrowd(const TownCrowd& crowd)
{
    for (size_t i = 0; i < crowd.Mobiles().size(); ++i)
        m_world.names[crowd.Mobiles()[i].serial] = crowd.Names()[i];
    Send(Side::Game, crowd.Arrive());
}

void TestServer::LeaveWorld()
{
    ConnectionState& c = Conn(Side::Game);
    if (c.inWorld && m_servingWorld) {
        std::fprintf(stderr, "demo shard: \"%s\" (0x%08X) left the world\n", PlayerName().c_str(),
                     static_cast<unsigned>(m_world.player.serial));
        ToOthers({DeleteObjectPacket(m_world.player.serial)});
        m_looks[PlayerName()] = {m_world.player.body, m_world.player.hue, m_world.playerEquipment};
    }
    c.inWorld = false;
    if (&c == &m_game)
        m_status.EndFight();
}

std::vector<uint8_t> TestServer::AsSeenByOthers(const MobileState& player, const std::vector<Equipment>& equipment) const
{
    // Every player wears the demo character's clothes under the same serials in its own world;
    // the others see them under serials of that player's own, or one client would put its own
    // clothes on the other's figure.
    std::vector<Equipment> seen = equipment;
    for (Equipment& e : seen)
        e.serial = 0x7E000000u | (player.serial & 0xFFFFu) << 8 | (e.serial & 0xFFu);
    return MobileIncomingPacket(player, seen);
}

void TestServer::ForEachPlayer(
    const std::function<void(ConnectionState&, const MobileState&, const std::vector<Equipment>&)>& visit)
{
    // While a further player is answered its character stands in m_world and the first
    // player's waits in that player's place.
    if (m_answering != nullptr)
        visit(m_game, m_answering->player, m_answering->equipment);
    else
        visit(m_game, m_world.player, m_world.playerEquipment);
    for (const auto& guest : m_guests) {
        if (guest.get() == m_answering)
            visit(*guest, m_world.player, m_world.playerEquipment);
        else
            visit(*guest, guest->player, guest->equipment);
    }
}

void TestServer::ToOthers(const std::vector<std::vector<uint8_t>>& packets)
{
    ConnectionState* const self = &Conn(Side::Game);
    ConnectionState* const answering = m_answering;
    std::vector<ConnectionState*> others;
    ForEachPlayer([&](ConnectionState& other, const MobileState&, const std::vector<Equipment>&) {
        if (&other != self && other.inWorld && other.handle >= 0)
            others.push_back(&other);
    });
    for (ConnectionState* other : others) {
        m_answering = other == &m_game ? nullptr : other;
        Send(Side::Game, packets);
    }
    m_answering = answering;
}

void TestServer::MeetOthers()
{
    ConnectionState* const self = &Conn(Side::Game);
    RegisterDemoMobile(m_world.player.serial, m_world.names[m_world.player.serial]);
    std::fprintf(stderr, "demo shard: \"%s\" (0x%08X) entered the world, %zu other player(s) there\n",
                 PlayerName().c_str(), static_cast<unsigned>(m_world.player.serial), [this, self] {
                     size_t others = 0;
                     ForEachPlayer([&](ConnectionState& other, const MobileState&, const std::vector<Equipment>&) {
                         others += &other != self && other.inWorld && other.handle >= 0 ? 1 : 0;
                     });
                     return others;
                 }());
    ToOthers({AsSeenByOthers(m_world.player, m_world.playerEquipment)});
    std::vector<std::vector<uint8_t>> others;
    ForEachPlayer([&](ConnectionState& other, const MobileState& player, const std::vector<Equipment>& equipment) {
        if (&other != self && other.inWorld && other.handle >= 0)
            others.push_back(AsSeenByOthers(player, equipment));
    });
    Send(Side::Game, others);
}

void TestServer::AnswerGuest(ConnectionState& guest)
{
    std::swap(m_world.player, guest.player);
    std::swap(m_world.playerEquipment, guest.equipment);
    m_answering = &guest;
    m_status.SetPlayer(m_world.player.serial, PlayerName());
    while (guest.handle >= 0 && ReadFrom(Side::Game)) {
    }
    m_answering = nullptr;
    std::swap(m_world.player, guest.player);
    std::swap(m_world.playerEquipment, guest.equipment);
    m_status.SetPlayer(m_world.player.serial, PlayerName());
}

void TestServer::PromoteGuest()
{
    if (m_game.handle >= 0 || m_guests.empty())
        return;
    std::unique_ptr<ConnectionState> guest = std::move(m_guests.front());
    m_guests.erase(m_guests.begin());
    // The record of what came on the game side goes on; the character in the world is the
    // promoted player's when it is there (a client that came back keeps the first's).
    m_game.handle = guest->handle;
    m_game.seedRead = guest->seedRead;
    m_game.seed = guest->seed;
    m_game.closedByClient = false;
    m_game.inWorld = guest->inWorld;
    m_game.pending = std::move(guest->pending);
    m_game.account = std::move(guest->account);
    m_game.ciphers = guest->ciphers;
    m_game.packets.insert(m_game.packets.end(), guest->packets.begin(), guest->packets.end());
    if (guest->inWorld) {
        m_world.player = guest->player;
        m_world.playerEquipment = guest->equipment;
        m_status.SetPlayer(m_world.player.serial, PlayerName());
    }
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
        if (side == Side::Game)
            LeaveWorld();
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
    std::vector<pollfd> entries;
    std::vector<Side> sides;
    std::vector<ConnectionState*> guests; // per entry: the further player it reads, if any
    int listeners = 0;
    for (auto [listener, side] : {std::pair{m_loginListener, Side::Login}, std::pair{m_gameListener, Side::Game}}) {
        if (listener >= 0) {
            entries.push_back({listener, POLLIN, 0});
            sides.push_back(side);
            guests.push_back(nullptr);
            ++listeners;
        }
    }
    for (Side side : {Side::Login, Side::Game}) {
        if (Conn(side).handle >= 0) {
            entries.push_back({Conn(side).handle, POLLIN, 0});
            sides.push_back(side);
            guests.push_back(nullptr);
        }
    }
    for (const auto& guest : m_guests) {
        if (guest->handle >= 0) {
            entries.push_back({guest->handle, POLLIN, 0});
            sides.push_back(Side::Game);
            guests.push_back(guest.get());
        }
    }
    // The dummy under attack loses hits on the shard's own clock, told only to the character
    // fighting it: a connection still logging in reads nothing it did not ask for.
    if (m_servingWorld && HasClient(Side::Game) && m_game.inWorld)
        if (DemoStatus::Answers drained = m_status.Tick(m_clock ? m_clock() : DemoStatus::Clock::now());
            !drained.empty())
            Send(Side::Game, drained);
    if (::poll(entries.data(), entries.size(), timeoutMs) <= 0)
        return false;
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].revents == 0)
            continue;
        any = true;
        if (static_cast<int>(i) < listeners)
            AcceptOn(entries[i].fd, sides[i]);
        else if (guests[i] != nullptr && guests[i]->handle == entries[i].fd)
            AnswerGuest(*guests[i]);
        else if (guests[i] == nullptr && Conn(sides[i]).handle == entries[i].fd)
            while (Conn(sides[i]).handle >= 0 && ReadFrom(sides[i])) {
            }
    }
    std::erase_if(m_guests, [](const std::unique_ptr<ConnectionState>& guest) { return guest->handle < 0; });
    PromoteGuest();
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
    // Before its seed the game connection's mask is not keyed: what went out now would be noise.
    if (side == Side::Game && !c.seedRead)
        return;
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
    if (side == Side::Game)
        LeaveWorld();
}

void TestServer::ServeLoginSequence(const LoginSequenceScript& script)
{
    m_script = script;
    m_characters.clear();
    if (!script.characterName.empty())
        m_characters.push_back(script.characterName);
    m_serving = true;
}

std::vector<uint8_t> TestServer::ServerListPacket() const
{
    std::vector<uint8_t> p = {ToByte(PacketId::ServerList), 0, 0, m_script.nextLoginKey};
    const bool two = !m_script.secondServerName.empty();
    PutShort(p, two ? 2 : 1);
    for (uint16_t index = 0; index < (two ? 2 : 1); ++index) {
        PutShort(p, index);
        PutField(p, index == 0 ? m_script.serverName : m_script.secondServerName, 32);
        p.push_back(0);                      // fullness
        p.push_back(0);                      // time zone
        for (uint8_t octet : {1, 0, 0, 127}) // last octet first
            p.push_back(octet);
    }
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
    for (size_t slot = 0; slot < 5; ++slot) {
        PutField(p, slot < m_characters.size() ? m_characters[slot] : std::string(), 30);
        PutField(p, std::string(), 30);
    }
    p.push_back(9);
    for (uint8_t i = 0; i < 9; ++i) {
        p.push_back(i);
        PutField(p, kDemoStartingLocations[i].town, 31);
        PutField(p, kDemoStartingLocations[i].building, 31);
    }
    // Flag bit 5: the newer forms of spells, abilities and object properties.
    PutLong(p, 0x0000002C);
    return Sealed(p);
}

std::vector<uint8_t> TestServer::DeleteCharacterAnswer(const std::vector<uint8_t>& b)
{
    const uint32_t slot = b.size() >= 35 ? uint32_t{b[31]} << 24 | uint32_t{b[32]} << 16 | uint32_t{b[33]} << 8 | b[34]
                                         : UINT32_MAX;
    if (slot >= m_characters.size()) {
        std::fprintf(stderr, "demo shard: 0x83 slot %u: no such character\n", static_cast<unsigned>(slot));
        return {ToByte(PacketId::DeleteResult), 1};
    }
    std::fprintf(stderr, "demo shard: 0x83 slot %u: \"%s\" deleted\n", static_cast<unsigned>(slot),
                 m_characters[slot].c_str());
    m_looks.erase(m_characters[slot]);
    m_characters.erase(m_characters.begin() + slot);
    m_script.characterName = m_characters.empty() ? std::string() : m_characters.front();
    std::vector<uint8_t> p = {ToByte(PacketId::CharacterListUpdate), 0, 0, 5};
    for (size_t i = 0; i < 5; ++i) {
        PutField(p, i < m_characters.size() ? m_characters[i] : std::string(), 30);
        PutField(p, std::string(), 30);
    }
    return Sealed(p);
}

void TestServer::Answer(Side side, const ClientPacket& packet)
{
    if (side == Side::Game && packet.id == ToByte(PacketId::GameServerLogin))
        Conn(Side::Game).account = AccountOfGameLogin(packet.bytes);
    if (side == Side::Game && packet.id == ToByte(PacketId::PlayCharacter)) {
        if (std::optional<Bytes> refusal = RefusalOfPlay(Conn(Side::Game).account)) {
            Send(Side::Game, *refusal);
            return;
        }
    }
    // The character chosen or made enters the world, whoever answers the packet, under the name
    // the client chose; the other players see it come, and it sees them.
    const bool entering = side == Side::Game && (packet.id == ToByte(PacketId::PlayCharacter) ||
                                                 packet.id == ToByte(PacketId::CreateCharacter));
    if (entering && packet.id == ToByte(PacketId::PlayCharacter))
        PlayCharacter(packet.bytes);
    if (entering)
        Conn(Side::Game).inWorld = true;
    AnswerPacket(side, packet);
    if (entering && m_servingWorld && Conn(Side::Game).inWorld)
        MeetOthers();
}

void TestServer::AnswerPacket(Side side, const ClientPacket& packet)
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
            Send(Side::Login, RefusalOfAccountLogin(packet.bytes).value_or(ServerListPacket()));
        else if (side == Side::Login && packet.id == ToByte(PacketId::ServerSelect)) {
            std::vector<uint8_t> relay = RelayPacket();
            // Index 1 is the second shard, on its own game listener.
            const bool second = packet.bytes.size() >= 3 && packet.bytes[2] == 1 && packet.bytes[1] == 0;
            if (second && m_script.secondGamePort != 0) {
                relay[5] = static_cast<uint8_t>(m_script.secondGamePort >> 8);
                relay[6] = static_cast<uint8_t>(m_script.secondGamePort);
            }
            Send(Side::Login, relay);
        }
        else if (side == Side::Game && packet.id == ToByte(PacketId::GameServerLogin))
            Send(Side::Game, {FeaturesPacket(), CharacterListPacket()});
        else if (side == Side::Game && packet.id == ToByte(PacketId::DeleteCharacter))
            Send(Side::Game, DeleteCharacterAnswer(packet.bytes));
    }
    if (m_servingWorld && side == Side::Game && packet.id == ToByte(PacketId::LogoutNotice))
        LeaveWorld();
    else if (m_servingWorld && side == Side::Game)
        AnswerInWorld(packet);
}

void TestServer::ServeWorld(const DemoWorld& world)
{
    m_world = world;
    if (m_gameMasterBody)
        m_world.player.body = kGameMasterBody;
    m_servingWorld = true;
    m_looks.clear();
    if (auto named = m_world.names.find(m_world.player.serial); named != m_world.names.end())
        m_looks[named->second] = {m_world.player.body, m_world.player.hue, m_world.playerEquipment};
    // The shard's items start as the world has them: nothing made or moved in an earlier world.
    ClearDemoItems();
    RegisterDemoWorldItems(m_world);
    m_status.Start(m_world);
}

// The new character plays now and joins the account's list beside the others: its name, its body
// by gender in the skin hue, its hair and beard, and its shirt and pants (a skirt
// being the pants' place) in their hues; the robe goes so the pants show.
void TestServer::TakeNewCharacter(const std::vector<uint8_t>& b)
{
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); };
    std::string name(reinterpret_cast<const char*>(&b[10]), 30);
    name.resize(std::strlen(name.c_str()));
    const bool female = b[70] != 0;
    std::fprintf(stderr,
                 "demo shard: 0x00 \"%s\" %s str %d dex %d int %d skin %u hair %u/%u beard %u/%u shirt %u pants %u "
                 "location %d slot %u\n",
                 name.c_str(), female ? "female" : "male", b[71], b[72], b[73], u16(80), u16(82), u16(84), u16(86),
                 u16(88), u16(100), u16(102), b[91], static_cast<unsigned>(b[95]));
    // A new character joins the account's list (the newest takes the last place of a full one).
    m_script.characterName = name;
    m_characters.erase(std::remove(m_characters.begin(), m_characters.end(), name), m_characters.end());
    if (m_characters.size() == 5)
        m_characters.pop_back();
    m_characters.push_back(name);
    m_world.names[m_world.player.serial] = name;
    // The status, the paperdoll and the name bar all say the name typed.
    m_status.NewCharacter(name, female);
    RegisterDemoMobile(m_world.player.serial, name);
    m_world.player.body = static_cast<uint16_t>(female ? fixtures::kDemoFemaleBody : fixtures::kDemoHumanBody);
    if (m_gameMasterBody)
        m_world.player.body = kGameMasterBody;
    // The chosen starting location, near the demo spot.
    if (b[91] < 9) {
        const DemoStartingLocation& at = kDemoStartingLocations[b[91]];
        m_world.player.x = static_cast<uint16_t>(fixtures::kDemoWorldCenterX + at.dx);
        m_world.player.y = static_cast<uint16_t>(fixtures::kDemoWorldCenterY + at.dy);
        m_world.player.z = static_cast<int8_t>(fixtures::DemoWorldAltitude(m_world.player.x, m_world.player.y));
    }
    m_world.player.hue = u16(80);
    std::vector<Equipment> kept;
    for (const Equipment& e : m_world.playerEquipment) {
        if (e.layer == 22 || e.layer == 11 || e.layer == 16)
            continue;
        Equipment copy = e;
        if (copy.layer == 5)
            copy.hue = u16(100);
        else if (copy.layer == 4)
            copy.hue = u16(102);
        kept.push_back(copy);
    }
    if (u16(82) != 0)
        kept.push_back({0x40000120, u16(82), 11, u16(84)});
    if (u16(86) != 0 && !female)
        kept.push_back({0x40000121, u16(86), 16, u16(88)});
    m_world.playerEquipment = kept;
    // What the shard gives back after a drag is what it knows: the new hues.
    for (const Equipment& e : kept)
        RegisterDemoItem({e.serial, e.graphic, 1, e.hue});
    m_looks[name] = {m_world.player.body, m_world.player.hue, m_world.playerEquipment};
}

void TestServer::AnswerInWorld(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    if (AnswerWindowRequest(packet))
        return;
    if (packet.id == ToByte(PacketId::TextPrompt) || packet.id == ToByte(PacketId::UnicodePrompt)) {
        if (std::optional<Bytes> line = m_prompts.Answer(b))
            Send(Side::Game, *line);
        return;
    }
    switch (packet.id) {
    case ToByte(PacketId::PlayCharacter): {
        Send(Side::Game, DemoWorldPackets(m_world));
        // The shard has object properties: a revision for everything the player carries and sees,
        // the mobiles too (the player among them), whose lists hold their names.
        std::vector<uint32_t> serials{m_world.player.serial};
        for (const MobileState& m : m_world.mobiles)
            serials.push_back(m.serial);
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
        // A request of up to 15 serials: an item gets its name with its amount as it is now,
        // at the revision of that amount; a thing worn also its durability, and the war axe a
        // strength requirement above the player's strength. A mobile gets its name alone.
        for (size_t at = 3; at + 4 <= b.size(); at += 4) {
            const uint32_t serial = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
            const bool mobile = m_world.names.count(serial) != 0;
            const DemoItem* item = FindDemoItem(serial);
            const uint16_t amount = item != nullptr ? item->amount : 1;
            const uint16_t graphic = item != nullptr ? item->graphic : 0;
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
            u32(item != nullptr ? item->revision : 1);
            if (mobile) {
                record(1050045, m_world.names.at(serial));
            } else {
                record(1050039, std::to_string(amount) + "\t" + DemoItemName(graphic, amount));
                if (IsDemoWearable(graphic))
                    record(1060639, "45\t50");
                if (graphic == fixtures::kDemoWeaponItem)
                    record(1061170, "120");
            }
            u32(0);
            Send(Side::Game, Sealed(p));
        }
        break;
    }
    case ToByte(PacketId::CreateCharacter):
        if (b.size() >= 104) {
            TakeNewCharacter(b);
            Send(Side::Game, DemoWorldPackets(m_world));
        }
        break;
    case ToByte(PacketId::WalkRequest):
        if (b.size() >= 3) {
            MobileState& p = m_world.player;
            if (m_refuseWalks) {
                Send(Side::Game, MoveRejectPacket(b[2], p.x, p.y, p.direction, p.z));
                break;
            }
            Send(Side::Game, MoveAcceptPacket(b[2]));
            // A request in another direction than the one faced turns; in the same one it steps.
            static constexpr int8_t kStep[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                                   {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
            const uint8_t direction = b[1] & 7;
            if ((p.direction & 7) == direction) {
                p.x = static_cast<uint16_t>(p.x + kStep[direction][0]);
                p.y = static_cast<uint16_t>(p.y + kStep[direction][1]);
                p.z = static_cast<int8_t>(fixtures::DemoWorldAltitude(p.x, p.y));
            }
            p.direction = direction;
            MobileState seen = p;
            seen.direction = static_cast<uint8_t>(direction | (b[1] & 0x80)); // running
            ToOthers({MobileMovingPacket(seen)});
        }
        break;
    case ToByte(PacketId::KeepAlive):
        Send(Side::Game, KeepAlivePacket(b.size() >= 2 ? b[1] : 0));
        break;
    case ToByte(PacketId::BulletinBoard):
        AnswerBoard(b);
        break;
    case ToByte(PacketId::CourseMap):
        // Command 6 asks to edit: granted and withdrawn in turn. Pin edits are kept, not echoed.
        if (b.size() >= 11 && b[5] == 6) {
            m_chartEditing = !m_chartEditing;
            Send(Side::Game, CourseCommandPacket(m_world.chart, 7, m_chartEditing ? 1 : 0, 0, 0));
        } else if (b.size() >= 11) {
            m_chartEdits.push_back(b);
        }
        break;
    case ToByte(PacketId::Mahjong):
        Send(Side::Game, m_mahjong.Answer(b));
        break;
    case ToByte(PacketId::BookHeader):
    case ToByte(PacketId::BookHeaderVar):
    case ToByte(PacketId::BookPages):
        AnswerBookPacket(packet);
        break;
    case ToByte(PacketId::DoubleClick):
        if (b.size() >= 5 && m_world.board != 0 &&
            (uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4]) == m_world.board) {
            Send(Side::Game, BoardOpenPacket(m_world.board, m_world.boardName));
            SendBoardMessages();
            break;
        }
        if (b.size() >= 5 && AnswerBookUse(uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4]))
            break;
        if (b.size() >= 5 && m_world.spellbook != 0 &&
            (uint32_t{b[1]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 8 | b[4]) == m_world.spellbook)
            Send(Side::Game, {OpenContainerPacket(m_world.spellbook, 0xFFFF),
                              SpellbookContentPacket(m_world.spellbook, m_world.firstSpell, m_world.spellBits)});
        else if (b.size() >= 5 && Be32(b, 1) == m_world.signpost && m_world.signpost != 0)
            Send(Side::Game, SignPacket(m_world.signpost, static_cast<uint16_t>(fixtures::kDemoWoodSign),
                                        m_world.signText));
        else if (b.size() >= 5 && Be32(b, 1) == m_world.mahjongTable && m_world.mahjongTable != 0)
            Send(Side::Game, m_mahjong.Open(m_world.mahjongTable, m_world.player.serial, PlayerName()));
        else if (b.size() >= 5 && Be32(b, 1) == m_world.chart && m_world.chart != 0)
            Send(Side::Game, {OpenCourseMapPacket(m_world.chart, 5021, m_world.chartArea, 300, 220),
                              CourseCommandPacket(m_world.chart, 1, 0, 60, 150),
                              CourseCommandPacket(m_world.chart, 1, 0, 140, 110),
                              CourseCommandPacket(m_world.chart, 1, 0, 230, 60)});
        else
            Send(Side::Game, AnswerDoubleClick(packet));
        break;
    case ToByte(PacketId::ShopDone):
    case ToByte(PacketId::SellReply):
        if (b.size() >= 7)
            AnswerBill(packet);
        break;
    case ToByte(PacketId::SecureTrade):
        // The weaver follows the player's accept, and lets the trade go on a cancel: its two
        // containers go with it, or they would stay at the player's feet as nameless boxes.
        if (b.size() >= 16 && b[3] == 2)
            Send(Side::Game, SecureTradePacket(2, m_world.tradeOwn, Be32(b, 8), Be32(b, 8)));
        else if (b.size() >= 8 && b[3] == 1)
            Send(Side::Game, {SecureTradePacket(1, m_world.tradeOwn, 0, 0), DeleteObjectPacket(m_world.tradeOwn),
                              DeleteObjectPacket(m_world.tradePartner)});
        break;
    // Drag and drop: what the player lifts comes back where it is dropped or worn.
    case ToByte(PacketId::PickUpItem): Send(Side::Game, AnswerPickUp(packet)); break;
    case ToByte(PacketId::DropItem): Send(Side::Game, AnswerDrop(packet)); break;
    case ToByte(PacketId::WearItem): Send(Side::Game, AnswerWear(packet)); break;
    case ToByte(PacketId::Name):
        if (b.size() >= 7)
            if (auto name = m_world.names.find(Be32(b, 3)); name != m_world.names.end())
                Send(Side::Game, NameReplyPacket(name->first, name->second));
        break;
    case ToByte(PacketId::GeneralInfo): {
        // u16 length, u16 sub-command, its fields.
        if (b.size() < 9)
            break;
        AnswerGeneralInfo(b); // a spell cast
        // Party commands, stat locks and the closing of a status: the status part's.
        if (DemoStatus::Answers answers = m_status.Answer(packet); !answers.empty())
            Send(Side::Game, answers);
        // 0x1E: the client asks for the design of a house it has no current copy of.
        if (b[3] == 0 && b[4] == 0x1E && m_design.house != 0)
            Send(Side::Game, DesignDataPacket(m_design, false));
        const uint16_t sub = static_cast<uint16_t>(b[3] << 8 | b[4]);
        const uint32_t serial = Be32(b, 5);
        if (sub == static_cast<uint16_t>(GeneralInfoCommand::PopupMenuRequest)) {
            Send(Side::Game, PopupEntriesPacket(serial, m_world.popupEntries));
        } else if (sub == static_cast<uint16_t>(GeneralInfoCommand::PopupMenuChoice) && b.size() >= 11) {
            const uint16_t tag = static_cast<uint16_t>(b[9] << 8 | b[10]);
            // "Talk": a mobile greets the player by name; a thing has nothing to say.
            if (auto name = m_world.names.find(serial); tag == 1 && name != m_world.names.end() &&
                                                         serial != m_world.player.serial) {
                const std::string greeting = serial == m_world.vendor
                                                 ? "Good day, " + PlayerName() + ". Cloth by the bolt, and a book or two."
                                                 : "Well met, " + PlayerName() + ".";
                Send(Side::Game, AsciiSpeechPacket(serial, 0, name->second, greeting));
            } else if ((tag == 3 || tag == 4) && serial != m_world.vendor) {
                Send(Side::Game, SystemLinePacket("Only a merchant trades."));
            }
            // The weaver's "Buy" shows her goods, "Sell" what she buys of the player's things.
            if (serial == m_world.vendor && tag == 3)
                Send(Side::Game, BuyListPackets());
            else if (serial == m_world.vendor && tag == 4)
                Send(Side::Game, SellListPacketOfPack());
        }
        break;
    }
    case ToByte(PacketId::EncodedCommand):
        AnswerEncodedCommand(packet);
        // Command 25 with a non-zero ability arms the next attack.
        if (b.size() >= 14 && b[7] == 0 && b[8] == 25)
            m_abilitySelected = (b[10] | b[11] | b[12] | b[13]) != 0;
        for (const Bytes& answer : AnswerDesignCommand(m_design, m_world.player, b))
            Send(Side::Game, answer);
        break;
    case ToByte(PacketId::AttackRequest):
        if (m_abilitySelected) {
            m_abilitySelected = false;
            Send(Side::Game, ClearAbilityPacket());
        }
        // The attacked mobile's combatant answers are the status part's.
        if (DemoStatus::Answers answers = m_status.Answer(packet); !answers.empty())
            Send(Side::Game, answers);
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
    case ToByte(PacketId::MenuChoice):
        // u32 serial, u16 menu, u16 entry (from 1; 0 when closed), u16 graphic, u16 hue.
        if (b.size() >= 13) {
            const uint16_t menu = static_cast<uint16_t>(b[5] << 8 | b[6]), entry = static_cast<uint16_t>(b[7] << 8 | b[8]);
            std::fprintf(stderr, "demo shard: 0x7D menu %u entry %u graphic %u hue %u\n", menu, entry,
                         static_cast<unsigned>(b[9] << 8 | b[10]), static_cast<unsigned>(b[11] << 8 | b[12]));
            if (const std::string line = MenuChoiceLine(menu, entry); !line.empty())
                Send(Side::Game, SystemLinePacket(line));
        }
        break;
    case ToByte(PacketId::TextEntryReply):
        // u16 length, u32 serial, u16 query, u8 button, u16 text length, text.
        if (b.size() >= 12) {
            std::string text(reinterpret_cast<const char*>(&b[12]), b.size() - 12);
            text = text.substr(0, text.find('\0'));
            const uint16_t query = static_cast<uint16_t>(b[7] << 8 | b[8]);
            const bool ok = b[9] == 1;
            std::fprintf(stderr, "demo shard: 0xAC query %u %s \"%s\"\n", query, ok ? "OK" : "cancelled", text.c_str());
            if (query == 3)
                Send(Side::Game, SystemLinePacket(ok && !text.empty() ? "Your horse is now called " + text + "."
                                                                      : "Your horse keeps its name."));
            else if (query == 4 && ok)
                Send(Side::Game, SystemLinePacket("You count out " + text + (text == "1" ? " arrow." : " arrows.")));
        }
        break;
    case ToByte(PacketId::GumpMenuReply):
        for (const Bytes& answer : AnswerServerGumpReply(b))
            Send(Side::Game, answer);
        break;
    case ToByte(PacketId::ChatOpen):
    case ToByte(PacketId::ChatText):
        if (DemoChat::Answers answers = m_chat.Answer(b); !answers.empty())
            Send(Side::Game, answers);
        break;
    case ToByte(PacketId::TipRequest):
        // u16 tip, u8 1 next or 0 previous.
        if (b.size() >= 4) {
            uint32_t tip = static_cast<uint32_t>(b[1] << 8 | b[2]);
            m_lastTip = b[3] == 1 ? tip + 1 : (tip == 0 ? 2 : tip - 1);
            Send(Side::Game, TipNoticePacket(0, m_lastTip, DemoTip(m_lastTip)));
        }
        break;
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
            // The words after the codes are UTF-8: "café" is five bytes, four characters.
            std::string bytes;
            for (; at < b.size() && b[at] != 0; ++at)
                bytes.push_back(static_cast<char>(b[at]));
            std::vector<char16_t> wide(bytes.size() + 1, 0);
            Utf8ToWide(wide.data(), bytes.c_str(), wide.size());
            text = wide.data();
            type &= 0x3F;
        } else {
            for (; at + 1 < b.size() && (b[at] | b[at + 1]) != 0; at += 2)
                text.push_back(static_cast<char16_t>(b[at] << 8 | b[at + 1]));
        }
        // Said by the player under its own name, a character made in this run's included.
        const std::string speaker = PlayerName();
        if (AnswerTeleport(text))
            break;
        const Bytes said = UnicodeSpeechPacket(m_world.player.serial, type, hue, font, language, speaker, text);
        Send(Side::Game, said);
        ToOthers({said});
        AnswerDemoWord(text);
        break;
    }
    default:
        // Status requests, attacks, renames, stat locks and the party.
        if (DemoStatus::Answers answers = m_status.Answer(packet); !answers.empty())
            Send(Side::Game, answers);
        break;
    }
}

DemoWorld::Book* TestServer::FindBook(uint32_t serial)
{
    for (DemoWorld::Book& book : m_world.books)
        if (book.serial == serial)
            return &book;
    return nullptr;
}

bool TestServer::AnswerBookUse(uint32_t serial)
{
    DemoWorld::Book* book = FindBook(serial);
    if (book == nullptr)
        return false;
    if (book->whole)
        Send(Side::Game, {BookHeaderPacket(*book, 1), BookPagesPacket(book->serial, book->pages)});
    else
        Send(Side::Game, BookHeaderPacket(*book, 2));
    return true;
}

namespace {

uint32_t Serial(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]
                              : 0;
}
uint16_t Short(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0;
}
// The text of a field up to its NUL (or its end).
std::string Field(const std::vector<uint8_t>& b, size_t at, size_t width)
{
    std::string out;
    for (size_t i = at; i < at + width && i < b.size() && b[i] != 0; ++i)
        out.push_back(static_cast<char>(b[i]));
    return out;
}

} // namespace

void TestServer::AnswerBookPacket(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    if (packet.id == ToByte(PacketId::BookHeader)) {
        if (DemoWorld::Book* book = FindBook(Serial(b, 1)); book != nullptr && b.size() >= 99) {
            book->title = Field(b, 9, 60);
            book->author = Field(b, 69, 30);
        }
        return;
    }
    if (packet.id == ToByte(PacketId::BookHeaderVar)) {
        DemoWorld::Book* book = FindBook(Serial(b, 3));
        const size_t titleLength = Short(b, 11);
        if (book == nullptr || b.size() < 13 + titleLength + 2)
            return;
        book->title = Field(b, 13, titleLength);
        book->author = Field(b, 15 + titleLength, Short(b, 13 + titleLength));
        return;
    }
    // 0x66: a page request (line count 0xFFFF) is answered with the page; a page with text is kept.
    DemoWorld::Book* book = FindBook(Serial(b, 3));
    if (book == nullptr || b.size() < 13)
        return;
    const uint16_t page = Short(b, 9), lines = Short(b, 11);
    if (lines == 0xFFFF) {
        if (auto it = book->pages.find(page); it != book->pages.end())
            Send(Side::Game, BookPagesPacket(book->serial, {{page, it->second}}));
        return;
    }
    std::vector<std::string> text;
    for (size_t at = 13; text.size() < lines && at < b.size();) {
        std::string line = Field(b, at, b.size() - at);
        at += line.size() + 1;
        text.push_back(std::move(line));
    }
    book->pages[page] = std::move(text);
}

void TestServer::SendBoardMessages()
{
    std::vector<std::vector<uint8_t>> packets;
    for (const DemoWorld::BoardMessage& m : m_world.boardMessages)
        packets.push_back(ContainerItemPacket({m.serial, 0x0EB0, 1, 0, 0, m_world.board, 0}));
    for (const DemoWorld::BoardMessage& m : m_world.boardMessages)
        packets.push_back(BoardSummaryPacket(m_world.board, m));
    Send(Side::Game, packets);
}

constexpr uint32_t kFirstPostSerial = 0x40000A00;

// 0x71 from the client: 3 asks for a message, 5 posts one (u32 board, u32 answered, the subject
// and the lines each as a u8 length and UTF-8 bytes).
void TestServer::AnswerBoard(const std::vector<uint8_t>& b)
{
    if (b.size() < 12 || m_world.board == 0 || Serial(b, 4) != m_world.board)
        return;
    if (b[3] == 3) {
        for (const DemoWorld::BoardMessage& m : m_world.boardMessages)
            if (m.serial == Serial(b, 8))
                Send(Side::Game, BoardMessagePacket(m_world.board, m));
        return;
    }
    if (b[3] != 5)
        return;
    DemoWorld::BoardMessage post;
    // Posts take serials of a range of their own: the ones after the board's first messages
    // belong to the signpost and the chart.
    post.serial = kFirstPostSerial;
    for (const DemoWorld::BoardMessage& m : m_world.boardMessages)
        post.serial = std::max(post.serial, m.serial + 1);
    post.parent = Serial(b, 8);
    post.poster = PlayerName();
    post.time = "Today";
    size_t at = 12;
    auto counted = [&]() {
        if (at >= b.size())
            return std::string();
        const size_t length = b[at++];
        std::string text = Field(b, at, length);
        at += length;
        return text;
    };
    post.subject = counted();
    const size_t lines = at < b.size() ? b[at++] : 0;
    for (size_t i = 0; i < lines && at < b.size(); ++i)
        post.lines.push_back(counted());
    m_world.boardMessages.push_back(post);
    Send(Side::Game, {ContainerItemPacket({post.serial, 0x0EB0, 1, 0, 0, m_world.board, 0}),
                      BoardSummaryPacket(m_world.board, post)});
}

void TestServer::AnswerGeneralInfo(const std::vector<uint8_t>& b)
{
    // u16 length, u16 sub-command; a cast: u16 1 with the book's u32 serial, or u16 2; u16 spell.
    if (b.size() < 9 || b[3] != 0 || b[4] != 0x1C)
        return;
    const size_t at = b[6] == 1 ? 11 : 7;
    if (b.size() < at + 2)
        return;
    const auto spell = static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
    const bool on = !m_spellToggles[spell];
    m_spellToggles[spell] = on;
    Send(Side::Game, SpellTogglePacket(spell, on));
}

std::vector<std::vector<uint8_t>> TestServer::BuyListPackets() const
{
    std::vector<std::vector<uint8_t>> out = {ContainerContentsPacket(m_world.restockedGoods),
                                             ContainerContentsPacket(m_world.oneOffGoods)};
    for (const auto* goods : {&m_world.restockedGoods, &m_world.oneOffGoods}) {
        std::vector<std::pair<uint32_t, std::string>> prices;
        for (const Contained& c : *goods)
            prices.push_back(m_world.prices.at(c.serial));
        out.push_back(VendorPricesPacket(goods->front().container, prices));
    }
    out.push_back(OpenContainerPacket(m_world.vendor, 0x30));
    // The player's status after the shop: its bill shows the gold there is to pay with.
    out.push_back(m_status.StatusOf(m_world.player.serial));
    return out;
}

std::vector<uint8_t> TestServer::SellListPacketOfPack()
{
    // What the backpack holds now, bought goods included, sold or dropped things gone; each
    // by its name. The coins pay, they are not for sale.
    std::vector<SellEntry> entries;
    for (const DemoItem& c : DemoItemsIn(m_world.backpack)) {
        if (c.graphic == 0x0EED)
            continue;
        const uint32_t price = 8;
        m_world.prices[c.serial] = {price, WithArticle(DemoItemName(c.graphic, 1))};
        entries.push_back({c.serial, c.graphic, c.hue, c.amount, static_cast<uint16_t>(price),
                           DemoItemName(c.graphic, c.amount)});
    }
    return SellListPacket(m_world.vendor, entries);
}

// The reply of a bill. Bought goods go into the backpack, paid from its coins first and the bank
// after; sold things leave the backpack and their price joins its coins. The shop closes, the
// total is told and the player's status shows the gold left. A purchase beyond the player's gold
// is refused and the shop stays open.
void TestServer::AnswerBill(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    const bool buying = packet.id == ToByte(PacketId::ShopDone);
    const uint32_t vendor = Be32(b, 3);
    struct Line {
        uint32_t item;
        uint16_t amount;
        std::string what = {}; // "a bag", "3 folded shirts"
    };
    std::vector<Line> lines;
    uint32_t total = 0;
    const size_t lineSize = buying ? 7 : 6;
    for (size_t at = buying ? 8 : 9; at + lineSize <= b.size(); at += lineSize) {
        Line line{Be32(b, at + (buying ? 1 : 0)),
                  static_cast<uint16_t>(b[at + lineSize - 2] << 8 | b[at + lineSize - 1])};
        auto price = m_world.prices.find(line.item);
        if (price == m_world.prices.end())
            continue;
        if (buying) {
            // No more than the stock holds.
            const Contained* stock = nullptr;
            for (const auto* goods : {&m_world.restockedGoods, &m_world.oneOffGoods})
                for (const Contained& g : *goods)
                    stock = g.serial == line.item ? &g : stock;
            if (stock == nullptr)
                continue;
            line.amount = std::min(line.amount, stock->amount);
        } else {
            // Only what the backpack holds, and no more of it than there is.
            const std::vector<DemoItem> held = DemoItemsIn(m_world.backpack);
            auto item = std::find_if(held.begin(), held.end(), [&](const DemoItem& i) { return i.serial == line.item; });
            if (item == held.end())
                continue;
            line.amount = std::min(line.amount, item->amount);
        }
        total += price->second.first * line.amount;
        if (const DemoItem* item = FindDemoItem(line.item); item != nullptr && line.amount != 1)
            line.what = std::to_string(line.amount) + " " + DemoItemName(item->graphic, line.amount);
        else if (item != nullptr && price->second.second.empty())
            line.what = WithArticle(DemoItemName(item->graphic, 1));
        else
            line.what = price->second.second;
        lines.push_back(line);
    }
    std::vector<std::vector<uint8_t>> out;
    if (buying) {
        const uint32_t carried = DemoGoldIn(m_world.backpack);
        if (total > carried + m_status.BankGold()) {
            Send(Side::Game, {ShopDonePacket(vendor, 1),
                              SystemLinePacket("You cannot afford that: it costs " + std::to_string(total) +
                                               " gold and you have " + std::to_string(m_status.PlayerGold()) + ".")});
            return;
        }
        out = TakeDemoGold(m_world.backpack, std::min(total, carried));
        m_status.TakeFromBank(total - std::min(total, carried));
        for (const Line& line : lines)
            for (const auto* goods : {&m_world.restockedGoods, &m_world.oneOffGoods})
                for (const Contained& g : *goods)
                    if (g.serial == line.item)
                        for (uint16_t i = 0; i < line.amount; ++i)
                            for (auto& p : GiveDemoItem(m_world.backpack, g.graphic, g.hue, 1))
                                out.push_back(std::move(p));
    } else {
        for (const Line& line : lines)
            for (auto& p : TakeDemoItem(line.item, line.amount))
                out.push_back(std::move(p));
        for (auto& p : GiveDemoGold(m_world.backpack, total))
            out.push_back(std::move(p));
    }
    out.push_back(m_status.StatusOf(m_world.player.serial));
    out.push_back(ShopDonePacket(vendor, 0));
    // "You bought 2 folded shirts and a bag for 54 gold."
    std::string bought;
    for (size_t i = 0; i < lines.size(); ++i)
        bought += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + lines[i].what;
    if (!lines.empty())
        out.push_back(SystemLinePacket((buying ? "You bought " : "You sold ") + bought + " for " +
                                       std::to_string(total) + " gold."));
    Send(Side::Game, out);
}

bool TestServer::AnswerTeleport(const std::u16string& text)
{
    std::string line;
    for (char16_t c : text)
        line.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    int x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), "=tp (%d %d %d)", &x, &y, &z) != 3)
        return false;
    if (x > 0 && x < 0x10000 && y > 0 && y < 0x10000) {
        m_world.player.x = static_cast<uint16_t>(x);
        m_world.player.y = static_cast<uint16_t>(y);
        m_world.player.z = static_cast<int8_t>(z);
    }
    // The world without its log-in (0x1B) and its end (0x55): the client is in it already.
    std::vector<std::vector<uint8_t>> packets = DemoWorldPackets(m_world);
    std::vector<std::vector<uint8_t>> world;
    for (const std::vector<uint8_t>& p : packets)
        if (!p.empty() && p[0] != ToByte(PacketId::LoginConfirm) && p[0] != ToByte(PacketId::LoginComplete))
            world.push_back(p);
    Send(Side::Game, world);
    ToOthers({MobileMovingPacket(m_world.player)});
    return true;
}

namespace {

constexpr uint32_t kDemoGumpSerial = 0x40000700, kSecondGumpSerial = 0x40000701;
constexpr uint32_t kDemoGumpType = 7001, kSecondGumpType = 7002;

} // namespace

Bytes DemoServerGumpPacket() { return fixtures::DemoServerGump().Packet(kDemoGumpSerial, kDemoGumpType, 60, 40); }

// 0xB1: the demo gump's choices told back on the system line in words ("Noted, Bob: the second
// of the left pair and a torch.") and written to the shard's log as they came; button 2 of the
// demo gump opens the second gump.
std::vector<Bytes> AnswerServerGumpReply(const Bytes& b)
{
    auto u32 = [&b](size_t at) {
        return at + 4 <= b.size() ? uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]
                                  : 0;
    };
    if (b.size() < 15)
        return {};
    const uint32_t type = u32(7), button = u32(11);
    std::string line = "Gump " + std::to_string(type) + ": button " + std::to_string(button);
    std::vector<uint32_t> switches;
    std::string name;
    size_t at = 15;
    if (at + 4 <= b.size()) {
        const uint32_t count = u32(at);
        at += 4;
        line += ", switches";
        for (uint32_t i = 0; i < count && at + 4 <= b.size(); ++i, at += 4) {
            switches.push_back(u32(at));
            line += " " + std::to_string(u32(at));
        }
    }
    if (at + 4 <= b.size()) {
        const uint32_t entries = u32(at);
        at += 4;
        for (uint32_t i = 0; i < entries && at + 4 <= b.size(); ++i) {
            const uint32_t id = static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
            const size_t length = static_cast<size_t>(b[at + 2] << 8 | b[at + 3]);
            at += 4;
            std::string text;
            for (size_t c = 0; c < length && at + 1 < b.size(); ++c, at += 2)
                text.push_back(b[at] == 0 && b[at + 1] < 0x80 ? static_cast<char>(b[at + 1]) : '?');
            line += ", entry " + std::to_string(id) + " \"" + text + "\"";
            if (id == 401)
                name = text;
        }
    }
    // The shard's log keeps the reply as it came; the player reads what the choices mean. A
    // window closed without a button says nothing.
    std::fprintf(stderr, "demo shard: %s\n", line.c_str());
    std::vector<Bytes> answers;
    if (type == kDemoGumpType && button != 0) {
        std::vector<std::string> chosen;
        for (uint32_t id : switches) {
            if (id == 101 || id == 102)
                chosen.push_back(std::string(id == 101 ? "the first" : "the second") + " of the left pair");
            else if (id == 201 || id == 202)
                chosen.push_back(std::string(id == 201 ? "the first" : "the second") + " of the right pair");
            else if (id == 301)
                chosen.push_back("a torch");
        }
        std::string told = name.empty() ? "Noted" : "Noted, " + name;
        for (size_t i = 0; i < chosen.size(); ++i)
            told += (i == 0 ? ": " : i + 1 == chosen.size() ? " and " : ", ") + chosen[i];
        answers.push_back(SystemLinePacket(told + "."));
    }
    if (type == kDemoGumpType && button == 2)
        answers.push_back(fixtures::DemoSecondServerGump().Packet(kSecondGumpSerial, kSecondGumpType, 120, 120));
    return answers;
}

// The words the demo shard acts on, so that what a server can make happen is seen and heard;
// README.md lists them with what each shows.
void TestServer::AnswerDemoWord(const std::u16string& text)
{
    std::string word;
    for (char16_t c : text)
        word.push_back(c < 0x80 ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '?');
    if (word == "demo gm" && m_service != nullptr) {
        m_service->StartGMChat();
    } else if (word == "demo gm end" && m_service != nullptr) {
        m_service->EndGMChat();
    } else if (word == "demo mail") {
        Send(Side::Game, HelpMailPacket("help@velmora.example", "Velmora Help", "My request",
                                        "Describe what happened here."));
    } else if (word == "sounds") {
        // A step, a page turned and a chime where the player stands, a moment apart in the
        // demo data's sound set.
        const MobileState& p = m_world.player;
        for (uint16_t sound : {uint16_t{0x12}, uint16_t{0x55}, uint16_t{0x57}})
            Send(Side::Game, SoundPacket(sound, p.x, p.y, p.z));
    } else if (word == "music") {
        // Alternates the demo's digital track (49) and a MIDI piece (48).
        m_demoMusicDigital = !m_demoMusicDigital;
        Send(Side::Game, MusicPacket(m_demoMusicDigital ? 49 : 48));
    } else if (word == "dance" && m_world.mobiles.size() > 2) {
        Send(Side::Game, MobileActionPacket(m_world.mobiles[2].serial, 17, 5, 3, false, true, 1));
    } else if (word == "night") {
        Send(Side::Game, LightLevelPacket(26));
        Send(Side::Game, PersonalLightPacket(m_world.player.serial, 20));
    } else if (word == "trade" && m_world.tradeOwn != 0) {
        const MobileState& p = m_world.player;
        Send(Side::Game, WorldItemPacket(m_world.tradeOwn, static_cast<uint16_t>(fixtures::kDemoTradeContainer), 1, p.x,
                                         p.y, p.z));
        Send(Side::Game, WorldItemPacket(m_world.tradePartner, static_cast<uint16_t>(fixtures::kDemoTradeContainer), 1,
                                         p.x, p.y, p.z));
        Send(Side::Game, SecureTradePacket(0, m_world.vendor, m_world.tradeOwn, m_world.tradePartner,
                                           m_world.names[m_world.vendor]));
    } else if (word == "damage" && !m_world.mobiles.empty()) {
        Send(Side::Game, DamagePacket(m_world.player.serial, 7));
        Send(Side::Game, DamageInfoPacket(m_world.mobiles[0].serial, 23));
    } else if (word == "design" && m_world.foundation != 0) {
        MobileState& p = m_world.player;
        p.x = static_cast<uint16_t>(fixtures::kDemoFoundationX - 1);
        p.y = static_cast<uint16_t>(fixtures::kDemoFoundationY - 1);
        p.z = static_cast<int8_t>(fixtures::kDemoFoundationZ + 27);
        Send(Side::Game, PlayerUpdatePacket(p));
        ToOthers({MobileMovingPacket(p)});
        m_design = {m_world.foundation, 2, true, DemoFoundationComponents()};
        Send(Side::Game, HouseCustomizationPacket(m_world.foundation, 4));
        Send(Side::Game, DemoFoundationDesignPacket(m_world.foundation, 2));
    } else if (word == "place") {
        Send(Side::Game, MultiPlacementPacket(0x00000600, static_cast<uint16_t>(fixtures::kDemoFoundationMulti)));
    } else if (word == "skills") {
        Send(Side::Game, m_status.CompanionSkills());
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
    } else if (word == "demo gump") {
        Send(Side::Game, DemoServerGumpPacket());
    } else if (word.rfind("demo help", 0) == 0) {
        // 0xBF 0x17: open topic N at once, then centre the help window.
        const uint32_t topic = word.size() > 10 ? static_cast<uint32_t>(std::atoi(word.c_str() + 10)) : 1;
        Send(Side::Game, Bytes{ToByte(PacketId::GeneralInfo), 0, 11, 0, 0x17, 1, static_cast<uint8_t>(topic >> 24),
                               static_cast<uint8_t>(topic >> 16), static_cast<uint8_t>(topic >> 8),
                               static_cast<uint8_t>(topic), 1});
        Send(Side::Game, Bytes{ToByte(PacketId::GeneralInfo), 0, 7, 0, 0x17, 3, 5});
    } else if (word == "demo web") {
        // 0xA5: the page to open, NUL-terminated.
        std::vector<uint8_t> packet{ToByte(PacketId::WebPage), 0, 0};
        packet.insert(packet.end(), m_webUrl.begin(), m_webUrl.end());
        packet.push_back(0);
        Send(Side::Game, Sealed(packet));
    } else if (word == "menu") {
        Send(Side::Game, MenuPacket(m_world.player.serial, 1, "What shall be made?",
                                    {{0x0E76, 0, ""}, {0x1517, 0x0455, "a blue shirt"}, {0x1088, 0, "a necklace"},
                                     {0x170B, 0, ""}, {0x0003, 0, "a column"}, {0x0002, 0x0035, "a ball"}}));
    } else if (word == "choose") {
        Send(Side::Game, MenuPacket(m_world.player.serial, 2, "Which road will you take?",
                                    {{0, 0, "The coast road, long and safe"}, {0, 0, "The mountain pass"},
                                     {0, 0, "Stay in town"}}));
    } else if (word == "query") {
        Send(Side::Game, TextQueryPacket(m_world.player.serial, 3, "What will you name your horse?", 1, 1, 20,
                                         "Up to 20 letters"));
    } else if (word == "number") {
        Send(Side::Game, TextQueryPacket(m_world.player.serial, 4, "How many arrows?", 0, 2, 500, "1 to 500"));
    } else if (word == "tip") {
        Send(Side::Game, TipNoticePacket(0, m_lastTip, DemoTip(m_lastTip)));
    } else if (word == "notice") {
        Send(Side::Game, TipNoticePacket(2, 0,
                                         "The shard restarts at dawn.\rSave what you carry; the bank keeps it safe. "
                                         "Houses left empty for a month fall to ruin."));
    } else if (word == "unpost" && m_world.board != 0) {
        // Takes the newest post of this session off the board: its line leaves an open board.
        auto& messages = m_world.boardMessages;
        auto newest = std::find_if(messages.rbegin(), messages.rend(),
                                   [](const DemoWorld::BoardMessage& m) { return m.serial >= kFirstPostSerial; });
        if (newest != messages.rend()) {
            Send(Side::Game, DeleteObjectPacket(newest->serial));
            messages.erase(std::next(newest).base());
        }
    } else if (word == "radar") {
        Send(Side::Game, OpenContainerPacket(1, 5011));
    } else if (word == "chat") {
        // As a 0xB5 without a name: the shard asks for the chat name.
        Send(Side::Game, DemoChat::MessagePacket(1003, u""));
    } else if (std::optional<Bytes> prompt = m_prompts.Ask(word, m_world.player.serial)) {
        Send(Side::Game, *prompt);
    } else if (word == "whisper") {
        Send(Side::Game, DemoChat::MessagePacket(39, u"0Mira", u"Psst! Meet me by the ferry."));
    }
}

// A left click on the quest arrow points it at the next house, a right click hides it; the war
// mode request is confirmed as sent (with its fighting style); a double click on the dye tub asks
// for a hue with the shirt as the preview, and the chosen hue dyes the shirt.
bool TestServer::AnswerWindowRequest(const ClientPacket& packet)
{
    const std::vector<uint8_t>& b = packet.bytes;
    auto u32 = [&b](size_t at) {
        return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    };
    switch (packet.id) {
    case ToByte(PacketId::GeneralInfo):
        if (b.size() >= 6 && b[3] == 0 && b[4] == 0x07 && !m_world.pointerTargets.empty()) {
            if (b[5] == 0) {
                m_pointerTarget = (m_pointerTarget + 1) % m_world.pointerTargets.size();
                const auto& [x, y] = m_world.pointerTargets[m_pointerTarget];
                Send(Side::Game, QuestPointerPacket(1, x, y));
            } else {
                Send(Side::Game, QuestPointerPacket(0, 0, 0));
            }
            return true;
        }
        return false;
    case ToByte(PacketId::WarMode):
        if (b.size() < 5)
            return false;
        Send(Side::Game, b);
        return true;
    case ToByte(PacketId::DoubleClick):
        if (b.size() < 5 || m_world.dyeTub == 0 || u32(1) != m_world.dyeTub || m_world.playerEquipment.empty())
            return false;
        Send(Side::Game, HuePickerPacket(m_world.dyeTub, 0x0001, m_world.playerEquipment[0].graphic));
        return true;
    case ToByte(PacketId::HuePicker): {
        if (b.size() < 9 || m_world.playerEquipment.empty())
            return false;
        Equipment& shirt = m_world.playerEquipment[0];
        shirt.hue = static_cast<uint16_t>(b[7] << 8 | b[8]);
        Send(Side::Game, EquipItemPacket(shirt.serial, shirt.graphic, shirt.layer, m_world.player.serial, shirt.hue));
        return true;
    }
    default:
        return false;
    }
}

std::string TestServer::DemoTip(uint32_t number)
{
    static const char* const kTips[] = {
        "Double-click your backpack to see what you carry. Drag an item out of it to drop it on the ground.",
        "Press Alt+J for your journal: it keeps the last hundred lines of what was said around you.",
        "Right-click a window to close it. Drag a window by its background to move it.",
    };
    return kTips[number % std::size(kTips)];
}

void TestServer::PlayCharacter(const std::vector<uint8_t>& b)
{
    const std::string name = Field(b, 5, 30);
    if (name.empty() || !m_servingWorld)
        return;
    m_world.names[m_world.player.serial] = name;
    m_status.NameCharacter(name);
    // Each character of the account keeps its own looks.
    if (auto look = m_looks.find(name); look != m_looks.end()) {
        m_world.player.body = look->second.body;
        m_world.player.hue = look->second.hue;
        m_world.playerEquipment = look->second.equipment;
        for (const Equipment& e : m_world.playerEquipment)
            RegisterDemoItem({e.serial, e.graphic, 1, e.hue});
    }
}

std::string TestServer::PlayerName() const
{
    const auto named = m_world.names.find(m_world.player.serial);
    return named != m_world.names.end() ? named->second : m_script.characterName;
}

// What the player made or chose in the demo menus ("menu", "choose"), as the world tells it.
std::string TestServer::MenuChoiceLine(uint16_t menu, uint16_t entry)
{
    // The fourth has a picture and no words.
    static const char* const kMade[] = {"a bag", "a blue shirt", "a necklace", "it", "a column", "a ball"};
    static const char* const kRoads[] = {"You take the coast road, long and safe.", "You take the mountain pass.",
                                         "You stay in town."};
    if (menu == 1 && entry >= 1 && entry <= std::size(kMade))
        return std::string("You make ") + kMade[entry - 1] + ".";
    if (menu == 2 && entry >= 1 && entry <= std::size(kRoads))
        return kRoads[entry - 1];
    return {};
}

} // namespace peer
