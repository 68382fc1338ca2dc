// Checks the vector loops of every span callback, on every instruction level this processor
// runs, against a plain per-pixel reference: random spans of random lengths and alignments,
// random hues (out-of-table numbers included), every blend mode and both pixel formats.
#include "fixtures/GraphicsWriters.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "graphics/SpansKernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Carries into a rule what the callbacks take from globals: the hue's colours, the selected blend
// table and the blood colour. CheckLevel fills it after setting those globals, so both sides work
// from the same inputs.
struct Context {
    const uint16_t* hue;
    const BlendTable* table;
    uint16_t blood;
};

uint16_t Red(uint16_t s) { return (s >> 10) & 31; }
uint16_t Green(uint16_t s) { return (s >> 5) & 31; }
// The left side holds bit 15, red and green, the right side green and blue, so they match only
// when the three channels are equal and bit 15 is clear. 0x4210 gives 0x210 on both sides and is
// grey; 0xC210 gives 0x610 against 0x210 and is not. 0 counts as grey too.
bool IsGrey(uint16_t s) { return (s >> 5) == (s & 0x3FF); }
// The mask 0x7BDE clears the lowest bit of each channel, so the shift moves no bit into the
// channel below. The final 1 keeps a blend from ever giving 0, the transparent value. White over
// 0x0001: 0x7BDE + 0, halved, is 0x3DEF.
uint16_t Avg50(uint16_t s, uint16_t d) { return static_cast<uint16_t>((((d & 0x7BDE) + (s & 0x7BDE)) >> 1) | 1); }
// Averages the two pixels, then averages that result with the source again, which weighs them
// three to one. The inner mask clears two bits per channel because its sum is shifted twice. White
// over 0x0001: 0x739C halves to 0x39CE, plus 0x7BDE is 0xB5AC, which halves to 0x5AD6 and becomes
// 0x5AD7. Swapping the arguments gives the 25 percent blend.
uint16_t Avg75(uint16_t s, uint16_t d)
{
    return static_cast<uint16_t>((((((d & 0x739C) + (s & 0x739C)) >> 1) + (s & 0x7BDE)) >> 1) | 1);
}
// The table is indexed by destination first and source second, which matters for the modes that
// are not symmetric. Red and Green mask to five bits, so bit 15 of either pixel has no effect.
uint16_t ThroughTable(const BlendTable& t, uint16_t s, uint16_t d)
{
    return static_cast<uint16_t>(t[Red(d)][Red(s)] << 10 | t[Green(d)][Green(s)] << 5 | t[d & 31][s & 31]);
}
// The source's red level picks the row: red 31 takes row 0, red 16 takes row 15. Each channel of
// the blood colour is then looked up in that one row, so the source's green and blue do not reach
// the result.
uint16_t Blood(uint16_t c, uint16_t s)
{
    const uint8_t* shade = ShadeTable[31 - Red(s)];
    return static_cast<uint16_t>(shade[Red(c)] << 10 | shade[Green(c)] << 5 | shade[c & 31]);
}

// The new destination pixel, or nothing when the pixel stays.
using Rule = std::optional<uint16_t> (*)(uint16_t s, uint16_t d, const Context& c);

// SpanHueGreyOnly takes its hue as a fourth argument and so does not fit SpanCallback. The wrapper
// below passes this global instead, and CheckLevel must set it before each call.
int32_t g_glyphHue = 0;
void HueGreyOnlyAtGlyphHue(uint16_t* d, const uint16_t* s, int32_t count) { SpanHueGreyOnly(d, s, count, g_glyphHue); }

// Pairs a callback with the rule that predicts each pixel it writes. A null rule means the result
// depends on the pixel's position as well, and CheckLevel then works it out itself.
struct Case {
    const char* name;
    SpanCallback callback;
    Rule rule;
};

