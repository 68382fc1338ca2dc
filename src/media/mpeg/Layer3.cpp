// Layer III: side information, the bit reservoir, scalefactors, Huffman decoding,
// requantization, stereo processing, reordering, alias reduction, IMDCT with overlap-add and
// frequency inversion, then the fixed-point synthesis of each time slot.
#include "media/mpeg/MpegAudioDecoder.h"

#include "media/mpeg/MpegLocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif


namespace mpeg {

// Turns each frame into samples by appending its main data to a byte reservoir, starting to read
// mainDataBegin bytes before it, and passing each granule from integers in l3.values to floats in
// l3.spectrum, which the later stages rework in place. l3.nonzero travels along as the count of
// leading lines that may be non-zero, and a stage that spreads energy must raise it. Scalefactors
// and overlap outlive a granule, so granules must be decoded in order. InitLayer3Tables must run
// before any of this.
alignas(32) float g_pow43[8207];
// Powers 2^(e/4) for e from -400 to 63, stored at e + 400.
float g_gainPow2[464];

// The gain for a number of quarter powers of two: -4 gives 0.5. The clamp keeps the index inside
// the table; Requantize asks for at most 255 - 210 = 45, so only the low end can matter to it.
float GainPow2(int32_t quarterSteps)
{
    quarterSteps = std::clamp(quarterSteps, -400, 63);
    return g_gainPow2[quarterSteps + 400];
}

namespace {

// The long-block IMDCT as 18 x 18: rows are the outputs 0-8 and 18-26, from which the others
// follow (x[17 - i] = -x[i], x[53 - i] = x[i]); stored column-major so that each input line adds
// a multiple of one contiguous row.
alignas(32) float g_imdctLong[18][24];
// The short-block IMDCT: outputs 0-2 and 6-8 of each 12 (x[5 - i] = -x[i], x[17 - i] = x[i]).
float g_imdctShort[6][6];
// Indexed by block type: 0 normal, 1 start, 3 stop. Row 2 stays zero because short blocks use
// g_shortWindow.
alignas(32) float g_windows[4][36];
float g_shortWindow[12];
// The factors of the alias butterflies. For each i the squares of both add up to 1, so a butterfly
// is a rotation and keeps the energy of its two lines.
float g_aliasCs[8];
float g_aliasCa[8];
// MPEG-1 intensity positions 0..6: the left and right factors.
float g_intensityLeft[7];
float g_intensityRight[7];

// Multi-level lookup tables of the Huffman codes. An entry is either a leaf (bit 31 clear: the
// symbol in bits 8-15, the bits it uses at this level in bits 0-7) or a link to a subtable (bit
// 31 set: the subtable's offset in bits 8-30, its width in bits 0-7).
std::vector<uint32_t> g_huffmanPool;
// Where a table begins in g_huffmanPool and how many bits its first level takes. A width of 0
// marks a table that was not built and must not be passed to DecodeSymbol, whose shift would then
// be by 32.
struct HuffmanLookup {
    uint32_t root = 0;
    int32_t width = 0;
};
HuffmanLookup g_pairLookups[32];
HuffmanLookup g_quadLookups[2];

// One code while the tables are built: its bits are right-aligned, the first one transmitted being
// the highest of `length` bits.
struct Code {
    uint32_t bits;
    int32_t length;
    uint8_t symbol;
};

// Appends one level of a lookup to the pool, then its subtables by recursion, and returns the
// level's offset. The codes passed in must share their first `prefix` bits, which the levels above
// have already used up, and be longer than that.
uint32_t BuildLookup(const std::vector<Code>& codes, int32_t prefix, int32_t width)
{
    auto offset = static_cast<uint32_t>(g_huffmanPool.size());
    // Entries that no code fills stay 0, which reads as symbol 0 using no bits. The decoding loops
    // still end on such input, because they advance by lines and not by bits.
    g_huffmanPool.resize(offset + (size_t{1} << width), 0);
    std::vector<std::vector<Code>> groups(size_t{1} << width);
    for (const Code& c : codes) {
        int32_t rest = c.length - prefix;
        // Removes the bits that the levels above have consumed.
        uint32_t tail = c.bits & ((1u << rest) - 1);
        if (rest <= width) {
            // A short code owns every index that starts with it. At width 8, the 3-bit code 101
            // fills the 32 entries 160 to 191.
            uint32_t base = tail << (width - rest);
            for (uint32_t j = 0; j < (1u << (width - rest)); ++j) {
                g_huffmanPool[offset + base + j] = (uint32_t{c.symbol} << 8) | static_cast<uint32_t>(rest);
            }
        } else {
            // Too long for this level: codes with the same next `width` bits go to one subtable.
            groups[tail >> (rest - width)].push_back(c);
        }
    }
    for (size_t key = 0; key < groups.size(); ++key) {
        if (groups[key].empty()) {
            continue;
        }
        int32_t longest = 0;
        for (const Code& c : groups[key]) {
            longest = std::max(longest, c.length);
        }
        // A level takes at most 8 bits, so a longest code of 19 bits is split into levels of 8, 8
        // and 3.
        int32_t subWidth = std::min(longest - prefix - width, 8);
        uint32_t sub = BuildLookup(groups[key], prefix + width, subWidth);
        // Written by index after the recursion, since growing the pool may have moved its storage.
        // No leaf is lost, because in a Huffman code no code is the start of another.
        g_huffmanPool[offset + key] = 0x80000000u | (sub << 8) | static_cast<uint32_t>(subWidth);
    }
    return offset;
}

HuffmanLookup MakeLookup(const HuffmanCodeTable& t, bool quadruples)
{
    std::vector<Code> codes;
    int32_t n = t.size * t.size;
    if (quadruples) {
        n = 16;
    }
    int32_t longest = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A pair is packed with x in the high four bits: in a table of size 16, entry 35 is the
        // pair (2, 3), symbol 0x23. A quadruple's symbol is its index, one bit per value.
        auto symbol = static_cast<uint8_t>(quadruples ? i : ((i / t.size) << 4 | (i % t.size)));
        codes.push_back({t.codes[i], t.lengths[i], symbol});
        longest = std::max<int32_t>(longest, t.lengths[i]);
    }
    HuffmanLookup lookup;
    // A table whose codes are all short gets a smaller root instead of 256 entries.
    lookup.width = std::min(longest, 8);
    lookup.root = BuildLookup(codes, 0, lookup.width);
    return lookup;
}

// Decodes the symbol at the top of `bits`; `used` is set to its code length.
inline uint32_t DecodeSymbol(uint32_t bits, const HuffmanLookup& lookup, int32_t& length)
{
    int32_t width = lookup.width;
    // The next code must be left-aligned in `bits`, as the root index is taken from the top.
    uint32_t e = g_huffmanPool[lookup.root + (bits >> (32 - width))];
    int32_t used = 0;
    // Each link consumes the width of the level just read, then the following bits are shifted to
    // the top to index the subtable.
    while (e & 0x80000000u) {
        used += width;
        width = static_cast<int32_t>(e & 0xFF);
        e = g_huffmanPool[((e >> 8) & 0x7FFFFF) + ((bits << used) >> (32 - width))];
    }
    // A leaf stores only the bits used at its own level, so the widths of the levels passed are
    // added.
    length = used + static_cast<int32_t>(e & 0xFF);
    return (e >> 8) & 0xFF;
}

typedef float ImdctVector __attribute__((vector_size(32)));

// y[r] = sum over k of x[k] * row k: the 18 distinct long-block IMDCT outputs, rows padded to 24
// so that they fill three vectors. Written with vectors rather than left to the compiler: a
// build with the sanitizers keeps the plain loop scalar, each element checked. Each output's
// products are added in the order of k, in its own lane, as a scalar sum would.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void ImdctLongCore(const float* x, float* y)
{
    ImdctVector acc0{}, acc1{}, acc2{};
    for (int32_t k = 0; k < 18; ++k) {
        const float v = x[k];
        const ImdctVector xk = {v, v, v, v, v, v, v, v};
        ImdctVector w0, w1, w2;
        // Copying avoids reading a float array through a vector pointer, which aliasing rules
        // would not allow for plain types.
        std::memcpy(&w0, g_imdctLong[k], sizeof w0);
        std::memcpy(&w1, g_imdctLong[k] + 8, sizeof w1);
        std::memcpy(&w2, g_imdctLong[k] + 16, sizeof w2);
        acc0 += xk * w0;
        acc1 += xk * w1;
        acc2 += xk * w2;
    }
    // The 24 lanes go through a local array because y has room for only 18 values; the last six
    // are padding.
    alignas(32) float acc[24];
    std::memcpy(acc, &acc0, sizeof acc0);
    std::memcpy(acc + 8, &acc1, sizeof acc1);
    std::memcpy(acc + 16, &acc2, sizeof acc2);
    std::memcpy(y, acc, 18 * sizeof(float));
}

} // namespace

