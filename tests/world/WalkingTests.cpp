// The step test, the walk queue against its acknowledgements, the per-tick step and the player's
// draw altitude on stairs.
#include "WalkTestSupport.h"

#include "core/Options.h"
#include "net/PacketIds.h"
#include "world/WorldPackets.h"
#include "platform/Platform.h"

namespace {

using fixtures::WalkWorldTest;
using namespace fixtures;

struct Thing {
    int32_t graphic;
    int32_t z;
};

struct SurfaceCase {
    const char* name;
    int32_t land;          // land graphic of the target cell (11, 10)
    int32_t fromLand;      // land graphic of the player's cell (10, 10)
    std::vector<Thing> things;
    int32_t playerZ;
    int32_t mode;          // 0 walking, 1 ghost, 3 swimming
    bool passes;
    int32_t z;
};

class StandingAltitudeTest : public WalkWorldTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(StandingAltitudeTest, StepEastGivesTheStandingAltitude)
{
    const SurfaceCase& c = GetParam();
    SetLand(c.land, 11, 10, 0);
    SetLand(c.fromLand, 10, 10, 0);
    for (const Thing& thing : c.things)
        Put(thing.graphic, 11, 10, thing.z);
    if (c.mode == 1)
        m_player->SetGraphic(987);
    if (c.mode == 3) {
        Item* mount = CreateItem(0x40000100, 16051, 0);
        m_player->SetLayerItem(25, mount);
    }
    ASSERT_EQ(GetPlayerMoveMode(), c.mode);
    int32_t z = -999;
    EXPECT_EQ(CanStepTo(11, 10, c.playerZ, 2, z), c.passes);
    if (c.passes) {
        EXPECT_EQ(z, c.z);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, StandingAltitudeTest,
    ::testing::Values(SurfaceCase{"FlatLand", kWalkGrass, kWalkGrass, {}, 0, 0, true, 0},
                      // A player needs 16 units of room above its feet.
                      SurfaceCase{"HeadRoom15", kWalkGrass, kWalkGrass, {{kWalkWall, 15}}, 0, 0, false, 0},
                      SurfaceCase{"HeadRoom16", kWalkGrass, kWalkGrass, {{kWalkWall, 16}}, 0, 0, true, 0},
                      SurfaceCase{"WallOnTheGround", kWalkGrass, kWalkGrass, {{kWalkWall, 0}}, 0, 0, false, 0},
                      SurfaceCase{"FloorWithinReach", kWalkGrass, kWalkGrass, {{kWalkFloor, 2}}, 0, 0, true, 2},
                      SurfaceCase{"FloorOutOfReach", kWalkGrass, kWalkGrass, {{kWalkFloor, 3}}, 0, 0, false, 0},
                      // A stair is climbed from its foot: its top lies half its height up.
                      SurfaceCase{"StairsStepUp", kWalkGrass, kWalkGrass, {{kWalkStairs, 0}}, 0, 0, true, 5},
                      // Of two places to stand the one nearest the feet wins.
                      SurfaceCase{"NearestToTheFeet", kWalkGrass, kWalkGrass, {{kWalkFloor, 20}}, 20, 0, true, 20},
                      SurfaceCase{"NearestToTheGround", kWalkGrass, kWalkGrass, {{kWalkFloor, 20}}, 0, 0, true, 0},
                      SurfaceCase{"WaterWhileWalking", kWalkWater, kWalkGrass, {}, 0, 0, false, 0},
                      SurfaceCase{"WaterWhileSwimming", kWalkWater, kWalkWater, {}, 0, 3, true, 0},
                      SurfaceCase{"LandWhileSwimming", kWalkGrass, kWalkWater, {}, 0, 3, false, 0},
                      SurfaceCase{"RaftWhileSwimming", kWalkWater, kWalkWater, {{kWalkRaft, 0}}, 0, 3, true, 0},
                      SurfaceCase{"DoorWhileAlive", kWalkGrass, kWalkGrass, {{kWalkDoor, 0}}, 0, 0, false, 0},
                      SurfaceCase{"DoorAsGhost", kWalkGrass, kWalkGrass, {{kWalkDoor, 0}}, 0, 1, true, 0}),
    [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.name); });

TEST_F(WalkWorldTest, ACellGivesAtMost255SurfacesAndTheTestStillEnds)
{
    for (int32_t i = 0; i < 300; ++i)
        Put(kWalkFloor, 11, 10, 0);
    SurfaceRecord records[kMaxCellSurfaces + 1];
    EXPECT_EQ(CollectSurfaces(11, 10, 0, records), kMaxCellSurfaces);
    int32_t z = -1;
    EXPECT_TRUE(CanStepTo(11, 10, 0, 2, z));
    EXPECT_EQ(z, 0);
}

TEST_F(WalkWorldTest, ABlockedDiagonalSlidesToTheNextDirectionClockwise)
{
    // Facing south-east (3): the diagonal cell is walled, both cardinal neighbours are free.
    m_player->m_direction = 3;
    Put(kWalkWall, 11, 11, 0);
    int32_t d = 3, z = 0;
    ASSERT_TRUE(ResolveStep(d, z, 1));
    EXPECT_EQ(d, 4);
    // With the neighbour at d + 1 walled too, the step goes to d - 1.
    Put(kWalkWall, 10, 11, 0);
    d = 3;
    ASSERT_TRUE(ResolveStep(d, z, 1));
    EXPECT_EQ(d, 2);
    // Both neighbours walled: only a turn is left (the player does not face 3 any more).
    Put(kWalkWall, 11, 10, 0);
    m_player->m_direction = 0;
    d = 3;
    EXPECT_TRUE(ResolveStep(d, z, 1));
    EXPECT_EQ(d, 3);
    m_player->m_direction = 3;
    EXPECT_FALSE(ResolveStep(d, z, 1));
}

TEST_F(WalkWorldTest, RequestsCarrySequenceRunFlagAndWalkKey)
{
    m_player->m_direction = 2;
    m_player->m_walkKeys[1] = 0xCAFEF00D;
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 1, 1), 1);
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    auto walks = SentOf(PacketId::WalkRequest);
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_EQ(walks[0], (std::vector<uint8_t>{0x02, 0x82, 0, 0xCA, 0xFE, 0xF0, 0x0D}));
    // No key left: the request carries 0.
    EXPECT_EQ(walks[1], (std::vector<uint8_t>{0x02, 0x02, 1, 0, 0, 0, 0}));
    EXPECT_EQ(GetUnacknowledgedWalkRequests(), 2);
}

