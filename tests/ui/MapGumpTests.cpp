// The world-view gump on scripted mouse events and a clock the test moves: clicks, double clicks,
// drags out of the world, target clicks, the right button's walk and pathfinding, Alt-clicks.
#include "world/SceneTestSupport.h"

#include "net/PacketIds.h"
#include "ui/Targeting.h"
#include "world/View.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "net/GameConnection.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "ui/Cursor.h"
#include "ui/DragGump.h"
#include "ui/GumpManager.h"
#include "ui/MapGump.h"
#include "ui/MouseInput.h"
#include "world/ObjectUse.h"
#include "world/Pathfinding.h"
#include "world/Picking.h"
#include "world/Walking.h"

#include <optional>

namespace {

// Globals, because the target callback is a plain function and cannot reach the fixture. Both
// vectors grow together, so the same index in them means the same call.
std::vector<uint32_t> g_targets;
std::vector<const WorldObject*> g_targetObjects;
void RecordTarget(const CommandTarget* target)
{
    // A null target is recorded as serial 0 and a null object, so the call still counts.
    g_targets.push_back(target != nullptr ? target->serial : 0);
    g_targetObjects.push_back(target != nullptr ? target->object : nullptr);
}

// The fixture is its own packet sink, so what the client sends lands in sentIds and textRequests.
class MapGumpTest : public fixtures::SceneTest, public SentPacketSink {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        auto backend = platform::CreateHeadlessBackend();
        // The raw pointer is taken before ownership moves to the platform layer. It stays valid
        // until TearDown installs another backend.
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->CreateMainWindow("Velmora Online", 640, 480);
        // Time stands still unless a test changes `now`. The double-click time of 500 ms set next
        // is the limit that the waits of 400 and 600 ms fall on either side of.
        platform::SetTickSourceForTesting([this] { return now; });
        platform::SetDoubleClickTimeForTesting(500);
        InitGumpManager();
        InitCursors();
        ResetMouseState();
        SetInWorld(true);
        // Puts tile (100, 100), where the player will stand, at the centre of the 640 by 480 view.
        LookAt(100, 100, 0, 320, 240);
        // Grass from 90 to 111 on both axes, so there is ground around the player to pick, walk on
        // and find a path over.
        for (int32_t y = 90; y < 112; ++y)
            for (int32_t x = 90; x < 112; ++x)
                PlaceLand(fixtures::kSceneGrass, x, y, 0);
        MapCenterZ = 0;
        m_player = CreatePlayerObject(0x00000ABC);
        m_player->SetGraphic(fixtures::kDemoHumanBody);
        m_player->PlaceAt(PackXY(100, 100), 0);
        m_coin = CreateItem(0x40000077, fixtures::kSceneCoin, 0);
        m_coin->m_amount = 1;
        m_coin->PlaceAt(PackXY(102, 99), 0);
        ResetWalkQueue();
        SetCurrentConnectionRecord(AddConnectionRecord("view", nullptr));
        SetSentPacketSink(this);
        m_view = CreateMapGump();
        m_view->m_visible = 1;
        // The recorded targets outlive the fixture, so they are emptied before each test.
        g_targets.clear();
        g_targetObjects.clear();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, so the target cursor, the modifiers and the dragged
        // item are reset here and not just in the tests that set them.
        SetTargetCursorUp(false);
        SetTargetCallback(nullptr);
        platform::SetCurrentEventModifiers(0);
        ClearDraggedItem();
        // Taken off before the connections shut down, so that nothing is reported to a fixture
        // that is going away.
        SetSentPacketSink(nullptr);
        SetCurrentConnectionRecord(nullptr);
        ShutdownConnections();
        ResetWalkQueue();
        FreePathNodes();
        DeleteAllGumps();
        ShutdownGumpManager();
        ShutdownCursors();
        SetInWorld(false);
        // The tick source captured `this` and must not outlive the fixture.
        platform::SetTickSourceForTesting(nullptr);
        platform::SetDoubleClickTimeForTesting(0);
        platform::SetBackend(platform::CreateHeadlessBackend());
        SceneTest::TearDown();
    }

