#include "graphics/GumpArt.h"

#include "core/LittleEndian.h"
#include "core/RangeChecks.h"
#include "core/MulFiles.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "graphics/SpansKernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "gump records are read in place as little-endian");

namespace {

// Grow to the widest row drawn so far; rows are never cut to a fixed width. Two, so that a row
// is expanded one row ahead of the callback that reads it.
std::vector<uint16_t> g_rowBuffer(1024);
std::vector<uint16_t> g_nextRowBuffer(1024);
// The visible part of a turned image, expanded once per call, and one turned row of it.
std::vector<uint16_t> g_turnBuffer;
std::vector<uint16_t> g_turnRow;

// Pixels stored at once for each short run, and room past the width for the widest store of the
// row expansion (sixteen pixels).
constexpr int32_t kShortRun = 8;
constexpr int32_t kRowSlack = 16;

uint16_t* RowBuffer(int32_t width, std::vector<uint16_t>& buffer = g_rowBuffer)
{
    size_t needed = static_cast<size_t>(width) + kRowSlack;
    if (buffer.size() < needed)
        buffer.resize(needed);
    return buffer.data();
}

// One run at p: stores eight pixels at once and loops only for longer runs. Later runs overwrite
// what went past this one. False when the row is full (filled is then upTo).
[[gnu::always_inline]] inline bool ExpandOneRun(const uint8_t* p, uint16_t* row, int32_t& filled, int32_t upTo)
{
    uint32_t run = ReadLe32(p);
    auto count = static_cast<int32_t>(run >> 16);
    auto colour = static_cast<uint16_t>(run & 0xFFFF);
    uint16_t* d = row + filled;
    for (int32_t i = 0; i < kShortRun; ++i)
        d[i] = colour;
    if (count > kShortRun) {
        if (count > upTo - filled) {
            std::fill(d + kShortRun, row + std::max(upTo, filled + kShortRun), colour);
            filled = upTo;
            return false;
        }
        std::fill(d + kShortRun, d + count, colour);
    }
    filled += count;
    if (filled >= upTo) {
        filled = upTo;
        return false;
    }
    return true;
}

// Eight runs at p, each of at most eight pixels and together inside upTo - filled: stored one
// after the other with no checks between them. The run addresses are fixed, so the only chain
// from one run to the next is the column. False (nothing stored) when the runs do not qualify.
[[gnu::always_inline]] inline bool ExpandEightShortRuns(const uint8_t* p, uint16_t* row, int32_t& filled, int32_t upTo)
{
#if defined(__SSE2__)
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i ca = _mm_srli_epi32(a, 16), cb = _mm_srli_epi32(b, 16);
    const __m128i one = _mm_set1_epi32(1);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(ca, one), _mm_cmpeq_epi32(cb, one))) == 0xFFFF &&
        upTo - filled >= 8) {
        // Eight one-pixel runs (shading): their colours, sign-extended so the saturating pack
        // keeps them as they are.
        __m128i colours = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + filled), colours);
        filled += 8;
        return true;
    }
    const __m128i slack = _mm_set1_epi32(kShortRun);
    __m128i longer = _mm_or_si128(_mm_cmpgt_epi32(ca, slack), _mm_cmpgt_epi32(cb, slack));
    __m128i sum = _mm_add_epi32(ca, cb);
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    int32_t total = _mm_cvtsi128_si32(sum);
    if (_mm_movemask_epi8(longer) != 0 || total > upTo - filled)
        return false;
#else
    int32_t total = 0;
    bool longer = false;
    for (int32_t i = 0; i < 8; ++i) {
        auto count = static_cast<int32_t>(ReadLe32(p + 4 * i) >> 16);
        longer |= count > kShortRun;
        total += count;
    }
    if (longer || total > upTo - filled)
        return false;
#endif
    uint16_t* d = row + filled;
    for (int32_t i = 0; i < 8; ++i) {
        uint32_t run = ReadLe32(p + 4 * i);
        auto colour = static_cast<uint16_t>(run & 0xFFFF);
        for (int32_t k = 0; k < kShortRun; ++k)
            d[k] = colour;
        d += run >> 16;
    }
    filled += total;
    return true;
}