void ScaleLinesPortable(const int32_t* values, const float* gain, float* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = values[i];
        // Values are at most 15 + 2^13 - 1 = 8206 by construction.
        const float x = g_pow43[v < 0 ? -v : v] * gain[i];
        // The table covers magnitudes only, so the sign is put back here: -8 gives -16 times its
        // gain, as 8^(4/3) is 16.
        out[i] = v < 0 ? -x : x;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight lines at a time: the magnitudes gathered from the table, the sign of each value moved
// onto its product (which is never negative), so the result is the portable loop's bit for bit.
__attribute__((target("avx2"))) void ScaleLinesAvx2(const int32_t* values, const float* gain, float* out, int32_t count)
{
    const __m256i signBit = _mm256_set1_epi32(static_cast<int32_t>(0x80000000u));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
        const __m256 magnitude = _mm256_i32gather_ps(g_pow43, _mm256_abs_epi32(v), 4);
        const __m256 x = _mm256_mul_ps(magnitude, _mm256_loadu_ps(gain + i));
        // The product's sign bit is clear, so OR is enough to set it. A value of 0 has no sign bit
        // and stays +0, as in the portable loop.
        _mm256_storeu_ps(out + i, _mm256_or_ps(x, _mm256_castsi256_ps(_mm256_and_si256(v, signBit))));
    }
    // The last 0 to 7 lines, too few for a full vector.
    ScaleLinesPortable(values + i, gain + i, out + i, count - i);
}
#else
// Keeps the name available on other builds, so ScaleLines needs no conditional code.
void ScaleLinesAvx2(const int32_t* values, const float* gain, float* out, int32_t count)
{
    ScaleLinesPortable(values, gain, out, count);
}
#endif

namespace {

void ScaleLines(const int32_t* values, const float* gain, float* out, int32_t count)
{
    // Chosen at run time, since only this one function is built for AVX2 and the rest must run on
    // machines without it. Both paths give the same bits.
    if (MachineHasAvx2()) {
        ScaleLinesAvx2(values, gain, out, count);
    } else {
        ScaleLinesPortable(values, gain, out, count);
    }
}

} // namespace

