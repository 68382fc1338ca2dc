#include "graphics/RleBlit.h"

#include "core/LittleEndian.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/ScreenRect.h"
#include "graphics/SpansKernels.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "art pixels are read in place as little-endian");

BlitTarget CurrentBlitTarget;

namespace {

constexpr size_t kArtHeaderSize = 8;

// The bounded walk over one record. Byte positions are checked before every read.
class ArtReader {
public:
    explicit ArtReader(const ArtRecord& art) : m_art(art)
    {
        if (art.bytes == nullptr || art.size < kArtHeaderSize)
            return;
        m_width = ReadLe16(art.bytes + 4);
        m_height = ReadLe16(art.bytes + 6);
        m_tableEnd = kArtHeaderSize + 2 * static_cast<size_t>(m_height);
        m_valid = m_tableEnd <= art.size;
    }

    bool Valid() const { return m_valid; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // Calls visit(column, pixels, length) for each run of row r that lies inside the record.
    template <typename Visit>
    void WalkRow(int32_t r, Visit&& visit) const
    {
        size_t pos = m_tableEnd + 2 * static_cast<size_t>(ReadLe16(m_art.bytes + kArtHeaderSize + 2 * r));
        int32_t column = 0;
        while (pos + 4 <= m_art.size) {
            int32_t offset = ReadLe16(m_art.bytes + pos);
            int32_t length = ReadLe16(m_art.bytes + pos + 2);
            pos += 4;
            if (length == 0)
                return;
            if (pos + 2 * static_cast<size_t>(length) > m_art.size)
                return; // a run past the end of the record ends the row
            column += offset;
            if (!visit(column, m_art.bytes + pos, length))
                return;
            column += length;
            pos += 2 * static_cast<size_t>(length);
        }
    }

private:
    const ArtRecord& m_art;
    int32_t m_width = 0, m_height = 0;
    size_t m_tableEnd = 0;
    bool m_valid = false;
};

// Records inside a data file can start at an odd offset; the callbacks take 16-bit pointers,
// so such a record is drawn from an aligned copy.
ArtRecord AlignedRecord(const ArtRecord& art, std::vector<uint16_t>& storage)
{
    if (art.bytes == nullptr || (reinterpret_cast<uintptr_t>(art.bytes) & 1) == 0)
        return art;
    // The buffer only grows: a resize that grew it back after a smaller record would clear the
    // bytes the copy writes anyway, on every draw of such a record.
    if (storage.size() < (art.size + 1) / 2)
        storage.resize((art.size + 1) / 2);
    std::memcpy(storage.data(), art.bytes, art.size);
    return {reinterpret_cast<const uint8_t*>(storage.data()), art.size};
}

// Destination of one rotated pixel, or nullptr when it lies outside the back buffer.
uint16_t* BackBufferPixel(int32_t sx, int32_t sy)
{
    if (BackBuffer.pixels == nullptr || sx < 0 || sy < 0 || sx >= BackBuffer.width || sy >= BackBuffer.height)
        return nullptr;
    return BackBuffer.pixels + static_cast<size_t>(sy) * BackBuffer.width + sx;
}

uint16_t BlendThroughTable(uint16_t s, uint16_t d)
{
    const BlendTable& t = *SelectedBlendTable;
    return static_cast<uint16_t>(t[(d >> 10) & 31][(s >> 10) & 31] << 10 | t[(d >> 5) & 31][(s >> 5) & 31] << 5 |
                                 t[d & 31][s & 31]);
}

// Shared walk of the rotated blitters: plot(destination, source pixel) for every visible,
// non-transparent source pixel.
template <typename Plot>
void DrawRotated(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                 const ScreenRect& clip, Plot&& plot)
{
    int32_t width = 0, height = 0;
    if (!GetArtRecordSize(art, width, height))
        return;
    int32_t cosA = CosTable[angle & 255], sinA = SinTable[angle & 255];
    int32_t halfW = width / 2, halfH = height / 2;
    // Bounds columns and rows that land left of or above the clip, or past its far edges, go.
    int32_t firstX = std::max(bounds.left, bounds.left + clip.left - x);
    int32_t lastX = std::min(bounds.right, bounds.left + clip.right - x);
    int32_t firstY = std::max(bounds.top, bounds.top + clip.top - y);
    int32_t lastY = std::min(bounds.bottom, bounds.top + clip.bottom - y);
    bool use565 = IsUse565();
    for (int32_t Y = firstY; Y < lastY; ++Y) {
        int32_t dy = Y - halfH;
        // 16.16 source coordinates, stepped by cos and sin along the row.
        int64_t u = static_cast<int64_t>(firstX - halfW) * cosA + static_cast<int64_t>(dy) * sinA;
        int64_t v = static_cast<int64_t>(firstX - halfW) * sinA - static_cast<int64_t>(dy) * cosA;
        for (int32_t X = firstX; X < lastX; ++X, u += cosA, v += sinA) {
            int32_t srcX = halfW + static_cast<int32_t>(u >> 16);
            int32_t srcY = halfH - static_cast<int32_t>(v >> 16);
            if (srcX < 0 || srcY < 0 || srcX >= width || srcY >= height)
                continue;
            uint16_t pixel = ArtRecordPixel(art, srcX, srcY);
            if (pixel == 0)
                continue;
            uint16_t* d = BackBufferPixel(x + X - bounds.left, y + Y - bounds.top);
            if (d == nullptr)
                continue;
            *d = plot(pixel, *d);
            if (use565)
                *d = Convert555To565(*d);
        }
    }
}

// Nonzero when one of the four 16-bit pixels of v is 0 (the copy without SSE2).
[[maybe_unused, gnu::always_inline]] inline uint64_t HasZeroPixel(uint64_t v)
{
    return (v - 0x0001000100010001u) & ~v & 0x8000800080008000u;
}
[[gnu::always_inline]] inline uint32_t HasZeroPixel(uint32_t v) { return (v - 0x00010001u) & ~v & 0x80008000u; }

// A run holding zero pixels, pixel by pixel: the short runs' rare case, kept out of their code.
template <bool kOpaque>
[[gnu::noinline, gnu::cold]] void CopyPixels(uint16_t* d, const uint16_t* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!kOpaque || s[i] != 0)
            d[i] = s[i];
}

// Copies a run of 1 to 8 pixels with two stores that may overlap each other but never pass the
// run, where a pixel at a time costs a compare and a branch per pixel. An opaque run holding a 0
// (art runs rarely do) goes pixel by pixel. With SSE2 the two halves of a run of 4 or more share
// one register, so the opaque copy's zero test is one compare.
template <bool kOpaque>
[[gnu::always_inline]] inline void CopyShortRun(uint16_t* d, const uint16_t* s, int32_t count)
{
    if (count >= 4) [[likely]] {
#if defined(__SSE2__)
        __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        v = _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(v), reinterpret_cast<const __m64*>(s + count - 4)));
        if (!kOpaque || _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) == 0) [[likely]] {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
            _mm_storeh_pi(reinterpret_cast<__m64*>(d + count - 4), _mm_castsi128_ps(v));
            return;
        }