// Expands columns [0, upTo) of row r (upTo <= width). Runs are read only inside the record;
// columns the runs do not reach are transparent. Stores may pass upTo into the slack or into
// columns a caller does not read. Art is mostly short runs (shading, edges): they go eight at a
// time, and a group holding a longer run, or reaching upTo, goes run by run. wideStep, when
// given, is tried first on each group of eight runs (same contract as ExpandEightShortRuns,
// except that it may also end the row).
// The bytes of runs an expansion read, [begin, end).
struct RunsRead {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
};

// Runs from p on into columns [filled, upTo), then the columns they leave transparent; returns
// where the runs read ended.
template <typename WideStep>
[[gnu::always_inline]] inline const uint8_t* ExpandRunsWith(const uint8_t* p, const uint8_t* end, uint16_t* row,
                                                            int32_t filled, int32_t upTo, WideStep&& wideStep)
{
    bool more = filled < upTo;
    while (more && end - p >= 4) {
        if (end - p >= 32 && (wideStep(p, row, filled, upTo) || ExpandEightShortRuns(p, row, filled, upTo))) {
            p += 32;
            more = filled < upTo;
            continue;
        }
        more = ExpandOneRun(p, row, filled, upTo);
        p += 4;
    }
    std::fill(row + filled, row + upTo, uint16_t{0});
    return p;
}

template <typename WideStep>
[[gnu::always_inline]] inline RunsRead ExpandRowWith(const GumpArtRecord& record, int32_t r, uint16_t* row,
                                                     int32_t upTo, WideStep&& wideStep)
{
    uint64_t pos = static_cast<uint64_t>(ReadLe32(record.bytes + 4 * static_cast<size_t>(r))) * 4;
    if (pos >= record.size || upTo <= 0) {
        std::fill(row, row + std::max(upTo, 0), uint16_t{0});
        return {};
    }
    const uint8_t* p = record.bytes + pos;
    return {p, ExpandRunsWith(p, record.bytes + record.size, row, 0, upTo, wideStep)};
}

VELMORA_RANGE_CHECKED_KERNEL RunsRead ExpandRowPortable(const GumpArtRecord& record, int32_t r, uint16_t* row,
                                                        int32_t upTo)
{
    return ExpandRowWith(record, r, row, upTo, [](const uint8_t*, uint16_t*, int32_t&, int32_t) { return false; });
}

using RowExpander = RunsRead (*)(const GumpArtRecord& record, int32_t r, uint16_t* row, int32_t upTo);

// Row r expanded with its ranges checked once (core/RangeChecks.h): the row's stores and the row's
// offset before, the runs read after (the expander finds where they end).
template <typename Expand>
[[gnu::always_inline]] inline void ExpandCheckedRow(Expand&& expand, const GumpArtRecord& record, int32_t r,
                                                    uint16_t* row, int32_t upTo)
{
    CheckPixels(row, upTo + kRowSlack, true);
    CheckRange(record.bytes + 4 * static_cast<size_t>(r), 4, false);
    const RunsRead read = expand(record, r, row, upTo);
    CheckRange(read.begin, static_cast<size_t>(read.end - read.begin), false);
}

// The visible rows [y0, y1) and columns [x0, x1) of a record drawn at (x, y).
struct GumpRows {
    int32_t x, y, x0, x1, y0, y1;
    uint16_t* destination;
    int32_t pitch;
};

