#include "peer/HostileTraffic.h"

#include "fixtures/ServerGumpWriters.h"
#include "net/Packet.h"
#include "net/PacketIds.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace peer {

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v >> 16));
    Put16(b, static_cast<uint16_t>(v));
}

void SetLength(std::vector<uint8_t>& b)
{
    b[1] = static_cast<uint8_t>(b.size() >> 8);
    b[2] = static_cast<uint8_t>(b.size());
}

} // namespace

HostileTraffic::HostileTraffic(uint64_t seed, bool framingFaults, bool connectionPackets, uint16_t relayPort)
    : m_random(seed), m_framingFaults(framingFaults), m_connectionPackets(connectionPackets), m_relayPort(relayPort)
{
}

uint32_t HostileTraffic::Serial()
{
    // Mostly objects already sent (so that updates and deletes hit them), some unknown ones and
    // some of the shapes that are no serial at all.
    switch (Below(8)) {
    case 0: return static_cast<uint32_t>(m_random());
    case 1: return Below(2) != 0 ? 0u : 0xFFFFFFFFu;
    case 2: return ++m_nextSerial;
    default: return m_nextSerial - Below(std::max<uint32_t>(1, std::min<uint32_t>(m_nextSerial - 0x40000000u, 4096)));
    }
}

std::vector<uint8_t> HostileTraffic::RandomTablePacket()
{
    // The packets that move the connection itself (relay, refusals, the login lists, the pause)
    // end or stall the session rather than test the world: left out unless asked for.
    static constexpr uint8_t kConnectionIds[] = {0x33, 0x53, 0x81, 0x82, 0x85, 0x86, 0x8C, 0xA8, 0xA9};
    uint8_t id = 0;
    do
        id = static_cast<uint8_t>(Below(kMaxPacketId + 1));
    while (!m_connectionPackets &&
           std::find(std::begin(kConnectionIds), std::end(kConnectionIds), id) != std::end(kConnectionIds));
    uint16_t length = PacketLengthTable[id];
    const bool variable = length == kVariablePacketLength || length == 0;
    if (variable)
        length = static_cast<uint16_t>(3 + Below(Below(8) == 0 ? 2000 : 64));
    std::vector<uint8_t> b(length);
    b[0] = id;
    for (size_t i = 1; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(m_random());
    // Serials where they usually stand, so that the fields reach objects the client knows.
    if (b.size() >= (variable ? 7u : 5u)) {
        uint32_t serial = Serial();
        size_t at = variable ? 3 : 1;
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<uint8_t>(serial >> (24 - 8 * k));
    }
    if (id == 0x8C) {
        // Port 9 (discard) on the loopback: a connect that is refused.
        const uint16_t port = Below(2) != 0 && m_relayPort != 0 ? m_relayPort : 9;
        const uint8_t loopback[] = {127, 0, 0, 1, static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port)};
        std::copy(std::begin(loopback), std::end(loopback), b.begin() + 1);
    }
    if (variable) {
        SetLength(b);
        // A declared length that lies (shorter than the bytes, or below its header) now and then.
        if (Below(16) == 0 && m_framingFaults) {
            uint16_t lie = static_cast<uint16_t>(Below(2) != 0 ? Below(3) : Below(length));
            b[1] = static_cast<uint8_t>(lie >> 8);
            b[2] = static_cast<uint8_t>(lie);
        }
    }
    return b;
}

std::vector<uint8_t> HostileTraffic::ObjectFlood()
{
    // A world item (0x1A) at a random place near the usual demo spot, never deleted.
    std::vector<uint8_t> b{0x1A, 0, 0};
    Put32(b, (++m_nextSerial) | 0x80000000u);
    Put16(b, static_cast<uint16_t>(Below(0x4000)));
    Put16(b, static_cast<uint16_t>(1 + Below(5)));
    Put16(b, static_cast<uint16_t>(0x8000 | (1000 + Below(200))));
    Put16(b, static_cast<uint16_t>(1000 + Below(200)));
    b.push_back(static_cast<uint8_t>(Below(40)));
    SetLength(b);
    return b;
}