// Fills the tables the decoder reads. It must finish before the first frame is decoded and must
// not run during decoding, as it empties and rebuilds the Huffman pool.
void InitLayer3Tables()
{
    // 8207 entries cover 0 to 15 + 8191, the largest value an escape of 13 bits can reach.
    for (int i = 0; i < 8207; ++i) {
        g_pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    }
    for (int e = -400; e < 64; ++e) {
        g_gainPow2[e + 400] = static_cast<float>(std::pow(2.0, e / 4.0));
    }
    for (int r = 0; r < 18; ++r) {
        // Rows 9 to 17 hold outputs 18 to 26: row 9 is output 18.
        int i = r < 9 ? r : r + 9;
        for (int k = 0; k < 18; ++k) {
            g_imdctLong[k][r] = static_cast<float>(std::cos(M_PI / 72.0 * (2 * i + 1 + 18) * (2 * k + 1)));
        }
    }
    for (int r = 0; r < 6; ++r) {
        // Rows 3 to 5 hold outputs 6 to 8.
        int i = r < 3 ? r : r + 3;
        for (int k = 0; k < 6; ++k) {
            g_imdctShort[r][k] = static_cast<float>(std::cos(M_PI / 24.0 * (2 * i + 1 + 6) * (2 * k + 1)));
        }
    }
    for (int i = 0; i < 36; ++i) {
        g_windows[0][i] = static_cast<float>(std::sin(M_PI / 36.0 * (i + 0.5)));
    }
    // The start window begins like the normal one and the stop window ends like it, so they
    // overlap correctly with normal neighbours.
    for (int i = 0; i < 18; ++i) {
        g_windows[1][i] = g_windows[0][i];
        g_windows[3][i + 18] = g_windows[0][i + 18];
    }
    // The second half of the start window stays at 1, falls along the end of the short sine, then
    // is 0. This matches the rise of the first short window in the next granule.
    for (int i = 18; i < 24; ++i) {
        g_windows[1][i] = 1.0f;
    }
    for (int i = 24; i < 30; ++i) {
        g_windows[1][i] = static_cast<float>(std::sin(M_PI / 12.0 * (i - 18 + 0.5)));
    }
    for (int i = 30; i < 36; ++i) {
        g_windows[1][i] = 0.0f;
    }
    // The stop window's first half mirrors that: 0, then the rise of a short sine, then 1.
    for (int i = 0; i < 6; ++i) {
        g_windows[3][i] = 0.0f;
    }
    for (int i = 6; i < 12; ++i) {
        g_windows[3][i] = static_cast<float>(std::sin(M_PI / 12.0 * (i - 6 + 0.5)));
    }
    for (int i = 12; i < 18; ++i) {
        g_windows[3][i] = 1.0f;
    }
    for (int i = 0; i < 12; ++i) {
        g_shortWindow[i] = static_cast<float>(std::sin(M_PI / 12.0 * (i + 0.5)));
    }
    for (int i = 0; i < 8; ++i) {
        double c = kAliasCoefficients[i];
        g_aliasCs[i] = static_cast<float>(1.0 / std::sqrt(1.0 + c * c));
        g_aliasCa[i] = static_cast<float>(c / std::sqrt(1.0 + c * c));
    }
    // Position 3 has tan(pi / 4) = 1 and splits the signal into halves. Position 6 is set by hand
    // because its tangent is infinite; it puts everything on the left.
    for (int p = 0; p < 7; ++p) {
        if (p == 6) {
            g_intensityLeft[p] = 1.0f;
            g_intensityRight[p] = 0.0f;
            continue;
        }
        double ratio = std::tan(p * M_PI / 12.0);
        g_intensityLeft[p] = static_cast<float>(ratio / (1.0 + ratio));
        g_intensityRight[p] = static_cast<float>(1.0 / (1.0 + ratio));
    }
    // Makes a repeated call rebuild the pool from empty instead of growing it.
    g_huffmanPool.clear();
    for (int t = 0; t < 32; ++t) {
        // Numbers without codes keep a width of 0; DecodeHuffman tests for the same null pointer
        // before using a lookup.
        if (kHuffmanCodeTables[t].codes != nullptr) {
            g_pairLookups[t] = MakeLookup(kHuffmanCodeTables[t], false);
        }
    }
    g_quadLookups[0] = MakeLookup(kCount1CodeTables[0], true);
    g_quadLookups[1] = MakeLookup(kCount1CodeTables[1], true);
}

} // namespace mpeg

using namespace mpeg;

// Fills l3.info for each granule and channel. Field order and widths are fixed by the bit stream,
// so one wrong width would garble everything that follows.
void MpegAudioDecoder::ReadSideInfo()
{
    Layer3State& l3 = *m_layer3;
    const int32_t nch = m_channels;
    if (!m_lsf) {
        l3.mainDataBegin = static_cast<int32_t>(ReadBits(9));
        l3.privateBits = static_cast<int32_t>(ReadBits(nch == 1 ? 5 : 3));
        for (int32_t ch = 0; ch < nch; ++ch) {
            for (int32_t i = 0; i < 4; ++i) {
                // One flag for each of the four groups of long bands that ReadScalefactors may
                // carry over from the first granule.
                l3.scfsi[ch][i] = static_cast<int32_t>(ReadBits(1));
            }
        }
    } else {
        // The low sampling frequency form has a shorter back pointer and no sharing flags.
        l3.mainDataBegin = static_cast<int32_t>(ReadBits(8));
        l3.privateBits = static_cast<int32_t>(ReadBits(nch == 1 ? 1 : 2));
    }
    for (int32_t gr = 0; gr < m_granules; ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            GranuleInfo& g = l3.info[gr][ch];
            g.part23Length = static_cast<int32_t>(ReadBits(12));
            // At most 288 pairs: 576 lines.
            g.bigValues = std::min(static_cast<int32_t>(ReadBits(9)), 288);
            g.globalGain = static_cast<int32_t>(ReadBits(8));
            g.scalefacCompress = static_cast<int32_t>(ReadBits(m_lsf ? 9 : 4));
            g.windowSwitching = static_cast<int32_t>(ReadBits(1));
            if (g.windowSwitching) {
                g.blockType = static_cast<int32_t>(ReadBits(2));
                g.mixedBlock = static_cast<int32_t>(ReadBits(1));
                g.tableSelect[0] = static_cast<int32_t>(ReadBits(5));
                g.tableSelect[1] = static_cast<int32_t>(ReadBits(5));
                g.tableSelect[2] = 0;
                for (int32_t w = 0; w < 3; ++w) {
                    g.subblockGain[w] = static_cast<int32_t>(ReadBits(3));
                }
                // These counts are not transmitted here. DecodeHuffman sets its own region bounds
                // for switched blocks and doesn't read them.
                g.region0Count = (g.blockType == 2 && !g.mixedBlock) ? 8 : 7;
                g.region1Count = 20 - g.region0Count;
            } else {
                g.blockType = 0;
                g.mixedBlock = 0;
                for (int32_t i = 0; i < 3; ++i) {
                    g.tableSelect[i] = static_cast<int32_t>(ReadBits(5));
                }
                // GranuleInfo is reused from frame to frame, so fields the stream omits are reset.
                g.subblockGain[0] = g.subblockGain[1] = g.subblockGain[2] = 0;
                g.region0Count = static_cast<int32_t>(ReadBits(4));
                g.region1Count = static_cast<int32_t>(ReadBits(3));
            }
            // The low sampling frequency form has no such bit; ReadScalefactorsLsf derives the
            // flag from scalefacCompress.
            g.preflag = m_lsf ? 0 : static_cast<int32_t>(ReadBits(1));
            g.scalefacScale = static_cast<int32_t>(ReadBits(1));
            g.count1Table = static_cast<int32_t>(ReadBits(1));
        }
    }
}

