#include "graphics/AnimationFrames.h"

#include "core/LittleEndian.h"
#include "core/MulFiles.h"
#include "core/ProgramState.h"
#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kFrameCountAt = kAnimPaletteBytes;
constexpr size_t kFrameTableAt = kAnimPaletteBytes + 4;
constexpr size_t kFrameHeaderSize = 8;
// A table entry with this bit asks the destination to be darkened (level in the low bits)
// instead of written: palette colours are 15-bit, so the bit is free.
constexpr uint16_t kDarkenMark = 0x8000;

// The clip rectangle and the blit target's bounds together.
struct Bounds {
    int32_t left, top, right, bottom;
};

Bounds TargetBounds(const ScreenRect& clip)
{
    return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, CurrentBlitTarget.width),
            std::min(clip.bottom, CurrentBlitTarget.height)};
}

uint16_t Darken555(uint16_t d, int32_t level)
{
    const uint8_t* shade = ShadeTable[level];
    return static_cast<uint16_t>(shade[(d >> 10) & 31] << 10 | shade[(d >> 5) & 31] << 5 | shade[d & 31]);
}

// Pixels first..last - 1 of a run of n palette indices, through the frame's colour table, into
// the row `line` from column `start` on (mirrored: the run read from its end). Pixel work: which colours darken the
// destination steers nothing, and the fuzz build leaves it without coverage tracing.
void DrawAnimRunPixels(uint16_t* line, int32_t start, const uint8_t* indices, int32_t n, int32_t first, int32_t last,
                       const uint16_t* table, bool mirrored, bool darkens, bool use565)
{
    if (!darkens) {
        // Most frames darken nothing: one look-up a pixel, the direction chosen once per run.
        uint16_t* out = line + start;
        if (mirrored) {
            const uint8_t* from = indices + n - 1;
            for (int32_t i = first; i < last; ++i)
                out[i] = table[from[-i]];
        } else {
            for (int32_t i = first; i < last; ++i)
                out[i] = table[indices[i]];
        }
        return;
    }
    for (int32_t i = first; i < last; ++i) {
        uint16_t v = table[indices[mirrored ? n - 1 - i : i]];
        uint16_t& d = line[start + i];
        if (v & kDarkenMark) {
            int32_t level = v & 31;
            d = use565 ? Convert555To565(Darken555(Convert565To555(d), level)) : Darken555(d, level);
        } else {
            d = v;
        }
    }
}

// Columns first..last - 1 of the row `line` halved toward black through `mask`: a run of a frame's
// shadow. Pixel work, left without coverage tracing in the fuzz build as the runs above.
void DrawShadowRunPixels(uint16_t* line, int32_t first, int32_t last, uint16_t mask)
{
    for (int32_t c = first; c < last; ++c)
        line[c] = static_cast<uint16_t>((line[c] >> 1) & mask);
}

// Where the rows of recently drawn frames begin in their runs. A draw clipped below a frame's top
// (a sliver of a mobile in a dirty piece, a slice of it in a cell) walked every run above the
// clip, each time the frame was drawn; with the rows found once it starts at its first row.
// Frames are read-only while their file is mapped: a slot is known by the runs' address and size,
// and the run it points at is checked before it is used.
class FrameRows {
public:
    // The byte offset of the first run on or below row `first` (`row` gives the row a run's y
    // offset draws on, never decreasing as the offset grows); 0, a walk of every run as before,
    // when the frame's runs do not go down in order or the slot no longer matches them.
    template <typename Row>
    size_t FirstRunFrom(const AnimFrame& frame, int32_t first, Row&& row)
    {
        Slot& slot = m_slots[(reinterpret_cast<uintptr_t>(frame.runs) >> 4) % kSlots];
        if (slot.runs != frame.runs || slot.size != frame.runsSize)
            Fill(slot, frame);
        if (!slot.ordered || slot.starts.empty())
            return 0;
        // The first row start whose row reaches `first`; rows only grow along the list.
        auto it = std::partition_point(slot.starts.begin(), slot.starts.end(),
                                       [&](const Start& s) { return row(s.yOffset) < first; });
        if (it == slot.starts.begin() || it == slot.starts.end())
            return 0;
        // The run there must still be the one the slot was made from.
        AnimRunReader check(frame, it->offset);
        int32_t dx = 0, dy = 0, n = 0;
        const uint8_t* indices = nullptr;
        if (!check.Next(dx, dy, n, indices) || dy != it->yOffset)
            return 0;
        return it->offset;
    }

private:
    static constexpr size_t kSlots = 256;
    struct Start {
        int32_t yOffset;
        uint32_t offset;
    };
    struct Slot {
        const uint8_t* runs = nullptr;
        size_t size = 0;
        bool ordered = false;
        std::vector<Start> starts;
    };

