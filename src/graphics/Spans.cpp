#include "graphics/Spans.h"

#include "graphics/Hues.h"

#include <cstring>

// Where the processor has them, the pixel loops also get an AVX2 build chosen at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SPAN_CLONES __attribute__((target_clones("default", "avx2")))
#else
#define SPAN_CLONES
#endif

int32_t CurrentHue = 0;

namespace {

const BlendTable g_zeroTable = {};
uint16_t g_censoredBloodColor = 0;
bool g_stipplePhase = false;
int32_t g_lastStippleStart = 0;

// Eight pixels at a time through the compiler's generic vectors: the bitwise blends and the
// transparent-pixel selects run as SIMD on any target without intrinsics.
using V8 = uint16_t __attribute__((vector_size(16)));
constexpr int32_t kLanes = 8;

inline V8 Load(const uint16_t* p)
{
    V8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint16_t* p, V8 v) { std::memcpy(p, &v, sizeof v); }
inline V8 Splat(uint16_t x) { return V8{} + x; }

template <typename T>
inline T Avg50(T s, T d)
{
    return static_cast<T>((((d & kMaskHalf) + (s & kMaskHalf)) >> 1) | 1);
}
template <typename T>
inline T Avg75(T s, T d)
{
    return static_cast<T>((((((d & kMaskQuarter) + (s & kMaskQuarter)) >> 1) + (s & kMaskHalf)) >> 1) | 1);
}
inline V8 Avg50V(V8 s, V8 d) { return (((d & kMaskHalf) + (s & kMaskHalf)) >> 1) | 1; }
inline V8 Avg75V(V8 s, V8 d) { return (((((d & kMaskQuarter) + (s & kMaskQuarter)) >> 1) + (s & kMaskHalf)) >> 1) | 1; }
// Lanes of `value` where the source is non-zero, the destination elsewhere.
inline V8 SelectNonZero(V8 s, V8 value, V8 d)
{
    V8 mask = reinterpret_cast<V8>(s != 0);
    return (value & mask) | (d & ~mask);
}

inline bool IsGrey(uint16_t s) { return (s >> 5) == (s & 0x3FF); }
inline uint16_t Red(uint16_t s) { return static_cast<uint16_t>((s >> 10) & 31); }
inline uint16_t Green(uint16_t s) { return static_cast<uint16_t>((s >> 5) & 31); }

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

struct HueShuffle {
    V16B low[2], high[2];
};

[[gnu::always_inline]] inline HueShuffle MakeHueShuffle(const uint16_t* colors)
{
    HueShuffle h;
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t i = 0; i < 16; ++i) {
            h.low[half][i] = static_cast<uint8_t>(colors[half * 16 + i] & 0xFF);
            h.high[half][i] = static_cast<uint8_t>(colors[half * 16 + i] >> 8);
        }
    return h;
}

// colors[index] for eight indices 0..31.
[[gnu::always_inline]] inline V8 HueLookup(const HueShuffle& h, V8 index)
{
    V8 low4 = index & 15;
    V16B mask = reinterpret_cast<V16B>(low4 | (low4 << 8));
    V8 first = (reinterpret_cast<V8>(__builtin_shuffle(h.low[0], mask)) & 0x00FF) |
               (reinterpret_cast<V8>(__builtin_shuffle(h.high[0], mask)) & 0xFF00);
    V8 second = (reinterpret_cast<V8>(__builtin_shuffle(h.low[1], mask)) & 0x00FF) |
                (reinterpret_cast<V8>(__builtin_shuffle(h.high[1], mask)) & 0xFF00);
    V8 upper = reinterpret_cast<V8>((index & 16) != 0);
    return (second & upper) | (first & ~upper);
}

[[gnu::always_inline]] inline V8 RedV(V8 s) { return (s >> 10) & 31; }
[[gnu::always_inline]] inline V8 GreenV(V8 s) { return (s >> 5) & 31; }
[[gnu::always_inline]] inline V8 GreyMaskV(V8 s) { return reinterpret_cast<V8>((s >> 5) == (s & 0x3FF)); }
[[gnu::always_inline]] inline V8 Select(V8 mask, V8 a, V8 b) { return (a & mask) | (b & ~mask); }
[[gnu::always_inline]] inline V8 MinV(V8 a, V8 b) { return a < b ? a : b; }

