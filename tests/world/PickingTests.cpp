/*
 * Checks which object lies under a point of the view. Objects are placed in a small scene, points
 * are taken from their screen rectangles and turned into view points, and PickObjectAt or
 * PickLandTileAt must name the right one. The cases cover drawing order, transparent pixels, tile
 * edges and objects hidden by the altitude cut.
 */
#include "SceneTestSupport.h"

#include "world/Picking.h"

namespace {

using fixtures::SceneTest;

class PickingTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The player stands far from the cells under test, so it cannot be what is picked.
        CreatePlayerObject(7)->PlaceAt(PackXY(200, 200), 0);
        LookAt(10, 10, 0, 320, 240);
    }
    // View point of a world pixel.
    static int32_t VX(int32_t x) { return x - ViewOffset.x; }
    // ViewOffset is read at the call, so the view must already be set by LookAt.
    static int32_t VY(int32_t y) { return y - ViewOffset.y; }
};

TEST_F(PickingTest, TheObjectDrawnLaterIsPicked)
{
    StaticObject* back = PlaceStatic(fixtures::kSceneWall, 10, 10, 0);
    StaticObject* front = PlaceStatic(fixtures::kSceneWall, 11, 11, 0);
    // Same column, one row further down: the walls overlap over 44 rows.
    int32_t x = front->m_screenRect.left + 20, y = front->m_screenRect.top + 30;
    // Makes sure the point lies within both walls; otherwise picking the front one would prove
    // nothing about order.
    ASSERT_LT(y, back->m_screenRect.bottom);
    EXPECT_EQ(PickObjectAt(VX(x), VY(y), true), front);
    EXPECT_EQ(PickObjectAt(VX(x), VY(back->m_screenRect.top + 20), true), back);

    // Within one cell the later in its list.
    StaticObject* floor = PlaceStatic(fixtures::kSceneFloor, 13, 9, 0);
    StaticObject* top = PlaceStatic(fixtures::kSceneFloor, 13, 9, 0);
    EXPECT_EQ(PickObjectAt(VX(floor->m_screenRect.left + 22), VY(floor->m_screenRect.top + 22), true), top);
}

TEST_F(PickingTest, ATransparentPixelFallsThroughToWhatIsBehind)
{
    LandTile* land = PlaceLand(fixtures::kSceneGrass, 10, 10, 0);
    StaticObject* tree = PlaceStatic(fixtures::kSceneTree, 10, 10, 0);
    int32_t left = tree->m_screenRect.left, top = tree->m_screenRect.top;
    EXPECT_EQ(PickObjectAt(VX(left + 15), VY(top + 110), false), land); // beside the trunk
    EXPECT_EQ(PickObjectAt(VX(left + 28), VY(top + 110), false), tree); // on the trunk
    // With true as the last argument land is left out, so the point that found grass above now
    // finds nothing.
    EXPECT_EQ(PickObjectAt(VX(left + 15), VY(top + 110), true), nullptr);
}

TEST_F(PickingTest, OnTheEdgeOfTwoDiamondsTheLaterTileIsPickedAndTheNearerCentreFound)
{
    LandTile* a = PlaceLand(fixtures::kSceneGrass, 10, 10, 0);
    LandTile* b = PlaceLand(fixtures::kSceneGrass, 11, 10, 0);
    // The point is 11 right and 10 below the middle of a, but 11 left and 12 above the middle of
    // b, which is drawn 22 further right and down. So a is nearer, although b is drawn later.
    int32_t x = a->m_screenRect.left + 33, y = a->m_screenRect.top + 32;
    EXPECT_EQ(PickObjectAt(VX(x), VY(y), false), b);
    EXPECT_EQ(PickLandTileAt(VX(x), VY(y)), a);
    // Outside every diamond but inside a rectangle: no land is hit.
    EXPECT_EQ(PickObjectAt(VX(a->m_screenRect.left + 1), VY(a->m_screenRect.top + 1), false), nullptr);
}

TEST_F(PickingTest, CulledObjectsAreNotPicked)
{
    ZCutActive = 1;
    ZCutLimit = 10;
    // Altitude 12 is above the limit of 10, so the floor is culled even though its rectangle
    // covers the point.
    StaticObject* high = PlaceStatic(fixtures::kSceneFloor, 10, 10, 12);
    EXPECT_EQ(PickObjectAt(VX(high->m_screenRect.left + 22), VY(high->m_screenRect.top + 22), true), nullptr);
}

} // namespace