std::vector<uint8_t> HostileTraffic::Speech()
{
    // 0x1C: serial, body, type, hue, font, name[30], text.
    std::vector<uint8_t> b{0x1C, 0, 0};
    Put32(b, Serial());
    Put16(b, static_cast<uint16_t>(m_random()));
    b.push_back(static_cast<uint8_t>(Below(12)));
    Put16(b, static_cast<uint16_t>(m_random()));
    Put16(b, static_cast<uint16_t>(Below(12)));
    for (int i = 0; i < 30; ++i)
        b.push_back(static_cast<uint8_t>(Below(4) == 0 ? 0 : 'a' + Below(26)));
    const uint32_t n = Below(Below(8) == 0 ? 1500 : 60);
    for (uint32_t i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(Below(10) == 0 ? m_random() : ' ' + Below(95)));
    if (Below(4) != 0)
        b.push_back(0);
    SetLength(b);
    return b;
}

std::vector<uint8_t> HostileTraffic::Effect()
{
    // 0x70: type, source, target, art, source and target places, speed, duration, fixed, explode.
    std::vector<uint8_t> b{0x70, static_cast<uint8_t>(Below(6))};
    Put32(b, Serial());
    Put32(b, Serial());
    Put16(b, static_cast<uint16_t>(Below(0x4000)));
    for (int i = 0; i < 2; ++i) {
        Put16(b, static_cast<uint16_t>(1000 + Below(200)));
        Put16(b, static_cast<uint16_t>(1000 + Below(200)));
        b.push_back(static_cast<uint8_t>(Below(60)));
    }
    for (int i = 0; i < 5; ++i)
        b.push_back(static_cast<uint8_t>(m_random()));
    b.resize(PacketLengthTable[0x70], 0);
    return b;
}

std::vector<uint8_t> HostileTraffic::LyingContainer()
{
    // 0x3C whose count claims more items than the bytes hold (or fewer).
    std::vector<uint8_t> b{0x3C, 0, 0};
    const uint16_t real = static_cast<uint16_t>(Below(40));
    const uint16_t claimed = Below(2) != 0 ? static_cast<uint16_t>(m_random()) : real;
    Put16(b, claimed);
    for (uint16_t i = 0; i < real; ++i) {
        Put32(b, ++m_nextSerial);
        Put16(b, static_cast<uint16_t>(Below(0x4000)));
        b.push_back(0);
        Put16(b, static_cast<uint16_t>(1 + Below(3)));
        Put16(b, static_cast<uint16_t>(Below(200)));
        Put16(b, static_cast<uint16_t>(Below(200)));
        Put32(b, Serial());
        Put16(b, static_cast<uint16_t>(m_random()));
    }
    SetLength(b);
    return b;
}

int64_t HostileTraffic::Extreme()
{
    // The numbers a 32-bit field holds at its edges, and now and then an ordinary one.
    static constexpr int64_t kEdges[] = {0, -1, INT32_MAX, INT32_MIN, UINT32_MAX};
    return Below(6) == 0 ? static_cast<int64_t>(Below(6000)) : kEdges[Below(std::size(kEdges))];
}

std::vector<uint8_t> HostileTraffic::ExtremeServerGump()
{
    // A server gump (0xB0) whose every numeric field may be an edge of the 32-bit range: the
    // place, the serial and type, each command's numbers, a picture's hue and the HTML's
    // attributes.
    struct Command {
        const char* keyword;
        int32_t fields;
    };
    static constexpr Command kCommands[] = {
        {"page", 1},       {"group", 1},         {"gumppic", 3},      {"tilepic", 3},        {"tilepichue", 4},
        {"text", 4},       {"croppedtext", 6},   {"textentry", 7},    {"radio", 6},          {"checkbox", 6},
        {"button", 7},     {"buttontileart", 11}, {"resizepic", 5},   {"htmlgump", 7},       {"xmfhtmlgump", 7},
        {"xmfhtmlgumpcolor", 8}, {"checkertrans", 4}, {"gumppictiled", 5}, {"tooltip", 1},   {"mastergump", 1},
    };
    fixtures::GumpLayout layout;
    const std::string n = std::to_string(Extreme());
    layout.Line(u"<BODY TEXT=#" + std::u16string(n.begin(), n.end()) + u" LEFTMARGIN=" +
                std::u16string(n.begin(), n.end()) + u"><BASEFONT SIZE=" + std::u16string(n.begin(), n.end()) +
                u" COLOR=" + std::u16string(n.begin(), n.end()) + u">edge<A HREF=\"help:" +
                std::u16string(n.begin(), n.end()) + u"\">link</A></BODY>");
    const uint32_t count = 1 + Below(6);
    for (uint32_t i = 0; i < count; ++i) {
        const Command& c = kCommands[Below(std::size(kCommands))];
        std::vector<int64_t> fields;
        for (int32_t f = 0; f < c.fields; ++f)
            fields.push_back(Below(3) == 0 ? static_cast<int64_t>(Below(200)) : Extreme());
        std::string tail;
        if (std::string(c.keyword) == "gumppic" && Below(2) == 0)
            tail = "hue=" + std::to_string(Extreme());
        layout.Command(c.keyword, fields, tail);
    }
    const auto place = [this] { return static_cast<int32_t>(Extreme()); };
    return layout.Packet(static_cast<uint32_t>(Extreme()), static_cast<uint32_t>(Extreme()), place(), place());
}

