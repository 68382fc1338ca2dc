// The transparency circle: its setters, the blend across the radius and which statics it takes.
#include "SceneTestSupport.h"

#include "graphics/RleBlit.h"
#include "world/TransparencyCircle.h"

#include "fixtures/GraphicsWriters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Radius, centre and blit target are static state that outlasts a test, so the teardown puts them
// back to fixed values. The target must be cleared because it can still point at a row local to
// the finished test.
class CircleTest : public fixtures::SceneTest {
protected:
    void TearDown() override
    {
        TransparencyCircle::SetRadius(64);
        TransparencyCircle::SetCenter(320, 240);
        SetBlitTarget(nullptr, 0, 0, 0);
        SceneTest::TearDown();
    }
};

TEST_F(CircleTest, SettersLimitAndPickTheBlend)
{
    // The radius is held within 2 to 256.
    TransparencyCircle::SetRadius(1);
    EXPECT_EQ(TransparencyCircle::Radius(), 2);
    TransparencyCircle::SetRadius(1000);
    EXPECT_EQ(TransparencyCircle::Radius(), 256);
    TransparencyCircle::SetRadius(64);
    EXPECT_EQ(TransparencyCircle::RadiusSquared(), 4096);
    // 64 * 64 = 4096 is 2 to the power 12, so dividing by the squared radius can be a shift by 12.
    // 60 * 60 = 3600 is no power of two, and a shift of 0 selects the division.
    EXPECT_EQ(TransparencyCircle::Shift(), 12);
    TransparencyCircle::SetRadius(60);
    EXPECT_EQ(TransparencyCircle::Shift(), 0);
    TransparencyCircle::SetCenter(-5, 10000);
    EXPECT_EQ(TransparencyCircle::CenterX(), 0);
    EXPECT_EQ(TransparencyCircle::CenterY(), 479);
    TransparencyCircle::SetRadius(10);
    TransparencyCircle::SetCenter(100, 50);
    const ScreenRect r = GetTransparencyCircleRect();
    // The rectangle reaches one pixel beyond the radius on every side: 100 - 10 - 1 = 89 and 100 +
    // 10 + 1 = 111.
    EXPECT_EQ(r.left, 89);
    EXPECT_EQ(r.top, 39);
    EXPECT_EQ(r.right, 111);
    EXPECT_EQ(r.bottom, 61);
}

TEST_F(CircleTest, BlendRunsFromBackgroundAtTheCentreToTheObjectAtTheRim)
{
    for (int32_t radius : {64, 60}) { // the shift and the division variant
        TransparencyCircle::SetRadius(radius);
        TransparencyCircle::SetCenter(4, 0);
        // A row of 8 pixels of one colour through the circle over a row of another.
        const uint16_t object = 0x7C00, background = 0x001F;
        // The art is radius + 10 pixels wide, so the pixel just past the rim at 5 + radius is
        // still covered by it.
        std::vector<uint8_t> art = fixtures::MakeArtRecordFrom(static_cast<uint16_t>(radius + 10), 1, [](int32_t, int32_t) -> uint16_t {
            return 0x7C00;
        });
        std::vector<uint16_t> row(static_cast<size_t>(radius) + 20, background);
        SetBlitTarget(row.data(), static_cast<int32_t>(row.size()), static_cast<int32_t>(row.size()), 1);
        DrawArtThroughTransparencyCircle(SpanCopy, {art.data(), art.size()}, {0, 0, 10000, 1}, 0, 0);
        EXPECT_EQ(row[4], background) << radius;                     // the centre
        EXPECT_EQ(row[static_cast<size_t>(4 + radius)], object) << radius; // the rim
        EXPECT_EQ(row[static_cast<size_t>(5 + radius)], object) << radius; // beyond: the span alone
        // Halfway out both colours must show. The object has just the top five bits set and the
        // background just the low five, so each test below sees one source.
        const uint16_t half = row[static_cast<size_t>(4 + radius / 2)];
        EXPECT_GT(half & 31, 0) << radius;
        EXPECT_GT(half >> 10 & 31, 0) << radius;
    }
}

TEST_F(CircleTest, OnlyStaticsAboveThePlayerPlusFiveUnderTheCircle)
{
    LookAt(10, 10, 0, 320, 240);
    TransparencyCircle::SetRadius(64);
    TransparencyCircle::SetCenter(320, 240);
    PlayerMobile* player = CreatePlayerObject(1);
    player->PlaceAt(PackXY(10, 10), 0);
    // The floor is 0 high: its top is its z.
    StaticObject* solid = PlaceStatic(fixtures::kSceneFloor, 11, 11, 5);
    StaticObject* seeThrough = PlaceStatic(fixtures::kSceneFloor, 11, 11, 6);
    // High enough at 40, but twenty tiles away from the player and so outside the circle.
    StaticObject* far = PlaceStatic(fixtures::kSceneFloor, 30, 10, 40);
    EXPECT_FALSE(IsUnderTransparencyCircle(solid));
    EXPECT_TRUE(IsUnderTransparencyCircle(seeThrough));
    EXPECT_FALSE(IsUnderTransparencyCircle(far));
    EXPECT_FALSE(IsUnderTransparencyCircle(player));
}

} // namespace