TEST_F(WalkWorldTest, TheStaminaTheServerReportsDecidesRunningAndPushing)
{
    auto stamina = [&](uint16_t maximum, uint16_t current) {
        const uint32_t serial = m_player->Serial();
        const std::vector<uint8_t> packet{0xA3, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8),
                                          uint8_t(serial), uint8_t(maximum >> 8), uint8_t(maximum),
                                          uint8_t(current >> 8), uint8_t(current)};
        HandleStamina(packet);
    };
    auto* other = new Mobile(0x100, 400, 0);
    other->PlaceAt(PackXY(11, 10), 0);
    struct {
        uint16_t maximum, current;
        bool runs, pushesThrough;
    } cases[] = {{50, 50, true, true}, {50, 2, true, false}, {50, 1, false, false}, {1, 1, false, true}};
    for (const auto& c : cases) {
        stamina(c.maximum, c.current);
        int32_t z = -1;
        EXPECT_EQ(CanStepTo(11, 10, 0, 2, z), c.pushesThrough) << c.current << "/" << c.maximum;
        m_player->m_direction = 4;
        sent.clear();
        ASSERT_EQ(WalkRequest(WalkRequestDirection(4), 1, 1), 1);
        auto walks = SentOf(PacketId::WalkRequest);
        ASSERT_EQ(walks.size(), 1u);
        EXPECT_EQ((walks[0][1] & 0x80) != 0, c.runs) << c.current << "/" << c.maximum;
        ResetWalkQueue();
    }
}

