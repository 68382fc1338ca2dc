#include "world/SeatedPose.h"

#include "fixtures/AnimWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/AnimationFrames.h"
#include "graphics/Hues.h"

#include <gtest/gtest.h>

namespace {

TEST(SeatedPoseTest, SeatTableKeepsItsStoredOrder)
{
    EXPECT_EQ(SeatTable[0].graphic, 2862);
    EXPECT_EQ(SeatTable[kSeatRowCount - 1].graphic, 6009);
    EXPECT_EQ(SeatTable[kSeatRowCount].graphic, 0);
    EXPECT_EQ(FindSeatRow(2864), 12);
    EXPECT_EQ(SeatTable[FindSeatRow(4634)].backRedrawWidth, 3);
    EXPECT_EQ(FindSeatRow(1), -1);
}

TEST(SeatedPoseTest, SeatDirectionIsTheNearestOneTheSeatAllows)
{
    struct Case {
        int32_t seat, direction, expected;
    } cases[] = {
        {2863, 1, 2}, // only direction 2: north-east turns to it
        {2865, 1, 0}, // only direction 0
        {2863, 5, 2}, // d, d+1, d-1, d+2, d-2, d+3, d-3: 5, 6, 4, 7, 3, 0, 2
        {4604, 3, 4}, // every even direction: d+1 first
        {4604, 6, 6},
    };
    for (const Case& c : cases) {
        SeatedPose.seatIndex = FindSeatRow(c.seat);
        EXPECT_EQ(ChooseSeatDirection(c.direction), c.expected) << c.seat << " " << c.direction;
    }
}

TEST(SeatedPoseTest, WarpRowsBendAtTheWaistAndTheKnees)
{
    auto at = [](int32_t row, int32_t column) { return row * kSeatedColumns + column; };
    // Seat direction 2: upper body lowered by 12, then a bend, then the legs 8 down and 8 left.
    EXPECT_EQ(SeatWarpIndex(2, 55, 20), at(43, 20));
    EXPECT_EQ(SeatWarpIndex(2, 56, 20), at(44, 20));
    EXPECT_EQ(SeatWarpIndex(2, 71, 20), at(62, 13));
    EXPECT_EQ(SeatWarpIndex(2, 72, 20), at(64, 12));
    EXPECT_EQ(SeatWarpIndex(2, 72, 3), at(64, 0)) << "columns clamp at the left edge";
    // Seat direction 4 mirrors the column shift.
    EXPECT_EQ(SeatWarpIndex(4, 71, 20), at(62, 27));
    EXPECT_EQ(SeatWarpIndex(4, 72, 60), at(64, 63));
    // Directions 0 and 6: 26 rows down, 3 columns across; rows above the image read pixel 0.
    EXPECT_EQ(SeatWarpIndex(0, 30, 10), at(4, 7));
    EXPECT_EQ(SeatWarpIndex(6, 30, 10), at(4, 13));
    EXPECT_EQ(SeatWarpIndex(0, 10, 10), 0);
}

TEST(SeatedPoseTest, ComposedFrameIsHitThroughTheWarpAndHuedByItsFirstRowPastTheTable)
{
    std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(0, 0x03E0, "Green")});
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
    fixtures::AnimEntryDef def;
    def.palette[1] = 20 << 10 | 20 << 5 | 20;
    // One pixel at anchor offset (-1, -1) (cx 0, cy -1, 1 x 1).
    def.frames.emplace_back(fixtures::AnimFrameDef{0, -1, 1, 1, {1}});
    std::string bytes = fixtures::EncodeAnimEntry(def);
    AnimEntry entry;
    AnimFrame frame;
    ASSERT_TRUE(ParseAnimEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), entry));
    ASSERT_TRUE(GetAnimFrame(entry, 0, frame));

    SeatedPose.seatIndex = FindSeatRow(4604); // back offset 7
    SeatedPose.seatDirection = 0;
    SeatedPose.mirrored = 0;
    SeatedPose.bufferLeft = 100;
    SeatedPose.bufferTop = 200;
    ClearSeatedComposite();
    ComposeSeatedFrame(3001 | 0x8000, entry, frame); // partial, past the table: the first row
    uint16_t expected = GetHueColors(0)[20];
    EXPECT_EQ(SeatedPose.composite[(kSeatedAnchorRow - 1) * kSeatedColumns + kSeatedAnchorColumn - 1], expected);
    // Destination row = source row + 26, column = source column + 3, then the seat's offset 7.
    int32_t x = 100 + kSeatedAnchorColumn - 1 + 3, y = 200 + 7 + kSeatedAnchorRow - 1 + 26;
    EXPECT_EQ(HitTestSeatedPose(x, y), expected);
    EXPECT_EQ(HitTestSeatedPose(x + 1, y), 0);
    EXPECT_EQ(HitTestSeatedPose(99, y), 0);
}

} // namespace
