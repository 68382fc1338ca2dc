// Animation frames: the run-length images mobiles and corpses are drawn from, read straight from
// the mapped animation files ("anim.idx"/"anim.mul" and the alternate sets 2 to 4).
//
// An entry is a 256-colour palette (5-5-5, 512 bytes), a u32 frame count and one u32 offset per
// frame, relative to byte 512 (0 = no frame). A frame is {s16 centre x, s16 centre y, u16 width,
// u16 height} and runs: a u32 header (bits 0-11 length n, bits 12-21 signed y offset, bits 22-31
// signed x offset) followed by n palette indices; the header 0x7FFF7FFF ends the frame. The data
// comes from files, so the frame table is clamped to the entry and every run is checked against
// it: a damaged entry draws less, never reads outside the mapping. Only frame sizes are kept
// (LookUpAnimFrameSize), and only while the data-file table stays as it was.
//
// Drawing goes into CurrentBlitTarget (graphics/RleBlit.h) at view coordinates (the anchor minus
// the view's world position); the mode of a hue word is chosen once per frame, so the inner loops
// carry no mode tests. Main thread only.
#pragma once

#include "core/LittleEndian.h"
#include "graphics/ScreenRect.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kAnimRunEnd = 0x7FFF7FFF;
inline constexpr int32_t kAnimPaletteBytes = 512;

struct AnimEntry {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // Frames whose offset slot lies inside the entry (the stored count may claim more).
    uint32_t frameCount = 0;
    // What the entry itself states (mobiles keep it as their action's frame count).
    uint32_t storedFrameCount = 0;
};

struct AnimFrame {
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* runs = nullptr; // the first run header
    size_t runsSize = 0;           // bytes from runs to the end of the entry
};

// Entry `index` of animation set 0..3 (0 "anim.idx"; 1..3 the alternate sets, falling back to set
// 0's files when the set's pair is missing). False when there is no such entry.
[[nodiscard]] bool ReadAnimEntry(int32_t set, int32_t index, AnimEntry& out);
// The same over bytes the caller holds (tests, fuzzing).
[[nodiscard]] bool ParseAnimEntry(const uint8_t* bytes, size_t size, AnimEntry& out);
// Frame `frame` of the entry; false when it is past the count, absent or shorter than its header.
[[nodiscard]] bool GetAnimFrame(const AnimEntry& entry, int32_t frame, AnimFrame& out);
// Palette colour of an index (5-5-5).
uint16_t AnimPaletteColor(const AnimEntry& entry, uint8_t index);

// What a rectangle needs of ReadAnimEntry(set, index) and GetAnimFrame(entry, frame): whether
// each succeeded, the entry's stated frame count and the frame's centre and size (its runs left
// null). Answers are kept by set, entry and frame until the data-file table changes
// (GetMulTableGeneration): every mobile placed asks for its body's frame and each worn layer's.
struct AnimFrameSize {
    bool entryFound = false;
    bool frameFound = false;
    uint32_t storedFrameCount = 0;
    AnimFrame frame; // centre and size; runs null
};
// The answer stays good until the next call.
const AnimFrameSize& LookUpAnimFrameSize(int32_t set, int32_t index, int32_t frame);

// The frame's rectangle at anchor (x, y): left = x - (mirrored ? w - cx : cx) - 1, right = left + w,
// top = y - cy - h - 1, bottom = y - cy - 1; with cy >= 0 the bottom is y and the height h + cy.
ScreenRect AnimFrameRect(const AnimFrame& frame, bool mirrored, int32_t x, int32_t y);

// Draws the frame at anchor (x, y) in view coordinates (the scene subtracts its view origin) in
// the hue word's mode: 0 (low 14 bits) the palette; neither 0x4000 nor 0x8000 the hue row by red
// intensity; 0x8000 only grey pixels hued; 0x4000 with 0x8000 grey pixels darken the
// destination; 0x4000 only every pixel darkens. A hue number past the table draws unhued. clip
// is in view coordinates (right, bottom exclusive).
void DrawAnimFrame(bool mirrored, uint16_t hue, int32_t x, int32_t y, const ScreenRect& clip, const AnimEntry& entry,
                   const AnimFrame& frame);
// The frame's shadow, anchored like DrawAnimFrame: even rows only, squashed to half height and
// sheared left by half the row; every covered pixel has its channels halved.
void DrawAnimShadow(bool mirrored, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame);
// True when a run of the frame drawn at anchor (ax, ay) covers world point (x, y).
bool HitTestAnimFrame(int32_t x, int32_t y, bool mirrored, int32_t ax, int32_t ay, const AnimFrame& frame);

// Walks the runs of a frame, bounded by its entry. Each run: signed x and y offsets, length and
// its palette indices.
class AnimRunReader {
public:
    explicit AnimRunReader(const AnimFrame& frame) : m_at(frame.runs), m_left(frame.runs ? frame.runsSize : 0) {}
    // From the run `offset` bytes into the frame's runs (at most its size).
    AnimRunReader(const AnimFrame& frame, size_t offset)
        : m_at(frame.runs ? frame.runs + offset : nullptr), m_left(frame.runs && offset <= frame.runsSize ? frame.runsSize - offset : 0)
    {
    }
    // False at the end marker or where the entry ends. Inline: a draw clipped to a few rows walks
    // every run above them, and a call per run cost more than the walk.
    bool Next(int32_t& xOffset, int32_t& yOffset, int32_t& length, const uint8_t*& indices)
    {
        if (m_left < 4)
            return false;
        const uint32_t header = ReadLe32(m_at);
        if (header == kAnimRunEnd)
            return false;
        const size_t n = header & 0xFFF;
        if (m_left - 4 < n)
            return false;
        xOffset = SignExtend10(header >> 22 & 0x3FF);
        yOffset = SignExtend10(header >> 12 & 0x3FF);
        length = static_cast<int32_t>(n);
        indices = m_at + 4;
        m_at += 4 + n;
        m_left -= 4 + n;
        return true;
    }

private:
    static int32_t SignExtend10(uint32_t v)
    {
        return (v & 0x200) ? static_cast<int32_t>(v) - 0x400 : static_cast<int32_t>(v);
    }

    const uint8_t* m_at;
    size_t m_left;
};
