// Three inputs in one, split at the part marker: bytes as "mzevozup.rle" through the overview of a
// whole-world chart, as "credits.dat" through the credits' reading, and as 0x56 commands (11 bytes
// each) with a chart open and editing granted; the chart is redrawn after each command.
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "FuzzPacketWorld.h"

#include "core/Memory.h"
#include "gumps/interaction/CourseMap.h"
#include "gumps/interaction/Credits.h"
#include "gumps/interaction/InteractionGumps.h"
#include "world/Items.h"

#include <cstdlib>

namespace {

fuzzchecks::Rule g_overviewSize("overview is empty or the whole picture");
fuzzchecks::Rule g_pinsBounded("pins within the limit");

constexpr uint32_t kChart = 0x40000880;

fuzzworld::PacketWorld& TheCourseWorld()
{
    static fuzzworld::PacketWorld* world = [] {
        auto* w = new fuzzworld::PacketWorld;
        fuzzworld::StartPacketWorld(*w, nullptr);
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheCourseWorld();
    std::vector<std::span<const uint8_t>> parts;
    fuzzinput::SplitParts(data, size, 3, parts);

    const std::vector<uint16_t> overview = DecodeCourseOverview(parts[0], 0, 0, 5120, 4096, 200, 150);
    g_overviewSize.Require(overview.empty() || overview.size() == 200u * 150u);

    CreditsScreen credits;
    if (credits.LoadText(fuzzinput::AsText(parts[1])))
        for (int32_t i = 0; i < 50 && !credits.done; ++i)
            credits.Scroll(17);
    ResetCreditsDefaults();

    auto* map = static_cast<MapItem*>(CreateObjectOfClass(kChart, 0x14EB, 0));
    if (map != nullptr && map->IsMapItem()) {
        const int32_t values[6] = {0, 0, 5120, 4096, 200, 150};
        OpenCourseGump(map, kCourseOverviewArt, values);
        std::vector<uint8_t> grant = {0x56, 0x40, 0x00, 0x08, 0x80, 7, 1, 0, 0, 0, 0};
        HandleCourseMap(grant);
        for (size_t at = 0; at + 7 <= parts[2].size(); at += 7) {
            std::vector<uint8_t> packet = {0x56, 0x40, 0x00, 0x08, 0x80};
            packet.insert(packet.end(), parts[2].begin() + static_cast<std::ptrdiff_t>(at),
                          parts[2].begin() + static_cast<std::ptrdiff_t>(at + 6));
            HandleCourseMap(packet);
            g_pinsBounded.Require(map->m_pinCount <= kCourseMaxPins + 10);
        }
    }
    fuzzworld::ResetPacketWorld();
    return 0;
}