#else
        uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + count - 4, 8);
        if (!kOpaque || (HasZeroPixel(head) | HasZeroPixel(tail)) == 0) [[likely]] {
            std::memcpy(d, &head, 8);
            std::memcpy(d + count - 4, &tail, 8);
            return;
        }
#endif
    } else if (count >= 2) {
        uint32_t head, tail;
        std::memcpy(&head, s, 4);
        std::memcpy(&tail, s + count - 2, 4);
        if (!kOpaque || (HasZeroPixel(head) | HasZeroPixel(tail)) == 0) [[likely]] {
            std::memcpy(d, &head, 4);
            std::memcpy(d + count - 2, &tail, 4);
            return;
        }
    } else if (count == 1 && (!kOpaque || *s != 0)) [[likely]] {
        *d = *s;
        return;
    }
    CopyPixels<kOpaque>(d, s, count);
}

// --- The walk of the plain and opaque copies
//
// A row is a chain of dependent loads: each run header lies right after the previous run's
// pixels, so a run cannot start before the last length is known, and one row at a time leaves
// the processor waiting on that chain. Four rows are walked in lockstep instead, one run of each
// per pass, so their chains overlap. The pass itself holds only the common case: a run that lies
// inside the record (with the next header readable) and ends inside the clip, found by a length
// test and two bound compares. Anything else (the row's end, a damaged run, a run the clip cuts)
// leaves the pass for the checked step, which clamps exactly like the one-row walk; a lane whose
// row ends takes the next row, and the last rows finish one by one.
//
// Positions are addresses held as integers: a damaged run's end can lie far past the record or
// the row, and is only compared, never read or written, until it is known to lie inside.

struct LockstepWalk {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t tableEnd = 0;
    uintptr_t recordLast = 0; // the last address a run header can start at
    uint16_t* pixels = nullptr;
    int64_t pitch = 0, x = 0, y = 0;
    int64_t left = 0, right = 0; // visible image columns, right exclusive
    int32_t nextRow = 0, bottom = 0;
};

// A row's place: p is its next run header (4 readable bytes), d the target pixel of its current
// column. p == 0: the row has ended.
struct LaneCursor {
    uintptr_t p = 0, d = 0;
};

// Rows started ahead of the pass, each as three cursors (its next header, its target pixel and
// its row's end), so a pass that can take a lane's next row itself need not leave for it.
struct RowQueue {
    uintptr_t* next = nullptr;
    uintptr_t* end = nullptr;
};

// The lanes' row ends and the queue, together so that a written-out pass reaches them all
// through one register.
struct LaneRows {
    uintptr_t E[4];
    RowQueue queue;
};
static_assert(offsetof(LaneRows, E) == 0 && offsetof(LaneRows, queue) == 32 && offsetof(RowQueue, end) == 8,
              "the AVX2 pass reads these at fixed offsets");

template <typename T>
[[gnu::always_inline]] inline T* At(uintptr_t address)
{
    return reinterpret_cast<T*>(address);
}

// Any run length: eight pixels at a time, the rest as a short run, with no call (it runs inside
// the lockstep pass). The opaque copy reads the destination it keeps, so the steps never
// overlap: a read of pixels just written in part would wait for the write to finish.
template <bool kOpaque>
[[gnu::always_inline]] inline void CopyAnyRun(uint16_t* d, const uint16_t* s, int64_t count)
{
    using V8 = uint16_t __attribute__((vector_size(16)));
    int64_t i = 0;
    for (; i + 8 <= count; i += 8) {
        V8 v;
        std::memcpy(&v, s + i, sizeof v);
        if (kOpaque) {
            V8 old;
            std::memcpy(&old, d + i, sizeof old);
            V8 keep = reinterpret_cast<V8>(v == 0);
            v = (v & ~keep) | (old & keep);
        }
        std::memcpy(d + i, &v, sizeof v);
    }
    if (i < count)
        CopyShortRun<kOpaque>(d + i, s + i, static_cast<int32_t>(count - i));
}

// One run of a row past the clip's left edge, any case, clamped to dEnd.
template <bool kOpaque>
[[gnu::noinline]] LaneCursor CheckedStep(const LockstepWalk& w, uintptr_t p, uintptr_t d, uintptr_t dEnd)
{
    size_t pos = p - reinterpret_cast<uintptr_t>(w.bytes);
    const int64_t room = static_cast<int64_t>(dEnd - d) / 2;
    const int64_t offset = ReadLe16(w.bytes + pos);
    const int64_t length = ReadLe16(w.bytes + pos + 2);
    pos += 4;
    if (length == 0 || static_cast<size_t>(2 * length) > w.size - pos || offset >= room)
        return {};
    uint16_t* start = At<uint16_t>(d) + offset;
    CopyAnyRun<kOpaque>(start, reinterpret_cast<const uint16_t*>(w.bytes + pos), std::min(length, room - offset));
    pos += 2 * static_cast<size_t>(length);
    if (offset + length >= room || pos + 4 > w.size)
        return {};
    return {reinterpret_cast<uintptr_t>(w.bytes + pos), reinterpret_cast<uintptr_t>(start + length)};
}

