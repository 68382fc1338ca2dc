/*
 * Checks multis, buildings made of one item and a list of static components, and the cache of
 * house designs found by serial. PlaceMulti builds the component list from the multi data the
 * fixture writes, while Restore builds it from a cached design. A cached design has a use count
 * that lookups raise, saves lower and eviction compares. The cache, the options and the character
 * names outlive a test, so they are emptied or set back afterwards.
 */
#include "world/TerrainTestSupport.h"

#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/Options.h"
#include "world/Multis.h"
#include "world/WorldLists.h"

#include <fstream>
#include <sstream>

namespace {

using fixtures::kSceneFloor;
using fixtures::kSceneRoof;
using fixtures::kSceneWall;
using fixtures::MultiRecordDef;

class MultiTest : public fixtures::TerrainTest {
protected:
    void WriteTerrain() override
    {
        // Record fields are graphic, x, y and z offset, then flags. The first record becomes the
        // item's own graphic and the third has no flag, so two components are left, the wall and
        // the roof.
        fixtures::WriteMultis(m_folder.Path(),
                              {{3,
                                {{static_cast<uint16_t>(kSceneFloor), 0, 0, 0, 0},
                                 {static_cast<uint16_t>(kSceneWall), -2, 1, 0, 1},
                                 {static_cast<uint16_t>(kSceneWall), 3, 0, 0, 0}, // flags 0: nothing
                                 {static_cast<uint16_t>(kSceneRoof), 1, 1, 20, 1}}}});
    }
    void SetUp() override
    {
        fixtures::TerrainTest::SetUp();
        EnterAt(1000, 1000);
        m_house = CreateItem(0x40000500u, 0x4003, 0);
    }
    void TearDown() override
    {
        MultiCache::Clear();
        fixtures::TerrainTest::TearDown();
    }
    static std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> Placed(const MultiComponentList* list)
    {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> placed;
        for (const MultiComponentNode* n = list->first; n; n = n->next)
            placed.emplace_back(n->object->m_graphic, n->object->m_x, n->object->m_y, n->object->m_z);
        return placed;
    }

    Item* m_house = nullptr;
};

TEST_F(MultiTest, BuildingFromDataSkipsRecordsWithoutTheComponentFlagAndPlacingMovesTheWhole)
{
    PlaceMulti(m_house, PackXY(1004, 1006), 2, 3);
    MultiComponentList* list = m_house->m_multiComponents;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_house->m_graphic, kSceneFloor);
    EXPECT_EQ(list->multiId, 3);
    // The reach of 2 comes from the wall at x offset -2; the skipped record at 3 does not count.
    // The range test at the end relies on it: column 1007 is 3 away, which is range 1 plus extent
    // 2.
    EXPECT_EQ(list->extent, 2);
    using P = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    // Offsets are added to the item's position: the wall at (-2, 1, 0) goes to 1004 - 2, 1006 + 1,
    // 2 + 0. The floor is not listed, being the item itself.
    EXPECT_EQ(Placed(list), (std::vector<P>{{kSceneWall, 1002, 1007, 2}, {kSceneRoof, 1005, 1007, 22}}));

    m_house->MoveMultiComponents(PackXY(1010, 1010), 0);
    EXPECT_EQ(Placed(list), (std::vector<P>{{kSceneWall, 1008, 1011, 0}, {kSceneRoof, 1011, 1011, 20}}));
    // The extent widens the item's range test by the multi's reach.
    EXPECT_TRUE(m_house->IsInRange(1, 1007, 1008));
}

TEST_F(MultiTest, MissingDataPlacesTheItemAloneAndReleasedComponentsGoBackToThePool)
{
    PlaceMulti(m_house, PackXY(1004, 1006), 0, 9);
    EXPECT_EQ(m_house->m_multiComponents, nullptr);
    EXPECT_EQ(m_house->m_x, 1004);

    int32_t before = GetPoolStats(PoolKind::Static).live;
    PlaceMulti(m_house, PackXY(1004, 1006), 0, 3);
    EXPECT_EQ(GetPoolStats(PoolKind::Static).live, before + 2);
    m_house->Release();
    EXPECT_EQ(GetPoolStats(PoolKind::Static).live, before);
}

// A design of a single wall. y is left at its default, so a caller that wants a match with a
// placed house sets it afterwards.
MultiDesignEntry Design(uint32_t serial, int16_t x, int32_t uses)
{
    MultiDesignEntry e;
    e.serial = serial;
    e.x = x;
    e.useCount = uses;
    e.components = {{static_cast<uint16_t>(kSceneWall), 0, 1, 1, 0}};
    return e;
}

// With 20 designs allowed and a 21st inserted, the two newest are spared and the least used of
// the others goes (the older one on equal counts).
TEST_F(MultiTest, CacheEvictsTheLeastUsedOfTheOlderDesigns)
{
    SetIntOption(u"HouseCacheSize", 20);
    // Use counts are 0 for the two newest, 119 and 120, then 1 for 103 and 107, and 5 for the
    // rest. The zeros survive for being newest, which leaves 103 and 107 tied, and 103 goes.
    for (uint32_t i = 0; i < 21; ++i)
        MultiCache::Insert(Design(100 + i, 0, i == 20 || i == 19 ? 0 : (i == 7 || i == 3 ? 1 : 5)), true);
    ASSERT_EQ(MultiCache::Count(), 20);
    std::set<uint32_t> serials;
    for (const MultiDesignEntry* e : MultiCache::Entries())
        serials.insert(e->serial);
    EXPECT_FALSE(serials.count(103)); // the older of the two with one use
    EXPECT_TRUE(serials.count(107) && serials.count(119) && serials.count(120));
    SetIntOption(u"HouseCacheSize", 300);
}

