/*
 * Exercises single world objects: each test builds a few through the pool allocators, the create
 * functions or plain new, then reads back type answers, heights, art ids, hues and contents.
 * Expected values come from the fixture's small tiledata, so a graphic constant decides the
 * weight, height and flags an object reports. Release is what ends an object, and IsValidObject
 * tells whether that has happened. The definition tables, the tick source, the spellbook mode and
 * the current connection record are global, so a test sets them before it creates or queries
 * objects and puts them back at its end.
 */
#include "WorldTestSupport.h"

#include "core/DefTables.h"
#include "app/GameTick.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"
#include "core/Memory.h"
#include "platform/Platform.h"
#include "net/GameConnection.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/ObjectPools.h"

#include <functional>

namespace {

using fixtures::WorldTest;

// One bit for each type question, so an object's answers fit one number and a single comparison
// finds a missing yes as well as an unexpected one. A corpse, for example, is 1 + 32 + 64 + 128 +
// 256 = 481.
enum Kind : uint32_t {
    kStaticBased = 1 << 0,
    kLand = 1 << 1,
    kStretched = 1 << 2,
    kMobile = 1 << 3,
    kPlayer = 1 << 4,
    kItem = 1 << 5,
    kContainer = 1 << 6,
    kServer = 1 << 7,
    kCorpse = 1 << 8,
    kSpellbook = 1 << 9,
    kMap = 1 << 10,
    kPreview = 1 << 11,
};

// Asks the object every question that has a bit in Kind and collects the yes answers; a new type
// test needs a bit there, a line here and a look at every row of the table below.
uint32_t KindsOf(const WorldObject* o)
{
    uint32_t k = 0;
    // The braces turn the enumerator into a uint32_t, so both arms of the conditional are plain
    // unsigned numbers.
    k |= o->IsStaticBased() ? uint32_t{kStaticBased} : 0u;
    k |= o->IsLand() ? uint32_t{kLand} : 0u;
    k |= o->IsStretchedLand() ? uint32_t{kStretched} : 0u;
    k |= o->IsMobile() ? uint32_t{kMobile} : 0u;
    k |= o->IsPlayer() ? uint32_t{kPlayer} : 0u;
    k |= o->IsItem() ? uint32_t{kItem} : 0u;
    k |= o->IsContainer() ? uint32_t{kContainer} : 0u;
    k |= o->IsServerObject() ? uint32_t{kServer} : 0u;
    k |= o->IsCorpse() ? uint32_t{kCorpse} : 0u;
    k |= o->IsSpellbook() ? uint32_t{kSpellbook} : 0u;
    // The last two questions are asked through StaticObject, so the cast may only happen once the
    // object has said it is static based; a land tile cast this way would be undefined behaviour.
    if (o->IsStaticBased()) {
        auto* s = static_cast<const StaticObject*>(o);
        k |= s->IsMapItem() ? uint32_t{kMap} : 0u;
        k |= s->IsPreview() ? uint32_t{kPreview} : 0u;
    }
    return k;
}

TEST_F(WorldTest, EachClassAnswersOnlyItsOwnTypeTests)
{
    const int8_t corners[4] = {0, 5, 10, 5};
    struct Row {
        const char* name;
        // A factory rather than a ready object: each object is made when its row is reached and
        // released before the next, so no two rows are alive together.
        std::function<WorldObject*()> make;
        uint32_t kinds;
    };
    // The bits shared by all the item rows. The mobile rows build on them too, since a mobile is
    // expected to answer as an item and a container.
    const uint32_t itemKinds = kStaticBased | kItem | kServer;
    const Row rows[] = {
        {"LandTile", [] { return AllocLandTile(3, 1, 1, 0); }, kLand},
        {"StretchedLandTile", [&] { return AllocStretchedLandTile(3, 1, 1, 0, corners); }, kLand | kStretched},
        {"StaticObject", [] { return AllocStaticObject(fixtures::kWallGraphic); }, kStaticBased},
        {"Item", [] { return CreateItem(0x40000001, 0x100, 0); }, itemKinds},
        {"ContainerItem", [] { return new ContainerItem(0x40000002, 0xE75, 0, true); }, itemKinds | kContainer},
        {"Corpse", [] { return new Corpse(0x40000003, 0x2006); }, itemKinds | kContainer | kCorpse},
        {"MapItem", [] { return new MapItem(0x40000004, 0x14EB, 0, true); }, itemKinds | kMap},
        {"SpellbookItem", [] { return new SpellbookItem(0x40000005, 0xEFA, 0, true); },
         itemKinds | kContainer | kSpellbook},
        {"Mobile", [] { return new Mobile(5, 400, 0); }, itemKinds | kContainer | kMobile},
        {"PlayerMobile", [] { return CreatePlayerObject(6); }, itemKinds | kContainer | kMobile | kPlayer},
        {"MultiPreviewStatic", [] { return new MultiPreviewStatic(0x80, 10, 10, 0, 0); }, kStaticBased | kPreview},
        {"HouseDesignMarker", [] { return new HouseDesignMarker(); }, kStaticBased},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WorldObject* object = row.make();
        // The whole mask is compared, so a class that wrongly says yes to a neighbour's question
        // fails here just like one that denies its own.
        EXPECT_EQ(KindsOf(object), row.kinds);
        EXPECT_FALSE(object->IsMissile());
        EXPECT_FALSE(object->IsSpriteSlice());
        EXPECT_TRUE(IsValidObject(object));
        object->Release();
        // Only the address is looked up after the release; the object itself must not be read any
        // more.
        EXPECT_FALSE(IsValidObject(object));
    }
}

// The top is z plus height, and with flag 0x400 z plus half the height in whole numbers: 10 + 9 =
// 19 for the anvil, 10 + 9 / 2 = 14 for the stairs.
TEST_F(WorldTest, StaticTopZFollowsHeightAndHalfHeightFlag)
{
    StaticObject* anvil = AllocStaticObject(fixtures::kHeavyGraphic); // height 9
    StaticObject* stairs = AllocStaticObject(fixtures::kStairsGraphic); // height 9, flag 0x400
    anvil->m_z = 10;
    stairs->m_z = 10;
    EXPECT_EQ(anvil->GetTopZ(), 19);
    EXPECT_EQ(stairs->GetTopZ(), 14);
    // A map static takes its amount and hue from its tiledata record.
    EXPECT_EQ(stairs->m_amount, 0x2345);
    EXPECT_EQ(stairs->m_hue, 0x33);
    anvil->Release();
    stairs->Release();
}

TEST_F(WorldTest, MovableFollowsWeightLimitAndServerFlag)
{
    Item* light = CreateItem(0x40000001, fixtures::kLightWeightGraphic, 0);
    Item* heavy = CreateItem(0x40000002, fixtures::kHeavyGraphic, 0);
    EXPECT_TRUE(light->IsMovable());
    EXPECT_FALSE(heavy->IsMovable());
    // Server flag 0x20 overrides the weight limit, so the same heavy item becomes movable without
    // any change of graphic.
    heavy->m_serverFlags = 0x20;
    EXPECT_TRUE(heavy->IsMovable());
    // This graphic was movable as an item above; as a map static it is not, so a light weight
    // alone is not enough.
    StaticObject* map = AllocStaticObject(fixtures::kLightWeightGraphic);
    EXPECT_FALSE(map->IsMovable());
    map->Release();
}

// The amount picks one of three neighbouring pictures: one coin the graphic itself, 3 and 5 the
// next, 6 the one after. 0x4000 is added because item art follows the land art in the image
// numbering.
TEST_F(WorldTest, CoinArtDependsOnAmount)
{
    Item* coins = CreateItem(0x40000001, 3821, 0);
    const std::pair<uint16_t, int32_t> cases[] = {{1, 3821 + 0x4000}, {3, 3821 + 0x4001}, {5, 3821 + 0x4001},
                                                  {6, 3821 + 0x4002}};
    for (auto [amount, art] : cases) {
        coins->m_amount = amount;
        EXPECT_EQ(coins->GetArtImageId(), art) << "amount " << amount;
    }
    EXPECT_FALSE(coins->IsPile()); // drawn by amount, never a pile
    // The range check looks at the drawn graphic, not at m_graphic: 0x4001 lies past the last item
    // graphic 0x3FFF and gives -1 instead of an image number.
    coins->m_drawnGraphic = 0x4001;
    EXPECT_EQ(coins->GetArtImageId(), -1);
}

// The offset is added to the graphic before the lookup: 0x3FFF + 100 = 16483 is past the last
// record. The index becomes -1, and flags and height read as 0 instead of memory behind the table.
TEST_F(WorldTest, GraphicOffsetPastTheTableReadsAnEmptyRecord)
{
    Item* item = CreateItem(0x40000001, 0x3FFF, 0);
    item->m_graphicOffset = 100;
    EXPECT_EQ(item->TileIndex(), -1);
    EXPECT_EQ(item->GetTileFlags(), 0u);
    EXPECT_EQ(item->GetHeight(), 0);
}

TEST_F(WorldTest, StretchedLandAltitudesUseTheSplitDiagonal)
{
    // |c1 - c3| = 0 < |c0 - c2| = 10: split along corners 1 and 3.
    const int8_t along13[4] = {0, 4, 10, 4};
    StretchedLandTile* a = AllocStretchedLandTile(3, 0, 0, 0, along13);
    // The top is the mean of the two corners on the split diagonal, (4 + 4) / 2 = 4, while the low
    // value is the smallest corner, 0.
    EXPECT_EQ(a->GetTopZ(), 4);
    EXPECT_EQ(a->GetLowZ(), 0);
    EXPECT_EQ(a->GetEdgeZ(1), 4);  // corner 1
    EXPECT_EQ(a->GetEdgeZ(2), 7);  // mean of corners 1 and 2
    EXPECT_EQ(a->GetEdgeZ(7), 0);  // corner 0
    EXPECT_EQ(a->m_steep, 0);
    // Here |0 - 12| = 12 is less than |20 - (-4)| = 24, so the split runs along corners 0 and 2
    // and the top is (0 + 12) / 2 = 6. The wider spread also makes the tile steep.
    const int8_t along02[4] = {0, 20, 12, -4};
    StretchedLandTile* b = AllocStretchedLandTile(3, 0, 0, 0, along02);
    EXPECT_EQ(b->GetTopZ(), 6);
    EXPECT_EQ(b->m_steep, 1);
    a->Release();
    b->Release();
}

// EditPins answers the number of pins after the edit, and an index out of range leaves the list
// alone. By x the list goes 10, 30, then 10, 20, 30 after the insert, 5, 20, 30 after the move and
// 5, 30 after the delete.
TEST_F(WorldTest, MapPinsEditWithBoundsChecks)
{
    auto* map = new MapItem(0x40000009, 0x14EB, 0, true);
    EXPECT_EQ(map->EditPins(MapItem::kPinAppend, 0, 10, 10), 1);
    EXPECT_EQ(map->EditPins(MapItem::kPinAppend, 0, 30, 30), 2);
    EXPECT_EQ(map->EditPins(MapItem::kPinInsert, 1, 20, 20), 3);
    EXPECT_EQ(map->EditPins(MapItem::kPinInsert, 9, 0, 0), 3);
    EXPECT_EQ(map->EditPins(MapItem::kPinMove, 0, 5, 6), 3);
    EXPECT_EQ(map->PinAt(0)->x, 5);
    EXPECT_EQ(map->PinAt(1)->x, 20);
    EXPECT_EQ(map->EditPins(MapItem::kPinDelete, 1, 0, 0), 2);
    EXPECT_EQ(map->PinAt(1)->x, 30);
    EXPECT_EQ(map->EditPins(MapItem::kPinDelete, -1, 0, 0), 2);
    EXPECT_EQ(map->EditPins(9, 0, 0, 0), 8) << "an unknown operation answers itself less one";
    EXPECT_EQ(map->EditPins(MapItem::kPinMove, 2, 0, 0), 2) << "a pin past the last one is ignored";
    EXPECT_EQ(map->EditPins(MapItem::kPinDeleteAll, 0, 0, 0), 0);
    EXPECT_EQ(map->PinAt(0), nullptr);
    map->EditPins(MapItem::kPinAppend, 0, 1, 1); // freed with the map
    map->Release();
}

TEST_F(WorldTest, SpellbookSpellsComeFromArrayOrContents)
{
    auto* book = new SpellbookItem(0x40000010, 0xEFA, 0, true);
    book->m_spells = {4, 9};
    // The mode is one switch for all books, not a property of this one, so it decides where every
    // later GetSpell looks.
    SetSpellbookArrayMode(true);
    EXPECT_EQ(book->GetSpellCount(), 2);
    EXPECT_EQ(book->GetSpell(1), 9);
    EXPECT_EQ(book->GetSpell(2), -1);
    SetSpellbookArrayMode(false);
    Item* scroll = CreateItem(0x40000011, 0x1F2D, 0);
    // In contents mode a scroll's amount is its spell number, so this one scroll counts as one
    // spell, number 7. The array {4, 9} is still in the book but no longer consulted.
    scroll->m_amount = 7;
    ASSERT_TRUE(scroll->MoveIntoContainer(book, PackXY(0, 0), 0));
    EXPECT_EQ(book->GetSpellCount(), 1);
    EXPECT_EQ(book->GetSpell(0), 7);
    EXPECT_EQ(book->GetSpell(-1), -1);
    book->Release(); // releases the scroll with it
    EXPECT_EQ(FindObjectBySerial(0x40000011), nullptr);
}

TEST_F(WorldTest, ArtDefinitionsGiveTheDrawnGraphicAndTheHueOfUnhuedObjects)
{
    fixtures::ClientFolder folder;
    // Item graphics are asked as 0x4000 + graphic: 100 -> 200 with hue 33.
    fixtures::WriteDefFile(folder / "art.def", {"16484 {16584} 33"});
    ASSERT_TRUE(LoadDefTables());

    // Created after the tables are loaded, because the drawn graphic and hue are worked out when
    // an object gets its graphic.
    Item* item = CreateItem(0x40000100, 100, 0);
    EXPECT_EQ(item->m_graphic, 100);
    EXPECT_EQ(item->m_drawnGraphic, 200);
    EXPECT_EQ(item->m_drawnHue, 33);
    StaticObject* other = AllocStaticObject(101);
    EXPECT_EQ(other->m_drawnGraphic, 101);
    EXPECT_EQ(other->m_drawnHue, 0);
    item->m_hue = 5;
    // m_hue was written directly, so the graphic is set again, to the same value, to have the
    // drawn hue worked out anew.
    item->SetGraphic(100);
    EXPECT_EQ(item->m_drawnHue, 5); // an object's own hue wins
    item->Release();
    other->Release();
    // The tables are global; left loaded, they would draw graphic 100 as 200 in later tests.
    UnloadDefTables();
}

// A body with a figurine answers with that item's art, 8415 + 0x4000; a body without one answers
// -1, which callers must not use as an image number.
TEST_F(WorldTest, MobileImageIsTheFigurineArtOfItsBody)
{
    auto* listed = new Mobile(0x00000043, 1, 0); // body 1 has figurine art 8415
    auto* unlisted = new Mobile(0x00000044, 999, 0);
    EXPECT_EQ(listed->GetArtImageId(), 8415 + 0x4000);
    EXPECT_EQ(unlisted->GetArtImageId(), -1);
    listed->Release();
    unlisted->Release();
}

TEST_F(WorldTest, NewMobileTakesItsActivityTimeFromTheGameTickClock)
{
    // The tick source and the tick's clock differ; idle checks compare with the latter.
    platform::SetTickSourceForTesting([] { return 777u; });
    ResetGameTickState();
    auto* mobile = new Mobile(0x00000042, 400, 0);
    EXPECT_EQ(mobile->m_lastActivity, static_cast<int32_t>(GetClockMs()));
    mobile->Release();
    // Drops the fixed source again, which would otherwise hold the clock at 777 for the tests that
    // follow.
    platform::SetTickSourceForTesting(nullptr);
}

// The marks win over the hidden hue: 8 for a serial the connection marks (0xC4), 53 for the
// caller a game master's call window names, 368 for both.
TEST_F(WorldTest, MarkedMobilesAndTheGameMastersCallerTakeTheirHues)
{
    auto* mobile = new Mobile(0x00000045, 400, 0);
    ConnectionRecord* record = AddConnectionRecord("marks", nullptr);
    SetCurrentConnectionRecord(record);
    struct Case {
        bool marked, caller, hidden;
        uint16_t hue;
    } cases[] = {
        {false, false, false, 0}, {false, false, true, 995}, {true, false, true, 8},
        {false, true, false, 53}, {true, true, true, 368},
    };
    for (const Case& c : cases) {
        // The record serves all cases, so the mark of the last one has to go before this one is
        // set up.
        record->markedMobiles.clear();
        if (c.marked)
            record->markedMobiles[mobile->Serial()] = 1;
        // 0xFFFFFFFF stands for no caller at all; it matches no mobile here.
        SetGmCallHighlight(c.caller ? mobile->Serial() : 0xFFFFFFFF);
        mobile->m_serverFlags = c.hidden ? 0x80 : 0;
        // Starts as the opposite of the expected answer, so ForcedHue has to write it in both
        // directions; a result left untouched would fail.
        bool marked = !c.marked;
        EXPECT_EQ(mobile->ForcedHue(&marked), c.hue) << c.marked << c.caller << c.hidden;
        EXPECT_EQ(marked, c.marked);
    }
    SetGmCallHighlight(0xFFFFFFFF);
    // The current record is unset before it is removed, so the global never points at a record
    // that is gone.
    SetCurrentConnectionRecord(nullptr);
    RemoveConnectionRecord(record);
    mobile->Release();
}

// Values 1 to 7 have a hue. 0, 8 and -1 lie just outside on both sides and give 0, so the lookup
// must check its range, negative values included.
TEST(NotorietyHue, TableAndOutOfRangeValues)
{
    const std::pair<int32_t, uint16_t> cases[] = {{1, 0x59}, {2, 0x3F}, {3, 0x3B2}, {4, 0x3B2}, {5, 0x90},
                                                  {6, 0x22}, {7, 0x35}, {0, 0},     {8, 0},      {-1, 0}};
    for (auto [notoriety, hue] : cases)
        EXPECT_EQ(GetNotorietyHue(notoriety), hue) << notoriety;
}

} // namespace
