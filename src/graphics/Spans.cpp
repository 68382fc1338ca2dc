/*
 * Draws runs of 16-bit pixels: copying, hueing, blending, stippling or recolouring count source
 * pixels onto count destination pixels. A public Span function gathers what its kernel needs (hue
 * colours, blend table, stipple start or blood shades) into a SpanArgs, has the ranges checked
 * once, and jumps to the AVX-512, AVX2 or portable kernel that g_level names. The portable kernels
 * here take groups of eight pixels through generic vectors and finish with a scalar loop, so both
 * halves must give the same result for the same pixel. CurrentHue, SelectedBlendTable and the
 * stipple phase are globals read at the moment of the call, so they have to be set before it.
 * ConvertWrittenSpan runs after a callback and relies on the stipple start the last SpanStipple
 * left behind.
 */
#include "graphics/Spans.h"

#include "core/RangeChecks.h"
#include "graphics/Hues.h"
#include "graphics/SpansKernels.h"

#include <cstring>

// The vector helpers and the portable kernels: their ranges are checked by the dispatch below.
VELMORA_RANGE_CHECKED_KERNELS_BEGIN

namespace {

// Eight pixels at a time through the compiler's generic vectors: the bitwise blends and the
// transparent-pixel selects run as SIMD on any target without intrinsics.
using V8 = uint16_t __attribute__((vector_size(16)));
constexpr int32_t kLanes = 8;

// Goes through memcpy because a span may begin at any pixel, while dereferencing a V8 pointer
// would demand 16-byte alignment.
inline V8 Load(const uint16_t* p)
{
    V8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint16_t* p, V8 v) { std::memcpy(p, &v, sizeof v); }
inline V8 Splat(uint16_t x) { return V8{} + x; }

// The half-and-half blend. Both colours are masked before the add, so one sum holds all three
// channels, and the final | 1 keeps the result from being 0, which other draws would take for
// transparent.
template <typename T>
inline T Avg50(T s, T d)
{
    return static_cast<T>((((d & kMaskHalf) + (s & kMaskHalf)) >> 1) | 1);
}
// Weighs s three to one: the inner average gives a quarter of each colour's worth once halved
// again, and the masked s adds another half. Swapping the arguments therefore gives the
// one-quarter blend, as Blend25 does.
template <typename T>
inline T Avg75(T s, T d)
{
    return static_cast<T>((((((d & kMaskQuarter) + (s & kMaskQuarter)) >> 1) + (s & kMaskHalf)) >> 1) | 1);
}
// Same arithmetic as Avg50, but in 16-bit lanes that would wrap where the scalar form widens to
// int. Two 5-5-5 values add up to at most 0xFFFE, so the sum still fits.
inline V8 Avg50V(V8 s, V8 d) { return (((d & kMaskHalf) + (s & kMaskHalf)) >> 1) | 1; }
inline V8 Avg75V(V8 s, V8 d) { return (((((d & kMaskQuarter) + (s & kMaskQuarter)) >> 1) + (s & kMaskHalf)) >> 1) | 1; }
// Lanes of `value` where the source is non-zero, the destination elsewhere.
inline V8 SelectNonZero(V8 s, V8 value, V8 d)
{
    // A vector comparison yields all ones or all zeros per lane, so the result serves directly as
    // a bit mask.
    V8 mask = reinterpret_cast<V8>(s != 0);
    return (value & mask) | (d & ~mask);
}

// Compares the red-green pair with the green-blue pair, which match only when all three channels
// are equal. 0x4210 (16, 16, 16) gives 0x210 on both sides. Black counts as grey, and a value with
// bit 15 set never does.
inline bool IsGrey(uint16_t s) { return (s >> 5) == (s & 0x3FF); }
inline uint16_t Red(uint16_t s) { return static_cast<uint16_t>((s >> 10) & 31); }
inline uint16_t Green(uint16_t s) { return static_cast<uint16_t>((s >> 5) & 31); }

// The table's first index is the destination channel and the second the source channel; swapping
// them would reverse the two subtracting blends.
inline uint16_t TableBlend(const BlendTable& t, uint16_t s, uint16_t d)
{
    return static_cast<uint16_t>(t[(d >> 10) & 31][(s >> 10) & 31] << 10 | t[(d >> 5) & 31][(s >> 5) & 31] << 5 |
                                 t[d & 31][s & 31]);
}

// The hued and table-blended spans run eight pixels at a time where the processor can shuffle
// bytes: a hue's 32 colours fit four 16-byte shuffle tables, and the seven blend tables are
// their own formulas on 5-bit channels. Short runs (glyphs) stay scalar, where building the
// shuffle tables would cost more than it saves.
constexpr int32_t kVectorMinimum = 16;
using V16B = uint8_t __attribute__((vector_size(16)));

// The 32 colours split into low and high bytes, because a byte shuffle picks from 16 single bytes:
// element 0 holds colours 0 to 15, element 1 colours 16 to 31. With clang just the colors pointer
// is filled, so the hue table must outlive this struct.
struct HueShuffle {
    V16B low[2], high[2];
#if defined(__clang__)
    const uint16_t* colors;
#endif
};

// Reads exactly 32 colours, so it costs the same for a short run as for a long one.
[[gnu::always_inline]] inline HueShuffle MakeHueShuffle(const uint16_t* colors)
{
    HueShuffle h;
#if defined(__clang__)
    // Without the shuffle the lookup reads the colours themselves: tables built byte by byte and
    // read back lane by lane stalled on every store they waited for.
    h.colors = colors;
#else
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t i = 0; i < 16; ++i) {
            h.low[half][i] = static_cast<uint8_t>(colors[half * 16 + i] & 0xFF);
            h.high[half][i] = static_cast<uint8_t>(colors[half * 16 + i] >> 8);
        }
#endif
    return h;
}