// Reads the MPEG-1 scalefactors of one channel. Long-block values stay in l3.scalefacLong between
// granules, which the sharing flags depend on.
void MpegAudioDecoder::ReadScalefactors(int32_t channel, int32_t granule)
{
    Layer3State& l3 = *m_layer3;
    GranuleInfo& g = l3.info[granule][channel];
    MainDataReader& r = l3.reader;
    const int32_t slen1 = kSlen[g.scalefacCompress][0];
    const int32_t slen2 = kSlen[g.scalefacCompress][1];
    uint8_t* sfl = l3.scalefacLong[channel];
    uint8_t (*sfs)[3] = l3.scalefacShort[channel];
    if (g.windowSwitching && g.blockType == 2) {
        int32_t sfb = 0;
        // A mixed block sends eight long bands for its lowest lines, then short bands from 3 up,
        // as the long ones replace short bands 0 to 2.
        if (g.mixedBlock) {
            for (; sfb < 8; ++sfb) {
                sfl[sfb] = static_cast<uint8_t>(r.Read(slen1));
            }
            sfb = 3;
        }
        for (; sfb < 12; ++sfb) {
            int32_t slen = sfb < 6 ? slen1 : slen2;
            for (int32_t w = 0; w < 3; ++w) {
                sfs[sfb][w] = static_cast<uint8_t>(r.Read(slen));
            }
        }
        // The top band has no transmitted scalefactor, but Requantize reads one for it.
        sfs[12][0] = sfs[12][1] = sfs[12][2] = 0;
        return;
    }
    // Groups cover bands 0-5, 6-10, 11-15 and 16-20; the first two use slen1 and the last two
    // slen2.
    static constexpr int32_t kGroupStart[5] = {0, 6, 11, 16, 21};
    for (int32_t i = 0; i < 4; ++i) {
        // Shared from the first granule: the values are still in place.
        if (granule == 1 && l3.scfsi[channel][i]) {
            continue;
        }
        int32_t slen = i < 2 ? slen1 : slen2;
        for (int32_t sfb = kGroupStart[i]; sfb < kGroupStart[i + 1]; ++sfb) {
            sfl[sfb] = static_cast<uint8_t>(r.Read(slen));
        }
    }
    sfl[21] = sfl[22] = 0;
}

// Reads the scalefactors of the low sampling frequency form, where one 9-bit number chooses four
// field lengths and the table of partition sizes. It also records each band's largest possible
// value for ProcessStereo.
void MpegAudioDecoder::ReadScalefactorsLsf(int32_t channel, int32_t granule)
{
    Layer3State& l3 = *m_layer3;
    GranuleInfo& g = l3.info[granule][channel];
    MainDataReader& r = l3.reader;
    const bool intensityRight = m_mode == 1 && (m_modeExtension & 1) && channel == 1;
    // The column of the partition table: 0 long, 1 short, 2 mixed.
    const int32_t kind = (g.windowSwitching && g.blockType == 2) ? (g.mixedBlock ? 2 : 1) : 0;
    int32_t sfc = g.scalefacCompress;
    int32_t slen[4] = {};
    int32_t table;
    g.preflag = 0;
    if (!intensityRight) {
        if (sfc < 400) {
            // The lengths are packed as mixed-radix digits. For 250, 250 >> 4 = 15 gives 3 and 0,
            // and the low bits 1010 give 2 and 2.
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            table = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            // In this range the flag is implied by the number itself.
            g.preflag = 1;
            table = 2;
        }
    } else {
        // For the right channel of intensity stereo the lowest bit selects the step size, and the
        // other eight bits choose the lengths.
        l3.intensityScale = sfc & 1;
        sfc >>= 1;
        if (sfc < 180) {
            // 100 gives 2, then a remainder of 28, which gives 4 and 4.
            slen[0] = sfc / 36;
            slen[1] = (sfc % 36) / 6;
            slen[2] = (sfc % 36) % 6;
            table = 3;
        } else if (sfc < 244) {
            sfc -= 180;
            slen[0] = (sfc & 63) >> 4;
            slen[1] = (sfc & 15) >> 2;
            slen[2] = sfc & 3;
            table = 4;
        } else {
            sfc -= 244;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            table = 5;
        }
    }
    uint8_t* sfl = l3.scalefacLong[channel];
    uint8_t (*sfs)[3] = l3.scalefacShort[channel];
    // Bands the partitions don't reach must read as 0, not as the previous granule's values.
    std::memset(sfl, 0, 23);
    std::memset(sfs, 0, 13 * 3);
    // Runs on across partitions: a new partition changes only the field length, not the place.
    int32_t index = 0;
    for (int32_t p = 0; p < 4; ++p) {
        const int32_t count = kLsfPartitions[table][kind][p];
        // slen can reach 5 in the intensity tables (sfc 0..511); values stay below 64.
        const auto maxValue = static_cast<uint8_t>((1 << slen[p]) - 1);
        for (int32_t i = 0; i < count; ++i, ++index) {
            auto v = static_cast<uint8_t>(r.Read(slen[p]));
            if (kind == 0) {
                if (index < 22) {
                    sfl[index] = v;
                    // The all-ones value marks an illegal intensity position. Both channels write
                    // here; the right one is read second, so its limits are those ProcessStereo
                    // finds.
                    l3.intensityMaxLong[index] = maxValue;
                }
            } else if (kind == 2 && index < 6) {
                sfl[index] = v;
                l3.intensityMaxLong[index] = maxValue;
            } else {
                // Short values are stored window by window within a band. In a mixed block the
                // first six went to long bands, so index 10 becomes 13: band 4, window 1.
                int32_t k = kind == 2 ? index - 6 + 9 : index;
                int32_t sfb = k / 3;
                if (sfb < 13) {
                    sfs[sfb][k % 3] = v;
                    l3.intensityMaxShort[sfb] = maxValue;
                }
            }
        }
    }
}