    // A view point where picking finds the object.
    static std::optional<std::pair<int32_t, int32_t>> PointOn(const WorldObject* object, bool ignoreLand = true)
    {
        // Tries the points of the object's screen rectangle until picking returns that very
        // object, so points where something else is picked are passed over. Without such a point
        // the result is empty, which callers check before using it. A search for a land tile has
        // to pass ignoreLand as false.
        const WorldRect& r = object->m_screenRect;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                // The rectangle is in scene coordinates. Subtracting the view offset gives the
                // view coordinates that picking and the mouse handlers take.
                int32_t vx = x - ViewOffset.x, vy = y - ViewOffset.y;
                if (vx >= 0 && vy >= 0 && vx < 640 && vy < 480 && PickObjectAt(vx, vy, ignoreLand) == object)
                    return std::make_pair(vx, vy);
            }
        return std::nullopt;
    }
    static LandTile* Land(int32_t x, int32_t y)
    {
        // Position is compared as well as the cell, so another land tile in the same list is not
        // taken for the one asked for.
        for (WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext)
            if (o->IsLand() && o->m_x == x && o->m_y == y)
                return static_cast<LandTile*>(o);
        return nullptr;
    }
    void Click(int32_t x, int32_t y)
    {
        // Calls the gump directly, past the mouse dispatch, and no time passes between press and
        // release.
        m_view->OnLeftButtonDown(x, y);
        m_view->OnLeftButtonUp(x, y);
    }
    void Tick(uint32_t ms)
    {
        // The clock moves before the handler runs, so the handler sees the new time. Tests that
        // add to `now` themselves let time pass without a tick.
        now += ms;
        m_view->OnMouseTick();
    }
    // Counts from the start of the test, so expected numbers add up over its steps.
    size_t Count(PacketId id) const { return static_cast<size_t>(std::count(sentIds.begin(), sentIds.end(), ToByte(id))); }

    uint32_t now = 50000;
    platform::HeadlessBackend* m_backend = nullptr;
    PlayerMobile* m_player = nullptr;
    Item* m_coin = nullptr;
    MapGump* m_view = nullptr;
    // The ids of what the client sends.
    void OnPacketSent(std::span<const uint8_t> packet) override
    {
        if (!packet.empty())
            sentIds.push_back(packet[0]);
        // The serial follows the id, high byte first, so five bytes are needed. The first byte is
        // widened before its shift because shifting it by 24 as an int could overflow.
        if (packet.size() >= 5 && packet[0] == ToByte(PacketId::ObjectTextRequest))
            textRequests.push_back(static_cast<uint32_t>(packet[1]) << 24 | packet[2] << 16 | packet[3] << 8 | packet[4]);
    }
    std::vector<uint8_t> sentIds;
    // The serials of the object-text requests (0xB6).
    std::vector<uint32_t> textRequests;
};

TEST_F(MapGumpTest, IsTheOneWorldViewAndCoversTheGameArea)
{
    EXPECT_EQ(GetMapGump(), m_view);
    // A second call returns the existing view instead of making another.
    EXPECT_EQ(CreateMapGump(), m_view);
    EXPECT_TRUE(m_view->HitTest(0, 0));
    EXPECT_TRUE(m_view->HitTest(639, 479));
    EXPECT_FALSE(m_view->HitTest(640, 10));
    EXPECT_STREQ(m_view->m_debugName, "map gump");
}

TEST_F(MapGumpTest, ASingleClickWaitsForTheDoubleClickTime)
{
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    Click(p->first, p->second);
    // After 400 ms a second press could still come, so nothing is sent. At 600 ms the 500 ms limit
    // has passed and the click goes out as a single one.
    Tick(400);
    EXPECT_EQ(Count(PacketId::SingleClick), 0u);
    Tick(200);
    EXPECT_EQ(Count(PacketId::SingleClick), 1u);
    EXPECT_EQ(Count(PacketId::DoubleClick), 0u);
}

TEST_F(MapGumpTest, TwoPressesInTimeAreOneDoubleClickOnTheObjectPressedFirst)
{
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    Click(p->first, p->second);
    now += 100;
    // The second press lands beside the coin: the first press's object is used.
    Click(p->first + 200, p->second + 100);
    // Long enough for a leftover single click to be sent, which shows that the double click used
    // up both presses.
    Tick(1000);
    EXPECT_EQ(Count(PacketId::DoubleClick), 1u);
    EXPECT_EQ(Count(PacketId::SingleClick), 0u);
    EXPECT_EQ(GetLastObjectUsed(), m_coin->Serial());
}