// colors[index] for eight indices 0..31.
[[gnu::always_inline]] inline V8 HueLookup(const HueShuffle& h, V8 index)
{
#if defined(__clang__)
    // clang has no run-time vector shuffle builtin; look the lanes up one by one.
    V8 result;
    for (int32_t i = 0; i < 8; ++i)
        result[i] = h.colors[index[i] & 31];
    return result;
#else
    // Both bytes of a lane get the same entry number, so the low and the high byte tables can
    // share one mask. Index 21 has low bits 5 and gives 0x0505; the & 0x00FF and & 0xFF00 below
    // then keep the byte each table supplies.
    V8 low4 = index & 15;
    V16B mask = reinterpret_cast<V16B>(low4 | (low4 << 8));
    V8 first = (reinterpret_cast<V8>(__builtin_shuffle(h.low[0], mask)) & 0x00FF) |
               (reinterpret_cast<V8>(__builtin_shuffle(h.high[0], mask)) & 0xFF00);
    V8 second = (reinterpret_cast<V8>(__builtin_shuffle(h.low[1], mask)) & 0x00FF) |
                (reinterpret_cast<V8>(__builtin_shuffle(h.high[1], mask)) & 0xFF00);
    // Bit 4 of the index picks the half. For index 21, first holds colour 5 and second colour 21,
    // and the set bit selects second.
    V8 upper = reinterpret_cast<V8>((index & 16) != 0);
    return (second & upper) | (first & ~upper);
#endif
}

[[gnu::always_inline]] inline V8 RedV(V8 s) { return (s >> 10) & 31; }
[[gnu::always_inline]] inline V8 GreenV(V8 s) { return (s >> 5) & 31; }
// The lane form of IsGrey; the two must agree, or the last few pixels of a span would be hued by
// another rule than the rest.
[[gnu::always_inline]] inline V8 GreyMaskV(V8 s) { return reinterpret_cast<V8>((s >> 5) == (s & 0x3FF)); }
[[gnu::always_inline]] inline V8 Select(V8 mask, V8 a, V8 b) { return (a & mask) | (b & ~mask); }
[[gnu::always_inline]] inline V8 MinV(V8 a, V8 b) { return a < b ? a : b; }