// Decodes one channel's 576 integers: pairs from up to three regions with their own tables, then
// quadruples of values no larger than 1, then zeros. It leaves l3.nonzero set and the reader at
// the end of this channel's data.
void MpegAudioDecoder::DecodeHuffman(int32_t channel, int32_t granule, int32_t* values, uint64_t part2Start)
{
    Layer3State& l3 = *m_layer3;
    const GranuleInfo& g = l3.info[granule][channel];
    MainDataReader& r = l3.reader;
    const uint16_t* longBands = kLongBands[m_lsf ? 1 : 0][m_sampleRateIndex];
    // part23Length also counts the scalefactor bits, so the end is measured from where those
    // began.
    const auto end = static_cast<uint32_t>(part2Start + static_cast<uint64_t>(g.part23Length));

    const int32_t bigLines = g.bigValues * 2;
    int32_t region1;
    int32_t region2;
    if (g.windowSwitching) {
        region1 = (g.blockType == 2 && !g.mixedBlock) ? 36 : longBands[8];
        region2 = 576;
    } else {
        // The counts are stored one below the number of bands: counts 7 and 3 end the regions at
        // bands 8 and 12. Index 22 is the end of the last band, so larger sums stop there.
        region1 = longBands[std::min(g.region0Count + 1, 22)];
        region2 = longBands[std::min(g.region0Count + g.region1Count + 2, 22)];
    }
    // Regions can't reach past the coded pairs, and the second can't end before the first.
    const int32_t bounds[4] = {0, std::min(region1, bigLines), std::min(std::max(region1, region2), bigLines), bigLines};

    int32_t line = 0;
    for (int32_t region = 0; region < 3; ++region) {
        // Lines advance in twos and can pass an odd bound, so a region never ends behind the line
        // already reached.
        const int32_t stop = std::max(bounds[region + 1], line);
        const int32_t tableNumber = g.tableSelect[region];
        const HuffmanCodeTable& table = kHuffmanCodeTables[tableNumber];
        if (table.codes == nullptr) {
            // Table 0, and the tables 4 and 14 the standard leaves out: all pairs are (0, 0).
            if (line < stop) {
                std::memset(values + line, 0, sizeof(int32_t) * static_cast<size_t>(stop - line));
                line = stop;
            }
            continue;
        }
        const HuffmanLookup& lookup = g_pairLookups[tableNumber];
        const int32_t linbits = table.linbits;
        for (; line < stop; line += 2) {
            // One load serves the code, both escapes and both signs: at most 47 bits.
            const uint64_t bits = r.Peek64();
            int32_t used = 0;
            uint32_t symbol = DecodeSymbol(static_cast<uint32_t>(bits >> 32), lookup, used);
            int32_t x = static_cast<int32_t>(symbol >> 4);
            int32_t y = static_cast<int32_t>(symbol & 15);
            if (linbits != 0 && x == 15) {
                // An escaped 15 is a base: with 4 extra bits of 1001 the value is 15 + 9 = 24.
                // Tables without extra bits skip this, as a shift by 64 is undefined.
                x += static_cast<int32_t>((bits << used) >> (64 - linbits));
                used += linbits;
            }
            // A sign bit follows only a non-zero value, after its extra bits and before those of
            // y.
            if (x != 0) {
                x = ((bits << used) >> 63) ? -x : x;
                ++used;
            }
            if (linbits != 0 && y == 15) {
                y += static_cast<int32_t>((bits << used) >> (64 - linbits));
                used += linbits;
            }
            if (y != 0) {
                y = ((bits << used) >> 63) ? -y : y;
                ++used;
            }
            r.pos += static_cast<uint32_t>(used);
            values[line] = x;
            values[line + 1] = y;
        }
    }

    const HuffmanLookup& quad = g_quadLookups[g.count1Table];
    // A quadruple needs four free lines, hence 572. The end of the data stops the loop, as the
    // number of quadruples is not transmitted.
    while (line <= 572 && r.pos < end) {
        const uint64_t bits = r.Peek64();
        int32_t used = 0;
        uint32_t symbol = DecodeSymbol(static_cast<uint32_t>(bits >> 32), quad, used);
        int32_t v[4];
        for (int32_t i = 0; i < 4; ++i) {
            // The symbol's highest bit belongs to the first line: 1010 makes the first and third
            // values non-zero, each followed by a sign bit.
            v[i] = static_cast<int32_t>((symbol >> (3 - i)) & 1);
            if (v[i] != 0) {
                v[i] = ((bits << used) >> 63) ? -1 : 1;
                ++used;
            }
        }
        if (r.pos + static_cast<uint32_t>(used) > end) {
            // The quadruple runs past part2_3_length: it was not meant to be there.
            break;
        }
        r.pos += static_cast<uint32_t>(used);
        values[line] = v[0];
        values[line + 1] = v[1];
        values[line + 2] = v[2];
        values[line + 3] = v[3];
        line += 4;
    }
    // Lines from here up are zero; Requantize and the later stages use this to skip work.
    l3.nonzero[channel] = line;
    if (line < 576) {
        std::memset(values + line, 0, sizeof(int32_t) * static_cast<size_t>(576 - line));
    }
    // Skips any bits left over and undoes any overrun, so the next channel starts where the side
    // information says.
    r.pos = end;
}

// Gives each integer its sign, its magnitude to the power 4/3 and a gain in quarter powers of two.
// l3.nonzero must already be set for this channel and granule.
void MpegAudioDecoder::Requantize(float* spectrum, int32_t channel, int32_t granule, const int32_t* values)
{
    Layer3State& l3 = *m_layer3;
    const GranuleInfo& g = l3.info[granule][channel];
    const int32_t nz = l3.nonzero[channel];
    const uint16_t* longBands = kLongBands[m_lsf ? 1 : 0][m_sampleRateIndex];
    const uint16_t* shortBands = kShortBands[m_lsf ? 1 : 0][m_sampleRateIndex];
    // A global gain of 210 stands for a factor of 1.
    const int32_t base = g.globalGain - 210;
    // One scalefactor unit lowers the gain by two quarter steps (a factor of about 0.707) or, with
    // the coarse scale, by four (0.5).
    const int32_t shift = 2 * (1 + g.scalefacScale);
    const uint8_t* sfl = l3.scalefacLong[channel];

    // Each line's gain first, band by band; then one pass over the lines.
    alignas(32) float lineGain[576];
    // Bands are cut at nz. Lines above it get no gain, which is fine only because ScaleLines is
    // given nz as its count.
    auto setGain = [&](int32_t from, int32_t to, float gain) {
        to = std::min(to, nz);
        for (int32_t i = from; i < to; ++i) {
            lineGain[i] = gain;
        }
    };

    if (!(g.windowSwitching && g.blockType == 2)) {
        for (int32_t sfb = 0; sfb < 22 && longBands[sfb] < nz; ++sfb) {
            // A global gain of 200 and a scalefactor of 3 at the fine scale, without preflag, give
            // -10 - 6 = -16 and a gain of 1/16.
            int32_t e = base - shift * (sfl[sfb] + g.preflag * kPretab[sfb]);
            setGain(longBands[sfb], longBands[sfb + 1], GainPow2(e));
        }
    } else {
        int32_t firstShort = 0;
        if (g.mixedBlock) {
            for (int32_t sfb = 0; longBands[sfb] < 36; ++sfb) {
                int32_t e = base - shift * (sfl[sfb] + g.preflag * kPretab[sfb]);
                setGain(longBands[sfb], longBands[sfb + 1], GainPow2(e));
            }
            firstShort = 3;
        }
        for (int32_t sfb = firstShort; sfb < 13; ++sfb) {
            const int32_t width = shortBands[sfb + 1] - shortBands[sfb];
            // Short band limits count lines within one window, so they are tripled; the three
            // windows of a band still lie one after another.
            const int32_t start = 3 * shortBands[sfb];
            if (start >= nz) {
                break;
            }
            for (int32_t w = 0; w < 3; ++w) {
                // Each unit of subblock gain is eight quarter steps, which divides that window by
                // 4.
                int32_t e = base - 8 * g.subblockGain[w] - shift * l3.scalefacShort[channel][sfb][w];
                setGain(start + w * width, start + (w + 1) * width, GainPow2(e));
            }
        }
    }
    ScaleLines(values, lineGain, spectrum, nz);
    if (nz < 576) {
        std::memset(spectrum + nz, 0, sizeof(float) * static_cast<size_t>(576 - nz));
    }
}

