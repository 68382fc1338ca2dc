/*
 * Two generators fill a list with finished game packets, drawing from a random engine seeded by
 * the caller and adding packets until their summed wire size reaches the size asked for. The first
 * keeps no state between packets: serials and places are drawn afresh, so a move may name a mobile
 * that no packet introduced. The second keeps lists of the mobiles and items present, so moves,
 * speech and deletions name objects it has sent before and not yet deleted. In both, the order of
 * the random draws is part of the result: one added, dropped or moved draw changes the packets
 * that follow it for the same seed.
 */
#include "peer/WorldPackets.h"

#include "net/Packet.h"

#include <algorithm>
#include <random>

namespace peer {

// The size is tested before each packet, so the sum passes plainBytes by less than one packet, and
// plainBytes of 0 gives an empty list.
std::vector<std::vector<uint8_t>> MakeWorldPacketMix(size_t plainBytes, uint32_t seed)
{
    std::vector<std::vector<uint8_t>> packets;
    size_t total = 0;
    // The standard fixes the output of mt19937 for a given seed, and the code takes plain
    // remainders of it. A standard distribution may give other values from one library to the
    // next, and with it the mix would differ too.
    std::mt19937 random(seed);
    // Gives 0x40000000 to 0x40001387. Mobiles clear bit 30 with & 0x3FFFFFFF and so fall in 0 to
    // 0x1387, apart from the items.
    auto serial = [&] { return 0x40000000u | (random() % 5000); };
    const char* speech[] = {"Hail, traveller!", "Vendor buy", "All follow me", "I wish to be a member",
                            "Bank", "guards!"};
    while (total < plainBytes) {
        // x falls in 1400..1479 and y in 1600..1679. Both are drawn for every packet, even for
        // speech, which has no place in it.
        uint16_t x = static_cast<uint16_t>(1400 + random() % 80), y = static_cast<uint16_t>(1600 + random() % 80);
        Packet packet;
        // Of eight equal chances, moves and items take two each and the other four kinds one each.
        // The shares are by number of packets, not by bytes.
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
            // The top bit of the serial says that an amount follows the graphic. It is set here
            // even for an amount of 1, which is then written as well.
            p.U32(serial() | 0x80000000u);
            p.U16(static_cast<uint16_t>(0x0E75 + random() % 64));
            p.U16(static_cast<uint16_t>(1 + random() % 3));
            // The top bits of x and y would announce a direction, a hue or flags. Coordinates
            // below 1700 leave them clear, so the packet ends after the z byte.
            p.U16(x);
            p.U16(y);
            p.U8(0);
            packet = p.Finish();
            break;
        }
        case 4: { // speech
            // The 6 is the number of phrases in the array and has to change with it.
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
            // Each piece is a serial, a graphic and a layer from 1 to 6. The graphics run from
            // 0x1517 to 0x1526, so the 0x8000 bit that would announce a hue stays clear.
            for (int i = 0; i < 6; ++i) {
                p.U32(serial());
                p.U16(static_cast<uint16_t>(0x1517 + i * 3));
                p.U8(static_cast<uint8_t>(i + 1));
            }
            // A zero serial ends the equipment list, as its length is not sent.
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
        // The size has to be added before the move below, which takes the bytes out of this
        // vector.
        total += bytes.size();
        packets.push_back(std::move(bytes));
    }
    return packets;
}

// Runs until plainBytes is reached, then deletes whoever is left, so the result is longer than
// plainBytes by those deletions. crowd has to be at least 1, because the item case draws an index
// modulo the item count once that count reaches crowd. Both centres have to be at least 14 so that
// no place falls below zero.
std::vector<std::vector<uint8_t>> MakeCrowdPacketMix(size_t plainBytes, uint32_t seed, uint16_t centerX,
                                                     uint16_t centerY, size_t crowd)
{
    // One record serves mobiles and items alike; an item keeps the place it was dropped at.
    struct Walker {
        uint32_t serial;
        uint16_t x, y;
    };
    std::vector<std::vector<uint8_t>> packets;
    size_t total = 0;
    std::mt19937 random(seed);
    // The counters only rise, so no serial is given twice in one mix. Clothes and dropped items
    // share nextItem. Both start above the serials that MakeWorldPacketMix draws.
    uint32_t nextMobile = 0x00100000, nextItem = 0x40100000;
    std::vector<Walker> mobiles, items;
    auto add = [&](const Packet& packet) {
        std::vector<uint8_t> bytes = packet.WireBytes();
        total += bytes.size();
        packets.push_back(std::move(bytes));
    };
    // Gives centre - 14 to centre + 14, both included: for 1400, a value from 1386 to 1414.
    auto place = [&](uint16_t centre) { return static_cast<uint16_t>(centre - 14 + random() % 29); };
    // Sends the deletion first, while the entry still holds the serial, then fills the gap with
    // the last entry. This is quick but changes the order of the list, and it needs a list that is
    // not empty. For a mobile only its own serial is deleted; its clothes get no packet.
    auto leave = [&](std::vector<Walker>& from, size_t at) {
        PacketWriter p(PacketId::DeleteObject);
        p.U32(from[at].serial);
        add(p.Finish());
        from[at] = from.back();
        from.pop_back();
    };
    const char* speech[] = {"Hail, traveller!", "Vendor buy", "All follow me", "I wish to be a member", "Bank",
                            "guards!"};
    auto arrive = [&] {
        // Braces evaluate from left to right, so x is drawn before y. In a call with parentheses
        // the order would be open.
        Walker w{nextMobile++, place(centerX), place(centerY)};
        PacketWriter p(PacketId::MobileIncoming);
        p.U32(w.serial);
        p.U16(0x190);
        p.U16(w.x);
        p.U16(w.y);
        p.U8(0);
        p.U8(static_cast<uint8_t>(random() % 8));
        p.U16(0x83EA);
        p.U8(0);
        p.U8(1);
        for (int i = 0; i < 6; ++i) {
            p.U32(nextItem++);
            p.U16(static_cast<uint16_t>(0x1517 + i * 3));
            p.U8(static_cast<uint8_t>(i + 1));
        }
        p.U32(0);
        add(p.Finish());
        mobiles.push_back(w);
    };
    // The kinds come as often as in MakeWorldPacketMix: moves, items, speech, mobiles, sounds and
    // updates. A mobile or an item sent is one arriving while the crowd is short of its size, and
    // one of those about leaving once it is full.
    while (total < plainBytes) {
        const uint32_t kind = random() % 8;
        // With nobody about, any kind becomes an arrival, so the first packet is a mobile and the
        // remainder by mobiles.size() below never divides by zero.
        if (mobiles.empty() || (kind == 5 && mobiles.size() < crowd)) {
            arrive();
            continue;
        }
        // The reference stays good through the switch, because mobiles grows only in arrive, which
        // ends the round. Case 5 may overwrite or remove the entry but does not use w.
        Walker& w = mobiles[random() % mobiles.size()];
        switch (kind) {
        case 0: case 1: { // a step
            const uint8_t direction = static_cast<uint8_t>(random() % 8);
            // Direction 0 is north (y - 1) and the numbers go round clockwise: 2 is one step east,
            // 4 one step south.
            static constexpr int8_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
            // A walker at the edge stays within 14 tiles of the centre: at centerX + 14, a step
            // with direction 2 leaves x as it was, and the packet still carries the new direction.
            w.x = static_cast<uint16_t>(std::clamp(w.x + kDx[direction], centerX - 14, centerX + 14));
            w.y = static_cast<uint16_t>(std::clamp(w.y + kDy[direction], centerY - 14, centerY + 14));
            PacketWriter p(PacketId::MobileMoving);
            p.U32(w.serial);
            p.U16(0x190);
            p.U16(w.x);
            p.U16(w.y);
            p.U8(0);
            p.U8(direction);
            p.U16(0x83EA);
            p.U8(0);
            p.U8(1);
            add(p.Finish());
            break;
        }
        case 2: case 3: { // an item dropped, or one taken away
            // Once the list is full, this kind takes one item away and the next one drops one
            // again, so the count then moves between crowd and crowd - 1.
            if (items.size() >= crowd) {
                leave(items, random() % items.size());
                break;
            }
            Walker item{nextItem++, place(centerX), place(centerY)};
            PacketWriter p(PacketId::WorldItem);
            // The amount bit goes only into the packet. The list keeps the plain serial, which is
            // the one leave must send later.
            p.U32(item.serial | 0x80000000u);
            p.U16(static_cast<uint16_t>(0x0E75 + random() % 64));
            p.U16(static_cast<uint16_t>(1 + random() % 3));
            p.U16(item.x);
            p.U16(item.y);
            p.U8(0);
            add(p.Finish());
            items.push_back(item);
            break;
        }
        case 4: { // speech
            PacketWriter p(PacketId::AsciiSpeech);
            p.U32(w.serial);
            p.U16(0x190);
            p.U8(0);
            p.U16(0x3B2);
            p.U16(3);
            p.FixedText("Aldric", 30);
            p.ZText(speech[random() % 6]);
            add(p.Finish());
            break;
        }
        case 5: // one who came first leaves (the crowd is full)
            leave(mobiles, random() % mobiles.size());
            break;
        case 6: { // a sound
            PacketWriter p(PacketId::Sound);
            p.U8(1);
            p.U16(static_cast<uint16_t>(0x2A + random() % 16));
            p.U16(0);
            p.U16(w.x);
            p.U16(w.y);
            p.U16(0);
            add(p.Finish());
            break;
        }
        default: { // an update of one about
            PacketWriter p(PacketId::PlayerUpdate);
            p.U32(w.serial);
            p.U16(0x190);
            p.U8(0);
            p.U16(0x83EA);
            p.U8(0);
            p.U16(w.x);
            p.U16(w.y);
            p.U16(0);
            p.U8(2);
            p.U8(0);
            add(p.Finish());
            break;
        }
        }
    }
    // Taking the last entry each time needs no random draw and moves no other entry.
    while (!mobiles.empty())
        leave(mobiles, mobiles.size() - 1);
    while (!items.empty())
        leave(items, items.size() - 1);
    return packets;
}

} // namespace peer
