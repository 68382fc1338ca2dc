#include "core/DefTables.h"
#include "core/BodyConversion.h"
#include "core/FileManager.h"
#include "core/MulFiles.h"
#include "core/Random.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Ids = std::vector<uint16_t>;

TEST(DefLineParse, AcceptsEntriesAndRejectsEverythingElse)
{
    struct Case {
        const char* line;
        bool accepted;
        uint16_t id;
        Ids ids;
        int32_t value;
    } cases[] = {
        {"400 {401, 402,403} 0x", false, 0, {}, 0},
        {"400 {401, 402,403} 33", true, 400, {401, 402, 403}, 33},
        {"  12\t{ 7 } -5   # comment\r\n", true, 12, {7}, -5},
        {"12 any text here {7} 5\n", true, 12, {7}, 5},
        {"12 {} 9", true, 12, {}, 9},
        {"12 {7,} 9", true, 12, {7}, 9},       // a comma before the brace ends the list
        {"12 {-7} 9", true, 12, {7}, 9},       // list numbers are never negative
        {"12 {70000} 9", true, 12, {4464}, 9}, // read as 16 bits
        {"-1 {1} 0", true, 0xFFFF, {1}, 0},    // the id is a signed 16-bit value
        {"12 {7 8} 9", false, 0, {}, 0},       // blanks do not separate list numbers
        {"12 {7} 9 x", false, 0, {}, 0},       // only a comment may follow the value
        {"12 {7}", false, 0, {}, 0},           // no value
        {"12 {7 9", false, 0, {}, 0},          // no closing brace
        {"12 7 9", false, 0, {}, 0},           // no opening brace
        {"# 12 {7} 9", false, 0, {}, 0},
        {"", false, 0, {}, 0},
        {"   \r\n", false, 0, {}, 0},
        {"abc {1} 2", false, 0, {}, 0},
    };
    for (const Case& c : cases) {
        uint16_t id = 0;
        Ids ids;
        int32_t value = 0;
        ASSERT_EQ(ParseDefLine(c.line, &id, &ids, &value), c.accepted) << c.line;
        if (!c.accepted)
            continue;
        EXPECT_EQ(id, c.id) << c.line;
        EXPECT_EQ(ids, c.ids) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

// A client folder with the data-file table open and the definition files given.
class DefTablesTest : public testing::Test {
protected:
    void SetUp() override { fixtures::WriteDemoDataFiles(m_folder.Path()); }
    void TearDown() override
    {
        UnloadDefTables();
        CloseDataFileTable();
        FreeBodyConversion();
    }
    void Load(const std::map<std::string, std::vector<std::string>>& files)
    {
        for (const auto& [name, lines] : files)
            fixtures::WriteDefFile(m_folder / name, lines);
        PrepareDataFileTable();
        OpenMulFiles();
        ASSERT_TRUE(LoadDefTables());
    }
    fixtures::ClientFolder m_folder;
};

TEST_F(DefTablesTest, RandomChoiceFollowsTheSeededSequenceAndLeavesItThere)
{
    Load({{"body.def", {"1 {10} 0", "2 {10, 20} 0", "3 {10, 20, 30} 0", "4 {} 1153"}}});
    const DefTable* body = GetDefTable(kDefBody);
    ASSERT_NE(body, nullptr);
    // Seed 0 draws 38 first: position 38 mod n.
    EXPECT_EQ(TranslateId(body, 1, 0), 10);
    EXPECT_EQ(TranslateId(body, 2, 0), 10);
    EXPECT_EQ(TranslateId(body, 3, 0), 30);
    EXPECT_EQ(RandomNext(), 7719); // the second draw of seed 0: the sequence continues
    for (uint32_t seed : {1u, 77u, 123456u})
        EXPECT_EQ(TranslateId(body, 3, seed), TranslateId(body, 3, seed)) << seed;
    // An empty list is remapped (its hue is used) but translates to itself.
    EXPECT_TRUE(body->IsRemapped(4));
    EXPECT_EQ(body->GetValue(4), 1153);
    EXPECT_EQ(TranslateId(body, 4, 0), 4);
    EXPECT_FALSE(body->IsRemapped(5));
    EXPECT_EQ(TranslateId(body, 5, 0), 5);
}

TEST_F(DefTablesTest, RemappingIsOneStepAndTheFirstLineForAnIdWins)
{
    Load({{"gump.def", {"# gump fallbacks", "100 {200} 0", "200 {300} 0", "100 {999} 5", "bad line"}}});
    const DefTable* gump = GetDefTable(kDefGump);
    EXPECT_EQ(TranslateId(gump, 100, 0), 200); // not followed on to 300
    EXPECT_EQ(TranslateId(gump, 200, 0), 300);
    EXPECT_EQ(gump->GetValue(100), 0);
    EXPECT_EQ(GetDefTable(kDefCorpse)->IsRemapped(100), false); // a missing file: empty table
}

TEST_F(DefTablesTest, SoundAndArtTablesOnlyFillGapsInTheData)
{
    fixtures::WriteIndexedPair(m_folder / "soundidx.mul", m_folder / "sound.mul",
                               {{std::string(41, 's'), 0}, {std::string(40, 's'), 0}, {std::nullopt, 0}});
    fixtures::WriteIndexedPair(m_folder / "artidx.mul", m_folder / "art.mul", {{std::string("img"), 0}, {std::nullopt, 0}});
    Load({{"sound.def", {"0 {9} 0", "1 {9} 0", "2 {9} 0", "3 {9} 0"}},
          {"art.def", {"0 {5} 0", "1 {5} 0"}}});
    const DefTable* sound = GetDefTable(kDefSound);
    EXPECT_FALSE(sound->IsRemapped(0)); // 41 bytes of sound exist
    EXPECT_TRUE(sound->IsRemapped(1));  // 40 bytes: a header without samples
    EXPECT_TRUE(sound->IsRemapped(2));  // absent
    EXPECT_TRUE(sound->IsRemapped(3));  // past the index
    const DefTable* art = GetDefTable(kDefArt);
    EXPECT_FALSE(art->IsRemapped(0));
    EXPECT_EQ(TranslateId(art, 1, 0), 5);
}

TEST_F(DefTablesTest, BodiesOfAnEnabledAnimationSetAreNeverRemapped)
{
    // Only set 3 is enabled before login; body 50 has a set-3 body, body 51 only a set-1 one.
    LoadBodyConversionFromText("50 -1 -1 7\r\n51 9 -1 -1\r\n");
    Load({{"body.def", {"50 {60} 0", "51 {61} 0"}}});
    const DefTable* body = GetDefTable(kDefBody);
    EXPECT_EQ(body->Find(50), nullptr); // dropped while loading
    EXPECT_EQ(TranslateId(body, 50, 0), 50);
    EXPECT_EQ(TranslateId(body, 51, 0), 61);
}

TEST_F(DefTablesTest, UnloadingClearsTheTables)
{
    Load({});
    EXPECT_NE(GetDefTable(kDefSound), nullptr);
    UnloadDefTables();
    for (int32_t position = 0; position < kDefTableCount; ++position)
        EXPECT_EQ(GetDefTable(position), nullptr);
    EXPECT_EQ(TranslateId(nullptr, 12, 0), 12);
}

} // namespace