// Rebuilds left and right from a jointly coded pair. Both channels must be requantized first, and
// Reorder must come later, because short windows are addressed here as separate runs.
void MpegAudioDecoder::ProcessStereo(int32_t granule, float* left, float* right)
{
    Layer3State& l3 = *m_layer3;
    const bool ms = (m_modeExtension & 2) != 0;
    const bool intensity = (m_modeExtension & 1) != 0;
    // Each output mixes both inputs, so it can be non-zero wherever either of them is.
    const int32_t nz = std::max(l3.nonzero[0], l3.nonzero[1]);
    l3.nonzero[0] = l3.nonzero[1] = nz;
    constexpr float kInvSqrt2 = 0.70710677f;

    // Sum and difference scaled by 1/sqrt(2): 1 and 1 become about 1.414 and 0. Both are read
    // before either is overwritten.
    auto midSide = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            float m = left[i];
            float s = right[i];
            left[i] = (m + s) * kInvSqrt2;
            right[i] = (m - s) * kInvSqrt2;
        }
    };
    if (!intensity) {
        if (ms) {
            midSide(0, nz);
        }
        return;
    }

    // Intensity stereo: above the right channel's last non-zero value, the left channel carries
    // the signal and each band's position in the right channel's scalefactors splits it.
    const GranuleInfo& g = l3.info[granule][1];
    const uint16_t* longBands = kLongBands[m_lsf ? 1 : 0][m_sampleRateIndex];
    const uint16_t* shortBands = kShortBands[m_lsf ? 1 : 0][m_sampleRateIndex];
    auto applyBand = [&](int32_t from, int32_t to, int32_t position, bool illegal) {
        // An illegal position means the band was not intensity coded, so it is treated as mid/side
        // or left as it is.
        if (illegal) {
            if (ms) {
                midSide(from, to);
            }
            return;
        }
        float kl;
        float kr;
        if (!m_lsf) {
            kl = g_intensityLeft[position];
            kr = g_intensityRight[position];
        } else {
            // 2^(-1/4) or 2^(-1/2) per step, applied to one side by the parity of the position.
            double step = l3.intensityScale ? 0.70710678118654752 : 0.84089641525371454;
            kl = 1.0f;
            kr = 1.0f;
            // With the step 0.841, position 3 scales the left by its square, 0.707, and position 4
            // scales the right by the same; position 0 changes neither.
            if (position & 1) {
                kl = static_cast<float>(std::pow(step, (position + 1) / 2));
            } else if (position != 0) {
                kr = static_cast<float>(std::pow(step, position / 2));
            }
        }
        for (int32_t i = from; i < to; ++i) {
            float x = left[i];
            left[i] = x * kl;
            right[i] = x * kr;
        }
    };
    auto longPosition = [&](int32_t sfb, int32_t& position, bool& illegal) {
        // The top band has no scalefactor of its own and borrows the position of band 20.
        int32_t band = std::min(sfb, 20);
        position = l3.scalefacLong[1][band];
        illegal = m_lsf ? position == l3.intensityMaxLong[band] : position >= 7;
    };
    auto lastNonzero = [&](int32_t from, int32_t to) {
        for (int32_t i = to - 1; i >= from; --i) {
            if (right[i] != 0.0f) {
                return i;
            }
        }
        return -1;
    };
    // Handles the long bands below limitLine: 576 for a long block, 36 for the long part of a
    // mixed one.
    auto longIntensity = [&](int32_t limitLine) {
        int32_t last = lastNonzero(0, limitLine);
        int32_t sfb = 0;
        // Stops at the first band that begins above the last non-zero right line. For a silent
        // right channel `last` is -1, so intensity starts at band 0.
        while (sfb < 22 && longBands[sfb] <= last) {
            ++sfb;
        }
        // Bands that hold non-zero right values stay as coded.
        if (ms) {
            midSide(0, std::min<int32_t>(longBands[sfb], limitLine));
        }
        for (; sfb < 22 && longBands[sfb] < limitLine; ++sfb) {
            int32_t position;
            bool illegal;
            longPosition(sfb, position, illegal);
            applyBand(longBands[sfb], std::min<int32_t>(longBands[sfb + 1], limitLine), position, illegal);
        }
    };

    if (!(g.windowSwitching && g.blockType == 2)) {
        longIntensity(576);
    } else {
        const int32_t firstShort = g.mixedBlock ? 3 : 0;
        bool shortPartSilent = true;
        // Each window finds its own point where intensity begins, since one may be silent higher
        // up while another is not.
        for (int32_t w = 0; w < 3; ++w) {
            // One below the first band means that this window is silent on the right, so all its
            // bands take intensity.
            int32_t lastSfb = firstShort - 1;
            for (int32_t sfb = 12; sfb >= firstShort; --sfb) {
                int32_t width = shortBands[sfb + 1] - shortBands[sfb];
                int32_t start = 3 * shortBands[sfb] + w * width;
                if (lastNonzero(start, start + width) >= 0) {
                    lastSfb = sfb;
                    break;
                }
            }
            if (lastSfb >= firstShort) {
                shortPartSilent = false;
            }
            for (int32_t sfb = firstShort; sfb < 13; ++sfb) {
                int32_t width = shortBands[sfb + 1] - shortBands[sfb];
                int32_t start = 3 * shortBands[sfb] + w * width;
                if (sfb <= lastSfb) {
                    if (ms) {
                        midSide(start, start + width);
                    }
                    continue;
                }
                // Band 12 has no transmitted position and uses that of band 11.
                int32_t band = std::min(sfb, 11);
                int32_t position = l3.scalefacShort[1][band][w];
                bool illegal = m_lsf ? position == l3.intensityMaxShort[band] : position >= 7;
                applyBand(start, start + width, position, illegal);
            }
        }
        // Intensity covers the top of the spectrum, so it can reach down into the long part only
        // if all three short windows are silent on the right.
        if (g.mixedBlock) {
            if (shortPartSilent) {
                longIntensity(36);
            } else if (ms) {
                midSide(0, 36);
            }
        }
    }
    // A wide bound instead of an exact one: it costs later stages some work but can't make them
    // skip a line that was filled here.
    l3.nonzero[0] = l3.nonzero[1] = 576;
}

