/*
 * Turns frames of animation into one bent picture held in the shared SeatedPose state. FindSeatRow
 * yields the table index that belongs in SeatedPose.seatIndex, and ChooseSeatDirection and
 * SeatTopOffset then read it from there. For each sitter the composite is cleared, the frames are
 * composed bottom layer first, since later pixels overwrite earlier ones, and the result is drawn.
 * Drawing and hit-testing look up source pixels through the same warp rows, so a hit matches what
 * is on screen.
 */
#include "world/SeatedPose.h"

#include "graphics/AnimationFrames.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"

#include <algorithm>
#include <bitset>
#include <vector>

// The zero row stops the scans in FindSeatRow, so it must stay last. Mask bits add up: 5 allows
// directions 0 and 4, 10 allows 2 and 6, and 26 is 10 plus the 0x10 bit.
const SeatRow SeatTable[kSeatRowCount + 1] = {
    {2862, 4, 6, 6, 0},    {2863, 2, 6, 6, 0},    {2894, 2, 0, 0, 0},    {2895, 4, 0, 0, 0},
    {2898, 2, 0, 0, 0},    {2899, 4, 0, 0, 0},    {2902, 2, 4, 4, 0},    {2903, 4, 4, 4, 0},
    {2906, 2, 8, 8, 0},    {2907, 4, 8, 8, 0},    {4632, 4, 4, 4, 0},    {4633, 2, 4, 4, 0},
    {2864, 8, -8, 8, 1},   {2865, 1, 0, 4, 1},    {2896, 1, 0, 0, 1},    {2897, 8, 0, 0, 1},
    {2900, 1, 0, 0, 1},    {2901, 8, 0, 0, 1},    {2904, 8, 0, 8, 1},    {2905, 1, 0, 8, 1},
    {2908, 1, 0, 8, 1},    {2909, 8, 0, 8, 1},    {4634, 1, 0, 8, 3},    {4635, 8, 0, 8, 3},
    {2866, 4, 0, 0, 0},    {2867, 2, 0, 0, 0},    {5415, 2, 0, 0, 0},    {10840, 4, 0, 0, 0},
    {10841, 2, 0, 0, 0},   {10842, 4, 0, 0, 0},   {10843, 4, 10, 10, 0}, {10879, 2, 0, 0, 0},
    {10880, 2, 0, 0, 0},   {1113, 5, 2, 2, 0},    {1114, 10, 2, 2, 0},   {1115, 5, 2, 2, 0},
    {1116, 10, 2, 2, 0},   {2860, 10, 2, 2, 0},   {2861, 5, 2, 2, 0},    {15871, 5, 2, 2, 0},
    {15872, 10, 2, 2, 0},  {2911, 10, 3, 14, 0},  {2912, 10, 3, 14, 0},  {2913, 10, 3, 14, 0},
    {2914, 10, 3, 10, 0},  {2915, 10, 3, 10, 0},  {2916, 10, 3, 10, 0},  {2917, 5, 3, 10, 0},
    {2918, 5, 3, 10, 0},   {2919, 5, 3, 10, 0},   {2920, 5, 3, 10, 0},   {2921, 5, 3, 10, 0},
    {2922, 5, 3, 10, 0},   {2961, 4, 6, 6, 0},    {2962, 4, 6, 6, 0},    {2963, 2, 6, 6, 0},
    {2964, 2, 6, 6, 0},    {7623, 10, 3, 10, 0},  {7624, 10, 3, 10, 0},  {7625, 10, 3, 10, 0},
    {7626, 5, 3, 10, 0},   {7627, 5, 3, 10, 0},   {7628, 5, 3, 10, 0},   {7629, 10, 3, 10, 0},
    {7630, 10, 3, 10, 0},  {7631, 10, 3, 10, 0},  {7632, 5, 3, 10, 0},   {7633, 5, 3, 10, 0},
    {7634, 10, 3, 10, 0},  {4604, 15, 2, 7, 0},   {2602, 15, -4, -4, 0}, {2603, 15, -8, -8, 0},
    {3315, 26, 2, 8, 0},   {3316, 26, 2, 8, 0},   {3318, 21, 2, 8, 0},   {3319, 21, 2, 8, 0},
    {6001, 31, 0, 0, 0},   {6006, 31, 0, 0, 0},   {6009, 31, 0, 0, 0},   {0, 0, 0, 0, 0},
};

SeatedPoseState SeatedPose;