TEST_F(MapGumpTest, APressHeldPastTheDoubleClickTimeDragsTheItemOut)
{
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    m_view->OnLeftButtonDown(p->first, p->second);
    // The button is still down when the 500 ms run out, so the press turns into a drag and not
    // into a single click.
    Tick(600);
    EXPECT_EQ(Count(PacketId::PickUpItem), 1u);
    EXPECT_EQ(WorldDragging, 1);
    m_view->OnLeftButtonUp(p->first, p->second);
    EXPECT_EQ(Count(PacketId::SingleClick), 0u);
    EXPECT_EQ(m_view->m_dragging, 0);
}

TEST_F(MapGumpTest, AMoveOfFivePixelsStartsTheDragAtOnce)
{
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    m_view->OnLeftButtonDown(p->first, p->second);
    // Four pixels on both axes is not enough. The next move is at most four pixels from this one
    // on either axis, yet it starts the drag, so the distance is measured from the press.
    m_view->OnMouseDrag(p->first + 4, p->second - 4);
    EXPECT_EQ(Count(PacketId::PickUpItem), 0u);
    m_view->OnMouseDrag(p->first + 5, p->second);
    EXPECT_EQ(Count(PacketId::PickUpItem), 1u);
}

// Through the real mouse dispatch: the press captures the world view, the move drags the item out
// into a drag gump, and the release over the ground next to the player drops it there.
TEST_F(MapGumpTest, AnItemDraggedOutOfTheWorldDropsOnTheGroundWhereItIsReleased)
{
    // Needed for the picked-up item to get its drag gump, which is checked below.
    RegisterDragGumps();
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    HandleMouseMove(p->first, p->second);
    HandleLeftButtonDown(p->first, p->second);
    HandleMouseMove(p->first - 30, p->second + 10);
    // The move alone just stores the cursor position. The hover update is what hands it to the
    // captured view, which then starts the drag.
    UpdateMouseHover();
    ASSERT_EQ(Count(PacketId::PickUpItem), 1u);
    ASSERT_NE(DraggedItem.dragGump, nullptr);
    UpdateMouseHover();
    HandleLeftButtonUp(p->first - 30, p->second + 10);
    EXPECT_EQ(Count(PacketId::DropItem), 1u);

    // The shard shows the pile on the ground again (and, as many shards do, sends no drop
    // acknowledgement): it can be picked up from there once more.
    now += 2000;
    m_coin = CreateItem(0x40000077, fixtures::kSceneCoin, 0);
    m_coin->m_amount = 1;
    m_coin->PlaceAt(PackXY(101, 101), 0);
    // The pile lies on another tile now, so the old point no longer fits.
    auto again = PointOn(m_coin);
    ASSERT_TRUE(again);
    HandleMouseMove(again->first, again->second);
    HandleLeftButtonDown(again->first, again->second);
    HandleMouseMove(again->first + 30, again->second - 10);
    UpdateMouseHover();
    // The count includes the first pick-up, so 2 means that one more was sent.
    EXPECT_EQ(Count(PacketId::PickUpItem), 2u);
    UpdateMouseHover();
    HandleLeftButtonUp(again->first + 30, again->second - 10);
    UnregisterDragGumps();
}

TEST_F(MapGumpTest, UnderATargetCursorAClickActsOnRelease)
{
    SetTargetCursorUp(true);
    SetTargetCallback(RecordTarget);
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    // Hovering is enough to switch to the target cursor, kind 19, before any button is pressed.
    m_view->OnMouseOver(p->first, p->second);
    EXPECT_EQ(GetCursorKind(), 19);
    // No tick follows, so the callback has to run from the release itself and not after the
    // double-click wait.
    Click(p->first, p->second);
    ASSERT_EQ(g_targets.size(), 1u);
    EXPECT_EQ(g_targets[0], m_coin->Serial());
    // The picked object itself goes along: the house designer's erase and pick tools act on it.
    EXPECT_EQ(g_targetObjects[0], m_coin);
    EXPECT_EQ(Count(PacketId::SingleClick), 0u);
}

