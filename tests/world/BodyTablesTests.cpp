/*
 * Checks the tables that say how a body or graphic is treated: body types and flags, season
 * substitutions, and item animation entries. Most tables are loaded from text or bytes built in
 * the test, then read through their lookups, with damaged, short or missing input among the cases.
 * The animation tests go on to place statics and advance ticks, since the frame lives in the entry
 * of the graphic and the statics copy it as their offset. The tables and the current season are
 * global, so tests that change them have to load, reset or free them in order.
 */
#include "WorldTestSupport.h"

#include "world/AnimData.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/ObjectPools.h"

#include <algorithm>
#include <iterator>

namespace {

using fixtures::WorldTest;

// Frees the table after each test, so bodies loaded by one are absent in the next.
class MobTypes : public ::testing::Test {
protected:
    void TearDown() override { FreeMobTypes(); }
};

TEST_F(MobTypes, TypeWordIsMatchedByItsFirstLetter)
{
    // Ship is taken for a sea monster by its S, and case does not matter. Flags are hexadecimal,
    // and a # ends the line's data. Z fits no type, body 0 and bodies past 2047 are outside the
    // accepted range, and 505 lacks its flags.
    LoadMobTypesFromText("500 Ship 4\r\n"
                         "501 Zombie 4\r\n"
                         "502 human 1000 # a comment 0x\r\n"
                         "503 animal 2000\n"
                         "504 e 0\n"
                         "0 MONSTER 1\n"
                         "2048 MONSTER 1\n"
                         "-3 MONSTER 1\n"
                         "505 MONSTER\n"
                         "# 506 MONSTER 1\n");
    EXPECT_EQ(MobTypesTable::GetType(500), kMobSeaMonster);
    EXPECT_TRUE(MobTypesTable::HasFlag(500, 0x4));
    EXPECT_FALSE(MobTypesTable::IsPresent(501));
    // An absent body still reads as equipment, so only IsPresent tells it from a listed one such
    // as 504.
    EXPECT_EQ(MobTypesTable::GetType(501), kMobEquipment);
    EXPECT_TRUE(MobTypesTable::IsHuman(502));
    EXPECT_TRUE(MobTypesTable::IsHumanLike(502));
    EXPECT_TRUE(MobTypesTable::IsAnimal(503));
    EXPECT_TRUE(MobTypesTable::IsCreatureLike(503));
    EXPECT_TRUE(MobTypesTable::IsHumanLike(504)); // equipment counts
    for (int32_t skipped : {0, 505, 506}) {
        EXPECT_FALSE(MobTypesTable::IsPresent(skipped)) << skipped;
    }
}

TEST_F(MobTypes, BodiesOutsideTheTableNeverIndexOutsideIt)
{
    // Body 1 carries flag 8, so the table is loaded and a false answer below is not just that of
    // an empty one.
    LoadMobTypesFromText("1 HUMAN 8\n");
    for (int32_t body : {-1, 2048, 70000, INT32_MIN, INT32_MAX}) {
        int32_t type = MobTypesTable::GetType(body);
        EXPECT_GE(type, 0) << body;
        EXPECT_LE(type, 4) << body;
        EXPECT_FALSE(MobTypesTable::HasFlag(body, 8)) << body;
    }
    EXPECT_TRUE(MobTypesTable::IsCreatureLike(-5));   // read as body 0, up to 399
    EXPECT_FALSE(MobTypesTable::IsCreatureLike(900)); // absent
    EXPECT_FALSE(MobTypesTable::IsHumanLike(900));
}

TEST(MobTypesFile, MissingFileLeavesDefaults)
{
    fixtures::TempDir dir;
    EXPECT_FALSE(LoadMobTypesFromFile((dir / "none.txt").string()));
    dir.WriteFile("MobTypes.TXT", fixtures::MakeMobTypes({{400, "HUMAN", 0x2}}));
    // The data directory is global: it is set only for this load and cleared before the test ends,
    // as the temporary directory goes away with it.
    SetDataDirectory(dir.Path().string());
    EXPECT_TRUE(LoadMobTypes()); // found without regard to case
    EXPECT_TRUE(MobTypesTable::HasFlag(400, 0x2));
    SetDataDirectory({});
    FreeMobTypes();
}

TEST(Seasons, LandAndStaticSubstitutions)
{
    struct Case {
        int32_t season;
        bool land;
        int32_t graphic;
        int32_t expected;
    };
    // Land and static graphics have separate substitutions. A graphic with none for the season
    // comes back as it was, and so does one outside the table, such as -1 or 16384. Static 3239
    // shows the choice by season: 3204 in 0, 3144 in 2, 7068 in 4, unchanged in 1 and 3.
    const Case cases[] = {
        {3, true, 804, 913},    {3, true, 809, 918},   {3, true, 1540, 285}, {3, true, 206, 1472},
        {1, true, 804, 804},    {4, true, 804, 804},   {3, true, -1, -1},    {3, true, 16384, 16384},
        {2, false, 3239, 3144}, {0, false, 3239, 3204}, {4, false, 3239, 7068}, {1, false, 3239, 3239},
        {3, false, 3239, 3239}, {2, false, 3212, 3270}, {4, false, 3259, 7053}, {4, false, 7038, 7732},
        {0, false, 20000, 20000},
    };
    for (const Case& c : cases) {
        CurrentSeason = c.season;
        int32_t got = c.land ? SeasonTranslate(c.graphic) : SeasonTranslateStatic(c.graphic);
        EXPECT_EQ(got, c.expected) << "season " << c.season << " graphic " << c.graphic;
    }
    // Later tests expect season 1, in which the graphics tried above stay as they are.
    CurrentSeason = 1;
}

TEST_F(WorldTest, MapStaticsTakeTheSeasonButReceivedItemsDoNot)
{
    CurrentSeason = 2;
    // The substitution is made when the static is allocated, so the season has to be set first.
    StaticObject* tree = AllocStaticObject(3239);
    Item* item = CreateItem(0x40000001, 3239, 0);
    EXPECT_EQ(tree->m_graphic, 3144);
    EXPECT_EQ(item->m_graphic, 3239);
    tree->Release();
}

class AnimDataTest : public WorldTest {
protected:
    void Load(const std::vector<fixtures::AnimDef>& defs)
    {
        std::string bytes = fixtures::MakeAnimData(defs);
        ASSERT_TRUE(LoadAnimDataFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        // Restarts the tick count, so the tick numbers a test expects do not depend on the tests
        // before it.
        ResetAnimationTickCounter();
        // Without a player every static is culled, and culled statics do not animate.
        CreatePlayerObject(1);
    }
};

TEST_F(AnimDataTest, IntervalAndStartDelayChooseTheAdvancingTicks)
{
    // After the frames come the current frame 0, the frame count 4, the interval 3 and the start
    // delay 1. The first advance falls on tick 2 instead of 1 because of the delay, the next ones
    // 3 ticks apart: 2, 5, 8.
    Load({{fixtures::kAnimatedGraphic, {0, 1, 2, 3}, 0, 4, 3, 1}});
    StaticObject* fire = AllocStaticObject(fixtures::kAnimatedGraphic);
    fire->PlaceAt(PackXY(2, 2), 0);
    ASSERT_EQ(AnimatedList.head, fire);
    std::vector<int32_t> advancedOn;
    // An advance is seen only as a changed offset, which works because the four frames all differ.
    int8_t last = fire->m_graphicOffset;
    for (int32_t tick = 1; tick <= 9; ++tick) {
        AdvanceItemAnimations();
        if (fire->m_graphicOffset != last)
            advancedOn.push_back(tick);
        last = fire->m_graphicOffset;
    }
    EXPECT_EQ(advancedOn, (std::vector<int32_t>{2, 5, 8}));
    EXPECT_EQ(fire->m_placed, 1); // back in the cell grid after each step
}

TEST_F(AnimDataTest, StaticsSharingAGraphicShowTheSameFrame)
{
    Load({{fixtures::kAnimatedGraphic, {0, 1, 2}, 0, 3, 1, 0}});
    StaticObject* a = AllocStaticObject(fixtures::kAnimatedGraphic);
    StaticObject* b = AllocStaticObject(fixtures::kAnimatedGraphic);
    a->PlaceAt(PackXY(1, 1), 0);
    b->PlaceAt(PackXY(2, 1), 0);
    for (int32_t tick = 0; tick < 4; ++tick) {
        AdvanceItemAnimations();
        EXPECT_EQ(a->m_graphicOffset, b->m_graphicOffset);
    }
    // The offsets run 1, 2, 0, 1. The entry must advance once a tick, however many statics share
    // it: once for each static would make eight advances and end on 2.
    EXPECT_EQ(a->m_graphicOffset, 1); // four advances over three frames
}

TEST_F(AnimDataTest, DamagedEntriesStayInsideTheirFrames)
{
    // A frame count past 64 and a current frame past the count; frame count 0 never advances.
    Load({{fixtures::kAnimatedGraphic, {5}, 200, 255, 1, 0}, {0x1F01, {7}, 3, 0, 1, 0}});
    ItemAnimEntry* entry = GetItemAnimEntry(fixtures::kAnimatedGraphic);
    ASSERT_NE(entry, nullptr);
    // The count 255 is cut to the 64 frames an entry can hold, and the current frame 200, now past
    // it, starts again at 0.
    EXPECT_EQ(entry->frameCount, 64);
    EXPECT_EQ(entry->currentFrame, 0);
    StaticObject* fire = AllocStaticObject(fixtures::kAnimatedGraphic);
    fire->PlaceAt(PackXY(1, 1), 0);
    // At interval 1, 300 ticks go round the 64 frames more than four times, so the wrap is passed
    // repeatedly.
    for (int32_t tick = 0; tick < 300; ++tick)
        AdvanceItemAnimations();
    EXPECT_LT(entry->currentFrame, 64);
    EXPECT_EQ(GetItemAnimEntry(0x1F01)->currentFrame, 0);
    // The table ends at graphic 16383; past it there is no entry to return.
    EXPECT_EQ(GetItemAnimEntry(16384), nullptr);
}

TEST_F(AnimDataTest, ReadingAgainForgetsEveryEntryOfTheLastFile)
{
    // The table is reused: an entry the new file does not hold, and the ticks of one that ran,
    // must be as a fresh table has them.
    Load({{fixtures::kAnimatedGraphic, {0, 1, 2}, 1, 3, 2, 5}, {0x3FFF, {4, 5}, 0, 2, 7, 1}});
    // Stands in for an entry that has run, as no static is placed here to advance it.
    GetItemAnimEntry(fixtures::kAnimatedGraphic)->lastAdvancedTick = 40;
    // Keeps a 4-byte block header and two 68-byte entries, those of graphics 0 and 1. The load
    // reports failure for the short data, yet the entry of graphic 1 that was read in full stays
    // usable.
    const std::string shorter = fixtures::MakeAnimData({{1, {9}, 0, 1, 1, 0}}).substr(0, 4 + 2 * 68);
    EXPECT_FALSE(LoadAnimDataFromBytes(reinterpret_cast<const uint8_t*>(shorter.data()), shorter.size()));
    EXPECT_EQ(GetItemAnimEntry(1)->frames[0], 9);
    for (int32_t graphic : {fixtures::kAnimatedGraphic, 0x3FFF}) {
        const ItemAnimEntry* entry = GetItemAnimEntry(graphic);
        ASSERT_NE(entry, nullptr);
        // The struct's own defaults are the measure for the frames: no value of the first file may
        // remain.
        const ItemAnimEntry fresh{};
        EXPECT_TRUE(std::equal(std::begin(entry->frames), std::end(entry->frames), std::begin(fresh.frames)));
        EXPECT_EQ(entry->frameCount, 0);
        EXPECT_EQ(entry->currentFrame, 0);
        EXPECT_EQ(entry->interval, 8);
        EXPECT_EQ(entry->startDelay, 0);
        EXPECT_EQ(entry->lastAdvancedTick, -1);
    }
}

TEST(AnimDataFile, MissingFileGivesIntervalEight)
{
    fixtures::TempDir dir;
    EXPECT_FALSE(LoadAnimDataFromFile((dir / "animdata.mul").string()));
    // A failed load still leaves a table of default entries; only after FreeAnimData does a lookup
    // give null.
    ASSERT_NE(GetItemAnimEntry(100), nullptr);
    EXPECT_EQ(GetItemAnimEntry(100)->interval, 8);
    EXPECT_EQ(GetItemAnimEntry(100)->frameCount, 0);
    FreeAnimData();
    EXPECT_EQ(GetItemAnimEntry(100), nullptr);
}

} // namespace
