// Pixel arithmetic of the span loops on generic vectors of any width. Included once per
// instruction level, inside that level's target region and namespace, so each copy compiles to
// that level's instructions; hence no include guard. Every rule here is the scalar rule of
// Spans.cpp applied lane by lane on 16-bit lanes, where all intermediate sums fit.
// NOLINTBEGIN(llvm-header-guard)

template <class V>
[[gnu::always_inline]] inline V Avg50(V s, V d)
{
    return (((d & kMaskHalf) + (s & kMaskHalf)) >> 1) | 1;
}
template <class V>
[[gnu::always_inline]] inline V Avg75(V s, V d)
{
    return (((((d & kMaskQuarter) + (s & kMaskQuarter)) >> 1) + (s & kMaskHalf)) >> 1) | 1;
}
// avg75(h, d) regrouped so that all of h's part comes from a per-span table when h is a hue
// colour: avg75(h, d) = (((d & kMaskQuarter) >> 2) + Avg75Half(h)) | 1. Each sum is even before
// it is halved (every channel's lowest bit is masked off), so the regrouping loses no bit.
template <class V>
[[gnu::always_inline]] inline V Avg75Half(V h)
{
    return (((h & kMaskQuarter) >> 1) + (h & kMaskHalf)) >> 1;
}
template <class V>
[[gnu::always_inline]] inline V Avg75WithHalf(V half, V d)
{
    return (((d & kMaskQuarter) >> 2) + half) | 1;
}
template <class V>
[[gnu::always_inline]] inline V RedOf(V s)
{
    return (s >> 10) & 31;
}
template <class V>
[[gnu::always_inline]] inline V GreenOf(V s)
{
    return (s >> 5) & 31;
}
// a where s is grey, b elsewhere; a compare-and-select, which AVX-512 keeps in a mask register.
template <class V>
[[gnu::always_inline]] inline V IfGrey(V s, V a, V b)
{
    return (s >> 5) == (s & 0x3FF) ? a : b;
}
template <class V>
[[gnu::always_inline]] inline V SelectMask(V mask, V a, V b)
{
    return (a & mask) | (b & ~mask);
}
template <class V>
[[gnu::always_inline]] inline V MinOf(V a, V b)
{
    return a < b ? a : b;
}

// The add-product table, min(31, d + s + d x s / 32) per channel, is floor((32 + d)(32 + s) / 32)
// - 32 clamped to 31: one product per channel and no separate sum. Each channel gets the 32 by
// setting the bit above it, so one and-or forms an operand in place:
// - red: (32 + d) << 10 times (32 + s) << 10, high half, is the product << 4; a saturating
//   doubling makes it << 5, which leaves the result in red's bits and pins every product of
//   2048 or more (a result above 31) at 0xFFFF, i.e. 31.
// - green: (32 + d) << 5 times green(s) << 11, high half, is (32 + d) x green(s) exactly; adding
//   (32 + d) << 5 completes the product, whose bits 5-9 are the result once it is clamped at 0x7FF.
// - blue: 32 + d times blue(s) << 11, high half, is (32 + d) x blue(s) / 32; adding 32 + d gives
//   the product / 32, clamped at 63.
// The source's operands depend on the source alone, so hued spans look them up per hue colour.
template <class V>
struct AddProductSource {
    V red, green, blue;
};
template <class V>
[[gnu::always_inline]] inline AddProductSource<V> AddProductOperands(V s)
{
    return {(s & 0x7C00) | 0x8000, (s << 6) & 0xF800, s << 11};
}
template <class V>
[[gnu::always_inline]] inline V AddProductPixel(const AddProductSource<V>& o, V d)
{
    V redProduct = MulHiU16((d & 0x7C00) | 0x8000, o.red);
    V red = AddSatU16(redProduct, redProduct);
    V dGreen = (d & 0x03E0) | 0x0400;
    V green = MinOf(dGreen + MulHiU16(dGreen, o.green), V{} + 0x07FF);
    V dBlue = (d & 0x001F) | 0x0020;
    V blue = MinOf(dBlue + MulHiU16(dBlue, o.blue), V{} + 63);
    // Bit 10 of green is always set and bit 15 always clear; red's mask drops the one and the
    // clear bit keeps the pixel's top bit zero.
    V low = SelectMask(V{} + 0x001F, blue, green);
    return SelectMask(V{} + 0x7C00, red, low);
}

