// The polyphase synthesis filters. Both matrix a slot's 32 subband samples with a fast 32-point
// DCT (the cosine matrix of the standard has only 32 distinct rows up to sign, so 17 values per
// parity of the slot counter are stored), then window 16 slots of history with the standard's
// 512 coefficients. The fixed-point filter (Layer III) keeps 16-bit history and window values
// with 14 fraction bits and sums in 32 bits, a layout in which a packed 16-bit multiply-add
// handles the 16 products of one output sample in one or two instructions.
#include "media/mpeg/MpegAudioDecoder.h"

#include "media/mpeg/MpegLocal.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MPEG_X86 1
#endif

// The 32-byte vectors below never cross a call boundary that another build could see.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace mpeg {

alignas(32) int16_t g_fixedWindow[32][16];
alignas(32) float g_floatWindow[32][16];

namespace {

// The float window by age, for eight outputs at once: rows 0..16 (padded to 24) read ring rows
// 0..16; the rows of outputs 32 - j, j = 1..15, read ring row j (lane 0 unused).
alignas(32) float g_floatWindowLow[16][24];
alignas(32) float g_floatWindowHigh[16][16];

// 1 / (2 cos(pi (2n + 1) / (2N))) for the stages N = 32, 16, 8, 4, 2 of the fast DCT.
float g_dctCoef32[16];
float g_dctCoef16[8];
float g_dctCoef8[4];
float g_dctCoef4[2];
float g_dctCoef2[1];

template <int N> const float* DctCoefficients();
template <> const float* DctCoefficients<32>() { return g_dctCoef32; }
template <> const float* DctCoefficients<16>() { return g_dctCoef16; }
template <> const float* DctCoefficients<8>() { return g_dctCoef8; }
template <> const float* DctCoefficients<4>() { return g_dctCoef4; }
template <> const float* DctCoefficients<2>() { return g_dctCoef2; }

void FillDctCoefficients(float* table, int n)
{
    for (int i = 0; i < n / 2; ++i) {
        table[i] = static_cast<float>(0.5 / std::cos(M_PI * (2 * i + 1) / (2.0 * n)));
    }
}

// Byeong Gi Lee's split: the even outputs are the half-size DCT of the folded sums, the odd ones
// sums of neighbours of the half-size DCT of the scaled differences.
template <int N, typename T = float> struct Dct {
    [[gnu::always_inline]] static inline void Run(const T* in, T* out)
    {
        constexpr int H = N / 2;
        const float* coef = DctCoefficients<N>();
        T a[H], b[H], ea[H], eb[H];
        for (int i = 0; i < H; ++i) {
            a[i] = in[i] + in[N - 1 - i];
            b[i] = (in[i] - in[N - 1 - i]) * coef[i];
        }
        Dct<H, T>::Run(a, ea);
        Dct<H, T>::Run(b, eb);
        for (int k = 0; k < H; ++k) {
            out[2 * k] = ea[k];
        }
        for (int k = 0; k < H - 1; ++k) {
            out[2 * k + 1] = eb[k] + eb[k + 1];
        }
        out[N - 1] = eb[H - 1];
    }
};
template <typename T> struct Dct<1, T> {
    [[gnu::always_inline]] static inline void Run(const T* in, T* out) { out[0] = in[0]; }
};

// Eight slots side by side: the batch matrixing of a Layer III granule.
typedef float Float8 __attribute__((vector_size(32)));

// Taken by reference: a 32-byte vector passed by value makes the compiler print an ABI note.
[[gnu::always_inline]] inline Float8 RoundSaturated(const Float8& in)
{
    Float8 v = in;
    // Clamped to the 16-bit range, then rounded to nearest with ties to even by the
    // 1.5 x 2^23 trick, which is exact for these magnitudes.
    const Float8 lo = Float8{} - 32768.0f;
    const Float8 hi = Float8{} + 32767.0f;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    const Float8 magic = Float8{} + 12582912.0f;
    return (v + magic) - magic;
}

std::atomic<FixedWindowKernel> g_forcedKernel{nullptr};
FixedWindowKernel g_machineKernel = WindowFixedPortable;
bool g_hasAvx2 = false;

inline int16_t SaturateToInt16(int32_t v)
{
    return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Rounds to nearest, ties to even, and saturates to 16 bits.
inline int16_t RoundToInt16(float v)
{
    if (!(v > -32768.0f)) {
        return v != v ? 0 : -32768;
    }
    if (v > 32767.0f) {
        return 32767;
    }
    return static_cast<int16_t>(std::nearbyint(v));
}

void BuildTables()
{
    FillDctCoefficients(g_dctCoef32, 32);
    FillDctCoefficients(g_dctCoef16, 16);
    FillDctCoefficients(g_dctCoef8, 8);
    FillDctCoefficients(g_dctCoef4, 4);
    FillDctCoefficients(g_dctCoef2, 2);
    for (int r = 0; r < 32; ++r) {
        for (int a = 0; a < 16; ++a) {
            int32_t d = SynthesisWindowCoefficient(32 * a + r);
            // Coefficients are multiples of 1/65,536: 14 fraction bits truncate toward zero.
            auto w = static_cast<int16_t>(d / 4);
            float wf = static_cast<float>(d) * (32768.0f / 65536.0f);
            // Outputs 17..31 read the history row of 32 - r, whose even-age values there have
            // the opposite sign.
            if (r >= 17 && a % 2 == 0) {
                w = static_cast<int16_t>(-w);
                wf = -wf;
            }
            g_fixedWindow[r][a] = w;
            g_floatWindow[r][a] = wf;
        }
    }
    for (int a = 0; a < 16; ++a) {
        for (int j = 0; j < 24; ++j) {
            g_floatWindowLow[a][j] = j <= 16 ? g_floatWindow[j][a] : 0.0f;
        }
        for (int j = 0; j < 16; ++j) {
            g_floatWindowHigh[a][j] = j >= 1 ? g_floatWindow[32 - j][a] : 0.0f;
        }
    }
#ifdef MPEG_X86
    __builtin_cpu_init();
    g_hasAvx2 = __builtin_cpu_supports("avx2");
    g_machineKernel = g_hasAvx2 ? WindowFixedAvx2 : WindowFixedSse2;
#endif
    InitLayer3Tables();
}

inline int RowOf(int r)
{
    return r <= 16 ? r : 32 - r;
}

} // namespace

void Dct32(const float* in, float* out)
{
    Dct<32>::Run(in, out);
}

bool MachineHasAvx2()
{
    return g_hasAvx2;
}

FixedWindowKernel SelectedFixedWindowKernel()
{
    FixedWindowKernel forced = g_forcedKernel.load(std::memory_order_relaxed);
    return forced ? forced : g_machineKernel;
}

void WindowFixedPortable(const int16_t (*rows)[32], int32_t counter, int16_t* out)
{
    for (int r = 0; r < 32; ++r) {
        const int16_t* h = rows[RowOf(r)] + counter;
        // 32-bit sums that wrap as the packed instructions do.
        uint32_t sum = 0;
        for (int a = 0; a < 16; ++a) {
            sum += static_cast<uint32_t>(int32_t{h[a]} * int32_t{g_fixedWindow[r][a]});
        }
        out[r] = SaturateToInt16(static_cast<int32_t>(sum) >> 13);
    }
}

#ifdef MPEG_X86
void WindowFixedSse2(const int16_t (*rows)[32], int32_t counter, int16_t* out)
{
    for (int g = 0; g < 4; ++g) {
        __m128i acc[8];
        for (int i = 0; i < 8; ++i) {
            int r = 8 * g + i;
            const int16_t* h = rows[RowOf(r)] + counter;
            __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
            __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 8));
            __m128i w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(g_fixedWindow[r]));
            __m128i w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(g_fixedWindow[r] + 8));
            acc[i] = _mm_add_epi32(_mm_madd_epi16(lo, w0), _mm_madd_epi16(hi, w1));
        }
        __m128i sums[2];
        for (int half = 0; half < 2; ++half) {
            __m128i* v = acc + 4 * half;
            __m128i s0 = _mm_add_epi32(_mm_unpacklo_epi32(v[0], v[1]), _mm_unpackhi_epi32(v[0], v[1]));
            __m128i s1 = _mm_add_epi32(_mm_unpacklo_epi32(v[2], v[3]), _mm_unpackhi_epi32(v[2], v[3]));
            sums[half] = _mm_add_epi32(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
            sums[half] = _mm_srai_epi32(sums[half], 13);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * g), _mm_packs_epi32(sums[0], sums[1]));
    }
}

