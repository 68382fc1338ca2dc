#include "peer/WorldPackets.h"

#include "net/Packet.h"

#include <cstring>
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
    uint8_t p[512];
    while (total < plainBytes) {
        uint16_t x = static_cast<uint16_t>(1400 + random() % 80), y = static_cast<uint16_t>(1600 + random() % 80);
        switch (random() % 8) {
        case 0: case 1: // moving mobile
            PacketBegin(p, 0x77);
            PacketWriteLong(p, serial() & 0x3FFFFFFF);
            PacketWriteShort(p, 0x190);
            PacketWriteShort(p, x);
            PacketWriteShort(p, y);
            PacketWriteByte(p, 0);
            PacketWriteByte(p, static_cast<uint8_t>(random() % 8));
            PacketWriteShort(p, 0x83EA);
            PacketWriteByte(p, 0);
            PacketWriteByte(p, 1);
            break;
        case 2: case 3: { // world item
            PacketBegin(p, 0x1A);
            PacketWriteLong(p, serial() | 0x80000000u);
            PacketWriteShort(p, static_cast<uint16_t>(0x0E75 + random() % 64));
            PacketWriteShort(p, static_cast<uint16_t>(1 + random() % 3));
            PacketWriteShort(p, x);
            PacketWriteShort(p, y);
            PacketWriteByte(p, 0);
            break;
        }
        case 4: { // speech
            const char* text = speech[random() % 6];
            PacketBegin(p, 0x1C);
            PacketWriteLong(p, serial() & 0x3FFFFFFF);
            PacketWriteShort(p, 0x190);
            PacketWriteByte(p, 0);
            PacketWriteShort(p, 0x3B2);
            PacketWriteShort(p, 3);
            char name[30] = "Aldric";
            PacketWriteBytes(p, name, 30);
            PacketWriteBytes(p, text, static_cast<int32_t>(std::strlen(text) + 1));
            break;
        }
        case 5: { // mobile with equipment
            PacketBegin(p, 0x78);
            PacketWriteLong(p, serial() & 0x3FFFFFFF);
            PacketWriteShort(p, 0x190);
            PacketWriteShort(p, x);
            PacketWriteShort(p, y);
            PacketWriteByte(p, 0);
            PacketWriteByte(p, 2);
            PacketWriteShort(p, 0x83EA);
            PacketWriteByte(p, 0);
            PacketWriteByte(p, 1);
            for (int i = 0; i < 6; ++i) {
                PacketWriteLong(p, serial());
                PacketWriteShort(p, static_cast<uint16_t>(0x1517 + i * 3));
                PacketWriteByte(p, static_cast<uint8_t>(i + 1));
            }
            PacketWriteLong(p, 0);
            break;
        }
        case 6: // sound
            PacketBegin(p, 0x54);
            PacketWriteByte(p, 1);
            PacketWriteShort(p, static_cast<uint16_t>(0x2A + random() % 16));
            PacketWriteShort(p, 0);
            PacketWriteShort(p, x);
            PacketWriteShort(p, y);
            PacketWriteShort(p, 0);
            break;
        default: // mobile update
            PacketBegin(p, 0x20);
            PacketWriteLong(p, serial() & 0x3FFFFFFF);
            PacketWriteShort(p, 0x190);
            PacketWriteByte(p, 0);
            PacketWriteShort(p, 0x83EA);
            PacketWriteByte(p, 0);
            PacketWriteShort(p, x);
            PacketWriteShort(p, y);
            PacketWriteShort(p, 0);
            PacketWriteByte(p, 2);
            PacketWriteByte(p, 0);
            break;
        }
        std::vector<uint8_t> bytes(p, p + PacketLength(p));
        if (IsVariableLengthId(bytes[0]))
            SwapPacketLengthField(bytes.data());
        total += bytes.size();
        packets.push_back(std::move(bytes));
    }
    return packets;
}

} // namespace peer