// The limit is an option: lowering it (the options window, or a line of a configuration file
// read later) trims the cache at once, as the world's configuration observer does from start-up.
TEST_F(MultiTest, LoweringTheHouseCacheSizeTrimsTheCacheAtOnce)
{
    RegisterWorldConfigObserver();
    for (uint32_t i = 0; i < 6; ++i)
        MultiCache::Insert(Design(100 + i, 0, 1), true);
    ASSERT_EQ(MultiCache::Count(), 6);
    SetIntOption(u"HouseCacheSize", 4);
    EXPECT_EQ(MultiCache::Count(), 4);
    ApplyConfigText("HouseCacheSize=2\r\n", false, false);
    EXPECT_EQ(MultiCache::Count(), 2);
    SetIntOption(u"HouseCacheSize", 300);
}

TEST_F(MultiTest, CacheLookupsCountUpToFiftyAndAMovedHouseIsNotFound)
{
    m_house->PlaceAt(PackXY(1004, 1006), 0);
    // A lookup also compares the design's position with the house's, so both must be 1004, 1006;
    // moving the house by one column below makes it fail.
    MultiDesignEntry e = Design(m_house->Serial(), 1004, 1);
    e.y = 1006;
    MultiCache::Insert(e, true);
    MultiCache::Insert(Design(0x40000999u, 0, 1), true);
    for (int32_t i = 0; i < 60; ++i)
        ASSERT_NE(MultiCache::Find(m_house->Serial()), nullptr);
    // Starting from 1, 49 lookups reach the limit and the last 11 of the 60 change nothing.
    EXPECT_EQ(MultiCache::Entries().front()->useCount, 50);

    MultiCache::Restore(m_house->Serial());
    ASSERT_NE(m_house->m_multiComponents, nullptr);
    EXPECT_EQ(m_house->m_multiComponents->Count(), 1);

    m_house->MoveTo(PackXY(1005, 1006), 0);
    EXPECT_EQ(MultiCache::Find(m_house->Serial()), nullptr);
}

TEST_F(MultiTest, SavingAgesEveryDesignAndTheFileReadsBack)
{
    MultiCache::Insert(Design(0x40000001u, 7, 3), true);
    MultiCache::Insert(Design(0x40000002u, 8, 1), false);
    std::string once = MultiCache::SaveToText();
    std::string twice = MultiCache::SaveToText();
    EXPECT_NE(once.find("\t2\r\n"), std::string::npos);  // 3 written as 2
    EXPECT_NE(once.find("\t0\r\n"), std::string::npos);  // 1 written as 0
    EXPECT_NE(twice.find("\t-1\r\n"), std::string::npos);
    // Saving lowers the counts in memory too: 3 became 2 and then 1, while the other design went
    // from 1 to 0 to -1.
    EXPECT_EQ(MultiCache::Entries()[0]->useCount, 1);
    // Loading replaces what the cache held, hence 2 designs and not 4, with the counts of the
    // first save.
    MultiCache::LoadFromText(once);
    ASSERT_EQ(MultiCache::Count(), 2);
    EXPECT_EQ(MultiCache::Entries()[0]->serial, 0x40000001u);
    EXPECT_EQ(MultiCache::Entries()[0]->useCount, 2);
    EXPECT_EQ(MultiCache::Entries()[1]->components, Design(0, 0, 0).components);
}

TEST_F(MultiTest, CacheFilesOfOldVersionsAndHostileFilesLoadNothingHarmful)
{
    fixtures::DesignDef design{0x40000001u, 4, 10, 11, 0, 1, {{0x80, 0, 1, 2, 3}}};
    struct Case {
        const char* name;
        std::string text;
        int32_t expected;
    };
    const Case cases[] = {
        {"current", fixtures::MakeMulticacheText({design}), 1},
        {"no version line", fixtures::MakeMulticacheText({design}, -1), 1},
        {"version 4", fixtures::MakeMulticacheText({design}, 4), 0},
        {"huge count", "1\t1\t2000000000\t0\t0\t0\t0\r\n1\t1\t1\t1\t1\r\n", 0},
        {"negative count", "1\t1\t-5\t0\t0\t0\t0\r\n1\t1\t1\t1\t1\r\n", 0},
        {"damaged component", "1\t1\t2\t0\t0\t0\t0\r\n1\t1\t1\t1\t1\r\nx\r\n", 0},
        {"overlong line", std::string(5000, '7') + "\r\n", 0},
    };
    // The cases share one cache: a text that is refused must also leave nothing of the design
    // loaded before it, as version 4 shows after a case that loads 1.
    for (const Case& c : cases) {
        MultiCache::LoadFromText(c.text);
        EXPECT_EQ(MultiCache::Count(), c.expected) << c.name;
    }
}

TEST_F(MultiTest, CacheFileGoesToTheCharactersFolderWithNamesAsSafeComponents)
{
    // File names below are looked up from the working directory, so it moves into the test folder
    // and is put back at the end.
    std::filesystem::path oldWorking = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    SetAccountName("../../acc");
    SetShardName("sh/ard");
    SetCharacterName("..");
    std::filesystem::path path = CharacterFilePath("Multicache.dat", false);
    for (const auto& part : path)
        EXPECT_TRUE(part != ".." && part != ".") << path;
    std::filesystem::create_directories(path.parent_path());
    MultiCache::Insert(Design(0x40000001u, 7, 3), true);
    MultiCache::Save();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_FALSE(std::filesystem::exists("Multicache.dat"));
    // Emptied first, so that the design counted after Load can have come from the file alone.
    MultiCache::Clear();
    MultiCache::Load();
    EXPECT_EQ(MultiCache::Count(), 1);
    SetAccountName("");
    SetShardName("");
    SetCharacterName("");
    std::filesystem::current_path(oldWorking);
}

} // namespace