// One 5-bit channel of eight pixels by formula instead of by table. The results must equal the
// matching entries of BlendTables, since the scalar tail of the same span reads those. With d 20
// and s 12 the product is 240 >> 5 = 7, so kBlendHalfSumProduct gives 16 + 7 = 23 and
// kBlendQuarterSumProduct 8 + 7 = 15.
template <int32_t Mode>
[[gnu::always_inline]] inline V8 BlendChannelV(V8 d, V8 s)
{
    // At most 31 * 31 >> 5 = 30, so multiplying full by full loses one step. The largest sum
    // formed below, 31 + 31 + 30, is far from overflowing a lane.
    V8 product = (d * s) >> 5;
    if constexpr (Mode == kBlendMultiply)
        return product;
    else if constexpr (Mode == kBlendAdd)
        return MinV(d + s, Splat(31));
    else if constexpr (Mode == kBlendAddProduct)
        return MinV(d + s + product, Splat(31));
    else if constexpr (Mode == kBlendHalfSumProduct)
        return MinV(((d + s) >> 1) + product, Splat(31));
    else if constexpr (Mode == kBlendQuarterSumProduct)
        return MinV(((d + s) >> 2) + product, Splat(31));
    else if constexpr (Mode == kBlendSubtractSource)
        return d > s ? d - s : Splat(0);
    else if constexpr (Mode == kBlendSubtractDestination)
        return s > d ? s - d : Splat(0);
    else
        return Splat(0);
}

// Every BlendChannelV result stays within 0 to 31, so the shifted channels can be joined without
// masking and cannot spill into one another.
template <int32_t Mode>
[[gnu::always_inline]] inline V8 BlendV(V8 s, V8 d)
{
    return BlendChannelV<Mode>(RedV(d), RedV(s)) << 10 | BlendChannelV<Mode>(GreenV(d), GreenV(s)) << 5 |
           BlendChannelV<Mode>(d & 31, s & 31);
}

// Handles whole groups of eight and returns the index of the first pixel not yet drawn, from which
// the caller's scalar loop goes on. Without Hued the hue pointer is never read and may be null.
template <int32_t Mode, bool Hued>
[[gnu::always_inline]] inline int32_t BlendTableLoop(uint16_t* d, const uint16_t* s, int32_t count,
                                                     const uint16_t* hue)
{
    int32_t i = 0;
    HueShuffle h{};
    if constexpr (Hued)
        h = MakeHueShuffle(hue);
    for (; i + kLanes <= count; i += kLanes) {
        V8 sv = Load(s + i);
        // The hue replaces the source before the blend and is looked up by the green channel, as
        // in the scalar loop of HueBlendTable.
        if constexpr (Hued)
            sv = HueLookup(h, GreenV(sv));
        Store(d + i, BlendV<Mode>(sv, Load(d + i)));
    }
    return i;
}

// Turns the run-time blend mode into a template argument once per span, so the inner loop has no
// branch on it. A return of 0 means nothing was drawn and the scalar loop does it all; a run of 20
// pixels returns 16 and leaves 4.
template <bool Hued>
[[gnu::always_inline]] inline int32_t BlendTableVector(uint16_t* d, const uint16_t* s, int32_t count,
                                                       const uint16_t* hue, int32_t blendMode)
{
    if (count < kVectorMinimum)
        return 0;
    switch (blendMode) {
    case kBlendMultiply: return BlendTableLoop<kBlendMultiply, Hued>(d, s, count, hue);
    case kBlendAdd: return BlendTableLoop<kBlendAdd, Hued>(d, s, count, hue);
    case kBlendAddProduct: return BlendTableLoop<kBlendAddProduct, Hued>(d, s, count, hue);
    case kBlendHalfSumProduct: return BlendTableLoop<kBlendHalfSumProduct, Hued>(d, s, count, hue);
    case kBlendQuarterSumProduct: return BlendTableLoop<kBlendQuarterSumProduct, Hued>(d, s, count, hue);
    case kBlendSubtractSource: return BlendTableLoop<kBlendSubtractSource, Hued>(d, s, count, hue);
    case kBlendSubtractDestination: return BlendTableLoop<kBlendSubtractDestination, Hued>(d, s, count, hue);
    // One past the last real table stands for the all-zero table, for which BlendChannelV falls
    // through to its final branch and yields 0.
    case kBlendTableCount: return BlendTableLoop<kBlendTableCount, Hued>(d, s, count, hue);
    default: return 0; // someone else's table: the scalar loop reads it
    }
}