// Starts the next row with something left to draw: its runs left of the clip are skipped or cut
// until the current column reaches the clip's left edge. False when no row is left.
template <bool kOpaque>
[[gnu::noinline]] bool StartRow(LockstepWalk& w, uintptr_t& p, uintptr_t& d, uintptr_t& dEnd)
{
    while (w.nextRow < w.bottom) {
        const int32_t r = w.nextRow++;
        size_t pos = w.tableEnd + 2 * static_cast<size_t>(ReadLe16(w.bytes + kArtHeaderSize + 2 * r));
        const int64_t rowIndex = (w.y + r) * w.pitch + w.x;
        int64_t column = 0;
        bool ended = false;
        while (!ended && column < w.left) {
            if (pos + 4 > w.size) {
                ended = true;
                break;
            }
            int64_t offset = ReadLe16(w.bytes + pos);
            int64_t length = ReadLe16(w.bytes + pos + 2);
            pos += 4;
            column += offset;
            if (length == 0 || static_cast<size_t>(2 * length) > w.size - pos || column >= w.right) {
                ended = true;
                break;
            }
            int64_t start = std::max(column, w.left), end = std::min(column + length, w.right);
            if (start < end)
                CopyAnyRun<kOpaque>(w.pixels + (rowIndex + start),
                                    reinterpret_cast<const uint16_t*>(w.bytes + pos) + (start - column), end - start);
            column += length;
            pos += 2 * static_cast<size_t>(length);
        }
        if (ended || column >= w.right || pos + 4 > w.size)
            continue;
        p = reinterpret_cast<uintptr_t>(w.bytes + pos);
        d = reinterpret_cast<uintptr_t>(w.pixels + (rowIndex + column));
        dEnd = reinterpret_cast<uintptr_t>(w.pixels + (rowIndex + w.right));
        return true;
    }
    return false;
}

// The header of the run at p: its offset and length, where it starts and ends in the target,
// and where the next header lies.
struct RunAt {
    uint32_t offset, length;
    uintptr_t start, end, next;
};

// a > aLast or b > bLast as two branches: left alone, GCC folds the two compares into flags
// combined by setcc and or, which costs more than two branches that are never taken. The empty
// asm keeps the second test in a block of its own.
[[gnu::always_inline]] inline bool PastEither(uintptr_t a, uintptr_t aLast, uintptr_t b, uintptr_t bLast)
{
    if (a > aLast) [[unlikely]]
        return true;
    asm volatile("");
    return b > bLast;
}

[[gnu::always_inline]] inline RunAt ReadRunAt(uintptr_t p, uintptr_t d)
{
    uint32_t header;
    std::memcpy(&header, At<const uint8_t>(p), 4);
    RunAt run;
    run.offset = header & 0xFFFF;
    run.length = header >> 16;
    run.start = d + 2 * uintptr_t{run.offset};
    run.end = run.start + 2 * uintptr_t{run.length};
    run.next = p + 4 + 2 * uintptr_t{run.length};
    return run;
}

// The pass proper: one run of each of the four rows in turn, the rows held in registers, until a
// run leaves the common case; that row's cursors stay at the run, and its index is returned.
template <class Step>
[[gnu::always_inline]] inline int32_t StepLanes(uintptr_t recordLast, const uintptr_t (&E)[4], uintptr_t (&P)[4],
                                                uintptr_t (&D)[4])
{
    uintptr_t p0 = P[0], p1 = P[1], p2 = P[2], p3 = P[3];
    uintptr_t d0 = D[0], d1 = D[1], d2 = D[2], d3 = D[3];
    int32_t out = 0;
    for (;;) {
        if (!Step::Run(recordLast, E[0], p0, d0)) {
            out = 0;
            break;
        }
        if (!Step::Run(recordLast, E[1], p1, d1)) {
            out = 1;
            break;
        }
        if (!Step::Run(recordLast, E[2], p2, d2)) {
            out = 2;
            break;
        }
        if (!Step::Run(recordLast, E[3], p3, d3)) {
            out = 3;
            break;
        }
    }
    P[0] = p0, P[1] = p1, P[2] = p2, P[3] = p3;
    D[0] = d0, D[1] = d1, D[2] = d2, D[3] = d3;
    return out;
}

// The pass's step without vector instructions: runs of up to 8 pixels as two overlapping
// stores, longer ones eight pixels at a time.
template <bool kOpaque>
struct PortableStep {
    [[gnu::always_inline]] static bool Run(uintptr_t recordLast, uintptr_t dEnd, uintptr_t& p, uintptr_t& d)
    {
        RunAt run = ReadRunAt(p, d);
        if (run.length == 0 || PastEither(run.next, recordLast, run.end, dEnd)) [[unlikely]]
            return false;
        if (run.length <= 8) [[likely]]
            CopyShortRun<kOpaque>(At<uint16_t>(run.start), At<const uint16_t>(p + 4), static_cast<int32_t>(run.length));
        else
            CopyAnyRun<kOpaque>(At<uint16_t>(run.start), At<const uint16_t>(p + 4), run.length);
        p = run.next;
        d = run.end;
        return true;
    }
    [[gnu::always_inline]] static int32_t Pass(uintptr_t recordLast, LaneRows& rows, uintptr_t (&P)[4],
                                               uintptr_t (&D)[4])
    {
        return StepLanes<PortableStep>(recordLast, rows.E, P, D);
    }
};

namespace rle_portable {
#include "graphics/RleLockstep.h"
} // namespace rle_portable

template <bool kOpaque>
[[gnu::noinline]] void DrawCopiesPortable(LockstepWalk& w)
{
    rle_portable::DrawLockstep<kOpaque, PortableStep<kOpaque>>(w);
}

// The AVX-512 step: a run of up to 16 pixels is one masked load and store, longer ones take 32
// pixels a step; the opaque copy leaves the zero pixels out of the store's mask.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_RLE_AVX512 1
#pragma GCC push_options
#pragma GCC target("avx512bw,avx512vl,bmi2")