// clang-format off
const Case kCases[] = {
    {"Copy", SpanCopy, [](uint16_t s, uint16_t, const Context&) -> std::optional<uint16_t> { return s; }},
    {"CopyOpaque", SpanCopyOpaque, [](uint16_t s, uint16_t, const Context&) -> std::optional<uint16_t> { if (s) return s; return {}; }},
    {"Hue", SpanHue, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { return c.hue[Green(s)]; }},
    {"HueByRed", SpanHueByRed, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { return c.hue[Red(s)]; }},
    {"HueOpaque", SpanHueOpaque, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { if (s) return c.hue[Red(s)]; return {}; }},
    {"HueGrey", SpanHueGrey, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { return IsGrey(s) ? c.hue[Red(s)] : s; }},
    {"HueGreyOpaque", SpanHueGreyOpaque, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { if (s) return IsGrey(s) ? c.hue[Red(s)] : s; return {}; }},
    {"HueGreyOnly", HueGreyOnlyAtGlyphHue, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { if (s) return IsGrey(s) ? c.hue[Red(s)] : s; return {}; }},
    {"BlendHalfOpaque", SpanBlendHalfOpaque, [](uint16_t s, uint16_t d, const Context&) -> std::optional<uint16_t> { if (s) return Avg50(s, d); return {}; }},
    {"Blend75", SpanBlend75, [](uint16_t s, uint16_t d, const Context&) -> std::optional<uint16_t> { return Avg75(s, d); }},
    {"Blend75Opaque", SpanBlend75Opaque, [](uint16_t s, uint16_t d, const Context&) -> std::optional<uint16_t> { if (s) return Avg75(s, d); return {}; }},
    {"Blend25", SpanBlend25, [](uint16_t s, uint16_t d, const Context&) -> std::optional<uint16_t> { return Avg75(d, s); }},
    {"HueBlend75", SpanHueBlend75, [](uint16_t s, uint16_t d, const Context& c) -> std::optional<uint16_t> { return Avg75(c.hue[Red(s)], d); }},
    {"HueBlend75Opaque", SpanHueBlend75Opaque, [](uint16_t s, uint16_t d, const Context& c) -> std::optional<uint16_t> { if (s) return Avg75(c.hue[Red(s)], d); return {}; }},
    {"HueGreyBlend75", SpanHueGreyBlend75, [](uint16_t s, uint16_t d, const Context& c) -> std::optional<uint16_t> { return IsGrey(s) ? Avg75(c.hue[Red(s)], d) : s; }},
    {"HueGreyBlend75Opaque", SpanHueGreyBlend75Opaque, [](uint16_t s, uint16_t d, const Context& c) -> std::optional<uint16_t> { if (s) return IsGrey(s) ? Avg75(c.hue[Red(s)], d) : s; return {}; }},
    {"BlendTable", SpanBlendTable, [](uint16_t s, uint16_t d, const Context& c) -> std::optional<uint16_t> { return ThroughTable(*c.table, s, d); }},
    {"HueBlendTable", SpanHueBlendTable, [](uint16_t s, uint16_t d, const Context& c) -> std::optional<uint16_t> { return ThroughTable(*c.table, c.hue[Green(s)], d); }},
    {"CensorBlood", SpanCensorBlood, [](uint16_t s, uint16_t, const Context& c) -> std::optional<uint16_t> { return Red(s) > Green(s) + (s & 31) ? Blood(c.blood, s) : s; }},
    {"Stipple", SpanStipple, nullptr}, // position-dependent: handled by the test
};
// clang-format on

