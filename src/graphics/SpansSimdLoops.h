// The span loops, written once over a level's primitives (kWidth, kVectorMinimum, kOneStepLookup,
// LoadV, Run, HueTable, MakeHueTable and HueAt, which reads only the low five bits of each index lane) and
// the arithmetic of SpansSimdOps.h. Included once per level after both; hence no include guard.

// NOLINTBEGIN(llvm-header-guard)
#define SPAN_PLAIN(NAME, OPAQUE, READS_DEST, EXPRESSION)                                                               \
    void NAME(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)                                        \
    {                                                                                                                  \
        Run<OPAQUE, READS_DEST>(d, s, count, a, spans_portable::NAME, [](V sv, V dv) {                                \
            (void)dv;                                                                                                  \
            return EXPRESSION;                                                                                         \
        });                                                                                                            \
    }
// EXPRESSION is evaluated inside the lambda, so it can use sv, dv and the per-span table h. A
// count below kVectorMinimum returns before the table is built: the AVX2 Run would take no full
// step for it and hand every pixel to the portable loop anyway.
#define SPAN_HUED(NAME, OPAQUE, READS_DEST, EXPRESSION)                                                                \
    void NAME(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)                                        \
    {                                                                                                                  \
        if (count < kVectorMinimum)                                                                                    \
            return spans_portable::NAME(d, s, count, a);                                                               \
        const HueTable h = MakeHueTable(a.hue);                                                                        \
        Run<OPAQUE, READS_DEST>(d, s, count, a, spans_portable::NAME, [&h](V sv, V dv) {                              \
            (void)dv;                                                                                                  \
            return EXPRESSION;                                                                                         \
        });                                                                                                            \
    }

// The first flag keeps the destination wherever the whole source pixel is 0; the second makes the
// destination available as dv and must be true for any expression that uses dv. Argument order
// matters for Avg75, whose first operand weighs more, so Blend25 gets its result by swapping the
// two. Hue indexes by the green bits (sv >> 5), while the other hue loops index by red (sv >> 10).
SPAN_PLAIN(CopyOpaque, true, false, sv)
SPAN_PLAIN(BlendHalfOpaque, true, true, Avg50(sv, dv))
SPAN_PLAIN(Blend75, false, true, Avg75(sv, dv))
SPAN_PLAIN(Blend75Opaque, true, true, Avg75(sv, dv))
SPAN_PLAIN(Blend25, false, true, Avg75(dv, sv))
SPAN_HUED(Hue, false, false, HueAt(h, sv >> 5))
SPAN_HUED(HueByRed, false, false, HueAt(h, sv >> 10))
SPAN_HUED(HueOpaque, true, false, HueAt(h, sv >> 10))
SPAN_HUED(HueGrey, false, false, IfGrey(sv, HueAt(h, sv >> 10), sv))
SPAN_HUED(HueGreyOpaque, true, false, IfGrey(sv, HueAt(h, sv >> 10), sv))
// The 75% hue blends look up the hue colours' share of avg75 (Avg75Half) instead of the colours.
#define SPAN_HUED_BLEND75(NAME, OPAQUE, EXPRESSION)                                                                    \
    void NAME(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)                                        \
    {                                                                                                                  \
        if (count < kVectorMinimum)                                                                                    \
            return spans_portable::NAME(d, s, count, a);                                                               \
        alignas(64) uint16_t halves[32];                                                                               \
        for (int32_t k = 0; k < 32; k += kWidth) {                                                                     \
            V half = Avg75Half(LoadV(a.hue + k));                                                                      \
            std::memcpy(halves + k, &half, sizeof half);                                                               \
        }                                                                                                              \
        const HueTable h = MakeHueTable(halves);                                                                       \
        Run<OPAQUE, true>(d, s, count, a, spans_portable::NAME, [&h](V sv, V dv) { return EXPRESSION; });             \
    }

SPAN_HUED_BLEND75(HueBlend75, false, Avg75WithHalf(HueAt(h, sv >> 10), dv))
SPAN_HUED_BLEND75(HueBlend75Opaque, true, Avg75WithHalf(HueAt(h, sv >> 10), dv))
SPAN_HUED_BLEND75(HueGreyBlend75, false, IfGrey(sv, Avg75WithHalf(HueAt(h, sv >> 10), dv), sv))
SPAN_HUED_BLEND75(HueGreyBlend75Opaque, true, IfGrey(sv, Avg75WithHalf(HueAt(h, sv >> 10), dv), sv))
#undef SPAN_PLAIN
#undef SPAN_HUED
#undef SPAN_HUED_BLEND75