    static void Fill(Slot& slot, const AnimFrame& frame)
    {
        slot.runs = frame.runs;
        slot.size = frame.runsSize;
        slot.ordered = true;
        slot.starts.clear();
        AnimRunReader runs(frame);
        int32_t dx = 0, dy = 0, n = 0;
        const uint8_t* indices = nullptr;
        size_t offset = 0;
        while (runs.Next(dx, dy, n, indices)) {
            if (slot.starts.empty() || dy != slot.starts.back().yOffset) {
                if (!slot.starts.empty() && dy < slot.starts.back().yOffset)
                    slot.ordered = false;
                slot.starts.push_back({dy, static_cast<uint32_t>(offset)});
            }
            offset += 4 + static_cast<size_t>(n);
        }
    }

    Slot m_slots[kSlots];
};

FrameRows& RowsOfFrames()
{
    static FrameRows rows;
    return rows;
}

// The offset a draw whose clip begins at row `top` starts reading runs from: 0 unless the clip
// cuts into the frame from above.
template <typename Row>
size_t SkipAbove(const AnimFrame& frame, int32_t top, Row&& row)
{
    AnimRunReader first(frame);
    int32_t dx = 0, dy = 0, n = 0;
    const uint8_t* indices = nullptr;
    if (!first.Next(dx, dy, n, indices) || row(dy) >= top)
        return 0;
    return RowsOfFrames().FirstRunFrom(frame, top, row);
}

// The per-index colours (or darkening marks) of a frame in one hue word.
// The colours of the hue a hue word names (32 of them), or null when it names none.
const uint16_t* HueRow(uint16_t hue)
{
    int32_t number = hue & 0x3FFF;
    // Hue words come from the server: a number past the table draws unhued.
    return number != 0 && IsValidHueNumber(number - 1) ? GetHueColors(number - 1) : nullptr;
}

void BuildColorTable(const AnimEntry& entry, uint16_t hue, bool use565, uint16_t table[256])
{
    const uint16_t* row = HueRow(hue);
    bool partial = (hue & 0x8000) != 0, darken = (hue & 0x4000) != 0;
    for (int32_t i = 0; i < 256; ++i) {
        uint16_t c = AnimPaletteColor(entry, static_cast<uint8_t>(i));
        bool grey = (c & 0x3FF) == (c >> 5);
        uint16_t out = c;
        if (row != nullptr) {
            if (darken && (!partial || grey)) {
                table[i] = static_cast<uint16_t>(kDarkenMark | std::max(0, 23 - (c >> 10)));
                continue;
            }
            if (!darken && (!partial || grey))
                out = row[(c >> kRedShift) & 31];
        }
        if (out == 0)
            out = 1; // a computed black stays visible
        table[i] = use565 ? Convert555To565(out) : out;
    }
}

// The colour tables of recently drawn frames. A table is a pass over the entry's 256 palette
// colours, and a mobile drawn into several dirty pieces or cell slices made every layer's table
// each time. A slot keeps the palette and the hue's colours it was made from and serves only while
// both still match, compared whole, so a reloaded file or hue table makes it again. A town's crowd
// wears hundreds of entry and hue pairs in one repaint: the slots are grouped in sets of four
// ways, so pairs whose keys fall together take turns in a set instead of remaking each other's
// table on every draw.
class ColourTables {
public:
    // darkens: whether some colour of the table darkens the destination instead.
    const uint16_t* Get(const AnimEntry& entry, uint16_t hue, bool use565, bool& darkens)
    {
        const uint16_t* row = HueRow(hue);
        const uintptr_t key = (reinterpret_cast<uintptr_t>(entry.bytes) >> 4) ^ (uintptr_t{hue} * 0x9E3779B1u);
        Set& set = m_sets[(key ^ (key >> 11)) % kSets];
        const bool hued = row != nullptr;
        auto matches = [&](const Slot& s) {
            return s.made && s.bytes == entry.bytes && s.hue == hue && s.use565 == use565 && s.hued == hued;
        };
        // The way last made for this entry and hue, else the set's oldest.
        Slot* slot = nullptr;
        for (Slot& way : set.ways)
            if (matches(way)) {
                slot = &way;
                break;
            }
        if (slot == nullptr) {
            slot = &set.ways[set.next];
            set.next = static_cast<uint8_t>((set.next + 1) % kWays);
        }
        Slot& s = *slot;
        const bool same = matches(s) && std::memcmp(s.palette, entry.bytes, kAnimPaletteBytes) == 0 &&
                          (row == nullptr || std::memcmp(s.hueColours, row, sizeof s.hueColours) == 0);
        if (!same) {
            std::memcpy(s.palette, entry.bytes, kAnimPaletteBytes);
            if (row != nullptr)
                std::memcpy(s.hueColours, row, sizeof s.hueColours);
            s.bytes = entry.bytes;
            s.hue = hue;
            s.use565 = use565;
            s.hued = hued;
            s.made = true;
            BuildColorTable(entry, hue, use565, s.table);
            s.darkens = std::any_of(std::begin(s.table), std::end(s.table), [](uint16_t v) { return (v & kDarkenMark) != 0; });
        }
        darkens = s.darkens;
        return s.table;
    }

private:
    static constexpr size_t kSets = 256, kWays = 4;
    struct Slot {
        bool made = false, use565 = false, hued = false, darkens = false;
        uint16_t hue = 0;
        const uint8_t* bytes = nullptr;
        uint8_t palette[kAnimPaletteBytes]{};
        uint16_t hueColours[32]{};
        uint16_t table[256]{};
    };
    struct Set {
        Slot ways[kWays];
        uint8_t next = 0;
    };
    Set m_sets[kSets];
};

