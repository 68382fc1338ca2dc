// A realistic mix of world packets as a game server sends them (items, mobiles, movement, speech,
// sounds), for the benchmarks of the receive side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace peer {

// Packets in wire order (variable lengths big-endian), about plainBytes bytes in all, the same
// for the same seed.
std::vector<std::vector<uint8_t>> MakeWorldPacketMix(size_t plainBytes, uint32_t seed);

// A crowd arriving and leaving around (centerX, centerY), within the update range of a player
// there: mobiles come with their clothes under serials never used before, walk, speak and leave
// (0x1D), items are dropped and taken away, about `crowd` mobiles and as many items are about at
// a time. Every object still about at the end leaves, so the mix may be sent again and creates
// and deletes the same objects again.
std::vector<std::vector<uint8_t>> MakeCrowdPacketMix(size_t plainBytes, uint32_t seed, uint16_t centerX,
                                                     uint16_t centerY, size_t crowd = 150);

} // namespace peer