__attribute__((target("avx2"))) void WindowFixedAvx2(const int16_t (*rows)[32], int32_t counter, int16_t* out)
{
    __m256i sums[4];
    for (int g = 0; g < 4; ++g) {
        __m256i p[8];
        for (int i = 0; i < 8; ++i) {
            int r = 8 * g + i;
            __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[RowOf(r)] + counter));
            __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(g_fixedWindow[r]));
            p[i] = _mm256_madd_epi16(h, w);
        }
        __m256i t0 = _mm256_hadd_epi32(p[0], p[1]);
        __m256i t1 = _mm256_hadd_epi32(p[2], p[3]);
        __m256i t2 = _mm256_hadd_epi32(p[4], p[5]);
        __m256i t3 = _mm256_hadd_epi32(p[6], p[7]);
        __m256i u0 = _mm256_hadd_epi32(t0, t1);
        __m256i u1 = _mm256_hadd_epi32(t2, t3);
        __m256i s = _mm256_add_epi32(_mm256_permute2x128_si256(u0, u1, 0x20),
                                     _mm256_permute2x128_si256(u0, u1, 0x31));
        sums[g] = _mm256_srai_epi32(s, 13);
    }
    __m256i a = _mm256_permute4x64_epi64(_mm256_packs_epi32(sums[0], sums[1]), 0xD8);
    __m256i b = _mm256_permute4x64_epi64(_mm256_packs_epi32(sums[2], sums[3]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), b);
}
#else
void WindowFixedSse2(const int16_t (*rows)[32], int32_t counter, int16_t* out)
{
    WindowFixedPortable(rows, counter, out);
}
void WindowFixedAvx2(const int16_t (*rows)[32], int32_t counter, int16_t* out)
{
    WindowFixedPortable(rows, counter, out);
}
#endif