void BlendTable(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    // ForBlendMode turns the run-time mode into a template argument, so the formula is picked once
    // per span and not per step. True means the whole span is done, leftover pixels included,
    // since Run finishes them itself.
    bool fixed = count >= kVectorMinimum && ForBlendMode(a.blendMode, [&]<int32_t Mode>() {
        Run<false, true>(d, s, count, a, spans_portable::BlendTable,
                         [](V sv, V dv) { return BlendPixel<Mode>(sv, dv); });
    });
    // False means no pixel has been written yet, either because the span is short or because the
    // mode is kBlendModeForeign, so the portable loop starts at pixel 0.
    if (!fixed)
        spans_portable::BlendTable(d, s, count, a);
}

void HueBlendTable(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    // Where a lookup is one instruction, the add-product source operands of the 32 hue colours
    // are looked up rather than formed from the looked-up colour each step.
    if constexpr (kOneStepLookup) {
        // The function is not a template, so this branch must still compile for AVX2 although it
        // is dropped there.
        if (a.blendMode == kBlendAddProduct && count >= kVectorMinimum) {
            // All 32 entries get filled, because a five-bit index can reach any of them: one round
            // of 32 lanes, or two rounds at a width of 16.
            alignas(64) uint16_t red[32], green[32], blue[32];
            for (int32_t k = 0; k < 32; k += kWidth) {
                AddProductSource<V> o = AddProductOperands(LoadV(a.hue + k));
                std::memcpy(red + k, &o.red, sizeof(V));
                std::memcpy(green + k, &o.green, sizeof(V));
                std::memcpy(blue + k, &o.blue, sizeof(V));
            }
            const HueTable r = MakeHueTable(red), g = MakeHueTable(green), b = MakeHueTable(blue);
            Run<false, true>(d, s, count, a, spans_portable::HueBlendTable, [&](V sv, V dv) {
                // The red bits stay above the green ones after the shift, and HueAt ignores them:
                // pixel 0x14A0 gives 165, whose low five bits pick colour 5.
                V index = sv >> 5;
                // The same index goes to all three tables, so the operands belong to one hue
                // colour. With a hue channel of 8 over a destination of 16 the result is 16 + 8 +
                // 128 / 32 = 28.
                return AddProductPixel(AddProductSource<V>{HueAt(r, index), HueAt(g, index), HueAt(b, index)}, dv);
            });
            // Falling through would blend the span a second time over its own result.
            return;
        }
    }
    // The hue table is built inside the lambda, so a mode that matches no fixed table costs no
    // setup.
    bool fixed = count >= kVectorMinimum && ForBlendMode(a.blendMode, [&]<int32_t Mode>() {
        const HueTable h = MakeHueTable(a.hue);
        Run<false, true>(d, s, count, a, spans_portable::HueBlendTable,
                         [&h](V sv, V dv) { return BlendPixel<Mode>(HueAt(h, sv >> 5), dv); });
    });
    if (!fixed)
        spans_portable::HueBlendTable(d, s, count, a);
}

void Stipple(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    // Every step starts on an even column, so the lanes written are the same each step.
    V lanes{};
    // A start of 1 sets lanes 1, 3, 5 and so on. The same mask serves every step, so the start has
    // to be 0 or 1: a larger one would leave out the first columns of each step, not just of the
    // span.
    for (int32_t k = a.stippleStart; k < kWidth; k += 2)
        lanes[k] = 0xFFFF;
    // Skipped columns and zero source pixels are stored back with the value just read from the
    // destination, which is why it has to be loaded.
    Run<false, true>(d, s, count, a, spans_portable::Stipple,
                     [lanes](V sv, V dv) { return SelectMask(lanes & reinterpret_cast<V>(sv != 0), sv, dv); });
}

void CensorBlood(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a)
{
    if (count < kVectorMinimum)
        return spans_portable::CensorBlood(d, s, count, a);
    const HueTable shades = MakeHueTable(a.shades);
    // A pixel counts as blood when red exceeds green plus blue, a sum of at most 62 that cannot
    // wrap. 0x5042 has red 20, green 2 and blue 2, so it becomes shade 20. Other pixels, zero ones
    // included, are copied from the source unchanged.
    Run<false, false>(d, s, count, a, spans_portable::CensorBlood, [&shades](V sv, V) {
        return RedOf(sv) > GreenOf(sv) + (sv & 31) ? HueAt(shades, sv >> 10) : sv;
    });
}
// NOLINTEND(llvm-header-guard)