template <bool kOpaque>
struct Avx512Step {
    [[gnu::always_inline]] static bool Run(uintptr_t recordLast, uintptr_t dEnd, uintptr_t& p, uintptr_t& d)
    {
        RunAt run = ReadRunAt(p, d);
        if (run.length == 0 || PastEither(run.next, recordLast, run.end, dEnd)) [[unlikely]]
            return false;
        const auto* src = At<const uint16_t>(p + 4);
        auto* dst = At<uint16_t>(run.start);
        if (run.length <= 16) [[likely]] {
            auto mask = static_cast<__mmask16>(_bzhi_u32(0xFFFF, run.length));
            __m256i v = _mm256_maskz_loadu_epi16(mask, src);
            if (kOpaque)
                mask = _mm256_mask_test_epi16_mask(mask, v, v);
            _mm256_mask_storeu_epi16(dst, mask, v);
        } else {
            // bzhi leaves all 32 bits past the last step.
            for (uint32_t i = 0; i < run.length; i += 32) {
                auto mask = static_cast<__mmask32>(_bzhi_u32(0xFFFFFFFF, run.length - i));
                __m512i v = _mm512_maskz_loadu_epi16(mask, src + i);
                if (kOpaque)
                    mask = _mm512_mask_test_epi16_mask(mask, v, v);
                _mm512_mask_storeu_epi16(dst + i, mask, v);
            }
        }
        p = run.next;
        d = run.end;
        return true;
    }

    // The pass, written out: the compiler's version spilled the cursors, rebuilt constants and
    // shuffled registers at every turn, some 24 instructions a run where these take 16, and the
    // cost goes with the instruction count (the pass is bound by the integer units, not by the
    // header chains). A row's step moves its cursors first and checks after, so a run that
    // passes copies no register; the run that does not puts them back (src keeps the header's
    // place, and start less twice the offset is the old target). Lengths 1 to 16 take one
    // unsigned compare (0 wraps past it) and one masked load and store; longer runs go out of
    // line, 32 pixels a step, and a length of 0 ends the pass there.
#define VELMORA_RLE_LANE(k, test)                                                                                      \
    "movzwl 2(%[p" #k "]), %k[len]\n\t"                                                                                \
    "movzwl (%[p" #k "]), %k[start]\n\t"                                                                               \
    "lea (%[d" #k "],%[start],2), %[start]\n\t"                                                                        \
    "mov %[p" #k "], %[src]\n\t"                                                                                       \
    "lea 4(%[p" #k "],%[len],2), %[p" #k "]\n\t"                                                                       \
    "lea (%[start],%[len],2), %[d" #k "]\n\t"                                                                          \
    "cmp %[last], %[p" #k "]\n\t"                                                                                      \
    "ja 9" #k "f\n\t"                                                                                                  \
    "cmp %[e" #k "], %[d" #k "]\n\t"                                                                                   \
    "ja 9" #k "f\n\t"                                                                                                  \
    "lea -1(%[len]), %k[mask]\n\t"                                                                                     \
    "cmp $15, %k[mask]\n\t"                                                                                            \
    "ja 7" #k "f\n\t"                                                                                                  \
    "bzhi %k[len], %k[ones], %k[mask]\n\t"                                                                             \
    "kmovd %k[mask], %%k1\n\t"                                                                                         \
    "vmovdqu16 4(%[src]), %%ymm0%{%%k1%}%{z%}\n\t" test "vmovdqu16 %%ymm0, (%[start])%{%%k1%}\n"                       \
    "6" #k ":\n\t"
#define VELMORA_RLE_LANE_EXITS(k, wideTest)                                                                            \
    "7" #k ":\n\t"                                                                                                     \
    "test %k[len], %k[len]\n\t"                                                                                        \
    "jz 9" #k "f\n\t"                                                                                                  \
    "add $4, %[src]\n"                                                                                                 \
    "8" #k ":\n\t"                                                                                                     \
    "mov $-1, %k[mask]\n\t"                                                                                            \
    "bzhi %k[len], %k[mask], %k[mask]\n\t"                                                                             \
    "kmovd %k[mask], %%k1\n\t"                                                                                         \
    "vmovdqu16 (%[src]), %%zmm0%{%%k1%}%{z%}\n\t" wideTest "vmovdqu16 %%zmm0, (%[start])%{%%k1%}\n\t"                  \
    "add $64, %[src]\n\t"                                                                                              \
    "add $64, %[start]\n\t"                                                                                            \
    "sub $32, %k[len]\n\t"                                                                                             \
    "ja 8" #k "b\n\t"                                                                                                  \
    "jmp 6" #k "b\n"                                                                                                   \
    "9" #k ":\n\t"                                                                                                     \
    "mov %[src], %[p" #k "]\n\t"                                                                                       \
    "movzwl (%[src]), %k[mask]\n\t"                                                                                    \
    "add %[mask], %[mask]\n\t"                                                                                         \
    "sub %[mask], %[start]\n\t"                                                                                        \
    "mov %[start], %[d" #k "]\n\t"                                                                                     \
    "mov $" #k ", %k[len]\n\t"                                                                                         \
    "jmp 2f\n"
#define VELMORA_RLE_PASS(test, wideTest)                                                                               \
    "1:\n\t" VELMORA_RLE_LANE(0, test) VELMORA_RLE_LANE(1, test) VELMORA_RLE_LANE(2, test) VELMORA_RLE_LANE(3, test)   \
        "jmp 1b\n" VELMORA_RLE_LANE_EXITS(0, wideTest) VELMORA_RLE_LANE_EXITS(1, wideTest)                             \
            VELMORA_RLE_LANE_EXITS(2, wideTest) VELMORA_RLE_LANE_EXITS(3, wideTest) "2:"

