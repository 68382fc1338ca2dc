#include "graphics/KeptArt.h"
#include "graphics/KeptArtBytes.h"

#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"

#include <algorithm>
#include <cstring>

namespace {

// A server's window composes a frame or a tiling for each of its backgrounds, at the sizes its
// layout names, as well as its views' frames: with a dozen kept, the pictures of one window pushed
// out those of the next and every one was composed again for every window opened.
constexpr size_t kKept = 32;
// And the pixels they keep together: a server names the sizes of its windows' frames (up to 4096
// x 4096, 32 MB a picture), and 32 of those were a gigabyte held for the rest of the run. Past the
// bound the least recently asked go, but never the two asked last: a picture is used at once, and
// one may be asked for while another is being composed.
constexpr size_t kKeptPixelBytes = size_t{24} << 20;
constexpr uint64_t kSparedAsks = 2;

struct KeptSlot {
    KeptArt art;
    uint64_t lastAsked = 0;
};

// What a picture pushed out of its slot was made as, with its making: a picture made again later
// as the same key from the same records at the same size is the same picture and takes its old
// making back, so copies taken of it (an HTML view's frame laid on a kept picture) stay current.
// A server's window asks for dozens of pieces of art, and each pushed the frames out and made
// every copy of them stale. The key's and records' memory moves here from the slot.
struct RetiredMaking {
    std::vector<int32_t> key;
    bool is565 = false;
    std::vector<std::vector<uint8_t>> records;
    int32_t width = 0, height = 0;
    uint64_t made = 0;
};

constexpr size_t kRetired = 32;

RetiredMaking* RetiredMakings()
{
    static auto* retired = new RetiredMaking[kRetired];
    return retired;
}

std::span<const uint8_t> RecordOf(int32_t art)
{
    GumpArtRecord record;
    if (!FindGumpArt(art, record))
        return {};
    return {record.bytes, record.size};
}

} // namespace

namespace {

// The picture for key made from the records given (the art's bytes as they are now).
KeptSlot* Slots()
{
    static auto* slots = new KeptSlot[kKept];
    return slots;
}
uint64_t g_asked = 0;

// Drops the pictures of the least recently asked until the rest fit the bound.
void KeepWithinBound()
{
    KeptSlot* slots = Slots();
    for (;;) {
        size_t bytes = 0;
        KeptSlot* oldest = nullptr;
        for (size_t i = 0; i < kKept; ++i) {
            bytes += slots[i].art.pixels.capacity() * sizeof(uint16_t);
            if (slots[i].art.pixels.capacity() != 0 && slots[i].lastAsked + kSparedAsks <= g_asked &&
                (oldest == nullptr || slots[i].lastAsked < oldest->lastAsked))
                oldest = &slots[i];
        }
        if (bytes <= kKeptPixelBytes || oldest == nullptr)
            return;
        // Forgotten whole, key and all: asked again, it is made again.
        oldest->art = {};
        oldest->lastAsked = 0;
    }
}

const KeptArt& KeptArtFrom(std::span<const int32_t> key, std::span<const std::span<const uint8_t>> records, int32_t width,
                           int32_t height, const std::function<void(uint16_t* pixels)>& compose)
{
    KeptSlot* slots = Slots();
    uint64_t& asked = g_asked;
    KeptSlot* slot = std::find_if(slots, slots + kKept, [key](const KeptSlot& s) {
        return std::equal(key.begin(), key.end(), s.art.key.begin(), s.art.key.end());
    });
    if (slot == slots + kKept)
        slot = std::min_element(slots, slots + kKept,
                                [](const KeptSlot& a, const KeptSlot& b) { return a.lastAsked < b.lastAsked; });
    slot->lastAsked = ++asked;
    KeptArt& kept = slot->art;
    const bool is565 = IsUse565();
    auto sameRecords = [&] {
        if (kept.records.size() != records.size())
            return false;
        for (size_t i = 0; i < records.size(); ++i)
            if (!std::equal(records[i].begin(), records[i].end(), kept.records[i].begin(), kept.records[i].end()))
                return false;
        return true;
    };
    if (std::equal(key.begin(), key.end(), kept.key.begin(), kept.key.end()) && kept.is565 == is565 &&
        kept.width == width && kept.height == height && sameRecords())
        return kept;
    RetiredMaking* retired = RetiredMakings();
    static size_t nextRetired = 0;
    if (kept.made != 0 && !std::equal(key.begin(), key.end(), kept.key.begin(), kept.key.end())) {
        RetiredMaking& out = retired[nextRetired++ % kRetired];
        out = {std::move(kept.key), kept.is565, std::move(kept.records), kept.width, kept.height, kept.made};
        kept.key.clear();
        kept.records.clear();
    }
    kept.key.assign(key.begin(), key.end());
    kept.is565 = is565;
    kept.records.clear();
    for (const std::span<const uint8_t> record : records)
        kept.records.emplace_back(record.begin(), record.end());
    kept.width = width;
    kept.height = height;
    kept.pixels.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
    if (!kept.pixels.empty())
        compose(kept.pixels.data());
    kept.opaque = !kept.pixels.empty() && std::find(kept.pixels.begin(), kept.pixels.end(), uint16_t{0}) == kept.pixels.end();
    RetiredMaking* same = std::find_if(retired, retired + kRetired, [&](const RetiredMaking& r) {
        return r.made != 0 && r.key == kept.key && r.is565 == is565 && r.width == width && r.height == height &&
               r.records == kept.records;
    });
    static uint64_t makings = 0;
    if (same != retired + kRetired) {
        kept.made = same->made;
        same->made = 0;
    } else {
        kept.made = ++makings;
    }
    KeepWithinBound();
    return kept;
}

} // namespace