// Each hued span: a vector loop over whole groups of eight, then the scalar rule for the rest.
#define HUE_VECTOR_LOOP(INDEX, EXPRESSION)                                                                             \
    int32_t i = 0;                                                                                                     \
    if (count >= kVectorMinimum) {                                                                                     \
        HueShuffle h = MakeHueShuffle(hue);                                                                            \
        for (; i + kLanes <= count; i += kLanes) {                                                                     \
            V8 sv = Load(s + i), dv = Load(d + i);                                                                     \
            V8 hv = HueLookup(h, INDEX(sv));                                                                           \
            (void)dv;                                                                                                  \
            Store(d + i, EXPRESSION);                                                                                  \
        }                                                                                                              \
    }

} // namespace

// --- Portable loops: generic 8-lane vectors, then the scalar rule for the rest

namespace spans_portable {

// Works in steps of 32, then 8, then single pixels: a run of 45 goes as 32 + 8 + 5. The vector
// steps also store the transparent pixels, writing back the destination value just read, so the
// whole run must be writable.
void CopyOpaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs&)
{
    // Thirty-two pixels a step first: a window's whole picture goes through here at every frame,
    // and the sanitizer builds check each step's pointers, which cost more than an 8-pixel step.
    using V32 = uint16_t __attribute__((vector_size(64)));
    int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        V32 sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        const V32 mask = reinterpret_cast<V32>(sv != 0);
        dv = (sv & mask) | (dv & ~mask);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    for (; i + kLanes <= count; i += kLanes) {
        V8 sv = Load(s + i);
        Store(d + i, SelectNonZero(sv, sv, Load(d + i)));
    }
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = s[i];
}

// Source 0 is not skipped here: it takes the hue's first colour.
void Hue(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    // The macro declares i in this scope and uses d, s, count and hue by name, so those names have
    // to stay. The scalar loop continues from the i it leaves, which is 0 for runs shorter than
    // kVectorMinimum.
    HUE_VECTOR_LOOP(GreenV, hv)
    for (; i < count; ++i)
        d[i] = hue[Green(s[i])];
}

void HueByRed(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    HUE_VECTOR_LOOP(RedV, hv)
    for (; i < count; ++i)
        d[i] = hue[Red(s[i])];
}

void HueOpaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    // Transparency is judged by the source, not by the looked-up colour, so a hue entry of 0 would
    // still be written.
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, hv, dv))
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = hue[Red(s[i])];
}

void HueGrey(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    // The hue is looked up for all eight lanes and then dropped where the pixel is not grey, which
    // avoids a branch per pixel.
    HUE_VECTOR_LOOP(RedV, Select(GreyMaskV(sv), hv, sv))
    for (; i < count; ++i)
        d[i] = IsGrey(s[i]) ? hue[Red(s[i])] : s[i];
}

void HueGreyOpaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    // The selections nest: the inner one chooses hue or plain source, the outer one restores the
    // destination where the source is 0.
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, Select(GreyMaskV(sv), hv, sv), dv))
    for (; i < count; ++i) {
        uint16_t v = s[i];
        if (v != 0)
            d[i] = IsGrey(v) ? hue[Red(v)] : v;
    }
}

// Has no minimum length beyond one group of eight, as there are no lookup tables to build first.
void BlendHalfOpaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs&)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        V8 sv = Load(s + i), dv = Load(d + i);
        Store(d + i, SelectNonZero(sv, Avg50V(sv, dv), dv));
    }
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = Avg50<uint16_t>(s[i], d[i]);
}

// A source of 0 is blended as black and darkens the destination to about a quarter.
void Blend75(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs&)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        Store(d + i, Avg75V(Load(s + i), Load(d + i)));
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(s[i], d[i]);
}

void Blend75Opaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs&)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        V8 sv = Load(s + i), dv = Load(d + i);
        Store(d + i, SelectNonZero(sv, Avg75V(sv, dv), dv));
    }
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = Avg75<uint16_t>(s[i], d[i]);
}