    [[gnu::always_inline]] static int32_t Pass(uintptr_t recordLast, LaneRows& rows, uintptr_t (&P)[4],
                                               uintptr_t (&D)[4])
    {
        // The ends as a local copy: a debug build would hold a pointer to them in a register,
        // which this pass has none left for.
        const uintptr_t E[4] = {rows.E[0], rows.E[1], rows.E[2], rows.E[3]};
        uintptr_t len, start, src, mask;
#define VELMORA_RLE_OPERANDS                                                                                           \
    : [p0] "+r"(P[0]), [p1] "+r"(P[1]), [p2] "+r"(P[2]), [p3] "+r"(P[3]), [d0] "+r"(D[0]), [d1] "+r"(D[1]),            \
      [d2] "+r"(D[2]), [d3] "+r"(D[3]), [len] "=&r"(len), [start] "=&r"(start), [src] "=&r"(src),                   \
      [mask] "=&r"(mask)                                                                                               \
    : [ones] "r"(0xFFFFu), [last] "m"(recordLast), [e0] "m"(E[0]), [e1] "m"(E[1]), [e2] "m"(E[2]), [e3] "m"(E[3])      \
    : "k1", "xmm0", "cc", "memory"
        if constexpr (kOpaque)
            asm volatile(VELMORA_RLE_PASS("vptestmw %%ymm0, %%ymm0, %%k1%{%%k1%}\n\t",
                                          "vptestmw %%zmm0, %%zmm0, %%k1%{%%k1%}\n\t") VELMORA_RLE_OPERANDS);
        else
            asm volatile(VELMORA_RLE_PASS("", "") VELMORA_RLE_OPERANDS);
#undef VELMORA_RLE_OPERANDS
#undef VELMORA_RLE_PASS
#undef VELMORA_RLE_LANE_EXITS
#undef VELMORA_RLE_LANE
        return static_cast<int32_t>(len);
    }
};

namespace rle_avx512 {
#include "graphics/RleLockstep.h"
} // namespace rle_avx512

template <bool kOpaque>
[[gnu::noinline]] void DrawCopiesAvx512(LockstepWalk& w)
{
    rle_avx512::DrawLockstep<kOpaque, Avx512Step<kOpaque>>(w);
    // The pass's vector registers are the assembly's, which the compiler does not see: their
    // upper halves are cleared here, or SSE code after the draw pays a transition on some cores.
    _mm256_zeroupper();
}

#pragma GCC pop_options
#endif

// The AVX2 pass: the AVX-512 pass's shape with 128- and 256-bit moves. A run of 4 to 8 pixels
// is two 8-byte moves that may overlap (its first four pixels and its last four, the last ones
// read right before the next header and written right before the run's end), which is the pass's
// common case; 1 to 3 and 9 to 16 pixels take two moves of 2, 4 or 16 bytes out of line, longer
// runs 16 pixels a step and their last 16. The opaque copy leaves the pass at a run holding a 0
// pixel, for the checked step, which copies the run pixel by pixel; what the pass stored of such
// a run is stored again the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_RLE_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")