// The matrixing of up to 18 slots of one channel, eight at a time; x holds [subband][slot] with
// 18 slots per subband and at least 6 readable floats after the last.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
bool MatrixSlots(const float* x, int32_t slots, int16_t (*matrixed)[34])
{
    Float8 peak{};
    auto track = [&peak](const Float8& v) {
        const Float8 magnitude = v < 0.0f ? -v : v;
        peak = magnitude > peak ? magnitude : peak;
    };
    for (int32_t first = 0; first < slots; first += 8) {
        Float8 in[32];
        for (int sb = 0; sb < 32; ++sb) {
            Float8 v;
            std::memcpy(&v, x + 18 * sb + first, sizeof v);
            // The subband samples as the fixed-point filter takes them: 14 fraction bits.
            v *= 16384.0f;
            track(v);
            in[sb] = RoundSaturated(v);
        }
        Float8 out[32];
        Dct<32, Float8>::Run(in, out);
        alignas(32) float rounded[34][8];
        for (int j = 0; j <= 16; ++j) {
            track(out[16 - j]);
            if (j < 16) {
                track(out[16 + j]);
            }
            Float8 e = j < 16 ? RoundSaturated(out[16 + j]) : Float8{};
            Float8 o = RoundSaturated(-out[16 - j]);
            std::memcpy(rounded[j], &e, sizeof e);
            std::memcpy(rounded[17 + j], &o, sizeof o);
        }
        for (int lane = 0; lane < 8 && first + lane < slots; ++lane) {
            int16_t* m = matrixed[first + lane];
            for (int j = 0; j < 34; ++j) {
                m[j] = static_cast<int16_t>(rounded[j][lane]);
            }
        }
    }
    // Lanes past `slots` read samples of the next subband: they may only make the answer
    // cautious. NaN compares false and counts as fitting (RoundSaturated keeps it, the cast of
    // a NaN lane is what the caller gets either way).
    for (int lane = 0; lane < 8; ++lane) {
        if (peak[lane] > 32767.0f) {
            return false;
        }
    }
    return true;
}

} // namespace mpeg