// Each row is expanded before the span of the row above is drawn: a span reading the row right
// after its many small stores would wait for them to land.
template <typename Expand, typename Span>
[[gnu::always_inline]] inline void DrawRowsWith(Expand&& expand, Span&& span, const GumpArtRecord& record,
                                                const GumpRows& at)
{
    uint16_t* row = RowBuffer(record.width);
    uint16_t* next = RowBuffer(record.width, g_nextRowBuffer);
    const int32_t count = at.x1 - at.x0;
    ExpandCheckedRow(expand, record, at.y0 - at.y, row, at.x1 - at.x);
    for (int32_t sy = at.y0; sy < at.y1; ++sy) {
        if (sy + 1 < at.y1)
            ExpandCheckedRow(expand, record, sy + 1 - at.y, next, at.x1 - at.x);
        span(at.destination + static_cast<size_t>(sy) * at.pitch + at.x0, row + (at.x0 - at.x), count);
        std::swap(row, next);
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_GUMP_WIDE_ROWS 1
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512bitalg")

// Eight runs of 1 to 16 pixels, 16 pixels in all at most, expanded with no loop: the ends of the
// runs (running sums of their lengths) become one bit each in a 16-bit mask, and column j takes
// the colour of run popcount(mask & bits 0..j). When the row ends inside the sixteen columns,
// only the runs starting before its end count, and the row is done.
[[gnu::always_inline]] inline bool ExpandEightRunsWide(const uint8_t* p, uint16_t* row, int32_t& filled, int32_t upTo)
{
    const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
    __m256i runs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i counts = _mm256_srli_epi32(runs, 16);
    if (_mm256_cmpeq_epi32_mask(counts, one) == 0xFF && upTo - filled >= 8) {
        // Eight one-pixel runs (shading): their colours as they are.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + filled), _mm256_cvtepi32_epi16(runs));
        filled += 8;
        return true;
    }
    // A run of no pixels would share its end bit with the run before it.
    __mmask8 empty = _mm256_cmpeq_epi32_mask(counts, zero);
    __m256i ends = _mm256_add_epi32(counts, _mm256_alignr_epi32(counts, zero, 7));
    ends = _mm256_add_epi32(ends, _mm256_alignr_epi32(ends, zero, 6));
    ends = _mm256_add_epi32(ends, _mm256_alignr_epi32(ends, zero, 4));
    const int32_t total = _mm256_extract_epi32(ends, 7), need = upTo - filled;
    const bool whole = empty == 0 && total <= 16 && total <= need;
    if (!whole) {
        if (need > 16)
            return false;
        __mmask8 before = _mm256_cmplt_epi32_mask(_mm256_sub_epi32(ends, counts), _mm256_set1_epi32(need));
        if ((empty & before) != 0)
            return false;
    }
    __m256i bits = _mm256_sllv_epi32(one, ends);
    __m128i mask = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    mask = _mm_or_si128(mask, _mm_shuffle_epi32(mask, 0x4E));
    mask = _mm_or_si128(mask, _mm_shuffle_epi32(mask, 0xB1));
    const __m256i upToColumn = _mm256_set_epi16(-1, 0x7FFF, 0x3FFF, 0x1FFF, 0xFFF, 0x7FF, 0x3FF, 0x1FF, 0xFF, 0x7F, 0x3F,
                                                0x1F, 0xF, 0x7, 0x3, 0x1);
    __m256i runOfColumn = _mm256_popcnt_epi16(_mm256_and_si256(_mm256_broadcastw_epi16(mask), upToColumn));
    __m256i colours = _mm256_castsi128_si256(_mm256_cvtepi32_epi16(runs));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + filled), _mm256_permutexvar_epi16(runOfColumn, colours));
    filled = whole ? filled + total : upTo;
    return true;
}

RunsRead ExpandRowWide(const GumpArtRecord& record, int32_t r, uint16_t* row, int32_t upTo)
{
    return ExpandRowWith(record, r, row, upTo, [](const uint8_t* p, uint16_t* row, int32_t& filled, int32_t upTo) {
        return ExpandEightRunsWide(p, row, filled, upTo);
    });
}

#pragma GCC pop_options

bool HasWideRows()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bitalg");
}
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_GUMP_AVX2_ROWS 1
#pragma GCC push_options
#pragma GCC target("avx2")

