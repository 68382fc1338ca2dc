// The pixel loops behind the span callbacks, one set per instruction level. Each public callback
// reads its global state (hue colours, blend mode, blood shades, stipple start) into SpanArgs and
// jumps to the loop of the level chosen once at start-up: the portable loops run everywhere,
// the AVX2 and AVX-512 loops where the processor has them. Every level writes the same pixels.
#pragma once

#include <cstdint>

enum class SpanLevel : int32_t { Portable, Avx2, Avx512 };

// The highest level this processor runs.
SpanLevel BestSpanLevel();
SpanLevel CurrentSpanLevel();
// Switches the loops to a level, lowered to what the processor runs; returns the level before.
// Lets tests hold every level against the same reference.
// tests only: a test sets up the state directly.
SpanLevel SetSpanLevel(SpanLevel level);

struct SpanArgs {
    const uint16_t* hue = nullptr;        // the 32 colours of the hue in use
    int32_t blendMode = 0; // the selected fixed blend table, kBlendTableCount for the zero one
    const uint16_t* shades = nullptr;     // censored-blood colour shaded for red levels 0..31
    int32_t stippleStart = 0;             // first column the stipple writes
    const uint16_t (*table)[32][32] = nullptr; // the selected blend table itself
};
// blendMode for a table that is none of the fixed ones: the loops fall back to reading it.
constexpr int32_t kBlendModeForeign = -1;

// The callbacks that have loops per level (SpanCopy is memmove on every level).
#define VELMORA_SPAN_KERNELS(X)                                                                                        \
    X(CopyOpaque)                                                                                                      \
    X(Hue)                                                                                                             \
    X(HueByRed)                                                                                                        \
    X(HueOpaque)                                                                                                       \
    X(HueGrey)                                                                                                         \
    X(HueGreyOpaque)                                                                                                   \
    X(BlendHalfOpaque)                                                                                                 \
    X(Blend75)                                                                                                         \
    X(Blend75Opaque)                                                                                                   \
    X(Blend25)                                                                                                         \
    X(HueBlend75)                                                                                                      \
    X(HueBlend75Opaque)                                                                                                \
    X(HueGreyBlend75)                                                                                                  \
    X(HueGreyBlend75Opaque)                                                                                            \
    X(BlendTable)                                                                                                      \
    X(HueBlendTable)                                                                                                   \
    X(Stipple)                                                                                                         \
    X(CensorBlood)

#define VELMORA_DECLARE_SPAN_KERNEL(NAME) void NAME(uint16_t* d, const uint16_t* s, int32_t count, const SpanArgs& a);
namespace spans_portable {
VELMORA_SPAN_KERNELS(VELMORA_DECLARE_SPAN_KERNEL)
}
namespace spans_avx2 {
VELMORA_SPAN_KERNELS(VELMORA_DECLARE_SPAN_KERNEL)
}
namespace spans_avx512 {
VELMORA_SPAN_KERNELS(VELMORA_DECLARE_SPAN_KERNEL)
}
#undef VELMORA_DECLARE_SPAN_KERNEL