TEST_F(WalkWorldTest, AFifthRequestSendsNothing)
{
    m_player->m_direction = 2;
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    EXPECT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 0);
    EXPECT_EQ(SentOf(PacketId::WalkRequest).size(), 4u);
}

TEST_F(WalkWorldTest, SequenceWrapsFrom255To1AndAResetStartsAt0)
{
    // Turns back and forth: every one is a request of its own.
    m_player->m_direction = 2;
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(WalkRequest(WalkRequestDirection(i % 2 == 0 ? 6 : 2), 0, 1), 1) << i;
        HandleWalkAck(SentOf(PacketId::WalkRequest).back()[2]);
        AnimateAll();
    }
    auto walks = SentOf(PacketId::WalkRequest);
    EXPECT_EQ(walks[255][2], 255);
    ASSERT_EQ(WalkRequest(WalkRequestDirection(6), 0, 1), 1);
    EXPECT_EQ(SentOf(PacketId::WalkRequest).back()[2], 1);
    ResetWalkQueue();
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    EXPECT_EQ(SentOf(PacketId::WalkRequest).back()[2], 0);
}

TEST_F(WalkWorldTest, AcknowledgedStepsMoveTheViewAndAnimatedOnesThePlayer)
{
    m_player->m_direction = 2;
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    EXPECT_EQ(MapCenterX, 10);
    HandleWalkAck(0);
    EXPECT_EQ(MapCenterX, 11);
    EXPECT_EQ(m_player->m_x, 10);
    WalkTick();
    // One frame of four along the diamond's east edge: 22 / 4 right and down.
    EXPECT_EQ(WalkViewStepX, 5);
    EXPECT_EQ(WalkViewStepY, 5);
    // The next frame scrolls the ring by the change of the view's position instead of redrawing.
    RepaintDirtyRects();
    ViewPoint before = ViewOffset;
    int32_t ring = ViewWrapOffset;
    WalkTick();
    EXPECT_EQ(ViewOffset.x - before.x, 6);
    EXPECT_EQ(ViewOffset.y - before.y, 6);
    EXPECT_NE(ViewWrapOffset, ring);
    AnimateAll();
    EXPECT_EQ(m_player->m_x, 11);
    EXPECT_EQ(WalkViewStepX, 0);
    EXPECT_EQ(GetWalkQueueCount(), 0);
    EXPECT_FALSE(IsWalkBlocked());
}

TEST_F(WalkWorldTest, AcknowledgingASecondAnimatedStepBeforeTheFirstResyncs)
{
    m_player->m_direction = 2;
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    AnimateAll(); // both drawn, neither acknowledged
    HandleWalkAck(1);
    ASSERT_EQ(SentOf(PacketId::MoveAccept).size(), 1u);
    EXPECT_TRUE(IsWalkBlocked());
    EXPECT_EQ(GetWalkQueueCount(), 0);
    EXPECT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 0);
    // A second mismatch while the answer is due asks nothing more.
    HandleWalkAck(7);
    EXPECT_EQ(SentOf(PacketId::MoveAccept).size(), 1u);
    // The server's position unblocks walking; a later mismatch may ask again.
    ResyncPlayerPosition(static_cast<int32_t>(m_player->Serial()), 12, 10, 0);
    EXPECT_FALSE(IsWalkBlocked());
    EXPECT_EQ(m_player->m_x, 12);
    EXPECT_EQ(MapCenterX, 12);
    HandleWalkAck(9);
    EXPECT_EQ(SentOf(PacketId::MoveAccept).size(), 2u);
    // A facet change or logout forgets the unanswered request too.
    ResetWalkQueue();
    HandleWalkAck(9);
    EXPECT_EQ(SentOf(PacketId::MoveAccept).size(), 3u);
}

TEST_F(WalkWorldTest, AcknowledgingTheFirstStepWhileTheSecondIsDrawnKeepsWalking)
{
    m_player->m_direction = 2;
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    HandleWalkAck(1); // not drawn yet: marked
    HandleWalkAck(0);
    AnimateAll();
    EXPECT_TRUE(SentOf(PacketId::MoveAccept).empty());
    EXPECT_EQ(m_player->m_x, 12);
    EXPECT_EQ(MapCenterX, 12);
    EXPECT_EQ(GetWalkQueueCount(), 0);
}

