// A busy town around the demo spot: a crowd of mobiles that arrives at once and then walks, each
// along a short beat of its own, a step at a time, for measuring the client among many walkers.
#pragma once

#include "peer/WorldScript.h"

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

class TownCrowd {
public:
    // Mobiles walk a step this often, as a walking mobile does.
    static constexpr int32_t kStepMilliseconds = 400;
    // Every mobile keeps within this many tiles of the centre, so the whole crowd stays in view.
    static constexpr int32_t kReach = 8;

    TownCrowd(int32_t count, int32_t centerX, int32_t centerY);

    // The crowd's arrival: each mobile with its clothes (0x78).
    std::vector<Bytes> Arrive() const;
    // Every mobile a step further along its beat (0x77).
    std::vector<Bytes> Step();

    const std::vector<MobileState>& Mobiles() const { return m_mobiles; }
    // Each mobile's name, in the order of Mobiles(), for the shard to answer name requests with.
    const std::vector<std::string>& Names() const { return m_names; }

private:
    struct Beat {
        int8_t dx = 0, dy = 0; // one step
        int32_t taken = 0;     // steps out; the way back follows
    };

    std::vector<MobileState> m_mobiles;
    std::vector<std::string> m_names;
    std::vector<std::vector<Equipment>> m_equipment;
    std::vector<Beat> m_beats;
};

} // namespace peer