size_t KeptArtPixelBytes()
{
    size_t bytes = 0;
    for (size_t i = 0; i < kKept; ++i)
        bytes += Slots()[i].art.pixels.capacity() * sizeof(uint16_t);
    return bytes;
}

const KeptArt& KeptComposedArt(std::span<const int32_t> key, std::span<const int32_t> arts, int32_t width,
                               int32_t height, const std::function<void(uint16_t* pixels)>& compose)
{
    // The records of a few pieces are listed on the stack: every lay of a kept picture asks for
    // them to check it, and a list made on the heap each time was an allocation per window part.
    std::span<const uint8_t> few[16];
    std::vector<std::span<const uint8_t>> many;
    std::span<std::span<const uint8_t>> records(few, std::min(arts.size(), std::size(few)));
    if (arts.size() > std::size(few)) {
        many.resize(arts.size());
        records = many;
    }
    for (size_t i = 0; i < arts.size(); ++i)
        records[i] = RecordOf(arts[i]);
    return KeptArtFrom(key, records, width, height, compose);
}

namespace {

// The decoding of art, whose record (when found) the caller looked up: once, for its size and to
// check the kept picture against, since fields and edges ask for their art at every redraw.
const KeptArt& DecodedArtOf(int32_t art, const GumpArtRecord& record, bool found)
{
    const int32_t w = std::max(1, record.width), h = std::max(1, record.height);
    const int32_t key[] = {art};
    const std::span<const uint8_t> records[] = {found ? std::span<const uint8_t>(record.bytes, record.size)
                                                      : std::span<const uint8_t>()};
    return KeptArtFrom(key, records, w, h,
                       [art, w, h](uint16_t* pixels) { DrawGump(SpanCopyOpaque, art, 0, 0, pixels, w, h); });
}

} // namespace

const KeptArt& KeptDecodedArt(int32_t art)
{
    GumpArtRecord record;
    const bool found = FindGumpArt(art, record);
    return DecodedArtOf(art, record, found);
}

const KeptArt& LayKeptDecodedArt(int32_t art, uint16_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    const KeptArt& decoded = KeptDecodedArt(art);
    if (pixels == nullptr)
        return decoded;
    const int32_t w = std::min({decoded.width, width, pitch}), h = std::min(decoded.height, height);
    // Rows that follow each other in both pictures go as one block: a picker's background is a
    // hundred and sixty rows, each a copy of its own.
    if (w == decoded.width && w == pitch && h > 0) {
        std::memcpy(pixels, decoded.pixels.data(), sizeof(uint16_t) * static_cast<size_t>(w) * static_cast<size_t>(h));
        return decoded;
    }
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * pitch, decoded.pixels.data() + static_cast<size_t>(row) * decoded.width,
                    sizeof(uint16_t) * static_cast<size_t>(std::max(w, 0)));
    return decoded;
}

void LayKeptDecodedArtAt(int32_t art, uint16_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y,
                         const ScreenRect* clip)
{
    GumpArtRecord record;
    if (pixels == nullptr || !FindGumpArt(art, record))
        return;
    const KeptArt& decoded = DecodedArtOf(art, record, true);
    // The bounds DrawGump cuts the art to, in 64 bits as it takes them.
    int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + decoded.width, pitch);
    int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t{y} + decoded.height, height);
    if (clip != nullptr) {
        x0 = std::max<int64_t>(x0, clip->left);
        x1 = std::min<int64_t>(x1, clip->right);
        y0 = std::max<int64_t>(y0, clip->top);
        y1 = std::min<int64_t>(y1, clip->bottom);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    const auto count = static_cast<size_t>(x1 - x0);
    for (int64_t row = y0; row < y1; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * static_cast<size_t>(pitch) + static_cast<size_t>(x0),
                    decoded.pixels.data() + static_cast<size_t>(row - y) * static_cast<size_t>(decoded.width) +
                        static_cast<size_t>(x0 - x),
                    count * sizeof(uint16_t));
}
