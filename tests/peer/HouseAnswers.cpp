/*
 * Applies the client's design commands to a DemoDesign the caller keeps, and builds the packets
 * that answer them. AnswerDesignCommand reads the numbers through Argument, changes the component
 * list or the player, and returns either a short revision notice or the whole design from
 * DesignDataPacket. The design's house and active fields decide which commands still count, so the
 * same DemoDesign has to be passed from one command to the next.
 */
#include "peer/HouseAnswers.h"

#include "fixtures/HouseWriters.h"
#include "fixtures/TerrainWriters.h"
#include "net/Packet.h"

#include <algorithm>
#include <cstdio>

namespace peer {

namespace {

int32_t Argument(const std::vector<uint8_t>& b, size_t index)
{
    // An argument takes five bytes, one skipped and four big-endian, so argument 1 is read from
    // bytes 15 to 18. One that runs past the packet reads as 0.
    const size_t at = 9 + index * 5 + 1;
    if (at + 4 > b.size())
        return 0;
    return static_cast<int32_t>(uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]);
}

// Floors 1 to 4 give 7, 27, 47 and 67, the same steps playerFloorZ picks from.
int32_t FloorZ(int32_t floor) { return floor <= 0 ? 0 : 20 * floor - 13; }

Bytes Revision(const DemoDesign& design) { return HouseDesignRevisionPacket(design.house, design.revision); }

} // namespace

Bytes DesignDataPacket(const DemoDesign& design, bool acknowledge)
{
    Bytes data;
    // The offsets keep only their low byte: -1 goes out as 0xFF.
    for (const auto& c : design.components)
        data.insert(data.end(), {static_cast<uint8_t>(c[0] >> 8), static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                 static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[3])});
    return HouseDesignPacket(0, acknowledge, design.house, design.revision,
                             static_cast<uint16_t>(design.components.size()), data);
}

std::vector<Bytes> AnswerDesignCommand(DemoDesign& design, MobileState& player, const std::vector<uint8_t>& b)
{
    if (design.house == 0 || b.size() < 10)
        return {};
    const int32_t command = b[7] << 8 | b[8];
    // Only the close still counts once a commit ended design mode.
    if (!design.active && command != 12)
        return {};
    std::fprintf(stderr, "demo shard: design command %d (%d, %d, %d, %d)\n", command, Argument(b, 0), Argument(b, 1),
                 Argument(b, 2), Argument(b, 3));
    auto& parts = design.components;
    auto erase = [&](int32_t graphic, int32_t x, int32_t y, int32_t z) {
        auto it = std::find(parts.begin(), parts.end(), std::array<int32_t, 4>{graphic, x, y, z});
        if (it != parts.end())
            parts.erase(it);
    };
    const int32_t playerFloorZ = player.z >= 67 ? 67 : player.z >= 47 ? 47 : player.z >= 27 ? 27 : player.z >= 7 ? 7 : 0;
    switch (command) {
    case 6: // place: on the player's floor
        parts.push_back({Argument(b, 0), Argument(b, 1), Argument(b, 2), playerFloorZ});
        break;
    case 19: // roof: the roof height over the player's floor
        parts.push_back({Argument(b, 0), Argument(b, 1), Argument(b, 2), playerFloorZ + Argument(b, 3)});
        break;
    case 13: { // a stair block: its steps
        const int32_t x = Argument(b, 1), y = Argument(b, 2);
        // From floor height 7 the steps stand at 7, 12, 17 and 22, each one tile lower in y.
        for (int32_t i = 0; i < 4; ++i)
            parts.push_back({fixtures::kHouseStairNorth, x, y - i, playerFloorZ + 5 * i});
        break;
    }
    // Only an entry equal in all four numbers is erased, one at most; the revision rises even
    // without a match.
    case 5:
    case 20:
        erase(Argument(b, 0), Argument(b, 1), Argument(b, 2), Argument(b, 3));
        break;
    case 18: {
        const int32_t floor = std::clamp(Argument(b, 0), 1, 4);
        player.z = static_cast<int8_t>(fixtures::kDemoFoundationZ + FloorZ(floor));
        return {PlayerUpdatePacket(player)};
    }
    case 16:
        std::erase_if(parts, [](const std::array<int32_t, 4>& c) { return c[3] > 6; });
        ++design.revision;
        return {DesignDataPacket(design, false)};
    case 2:
    case 3:
    case 14:
    case 26:
        return {DesignDataPacket(design, false)};
    case 4:
        // The house stays set so that a later close (12) passes the first check; the close zeroes
        // it, and then every command is ignored.
        design.active = false;
        return {HouseCustomizationPacket(design.house, 5)};
    case 12:
        design.active = false;
        design.house = 0;
        player.x = static_cast<uint16_t>(fixtures::kDemoFoundationX);
        player.y = static_cast<uint16_t>(fixtures::kDemoFoundationY + 7);
        player.z = static_cast<int8_t>(fixtures::kDemoFoundationZ);
        return {PlayerUpdatePacket(player)};
    default:
        return {};
    }
    ++design.revision;
    return {Revision(design)};
}

} // namespace peer
