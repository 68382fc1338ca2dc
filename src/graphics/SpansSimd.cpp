// The AVX2 and AVX-512 span loops. Both levels share the arithmetic and the loop bodies of
// SpansSimdOps.h and SpansSimdLoops.h; what differs is the width, the hue lookup and how a loop ends:
// - AVX2 looks a hue up with four byte shuffles per 16 pixels (two 16-entry tables for the low
//   bytes of the 32 colours, two for the high bytes) and leaves the last few pixels of a span to
//   the portable loop.
// - AVX-512 looks a hue up with one word permute per 32 pixels (the 32 colours fill one
//   register), writes the non-zero-only callbacks with masked stores so it never reads the
//   destination it does not change, and ends every span with one masked step.
#include "graphics/ColorTables.h"
#include "graphics/SpansKernels.h"

#include <cstring>

// The vector levels rely on GCC's per-function target pragmas; other compilers (clang builds
// the fuzz targets) run the portable loops only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Loads the source once per step: left alone, GCC folds the source load into every instruction
// that reads it, and when the rows are not 64-byte aligned each of those loads splits two cache
// lines, which then limits the loop more than its arithmetic.
template <class V>
[[gnu::always_inline]] inline void KeepInRegister(V& v)
{
    asm("" : "+v"(v));
}

// --- AVX2: 16 pixels a step

#pragma GCC push_options
#pragma GCC target("avx2")

namespace spans_avx2 {

using V = uint16_t __attribute__((vector_size(32)));
constexpr int32_t kWidth = 16;
constexpr int32_t kVectorMinimum = kWidth;
constexpr bool kOneStepLookup = false; // four shuffles and three selects
using Rest = void (*)(uint16_t*, const uint16_t*, int32_t, const SpanArgs&);

[[gnu::always_inline]] inline V LoadV(const uint16_t* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline __m256i M(V v) { return reinterpret_cast<__m256i>(v); }
[[gnu::always_inline]] inline V AddSatU16(V a, V b) { return reinterpret_cast<V>(_mm256_adds_epu16(M(a), M(b))); }
[[gnu::always_inline]] inline V SubSatU8(V a, V b) { return reinterpret_cast<V>(_mm256_subs_epu8(M(a), M(b))); }
[[gnu::always_inline]] inline V SubSatU16(V a, V b) { return reinterpret_cast<V>(_mm256_subs_epu16(M(a), M(b))); }
[[gnu::always_inline]] inline V MinU8(V a, V b) { return reinterpret_cast<V>(_mm256_min_epu8(M(a), M(b))); }
[[gnu::always_inline]] inline V MulHiU16(V a, V b) { return reinterpret_cast<V>(_mm256_mulhi_epu16(M(a), M(b))); }
// Unsigned bytes of a times signed bytes of b, each pair of products summed into a 16-bit lane.
[[gnu::always_inline]] inline V MulAddU8S8(V a, V b) { return reinterpret_cast<V>(_mm256_maddubs_epi16(M(a), M(b))); }

#include "graphics/SpansSimdOps.h"

template <bool Opaque, bool ReadsDest, class F>
[[gnu::always_inline]] inline void Run(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a, Rest rest,
                                       F f)
{
    int32_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        V sv = LoadV(s + i);
        KeepInRegister(sv);
        V dv{};
        if constexpr (Opaque || ReadsDest)
            dv = LoadV(d + i);
        V out = f(sv, dv);
        if constexpr (Opaque)
            out = SelectMask(reinterpret_cast<V>(sv != 0), out, dv);
        std::memcpy(d + i, &out, sizeof out);
    }
    if (i < count)
        rest(d + i, s + i, count - i, a);
}

struct HueTable {
    __m256i low0, high0, low1, high1; // each 16-byte table twice, once per lane
};

[[gnu::always_inline]] inline void SplitBytes(const uint16_t* colors, __m256i& low, __m256i& high)
{
    const __m256i split = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10,
                                           12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(colors)), split);
    v = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0)); // low bytes of all 16, then high bytes
    low = _mm256_permute2x128_si256(v, v, 0x00);
    high = _mm256_permute2x128_si256(v, v, 0x11);
}

[[gnu::always_inline]] inline HueTable MakeHueTable(const uint16_t* colors)
{
    HueTable h;
    SplitBytes(colors, h.low0, h.high0);
    SplitBytes(colors + 16, h.low1, h.high1);
    return h;
}

