// The notices the world gives the windows: what each packet tells a registered observer, and the
// gumps a world object holds closing with it through the window layer's observer.
#include "WorldPacketFixture.h"
#include "core/Memory.h"
#include "world/HouseDesignState.h"
#include "world/WorldObservers.h"

#include <sstream>
#include <tuple>

namespace {

using namespace worldtest;
using peer::Bytes;
using uitest::TestGump;

// Writes each notice as a short line, so a test compares what was told and in which order.
class RecordingObserver final : public ItemObserver, public MobileObserver, public SceneObserver {
public:
    // Registration lasts exactly as long as the object. The destructor takes it out of all three
    // lists, so none keeps a pointer to a dead recorder, even when an ASSERT leaves the test
    // early.
    RecordingObserver()
    {
        AddItemObserver(this);
        AddMobileObserver(this);
        AddSceneObserver(this);
    }
    ~RecordingObserver() override
    {
        RemoveItemObserver(this);
        RemoveMobileObserver(this);
        RemoveSceneObserver(this);
    }

    // Each handler shortens its notice to a word and its numbers in hex: vitals of mobile 0x50
    // with kinds 7 become "vitals 50 7".
    void OnContainerRefilling(ContainerItem& c) override { Note("refilling", c.Serial()); }
    void OnContainerRefilled(ContainerItem& c) override { Note("refilled", c.Serial()); }
    void OnObjectCreated(Item& item) override { Note("created", item.Serial()); }
    void OnObjectDeleting(Item& item) override { Note("deleting", item.Serial()); }
    void OnVitalsChanged(Mobile& m, int32_t kinds) override { Note("vitals", m.Serial(), kinds); }
    void OnAttacking(Mobile& m) override { Note("attacking", m.Serial()); }
    void OnPlayerStatusChanged() override { Note("status"); }
    void OnPlayerDied(int32_t action) override { Note("died", action); }
    void OnFollowingChanged(bool following) override { Note("following", following); }
    void OnMobileIncoming(Mobile& m) override { Note("incoming", m.Serial()); }
    // Text does not go through Note, which turns every value into a number.
    void OnSystemText(int32_t, int32_t, const char* text) override { lines.push_back(std::string("text ") + text); }
    // The bool is dropped, so "map" stands for either value.
    void OnMapLookChanged(bool) override { Note("map"); }