template <bool kOpaque>
struct Avx2Step {
    [[gnu::always_inline]] static bool Run(uintptr_t recordLast, uintptr_t dEnd, uintptr_t& p, uintptr_t& d)
    {
        return PortableStep<kOpaque>::Run(recordLast, dEnd, p, d);
    }

#define VELMORA_RLE_LANE(k, test, wordTest)                                                                            \
    "movzwl 2(%[p" #k "]), %k[len]\n\t"                                                                                \
    "movzwl (%[p" #k "]), %k[start]\n\t"                                                                               \
    "lea (%[d" #k "],%[start],2), %[start]\n\t"                                                                        \
    "mov %[p" #k "], %[src]\n\t"                                                                                       \
    "lea 4(%[p" #k "],%[len],2), %[p" #k "]\n\t"                                                                       \
    "lea (%[start],%[len],2), %[d" #k "]\n\t"                                                                          \
    "cmp %[last], %[p" #k "]\n\t"                                                                                      \
    "ja 9" #k "f\n\t"                                                                                                  \
    "cmp " #k "*8(%[rows]), %[d" #k "]\n\t"                                                                                   \
    "ja 9" #k "f\n\t"                                                                                                  \
    "lea -4(%[len]), %k[mask]\n\t"                                                                                     \
    "cmp $4, %k[mask]\n\t"                                                                                             \
    "ja 7" #k "f\n\t"                                                                                                  \
    "vmovq 4(%[src]), %%xmm0\n\t"                                                                                      \
    "vmovhps -8(%[p" #k "]), %%xmm0, %%xmm0\n\t" test("xmm0", "xmm2", "xmm15", k)                                      \
    "vmovq %%xmm0, (%[start])\n\t"                                                                                     \
    "vmovhps %%xmm0, -8(%[d" #k "])\n"                                                                                 \
    "6" #k ":\n\t"
#define VELMORA_RLE_LANE_EXITS(k, test, wordTest, longDest, longMix, longMixLast)                                      \
    "7" #k ":\n\t"                                                                                                     \
    "test %k[len], %k[len]\n\t"                                                                                        \
    "jz 2" #k "f\n\t"                                                                                                  \
    "cmp $16, %k[len]\n\t"                                                                                             \
    "ja 8" #k "f\n\t"                                                                                                  \
    "cmp $4, %k[len]\n\t"                                                                                              \
    "jb 5" #k "f\n\t"                                                                                                  \
    "vmovdqu 4(%[src]), %%xmm0\n\t"                                                                                    \
    "vmovdqu -16(%[p" #k "]), %%xmm1\n\t" test("xmm0", "xmm2", "xmm15", k) test("xmm1", "xmm2", "xmm15", k)            \
    "vmovdqu %%xmm0, (%[start])\n\t"                                                                                   \
    "vmovdqu %%xmm1, -16(%[d" #k "])\n\t"                                                                              \
    "jmp 6" #k "b\n"                                                                                                   \
    "5" #k ":\n\t"                                                                                                     \
    "cmp $1, %k[len]\n\t"                                                                                              \
    "je 4" #k "f\n\t"                                                                                                  \
    "vmovd 4(%[src]), %%xmm0\n\t"                                                                                      \
    "vpinsrd $1, -4(%[p" #k "]), %%xmm0, %%xmm0\n\t"                                                                   \
    "vpunpcklqdq %%xmm0, %%xmm0, %%xmm0\n\t" test("xmm0", "xmm2", "xmm15", k)                                          \
    "vmovd %%xmm0, (%[start])\n\t"                                                                                     \
    "vpextrd $1, %%xmm0, -4(%[d" #k "])\n\t"                                                                           \
    "jmp 6" #k "b\n"                                                                                                   \
    "4" #k ":\n\t"                                                                                                     \
    "movzwl 4(%[src]), %k[mask]\n\t" wordTest(k)                                                                       \
    "mov %w[mask], (%[start])\n\t"                                                                                     \
    "jmp 6" #k "b\n"                                                                                                   \
    "8" #k ":\n\t"                                                                                                     \
    "add %[len], %[len]\n\t"                                                                                           \
    "sub $32, %[len]\n\t"                                                                                              \
    "xor %k[mask], %k[mask]\n\t" longDest                                                                             \
    "3" #k ":\n\t"                                                                                                     \
    "vmovdqu 4(%[src],%[mask]), %%ymm0\n\t" longMix                                                                   \
    "vmovdqu %%ymm0, (%[start],%[mask])\n\t"                                                                           \
    "add $32, %[mask]\n\t"                                                                                             \
    "cmp %[len], %[mask]\n\t"                                                                                          \
    "jb 3" #k "b\n\t"                                                                                                  \
    "vmovdqu 4(%[src],%[len]), %%ymm0\n\t" longMixLast                                                                \
    "vmovdqu %%ymm0, (%[start],%[len])\n\t"                                                                            \
    "jmp 6" #k "b\n"                                                                                                   \
    "2" #k ":\n\t"                                                                                                     \
    "mov 32(%[rows]), %[len]\n\t"                                                                                         \
    "cmp 40(%[rows]), %[len]\n\t"                                                                                          \
    "jae 9" #k "f\n\t"                                                                                                 \
    "mov (%[len]), %[p" #k "]\n\t"                                                                                     \
    "mov 8(%[len]), %[d" #k "]\n\t"                                                                                    \
    "mov 16(%[len]), %[mask]\n\t"                                                                                      \
    "mov %[mask], " #k "*8(%[rows])\n\t"                                                                                      \
    "add $24, %[len]\n\t"                                                                                              \
    "mov %[len], 32(%[rows])\n\t"                                                                                         \
    "jmp 6" #k "b\n"                                                                                                  \
    "9" #k ":\n\t"                                                                                                     \
    "mov %[src], %[p" #k "]\n\t"                                                                                       \
    "movzwl (%[src]), %k[mask]\n\t"                                                                                    \
    "add %[mask], %[mask]\n\t"                                                                                         \
    "sub %[mask], %[start]\n\t"                                                                                        \
    "mov %[start], %[d" #k "]\n\t"                                                                                     \
    "mov $" #k ", %k[len]\n\t"                                                                                         \
    "jmp 2f\n"
#define VELMORA_RLE_PASS(test, wordTest, longDest, longMix, longMixLast)                                               \
    "vpxor %%xmm15, %%xmm15, %%xmm15\n"                                                                                \
    "1:\n\t" VELMORA_RLE_LANE(0, test, wordTest) VELMORA_RLE_LANE(1, test, wordTest)                                   \
        VELMORA_RLE_LANE(2, test, wordTest) VELMORA_RLE_LANE(3, test, wordTest) "jmp 1b\n"                             \
            VELMORA_RLE_LANE_EXITS(0, test, wordTest, longDest, longMix, longMixLast)                                  \
                VELMORA_RLE_LANE_EXITS(1, test, wordTest, longDest, longMix, longMixLast)                              \
                    VELMORA_RLE_LANE_EXITS(2, test, wordTest, longDest, longMix, longMixLast)                          \
                        VELMORA_RLE_LANE_EXITS(3, test, wordTest, longDest, longMix, longMixLast) "2:\n\t"     \
                            "vzeroupper"
// The opaque copy's tests: pixels in register v (scratch t, zero z) or the one pixel in mask
// holding a 0 leave the pass.
#define VELMORA_RLE_ZERO_TEST(v, t, z, k)                                                                              \
    "vpcmpeqw %%" z ", %%" v ", %%" t "\n\t"                                                                           \
    "vptest %%" t ", %%" t "\n\t"                                                                                      \
    "jnz 9" #k "f\n\t"
#define VELMORA_RLE_ZERO_WORD_TEST(k)                                                                                  \
    "test %k[mask], %k[mask]\n\t"                                                                                      \
    "jz 9" #k "f\n\t"
#define VELMORA_RLE_NO_TEST(v, t, z, k) ""
#define VELMORA_RLE_NO_WORD_TEST(k) ""
// A long run of the opaque copy keeps the target's pixels where its own are 0, as the checked
// step does: the target's last 16 pixels are read before any step writes (the last step may
// overlap the one before, and a read of pixels just written in part would wait for the write),
// and each other step reads its own.
#define VELMORA_RLE_LONG_DEST "vmovdqu (%[start],%[len]), %%ymm1\n"
#define VELMORA_RLE_LONG_MIX                                                                                           \
    "vmovdqu (%[start],%[mask]), %%ymm2\n\t"                                                                           \
    "vpcmpeqw %%ymm15, %%ymm0, %%ymm3\n\t"                                                                             \
    "vpblendvb %%ymm3, %%ymm2, %%ymm0, %%ymm0\n\t"
#define VELMORA_RLE_LONG_MIX_LAST                                                                                      \
    "vpcmpeqw %%ymm15, %%ymm0, %%ymm3\n\t"                                                                             \
    "vpblendvb %%ymm3, %%ymm1, %%ymm0, %%ymm0\n\t"