// The eight runs of ExpandEightRunsWide with AVX2 only. Eight one-pixel runs (shading) are
// their colours packed. Otherwise, when each half of four runs holds eight pixels or fewer, the
// end bits of each half's runs make an 8-bit mask, and the popcount of each column's part of it,
// per 16-bit lane from two nibble lookups, becomes a byte shuffle over the half's four colours;
// the halves are stored one after the other. Anything else up to 16 pixels takes the same steps
// over all eight runs. One or two stores a group, where a store per run costs more than this
// arithmetic.
[[gnu::always_inline]] inline bool ExpandEightRunsAvx2(const uint8_t* p, uint16_t* row, int32_t& filled, int32_t upTo)
{
    const __m256i runs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i counts = _mm256_srli_epi32(runs, 16);
    const int32_t need = upTo - filled;
    const __m256i low = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9, 12,
                                         13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i colours = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(runs, low), _MM_SHUFFLE(2, 0, 2, 0));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(counts, _mm256_set1_epi32(1))) == -1 && need >= 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + filled), _mm256_castsi256_si128(colours));
        filled += 8;
        return true;
    }
    // Running sums of the lengths inside each half (four runs).
    __m256i ends = _mm256_add_epi32(counts, _mm256_slli_si256(counts, 4));
    ends = _mm256_add_epi32(ends, _mm256_slli_si256(ends, 8));
    // Each half of eight pixels or fewer, no run empty, the two inside the row: each half picks
    // its own eight columns, with no step across the halves, and is stored where the first ends.
    const __m256i unfit = _mm256_or_si256(_mm256_cmpeq_epi32(counts, _mm256_setzero_si256()),
                                          _mm256_cmpgt_epi32(ends, _mm256_set1_epi32(8)));
    if (_mm256_testz_si256(unfit, unfit)) {
        const int32_t first = _mm256_extract_epi32(ends, 3), second = _mm256_extract_epi32(ends, 7);
        if (first + second <= need) {
            __m256i bits = _mm256_sllv_epi32(_mm256_set1_epi32(1), ends);
            bits = _mm256_or_si256(bits, _mm256_shuffle_epi32(bits, 0x4E));
            bits = _mm256_or_si256(bits, _mm256_shuffle_epi32(bits, 0xB1));
            const __m256i firstWord = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,
                                                       1, 0, 1, 0, 1, 0, 1, 0, 1);
            const __m256i upToColumn = _mm256_setr_epi16(0x1, 0x3, 0x7, 0xF, 0x1F, 0x3F, 0x7F, 0xFF, 0x1, 0x3, 0x7, 0xF,
                                                         0x1F, 0x3F, 0x7F, 0xFF);
            // At most eight bits, so the high byte of each lane is 0 and looks up 0.
            const __m256i ofColumn = _mm256_and_si256(_mm256_shuffle_epi8(bits, firstWord), upToColumn);
            const __m256i twiceBitsIn = _mm256_setr_epi8(0, 2, 2, 4, 2, 4, 4, 6, 2, 4, 4, 6, 4, 6, 6, 8, 0, 2, 2, 4, 2, 4,
                                                         4, 6, 2, 4, 4, 6, 4, 6, 6, 8);
            const __m256i twiceRun = _mm256_add_epi8(
                _mm256_shuffle_epi8(twiceBitsIn, _mm256_and_si256(ofColumn, _mm256_set1_epi8(0x0F))),
                _mm256_shuffle_epi8(twiceBitsIn, _mm256_srli_epi16(ofColumn, 4)));
            const __m256i pick = _mm256_add_epi8(_mm256_add_epi8(twiceRun, _mm256_slli_epi16(twiceRun, 8)),
                                                 _mm256_set1_epi16(0x0100));
            const __m256i out = _mm256_shuffle_epi8(_mm256_shuffle_epi8(runs, low), pick);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + filled), _mm256_castsi256_si128(out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + filled + first), _mm256_extracti128_si256(out, 1));
            filled += first + second;
            return true;
        }
    }
    // Otherwise over all eight: the first half's sum carried into the second.
    const __m256i last = _mm256_shuffle_epi32(ends, 0xFF);
    ends = _mm256_add_epi32(ends, _mm256_permute2x128_si256(last, last, 0x08));
    const int32_t total = _mm256_extract_epi32(ends, 7);
    // A run of no pixels would share its end bit with the run before it.
    const int32_t empty =
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(counts, _mm256_setzero_si256())));
    const bool whole = empty == 0 && total <= 16 && total <= need;
    if (!whole) {
        if (need > 16)
            return false;
        const __m256i starts = _mm256_sub_epi32(ends, counts);
        const int32_t before =
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(need), starts)));
        if ((empty & before) != 0)
            return false;
    }
    const __m256i bits = _mm256_sllv_epi32(_mm256_set1_epi32(1), ends);
    __m128i mask = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    mask = _mm_or_si128(mask, _mm_shuffle_epi32(mask, 0x4E));
    mask = _mm_or_si128(mask, _mm_shuffle_epi32(mask, 0xB1));
    const __m256i upToColumn = _mm256_set_epi16(-1, 0x7FFF, 0x3FFF, 0x1FFF, 0xFFF, 0x7FF, 0x3FF, 0x1FF, 0xFF, 0x7F, 0x3F,
                                                0x1F, 0xF, 0x7, 0x3, 0x1);
    const __m256i ofColumn = _mm256_and_si256(_mm256_broadcastw_epi16(mask), upToColumn);
    // Twice the bits set in each nibble, so that the sums are byte offsets of 16-bit colours.
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i twiceBitsIn = _mm256_setr_epi8(0, 2, 2, 4, 2, 4, 4, 6, 2, 4, 4, 6, 4, 6, 6, 8, 0, 2, 2, 4, 2, 4, 4, 6,
                                                 2, 4, 4, 6, 4, 6, 6, 8);
    const __m256i byteCounts =
        _mm256_add_epi8(_mm256_shuffle_epi8(twiceBitsIn, _mm256_and_si256(ofColumn, nibble)),
                        _mm256_shuffle_epi8(twiceBitsIn, _mm256_and_si256(_mm256_srli_epi16(ofColumn, 4), nibble)));
    // Each byte of a column's lane plus the other byte: twice the column's run in both. Run k's
    // colour is bytes 2k and 2k + 1 of the colours, which both halves hold.
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9,
                                          8, 11, 10, 13, 12, 15, 14);
    const __m256i pick = _mm256_add_epi8(_mm256_add_epi8(byteCounts, _mm256_shuffle_epi8(byteCounts, swap)),
                                         _mm256_set1_epi16(0x0100));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + filled), _mm256_shuffle_epi8(colours, pick));
    filled = whole ? filled + total : upTo;
    return true;
}