namespace {

// Odd directions hold 0, so the search in ChooseSeatDirection can only stop on an even one.
constexpr int32_t kDirectionBit[8] = {1, 0, 2, 0, 4, 0, 8, 0};

int32_t Clamp(int32_t v, int32_t high) { return std::clamp(v, 0, high); }

// Floor division by a positive divisor.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Four tables of 128 x 64 source indices, by seat direction / 2.
struct WarpTables {
    std::vector<int32_t> entries;
    WarpTables() : entries(size_t{4} * kSeatedRows * kSeatedColumns)
    {
        for (int32_t table = 0; table < 4; ++table)
            for (int32_t r = 0; r < kSeatedRows; ++r)
                for (int32_t c = 0; c < kSeatedColumns; ++c)
                    entries[static_cast<size_t>((table * kSeatedRows + r) * kSeatedColumns + c)] = Source(table, r, c);
    }
    // Maps a destination pixel back to the composite cell it copies. Working backwards gives every
    // destination pixel exactly one source, so the bend leaves no holes.
    static int32_t Source(int32_t table, int32_t r, int32_t c)
    {
        int32_t row = 0, column = c;
        if (table == 0 || table == 3) {
            // Destination row 26 reads source row 0, so the picture sinks by 26 rows and source
            // rows from 102 on are never shown.
            row = r - 26;
            column = table == 0 ? c - 3 : c + 3;
        } else {
            int32_t sign = table == 1 ? -1 : 1;
            if (r < 56) {
                row = r - 12;
            } else if (r < 72) {
                int32_t t = r - 56;
                // The bend spreads over 16 rows: the column shift grows by one every two rows and
                // one source row is skipped every four. For table 1, r = 64 gives t = 8, so source
                // row 54 and column c - 4. The rows below keep the full shift of 8.
                row = r - 12 + FloorDiv(t, 4);
                column = c + sign * FloorDiv(t, 2);
            } else {
                row = r - 8;
                column = c + sign * 8;
            }
        }
        // Rows above the picture all read cell 0, which stays blank on screen as long as no frame
        // paints the composite's top-left pixel.
        if (row < 0)
            return 0;
        return Clamp(row, kSeatedRows - 1) * kSeatedColumns + Clamp(column, kSeatedColumns - 1);
    }
};

const WarpTables& Warp()
{
    static const WarpTables tables;
    return tables;
}

// Built when a seated mobile is first drawn: 128 KB that a run without one never touches.

const int32_t* WarpRow(int32_t seatDirection, int32_t row)
{
    int32_t table = (seatDirection & 7) / 2;
    return Warp().entries.data() + static_cast<size_t>((table * kSeatedRows + row) * kSeatedColumns);
}

} // namespace

int32_t FindSeatRow(int32_t graphic)
{
    // Every mobile placed asks about what lies in its cell, and nearly nothing there seats anyone:
    // a bit per graphic that has a seating row settles those without a walk of the table.
    static const std::bitset<0x10000> seats = [] {
        std::bitset<0x10000> bits;
        for (int32_t i = 0; SeatTable[i].graphic != 0; ++i)
            if (SeatTable[i].mask != 0 && SeatTable[i].graphic >= 0 && SeatTable[i].graphic < 0x10000)
                bits.set(static_cast<size_t>(SeatTable[i].graphic));
        return bits;
    }();
    // The range test must come first, because indexing the bitset outside its size is undefined.
    // Graphic 0 has no bit, as the terminator ends the fill loop.
    if (graphic < 0 || graphic >= 0x10000 || !seats[static_cast<size_t>(graphic)])
        return -1;
    for (int32_t i = 0; SeatTable[i].graphic != 0; ++i)
        if (SeatTable[i].graphic == graphic && SeatTable[i].mask != 0)
            return i;
    return -1;
}

// Tries the nearest turns first, clockwise and counter-clockwise in step order. With d = 3 and
// mask 5, direction 3 has no bit and 4 matches, so the result is 4.
int32_t ChooseSeatDirection(int32_t direction)
{
    int32_t mask = SeatedPose.seatIndex >= 0 && SeatedPose.seatIndex < kSeatRowCount
                       ? SeatTable[SeatedPose.seatIndex].mask
                       : 0;
    int32_t d = direction & 7;
    for (int32_t step : {0, 1, -1, 2, -2, 3, -3}) {
        int32_t candidate = (d + step + 8) & 7;
        if (kDirectionBit[candidate] & mask)
            return candidate;
    }
    // The opposite direction is the one even candidate the loop leaves out: d = 0 with mask 4 ends
    // here and gives 4. A missing seat has mask 0 and also lands here.
    return (d + 4) & 7;
}

// Out-of-range input returns 0, which is also a real cell index, so the result alone cannot tell
// the two apart.
int32_t SeatWarpIndex(int32_t seatDirection, int32_t row, int32_t column)
{
    if (row < 0 || row >= kSeatedRows || column < 0 || column >= kSeatedColumns)
        return 0;
    return WarpRow(seatDirection, row)[column];
}

void ClearSeatedComposite() { std::fill(std::begin(SeatedPose.composite), std::end(SeatedPose.composite), 0); }