    [[gnu::always_inline]] static int32_t Pass(uintptr_t recordLast, LaneRows& rows, uintptr_t (&P)[4],
                                               uintptr_t (&D)[4])
    {
        // The record's last header is compared from a register: read from memory, as the rows'
        // ends still are (there are no registers left for them), it cost every run a load, and
        // runs of 6 pixels took a fifth longer.
        uintptr_t len, start, src, mask;
#define VELMORA_RLE_OPERANDS                                                                                           \
    : [p0] "+r"(P[0]), [p1] "+r"(P[1]), [p2] "+r"(P[2]), [p3] "+r"(P[3]), [d0] "+r"(D[0]), [d1] "+r"(D[1]),            \
      [d2] "+r"(D[2]), [d3] "+r"(D[3]), [len] "=&r"(len), [start] "=&r"(start), [src] "=&r"(src),                   \
      [mask] "=&r"(mask)                                                                                               \
    : [last] "r"(recordLast), [rows] "r"(&rows)                                                                        \
    : "xmm0", "xmm1", "xmm2", "xmm3", "xmm15", "cc", "memory"
        if constexpr (kOpaque)
            asm volatile(VELMORA_RLE_PASS(VELMORA_RLE_ZERO_TEST, VELMORA_RLE_ZERO_WORD_TEST, VELMORA_RLE_LONG_DEST,
                                          VELMORA_RLE_LONG_MIX, VELMORA_RLE_LONG_MIX_LAST) VELMORA_RLE_OPERANDS);
        else
            asm volatile(VELMORA_RLE_PASS(VELMORA_RLE_NO_TEST, VELMORA_RLE_NO_WORD_TEST, "\n", "", "")
                             VELMORA_RLE_OPERANDS);
#undef VELMORA_RLE_OPERANDS
#undef VELMORA_RLE_PASS
#undef VELMORA_RLE_LANE_EXITS
#undef VELMORA_RLE_LANE
#undef VELMORA_RLE_ZERO_TEST
#undef VELMORA_RLE_ZERO_WORD_TEST
#undef VELMORA_RLE_NO_TEST
#undef VELMORA_RLE_NO_WORD_TEST
#undef VELMORA_RLE_LONG_DEST
#undef VELMORA_RLE_LONG_MIX
#undef VELMORA_RLE_LONG_MIX_LAST
        return static_cast<int32_t>(len);
    }
};

namespace rle_avx2 {
#include "graphics/RleLockstep.h"
} // namespace rle_avx2

template <bool kOpaque>
[[gnu::noinline]] void DrawCopiesAvx2(LockstepWalk& w)
{
    rle_avx2::DrawLockstep<kOpaque, Avx2Step<kOpaque>>(w);
    // The pass's 256-bit moves leave upper halves the compiler does not know of.
    _mm256_zeroupper();
}

#pragma GCC pop_options
#endif

// The lockstep walk pays where rows hold many runs: rows of one or two long runs (most item,
// static and land art) cost less walked one at a time than the pass's row starts and exits. The
// middle visible row stands for the others; counting its first runs costs a few loads.
bool ManyRunsPerRow(const ArtReader& reader, int64_t top, int64_t bottom)
{
    constexpr int32_t kMinimumRuns = 4;
    if (bottom - top < 4)
        return false;
    int32_t runs = 0;
    reader.WalkRow(static_cast<int32_t>((top + bottom) / 2),
                   [&runs](int32_t, const uint8_t*, int32_t) { return ++runs < kMinimumRuns; });
    return runs >= kMinimumRuns;
}

template <bool kOpaque>
void DrawCopies(LockstepWalk& w)
{
#ifdef VELMORA_RLE_AVX512
    if (CurrentSpanLevel() == SpanLevel::Avx512) {
        DrawCopiesAvx512<kOpaque>(w);
        return;
    }
#endif
#ifdef VELMORA_RLE_AVX2
    if (CurrentSpanLevel() == SpanLevel::Avx2) {
        DrawCopiesAvx2<kOpaque>(w);
        return;
    }
#endif
    DrawCopiesPortable<kOpaque>(w);
}

} // namespace

uint16_t* SetBlitTarget(uint16_t* pixels, int32_t pitch, int32_t width, int32_t height)
{
    CurrentBlitTarget = {pixels, pitch, std::min(width, pitch), height};
    return pixels;
}

bool GetArtRecordSize(const ArtRecord& art, int32_t& width, int32_t& height)
{
    ArtReader reader(art);
    width = reader.Width();
    height = reader.Height();
    return reader.Valid();
}

uint16_t ArtRecordPixel(const ArtRecord& art, int32_t x, int32_t y)
{
    ArtReader reader(art);
    if (!reader.Valid() || x < 0 || y < 0 || x >= reader.Width() || y >= reader.Height())
        return 0;
    uint16_t result = 0;
    reader.WalkRow(y, [&](int32_t column, const uint8_t* pixels, int32_t length) {
        if (x < column)
            return false; // in the gap before this run
        if (x < column + length) {
            result = ReadLe16(pixels + 2 * (x - column));
            return false;
        }
        return true;
    });
    return result;
}

namespace {

// Row y of a valid record into row (width pixels), 0 where transparent.
void ReadRow(const ArtReader& reader, int32_t y, uint16_t* row)
{
    const int32_t width = reader.Width();
    std::fill_n(row, static_cast<size_t>(width), uint16_t{0});
    reader.WalkRow(y, [&](int32_t column, const uint8_t* pixels, int32_t length) {
        // Runs only move right: past the width nothing more lands (and the column cannot grow
        // without bound over a long damaged row).
        if (column >= width)
            return false;
        const int32_t count = std::min(length, width - column);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(row + column, pixels, 2 * static_cast<size_t>(count));
        } else {
            for (int32_t i = 0; i < count; ++i)
                row[column + i] = ReadLe16(pixels + 2 * i);
        }
        return true;
    });
}

} // namespace

