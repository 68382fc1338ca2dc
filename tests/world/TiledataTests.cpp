/*
 * Builds tiledata images in memory, loads or patches the global tables with them, and reads single
 * records back through the getters. Plain TEST cases that load their own bytes finish with
 * FreeTiledataTables, because the tables would otherwise outlive the case. WorldTest cases start
 * from tables the fixture has filled, and the update cases replace one group of 32 records in
 * them. Land groups are numbered 0 to 511 and item groups 512 to 1023, so item graphic g belongs
 * to group 512 + g / 32.
 */
#include "WorldTestSupport.h"

#include "core/DefTables.h"
#include "world/Items.h"
#include "world/ObjectPools.h"
#include "world/Tiledata.h"

#include <fstream>
#include <iterator>

namespace {

using fixtures::ItemTileDef;
using fixtures::LandTileDef;
using fixtures::WorldTest;

TEST_F(WorldTest, TiledataFixtureGivesFlagsAndFields)
{
    EXPECT_TRUE(IsContainerGraphic(fixtures::kChestGraphic));
    EXPECT_FALSE(IsContainerGraphic(fixtures::kWallGraphic));
    EXPECT_EQ(GetItemTiledata(fixtures::kWallGraphic).flags, 0x50u);
    EXPECT_EQ(GetItemTiledata(fixtures::kWallGraphic).height, 20);
    EXPECT_EQ(GetItemTiledata(fixtures::kStairsGraphic).value, 0x12345u);
    EXPECT_EQ(GetItemTiledata(fixtures::kStairsGraphic).staticHue, 0x33);
    EXPECT_EQ(GetLandTiledata(3).textureId, 3);
    EXPECT_EQ(std::string(GetLandTiledata(3).name), "grass");
    EXPECT_TRUE(IsPileGraphic(0x0EEE) == false);
    EXPECT_FALSE(IsPileGraphic(3821)); // stackable but drawn by amount
}

TEST(Tiledata, LastItemRecordIsReadFromTheEndOfTheFile)
{
    std::string bytes = fixtures::MakeTiledata({{0x3FFF, 0x40, 7, "last land"}},
                                               {{0x3FFF, 0x10, 1, 2, 3, 4, 5, 6, 7, "last item"}});
    // Item graphic 0x3FFF is record 31 of item group 511.
    ASSERT_EQ(bytes.size(), kTiledataFileSize);
    // The land part is 512 groups of 4 + 32 * 26 = 836 bytes, 428032 in total. An item group is 4
    // + 32 * 37 = 1188 bytes, so this record starts at 1036251 and its 37 bytes end at 1036288,
    // the end of the last group. The byte compared is the low byte of the flags, stored first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[428032 + 511 * 1188 + 4 + 31 * 37]), 0x10);
    ASSERT_TRUE(LoadTiledataFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const TiledataItemRecord& item = GetItemTiledata(0x3FFF);
    EXPECT_EQ(item.flags, 0x10u);
    EXPECT_EQ(item.weight, 1);
    EXPECT_EQ(item.layer, 2);
    EXPECT_EQ(item.value, 3u);
    EXPECT_EQ(item.animId, 4);
    EXPECT_EQ(item.staticHue, 5);
    EXPECT_EQ(item.value3, 6);
    EXPECT_EQ(item.height, 7);
    EXPECT_EQ(GetLandTiledata(0x3FFF).flags, 0x40u);
    FreeTiledataTables();
}

TEST(Tiledata, ShortFileKeepsCompleteRecordsAndOutOfRangeReadsEmpty)
{
    std::string bytes = fixtures::MakeTiledata({{1, 0x80, 0, "first"}, {100, 0x40, 0, "cut"}}, {});
    bytes.resize(4 + 26 * 2 + 10); // land records 0 and 1, then part of record 2
    // A false result does not mean empty tables: the records that were complete before the cut
    // stay readable. Land 100 would start at 3 * 836 + 4 + 4 * 26 = 2616, far behind the 66 bytes
    // kept, so it reads as zero.
    EXPECT_FALSE(LoadTiledataFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(GetLandTiledata(1).flags, 0x80u);
    EXPECT_EQ(GetLandTiledata(100).flags, 0u);
    // Valid graphics run from 0 to 16383. The two values just outside give an empty record instead
    // of indexing the table.
    EXPECT_EQ(GetItemTiledata(-1).flags, 0u);
    EXPECT_EQ(GetItemTiledata(16384).flags, 0u);
    EXPECT_FALSE(LoadTiledataFromBytes(nullptr, 100));
    FreeTiledataTables();
    EXPECT_EQ(GetItemTiledata(5).flags, 0u); // no tables at all
}

TEST(Tiledata, ArtDefinitionsClearTheRemapFlagOfItemsRemappedToItemsWithoutIt)
{
    const uint32_t kRemap = 0x40000;
    // Item 10 gets no entry here, so its flags read 0, which makes it the target without the flag.
    const std::string tiledata = fixtures::MakeTiledata(
        {}, {{1, kRemap, 0, 0, 0, 0, 0, 0, 0, "a"}, {2, kRemap, 0, 0, 0, 0, 0, 0, 0, "b"},
             {3, kRemap, 0, 0, 0, 0, 0, 0, 0, "c"}, {11, kRemap, 0, 0, 0, 0, 0, 0, 0, "d"}});
    ASSERT_TRUE(LoadTiledataFromBytes(reinterpret_cast<const uint8_t*>(tiledata.data()), tiledata.size()));
    auto flags = [](int32_t item) { return GetItemTiledata(item).flags & kRemap; };
    // Item art is asked as 0x4000 + graphic: item 1 goes to item 10 (no flag), item 2 to item 11
    // (flag), item 3 to a land id.
    DefTable art;
    art.Insert(16385, {{16394}, 0});
    art.Insert(16386, {{16395}, 0});
    // The target 5 is below 0x4000 and so names land, not an item. There is no item record to
    // compare with, and item 3 keeps its flag.
    art.Insert(16387, {{5}, 0});
    ApplyArtDefinitionsToTiledata(&art);
    EXPECT_EQ(flags(1), 0u);
    EXPECT_EQ(flags(2), kRemap);
    EXPECT_EQ(flags(3), kRemap);
    ApplyArtDefinitionsToTiledata(nullptr); // no table: nothing changes
    EXPECT_EQ(flags(2), kRemap);
    FreeTiledataTables();
}

TEST(Tiledata, NamesPickPluralOrSingularSegments)
{
    struct Case {
        const char* name;
        bool plural;
        const char* expected;
    };
    // Text between two percent signs depends on the number: the part before the slash is plural,
    // the part after it singular. Without a slash the segment is plural text alone, so "coin%s%"
    // gives "coin" in the singular. Text after the closing sign is kept in both forms, and a
    // segment that is never closed runs to the end of the name.
    const Case cases[] = {
        {"berr%ies/y%", true, "berries"},  {"berr%ies/y%", false, "berry"},
        {"gold coin%s%", true, "gold coins"}, {"gold coin%s%", false, "gold coin"},
        {"loa%ves/f% of bread", true, "loaves of bread"}, {"plain", false, "plain"},
        {"broken%s", true, "brokens"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildTileName(c.name, 20, c.plural), c.expected) << c.name << " plural " << c.plural;
    // A name that fills all 20 bytes has no terminator.
    EXPECT_EQ(BuildTileName("abcdefghijklmnopqrstuvwxyz", 20, false), "abcdefghijklmnopqrst");
}

TEST_F(WorldTest, ArticleComesFromTheFlagBits)
{
    // The article follows from two bits and not from the spelling, hence "a apple" below: 0x4000
    // gives "a", 0x8000 gives "an", both together give "the", and neither gives no article.
    const ItemTileDef defs[] = {{10, 0x4000, 0, 0, 0, 0, 0, 0, 0, "apple"},
                                {11, 0x8000, 0, 0, 0, 0, 0, 0, 0, "egg"},
                                {12, 0xC000, 0, 0, 0, 0, 0, 0, 0, "sun"},
                                {13, 0, 0, 0, 0, 0, 0, 0, 0, "water"}};
    std::string group = fixtures::MakeItemTiledataGroup({std::begin(defs), std::end(defs)}, 512);
    ASSERT_TRUE(UpdateItemTiledata(512, reinterpret_cast<const uint8_t*>(group.data()), group.size()));
    EXPECT_EQ(GetTileNameWithArticle(10, false), "a apple");
    EXPECT_EQ(GetTileNameWithArticle(11, false), "an egg");
    EXPECT_EQ(GetTileNameWithArticle(12, false), "the sun");
    EXPECT_EQ(GetTileNameWithArticle(13, false), "water");
    // Passing true drops the article even though the flag for "an" is set.
    EXPECT_EQ(GetTileNameWithArticle(11, true), "egg");
}

TEST_F(WorldTest, ItemGroupUpdateRewritesTheFileAndTheTable)
{
    // Graphic 0x3FFF is 16383, and 512 + 16383 / 32 = 1023, the last item group.
    std::string group = fixtures::MakeItemTiledataGroup({{0x3FFF, 0x200000, 0, 0, 0, 0, 0, 0, 3, "crate"}}, 1023);
    ASSERT_TRUE(UpdateItemTiledata(1023, reinterpret_cast<const uint8_t*>(group.data()), group.size()));
    EXPECT_TRUE(IsContainerGraphic(0x3FFF));

    // Binary mode matters: text mode may translate line-end bytes on Windows, which would spoil
    // the size and the comparison.
    std::ifstream in(m_dir / "tiledata.mul", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), kTiledataFileSize);
    // Group 1023 is item group 511 in the file. The whole 1188 bytes are compared, so the 4-byte
    // group header has to be written through as well.
    EXPECT_EQ(file.substr(428032 + 511 * 1188, 1188), group);
    // Reloading the rewritten file keeps the change.
    LoadTiledata();
    EXPECT_TRUE(IsContainerGraphic(0x3FFF));
}

TEST_F(WorldTest, GroupUpdatesRejectBadGroupsAndShortData)
{
    std::string land = fixtures::MakeLandTiledataGroup({}, 0);
    std::string item = fixtures::MakeItemTiledataGroup({}, 512);
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    EXPECT_FALSE(UpdateLandTiledata(-1, bytes(land), land.size()));
    EXPECT_FALSE(UpdateLandTiledata(512, bytes(land), land.size()));
    EXPECT_FALSE(UpdateLandTiledata(0, bytes(land), land.size() - 1));
    // 511 is a valid land group, but the item update takes 512 to 1023 and refuses it. One byte
    // less than a full group is refused too.
    EXPECT_FALSE(UpdateItemTiledata(511, bytes(item), item.size()));
    EXPECT_FALSE(UpdateItemTiledata(1024, bytes(item), item.size()));
    EXPECT_FALSE(UpdateItemTiledata(512, bytes(item), item.size() - 1));
    EXPECT_TRUE(UpdateLandTiledata(0, bytes(land), land.size()));
    // An update replaces the whole group. Land 3 had texture 3 from the fixture, and the group
    // without entries sets it to 0.
    EXPECT_EQ(GetLandTiledata(3).textureId, 0);
}

TEST_F(WorldTest, UpdateWithoutAWritableFileStillChangesTheTable)
{
    SetDataDirectory((m_dir / "missing").string());
    std::string group = fixtures::MakeLandTiledataGroup({{40, 0x40, 9, "rock"}}, 1);
    // The result reports that the group was accepted, not that the file was written. Land 40 is
    // record 8 of group 1.
    ASSERT_TRUE(UpdateLandTiledata(1, reinterpret_cast<const uint8_t*>(group.data()), group.size()));
    EXPECT_EQ(GetLandTiledata(40).flags, 0x40u);
}

TEST_F(WorldTest, LightFlagUpdateRebuildsTheLightList)
{
    StaticObject* wall = AllocStaticObject(fixtures::kWallGraphic);
    wall->PlaceAt(PackXY(1, 1), 0);
    // The fixture gives this graphic the flags 0x50, without 0x800000, so placing it does not
    // enter it in the light list.
    EXPECT_EQ(wall->m_inLightList, 0);
    std::string group = fixtures::MakeItemTiledataGroup({{fixtures::kWallGraphic, 0x800000, 0, 0, 0, 0, 0, 0, 20, "torch"}},
                                                        512 + fixtures::kWallGraphic / 32);
    ASSERT_TRUE(UpdateItemTiledata(512 + fixtures::kWallGraphic / 32, reinterpret_cast<const uint8_t*>(group.data()),
                                   group.size()));
    // The object was placed before the update and is not touched afterwards, so the update itself
    // has to find existing objects whose graphic now has the light flag.
    EXPECT_EQ(wall->m_inLightList, 1);
    EXPECT_EQ(LightSourceList.head, wall);
}

} // namespace