// Groups of eight runs while the record holds them and they qualify, with one test of the room
// left per group; from the first group that does not (a run longer than 16 pixels, the row's
// end), the rest of the row as the portable expander takes it. A loop that went back to the
// groups after each such step measured slower on shaded art.
[[gnu::always_inline]] inline RunsRead ExpandRowAvx2Inline(const GumpArtRecord& record, int32_t r, uint16_t* row,
                                                           int32_t upTo)
{
    uint64_t pos = static_cast<uint64_t>(ReadLe32(record.bytes + 4 * static_cast<size_t>(r))) * 4;
    if (pos >= record.size || upTo <= 0) {
        std::fill(row, row + std::max(upTo, 0), uint16_t{0});
        return {};
    }
    const uint8_t* p = record.bytes + pos;
    const uint8_t* end = record.bytes + record.size;
    int32_t filled = 0;
    for (ptrdiff_t groups = (end - p) / 32; groups > 0; --groups) {
        if (!ExpandEightRunsAvx2(p, row, filled, upTo))
            break;
        p += 32;
        if (filled >= upTo)
            return {record.bytes + pos, p};
    }
    return {record.bytes + pos, ExpandRunsWith(p, end, row, filled, upTo, [](const uint8_t*, uint16_t*, int32_t&,
                                                                            int32_t) { return false; })};
}

RunsRead ExpandRowAvx2(const GumpArtRecord& record, int32_t r, uint16_t* row, int32_t upTo)
{
    return ExpandRowAvx2Inline(record, r, row, upTo);
}

// SpanCopyOpaque's pixels (each non-zero source pixel, the target's elsewhere) 16 at a time.
// The last 16 are read first: that step may overlap the one before, and a read of pixels just
// written in part would wait for the write; where the two overlap both write the same pixels.
[[gnu::always_inline]] inline void CopyOpaqueRow(uint16_t* d, const uint16_t* s, int32_t count)
{
    CheckPixels(d, count, true);
    CheckPixels(s, count, false);
    if (count < 16) {
        for (int32_t i = 0; i < count; ++i)
            if (s[i] != 0)
                d[i] = s[i];
        return;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lastKept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + count - 16));
    for (int32_t i = 0; i + 16 < count; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i kept = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_blendv_epi8(v, kept, _mm256_cmpeq_epi16(v, zero)));
    }
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + count - 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + count - 16),
                        _mm256_blendv_epi8(v, lastKept, _mm256_cmpeq_epi16(v, zero)));
}

