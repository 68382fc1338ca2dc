#include "graphics/AnimationFrames.h"

#include "fixtures/AnimWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/Hues.h"
#include "graphics/RleBlit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fixtures::AnimEntryDef;
using fixtures::AnimFrameDef;

constexpr uint16_t kGreyDark = 10 << 10 | 10 << 5 | 10;
constexpr uint16_t kRed = 20 << 10 | 5 << 5 | 5;
constexpr uint16_t kGreyLight = 20 << 10 | 20 << 5 | 20;
constexpr uint16_t kWhite = 0x7FFF;

// A frame whose pixel (x, y) lands at anchor + (x, y): row 0 holds indices 1, 2, 3, row 1 one 3.
AnimFrameDef SmallFrame()
{
    return {-1, -3, 4, 2, {1, 2, 3, 0, 0, 3, 0, 0}};
}

struct Drawn {
    std::string bytes;
    AnimEntry entry;
    AnimFrame frame;
    explicit Drawn(const AnimFrameDef& def)
    {
        AnimEntryDef e;
        e.palette[1] = kGreyDark;
        e.palette[2] = kRed;
        e.palette[3] = kGreyLight;
        e.frames.emplace_back(def);
        bytes = fixtures::EncodeAnimEntry(e);
        EXPECT_TRUE(ParseAnimEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entry));
        EXPECT_TRUE(GetAnimFrame(entry, 0, frame));
    }
};

class AnimFrameTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 8, kHeight = 4;
    void SetUp() override
    {
        std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(1, 0x7C00, "Red")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        pixels.assign(kWidth * kHeight, kWhite);
        SetBlitTarget(pixels.data(), kWidth, kWidth, kHeight);
    }
    void TearDown() override { SetBlitTarget(nullptr, 0, 0, 0); }
    uint16_t At(int32_t x, int32_t y) const { return pixels[y * kWidth + x]; }
    std::vector<uint16_t> pixels;
    ScreenRect all{0, 0, kWidth, kHeight};
};

uint16_t Shade(int32_t level)
{
    int32_t v = 31 * (32 - level) / 32;
    return static_cast<uint16_t>(v << 10 | v << 5 | v);
}

TEST_F(AnimFrameTest, HueModesColourThePixelsTheyName)
{
    const uint16_t* red = GetHueColors(1);
    struct Case {
        uint16_t hue;
        uint16_t dark, red, light; // the pixels of indices 1, 2, 3
    } cases[] = {
        {0, kGreyDark, kRed, kGreyLight},
        {2, red[10], red[20], red[20]},            // full hue: by red intensity
        {0x8002, red[10], kRed, red[20]},          // partial: grey pixels only
        {0xC002, Shade(13), kRed, Shade(3)},       // grey pixels darken the destination
        {0x4002, Shade(13), Shade(3), Shade(3)},   // every pixel darkens
        {0x0BB9, kGreyDark, kRed, kGreyLight},     // hue 3001 is past the table: unhued
        {0x4000 | 0x3FFF, kGreyDark, kRed, kGreyLight},
    };
    Drawn drawn(SmallFrame());
    for (const Case& c : cases) {
        pixels.assign(kWidth * kHeight, kWhite);
        DrawAnimFrame(false, c.hue, 2, 1, all, drawn.entry, drawn.frame);
        EXPECT_EQ(At(2, 1), c.dark) << std::hex << c.hue;
        EXPECT_EQ(At(3, 1), c.red) << std::hex << c.hue;
        EXPECT_EQ(At(4, 1), c.light) << std::hex << c.hue;
        EXPECT_EQ(At(3, 2), c.light) << std::hex << c.hue;
        EXPECT_EQ(At(5, 1), kWhite);
        EXPECT_EQ(At(2, 2), kWhite);
    }
}