TEST_F(MapGumpTest, ARightDoubleClickWithinFourPixelsPathfinds)
{
    LandTile* goal = Land(104, 100);
    ASSERT_NE(goal, nullptr);
    // Land has to be pickable here, or the search would find no point on the goal tile.
    auto p = PointOn(goal, false);
    ASSERT_TRUE(p);
    m_view->OnRightButtonDown(p->first, p->second);
    m_view->OnRightButtonUp(p->first, p->second);
    // Three pixels off on both axes is within the limit, and the clock has not moved, so the two
    // presses count as a double click.
    m_view->OnRightButtonDown(p->first + 3, p->second - 3);
    m_view->OnRightButtonUp(p->first + 3, p->second - 3);
    EXPECT_TRUE(IsPathActive());
}

TEST_F(MapGumpTest, ARightDoubleClickWithALargerMoveDoesNotPathfind)
{
    LandTile* goal = Land(104, 100);
    ASSERT_NE(goal, nullptr);
    auto p = PointOn(goal, false);
    ASSERT_TRUE(p);
    m_view->OnRightButtonDown(p->first, p->second);
    // Five pixels is one more than the limit. The tile and the timing are as in the test above, so
    // the move alone makes the difference.
    m_view->OnMouseDrag(p->first + 5, p->second);
    m_view->OnRightButtonUp(p->first + 5, p->second);
    m_view->OnRightButtonDown(p->first + 5, p->second);
    m_view->OnRightButtonUp(p->first + 5, p->second);
    EXPECT_FALSE(IsPathActive());
}

TEST_F(MapGumpTest, HoldingTheRightButtonWalksTowardTheCursor)
{
    // The cursor right of the centre: east of the player on screen is direction 1.
    HandleMouseMove(600, 240);
    m_view->OnRightButtonDown(600, 240);
    Tick(30);
    ASSERT_EQ(Count(PacketId::WalkRequest), 1u);
    Tick(30); // the step is not drawn yet: no second request
    EXPECT_EQ(Count(PacketId::WalkRequest), 1u);
    // One step is queued, matching the single request, so the second tick added none.
    EXPECT_EQ(GetWalkQueueCount(), 1);
}

TEST_F(MapGumpTest, AltClickFollowsAMobileAndStopsOnThePlayer)
{
    auto* other = new Mobile(0x00000DEF, fixtures::kDemoHumanBody, 0);
    other->PlaceAt(PackXY(103, 101), 0);
    auto q = PointOn(other);
    ASSERT_TRUE(q);
    // The modifier stays set for both clicks below. TearDown clears it.
    platform::SetCurrentEventModifiers(platform::kModifierAlt);
    Click(q->first, q->second);
    // The wait runs past the double-click time, so a click that Alt had failed to divert would
    // show up in the single-click count at the end.
    Tick(600);
    EXPECT_EQ(m_player->m_following, 1);
    EXPECT_EQ(m_player->m_followSerial, 0x00000DEFu);
    auto p = PointOn(m_player);
    ASSERT_TRUE(p);
    Click(p->first, p->second);
    Tick(600);
    EXPECT_EQ(m_player->m_following, 0);
    EXPECT_EQ(Count(PacketId::SingleClick), 0u);
}

TEST_F(MapGumpTest, ADoubleClickOnAMobileAtWarAttacksOrAsksFirst)
{
    auto* grey = new Mobile(0x00000D01, fixtures::kDemoHumanBody, 0);
    grey->PlaceAt(PackXY(103, 101), 0);
    // Notoriety 3 is attacked without a question, while 1 is the innocent for whom the warning
    // comes up.
    grey->m_notoriety = 3;
    auto* innocent = new Mobile(0x00000D02, fixtures::kDemoHumanBody, 0);
    innocent->PlaceAt(PackXY(104, 100), 0);
    innocent->m_notoriety = 1;
    // At peace a double click on a mobile only asks for it (its paperdoll).
    DoubleClickObject(grey);
    EXPECT_EQ(Count(PacketId::DoubleClick), 1u);
    ApplyPlayerWarFlag(true);
    DoubleClickObject(grey);
    EXPECT_EQ(Count(PacketId::AttackRequest), 1u);
    SetCriminalWarningEverywhere(true);
    DoubleClickObject(innocent);
    // The count stays at 1: with the warning on, the innocent is not attacked yet and a modal gump
    // asks first.
    EXPECT_EQ(Count(PacketId::AttackRequest), 1u);
    ASSERT_NE(ModalGump, nullptr);
    // The warning and the war flag are set back, as they reach beyond this gump.
    SetCriminalWarningEverywhere(false);
    ApplyPlayerWarFlag(false);
}