// The rows of a record with the AVX2 expansion inlined into the walk, and the opaque copy (most
// gumps) drawn here rather than through the dispatcher, without a call per row for either.
void DrawRowsAvx2(SpanCallback callback, bool convert, const GumpArtRecord& record, const GumpRows& at)
{
    DrawRowsWith(ExpandRowAvx2Inline,
                 [callback, convert](uint16_t* d, const uint16_t* s, int32_t count) {
                     if (callback == SpanCopyOpaque && !convert) {
                         CopyOpaqueRow(d, s, count);
                         return;
                     }
                     callback(d, s, count);
                     if (convert)
                         ConvertWrittenSpan(callback, d, s, count);
                 },
                 record, at);
}

#pragma GCC pop_options
#endif

// The expander of the span level in use, so tests that switch levels hold both against the
// same reference.
RowExpander CurrentRowExpander()
{
#if defined(VELMORA_GUMP_WIDE_ROWS)
    static const bool wide = HasWideRows();
    if (wide && CurrentSpanLevel() == SpanLevel::Avx512)
        return ExpandRowWide;
#endif
#if defined(VELMORA_GUMP_AVX2_ROWS)
    if (CurrentSpanLevel() != SpanLevel::Portable)
        return ExpandRowAvx2;
#endif
    return ExpandRowPortable;
}

// The visible span [first, last) of an image axis at position p and size n inside [low, high).
void VisibleRange(int32_t p, int32_t n, int32_t low, int32_t high, int32_t& first, int32_t& last)
{
    first = static_cast<int32_t>(std::max<int64_t>(p, low));
    last = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(p) + n, high));
}

// Source pixel (c, r) of pixel (X, Y) of the image turned by turn quarter turns.
inline void SourceOfTurned(int32_t turn, int32_t w, int32_t h, int32_t X, int32_t Y, int32_t& c, int32_t& r)
{
    switch (turn) {
    case 1: c = w - 1 - Y; r = X; break;
    case 2: c = w - 1 - X; r = h - 1 - Y; break;
    case 3: c = Y; r = h - 1 - X; break;
    default: c = X; r = Y; break;
    }
}

// Shared walk of the turned blitters. fetchRows(c0, c1, r0, r1, out) fills out with source
// columns [c0, c1) of rows [r0, r1), row by row; only the visible part is ever fetched.
template <typename FetchRows>
void DrawTurned(SpanCallback callback, int32_t w, int32_t h, const ScreenRect& clip, int32_t x, int32_t y,
                uint16_t* destination, int32_t pitch, int32_t height, int32_t turn, FetchRows&& fetchRows)
{
    turn &= 3;
    int32_t tw = (turn & 1) ? h : w;
    int32_t th = (turn & 1) ? w : h;
    int32_t x0, x1, y0, y1;
    VisibleRange(x, tw, std::max(clip.left, 0), std::min(clip.right, pitch), x0, x1);
    VisibleRange(y, th, std::max(clip.top, 0), std::min(clip.bottom, height), y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Source rectangle of the visible turned rectangle: map two opposite corners.
    int32_t ca, ra, cb, rb;
    SourceOfTurned(turn, w, h, x0 - x, y0 - y, ca, ra);
    SourceOfTurned(turn, w, h, x1 - 1 - x, y1 - 1 - y, cb, rb);
    int32_t c0 = std::min(ca, cb), c1 = std::max(ca, cb) + 1;
    int32_t r0 = std::min(ra, rb), r1 = std::max(ra, rb) + 1;
    int32_t subWidth = c1 - c0;
    g_turnBuffer.resize(static_cast<size_t>(subWidth) * (r1 - r0));
    uint16_t* sub = g_turnBuffer.data();
    fetchRows(c0, c1, r0, r1, sub);
    // A turned row is gathered and handed over as one span; the stipple, whose phase changes with
    // every call, keeps one call per pixel.
    const bool perPixel = callback == SpanStipple;
    g_turnRow.resize(static_cast<size_t>(x1 - x0));
    for (int32_t Y = y0; Y < y1; ++Y) {
        uint16_t* d = destination + static_cast<size_t>(Y) * pitch;
        if (turn == 0) {
            callback(d + x0, sub + static_cast<size_t>(Y - y - r0) * subWidth + (x0 - x - c0), x1 - x0);
            continue;
        }
        if (!perPixel) {
            // Along a turned row the source steps by a fixed amount: down a column for a quarter
            // turn, back along a row for a half turn, up a column for three quarters.
            int32_t c, r;
            SourceOfTurned(turn, w, h, x0 - x, Y - y, c, r);
            const ptrdiff_t step = turn == 1 ? subWidth : turn == 2 ? -1 : -subWidth;
            const uint16_t* from = sub + static_cast<ptrdiff_t>(r - r0) * subWidth + (c - c0);
            uint16_t* row = g_turnRow.data();
            for (int32_t i = 0, n = x1 - x0; i < n; ++i, from += step)
                row[i] = *from;
            callback(d + x0, row, x1 - x0);
            continue;
        }
        for (int32_t X = x0; X < x1; ++X) {
            int32_t c, r;
            SourceOfTurned(turn, w, h, X - x, Y - y, c, r);
            callback(d + X, sub + static_cast<size_t>(r - r0) * subWidth + (c - c0), 1);
        }
    }
}

} // namespace