bool ReadArtRecordPixels(const ArtRecord& art, std::span<uint16_t> out)
{
    ArtReader reader(art);
    if (!reader.Valid())
        return false;
    const int32_t width = reader.Width(), height = reader.Height();
    if (out.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    for (int32_t y = 0; y < height; ++y)
        ReadRow(reader, y, out.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    return true;
}

bool ReadArtRecordRow(const ArtRecord& art, int32_t y, std::span<uint16_t> out)
{
    ArtReader reader(art);
    if (!reader.Valid() || y < 0 || y >= reader.Height() || out.size() < static_cast<size_t>(reader.Width()))
        return false;
    ReadRow(reader, y, out.data());
    return true;
}

void DrawArtImage(SpanCallback callback, const ArtRecord& art, int32_t x, int32_t y)
{
    const BlitTarget& t = CurrentBlitTarget;
    DrawArtImageClipped(callback, art, ScreenRect{0, 0, t.width, t.height}, x, y);
}

void DrawArtImageClipped(SpanCallback callback, const ArtRecord& record, const ScreenRect& clipIn, int32_t x,
                         int32_t y)
{
    const BlitTarget& t = CurrentBlitTarget;
    if (t.pixels == nullptr || callback == nullptr)
        return;
    // Reused from call to call: a record at an odd address is copied for every draw.
    static std::vector<uint16_t> aligned;
    ArtRecord art = AlignedRecord(record, aligned);
    ArtReader reader(art);
    if (!reader.Valid())
        return;
    ScreenRect clip{std::max(clipIn.left, 0), std::max(clipIn.top, 0), std::min(clipIn.right, t.width),
                    std::min(clipIn.bottom, t.height)};
    // The visible part in image coordinates; 64-bit so far-off positions cannot overflow.
    int64_t left = std::max<int64_t>(int64_t{clip.left} - x, 0);
    int64_t right = std::min<int64_t>(int64_t{clip.right} - x, reader.Width());
    int64_t top = std::max<int64_t>(int64_t{clip.top} - y, 0);
    int64_t bottom = std::min<int64_t>(int64_t{clip.bottom} - y, reader.Height());
    if (left >= right || top >= bottom)
        return;
    bool use565 = IsUse565();
    if ((callback == SpanCopy || callback == SpanCopyOpaque) && !use565 && ManyRunsPerRow(reader, top, bottom)) {
        LockstepWalk w;
        w.bytes = art.bytes;
        w.size = art.size;
        w.tableEnd = kArtHeaderSize + 2 * static_cast<size_t>(reader.Height());
        w.recordLast = reinterpret_cast<uintptr_t>(art.bytes) + art.size - 4;
        w.pixels = t.pixels;
        w.pitch = t.pitch;
        w.x = x;
        w.y = y;
        w.left = left;
        w.right = right;
        w.nextRow = static_cast<int32_t>(top);
        w.bottom = static_cast<int32_t>(bottom);
        if (callback == SpanCopy)
            DrawCopies<false>(w);
        else
            DrawCopies<true>(w);
        return;
    }
    // Short runs of a plain copy are written here: a call through the dispatcher per run of a
    // few pixels costs more than the pixels.
    const bool copyAll = callback == SpanCopy;
    const bool inlineShort = copyAll || callback == SpanCopyOpaque;
    for (auto r = static_cast<int32_t>(top); r < bottom; ++r) {
        int64_t rowIndex = (int64_t{y} + r) * t.pitch + x;
        reader.WalkRow(r, [&](int32_t column, const uint8_t* pixels, int32_t length) {
            if (column >= right)
                return false;
            int64_t start = std::max<int64_t>(column, left);
            int64_t end = std::min<int64_t>(int64_t{column} + length, right);
            if (start < end) {
                auto* src = reinterpret_cast<const uint16_t*>(pixels) + (start - column);
                auto count = static_cast<int32_t>(end - start);
                uint16_t* dst = t.pixels + (rowIndex + start);
                if (inlineShort && count <= 8) {
                    if (copyAll)
                        CopyShortRun<false>(dst, src, count);
                    else
                        CopyShortRun<true>(dst, src, count);
                } else {
                    callback(dst, src, count);
                }
                if (use565)
                    ConvertWrittenSpan(callback, dst, src, count);
            }
            return true;
        });
    }
}

void DrawArtRotated(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                    const ScreenRect& clip)
{
    DrawRotated(art, bounds, x, y, angle, clip, [](uint16_t s, uint16_t) { return s; });
}

void DrawArtRotatedBlend(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                         const ScreenRect& clip)
{
    DrawRotated(art, bounds, x, y, angle, clip, BlendThroughTable);
}

void DrawArtRotatedHueGrey(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                           const ScreenRect& clip, int32_t hue)
{
    const uint16_t* colors = GetHueColors(hue);
    DrawRotated(art, bounds, x, y, angle, clip, [colors](uint16_t s, uint16_t) { return colors[GreyLevelTable[s]]; });
}

void DrawArtRotatedHueBlend(const ArtRecord& art, const ScreenRect& bounds, int32_t x, int32_t y, int32_t angle,
                            const ScreenRect& clip, int32_t hue)
{
    const uint16_t* colors = GetHueColors(hue);
    DrawRotated(art, bounds, x, y, angle, clip,
                [colors](uint16_t s, uint16_t d) { return BlendThroughTable(colors[(s >> 5) & 31], d); });
}

void RotateRectBounds(int32_t angle, ScreenRect& rect)
{
    int32_t cosA = CosTable[angle & 255], sinA = SinTable[angle & 255];
    int32_t cx = rect.left + (rect.right - rect.left) / 2;
    int32_t cy = rect.top + (rect.bottom - rect.top) / 2;
    const int32_t corners[4][2] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}};
    ScreenRect out{9999, 9999, -9999, -9999};
    for (const auto& corner : corners) {
        int64_t dx = corner[0] - cx, dy = corner[1] - cy;
        auto px = static_cast<int32_t>(cx + ((dx * cosA - dy * sinA) >> 16));
        auto py = static_cast<int32_t>(cy - ((dx * sinA + dy * cosA) >> 16));
        out.left = std::min(out.left, px);
        out.top = std::min(out.top, py);
        out.right = std::max(out.right, px);
        out.bottom = std::max(out.bottom, py);
    }
    rect = out;
}