using namespace mpeg;

void InitSynthesisTables()
{
    static std::once_flag once;
    std::call_once(once, BuildTables);
}

void MpegAudioDecoder::SynthesizeFixed(int16_t* output, const int16_t* samples)
{
    SynthesisState& s = *m_synthesis;
    s.slot = (s.slot - 1) & 15;
    const int32_t c = s.slot;
    const int32_t parity = c & 1;
    FixedWindowKernel kernel = SelectedFixedWindowKernel();
    alignas(32) int16_t pcm[32];
    for (int32_t ch = 0; ch < m_channels; ++ch) {
        float in[32], x[32];
        for (int k = 0; k < 32; ++k) {
            in[k] = samples[32 * ch + k];
        }
        Dct32(in, x);
        int16_t (*even)[32] = s.fixedRing[ch][parity];
        int16_t (*odd)[32] = s.fixedRing[ch][parity ^ 1];
        for (int j = 0; j <= 16; ++j) {
            int16_t e = j < 16 ? RoundToInt16(x[16 + j]) : 0;
            int16_t o = RoundToInt16(-x[16 - j]);
            even[j][c] = even[j][c + 16] = e;
            odd[j][c] = odd[j][c + 16] = o;
        }
        kernel(s.fixedRing[ch][parity], c, pcm);
        for (int i = 0; i < 32; ++i) {
            output[i * m_channels + ch] = pcm[i];
        }
    }
}

void MpegAudioDecoder::SynthesizeFixedGranule(int16_t* output, const float* subbands, int32_t stride, int32_t slots)
{
    SynthesisState& s = *m_synthesis;
    FixedWindowKernel kernel = SelectedFixedWindowKernel();
    // Matrixed values of every slot: [channel][slot][E 0..16, O 0..16].
    alignas(32) int16_t matrixed[2][18][34];
    bool fits = true;
    for (int32_t ch = 0; ch < m_channels; ++ch) {
        fits = MatrixSlots(subbands + stride * ch, slots, matrixed[ch]) && fits;
    }
    if (!fits) {
        // An overloaded granule: 16-bit matrixed values would clip long before the output
        // does, so these slots go through the floating-point filter, which saturates only
        // the samples it writes. Both filters keep the same history, scaled by 2^14.
        SynthesizeOverloadedGranule(output, subbands, stride, slots);
        return;
    }
    alignas(32) int16_t pcm[32];
    for (int32_t t = 0; t < slots; ++t) {
        s.slot = (s.slot - 1) & 15;
        const int32_t c = s.slot;
        const int32_t parity = c & 1;
        int16_t* slotOut = output + t * 32 * m_channels;
        for (int32_t ch = 0; ch < m_channels; ++ch) {
            const int16_t* m = matrixed[ch][t];
            int16_t (*even)[32] = s.fixedRing[ch][parity];
            int16_t (*odd)[32] = s.fixedRing[ch][parity ^ 1];
            for (int j = 0; j <= 16; ++j) {
                even[j][c] = even[j][c + 16] = m[j];
                odd[j][c] = odd[j][c + 16] = m[17 + j];
            }
            if (m_channels == 1) {
                kernel(s.fixedRing[ch][parity], c, slotOut);
                continue;
            }
            kernel(s.fixedRing[ch][parity], c, pcm);
            for (int i = 0; i < 32; ++i) {
                slotOut[2 * i + ch] = pcm[i];
            }
        }
    }
}

