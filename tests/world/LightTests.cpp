// The light passes over a small blit target: ambient darkness, lamps, roofs, colour types, both
// passes and both pixel formats.
#include "SceneTestSupport.h"

#include "core/Options.h"
#include "fixtures/LightWriters.h"
#include "fixtures/MulWriters.h"
#include "graphics/ColorTables.h"
#include "world/Light.h"
#include "graphics/RleBlit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kW = 64, kH = 48;
constexpr uint16_t kWhite555 = 0x7FFF;

class LightTest : public fixtures::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Id 0: a flat light of 10 over one whole block; id 1: a light byte above 31.
        fixtures::WriteLightData(m_folder.Path(),
                                 {fixtures::FlatLight(kW, kH, 10), fixtures::FlatLight(kW, kH, 200)});
        LoadLightData();
        m_pixels.assign(kW * kH, kWhite555);
        SetBlitTarget(m_pixels.data(), kW, kW, kH);
        GlobalLightLevel = 20;
        PersonalLightLevel = 0;
        SetBoolOption(u"DarkNights", false);
    }
    void TearDown() override
    {
        FreeLightData();
        GlobalLightLevel = PersonalLightLevel = 0;
        SetBlitTarget(nullptr, 0, 0, 0);
        SceneTest::TearDown();
    }
    // A lamp at (10, 10, 0) whose light exactly covers the block at view (0, 0).
    StaticObject* PlaceLamp(int32_t lightId)
    {
        MapCenterX = MapCenterY = 10;
        MoveCellWindow();
        if (!ThePlayer)
            CreatePlayerObject(1); // without a player every static counts as culled
        StaticObject* lamp = AllocStaticObject(fixtures::kSceneLamp);
        lamp->m_direction = static_cast<uint8_t>(lightId);
        lamp->PlaceAt(PackXY(10, 10), 0);
        ViewOffset = {(10 - 10 + GetSceneFacetWidth()) * 22 - kW / 2, 20 * 22 + 43 - (kH / 2 + 22)};
        return lamp;
    }
    void Run(bool colored)
    {
        if (colored)
            LightPass({0, 0, kW, kH});
        else
            LightPassGrey({0, 0, kW, kH});
    }
    std::vector<uint16_t> m_pixels;
};