bool MakeGumpArtRecord(const uint8_t* bytes, size_t size, int32_t extra, GumpArtRecord& out)
{
    out = {};
    int32_t width = static_cast<int32_t>((static_cast<uint32_t>(extra) >> 16) & 0xFFFF);
    int32_t height = static_cast<int32_t>(static_cast<uint32_t>(extra) & 0xFFFF);
    if (bytes == nullptr || static_cast<uint64_t>(height) * 4 > size)
        return false;
    out = {bytes, size, width, height};
    return true;
}

bool FindGumpArt(int32_t id, GumpArtRecord& out)
{
    int32_t length = 0, extra = 0;
    const uint8_t* bytes = GetMulEntry(kMulGumpIdx, kMulGumpArt, id, &length, &extra);
    return MakeGumpArtRecord(bytes, static_cast<size_t>(std::max(length, 0)), extra, out);
}

int32_t GetGumpSize(int32_t id, int32_t* width, int32_t* height)
{
    GumpArtRecord record;
    bool found = FindGumpArt(id, record);
    if (width != nullptr)
        *width = record.width;
    if (height != nullptr)
        *height = record.height;
    return found ? 1 : 0;
}

int32_t GumpArtWidth(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return w;
}

int32_t GumpArtHeight(int32_t id)
{
    int32_t w = 0, h = 0;
    GetGumpSize(id, &w, &h);
    return h;
}

uint16_t GetGumpRecordPixel(const GumpArtRecord& record, int32_t x, int32_t y)
{
    if (record.bytes == nullptr || x < 0 || y < 0 || x >= record.width || y >= record.height)
        return 0;
    uint64_t pos = static_cast<uint64_t>(ReadLe32(record.bytes + 4 * static_cast<size_t>(y))) * 4;
    int32_t column = 0;
    while (pos + 4 <= record.size) {
        uint32_t run = ReadLe32(record.bytes + pos);
        pos += 4;
        column += static_cast<int32_t>(run >> 16);
        if (x < column)
            return static_cast<uint16_t>(run & 0xFFFF);
    }
    return 0;
}

uint16_t GetGumpPixel(int32_t id, int32_t x, int32_t y)
{
    GumpArtRecord record;
    if (!FindGumpArt(id, record))
        return 0;
    uint16_t colour = GetGumpRecordPixel(record, x, y);
    return IsUse565() ? Convert555To565(colour) : colour;
}

