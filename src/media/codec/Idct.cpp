// The inverse DCT as the transposed flow graph of the Arai-Agui-Nakajima forward DCT: five
// multiplications per pass, the scale factors left to the dequantization table.
#include "media/codec/BlockDecoder.h"

#include <cmath>
#include <numbers>

namespace codec {

namespace {

// Single-precision multipliers, as the codec's encoder assumed: cos(pi/8) - cos(3 pi/8),
// cos(pi/8) + cos(3 pi/8) and cos(3 pi/8).
constexpr float kM2 = 0.5411961f;
constexpr float kM4 = 1.3065630f;
constexpr float kM5 = 0.38268343f;
// sqrt(1/2) in 1.31 fixed point.
constexpr int64_t kSqrtHalfQ31 = 0x5A82799A;

// Products round to nearest (ties to even), as adding 1.5 x 2^52 in double precision does.
inline int64_t Mul(int64_t v, float m)
{
    return std::llrint(static_cast<double>(v) * static_cast<double>(m));
}

inline int64_t MulSqrtHalf(int64_t v)
{
    // Inputs reach 2^34 from hostile tables, so the product needs more than 64 bits.
    return static_cast<int64_t>((static_cast<__int128>(v) * kSqrtHalfQ31) >> 31);
}

// The eight outputs of one pass, kept wide so that a hostile multiplier table gives noise rather
// than overflow; sums of 32-bit inputs stay below 2^36, exact in a double.
inline void Pass(const int32_t* x, int64_t* y)
{
    // Even half.
    const int64_t z1 = static_cast<int64_t>(x[2]) - x[6];
    const int64_t e12 = MulSqrtHalf(z1);
    const int64_t e13 = static_cast<int64_t>(x[2]) + x[6] + e12;
    const int64_t e10 = static_cast<int64_t>(x[0]) + x[4];
    const int64_t e11 = static_cast<int64_t>(x[0]) - x[4];
    const int64_t t0 = e10 + e13;
    const int64_t t3 = e10 - e13;
    const int64_t t1 = e11 + e12;
    const int64_t t2 = e11 - e12;
    // Odd half.
    const int64_t z13 = static_cast<int64_t>(x[5]) + x[3];
    const int64_t z2 = static_cast<int64_t>(x[5]) - x[3];
    const int64_t z11 = static_cast<int64_t>(x[1]) + x[7];
    const int64_t z4 = static_cast<int64_t>(x[1]) - x[7];
    const int64_t z3 = z11 - z13;
    const int64_t z5 = z2 + z4;
    const int64_t m5 = Mul(z5, kM5);
    const int64_t p10 = m5 + Mul(z2, kM2);
    const int64_t p12 = Mul(z4, kM4) - m5;
    const int64_t p11 = MulSqrtHalf(z3);
    const int64_t t4 = p10;
    const int64_t t5 = p10 + p11;
    const int64_t t6 = p11 + p12;
    const int64_t t7 = z11 + z13 + p12;
    y[0] = t0 + t7;
    y[7] = t0 - t7;
    y[1] = t1 + t6;
    y[6] = t1 - t6;
    y[2] = t2 + t5;
    y[5] = t2 - t5;
    y[3] = t3 + t4;
    y[4] = t3 - t4;
}

inline bool AcAllZero(const int32_t* x)
{
    return (x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0;
}

} // namespace

double AanDequantScale(int32_t u, int32_t v)
{
    auto c = [](int32_t k) { return k == 0 ? std::numbers::sqrt2 / 2 : 1.0; };
    auto a = [](int32_t k) { return k == 0 ? 1.0 : 2.0 * std::cos(k * std::numbers::pi / 16); };
    return 32768.0 * c(u) * c(v) / (a(u) * a(v));
}

void IdctRowPass(std::span<const int32_t, 8> in, std::span<int32_t> out)
{
    if (out.size() < 64)
        return;
    if (AcAllZero(in.data())) {
        for (size_t k = 0; k < 8; ++k)
            out[k * 9] = in[0];
        return;
    }
    int64_t y[8];
    Pass(in.data(), y);
    for (size_t k = 0; k < 8; ++k)
        out[k * 9] = static_cast<int32_t>(y[k]);
}

void IdctColumnPass(std::span<const int32_t, 8> in, std::span<int32_t, 8> out)
{
    int64_t y[8];
    Pass(in.data(), y);
    for (size_t k = 0; k < 8; ++k)
        out[k] = static_cast<int32_t>(y[k] >> 17);
}

void IdctPassPlain(std::span<const int32_t, 8> in, std::span<int32_t, 8> out)
{
    int64_t y[8];
    Pass(in.data(), y);
    for (size_t k = 0; k < 8; ++k)
        out[k] = static_cast<int32_t>(y[k]);
}

void InverseDct(BlockDecoder& d, std::span<int32_t> out, int32_t stride)
{
    if (stride < 8 || out.size() < static_cast<size_t>(7 * stride + 8))
        return;
    for (size_t c = 0; c < 8; ++c)
        IdctRowPass(std::span<const int32_t, 8>(d.block.data() + c * 8, 8), std::span<int32_t>(d.intermediate).subspan(c));
    for (size_t k = 0; k < 8; ++k)
        IdctColumnPass(std::span<const int32_t, 8>(d.intermediate.data() + k * 9, 8),
                       std::span<int32_t, 8>(out.data() + k * static_cast<size_t>(stride), 8));
}

} // namespace codec