ColourTables& RecentColourTables()
{
    // Zeros made by the compiler: a set's pages are touched only once a draw comes to it.
    static constinit ColourTables tables;
    return tables;
}

} // namespace

bool ParseAnimEntry(const uint8_t* bytes, size_t size, AnimEntry& out)
{
    out = AnimEntry{};
    if (bytes == nullptr || size < kFrameTableAt)
        return false;
    out.bytes = bytes;
    out.size = size;
    out.storedFrameCount = ReadLe32(bytes + kFrameCountAt);
    out.frameCount = static_cast<uint32_t>(std::min<size_t>(out.storedFrameCount, (size - kFrameTableAt) / 4));
    return true;
}

bool ReadAnimEntry(int32_t set, int32_t index, AnimEntry& out)
{
    out = AnimEntry{};
    if (index < 0)
        return false;
    SelectAnimSet(set);
    int32_t length = 0;
    const uint8_t* bytes = GetMulEntry(kMulAnimIdx, kMulAnim, index, &length, nullptr);
    SelectAnimSet(0); // a selection the lookup did not take must not reach the next one
    return length > 0 && ParseAnimEntry(bytes, static_cast<size_t>(length), out);
}

bool GetAnimFrame(const AnimEntry& entry, int32_t frame, AnimFrame& out)
{
    out = AnimFrame{};
    if (entry.bytes == nullptr || frame < 0 || static_cast<uint32_t>(frame) >= entry.frameCount)
        return false;
    uint32_t offset = ReadLe32(entry.bytes + kFrameTableAt + 4 * static_cast<size_t>(frame));
    if (offset == 0)
        return false;
    size_t at = kAnimPaletteBytes + static_cast<size_t>(offset);
    if (at > entry.size || entry.size - at < kFrameHeaderSize)
        return false;
    const uint8_t* p = entry.bytes + at;
    out.centerX = static_cast<int16_t>(ReadLe16(p));
    out.centerY = static_cast<int16_t>(ReadLe16(p + 2));
    out.width = ReadLe16(p + 4);
    out.height = ReadLe16(p + 6);
    out.runs = p + kFrameHeaderSize;
    out.runsSize = entry.size - at - kFrameHeaderSize;
    return true;
}

namespace {

// Frame sizes by set, entry and frame, a slot each, known by their full key and the table's
// generation when they were read.
class FrameSizes {
public:
    AnimFrameSize& Find(int32_t set, int32_t index, int32_t frame, bool& found)
    {
        const uint32_t generation = GetMulTableGeneration();
        const uint32_t hash = (static_cast<uint32_t>(index) * 0x9E3779B1u) ^ (static_cast<uint32_t>(frame) * 0x85EBCA77u) ^
                              static_cast<uint32_t>(set);
        Slot& slot = m_slots[(hash >> 16) % kSlots];
        found = slot.generation == generation && slot.index == index && slot.frame == frame && slot.set == set;
        if (!found) {
            slot.generation = generation;
            slot.set = set;
            slot.index = index;
            slot.frame = frame;
        }
        return slot.size;
    }

private:
    static constexpr size_t kSlots = 1024;
    struct Slot {
        uint32_t generation = 0;
        int32_t set = -1;
        int32_t index = -1;
        int32_t frame = -1;
        AnimFrameSize size;
    };
    Slot m_slots[kSlots];
};

FrameSizes& SizesOfFrames()
{
    static FrameSizes sizes;
    return sizes;
}

void ReadAnimFrameSize(int32_t set, int32_t index, int32_t frame, AnimFrameSize& out)
{
    out = AnimFrameSize{};
    AnimEntry entry;
    if (!ReadAnimEntry(set, index, entry))
        return;
    out.entryFound = true;
    out.storedFrameCount = entry.storedFrameCount;
    if (GetAnimFrame(entry, frame, out.frame)) {
        out.frameFound = true;
        out.frame.runs = nullptr;
        out.frame.runsSize = 0;
    }
}

} // namespace