// Avg75 with its arguments exchanged, so the destination gets the triple weight.
void Blend25(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs&)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        Store(d + i, Avg75V(Load(d + i), Load(s + i)));
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(d[i], s[i]);
}

void HueBlend75(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    HUE_VECTOR_LOOP(RedV, Avg75V(hv, dv))
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(hue[Red(s[i])], d[i]);
}

void HueBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, Avg75V(hv, dv), dv))
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = Avg75<uint16_t>(hue[Red(s[i])], d[i]);
}

// Only grey sources are blended; a coloured pixel replaces the destination outright, without the
// forced low bit.
void HueGreyBlend75(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    HUE_VECTOR_LOOP(RedV, Select(GreyMaskV(sv), Avg75V(hv, dv), sv))
    for (; i < count; ++i)
        d[i] = IsGrey(s[i]) ? Avg75<uint16_t>(hue[Red(s[i])], d[i]) : s[i];
}

void HueGreyBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const uint16_t* hue = a.hue;
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, Select(GreyMaskV(sv), Avg75V(hv, dv), sv), dv))
    for (; i < count; ++i) {
        uint16_t v = s[i];
        if (v != 0)
            d[i] = IsGrey(v) ? Avg75<uint16_t>(hue[Red(v)], d[i]) : v;
    }
}

void BlendTable(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    // The leading :: is needed because this function's own name hides the type inside the
    // namespace. The table and a.blendMode must describe the same blend, as the scalar loop uses
    // the first and the vector loop the second.
    const ::BlendTable& t = *a.table;
    int32_t i = BlendTableVector<false>(d, s, count, nullptr, a.blendMode);
    for (; i < count; ++i)
        d[i] = TableBlend(t, s[i], d[i]);
}

void HueBlendTable(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    const ::BlendTable& t = *a.table;
    const uint16_t* hue = a.hue;
    int32_t i = BlendTableVector<true>(d, s, count, hue, a.blendMode);
    for (; i < count; ++i)
        d[i] = TableBlend(t, hue[Green(s[i])], d[i]);
}

// Starting at 1 with count 5 it visits pixels 1 and 3; a count not above the start draws nothing.
void Stipple(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    for (int32_t i = a.stippleStart; i < count; i += 2)
        if (s[i] != 0)
            d[i] = s[i];
}

void CensorBlood(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = s[i];
        int32_t r = (v >> 10) & 31;
        // Reddish means red strictly greater than green and blue together: (20, 8, 8) becomes
        // shades[20], while (16, 8, 8) and black are copied as they are.
        d[i] = r > Green(v) + (v & 31) ? a.shades[r] : v;
    }
}

} // namespace spans_portable

VELMORA_RANGE_CHECKED_KERNELS_END

// --- Shared state and dispatch

int32_t CurrentHue = 0;

namespace {

// Recognised by its address in BlendModeOf, so modes without a table must point at this very
// object and not at another table of zeros.
const BlendTable g_zeroTable = {};
bool g_stipplePhase = false;
// Kept apart from the phase so that ConvertWrittenSpan can revisit the pixels the last SpanStipple
// call visited.
int32_t g_lastStippleStart = 0;
// The censored-blood colour with each channel times (R + 1) / 32, for every red level R.
uint16_t g_bloodShades[32] = {};

SpanLevel DetectSpanLevel()
{
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    // This runs during static initialisation, so the processor data is set up explicitly before
    // the queries below rely on it.
    __builtin_cpu_init();
    // All three features are required together; a processor lacking one of them is still tried for
    // AVX2.
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2"))
        return SpanLevel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return SpanLevel::Avx2;
#endif
    return SpanLevel::Portable;
}

// Zero before static initialisation has run, so early draws take the portable loops.
SpanLevel g_level = DetectSpanLevel();

// The fixed table SelectedBlendTable points at, found once per table change.
const BlendTable* g_modeTable = nullptr;
// Goes with g_modeTable and is valid for that pointer alone. g_modeTable starts null while
// SelectedBlendTable does not, so the first table draw looks the mode up.
int32_t g_blendMode = kBlendModeForeign;

// Compares addresses, not contents: a copy of one of BlendTables counts as foreign and is drawn by
// reading the table pixel by pixel.
int32_t BlendModeOf(const BlendTable* table)
{
    if (table == &g_zeroTable)
        return kBlendTableCount;
    for (int32_t k = 0; k < kBlendTableCount; ++k)
        if (table == &BlendTables[k])
            return k;
    return kBlendModeForeign;
}

inline SpanArgs TableArgs()
{
    SpanArgs a;
    // SelectedBlendTable is a public variable that code can assign without SelectBlendTable, so
    // the cached mode is checked against the pointer at each call.
    if (SelectedBlendTable != g_modeTable) {
        g_blendMode = BlendModeOf(SelectedBlendTable);
        g_modeTable = SelectedBlendTable;
    }
    a.blendMode = g_blendMode;
    a.table = SelectedBlendTable;
    return a;
}

inline SpanArgs HueArgs(int32_t hue)
{
    SpanArgs a;
    a.hue = GetHueColors(hue);
    return a;
}

} // namespace

