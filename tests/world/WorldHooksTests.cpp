// What the world hands down to graphics and media through the hooks it registers at start-up
// (the scene fixture registers them as the client's start-up does).
#include "SceneTestSupport.h"

#include "fixtures/ArtWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/ArtImages.h"
#include "media/Sound.h"
#include "world/View.h"
#include "world/WorldHooks.h"

#include <gtest/gtest.h>

namespace {

using fixtures::SceneTest;

uint16_t Red(int32_t, int32_t) { return 0x7C00; }

TEST_F(SceneTest, SoundAndMusicHearThePlayersTileAndWarMode)
{
    EXPECT_FALSE(GetAudioWorldState().hasPlayer);
    PlayerMobile* player = CreatePlayerObject(1);
    player->PlaceAt(PackXY(120, 340), 0);
    player->m_war = 1;
    const AudioWorldState state = GetAudioWorldState();
    EXPECT_TRUE(state.hasPlayer);
    EXPECT_EQ(state.x, 120);
    EXPECT_EQ(state.y, 340);
    EXPECT_TRUE(state.warMode);
}

TEST_F(SceneTest, APatchedArtRecordRefreshesWhatShowsIt)
{
    LookAt(12, 12, 0, 320, 240);
    PlaceLand(fixtures::kSceneGrass, 12, 12, 0);
    StaticObject* wall = PlaceStatic(fixtures::kSceneWall, 12, 12, 0);
    RepaintDirtyRects();

    // A land number names land tiles: every tile showing it is redrawn, none for another number.
    const std::vector<uint8_t> land = fixtures::MakeLandTile(Red);
    ASSERT_NE(PatchArtTile(land.data(), fixtures::kSceneGrass + 1, 2048, 0), 0);
    EXPECT_EQ(GetDirtyRectCount(), 0);
    ASSERT_NE(PatchArtTile(land.data(), fixtures::kSceneGrass, 2048, 0), 0);
    EXPECT_GT(GetDirtyRectCount(), 0);

    // An item number is the graphic plus 0x4000: its objects are placed again (here: at the
    // altitude the wall was moved to meanwhile).
    wall->m_z = 10;
    const std::vector<uint8_t> art = fixtures::MakeArtRecord(1, 1, {{{0, {0x0111}}}});
    ASSERT_NE(PatchArtTile(art.data(), kLandArtCount + fixtures::kSceneWall, static_cast<int32_t>(art.size()), 0), 0);
    EXPECT_EQ(wall->m_altitudeKey, 11);
    EXPECT_EQ(CellList(12, 12).back(), wall);
}

} // namespace