// A crowd draws far more entry and hue pairs than the recent colour tables hold: each draw still
// takes its own entry's colours through its own hue, however the pairs fall together or take turns.
TEST_F(AnimFrameTest, ManyEntriesAndHuesInTurnEachDrawTheirOwnColours)
{
    const uint16_t* red = GetHueColors(1);
    std::vector<std::string> bytes(600);
    std::vector<AnimEntry> entries(bytes.size());
    std::vector<AnimFrame> frames(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        AnimEntryDef e;
        e.palette[1] = static_cast<uint16_t>((i % 31 + 1) << 10 | (i / 31) << 5 | 7);
        e.frames.emplace_back(SmallFrame());
        bytes[i] = fixtures::EncodeAnimEntry(e);
        ASSERT_TRUE(ParseAnimEntry(reinterpret_cast<const uint8_t*>(bytes[i].data()), bytes[i].size(), entries[i]));
        ASSERT_TRUE(GetAnimFrame(entries[i], 0, frames[i]));
    }
    // Forwards, backwards and forwards again, each entry plain, through the red hue and through
    // it partially (grey pixels only) in turn.
    constexpr uint16_t kHues[] = {0, 2, 0x8002};
    for (int32_t pass = 0; pass < 3; ++pass)
        for (size_t k = 0; k < 3 * bytes.size(); ++k) {
            const size_t i = (pass == 1 ? 3 * bytes.size() - 1 - k : k) / 3;
            const uint16_t hue = kHues[(k + pass) % 3];
            const uint16_t colour = static_cast<uint16_t>((i % 31 + 1) << 10 | (i / 31) << 5 | 7);
            const bool grey = (i % 31 + 1) == 7 && i / 31 == 7;
            const uint16_t want = hue == 0 || (hue == 0x8002 && !grey) ? colour : red[colour >> 10];
            pixels.assign(kWidth * kHeight, kWhite);
            DrawAnimFrame(false, hue, 2, 1, all, entries[i], frames[i]);
            ASSERT_EQ(At(2, 1), want) << "entry " << i << " hue " << hue << " pass " << pass;
        }
}

TEST_F(AnimFrameTest, MirroredFramesRunRightToLeftAroundTheAnchorAndClip)
{
    Drawn drawn(SmallFrame());
    DrawAnimFrame(true, 0, 2, 1, all, drawn.entry, drawn.frame);
    // Run 0 (x 0, three pixels) covers columns -1..1 read backwards; run 1 (x 1) column 0.
    EXPECT_EQ(At(0, 1), kRed);
    EXPECT_EQ(At(1, 1), kGreyDark);
    EXPECT_EQ(At(0, 2), kGreyLight);
    EXPECT_EQ(At(2, 1), kWhite);

    pixels.assign(kWidth * kHeight, kWhite);
    DrawAnimFrame(false, 0, 2, 1, {3, 0, 4, 2}, drawn.entry, drawn.frame);
    EXPECT_EQ(At(2, 1), kWhite);
    EXPECT_EQ(At(3, 1), kRed);
    EXPECT_EQ(At(4, 1), kWhite);
    EXPECT_EQ(At(3, 2), kWhite) << "rows at the clip bottom end the frame";
}

TEST_F(AnimFrameTest, ShadowHalvesEvenRowsSquashedAndShearedLeft)
{
    // Rows at y offsets 0, 1 and 2, each two pixels wide at x offset 4.
    AnimFrameDef def{-1, -4, 6, 3, {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1}};
    Drawn drawn(def);
    DrawAnimShadow(false, 0, 0, all, drawn.frame);
    const uint16_t half = 0x3DEF;
    EXPECT_EQ(At(4, 0), half);
    EXPECT_EQ(At(5, 0), half);
    EXPECT_EQ(At(3, 1), half) << "row 2 lands on row 1, one column left";
    EXPECT_EQ(At(4, 1), half);
    EXPECT_EQ(At(5, 1), kWhite);
    EXPECT_EQ(At(4, 2), kWhite) << "odd rows cast nothing";
}

// Draws clipped from above start at the clip's first row (the rows of a frame are found once and
// kept), and colours are kept per palette: every clip draws what the whole frame draws there, the
// second time as the first, and a palette changed in place draws in its new colours.
TEST_F(AnimFrameTest, ClippedDrawsMatchTheWholeFrameAndFollowAChangedPalette)
{
    // Four rows at y offsets 0..3, two runs in each (x 0..1 and x 3), indices 1 to 3.
    AnimFrameDef def{-1, -4, 4, 4, {1, 2, 0, 3, 2, 3, 0, 1, 3, 1, 0, 2, 1, 1, 0, 3}};
    Drawn drawn(def);
    pixels.assign(kWidth * kHeight, kWhite);
    DrawAnimFrame(false, 0, 2, 0, all, drawn.entry, drawn.frame);
    const std::vector<uint16_t> whole = pixels;
    pixels.assign(kWidth * kHeight, kWhite);
    DrawAnimShadow(false, 2, 0, all, drawn.frame);
    const std::vector<uint16_t> shadow = pixels;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t top = 0; top < kHeight; ++top) {
            const ScreenRect clip{0, top, kWidth, kHeight};
            pixels.assign(kWidth * kHeight, kWhite);
            DrawAnimFrame(false, 0, 2, 0, clip, drawn.entry, drawn.frame);
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    EXPECT_EQ(At(x, y), y < top ? kWhite : whole[y * kWidth + x]) << x << "," << y << " top " << top;
            pixels.assign(kWidth * kHeight, kWhite);
            DrawAnimShadow(false, 2, 0, clip, drawn.frame);
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    EXPECT_EQ(At(x, y), y < top ? kWhite : shadow[y * kWidth + x]) << "shadow " << x << "," << y;
        }
    // Index 2's colour changes in the entry's own bytes: what was red is drawn light grey.
    drawn.bytes[2 * 2] = static_cast<char>(kGreyLight & 0xFF);
    drawn.bytes[2 * 2 + 1] = static_cast<char>(kGreyLight >> 8);
    pixels.assign(kWidth * kHeight, kWhite);
    DrawAnimFrame(false, 0, 2, 0, all, drawn.entry, drawn.frame);
    int32_t recoloured = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i], whole[i] == kRed ? kGreyLight : whole[i]) << i;
        recoloured += whole[i] == kRed ? 1 : 0;
    }
    EXPECT_GT(recoloured, 0);
}