std::vector<uint8_t> HostileTraffic::ExtremeSettingsFile()
{
    // A settings file the server stores for the player (0xD0): option lines and a macro with
    // numbers at the edges, compressed as the packet carries them.
    static constexpr const char* kKeys[] = {"SpamLimit", "SoundVol", "MusicVol", "GamePlayWindowSize", "LastPaperdollX",
                                            "ChatColorText", "BarkFontNumber", "CircleTransRadius", "FootstepsVolume"};
    const bool macros = Below(3) == 0;
    std::string text;
    for (uint32_t i = 0, lines = 1 + Below(8); i < lines; ++i) {
        const std::string n = std::to_string(Extreme());
        if (macros)
            text += "Alt " + n + "\r\nSay\r\n" + n + "\r\nDelay " + n + "\r\n########\r\n";
        else
            text += std::string(kKeys[Below(std::size(kKeys))]) + "=" + n + "\r\n";
    }
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> packed(size);
    if (compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())) != Z_OK)
        size = 0;
    // Sized once and filled: inserting into a four-byte vector made the release build warn.
    std::vector<uint8_t> b(4 + size);
    b[0] = 0xD0;
    b[3] = static_cast<uint8_t>(macros ? 11 : 3);
    std::copy_n(packed.begin(), size, b.begin() + 4);
    SetLength(b);
    return b;
}

std::vector<uint8_t> HostileTraffic::Next()
{
    std::vector<uint8_t> b;
    if (Below(24) == 0)
        return Below(3) == 0 ? ExtremeSettingsFile() : ExtremeServerGump();
    switch (Below(10)) {
    case 0:
    case 1:
    case 2: b = ObjectFlood(); break;
    case 3: b = Speech(); break;
    case 4: b = Effect(); break;
    case 5: b = LyingContainer(); break;
    default: b = RandomTablePacket(); break;
    }
    // A cut packet now and then: the rest of it arrives as the start of the next.
    if (b.size() > 2 && Below(64) == 0 && m_framingFaults)
        b.resize(1 + Below(static_cast<uint32_t>(b.size() - 1)));
    return b;
}

TrafficRecorder::TrafficRecorder(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}

TrafficRecorder::~TrafficRecorder()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void TrafficRecorder::Add(const std::vector<uint8_t>& packet)
{
    if (m_file == nullptr)
        return;
    std::vector<uint8_t> head;
    Put32(head, static_cast<uint32_t>(packet.size()));
    std::fwrite(head.data(), 1, head.size(), m_file);
    std::fwrite(packet.data(), 1, packet.size(), m_file);
    std::fflush(m_file);
}

std::optional<std::vector<std::vector<uint8_t>>> ReadTrafficRecording(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<std::vector<uint8_t>> packets;
    bool cut = false;
    for (;;) {
        uint8_t head[4];
        size_t got = std::fread(head, 1, 4, file);
        if (got == 0)
            break;
        const uint32_t size = static_cast<uint32_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
        if (got != 4 || size == 0 || size > 0x10000) {
            cut = true;
            break;
        }
        std::vector<uint8_t> packet(size);
        if (std::fread(packet.data(), 1, size, file) != size) {
            cut = true;
            break;
        }
        packets.push_back(std::move(packet));
    }
    std::fclose(file);
    if (cut)
        return std::nullopt;
    return packets;
}

} // namespace peer