    // Only the notices these tests follow (object creation is told for every new object).
    std::vector<std::string> Take()
    {
        // The swap leaves the log empty, so the next case sees only notices of its own packet.
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;

private:
    // The fold writes a space and the value in hex for each argument, in order. Going through
    // uint64_t makes a bool or a narrow integer print as a number rather than a character; a
    // negative value would print sign-extended, -1 as sixteen f's.
    template <typename... Values>
    void Note(const char* what, Values... values)
    {
        std::ostringstream line;
        line << what;
        ((line << ' ' << std::hex << static_cast<uint64_t>(values)), ...);
        lines.push_back(line.str());
    }
};

} // namespace

TEST_F(WorldPacketTest, PacketsTellTheRegisteredObserversWhatTheWindowsShow)
{
    AddMobile(0x50);
    AddItem(0x40000100, kBackpack);
    // Made after the mobile and the backpack are in the world, so their own arrival is not in the
    // log.
    RecordingObserver observer;
    // The cases share one world and run in order: the delete takes away the backpack that the
    // vitals and refill cases need, so it has to follow them. The number after "vitals" is a mask,
    // 1 for hits, 4 for stamina and 7 for all three. An empty list means the packet must stay
    // silent. The refill expects no "created" line for the new coins, only the pair around the
    // whole refill.
    const struct {
        const char* name;
        Bytes packet;
        std::vector<std::string> told;
    } cases[] = {
        {"hits", PacketWriter(PacketId::Hits).U32(0x50).U16(100).U16(90).Finish().WireBytes(), {"vitals 50 1"}},
        {"stamina", PacketWriter(PacketId::Stamina).U32(0x50).U16(100).U16(90).Finish().WireBytes(), {"vitals 50 4"}},
        {"all vitals", PacketWriter(PacketId::Vitals).U32(0x50).U16(1).U16(1).U16(1).U16(1).U16(1).U16(1).Finish().WireBytes(),
         {"vitals 50 7"}},
        {"vitals of an item", PacketWriter(PacketId::Hits).U32(0x40000100).U16(1).U16(1).Finish().WireBytes(), {}},
        {"attacker", PacketWriter(PacketId::Attacker).U32(0x50).Finish().WireBytes(), {"attacking 50"}},
        {"no attacker", PacketWriter(PacketId::Attacker).U32(0).Finish().WireBytes(), {}},
        {"follow", PacketWriter(PacketId::Follow).U32(0).U32(0x50).Finish().WireBytes(), {"following 0", "following 1"}},
        {"light", peer::LightLevelPacket(7), {"map"}},
        {"refill", peer::ContainerContentsPacket({{0x40000013, kCoins, 1, 10, 10, 0x40000100, 0}}),
         {"refilling 40000100", "refilled 40000100"}},
        {"pick-up refused", peer::PickUpRejectedPacket(1), {"text That is too far away."}},
        // The player's own record also rebuilds the terrain around it.
        {"player flags", peer::PlayerUpdatePacket({kPlayer, 400, 100, 100, 0, 2, 0, 0x40, 1}), {"map", "status"}},
        {"mobile record", peer::MobileIncomingPacket({0x50, 400, 102, 100, 0, 2, 0, 0, 1}, {}), {"incoming 50"}},
        {"delete", peer::DeleteObjectPacket(0x40000100), {"deleting 40000100"}},
        {"death, modal only", PacketWriter(PacketId::Death).U8(1).Finish().WireBytes(), {"died 1"}},
        {"death", PacketWriter(PacketId::Death).U8(0).Finish().WireBytes(), {"died 0"}},
    };
    for (const auto& c : cases) {
        // Dispatch reads the first byte to find the handler, so an empty packet must not get that
        // far.
        ASSERT_FALSE(c.packet.empty()) << c.name;
        Dispatch(c.packet);
        EXPECT_EQ(observer.Take(), c.told) << c.name;
    }
}

// The second packet carries the same serial with amount 6 instead of 5. It updates the object the
// first one made, so no second creation may be told.
TEST_F(WorldPacketTest, ANewObjectIsToldOnce)
{
    RecordingObserver observer;
    Dispatch(peer::WorldItemPacket(0x40000010, kCoins, 5, 101, 101, 0, 0, 0, 0));
    Dispatch(peer::WorldItemPacket(0x40000010, kCoins, 6, 101, 101, 0, 0, 0, 0));
    EXPECT_EQ(observer.Take(), std::vector<std::string>{"created 40000010"});
}

// The notices an observer class takes are the handlers it declares; registered for some, an
// observer hears those alone, in its place among the others, and registering it again for more
// keeps its place.
struct DeletionsAndMap final : ItemObserver, SceneObserver {
    // The bodies stay empty because only the declarations count: overriding a handler is what puts
    // its bit into the mask.
    void OnObjectDeleting(Item&) override {}
    void OnMapLookChanged(bool) override {}
};
// Checked at compile time. The class yields one bit per list for the handler it overrides, and a
// bare MobileObserver, which overrides nothing, yields 0.
static_assert(ItemNoticesOf<DeletionsAndMap>() == itemnotice::ObjectDeleting);
static_assert(SceneNoticesOf<DeletionsAndMap>() == scenenotice::MapLookChanged);
static_assert(MobileNoticesOf<MobileObserver>() == 0);

// The first observer registers for deletions by an explicit mask, the second for whatever its
// class overrides, which is both notices. Within one notice they are called in the order they
// registered.
TEST_F(WorldPacketTest, AnObserverHearsOnlyTheNoticesItTakesInItsPlace)
{
    std::vector<std::string> told;
    // Both observers write to one shared log, so their order relative to each other can be
    // compared, not only what each of them heard.
    struct Noting final : ItemObserver {
        Noting(std::vector<std::string>& to, const char* n) : told(to), name(n) {}
        void OnObjectCreated(Item&) override { told.push_back(name + ": created"); }
        void OnObjectDeleting(Item&) override { told.push_back(name + ": deleting"); }
        std::vector<std::string>& told;
        std::string name;
    } first(told, "first"), second(told, "second");

    AddItemObserver(&first, itemnotice::ObjectDeleting);
    AddItemObserverOf(&second);
    Dispatch(peer::WorldItemPacket(0x40000010, kCoins, 5, 101, 101, 0, 0, 0, 0));
    Dispatch(peer::DeleteObjectPacket(0x40000010));
    EXPECT_EQ(told, (std::vector<std::string>{"second: created", "first: deleting", "second: deleting"}));

    told.clear();
    // A second registration must not move the observer to the end: "first: created" still comes
    // before "second: created", although the second observer had registered for creations earlier.
    AddItemObserver(&first, itemnotice::ObjectCreated);
    Dispatch(peer::WorldItemPacket(0x40000011, kCoins, 5, 101, 101, 0, 0, 0, 0));
    EXPECT_EQ(told, (std::vector<std::string>{"first: created", "second: created"}));
    // Both observers are locals, so they have to leave the list before the function ends and their
    // memory goes.
    RemoveItemObserver(&first);
    RemoveItemObserver(&second);
}

TEST_F(WorldPacketTest, GumpsAnObjectHoldsCloseWhenItGoes)
{
    Item* backpack = AddItem(0x40000100, kBackpack);
    // The cast relies on the demo tiledata marking this graphic as a container; with another
    // graphic the object might be a plain item.
    auto* container = static_cast<ContainerItem*>(backpack);
    auto* containerGump = new TestGump(0, 0, 10, 10, 0);
    auto* amountGump = new TestGump(0, 0, 10, 10, 0);
    container->m_containerGump = containerGump;
    container->m_gumps[1] = amountGump;
    // Leaving the world closes the amount window; the container window stays until the release.
    backpack->RemoveFromWorld();
    EXPECT_FALSE(IsValidObject(amountGump));
    // The slot is cleared when its gump closes, so the later release finds nothing there to close
    // a second time.
    EXPECT_EQ(container->m_gumps[1], nullptr);
    EXPECT_TRUE(IsValidObject(containerGump));
    backpack->Release();
    EXPECT_FALSE(IsValidObject(containerGump));

    // A dead handle is only forgotten.
    Item* chest = AddItem(0x40000101, kBackpack);
    auto* stale = new TestGump(0, 0, 10, 10, 0);
    static_cast<ContainerItem*>(chest)->m_containerGump = stale;
    // Deleted behind the container's back, so the handle still names freed memory when the chest
    // is released. The release has to ask whether the gump is valid first; closing it again would
    // delete it twice.
    delete stale;
    chest->Release();
}

// A mobile's worn items leave with it. A window holding the mobile may show them, so it hears
// each one go; with no such window the items go without a notice each, and go all the same.
TEST_F(WorldPacketTest, AGoingMobilesWornItemsAreToldGoneOnlyWhileAWindowHoldsIt)
{
    // Keeps only removals, and only those from a mobile, so putting the clothes on and changes in
    // other containers leave no trace.
    struct Removals final : ItemObserver {
        void OnContainerChanged(ContainerItem& container, Item& item, bool added) override
        {
            if (!added && container.IsMobile())
                gone.push_back(item.Serial());
        }
        std::vector<uint32_t> gone;
    } removals;
    AddItemObserverOf(&removals);
    // Both rounds use the same serials, so the second can only dress its mobile if the first has
    // really released everything.
    for (const bool held : {false, true}) {
        Mobile* mobile = AddMobile(0x51, 101, 101, {{0x40000061, kTunic, 5, 0}, {0x40000062, kHat, 6, 0}});
        ASSERT_NE(mobile, nullptr);
        auto* window = new TestGump(0, 0, 10, 10, 0);
        // The window exists in both rounds and only its owner differs, so the difference in
        // notices can come from nothing else.
        if (held)
            window->SetOwner(mobile);
        removals.gone.clear();
        Dispatch(peer::DeleteObjectPacket(0x51));
        const std::vector<uint32_t> told = held ? std::vector<uint32_t>{0x40000061, 0x40000062} : std::vector<uint32_t>{};
        EXPECT_EQ(removals.gone, told) << held;
        EXPECT_EQ(FindObjectBySerial(0x40000061), nullptr) << held;
        EXPECT_EQ(FindObjectBySerial(0x40000062), nullptr) << held;
        // The window outlives the mobile it was given and still belongs to the test.
        delete window;
    }
    RemoveItemObserver(&removals);
}

// The refusal must clear the pointer as well as close the gump: DraggedItem is global and would
// otherwise carry a dead gump into the next drag.
TEST_F(WorldPacketTest, ThePickUpRefusalClosesTheDragGump)
{
    auto* drag = new TestGump(0, 0, 10, 10, 0);
    DraggedItem.dragGump = drag;
    Dispatch(peer::PickUpRejectedPacket(1));
    EXPECT_FALSE(IsValidObject(drag));
    EXPECT_EQ(DraggedItem.dragGump, nullptr);
}

// The free functions ask the registered source and fall back to fixed answers without one: false
// for the yes or no questions, -1 for hue and tool, 0 for the floor range and offset. No world
// fixture is needed, since nothing here is placed.
TEST(HouseDesignState, TheSceneAsksTheDesignerAndHearsNotDesigningWithoutOne)
{
    // Every answer differs from the one given without a source, so a function that forgets to ask
    // it is noticed.
    struct Designing final : HouseDesignSource {
        bool IsPlayerInDesignHouse() override { return true; }
        int32_t GetComponentHue(const StaticObject& o) override { return o.m_graphic == 7 ? 52 : -1; }
        bool HidesObject(const StaticObject& o) override { return o.m_z > 5; }
        int32_t DesignTool() override { return 4; }
        void GetFloorZRange(int32_t& low, int32_t& high, int32_t floor) override { low = floor, high = 9; }
        bool ContainsPoint(int32_t x, int32_t) override { return x == 1; }
        int32_t GetFloorOffset() override { return 28; }
    } designing;
    // Graphic 7 and z 6 meet both conditions of the designer, hue 52 for graphic 7 and hidden
    // above z 5, which shows that the object itself reaches the source.
    StaticObject piece;
    piece.m_graphic = 7;
    piece.m_z = 6;
    SetHouseDesignSource(nullptr);
    // Set to 5 first, so the expected 0 and 0 prove that the range is written even when there is
    // no source.
    int32_t low = 5, high = 5;
    GetHouseDesignFloorZRange(low, high, 2);
    EXPECT_EQ(std::make_tuple(IsPlayerInDesignHouse(), IsHiddenByHouseDesign(piece), GetHouseDesignHue(piece),
                              GetHouseDesignTool(), low, high, HouseDesignContainsPoint(1, 1), GetHouseDesignFloorOffset()),
              std::make_tuple(false, false, -1, -1, 0, 0, false, 0));
    SetHouseDesignSource(&designing);
    // Called before the tuple is built, because the tuple only reads low and high: floor 2 gives
    // low 2 and high 9.
    GetHouseDesignFloorZRange(low, high, 2);
    EXPECT_EQ(std::make_tuple(IsPlayerInDesignHouse(), IsHiddenByHouseDesign(piece), GetHouseDesignHue(piece),
                              GetHouseDesignTool(), low, high, HouseDesignContainsPoint(1, 1), GetHouseDesignFloorOffset()),
              std::make_tuple(true, true, 52, 4, 2, 9, true, 28));
    // The source is a local, so the global pointer to it must be cleared before the function
    // returns.
    SetHouseDesignSource(nullptr);

    for (int32_t graphic : {1436, 1454, 1466, 1481, 1527, 9953, 9983, 10425, 10447})
        EXPECT_TRUE(IsLowRoofTile(graphic)) << graphic;
    // 1435 and 1437 are the neighbours of 1436, so that entry stands for a single graphic, and
    // 10448 lies just past 10447.
    for (int32_t graphic : {0, 1435, 1437, 10448})
        EXPECT_FALSE(IsLowRoofTile(graphic)) << graphic;
}

// A mobile record's outfit is put on whole before the observers hear of it, once a record:
// a window showing the equipment redraws it with every item there.
TEST_F(WorldPacketTest, AMobileRecordsOutfitIsToldOnceWhenItIsOn)
{
    // Counts the worn layers at the moment of the notice, so the number tells how much of the
    // outfit was on by then, not just that a notice came.
    struct Outfits final : MobileObserver {
        void OnEquipmentChanged(Mobile& m) override
        {
            int32_t worn = 0;
            for (int32_t layer = 0; layer < kMobileLayers; ++layer)
                worn += m.LookAt(layer).worn;
            told.push_back(worn);
        }
        std::vector<int32_t> told;
    } outfits;
    AddMobileObserverOf(&outfits);
    peer::MobileState m;
    m.serial = 0x51;
    m.body = 400;
    m.x = 101;
    m.y = 101;
    // The cases build on one another. The first puts on two items and is told once, with 2. The
    // second brings a different hat for layer 6: taking the old one off is told with 1 left, the
    // finished outfit with 2. The last two change nothing that is worn, so they tell nothing.
    const struct {
        const char* name;
        std::vector<peer::Equipment> outfit;
        std::vector<int32_t> told;
    } cases[] = {
        {"new mobile, dressed", {{0x40000061, kTunic, 5, 0}, {0x40000062, kHat, 6, 0}}, {2}},
        {"known mobile, a new hat: the old one goes first", {{0x40000063, kHat, 6, 0}}, {1, 2}},
        {"nothing worn anew", {}, {}},
        {"a layer out of range", {{0x40000064, kHat, 40, 0}}, {}},
    };
    for (const auto& c : cases) {
        outfits.told.clear();
        Dispatch(peer::MobileIncomingPacket(m, c.outfit));
        EXPECT_EQ(outfits.told, c.told) << c.name;
    }
    RemoveMobileObserver(&outfits);
}