// Asks the processor again instead of returning g_level, which SetSpanLevel may have lowered.
SpanLevel BestSpanLevel() { return DetectSpanLevel(); }
SpanLevel CurrentSpanLevel() { return g_level; }
// A request above what the processor supports is cut down to the best level, since running its
// kernels would hit unknown instructions. This relies on the SpanLevel values rising with
// capability. The previous level is returned so that a caller can put it back.
SpanLevel SetSpanLevel(SpanLevel level)
{
    SpanLevel before = g_level;
    g_level = static_cast<int32_t>(level) < static_cast<int32_t>(BestSpanLevel()) ? level : BestSpanLevel();
    return before;
}

// The kernels' ranges are checked here, once per span (core/RangeChecks.h); their table reads
// are indexed by 5-bit channels and stay inside the 32 colours or the 32 x 32 table.
inline void CheckSpanRanges(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    // The flag is true for the range the kernel writes and false for those it just reads.
    CheckPixels(d, count, true);
    CheckPixels(s, count, false);
    if (a.hue != nullptr)
        CheckPixels(a.hue, 32, false);
    if (a.shades != nullptr)
        CheckPixels(a.shades, 32, false);
}

// Expects d, s and count in the calling function and returns from it, so any state change has to
// come before the macro. ARGS is evaluated once, before the ranges are checked. It must not
// mention a variable called a, because the macro's own a would hide it; SpanHueBlendTable names
// its local args.
#define SPAN_DISPATCH(NAME, ARGS)                                                                                      \
    do {                                                                                                               \
        const SpanArgs a = ARGS;                                                                                       \
        CheckSpanRanges(d, s, count, a);                                                                               \
        switch (g_level) {                                                                                             \
        case SpanLevel::Avx512: return spans_avx512::NAME(d, s, count, a);                                             \
        case SpanLevel::Avx2: return spans_avx2::NAME(d, s, count, a);                                                 \
        default: return spans_portable::NAME(d, s, count, a);                                                          \
        }                                                                                                              \
    } while (false)

// Starts on the zero table and so is usable before any SelectBlendTable call; table blends then
// draw 0.
const BlendTable* SelectedBlendTable = &g_zeroTable;

void SpanCopy(uint16_t* d, const uint16_t* s, int32_t count)
{
    // A negative count would turn into a huge size in the conversion below.
    if (count <= 0)
        return;
    const size_t bytes = static_cast<size_t>(count) * 2;
    // Apart (nearly every span) through memcpy: the address sanitizer checks both and hands a copy
    // to the C library's, but moves byte by byte in a loop of its own.
    const auto to = reinterpret_cast<uintptr_t>(d), from = reinterpret_cast<uintptr_t>(s);
    // Ranges that merely touch count as apart. With d four pixels after s and count 10, s ends 20
    // bytes on but d begins 8 bytes on, so they overlap and need memmove; memcpy is undefined
    // there.
    if (to + bytes <= from || from + bytes <= to)
        std::memcpy(d, s, bytes);
    else
        std::memmove(d, s, bytes);
}