// Changes short blocks from one window after another to the three windows interleaved line by
// line, the layout Hybrid reads with a stride of 3. Other blocks are left alone.
void MpegAudioDecoder::Reorder(float* spectrum, int32_t channel, int32_t granule)
{
    Layer3State& l3 = *m_layer3;
    const GranuleInfo& g = l3.info[granule][channel];
    if (!(g.windowSwitching && g.blockType == 2)) {
        return;
    }
    const uint16_t* shortBands = kShortBands[m_lsf ? 1 : 0][m_sampleRateIndex];
    const int32_t firstShort = g.mixedBlock ? 3 : 0;
    // A separate buffer, as moving lines in place would overwrite some not yet read.
    float reordered[576];
    int32_t nz = l3.nonzero[channel];
    int32_t lastSfb = firstShort;
    for (int32_t sfb = firstShort; sfb < 13; ++sfb) {
        const int32_t start = shortBands[sfb];
        const int32_t width = shortBands[sfb + 1] - start;
        for (int32_t w = 0; w < 3; ++w) {
            for (int32_t j = 0; j < width; ++j) {
                reordered[3 * (start + j) + w] = spectrum[3 * start + w * width + j];
            }
        }
        if (3 * start < nz) {
            lastSfb = sfb;
        }
    }
    // In a mixed block the long lines below this point were not copied to the buffer and must stay
    // untouched.
    const int32_t from = 3 * shortBands[firstShort];
    std::memcpy(spectrum + from, reordered + from, sizeof(float) * static_cast<size_t>(576 - from));
    // Lines of a band spread over the whole band once its windows are interleaved.
    l3.nonzero[channel] = std::max(nz, 3 * static_cast<int32_t>(shortBands[lastSfb + 1]));
}

// Runs eight butterflies across each boundary between neighbouring long-block subbands, pairing
// lines at equal distance from it.
void MpegAudioDecoder::ReduceAliases(float* spectrum, int32_t channel, int32_t granule)
{
    Layer3State& l3 = *m_layer3;
    const GranuleInfo& g = l3.info[granule][channel];
    int32_t boundaries;
    if (g.windowSwitching && g.blockType == 2) {
        if (!g.mixedBlock) {
            return;
        }
        // Only the boundary between the two long subbands of a mixed block takes part.
        boundaries = 1;
    } else {
        // Rounds up so that the last filled subband also leaks into the one above: 40 lines fill
        // part of three subbands, so boundaries 1 to 3 are processed and the count becomes 72.
        boundaries = std::min(31, (l3.nonzero[channel] + 17) / 18);
    }
    for (int32_t b = 1; b <= boundaries; ++b) {
        float* lower = spectrum + 18 * b - 1;
        float* upper = spectrum + 18 * b;
        for (int32_t i = 0; i < 8; ++i) {
            float lo = lower[-i];
            float up = upper[i];
            lower[-i] = lo * g_aliasCs[i] - up * g_aliasCa[i];
            upper[i] = up * g_aliasCs[i] + lo * g_aliasCa[i];
        }
    }
    l3.nonzero[channel] = std::min(576, 18 * (boundaries + 1));
    // The line above would leave 36 for a mixed block and make Hybrid treat its short subbands as
    // silent.
    if (g.windowSwitching && g.blockType == 2) {
        l3.nonzero[channel] = 576;
    }
}

