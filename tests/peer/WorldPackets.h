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

} // namespace peer
