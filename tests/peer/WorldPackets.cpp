#include "peer/WorldPackets.h"

#include "net/Packet.h"

#include <random>

namespace peer {

std::vector<std::vector<uint8_t>> MakeWorldPacketMix(size_t plainBytes, uint32_t seed)
{
    std::vector<std::vector<uint8_t>> packets;
    size_t total = 0;
    std::mt19937 random(seed);
    auto serial = [&] { return 0x40000000u | (random() % 5000); };
    const char* speech[] = {"Hail, traveller!", "Vendor buy", "All follow me", "I wish to be a member",
                            "Bank", "guards!"};
    while (total < plainBytes) {
        uint16_t x = static_cast<uint16_t>(1400 + random() % 80), y = static_cast<uint16_t>(1600 + random() % 80);
        Packet packet;
        switch (random() % 8) {
        case 0: case 1: { // moving mobile
            PacketWriter p(PacketId::MobileMoving);
            p.U32(serial() & 0x3FFFFFFF);
            p.U16(0x190);
            p.U16(x);
            p.U16(y);
            p.U8(0);
            p.U8(static_cast<uint8_t>(random() % 8));
            p.U16(0x83EA);
            p.U8(0);
            p.U8(1);
            packet = p.Finish();
            break;
        }
        case 2: case 3: { // world item
            PacketWriter p(PacketId::WorldItem);
            p.U32(serial() | 0x80000000u);
            p.U16(static_cast<uint16_t>(0x0E75 + random() % 64));
            p.U16(static_cast<uint16_t>(1 + random() % 3));
            p.U16(x);
            p.U16(y);
            p.U8(0);
            packet = p.Finish();
            break;
        }
        case 4: { // speech
            const char* text = speech[random() % 6];
            PacketWriter p(PacketId::AsciiSpeech);
            p.U32(serial() & 0x3FFFFFFF);
            p.U16(0x190);
            p.U8(0);
            p.U16(0x3B2);
            p.U16(3);
            const char* name = "Aldric";
            p.FixedText(name, 30);
            p.ZText(text);
            packet = p.Finish();
            break;
        }
        case 5: { // mobile with equipment
            PacketWriter p(PacketId::MobileIncoming);
            p.U32(serial() & 0x3FFFFFFF);
            p.U16(0x190);
            p.U16(x);
            p.U16(y);
            p.U8(0);
            p.U8(2);
            p.U16(0x83EA);
            p.U8(0);
            p.U8(1);
            for (int i = 0; i < 6; ++i) {
                p.U32(serial());
                p.U16(static_cast<uint16_t>(0x1517 + i * 3));
                p.U8(static_cast<uint8_t>(i + 1));
            }
            p.U32(0);
            packet = p.Finish();
            break;
        }
        case 6: { // sound
            PacketWriter p(PacketId::Sound);
            p.U8(1);
            p.U16(static_cast<uint16_t>(0x2A + random() % 16));
            p.U16(0);
            p.U16(x);
            p.U16(y);
            p.U16(0);
            packet = p.Finish();
            break;
        }
        default: { // mobile update
            PacketWriter p(PacketId::PlayerUpdate);
            p.U32(serial() & 0x3FFFFFFF);
            p.U16(0x190);
            p.U8(0);
            p.U16(0x83EA);
            p.U8(0);
            p.U16(x);
            p.U16(y);
            p.U16(0);
            p.U8(2);
            p.U8(0);
            packet = p.Finish();
            break;
        }
        }
        std::vector<uint8_t> bytes = packet.WireBytes();
        total += bytes.size();
        packets.push_back(std::move(bytes));
    }
    return packets;
}

} // namespace peer