TEST_F(MapGumpTest, HoverHighlightsTheMovableItemBySerial)
{
    auto p = PointOn(m_coin);
    ASSERT_TRUE(p);
    m_view->OnMouseOver(p->first, p->second);
    EXPECT_EQ(WorldViewHoveredObject, m_coin->Serial());
    EXPECT_TRUE(IsWorldViewHovered(m_coin));
    // Read before the release, after which m_coin must not be dereferenced.
    uint32_t serial = m_coin->Serial();
    m_coin->Release();
    // The released coin leaves only a serial behind, which matches nothing.
    EXPECT_EQ(FindObjectBySerial(serial), nullptr);
    // Leaving the view has to work although the hovered item is gone. The highlight is kept as a
    // serial, so there is no pointer to go stale.
    m_view->OnMouseLeave();
    EXPECT_EQ(WorldViewHoveredObject, 0u);
}

} // namespace

namespace {

// The object-text request goes out a while after the pick, when the object may be gone and its
// pooled slot another item's: the request is for the picked object or for none.
TEST_F(MapGumpTest, TheObjectTextRequestNamesThePickedObjectOrNone)
{
    // The options are global, so their values are kept and put back at the end.
    const bool enabled = GetBoolOption(u"PopupHelpEnabled");
    const int32_t delay = GetIntOption(u"PopupHelpPreDelay");
    SetBoolOption(u"PopupHelpEnabled", true);
    SetIntOption(u"PopupHelpPreDelay", 100);
    Item* second = CreateItem(0x40000078, fixtures::kSceneCoin, 0);
    second->m_amount = 1;
    second->PlaceAt(PackXY(99, 101), 0);
    // Both points are found before the loop, while the two coins lie on the ground. The second
    // case releases the first coin, and its point is still needed there.
    const auto first = PointOn(m_coin);
    const auto other = PointOn(second);
    ASSERT_TRUE(first && other);

    struct Case {
        const char* name;
        bool releasePicked;
        std::vector<uint32_t> requests;
    };
    // The releasing case has to come last, because m_coin is gone afterwards.
    const Case cases[] = {
        {"the picked coin stays", false, {0x40000077}},
        {"the picked coin goes, a new item takes its slot", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textRequests.clear();
        // Starts the hover request afresh, so the second case does not carry on from the first.
        ResetMouseState();
        StoreCursorPoint(first->first, first->second);
        UpdateHoverRequest();
        // State 1 means that an object was picked and the wait is running.
        ASSERT_EQ(HoverRequestState, 1);
        // Resting over another item while the wait runs keeps the first pick.
        StoreCursorPoint(other->first, other->second);
        UpdateHoverRequest();
        Item* reused = nullptr;
        if (c.releasePicked) {
            // Kept as a bare address for comparing, since the object behind it is about to be
            // released.
            const void* slot = m_coin;
            m_coin->Release();
            m_coin = nullptr;
            reused = CreateItem(0x40000079, fixtures::kSceneCoin, 0);
            // The case means something only if the new coin sits at the old address, where a kept
            // pointer would wrongly find it. The check fails if the pool stops doing that.
            ASSERT_EQ(static_cast<const void*>(reused), slot) << "the pool no longer reuses the slot";
        }
        // 200 ms is past the 100 ms delay set above, so the request falls due.
        now += 200;
        // Several updates let the request run its course and show that it is not repeated: the
        // first case expects exactly one serial.
        for (int i = 0; i < 3; ++i)
            UpdateHoverRequest();
        EXPECT_EQ(textRequests, c.requests);
        if (reused != nullptr)
            reused->Release();
    }
    SetBoolOption(u"PopupHelpEnabled", enabled);
    SetIntOption(u"PopupHelpPreDelay", delay);
}

} // namespace