void DrawGumpRecord(SpanCallback callback, const GumpArtRecord& record, const ScreenRect* clip, int32_t x, int32_t y,
                    uint16_t* destination, int32_t pitch, int32_t height)
{
    if (record.bytes == nullptr || destination == nullptr)
        return;
    int32_t x0, x1, y0, y1;
    VisibleRange(x, record.width, 0, pitch, x0, x1);
    VisibleRange(y, record.height, 0, height, y0, y1);
    if (clip != nullptr) {
        x0 = std::max(x0, clip->left);
        x1 = std::min(x1, clip->right);
        y0 = std::max(y0, clip->top);
        y1 = std::min(y1, clip->bottom);
    }
    if (x0 >= x1 || y0 >= y1)
        return;
    const bool convert = IsUse565();
    const GumpRows at{x, y, x0, x1, y0, y1, destination, pitch};
    const RowExpander expandRow = CurrentRowExpander();
#if defined(VELMORA_GUMP_AVX2_ROWS)
    if (expandRow == ExpandRowAvx2) {
        DrawRowsAvx2(callback, convert, record, at);
        return;
    }
#endif
    DrawRowsWith(expandRow,
                 [callback, convert](uint16_t* d, const uint16_t* s, int32_t count) {
                     callback(d, s, count);
                     if (convert)
                         ConvertWrittenSpan(callback, d, s, count);
                 },
                 record, at);
}

void DrawGump(SpanCallback callback, int32_t id, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
              int32_t height)
{
    GumpArtRecord record;
    if (FindGumpArt(id, record))
        DrawGumpRecord(callback, record, nullptr, x, y, destination, pitch, height);
}

void DrawGumpClipped(SpanCallback callback, int32_t id, const ScreenRect& clip, int32_t x, int32_t y,
                     uint16_t* destination, int32_t pitch, int32_t height)
{
    GumpArtRecord record;
    if (FindGumpArt(id, record))
        DrawGumpRecord(callback, record, &clip, x, y, destination, pitch, height);
}

int32_t DrawGumpRotated(SpanCallback callback, int32_t id, const ScreenRect& clip, int32_t x, int32_t y,
                        uint16_t* destination, int32_t pitch, int32_t height, int32_t turn)
{
    GumpArtRecord record;
    if (id == 0 || !FindGumpArt(id, record))
        return 0;
    if (destination == nullptr)
        return 1;
    DrawTurned(callback, record.width, record.height, clip, x, y, destination, pitch, height, turn,
               [&](int32_t c0, int32_t c1, int32_t r0, int32_t r1, uint16_t* out) {
                   uint16_t* row = RowBuffer(record.width);
                   const RowExpander expandRow = CurrentRowExpander();
                   for (int32_t r = r0; r < r1; ++r) {
                       ExpandCheckedRow(expandRow, record, r, row, c1);
                       for (int32_t c = c0; c < c1; ++c)
                           *out++ = row[c] != 0 ? static_cast<uint16_t>(row[c] | 0x8000) : 0;
                   }
               });
    return 1;
}

void BlitBitmapClipped(SpanCallback callback, const uint16_t* source, const ScreenRect& clip, int32_t width,
                       int32_t height, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                       int32_t destinationHeight)
{
    if (source == nullptr || destination == nullptr)
        return;
    int32_t x0, x1, y0, y1;
    // The destination bounds hold on every side, the left and top included.
    VisibleRange(x, width, std::max(clip.left, 0), std::min(clip.right, pitch), x0, x1);
    VisibleRange(y, height, std::max(clip.top, 0), std::min(clip.bottom, destinationHeight), y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int32_t sy = y0; sy < y1; ++sy)
        callback(destination + static_cast<size_t>(sy) * pitch + x0,
                 source + static_cast<size_t>(sy - y) * width + (x0 - x), x1 - x0);
}

void BlitBitmap(SpanCallback callback, const uint16_t* source, int32_t width, int32_t height, int32_t x, int32_t y,
                uint16_t* destination, int32_t pitch, int32_t destinationHeight)
{
    BlitBitmapClipped(callback, source, ScreenRect{0, 0, pitch, destinationHeight}, width, height, x, y, destination,
                      pitch, destinationHeight);
}

void BlitBitmapRotated(SpanCallback callback, const uint16_t* source, const ScreenRect& clip, int32_t width,
                       int32_t height, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                       int32_t destinationHeight, int32_t turn)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    DrawTurned(callback, width, height, clip, x, y, destination, pitch, destinationHeight, turn,
               [&](int32_t c0, int32_t c1, int32_t r0, int32_t r1, uint16_t* out) {
                   for (int32_t r = r0; r < r1; ++r)
                       out = std::copy(source + static_cast<size_t>(r) * width + c0,
                                       source + static_cast<size_t>(r) * width + c1, out);
               });
}
