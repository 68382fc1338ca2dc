// The demo shard's copy of the foundation's design and its answers to the design commands
// (0xD7) and to the client's request for a design (0xBF 0x1E): placements and erasures change the
// copy and announce a new revision (0xBF 0x1D), a floor choice moves the player, backup, restore,
// synch, clear and revert send the design again, commit ends design mode (0xBF 0x20 kind 5) and
// closing puts the player outside. Every command is printed.
#pragma once

#include "peer/WorldScript.h"

#include <array>
#include <cstdint>
#include <vector>

namespace peer {

struct DemoDesign {
    uint32_t house = 0;
    uint32_t revision = 0;
    bool active = false;
    // graphic, x, y, z relative to the house item
    std::vector<std::array<int32_t, 4>> components;
};

// 0xD8 format 0 of the copy.
Bytes DesignDataPacket(const DemoDesign& design, bool acknowledge);
// The answers to a 0xD7 while the design is active (the player may be moved); none otherwise.
std::vector<Bytes> AnswerDesignCommand(DemoDesign& design, MobileState& player, const std::vector<uint8_t>& packet);

} // namespace peer