// Hues 0, 1, 7 and 2999 get random colours; the others load as black.
void LoadRandomHues(std::mt19937& random)
{
    std::vector<fixtures::HueFixture> hues;
    for (int32_t number : {0, 1, 7, 2999}) {
        fixtures::HueFixture h;
        h.number = number;
        for (uint16_t& c : h.colors)
            c = static_cast<uint16_t>(random());
        hues.push_back(h);
    }
    std::string bytes = fixtures::MakeHuesMul(hues);
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Art-like pixels with the cases the rules branch on: transparent, grey, reddish, bit 15 set.
uint16_t RandomPixel(std::mt19937& random)
{
    // One draw serves twice: the low three bits choose the kind of pixel and the bits from 8 up
    // give its channels, so the two choices do not share bits.
    uint32_t r = random();
    switch (r % 8) {
    case 0: return 0;
    // Multiplying by 0x0421 copies a five-bit level into the three channels: 16 becomes 0x4210.
    // Level 0 gives another transparent pixel.
    case 1: return static_cast<uint16_t>(((r >> 8) & 31) * 0x0421);
    // Green and blue stay at 3 or less, so any red of 7 or more exceeds their sum and meets the
    // blood rule, while smaller reds fall on either side of it.
    case 2: return static_cast<uint16_t>(((r >> 8) & 31) << 10 | ((r >> 13) & 3) << 5 | ((r >> 15) & 3));
    // These look grey but have bit 15 set, so IsGrey turns them down. Level 0 gives 0x8000, which
    // is black and yet not transparent, as the opaque rules test the whole value for 0.
    case 3: return static_cast<uint16_t>(((r >> 8) & 31) * 0x0421 | 0x8000);
    default: return static_cast<uint16_t>(r >> 8);
    }
}

// A table that is none of the fixed ones: the loops must read it rather than a formula.
struct ForeignTable {
    BlendTable t;
    ForeignTable()
    {
        // The two factors differ so that swapped indices show up: t[1][0] is 7 but t[0][1] is 3.
        // The mask keeps each entry within a five-bit channel.
        for (int32_t d = 0; d < 32; ++d)
            for (int32_t s = 0; s < 32; ++s)
                t[d][s] = static_cast<uint16_t>((d * 7 + s * 3) & 31);
    }
};
// SelectedBlendTable is pointed into this object, so it has to outlive the trials; at namespace
// scope it lasts until the program ends.
const ForeignTable g_foreignTable;

// Runs 150 random trials of each callback at one instruction level. A trial sets the globals,
// builds the expected buffer pixel by pixel from the rule, lets the callback draw into the real
// one and compares the two whole buffers. The level and the other globals it touches are put back
// at the end, though the loaded hues stay.
void CheckLevel(SpanLevel level)
{
    SpanLevel before = SetSpanLevel(level);
    // A fixed seed per level makes a failure repeat on the next run, while each level still sees
    // its own spans.
    std::mt19937 random(1234 + static_cast<uint32_t>(level));
    LoadRandomHues(random);
    const int32_t kHues[] = {0, 1, 7, 2999, 3000, -1, 5000, INT32_MIN};
    // Each buffer is 80 pixels longer than the span and the span starts at most 15 pixels in, so
    // at least 65 pixels follow it. A vector store that runs past the end lands there and shows up
    // in the comparison.
    constexpr int32_t kGuard = 40;

    for (const Case& c : kCases) {
        ResetStipplePhase();
        // The reference's copy of the stipple phase. After a reset the first call writes the odd
        // columns, so it starts at 1 and must flip once for each callback call, empty spans
        // included.
        int32_t stippleStart = 1;
        for (int32_t trial = 0; trial < 150; ++trial) {
            bool use565 = trial % 2 == 1;
            // Every third trial is at most 47 pixels long, to give short spans and bare tails a
            // good share; the rest go up to 700. A count of 0 can occur in both.
            int32_t count = static_cast<int32_t>(trial % 3 == 0 ? random() % 48 : random() % 701);
            // Source and destination are shifted separately, so a vector loop meets pairs of
            // addresses that cannot both be brought into alignment.
            int32_t sourceOffset = static_cast<int32_t>(random() % 16), destOffset = static_cast<int32_t>(random() % 16);
            std::vector<uint16_t> source(static_cast<size_t>(count + 2 * kGuard)), dest(source.size());
            for (uint16_t& p : source)
                p = RandomPixel(random);
            for (uint16_t& p : dest)
                p = static_cast<uint16_t>(random());
            int32_t hue = kHues[random() % std::size(kHues)];
            CurrentHue = hue;
            g_glyphHue = hue;
            SelectBlendTable(static_cast<int32_t>(random() % 17));
            // This has to follow SelectBlendTable, which sets the same pointer and would undo it.
            if (trial % 10 == 9)
                SelectedBlendTable = &g_foreignTable.t;
            auto blood = static_cast<uint16_t>(random() & 0x7FFF);
            SetCensoredBloodColor(blood);
            // Built last, once the globals hold their values for this trial. GetHueColors settles
            // which colours an out-of-table number means, and the callback has to agree with it.
            Context context{GetHueColors(hue), SelectedBlendTable, blood};

            // Copied before the callback draws, guard pixels included, so whatever the rule leaves
            // alone must come out unchanged.
            std::vector<uint16_t> expected = dest;
            const uint16_t* s = source.data() + sourceOffset;
            for (int32_t i = 0; i < count; ++i) {
                uint16_t& d = expected[static_cast<size_t>(destOffset + i)];
                std::optional<uint16_t> value;
                if (c.rule)
                    value = c.rule(s[i], d, context);
                else if ((i - stippleStart) % 2 == 0 && i >= stippleStart && s[i] != 0)
                    value = s[i];
                // The rule blends with the destination as it stands, read as 5-5-5, and only its
                // result is converted. A pixel that stays keeps its raw bits in both formats.
                if (value)
                    d = use565 ? Convert555To565(*value) : *value;
            }
            uint16_t* d = dest.data() + destOffset;
            c.callback(d, s, count);
            // Conversion is a second pass over the drawn span. It is given the callback and the
            // source because it must find the pixels that were written and leave the others as
            // they were.
            if (use565)
                ConvertWrittenSpan(c.callback, d, s, count);
            stippleStart ^= 1;

            // Covers the guards as well, so the pixel number in a message can be negative or past
            // the count when a write fell outside the span. Only the first difference of a trial
            // is reported.
            for (size_t i = 0; i < dest.size(); ++i) {
                if (dest[i] != expected[i]) {
                    ADD_FAILURE() << c.name << " level " << static_cast<int32_t>(level) << " count " << count
                                  << " pixel " << static_cast<int32_t>(i) - destOffset << " source 0x" << std::hex
                                  << (i >= static_cast<size_t>(destOffset) ? s[i - destOffset] : 0) << " hue " << std::dec
                                  << hue << (use565 ? " 5-6-5" : " 5-5-5") << ": got 0x" << std::hex << dest[i]
                                  << ", want 0x" << expected[i];
                    break;
                }
            }
        }
    }
    // Selecting a mode also drops the pointer to the foreign table that the last trial of a case
    // leaves behind.
    SelectBlendTable(0);
    CurrentHue = 0;
    SetCensoredBloodColor(0);
    ResetStipplePhase();
    SetSpanLevel(before);
}

TEST(SpansFastPath, EveryLevelMatchesThePlainReferenceOnRandomSpans)
{
    for (SpanLevel level : {SpanLevel::Portable, SpanLevel::Avx2, SpanLevel::Avx512}) {
        // SetSpanLevel lowers a level the processor lacks, so running it would only repeat a lower
        // one. The comparison relies on the enum values rising with the level.
        if (static_cast<int32_t>(level) > static_cast<int32_t>(BestSpanLevel())) {
            std::printf("instruction level %d not on this processor, not checked\n", static_cast<int32_t>(level));
            continue;
        }
        CheckLevel(level);
    }
}

// The table blends compute each fixed table's formula with the channels packed together, so every
// destination-source pair of channel values goes through every mode, in each channel position,
// with and without the unused top bit set, and with the hue in front.
TEST(SpansFastPath, TableBlendsMatchTheirTableForEveryChannelPairAndMode)
{
    // 1024 pixels hold the 32 by 32 pairs; the seven more repeat the first pairs and leave a tail
    // after any eight- or sixteen-pixel step.
    std::vector<uint16_t> source(1024 + 7), dest(source.size());
    for (int32_t i = 0; i < static_cast<int32_t>(source.size()); ++i) {
        // The source value runs fastest. For i = 35, sv is 3 and dv is 1: the source channels are
        // 3, 21 and 7 with the top bit set, 0x8EA7, and the destination channels 1, 7 and 13 with
        // the top bit set, 0x84ED.
        int32_t sv = i & 31, dv = (i >> 5) & 31; // channel maps v -> 7v and v -> 13v are one-to-one
        source[static_cast<size_t>(i)] = static_cast<uint16_t>(sv << 10 | ((sv * 7) & 31) << 5 | ((sv * 13) & 31) |
                                                               (i & 1) << 15);
        dest[static_cast<size_t>(i)] = static_cast<uint16_t>(dv << 10 | ((dv * 7) & 31) << 5 | ((dv * 13) & 31) |
                                                             (i & 2) << 14);
    }
    std::vector<fixtures::HueFixture> hues(1);
    hues[0].number = 3;
    // Index k * 33 is the pixel where sv and dv are both k, so colour k has the channels k, 7k and
    // 13k modulo 32. Each channel thus takes 32 different values over the hue, and the hued pass
    // meets every channel pair again.
    for (int32_t k = 0; k < 32; ++k) // one colour per green value, top bit set on half of them
        hues[0].colors[static_cast<size_t>(k)] = static_cast<uint16_t>(source[static_cast<size_t>(k * 33)] ^ 0x8000);
    std::string bytes = fixtures::MakeHuesMul(hues);
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    CurrentHue = 3;
    const uint16_t* hue = GetHueColors(3);

    SpanLevel before = CurrentSpanLevel();
    // No level is skipped here: one the processor lacks is lowered and the lower one runs again.
    // The messages therefore print CurrentSpanLevel() rather than the level asked for.
    for (SpanLevel level : {SpanLevel::Portable, SpanLevel::Avx2, SpanLevel::Avx512}) {
        SetSpanLevel(level);
        for (int32_t mode = 0; mode <= 8; ++mode) { // 0 selects the all-zero table, 8 multiply
            SelectBlendTable(mode);
            const BlendTable& table = *SelectedBlendTable;
            for (bool hued : {false, true}) {
                // The blends read what they overwrite, so each pass starts from a fresh copy and
                // dest stays intact for the reference.
                std::vector<uint16_t> got = dest;
                auto count = static_cast<int32_t>(got.size());
                (hued ? SpanHueBlendTable : SpanBlendTable)(got.data(), source.data(), count);
                for (size_t i = 0; i < got.size(); ++i) {
                    uint16_t s = hued ? hue[Green(source[i])] : source[i];
                    uint16_t want = ThroughTable(table, s, dest[i]);
                    if (got[i] != want) {
                        ADD_FAILURE() << "level " << static_cast<int32_t>(CurrentSpanLevel()) << " mode " << mode
                                      << (hued ? " hued" : "") << " pixel " << i << " source 0x" << std::hex << s
                                      << " destination 0x" << dest[i] << ": got 0x" << got[i] << ", want 0x" << want;
                        break;
                    }
                }
            }
        }
    }
    SetSpanLevel(before);
    SelectBlendTable(0);
    CurrentHue = 0;
}

// A rectangle drawn in one call is each of its rows drawn by its callback: rows of a source and
// destination with strides of their own, transparent and grey pixels among them, a hue in the
// table and one past it.
TEST(SpansFastPath, RectanglesMatchTheirRowsDrawnOneByOne)
{
    std::vector<fixtures::HueFixture> hues(1);
    hues[0].number = 5;
    for (int32_t k = 0; k < 32; ++k)
        hues[0].colors[static_cast<size_t>(k)] = static_cast<uint16_t>(0x0400 * (k & 31) + 3 * k + 1);
    const std::string bytes = fixtures::MakeHuesMul(hues);
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    std::mt19937 random(7);
    // Pitches count pixels. A row of 13 leaves a tail after an eight-pixel step, and both pitches
    // are wider than the row, so an advance by width instead of pitch would misplace the second
    // row.
    constexpr int32_t kWidth = 13, kRows = 9, kSourcePitch = 16, kDestPitch = 41;
    std::vector<uint16_t> source(kSourcePitch * kRows), dest(kDestPitch * kRows);
    for (uint16_t& p : source)
        p = random() % 4 == 0 ? 0 : random() % 3 == 0 ? static_cast<uint16_t>(0x0421 * (random() % 32))
                                                    : static_cast<uint16_t>(random() & 0x7FFF);
    for (uint16_t& p : dest)
        p = static_cast<uint16_t>(random() & 0x7FFF);
    const SpanLevel before = CurrentSpanLevel();
    for (SpanLevel level : {SpanLevel::Portable, SpanLevel::Avx2, SpanLevel::Avx512})
        for (int32_t hue : {4, 70000})
            for (int32_t kind = 0; kind < 3; ++kind) {
                SetSpanLevel(level);
                std::vector<uint16_t> rows = dest, rect = dest;
                // SpanHueOpaque reads the hue from this global, whereas the rectangle calls and
                // SpanHueGreyOnly take it as an argument.
                CurrentHue = hue;
                for (int32_t r = 0; r < kRows; ++r) {
                    uint16_t* d = rows.data() + r * kDestPitch + 2;
                    const uint16_t* s = source.data() + r * kSourcePitch + 1;
                    if (kind == 0)
                        SpanCopyOpaque(d, s, kWidth);
                    else if (kind == 1)
                        SpanHueOpaque(d, s, kWidth);
                    else
                        SpanHueGreyOnly(d, s, kWidth, hue);
                }
                if (kind == 0)
                    SpanRectCopyOpaque(rect.data() + 2, kDestPitch, source.data() + 1, kSourcePitch, kWidth, kRows);
                else if (kind == 1)
                    SpanRectHueOpaque(rect.data() + 2, kDestPitch, source.data() + 1, kSourcePitch, kWidth, kRows, hue);
                else
                    SpanRectHueGreyOnly(rect.data() + 2, kDestPitch, source.data() + 1, kSourcePitch, kWidth, kRows,
                                        hue);
                // Whole buffers are compared, so the columns between one row's end and the next
                // row's start must be untouched too.
                EXPECT_EQ(rect, rows) << "level " << static_cast<int32_t>(CurrentSpanLevel()) << " kind " << kind
                                      << " hue " << hue;
                // Two calls that both drew nothing would also agree; this makes sure something was
                // drawn.
                EXPECT_NE(rect, dest);
            }
    SetSpanLevel(before);
    CurrentHue = 0;
}

TEST(SpansFastPath, LevelsAboveTheProcessorsAreLoweredToWhatItRuns)
{
    // Asking for the highest level must land on the best one the processor runs, which is Avx512
    // itself where that is available. Portable needs no special instructions, so it is taken as
    // asked.
    SpanLevel before = SetSpanLevel(SpanLevel::Avx512);
    EXPECT_EQ(CurrentSpanLevel(), BestSpanLevel());
    SetSpanLevel(SpanLevel::Portable);
    EXPECT_EQ(CurrentSpanLevel(), SpanLevel::Portable);
    SetSpanLevel(before);
}

} // namespace