// Turns each subband's 18 lines into 18 time samples, adding the second half of the previous
// granule's output and saving its own for the next. It expects the layout left by Reorder and the
// count left by ReduceAliases.
void MpegAudioDecoder::Hybrid(float* spectrum, int32_t channel, int32_t granule)
{
    Layer3State& l3 = *m_layer3;
    const GranuleInfo& g = l3.info[granule][channel];
    float* overlap = l3.overlap[channel];
    const int32_t limit = std::min(32, (l3.nonzero[channel] + 17) / 18);
    for (int32_t sb = 0; sb < 32; ++sb) {
        float* x = spectrum + 18 * sb;
        float* ov = overlap + 18 * sb;
        // Zero lines transform to zero, so only the saved half remains to be output; it is then
        // cleared so it isn't added twice.
        if (sb >= limit) {
            for (int32_t i = 0; i < 18; ++i) {
                x[i] = ov[i];
                ov[i] = 0.0f;
            }
        } else {
            int32_t type = g.windowSwitching ? g.blockType : 0;
            // The two long subbands of a mixed block take the normal window, whatever the
            // block type says for the rest.
            if (g.windowSwitching && g.mixedBlock && sb < 2) {
                type = 0;
            }
            if (type != 2) {
                float y[18];
                ImdctLongCore(x, y);
                float z[36];
                // Expands the 18 distinct outputs to 36 by symmetry: y[0] gives z[0] and, negated,
                // z[17]; y[9] gives z[18] and z[35].
                for (int32_t i = 0; i < 9; ++i) {
                    z[i] = y[i];
                    z[17 - i] = -y[i];
                    z[18 + i] = y[9 + i];
                    z[35 - i] = y[9 + i];
                }
                const float* w = g_windows[type];
                for (int32_t i = 0; i < 18; ++i) {
                    // The old overlap must be added before the next line replaces it.
                    x[i] = z[i] * w[i] + ov[i];
                    ov[i] = z[18 + i] * w[18 + i];
                }
            } else {
                // The three short windows cover 6 to 29 of the 36 outputs; the six at either end
                // stay zero.
                float z[36] = {};
                for (int32_t win = 0; win < 3; ++win) {
                    float y[6];
                    for (int32_t r = 0; r < 6; ++r) {
                        float s = 0.0f;
                        for (int32_t k = 0; k < 6; ++k) {
                            s += x[3 * k + win] * g_imdctShort[r][k];
                        }
                        y[r] = s;
                    }
                    float t[12];
                    for (int32_t i = 0; i < 3; ++i) {
                        t[i] = y[i];
                        t[5 - i] = -y[i];
                        t[6 + i] = y[3 + i];
                        t[11 - i] = y[3 + i];
                    }
                    for (int32_t i = 0; i < 12; ++i) {
                        // Added, not stored, because neighbouring windows overlap by half: window
                        // 0 covers 6 to 17 and window 1 covers 12 to 23.
                        z[6 + 6 * win + i] += t[i] * g_shortWindow[i];
                    }
                }
                for (int32_t i = 0; i < 18; ++i) {
                    x[i] = z[i] + ov[i];
                    ov[i] = z[18 + i];
                }
            }
        }
        // Undoes the frequency inversion of odd subbands by negating every second time sample. It
        // applies to silent subbands too, since their overlap still holds sound.
        if (sb & 1) {
            for (int32_t i = 1; i < 18; i += 2) {
                x[i] = -x[i];
            }
        }
    }
}

// Decodes one frame of m_granules * 576 samples per channel and returns 0, also when it can only
// write silence.
int32_t MpegAudioDecoder::DecodeLayer3(int16_t* output)
{
    Layer3State& l3 = *m_layer3;
    const int32_t nch = m_channels;
    // The sizes below must match what this reads: MPEG-1 stereo takes 20 bits plus four records of
    // 59, which is 256 bits or 32 bytes.
    ReadSideInfo();

    // Append this frame's main data to the reservoir.
    const int32_t sideBytes = m_lsf ? (nch == 1 ? 9 : 17) : (nch == 1 ? 17 : 32);
    const int32_t crcBytes = m_crc ? 2 : 0;
    // m_frameLength counts from the end of the header, so the checksum and side information are
    // taken off. A frame too short for them contributes no main data.
    const int32_t mainBytes = std::max(0, m_frameLength - crcBytes - sideBytes);
    const uint64_t mainStart = (m_headerEndBit >> 3) + static_cast<uint64_t>(crcBytes + sideBytes);
    if (l3.reservoirBytes + mainBytes > Layer3State::kReservoirSize) {
        // main_data_begin reaches back at most 511 bytes.
        const int32_t keep = std::min(l3.reservoirBytes, 512);
        const int32_t dropped = l3.reservoirBytes - keep;
        // The kept bytes may overlap their new place, which memcpy would not allow.
        std::memmove(l3.reservoir, l3.reservoir + dropped, static_cast<size_t>(keep));
        l3.reservoirBytes = keep;
    }
    // Taken after trimming and before appending: the frame's back pointer counts from this point.
    const int32_t before = l3.reservoirBytes;
    // A frame whose main data isn't wholly present in the input adds nothing to the reservoir.
    if (mainBytes > 0 && mainStart + static_cast<uint64_t>(mainBytes) <= m_length) {
        std::memcpy(l3.reservoir + before, m_data + mainStart, static_cast<size_t>(mainBytes));
        l3.reservoirBytes += mainBytes;
    }
    // The bit reader looks ahead of its position; zeros keep it from picking up old bytes left
    // behind by an earlier move.
    std::memset(l3.reservoir + l3.reservoirBytes, 0, Layer3State::kReservoirPadding);

    if (l3.mainDataBegin > before) {
        // The data this frame names lies before the bytes held (a stream's first frames, or
        // after a gap): decoding from anywhere else gives loud garbage, so the frame is silent
        // and leaves the filters as they were until the reservoir holds what a frame names.
        std::memset(output, 0, static_cast<size_t>(m_granules) * 576 * static_cast<size_t>(nch) * sizeof(int16_t));
        return 0;
    }
    // With 500 bytes held and a back pointer of 120, reading starts at byte 380, bit 3040.
    const int32_t start = before - l3.mainDataBegin;
    l3.reader.data = l3.reservoir;
    l3.reader.sizeBytes = static_cast<uint32_t>(l3.reservoirBytes);
    l3.reader.pos = static_cast<uint32_t>(start) * 8;

    for (int32_t gr = 0; gr < m_granules; ++gr) {
        for (int32_t ch = 0; ch < nch; ++ch) {
            // Noted before the scalefactors are read, because part23Length includes them.
            uint64_t part2Start = l3.reader.pos;
            if (m_lsf) {
                ReadScalefactorsLsf(ch, gr);
            } else {
                ReadScalefactors(ch, gr);
            }
            // l3.values is shared by both channels, so it is requantized at once, before the next
            // channel overwrites it.
            DecodeHuffman(ch, gr, l3.values, part2Start);
            Requantize(l3.spectrum[ch], ch, gr, l3.values);
        }
        // Comes after both channels are requantized and before any reordering, as ProcessStereo
        // needs both spectra in window order.
        if (nch == 2 && m_mode == 1 && m_modeExtension != 0) {
            ProcessStereo(gr, l3.spectrum[0], l3.spectrum[1]);
        }
        for (int32_t ch = 0; ch < nch; ++ch) {
            float* x = l3.spectrum[ch];
            // The order is fixed: Reorder may raise the count that ReduceAliases reads, and that
            // one sets the count Hybrid relies on.
            Reorder(x, ch, gr);
            ReduceAliases(x, ch, gr);
            Hybrid(x, ch, gr);
        }
        // A granule has 18 slots of 32 samples, so in stereo the second one starts at 18 * 32 * 2
        // = 1152.
        SynthesizeFixedGranule(output + gr * 18 * 32 * nch, &l3.spectrum[0][0], Layer3State::kSpectrumStride, 18);
    }
    return 0;
}