// Paints over what the composite already holds and never clears it, so the caller must clear
// between sitters.
void ComposeSeatedFrame(uint16_t hue, const AnimEntry& entry, const AnimFrame& frame)
{
    if (entry.bytes == nullptr || frame.runs == nullptr)
        return;
    const uint16_t* row = nullptr;
    int32_t number = hue & 0x3FFF;
    if (number != 0) {
        int32_t index = number - 1;
        row = GetHueColors(index > kHueCount - 1 ? 0 : index);
    }
    // A partial hue recolours only greys. The test further down compares green and blue with red
    // and green: 0x4210 gives 0x210 on both sides, so it is grey and takes row[16].
    bool partial = (hue & 0x8000) != 0;
    bool mirrored = SeatedPose.mirrored != 0;
    AnimRunReader runs(frame);
    int32_t x, y, n;
    const uint8_t* indices;
    while (runs.Next(x, y, n, indices)) {
        // Stopping here relies on runs arriving in ascending y; a run above the buffer is merely
        // skipped, since later ones may still fall inside.
        if (y > kSeatedRows - kSeatedAnchorRow - 1)
            break;
        if (y < -kSeatedAnchorRow)
            continue;
        uint16_t* line = SeatedPose.composite + (y + kSeatedAnchorRow) * kSeatedColumns;
        // Mirroring flips about the anchor: a run with x = 3 and n = 4 fills columns 35 to 38
        // plainly, or 25 to 28 mirrored, with its indices read from the end.
        int32_t start = mirrored ? kSeatedAnchorColumn - x - n : x + kSeatedAnchorColumn;
        for (int32_t i = 0; i < n; ++i) {
            int32_t column = start + i;
            if (column < 0)
                continue;
            if (column >= kSeatedColumns)
                break;
            uint16_t c = AnimPaletteColor(entry, indices[mirrored ? n - 1 - i : i]);
            // The pose works in 5-5-5 whatever the screen's format, so the hue row is read by the
            // 5-5-5 red intensity for partial and full hues alike.
            if (row != nullptr && (!partial || (c & 0x3FF) == (c >> 5)))
                c = row[(c >> kRedShift) & 31];
            line[column] = c;
        }
    }
}

int32_t SeatTopOffset()
{
    if (SeatedPose.seatIndex < 0 || SeatedPose.seatIndex >= kSeatRowCount)
        return 0;
    const SeatRow& seat = SeatTable[SeatedPose.seatIndex];
    int32_t d = SeatedPose.seatDirection & 7;
    // Graphic 2864 has offsets -8 and 8, and facing 6 it uses the second, 8.
    return d == 0 || d == 6 ? seat.backOffset : seat.sideOffset;
}

void DrawSeatedPose()
{
    // The sum is stored, even when nothing gets drawn, so bufferTop must be set afresh before each
    // draw or the offset accumulates.
    SeatedPose.bufferTop += SeatTopOffset();
    if (CurrentBlitTarget.pixels == nullptr || SeatedPose.clip == nullptr)
        return;
    const ScreenRect& clip = *SeatedPose.clip;
    // Intersecting the clip with the target's size keeps every write inside the pixel buffer, even
    // if the clip reaches beyond it.
    int32_t left = std::max(clip.left, 0), right = std::min(clip.right, CurrentBlitTarget.width);
    int32_t top = std::max(clip.top, 0), bottom = std::min(clip.bottom, CurrentBlitTarget.height);
    bool use565 = IsUse565();
    for (int32_t r = 0; r < kSeatedRows; ++r) {
        int32_t y = SeatedPose.bufferTop + r;
        if (y < top || y >= bottom)
            continue;
        const int32_t* warp = WarpRow(SeatedPose.seatDirection, r);
        uint16_t* line = CurrentBlitTarget.pixels + int64_t{y} * CurrentBlitTarget.pitch;
        for (int32_t c = 0; c < kSeatedColumns; ++c) {
            int32_t x = SeatedPose.bufferLeft + c;
            if (x < left || x >= right)
                continue;
            // Zero means transparent, so a composed colour of 0 leaves the background. Conversion
            // to 5-6-5 waits until here because the composite is 5-5-5.
            uint16_t p = SeatedPose.composite[warp[c]];
            if (p != 0)
                line[x] = use565 ? Convert555To565(p) : p;
        }
    }
}

// Adds the seat offset itself without storing it, so it expects bufferTop as it was before
// DrawSeatedPose added the offset. The returned colour is the composite's 5-5-5 value.
uint16_t HitTestSeatedPose(int32_t x, int32_t y)
{
    int32_t column = x - SeatedPose.bufferLeft;
    int32_t row = y - (SeatedPose.bufferTop + SeatTopOffset());
    if (column < 0 || column >= kSeatedColumns || row < 0 || row >= kSeatedRows)
        return 0;
    return SeatedPose.composite[WarpRow(SeatedPose.seatDirection, row)[column]];
}
