/*
 * Holds up to eight decoded images in fixed slots and returns a reference to the one asked for. A
 * slot with the right id is reused only if its record bytes, size and colour format still match;
 * otherwise it is decoded again in place. The reference leads into a slot, so later calls may
 * overwrite what it shows.
 */
#include "gumps/interaction/KeptArt.h"

#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"

#include <algorithm>
#include <span>

namespace {

constexpr size_t kKept = 8;

struct KeptSlot {
    KeptArt art;
    uint64_t lastAsked = 0;
};

} // namespace

const KeptArt& KeptDecodedArt(int32_t art)
{
    // Never deleted, so the slots stay usable while statics are destroyed at exit.
    static auto* slots = new KeptSlot[kKept];
    static uint64_t asked = 0;
    KeptSlot* slot = std::find_if(slots, slots + kKept, [art](const KeptSlot& s) { return s.art.art == art; });
    // Unused slots have lastAsked 0 and real requests count from 1, so empty slots are filled
    // before any image is replaced.
    if (slot == slots + kKept)
        slot = std::min_element(slots, slots + kKept,
                                [](const KeptSlot& a, const KeptSlot& b) { return a.lastAsked < b.lastAsked; });
    slot->lastAsked = ++asked;
    KeptArt& kept = slot->art;
    GumpArtRecord record;
    const bool found = FindGumpArt(art, record);
    const std::span<const uint8_t> bytes(found ? record.bytes : nullptr, found ? record.size : 0);
    const bool is565 = IsUse565();
    int32_t w = 0, h = 0;
    GetGumpSize(art, &w, &h);
    w = std::max(1, w);
    h = std::max(1, h);
    if (kept.art == art && kept.is565 == is565 && kept.width == w && kept.height == h &&
        std::equal(bytes.begin(), bytes.end(), kept.record.begin(), kept.record.end()))
        return kept;
    kept.art = art;
    kept.is565 = is565;
    kept.record.assign(bytes.begin(), bytes.end());
    kept.width = w;
    kept.height = h;
    kept.pixels.assign(static_cast<size_t>(w) * h, 0);
    DrawGump(SpanCopyOpaque, art, 0, 0, kept.pixels.data(), w, h);
    return kept;
}