template <int32_t Mode>
[[gnu::always_inline]] inline V8 BlendChannelV(V8 d, V8 s)
{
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

template <int32_t Mode>
[[gnu::always_inline]] inline V8 BlendV(V8 s, V8 d)
{
    return BlendChannelV<Mode>(RedV(d), RedV(s)) << 10 | BlendChannelV<Mode>(GreenV(d), GreenV(s)) << 5 |
           BlendChannelV<Mode>(d & 31, s & 31);
}

// Which fixed table is selected: its index, kBlendTableCount for the zero table, -1 otherwise.
int32_t SelectedBlendMode();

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
        if constexpr (Hued)
            sv = HueLookup(h, GreenV(sv));
        Store(d + i, BlendV<Mode>(sv, Load(d + i)));
    }
    return i;
}

template <bool Hued>
[[gnu::always_inline]] inline int32_t BlendTableVector(uint16_t* d, const uint16_t* s, int32_t count,
                                                       const uint16_t* hue)
{
    if (count < kVectorMinimum)
        return 0;
    switch (SelectedBlendMode()) {
    case kBlendMultiply: return BlendTableLoop<kBlendMultiply, Hued>(d, s, count, hue);
    case kBlendAdd: return BlendTableLoop<kBlendAdd, Hued>(d, s, count, hue);
    case kBlendAddProduct: return BlendTableLoop<kBlendAddProduct, Hued>(d, s, count, hue);
    case kBlendHalfSumProduct: return BlendTableLoop<kBlendHalfSumProduct, Hued>(d, s, count, hue);
    case kBlendQuarterSumProduct: return BlendTableLoop<kBlendQuarterSumProduct, Hued>(d, s, count, hue);
    case kBlendSubtractSource: return BlendTableLoop<kBlendSubtractSource, Hued>(d, s, count, hue);
    case kBlendSubtractDestination: return BlendTableLoop<kBlendSubtractDestination, Hued>(d, s, count, hue);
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

const BlendTable* SelectedBlendTable = &g_zeroTable;

void SpanCopy(uint16_t* d, const uint16_t* s, int32_t count)
{
    if (count > 0)
        std::memmove(d, s, static_cast<size_t>(count) * 2);
}

SPAN_CLONES void SpanCopyOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    // Sixteen pixels a step: the most used callback, one select per pixel and no branch.
    using V16 = uint16_t __attribute__((vector_size(32)));
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        V16 sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        V16 mask = reinterpret_cast<V16>(sv != 0);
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

SPAN_CLONES void SpanHue(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(GreenV, hv)
    for (; i < count; ++i)
        d[i] = hue[Green(s[i])];
}

SPAN_CLONES void SpanHueByRed(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue); // 3000 and above read hue 0
    HUE_VECTOR_LOOP(RedV, hv)
    for (; i < count; ++i)
        d[i] = hue[Red(s[i])];
}

SPAN_CLONES void SpanHueOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, hv, dv))
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = hue[Red(s[i])];
}

SPAN_CLONES void SpanHueGrey(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(RedV, Select(GreyMaskV(sv), hv, sv))
    for (; i < count; ++i)
        d[i] = IsGrey(s[i]) ? hue[Red(s[i])] : s[i];
}

void SpanHueGreyOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    SpanHueGreyOnly(d, s, count, CurrentHue);
}

SPAN_CLONES void SpanHueGreyOnly(uint16_t* d, const uint16_t* s, int32_t count, int32_t hueNumber)
{
    const uint16_t* hue = GetHueColors(hueNumber);
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, Select(GreyMaskV(sv), hv, sv), dv))
    for (; i < count; ++i) {
        uint16_t v = s[i];
        if (v != 0)
            d[i] = IsGrey(v) ? hue[Red(v)] : v;
    }
}

SPAN_CLONES void SpanBlendHalfOpaque(uint16_t* d, const uint16_t* s, int32_t count)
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

SPAN_CLONES void SpanBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        Store(d + i, Avg75V(Load(s + i), Load(d + i)));
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(s[i], d[i]);
}

SPAN_CLONES void SpanBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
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

SPAN_CLONES void SpanBlend25(uint16_t* d, const uint16_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        Store(d + i, Avg75V(Load(d + i), Load(s + i)));
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(d[i], s[i]);
}

SPAN_CLONES void SpanHueBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(RedV, Avg75V(hv, dv))
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(hue[Red(s[i])], d[i]);
}

SPAN_CLONES void SpanHueBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, Avg75V(hv, dv), dv))
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = Avg75<uint16_t>(hue[Red(s[i])], d[i]);
}