const AnimFrameSize& LookUpAnimFrameSize(int32_t set, int32_t index, int32_t frame)
{
    // As ReadAnimEntry: no entry below 0, the set clamped, nothing read once the program ends.
    if (index < 0 || IsProgramEnding()) {
        static AnimFrameSize unkept;
        ReadAnimFrameSize(set, index, frame, unkept);
        return unkept;
    }
    set = std::clamp(set, 0, 3);
    bool found = false;
    AnimFrameSize& kept = SizesOfFrames().Find(set, index, frame, found);
    if (!found)
        ReadAnimFrameSize(set, index, frame, kept);
    return kept;
}

uint16_t AnimPaletteColor(const AnimEntry& entry, uint8_t index)
{
    return static_cast<uint16_t>(ReadLe16(entry.bytes + 2 * size_t{index}) & 0x7FFF);
}

ScreenRect AnimFrameRect(const AnimFrame& frame, bool mirrored, int32_t x, int32_t y)
{
    ScreenRect r{};
    r.left = x - (mirrored ? frame.width - frame.centerX : frame.centerX) - 1;
    r.right = r.left + frame.width;
    r.top = y - frame.centerY - frame.height - 1;
    r.bottom = y - frame.centerY - 1;
    if (frame.centerY >= 0)
        r.bottom = y;
    return r;
}

void DrawAnimFrame(bool mirrored, uint16_t hue, int32_t x, int32_t y, const ScreenRect& clip, const AnimEntry& entry,
                   const AnimFrame& frame)
{
    if (CurrentBlitTarget.pixels == nullptr || entry.bytes == nullptr || frame.runs == nullptr)
        return;
    Bounds b = TargetBounds(clip);
    if (b.left >= b.right || b.top >= b.bottom)
        return;
    bool use565 = IsUse565();
    // The colours are made when the first run inside the clip comes: a draw clipped to a sliver
    // that only touches the frame's rectangle makes none.
    const uint16_t* table = nullptr;
    bool darkens = false;
    AnimRunReader runs(frame, SkipAbove(frame, b.top, [y](int32_t dy) { return y + dy; }));
    int32_t dx, dy, n;
    const uint8_t* indices;
    while (runs.Next(dx, dy, n, indices)) {
        int32_t row = y + dy;
        if (row >= b.bottom)
            break;
        if (row < b.top)
            continue;
        if (table == nullptr)
            table = RecentColourTables().Get(entry, hue, use565, darkens);
        uint16_t* line = CurrentBlitTarget.pixels + int64_t{row} * CurrentBlitTarget.pitch;
        int32_t start = mirrored ? x - dx - n : x + dx;
        int32_t first = std::max(0, b.left - start), last = std::min(n, b.right - start);
        DrawAnimRunPixels(line, start, indices, n, first, last, table, mirrored, darkens, use565);
    }
}

void DrawAnimShadow(bool mirrored, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame)
{
    if (CurrentBlitTarget.pixels == nullptr || frame.runs == nullptr)
        return;
    Bounds b = TargetBounds(clip);
    if (b.left >= b.right || b.top >= b.bottom)
        return;
    uint16_t mask = IsUse565() ? 0x7BEF : kMaskHalfShifted;
    AnimRunReader runs(frame, SkipAbove(frame, b.top, [y](int32_t dy) { return y + dy / 2; }));
    int32_t dx, dy, n;
    const uint8_t* indices;
    while (runs.Next(dx, dy, n, indices)) {
        int32_t row = y + dy / 2;
        // Runs come row by row, as the frame itself draws them: none after this one reaches the clip.
        if (row >= b.bottom)
            break;
        if ((dy & 1) != 0 || row < b.top)
            continue;
        uint16_t* line = CurrentBlitTarget.pixels + int64_t{row} * CurrentBlitTarget.pitch;
        int32_t start = (mirrored ? x - dx - n : x + dx) - dy / 2;
        DrawShadowRunPixels(line, std::max(start, b.left), std::min(start + n, b.right), mask);
    }
}

bool HitTestAnimFrame(int32_t x, int32_t y, bool mirrored, int32_t ax, int32_t ay, const AnimFrame& frame)
{
    AnimRunReader runs(frame);
    int32_t dx, dy, n;
    const uint8_t* indices;
    while (runs.Next(dx, dy, n, indices)) {
        int32_t row = ay + dy;
        if (row > y)
            break;
        if (row != y)
            continue;
        int32_t start = mirrored ? ax - dx - n : ax + dx;
        if (x >= start && x < start + n)
            return true;
    }
    return false;
}
