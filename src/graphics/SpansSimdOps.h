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

template <int32_t Mode, class V>
[[gnu::always_inline]] inline V BlendChannel(V d, V s)
{
    V product = (d * s) >> 5;
    V top = V{} + 31;
    if constexpr (Mode == kBlendMultiply)
        return product;
    else if constexpr (Mode == kBlendAdd)
        return MinOf(d + s, top);
    else if constexpr (Mode == kBlendAddProduct)
        return MinOf(d + s + product, top);
    else if constexpr (Mode == kBlendHalfSumProduct)
        return MinOf(((d + s) >> 1) + product, top);
    else if constexpr (Mode == kBlendQuarterSumProduct)
        return MinOf(((d + s) >> 2) + product, top);
    else if constexpr (Mode == kBlendSubtractSource)
        return d > s ? d - s : V{};
    else if constexpr (Mode == kBlendSubtractDestination)
        return s > d ? s - d : V{};
    else
        return V{};
}

// Each channel of s over d through the formula of a fixed blend table.
template <int32_t Mode, class V>
[[gnu::always_inline]] inline V BlendPixel(V s, V d)
{
    return BlendChannel<Mode>(RedOf(d), RedOf(s)) << 10 | BlendChannel<Mode>(GreenOf(d), GreenOf(s)) << 5 |
           BlendChannel<Mode>(d & 31, s & 31);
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