TEST_F(WalkWorldTest, AKeyRepeatWaitsUntilTheQueuedStepsAreDrawn)
{
    m_player->m_direction = 2;
    PlayerWalkCommand(2, 0);
    PlayerWalkCommand(2, 0x40000000);
    EXPECT_EQ(SentOf(PacketId::WalkRequest).size(), 1u);
    PlayerWalkCommand(2, 0);
    EXPECT_EQ(SentOf(PacketId::WalkRequest).size(), 2u);
}

TEST_F(WalkWorldTest, WalkingStopsFollowing)
{
    m_player->m_following = 1;
    m_player->m_followSerial = 0x1234;
    PlayerWalkCommand(4, 0);
    EXPECT_EQ(m_player->m_following, 0);
}

TEST_F(WalkWorldTest, AServerForcedStepMovesWithoutARequest)
{
    m_player->m_direction = 4;
    ServerForcedStep(4);
    EXPECT_TRUE(SentOf(PacketId::WalkRequest).empty());
    EXPECT_EQ(MapCenterY, 11);
    AnimateAll();
    EXPECT_EQ(m_player->m_y, 11);
    EXPECT_EQ(GetUnacknowledgedWalkRequests(), 0);
}

TEST_F(WalkWorldTest, AFallOfMoreThan21Hurts)
{
    // A ledge: the player stands on a floor 30 up, the cell east of it has only the ground.
    Put(kWalkFloor, 10, 10, 30);
    m_player->RemoveFromCellGrid();
    m_player->m_z = 30;
    m_player->PlaceInCellGrid();
    MapCenterZ = 30;
    m_player->m_direction = 2;
    int32_t z = 0;
    ASSERT_TRUE(CanStepTo(11, 10, 30, 2, z));
    ASSERT_EQ(z, 0);
    ASSERT_EQ(WalkRequest(WalkRequestDirection(2), 0, 1), 1);
    HandleWalkAck(0);
    int32_t ticks = 0;
    while (IsWalkQueueBusy() && ticks < 64) {
        WalkTick();
        ++ticks;
    }
    // 4 walking frames and 2 more for every 11 fallen.
    EXPECT_EQ(ticks, 4 + 30 / 11 * 2);
    EXPECT_EQ(m_player->m_z, 0);
}

TEST_F(WalkWorldTest, ThePlayerClimbsStairsAlongTheStep)
{
    // A stair under the player (top 5) rises to the north; the cell north is land at 5.
    Put(kWalkStairs, 10, 10, 0);
    SetLand(kWalkGrass, 10, 9, 5);
    m_player->RemoveFromCellGrid();
    m_player->m_z = 5;
    m_player->m_direction = 0;
    m_player->PlaceInCellGrid();
    MapCenterZ = 5;
    EXPECT_EQ(m_player->StepDrawZ(), 5); // standing: the middle of the stair
    ASSERT_EQ(WalkRequest(WalkRequestDirection(0), 0, 1), 1);
    std::vector<int32_t> drawn;
    for (int32_t i = 0; i < 3; ++i) {
        WalkTick();
        drawn.push_back(m_player->m_drawZ);
    }
    // Rising: h + l - l / 4, then h + l; from the third frame on the target cell counts.
    EXPECT_EQ(drawn, (std::vector<int32_t>{8, 10, 5}));
}

TEST_F(WalkWorldTest, WalkKeysAreOneSetOfFiveSlots)
{
    m_player->AddTrackedSerial(11);
    m_player->SetTrackedSerial(33, 3);
    m_player->SetTrackedSerial(99, 5); // ignored
    m_player->AddTrackedSerial(22);
    EXPECT_EQ(m_player->TakeWalkKey(), 11u);
    EXPECT_EQ(m_player->TakeTrackedSerial(), 22u);
    EXPECT_EQ(m_player->TakeWalkKey(), 33u);
    EXPECT_EQ(m_player->TakeWalkKey(), 0u);
}

} // namespace