TEST_F(LightTest, AmbientDarknessInBothPassesAndFormats)
{
    struct Case {
        int32_t world, personal;
        bool dead;
        int32_t channel; // expected 5-bit channel of a white pixel
    };
    const Case cases[] = {
        {20, 0, false, 11}, // 31 x 12 / 32, taken downward
        {5, 9, false, 31},  // a personal light brighter than the world: untouched
        {20, 0, true, 31},  // the dead see no night
    };
    for (const Case& c : cases)
        for (bool colored : {true, false})
            for (bool use565 : {false, true}) {
                GlobalLightLevel = c.world;
                PersonalLightLevel = c.personal;
                if (c.dead) {
                    CreatePlayerObject(1)->m_graphic = 402;
                } else if (ThePlayer) {
                    ThePlayer->Release();
                    ThePlayer = nullptr;
                }
                SetBoolOption(u"Use565$", use565);
                RefreshDrawingOptions();
                const uint16_t white = use565 ? 0xFFFF : kWhite555;
                m_pixels.assign(kW * kH, white);
                Run(colored);
                const uint16_t expect = use565 ? static_cast<uint16_t>(c.channel << 11 | c.channel << 6 | c.channel)
                                               : static_cast<uint16_t>(c.channel << 10 | c.channel << 5 | c.channel);
                EXPECT_EQ(m_pixels[kW * 10 + 7], c.channel == 31 ? white : expect)
                    << c.world << "/" << c.personal << " colored " << colored << " 565 " << use565;
            }
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

TEST_F(LightTest, LampsLightUnlessTheirIdIsTooHighOrARoofCoversThem)
{
    struct Case {
        int32_t lightId;
        int32_t roofZ; // -1: no roof at the cell down-right
        int32_t channel;
    };
    const Case cases[] = {
        {0, -1, 21},  // darkness 20 - 10: 31 x 22 / 32
        {1, -1, 31},  // bytes above 31 count as 31
        {100, -1, 11}, // ids of 100 and more give no light
        {0, 5, 11},   // a roof more than 4 above keeps the light in
        {0, 4, 21},   // exactly 4 above does not
    };
    for (const Case& c : cases)
        for (bool colored : {true, false}) {
            StaticObject* lamp = PlaceLamp(c.lightId);
            StaticObject* roof = c.roofZ >= 0 ? PlaceStatic(fixtures::kSceneFloor, 11, 11, c.roofZ) : nullptr;
            m_pixels.assign(kW * kH, kWhite555);
            Run(colored);
            const uint16_t expect = static_cast<uint16_t>(c.channel << 10 | c.channel << 5 | c.channel);
            EXPECT_EQ(m_pixels[kW * 30 + 40], expect) << "id " << c.lightId << " roof " << c.roofZ << " colored " << colored;
            if (roof)
                roof->Release();
            lamp->Release();
        }
}

// A rectangle three blocks wide whose first block alone the lamp lights: the others are darkened
// by the ambient darkness alone, transparent pixels left as they are.
TEST_F(LightTest, BlocksBeyondEveryLightTakeTheAmbientDarkness)
{
    constexpr int32_t kWide = 3 * kW;
    StaticObject* lamp = PlaceLamp(0);
    for (bool colored : {true, false}) {
        std::vector<uint16_t> wide(size_t{kWide} * kH, kWhite555);
        wide[kWide * 10 + 150] = 0;
        SetBlitTarget(wide.data(), kWide, kWide, kH);
        if (colored)
            LightPass({0, 0, kWide, kH});
        else
            LightPassGrey({0, 0, kWide, kH});
        const auto grey = [](int32_t c) { return static_cast<uint16_t>(c << 10 | c << 5 | c); };
        EXPECT_EQ(wide[kWide * 30 + 40], grey(21)) << "colored " << colored;
        EXPECT_EQ(wide[kWide * 30 + kW + 40], grey(11)) << "colored " << colored;
        EXPECT_EQ(wide[kWide * (kH - 1) + kWide - 1], grey(11)) << "colored " << colored;
        EXPECT_EQ(wide[kWide * 10 + 150], 0) << "colored " << colored;
    }
    SetBlitTarget(m_pixels.data(), kW, kW, kH);
    lamp->Release();
}

// Where no light reaches, every pixel value of either format comes out as the darkening table
// gives each of its channels, a black result as 1 and a transparent pixel as 0.
TEST_F(LightTest, AmbientDarknessOfEveryPixelValueFollowsTheShadeTable)
{
    constexpr int32_t kSide = 256;
    std::vector<uint16_t> all(size_t{kSide} * kSide);
    for (bool use565 : {false, true}) {
        SetBoolOption(u"Use565$", use565);
        RefreshDrawingOptions();
        for (int32_t level : {1, 7, 20, 31})
            for (bool colored : {true, false}) {
                GlobalLightLevel = level;
                for (size_t i = 0; i < all.size(); ++i)
                    all[i] = static_cast<uint16_t>(i);
                SetBlitTarget(all.data(), kSide, kSide, kSide);
                if (colored)
                    LightPass({0, 0, kSide, kSide});
                else
                    LightPassGrey({0, 0, kSide, kSide});
                const uint8_t* shade = ShadeTable[AmbientDarkness(colored)];
                int32_t wrong = 0;
                for (uint32_t p = 0; p < all.size(); ++p) {
                    uint32_t expect = 0;
                    if (p != 0) {
                        expect = use565 ? (shade[p >> 11 & 31] << 11 | shade[p >> 6 & 31] << 6 | shade[p & 31])
                                        : (shade[p >> 10 & 31] << 10 | shade[p >> 5 & 31] << 5 | shade[p & 31]);
                        expect = expect != 0 ? expect : 1;
                    }
                    if (all[p] != expect && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << p << " level " << level << " colored " << colored << " 565 "
                                      << use565 << ": " << all[p] << " instead of " << expect;
                }
                EXPECT_EQ(wrong, 0);
            }
    }
    SetBlitTarget(m_pixels.data(), kW, kW, kH);
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

TEST_F(LightTest, ALightStartingInsideTheBlockIsReadFromItsOwnFirstColumnAndRow)
{
    // One pixel of light at the image's top-left corner, its rectangle 5 right of and 3 below the block.
    fixtures::LightImageSpec image = fixtures::FlatLight(8, 8, 0);
    image.bytes[0] = 10;
    fixtures::WriteLightData(m_folder.Path(), {image});
    LoadLightData();
    PlaceLamp(0);
    // Light centre at view (9, 33): the rectangle's top-left is (5, 7).
    ViewOffset = {GetSceneFacetWidth() * 22 - 9, 20 * 22 + 43 - 33};
    const int32_t left = 5, top = 7;
    Run(false);
    EXPECT_EQ(m_pixels[kW * top + left], static_cast<uint16_t>(21 << 10 | 21 << 5 | 21));
    EXPECT_EQ(m_pixels[kW * top + left + 1], static_cast<uint16_t>(11 << 10 | 11 << 5 | 11));
}

TEST(LightColours, TypesAndCurves)
{
    EXPECT_EQ(LightColorType(2560), 30);
    EXPECT_EQ(LightColorType(3630), 62);
    EXPECT_EQ(LightColorType(4012), 30);
    EXPECT_EQ(LightColorType(2590), kLightWhite);
    EXPECT_EQ(LightColorType(3948), 2);
    EXPECT_EQ(LightColorType(14620), 1); // the fourth step overrides
    EXPECT_EQ(LightColorType(1), kLightWhite);
    struct Case {
        int32_t type, v;
        LightChannels expect;
    };
    const Case cases[] = {
        {30, 31, {31, 15, 0}}, {62, 31, {27, 27, 27}}, {62, 8, {1, 1, 1}}, {2, 31, {15, 15, 31}},
        {1, 31, {0, 28, 0}},   {6, 31, {8, 0, 28}},    {31, 20, {6, 3, 0}}, {40, 9, {9, 0, 0}},
        {60, 16, {1, 1, 0}},   {61, 31, {27, 27, 0}},  {kLightWhite, 7, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        LightChannels got = LightColorAmounts(c.type, c.v);
        EXPECT_EQ(got.red, c.expect.red) << c.type << "/" << c.v;
        EXPECT_EQ(got.green, c.expect.green) << c.type << "/" << c.v;
        EXPECT_EQ(got.blue, c.expect.blue) << c.type << "/" << c.v;
    }
}

TEST_F(LightTest, OrangeLampsTakeRedAwayFullyAndGreenByHalf)
{
    fixtures::WriteLightData(m_folder.Path(), {fixtures::FlatLight(kW, kH, 31)});
    LoadLightData();
    GlobalLightLevel = 31;
    StaticObject* lamp = PlaceLamp(0);
    lamp->m_graphic = 2560; // orange; the list keeps it
    Run(true);
    const uint16_t p = m_pixels[kW * 20 + 20];
    EXPECT_EQ(p >> 10 & 31, 31);           // red darkness 0
    EXPECT_EQ(p >> 5 & 31, 31 * 16 / 32); // green darkness 31 - 15 = 16
    EXPECT_EQ(p & 31, 0);                  // blue stays black
}

TEST_F(LightTest, RecordsOutsideTheImageFileAreNoLight)
{
    // An index entry whose image runs past "light.mul".
    std::vector<fixtures::IndexEntry> entries{{5000, kW * kH, kW | kH << 16}};
    fixtures::WriteIndexFile(m_folder.Path() / "lightidx.mul", entries);
    LoadLightData();
    EXPECT_EQ(GetLightImage(0).pixels, nullptr);
    EXPECT_EQ(GetLightImage(-1).pixels, nullptr);
    EXPECT_EQ(GetLightImage(100).pixels, nullptr);
}

} // namespace