[[gnu::always_inline]] inline V HueAt(const HueTable& h, V index)
{
    __m256i i = reinterpret_cast<__m256i>(index & 31);
    __m256i both = _mm256_or_si256(i, _mm256_slli_epi16(i, 8));
    // A shuffle index with bit 7 set reads 0: indices 0..15 pick from the first tables,
    // 16..31 from the second.
    __m256i first = _mm256_add_epi8(both, _mm256_set1_epi8(0x70));
    __m256i second = _mm256_sub_epi8(both, _mm256_set1_epi8(0x10));
    __m256i low = _mm256_or_si256(_mm256_shuffle_epi8(h.low0, first), _mm256_shuffle_epi8(h.low1, second));
    __m256i high = _mm256_or_si256(_mm256_shuffle_epi8(h.high0, first), _mm256_shuffle_epi8(h.high1, second));
    return reinterpret_cast<V>(_mm256_blendv_epi8(low, high, _mm256_set1_epi16(static_cast<int16_t>(0xFF00))));
}

#include "graphics/SpansSimdLoops.h"

} // namespace spans_avx2

#pragma GCC pop_options

// --- AVX-512: 32 pixels a step

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,bmi2")

namespace spans_avx512 {

using V = uint16_t __attribute__((vector_size(64)));
constexpr int32_t kWidth = 32;
constexpr int32_t kVectorMinimum = 0; // the masked last step serves short spans too
constexpr bool kOneStepLookup = true; // one word permute
using Rest = void (*)(uint16_t*, const uint16_t*, int32_t, const SpanArgs&);

[[gnu::always_inline]] inline V LoadV(const uint16_t* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline __m512i M(V v) { return reinterpret_cast<__m512i>(v); }
[[gnu::always_inline]] inline V AddSatU16(V a, V b) { return reinterpret_cast<V>(_mm512_adds_epu16(M(a), M(b))); }
[[gnu::always_inline]] inline V SubSatU8(V a, V b) { return reinterpret_cast<V>(_mm512_subs_epu8(M(a), M(b))); }
[[gnu::always_inline]] inline V SubSatU16(V a, V b) { return reinterpret_cast<V>(_mm512_subs_epu16(M(a), M(b))); }
[[gnu::always_inline]] inline V MinU8(V a, V b) { return reinterpret_cast<V>(_mm512_min_epu8(M(a), M(b))); }
[[gnu::always_inline]] inline V MulHiU16(V a, V b) { return reinterpret_cast<V>(_mm512_mulhi_epu16(M(a), M(b))); }
[[gnu::always_inline]] inline V MulAddU8S8(V a, V b) { return reinterpret_cast<V>(_mm512_maddubs_epi16(M(a), M(b))); }

#include "graphics/SpansSimdOps.h"

template <bool Opaque, bool ReadsDest, class F>
[[gnu::always_inline]] inline void Step(uint16_t* d, const uint16_t* s, __mmask32 lanes, F& f)
{
    V sv = reinterpret_cast<V>(_mm512_maskz_loadu_epi16(lanes, s));
    KeepInRegister(sv);
    V dv{};
    if constexpr (ReadsDest) {
        dv = reinterpret_cast<V>(_mm512_maskz_loadu_epi16(lanes, d));
        KeepInRegister(dv);
    }
    __mmask32 write = Opaque ? _mm512_mask_test_epi16_mask(lanes, M(sv), M(sv)) : lanes;
    _mm512_mask_storeu_epi16(d, write, M(f(sv, dv)));
}

template <bool Opaque, bool ReadsDest, class F>
[[gnu::always_inline]] inline void Run(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs&, Rest, F f)
{
    int32_t i = 0;
    for (; i + kWidth <= count; i += kWidth)
        Step<Opaque, ReadsDest>(d + i, s + i, ~__mmask32{0}, f);
    if (i < count)
        Step<Opaque, ReadsDest>(d + i, s + i, static_cast<__mmask32>(_bzhi_u32(~0u, static_cast<uint32_t>(count - i))),
                                f);
}

using HueTable = __m512i;

[[gnu::always_inline]] inline HueTable MakeHueTable(const uint16_t* colors) { return _mm512_loadu_si512(colors); }

[[gnu::always_inline]] inline V HueAt(const HueTable& h, V index)
{
    return reinterpret_cast<V>(_mm512_permutexvar_epi16(M(index), h));
}

#include "graphics/SpansSimdLoops.h"

} // namespace spans_avx512

#pragma GCC pop_options
#pragma GCC diagnostic pop

#else

// Without x86 vector levels the dispatch never leaves the portable loops; these only link.
#define VELMORA_FORWARD_SPAN_KERNEL(NAME)                                                                              \
    void NAME(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)                                        \
    {                                                                                                                  \
        spans_portable::NAME(d, s, count, a);                                                                          \
    }
namespace spans_avx2 {
VELMORA_SPAN_KERNELS(VELMORA_FORWARD_SPAN_KERNEL)
}
namespace spans_avx512 {
VELMORA_SPAN_KERNELS(VELMORA_FORWARD_SPAN_KERNEL)
}
#undef VELMORA_FORWARD_SPAN_KERNEL

#endif
