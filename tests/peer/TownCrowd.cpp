#include "peer/TownCrowd.h"

#include "fixtures/AnimWriters.h"
#include "fixtures/FixedScatter.h"
#include "fixtures/TerrainWriters.h"

#include <iterator>

namespace peer {
namespace {

// Steps out along the beat before turning back.
constexpr int32_t kBeatLength = 4;

// The direction a step of (dx, dy) faces: 0 north, clockwise to 7 north-west.
uint8_t Facing(int32_t dx, int32_t dy)
{
    static constexpr uint8_t kFacing[3][3] = {{7, 6, 5}, {0, 0, 4}, {1, 2, 3}};
    return kFacing[dx + 1][dy + 1];
}

// Townsfolk have names of their own, numbered past the first few; beasts are named by kind.
std::string NameOf(uint16_t body, int32_t index)
{
    if (body == fixtures::kDemoAnimalBody)
        return "a horse";
    if (body == fixtures::kDemoMonsterBody)
        return "an ogre";
    static constexpr const char* kGiven[] = {"Brom", "Edda", "Halvar", "Ilse", "Joren", "Kesta", "Lorn", "Maud"};
    constexpr int32_t kCount = static_cast<int32_t>(std::size(kGiven));
    std::string name = kGiven[index % kCount];
    if (index >= kCount)
        name += " " + std::to_string(index / kCount + 1);
    return name;
}

} // namespace

TownCrowd::TownCrowd(int32_t count, int32_t centerX, int32_t centerY)
{
    // A fixed scatter: the same town for the same count, every run.
    fixtures::FixedScatter scatter;
    auto next = [&scatter](int32_t n) { return scatter.Next(n); };
    // A beat leaves its start by up to kBeatLength steps, so starts keep that far inside the reach.
    const int32_t span = kReach - kBeatLength;
    static constexpr int8_t kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    // No beat crosses the lake: people and animals walk on land.
    auto wet = [](int32_t x, int32_t y, const int8_t* step) {
        for (int32_t taken = 0; taken <= kBeatLength; ++taken)
            if (fixtures::DemoWorldIsWater(x + step[0] * taken, y + step[1] * taken))
                return true;
        return false;
    };
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = 0, y = 0;
        const int8_t* step = nullptr;
        do {
            x = centerX - span + next(2 * span + 1);
            y = centerY - span + next(2 * span + 1);
            step = kSteps[next(4)];
        } while ((x == centerX && y == centerY) || wet(x, y, step)); // the player's own tile stays free
        Beat beat{step[0], step[1], 0};
        MobileState m;
        m.serial = 0x00020000u + static_cast<uint32_t>(i);
        m.body = static_cast<uint16_t>(i % 3 == 1 ? fixtures::kDemoAnimalBody
                                                  : i % 3 == 2 ? fixtures::kDemoMonsterBody : fixtures::kDemoHumanBody);
        m.x = static_cast<uint16_t>(x);
        m.y = static_cast<uint16_t>(y);
        m.z = static_cast<int8_t>(fixtures::DemoWorldAltitude(x, y));
        m.direction = Facing(beat.dx, beat.dy);
        m.hue = static_cast<uint16_t>(0x83EA + i % 20);
        m.notoriety = 1;
        std::vector<Equipment> clothes;
        if (m.body == fixtures::kDemoHumanBody) {
            const uint32_t item = 0x40020000u + static_cast<uint32_t>(i) * 2;
            clothes = {{item, static_cast<uint16_t>(fixtures::kDemoTunicItem), 5, static_cast<uint16_t>(2 + i % 40)},
                       {item + 1, static_cast<uint16_t>(fixtures::kDemoHatItem), 6, 0}};
        }
        m_mobiles.push_back(m);
        m_names.push_back(NameOf(m.body, i));
        m_equipment.push_back(std::move(clothes));
        m_beats.push_back(beat);
    }
}

std::vector<Bytes> TownCrowd::Arrive() const
{
    std::vector<Bytes> packets;
    for (size_t i = 0; i < m_mobiles.size(); ++i)
        packets.push_back(MobileIncomingPacket(m_mobiles[i], m_equipment[i]));
    return packets;
}

std::vector<Bytes> TownCrowd::Step()
{
    std::vector<Bytes> packets;
    for (size_t i = 0; i < m_mobiles.size(); ++i) {
        MobileState& m = m_mobiles[i];
        Beat& beat = m_beats[i];
        // Out along the beat, then back the same way; a mobile turns in place before walking back.
        const bool out = beat.taken < kBeatLength;
        const int32_t dx = out ? beat.dx : -beat.dx, dy = out ? beat.dy : -beat.dy;
        const uint8_t facing = Facing(dx, dy);
        if (m.direction != facing) {
            m.direction = facing;
        } else {
            m.x = static_cast<uint16_t>(m.x + dx);
            m.y = static_cast<uint16_t>(m.y + dy);
            m.z = static_cast<int8_t>(fixtures::DemoWorldAltitude(m.x, m.y));
            beat.taken = (beat.taken + 1) % (2 * kBeatLength);
        }
        packets.push_back(MobileMovingPacket(m));
    }
    return packets;
}

} // namespace peer