void SpanCopyOpaque(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(CopyOpaque, SpanArgs{}); }
void SpanHue(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(Hue, HueArgs(CurrentHue)); }
// 3000 and above read hue 0, like every other out-of-table number.
void SpanHueByRed(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(HueByRed, HueArgs(CurrentHue)); }
void SpanHueOpaque(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(HueOpaque, HueArgs(CurrentHue)); }
void SpanHueGrey(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(HueGrey, HueArgs(CurrentHue)); }
void SpanHueGreyOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    SPAN_DISPATCH(HueGreyOpaque, HueArgs(CurrentHue));
}
// Shares the kernel of SpanHueGreyOpaque but takes the hue as an argument, so CurrentHue is
// neither read nor changed.
void SpanHueGreyOnly(uint16_t* d, const uint16_t* s, int32_t count, int32_t hue)
{
    SPAN_DISPATCH(HueGreyOpaque, HueArgs(hue));
}

// The rectangle's rows through one kernel: each row's ranges checked as SPAN_DISPATCH checks
// them, the hue's colours once.
#define SPAN_RECT_ROWS(KERNEL)                                                                                         \
    for (int32_t row = 0; row < rows; ++row, d += dPitch, s += sPitch) {                                               \
        CheckPixels(d, count, true);                                                                                   \
        CheckPixels(s, count, false);                                                                                  \
        KERNEL(d, s, count, a);                                                                                        \
    }
// Empty rectangles return before the hue is looked up. Pitches are added to uint16_t pointers, so
// they count pixels, not bytes, and may exceed count when the rectangle is part of a wider image.
// The blood shades go unchecked because the kernels used with this macro do not read them.
#define SPAN_RECT_DISPATCH(NAME, ARGS)                                                                                 \
    do {                                                                                                               \
        if (count <= 0 || rows <= 0)                                                                                   \
            return;                                                                                                    \
        const SpanArgs a = ARGS;                                                                                       \
        if (a.hue != nullptr)                                                                                          \
            CheckPixels(a.hue, 32, false);                                                                             \
        switch (g_level) {                                                                                             \
        case SpanLevel::Avx512: SPAN_RECT_ROWS(spans_avx512::NAME) return;                                             \
        case SpanLevel::Avx2: SPAN_RECT_ROWS(spans_avx2::NAME) return;                                                 \
        default: SPAN_RECT_ROWS(spans_portable::NAME) return;                                                          \
        }                                                                                                              \
    } while (false)

void SpanRectCopyOpaque(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t count,
                        int32_t rows)
{
    SPAN_RECT_DISPATCH(CopyOpaque, SpanArgs{});
}
void SpanRectHueOpaque(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t count,
                       int32_t rows, int32_t hue)
{
    SPAN_RECT_DISPATCH(HueOpaque, HueArgs(hue));
}
void SpanRectHueGreyOnly(uint16_t* d, ptrdiff_t dPitch, const uint16_t* s, ptrdiff_t sPitch, int32_t count,
                         int32_t rows, int32_t hue)
{
    SPAN_RECT_DISPATCH(HueGreyOpaque, HueArgs(hue));
}

void SpanBlendHalfOpaque(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(BlendHalfOpaque, SpanArgs{}); }
void SpanBlend75(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(Blend75, SpanArgs{}); }
void SpanBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(Blend75Opaque, SpanArgs{}); }
void SpanBlend25(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(Blend25, SpanArgs{}); }
void SpanHueBlend75(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(HueBlend75, HueArgs(CurrentHue)); }
void SpanHueBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    SPAN_DISPATCH(HueBlend75Opaque, HueArgs(CurrentHue));
}
void SpanHueGreyBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    SPAN_DISPATCH(HueGreyBlend75, HueArgs(CurrentHue));
}
void SpanHueGreyBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    SPAN_DISPATCH(HueGreyBlend75Opaque, HueArgs(CurrentHue));
}
void SpanBlendTable(uint16_t* d, const uint16_t* s, int32_t count) { SPAN_DISPATCH(BlendTable, TableArgs()); }
void SpanHueBlendTable(uint16_t* d, const uint16_t* s, int32_t count)
{
    // This kernel needs both a table and a hue, so the hue is added to the arguments TableArgs
    // prepared.
    SpanArgs args = TableArgs();
    args.hue = GetHueColors(CurrentHue);
    SPAN_DISPATCH(HueBlendTable, args);
}