// Each channel of s over d through the formula of a fixed blend table, with the channels kept in
// place rather than pulled apart: red and blue share a 16-bit lane as two bytes (blue in the low
// byte, red four times over in the high one), so byte-wise saturating and minimum instructions
// treat both at once; green keeps its own lane. A product d x s of two channels comes from one
// multiply per lane pair: byte multiply-add for blue and red, multiply-high for green. Results
// are clamped per byte or lane, which matches the tables' clamping to 0..31 exactly. The level
// supplies AddSatU16, SubSatU8, SubSatU16, MinU8, MulHiU16 and MulAddU8S8.
template <int32_t Mode, class V>
[[gnu::always_inline]] inline V BlendPixel(V s, V d)
{
    if constexpr (Mode < 0 || Mode >= kBlendTableCount) {
        return V{};
    } else if constexpr (Mode == kBlendAddProduct) {
        return AddProductPixel(AddProductOperands(s), d);
    } else {
        const V redBlue = V{} + 0x7C1F, green = V{} + 0x03E0;
        V dRB = d & redBlue, sRB = s & redBlue, dG = d & green, sG = s & green;
        if constexpr (Mode == kBlendAdd) {
            return MinU8(dRB + sRB, redBlue) | MinOf(dG + sG, green);
        } else if constexpr (Mode == kBlendSubtractSource) {
            return SubSatU8(dRB, sRB) | SubSatU16(dG, sG);
        } else if constexpr (Mode == kBlendSubtractDestination) {
            return SubSatU8(sRB, dRB) | SubSatU16(sG, dG);
        } else {
            // (d x s) >> 5 for blue in bits 0-4 and red in bits 10-14, nothing else set.
            V productRB = (MulAddU8S8(dRB, s & 0x001F) >> 5) | ((MulAddU8S8(dRB, s & 0x7C00) << 1) & 0x7C00);
            // d x s for green, unshifted: (d x s) >> 5 sits in bits 5-9 and the remainder below.
            V productG = MulHiU16(dG, (s << 6) & 0xF800);
            if constexpr (Mode == kBlendMultiply)
                return productRB | (productG & green);
            constexpr int32_t kShift = Mode == kBlendHalfSumProduct ? 1 : 2;
            V sumRB = (((dRB + sRB) >> kShift) & redBlue) + productRB;
            V sumG = ((dG + sG) >> kShift) & green;
            // The remainder below green's bits never carries into them; clamping at 0x3FF gives
            // 31 in green's bits for every sum of 32 or more, and the final mask drops the rest.
            V clampedG = MinOf(sumG + productG, V{} + 0x03FF);
            return MinU8(sumRB, redBlue) | (clampedG & green);
        }
    }
}

// Runs the loop of a fixed table's formula; false for a table that is none of them.
template <class Loop>
[[gnu::always_inline]] inline bool ForBlendMode(int32_t mode, Loop loop)
{
    switch (mode) {
    case kBlendMultiply: loop.template operator()<kBlendMultiply>(); return true;
    case kBlendAdd: loop.template operator()<kBlendAdd>(); return true;
    case kBlendAddProduct: loop.template operator()<kBlendAddProduct>(); return true;
    case kBlendHalfSumProduct: loop.template operator()<kBlendHalfSumProduct>(); return true;
    case kBlendQuarterSumProduct: loop.template operator()<kBlendQuarterSumProduct>(); return true;
    case kBlendSubtractSource: loop.template operator()<kBlendSubtractSource>(); return true;
    case kBlendSubtractDestination: loop.template operator()<kBlendSubtractDestination>(); return true;
    case kBlendTableCount: loop.template operator()<kBlendTableCount>(); return true;
    default: return false;
    }
}

// NOLINTEND(llvm-header-guard)