SPAN_CLONES void SpanHueGreyBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(RedV, Select(GreyMaskV(sv), Avg75V(hv, dv), sv))
    for (; i < count; ++i)
        d[i] = IsGrey(s[i]) ? Avg75<uint16_t>(hue[Red(s[i])], d[i]) : s[i];
}

SPAN_CLONES void SpanHueGreyBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    HUE_VECTOR_LOOP(RedV, SelectNonZero(sv, Select(GreyMaskV(sv), Avg75V(hv, dv), sv), dv))
    for (; i < count; ++i) {
        uint16_t v = s[i];
        if (v != 0)
            d[i] = IsGrey(v) ? Avg75<uint16_t>(hue[Red(v)], d[i]) : v;
    }
}

SPAN_CLONES void SpanBlendTable(uint16_t* d, const uint16_t* s, int32_t count)
{
    const BlendTable& t = *SelectedBlendTable;
    int32_t i = BlendTableVector<false>(d, s, count, nullptr);
    for (; i < count; ++i)
        d[i] = TableBlend(t, s[i], d[i]);
}

SPAN_CLONES void SpanHueBlendTable(uint16_t* d, const uint16_t* s, int32_t count)
{
    const BlendTable& t = *SelectedBlendTable;
    const uint16_t* hue = GetHueColors(CurrentHue);
    int32_t i = BlendTableVector<true>(d, s, count, hue);
    for (; i < count; ++i)
        d[i] = TableBlend(t, hue[Green(s[i])], d[i]);
}

void SpanStipple(uint16_t* d, const uint16_t* s, int32_t count)
{
    g_stipplePhase = !g_stipplePhase;
    int32_t start = g_stipplePhase ? 1 : 0;
    g_lastStippleStart = start;
    for (int32_t i = start; i < count; i += 2)
        if (s[i] != 0)
            d[i] = s[i];
}

SPAN_CLONES void SpanCensorBlood(uint16_t* d, const uint16_t* s, int32_t count)
{
    uint16_t c = g_censoredBloodColor;
    int32_t cr = (c >> 10) & 31, cg = (c >> 5) & 31, cb = c & 31;
    int32_t i = 0;
    // Each channel of the colour times (R + 1) / 32, the same as ShadeTable[31 - R].
    for (; i + kLanes <= count; i += kLanes) {
        V8 sv = Load(s + i);
        V8 r = RedV(sv), level = r + 1;
        V8 shaded = ((level * Splat(static_cast<uint16_t>(cr))) >> 5) << 10 |
                    ((level * Splat(static_cast<uint16_t>(cg))) >> 5) << 5 | ((level * Splat(static_cast<uint16_t>(cb))) >> 5);
        Store(d + i, Select(reinterpret_cast<V8>(r > GreenV(sv) + (sv & 31)), shaded, sv));
    }
    for (; i < count; ++i) {
        uint16_t v = s[i];
        int32_t r = (v >> 10) & 31;
        if (r > Green(v) + (v & 31)) {
            const uint8_t* shade = ShadeTable[31 - r];
            d[i] = static_cast<uint16_t>(shade[cr] << 10 | shade[cg] << 5 | shade[cb]);
        } else {
            d[i] = v;
        }
    }
}

namespace {
int32_t SelectedBlendMode()
{
    if (SelectedBlendTable == &g_zeroTable)
        return kBlendTableCount;
    for (int32_t k = 0; k < kBlendTableCount; ++k)
        if (SelectedBlendTable == &BlendTables[k])
            return k;
    return -1;
}
} // namespace

bool IsOpaqueRenderMode(int32_t mode) { return (mode & 15) == 0; }

int32_t SelectBlendTable(int32_t mode)
{
    int32_t m = mode & 15;
    if (m & 8)
        SelectedBlendTable = &BlendTables[kBlendMultiply];
    else if (m >= 1 && m <= 7)
        SelectedBlendTable = &BlendTables[m - 1];
    else
        SelectedBlendTable = &g_zeroTable;
    return m;
}

void SetCensoredBloodColor(uint16_t color) { g_censoredBloodColor = color; }
void ResetStipplePhase() { g_stipplePhase = false; }
int32_t LastStippleStart() { return g_lastStippleStart; }

void ConvertWrittenSpan(SpanCallback callback, uint16_t* d, const uint16_t* s, int32_t count)
{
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
        start = g_lastStippleStart;
        step = 2;
    }
    for (int32_t i = start; i < count; i += step)
        if (s[i] != 0)
            d[i] = Convert555To565(d[i]);
}