// The phase flips once per call, before use: after a reset the first span starts at pixel 1, the
// next at pixel 0. Columns count from the start of the span, so rows drawn as one run each from
// the same column give a checkerboard, while a row split into several runs flips more often.
void SpanStipple(uint16_t* d, const uint16_t* s, int32_t count)
{
    g_stipplePhase = !g_stipplePhase;
    SpanArgs args;
    args.stippleStart = g_stipplePhase ? 1 : 0;
    g_lastStippleStart = args.stippleStart;
    SPAN_DISPATCH(Stipple, args);
}

void SpanCensorBlood(uint16_t* d, const uint16_t* s, int32_t count)
{
    SpanArgs args;
    args.shades = g_bloodShades;
    SPAN_DISPATCH(CensorBlood, args);
}

// Looks at the low four bits alone, so a mode of 16 is opaque too.
bool IsOpaqueRenderMode(int32_t mode) { return (mode & 15) == 0; }

int32_t SelectBlendTable(int32_t mode)
{
    // Bit 3 wins over the lower bits: 8 to 15 all select the multiply table, though the full value
    // is returned. Modes 1 to 7 map to tables 0 to 6, so 0x13 becomes 3 and selects
    // BlendTables[2]; 0 selects the zero table.
    int32_t m = mode & 15;
    if (m & 8)
        SelectedBlendTable = &BlendTables[kBlendMultiply];
    else if (m >= 1 && m <= 7)
        SelectedBlendTable = &BlendTables[m - 1];
    else
        SelectedBlendTable = &g_zeroTable;
    return m;
}

// Works the 32 shades out ahead so that the kernel does one lookup per reddish pixel. Until the
// first call the shades are all 0 and reddish pixels come out black.
void SetCensoredBloodColor(uint16_t color)
{
    int32_t cr = (color >> 10) & 31, cg = (color >> 5) & 31, cb = color & 31;
    for (int32_t r = 0; r < 32; ++r) {
        // The rows run opposite to the red level: red 31 reads row 0 and red 0 reads row 31.
        const uint8_t* shade = ShadeTable[31 - r];
        g_bloodShades[r] = static_cast<uint16_t>(shade[cr] << 10 | shade[cg] << 5 | shade[cb]);
    }
}
// Leaves g_lastStippleStart alone, so a span already drawn can still be converted afterwards.
void ResetStipplePhase() { g_stipplePhase = false; }
// Call it once, straight after the callback and with the same arguments: a second call would
// convert the pixels twice, and another SpanStipple in between would move the start it depends on.
void ConvertWrittenSpan(SpanCallback callback, uint16_t* d, const uint16_t* s, int32_t count)
{
    // A new callback that also writes where the source is 0 has to be listed here, or those pixels
    // would stay 5-5-5.
    static const SpanCallback kWritesEveryPixel[] = {
        SpanCopy,           SpanHue,         SpanHueByRed,   SpanHueGrey,       SpanBlend75,    SpanBlend25,
        SpanHueBlend75,     SpanHueGreyBlend75, SpanBlendTable, SpanHueBlendTable, SpanCensorBlood};
    for (SpanCallback every : kWritesEveryPixel) {
        if (callback == every) {
            for (int32_t i = 0; i < count; ++i)
                d[i] = Convert555To565(d[i]);
            return;
        }
    }
    int32_t start = 0, step = 1;
    if (callback == SpanStipple) {
        // Reads the remembered start instead of the phase, and steps by 2 as the Stipple kernel
        // does.
        start = g_lastStippleStart;
        step = 2;
    }
    // Where the source is 0 the callback left the destination as it was, so that pixel must not be
    // converted again.
    for (int32_t i = start; i < count; i += step)
        if (s[i] != 0)
            d[i] = Convert555To565(d[i]);
}
