#include "graphics/Spans.h"

#include "graphics/Hues.h"

#include <cstring>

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

} // namespace

const BlendTable* SelectedBlendTable = &g_zeroTable;

void SpanCopy(uint16_t* d, const uint16_t* s, int32_t count)
{
    if (count > 0)
        std::memmove(d, s, static_cast<size_t>(count) * 2);
}

void SpanCopyOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        V8 sv = Load(s + i);
        Store(d + i, SelectNonZero(sv, sv, Load(d + i)));
    }
    for (; i < count; ++i)
        if (s[i] != 0)
            d[i] = s[i];
}

void SpanHue(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
        d[i] = hue[Green(s[i])];
}

void SpanHueByRed(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue); // 3000 and above read hue 0
    for (int32_t i = 0; i < count; ++i)
        d[i] = hue[Red(s[i])];
}

void SpanHueOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
        if (s[i] != 0)
            d[i] = hue[Red(s[i])];
}

void SpanHueGrey(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
        d[i] = IsGrey(s[i]) ? hue[Red(s[i])] : s[i];
}

void SpanHueGreyOpaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    SpanHueGreyOnly(d, s, count, CurrentHue);
}

void SpanHueGreyOnly(uint16_t* d, const uint16_t* s, int32_t count, int32_t hueNumber)
{
    const uint16_t* hue = GetHueColors(hueNumber);
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = s[i];
        if (v != 0)
            d[i] = IsGrey(v) ? hue[Red(v)] : v;
    }
}

void SpanBlendHalfOpaque(uint16_t* d, const uint16_t* s, int32_t count)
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

void SpanBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        Store(d + i, Avg75V(Load(s + i), Load(d + i)));
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(s[i], d[i]);
}

void SpanBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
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

void SpanBlend25(uint16_t* d, const uint16_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        Store(d + i, Avg75V(Load(d + i), Load(s + i)));
    for (; i < count; ++i)
        d[i] = Avg75<uint16_t>(d[i], s[i]);
}

void SpanHueBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
        d[i] = Avg75<uint16_t>(hue[Red(s[i])], d[i]);
}

void SpanHueBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
        if (s[i] != 0)
            d[i] = Avg75<uint16_t>(hue[Red(s[i])], d[i]);
}

void SpanHueGreyBlend75(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
        d[i] = IsGrey(s[i]) ? Avg75<uint16_t>(hue[Red(s[i])], d[i]) : s[i];
}

void SpanHueGreyBlend75Opaque(uint16_t* d, const uint16_t* s, int32_t count)
{
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i) {
        uint16_t v = s[i];
        if (v != 0)
            d[i] = IsGrey(v) ? Avg75<uint16_t>(hue[Red(v)], d[i]) : v;
    }
}

void SpanBlendTable(uint16_t* d, const uint16_t* s, int32_t count)
{
    const BlendTable& t = *SelectedBlendTable;
    for (int32_t i = 0; i < count; ++i)
        d[i] = TableBlend(t, s[i], d[i]);
}

void SpanHueBlendTable(uint16_t* d, const uint16_t* s, int32_t count)
{
    const BlendTable& t = *SelectedBlendTable;
    const uint16_t* hue = GetHueColors(CurrentHue);
    for (int32_t i = 0; i < count; ++i)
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

void SpanCensorBlood(uint16_t* d, const uint16_t* s, int32_t count)
{
    uint16_t c = g_censoredBloodColor;
    int32_t cr = (c >> 10) & 31, cg = (c >> 5) & 31, cb = c & 31;
    for (int32_t i = 0; i < count; ++i) {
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