void MpegAudioDecoder::SynthesizeOverloadedGranule(int16_t* output, const float* subbands, int32_t stride, int32_t slots)
{
    SynthesisState& s = *m_synthesis;
    for (int32_t ch = 0; ch < m_channels; ++ch) {
        for (int32_t p = 0; p < 2; ++p) {
            for (int32_t j = 0; j < 17; ++j) {
                for (int32_t i = 0; i < 32; ++i) {
                    s.floatRing[ch][p][i][j] = static_cast<float>(s.fixedRing[ch][p][j][i]) * (1.0f / 16384.0f);
                }
            }
        }
    }
    for (int32_t t = 0; t < slots; ++t) {
        float samples[64];
        for (int32_t ch = 0; ch < m_channels; ++ch) {
            for (int32_t sb = 0; sb < 32; ++sb) {
                samples[32 * ch + sb] = subbands[stride * ch + 18 * sb + t];
            }
        }
        SynthesizeFloat(output + t * 32 * m_channels, samples);
    }
    for (int32_t ch = 0; ch < m_channels; ++ch) {
        for (int32_t p = 0; p < 2; ++p) {
            for (int32_t j = 0; j < 17; ++j) {
                for (int32_t i = 0; i < 32; ++i) {
                    s.fixedRing[ch][p][j][i] = RoundToInt16(s.floatRing[ch][p][i][j] * 16384.0f);
                }
            }
        }
    }
}

void MpegAudioDecoder::SynthesizeFloat(int16_t* output, const float* samples)
{
    SynthesisState& s = *m_synthesis;
    s.slot = (s.slot - 1) & 15;
    const int32_t c = s.slot;
    const int32_t parity = c & 1;
    for (int32_t ch = 0; ch < m_channels; ++ch) {
        float x[32];
        Dct32(samples + 32 * ch, x);
        float (*even)[24] = s.floatRing[ch][parity];
        float (*odd)[24] = s.floatRing[ch][parity ^ 1];
        std::memcpy(even[c], x + 16, 16 * sizeof(float));
        even[c][16] = 0.0f;
        for (int j = 0; j <= 16; ++j) {
            odd[c][j] = -x[16 - j];
        }
        std::memcpy(even[c + 16], even[c], 17 * sizeof(float));
        std::memcpy(odd[c + 16], odd[c], 17 * sizeof(float));
        if (output == nullptr) {
            continue;
        }
        // Each output's sum runs over the ages in order, as one scalar sum would, in its own
        // lane: products added one age at a time give the same bits.
        Float8 low0{}, low1{}, low2{}, high0{}, high1{};
        for (int a = 0; a < 16; ++a) {
            const float* h = even[c + a];
            Float8 v0, v1, v2, w0, w1, w2, u0, u1;
            std::memcpy(&v0, h, sizeof v0);
            std::memcpy(&v1, h + 8, sizeof v1);
            std::memcpy(&v2, h + 16, sizeof v2);
            std::memcpy(&w0, g_floatWindowLow[a], sizeof w0);
            std::memcpy(&w1, g_floatWindowLow[a] + 8, sizeof w1);
            std::memcpy(&w2, g_floatWindowLow[a] + 16, sizeof w2);
            std::memcpy(&u0, g_floatWindowHigh[a], sizeof u0);
            std::memcpy(&u1, g_floatWindowHigh[a] + 8, sizeof u1);
            low0 += v0 * w0;
            low1 += v1 * w1;
            low2 += v2 * w2;
            high0 += v0 * u0;
            high1 += v1 * u1;
        }
        alignas(32) float sums[32];
        std::memcpy(sums, &low0, sizeof low0);
        std::memcpy(sums + 8, &low1, sizeof low1);
        sums[16] = low2[0];
        // Output r = 32 - j for ring row j.
        for (int j = 1; j < 8; ++j) {
            sums[32 - j] = high0[j];
        }
        for (int j = 8; j < 16; ++j) {
            sums[32 - j] = high1[j - 8];
        }
        for (int r = 0; r < 32; ++r) {
            const float sum = sums[r];
            int16_t v;
            if (sum != sum) {
                v = 0;
            } else if (sum >= 32767.0f) {
                v = 32767;
            } else if (sum <= -32768.0f) {
                v = -32768;
            } else {
                v = static_cast<int16_t>(sum); // truncation toward zero
            }
            output[r * m_channels + ch] = v;
        }
    }
}