TEST_F(AnimFrameTest, HitTestFollowsTheRunsMirroredOrNot)
{
    Drawn drawn(SmallFrame());
    EXPECT_TRUE(HitTestAnimFrame(102, 50, false, 100, 50, drawn.frame));
    EXPECT_TRUE(HitTestAnimFrame(101, 51, false, 100, 50, drawn.frame));
    EXPECT_FALSE(HitTestAnimFrame(100, 51, false, 100, 50, drawn.frame));
    EXPECT_FALSE(HitTestAnimFrame(103, 50, false, 100, 50, drawn.frame));
    EXPECT_TRUE(HitTestAnimFrame(97, 50, true, 100, 50, drawn.frame));
    EXPECT_FALSE(HitTestAnimFrame(100, 50, true, 100, 50, drawn.frame));
}

TEST_F(AnimFrameTest, FrameRectangleHoldsTheDrawnPixels)
{
    AnimFrameDef def{5, -2, 12, 20, std::vector<uint8_t>(12 * 20, 1)};
    Drawn drawn(def);
    ScreenRect r = AnimFrameRect(drawn.frame, false, 100, 50);
    EXPECT_EQ(r.left, 100 - 5 - 1);
    EXPECT_EQ(r.right, r.left + 12);
    EXPECT_EQ(r.top, 50 + 2 - 20 - 1);
    EXPECT_EQ(r.bottom, 51);
    AnimFrameDef below{5, 3, 12, 20, std::vector<uint8_t>(12 * 20, 1)};
    Drawn low(below);
    EXPECT_EQ(AnimFrameRect(low.frame, false, 100, 50).bottom, 50) << "a frame with cy >= 0 ends at the anchor row";
}

TEST(AnimEntryTest, DamagedEntriesGiveNoFrameInsteadOfReadingPast)
{
    AnimEntryDef e;
    e.frames.emplace_back(SmallFrame());
    e.frames.emplace_back(std::nullopt);
    std::string good = fixtures::EncodeAnimEntry(e);
    AnimEntry entry;
    AnimFrame frame;
    auto parse = [&](const std::string& bytes) {
        return ParseAnimEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entry);
    };

    EXPECT_FALSE(parse(good.substr(0, 515)));
    ASSERT_TRUE(parse(good));
    EXPECT_FALSE(GetAnimFrame(entry, 1, frame)) << "offset 0: no frame";
    EXPECT_FALSE(GetAnimFrame(entry, 2, frame));
    EXPECT_FALSE(GetAnimFrame(entry, -1, frame));

    std::string huge = good;
    huge[512] = '\xFF', huge[513] = '\xFF', huge[514] = '\xFF', huge[515] = '\x7F';
    ASSERT_TRUE(parse(huge));
    EXPECT_EQ(entry.frameCount, (huge.size() - 516) / 4) << "the table stays inside the entry";

    std::string farOffset = good;
    farOffset[516] = '\xFF', farOffset[517] = '\xFF';
    ASSERT_TRUE(parse(farOffset));
    EXPECT_FALSE(GetAnimFrame(entry, 0, frame));

    // A run claiming more indices than the entry holds stops the walk.
    std::string cut = good.substr(0, good.size() - 5);
    ASSERT_TRUE(parse(cut));
    ASSERT_TRUE(GetAnimFrame(entry, 0, frame));
    AnimRunReader runs(frame);
    int32_t x, y, n, count = 0;
    const uint8_t* indices;
    while (runs.Next(x, y, n, indices))
        ++count;
    EXPECT_EQ(count, 1);
}

} // namespace
