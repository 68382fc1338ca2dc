/*
 * Drives the update range through requests, server changes and movement, and checks what is sent,
 * released and repainted. The fixture is its own packet sink and sets the tick clock by hand, so
 * the gap between requests can be tested to the tick. Range state, options and the sink are
 * global, which is why setup and teardown both reset the range state.
 */
#include "world/TerrainTestSupport.h"

#include "core/Clock.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "net/GameConnection.h"
#include "world/UpdateRange.h"

namespace {

class UpdateRangeTest : public fixtures::TerrainTest, public SentPacketSink {
protected:
    void SetUp() override
    {
        fixtures::TerrainTest::SetUp();
        SetSentPacketSink(this);
        SetInWorld(true);
        SetTickClocks(100000, 0);
        ResetUpdateRangeState();
        EnterAt(1000, 1000);
    }
    void TearDown() override
    {
        // The sink is this fixture object, so it must be unregistered before the object is
        // destroyed.
        SetSentPacketSink(nullptr);
        SetInWorld(false);
        SetBoolOption(u"ColorOutOfRange", GetBoolOptionDefault(u"ColorOutOfRange"));
        ResetUpdateRangeState();
        fixtures::TerrainTest::TearDown();
    }
    Item* ItemAt(int32_t x, int32_t y)
    {
        // The counter gives each item of a test its own serial.
        Item* item = CreateItem(0x40000200u + static_cast<uint32_t>(m_items++), fixtures::kSceneCoin, 0);
        item->PlaceAt(PackXY(x, y), 0);
        return item;
    }
    static bool Repainted(const WorldObject* object)
    {
        // Object rectangles include the scroll offset and dirty rectangles do not, so ViewOffset
        // is subtracted first. Any overlap counts, including a dirty rectangle raised by a
        // neighbour, so test objects need to stand apart.
        const WorldRect& r = object->m_screenRect;
        ScreenRect view{r.left - ViewOffset.x, r.top - ViewOffset.y, r.right - ViewOffset.x, r.bottom - ViewOffset.y};
        for (int32_t i = 0; i < GetDirtyRectCount(); ++i)
            if (RectsIntersect(GetDirtyRect(i), view))
                return true;
        return false;
    }

    // The ranges of the update-range requests the client sends.
    void OnPacketSent(std::span<const uint8_t> packet) override
    {
        if (packet.size() == 2 && packet[0] == ToByte(PacketId::UpdateRange))
            m_sent.push_back(packet[1]);
    }
    std::vector<int32_t> m_sent;
    int32_t m_items = 0;
};

TEST_F(UpdateRangeTest, TwoChangesWithinTheGapSendOneNowAndTheOtherOnALaterTick)
{
    SetDesiredUpdateRange(10);
    // The first request goes out at once. The second falls into the gap and is held until a tick.
    SetDesiredUpdateRange(12);
    EXPECT_EQ(m_sent, std::vector<int32_t>{10});
    SetTickClocks(100000 + 750, 0);
    UpdateRangeTick();
    EXPECT_EQ(m_sent.size(), 1u);
    // The gap must be exceeded, not just reached: 750 ticks later nothing is sent, at 751 the held
    // 12 goes out.
    SetTickClocks(100000 + 751, 0);
    UpdateRangeTick();
    EXPECT_EQ(m_sent, (std::vector<int32_t>{10, 12}));
    UpdateRangeTick();
    EXPECT_EQ(m_sent.size(), 2u);
}

TEST_F(UpdateRangeTest, MacroStepsStayWithinTheLimits)
{
    IncreaseUpdateRange(); // already 18
    EXPECT_TRUE(m_sent.empty());
    MinUpdateRange();
    // Moves far past the gap, so silence from the next two calls comes from the lower limit and
    // not from waiting.
    SetTickClocks(200000, 0);
    DecreaseUpdateRange(); // 5 pending or sent: nothing lower
    ModifyUpdateRange(-20);
    EXPECT_EQ(m_sent, std::vector<int32_t>{5});
    EXPECT_EQ(GetDesiredUpdateRange(), 5);
}

TEST_F(UpdateRangeTest, AServerShrinkReleasesTheObjectsOutside)
{
    Item* near = ItemAt(1003, 1000);
    Item* far = ItemAt(1010, 1000);
    SetUpdateRangeFromServer(5, false);
    // The server's value replaces both the active and the desired range. With range 5, the item 3
    // tiles away stays and the one 10 tiles away is released.
    EXPECT_EQ(m_player->GetUpdateRange(), 5);
    EXPECT_EQ(GetDesiredUpdateRange(), 5);
    EXPECT_TRUE(IsValidObject(near));
    EXPECT_FALSE(IsValidObject(far));
}

// With the range shown, a step of one tile repaints the objects that cross the range's edge
// and nothing else of the objects standing still.
TEST_F(UpdateRangeTest, AOneTileMoveRepaintsOnlyTheObjectsCrossingTheEdge)
{
    SetBoolOption(u"ColorOutOfRange", true);
    m_player->SetUpdateRange(5);
    // The step checked is from centre 1001 to 1002 with range 5. This item goes from distance 5 to
    // 6, the one at 1007 from 6 to 5, while 1003 stays inside (2 to 1) and 1009 outside (8 to 7).
    Item* leaving = ItemAt(996, 1000);
    Item* entering = ItemAt(1007, 1000);
    Item* inside = ItemAt(1003, 1000);
    Item* outside = ItemAt(1009, 1002);
    UpdateRangeEdgeOnMove(); // remembers the centre
    MapCenterX = 1001;
    UpdateRangeEdgeOnMove(); // the first move repaints everything outside
    // Empties the dirty list, so that the checks below see the second step alone.
    RepaintDirtyRects();
    MapCenterX = 1002;
    UpdateRangeEdgeOnMove();
    EXPECT_TRUE(Repainted(leaving));
    EXPECT_TRUE(Repainted(entering));
    EXPECT_FALSE(Repainted(inside));
    EXPECT_FALSE(Repainted(outside));
}

} // namespace
