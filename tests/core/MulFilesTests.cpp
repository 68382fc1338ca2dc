#include "core/FileManager.h"
#include "core/MappedFile.h"
#include "core/MulFiles.h"
#include "core/ProgramState.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/MulWriters.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sys/wait.h>

namespace {

using fixtures::IndexEntry;
using fixtures::MulRecordData;

bool ExitedNonZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

// A client folder with every required file, opened as the start-up opens it.
class MulFilesTest : public testing::Test {
protected:
    void SetUp() override { fixtures::WriteDemoDataFiles(m_folder.Path()); }
    void TearDown() override
    {
        CloseDataFileTable();
        SetProgramEnding(false);
    }
    void Open()
    {
        PrepareDataFileTable();
        OpenMulFiles();
    }
    std::string Bytes(const uint8_t* p, int32_t length) { return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length)); }
    // The record's bytes, or "<none>".
    std::string Record(int32_t indexRow, int32_t dataRow, int32_t n)
    {
        int32_t length = 0, extra = 0;
        const uint8_t* p = GetMulEntry(indexRow, dataRow, n, &length, &extra);
        return p == nullptr ? "<none>" : Bytes(p, length);
    }

    fixtures::ClientFolder m_folder;
};

TEST_F(MulFilesTest, FixedRecordsInsideTheFileOnly)
{
    fixtures::WriteFixedRecords(m_folder / "mapdif0.mul", kTerrainBlockSize, 3);
    Open();
    const uint8_t* view = GetMulRecord(kMulMapDif0, 0);
    ASSERT_NE(view, nullptr);
    struct Case {
        int32_t row, n;
        bool found;
    } cases[] = {
        {kMulMapDif0, 0, true},     {kMulMapDif0, 2, true},   {kMulMapDif0, 3, false},
        {kMulMapDif0, -1, false},   {kMulMapDif0, INT32_MAX, false},
        {kMulMapDif1, 0, false}, // optional file absent
        {-1, 0, false},             {kMulRowCount, 0, false},
        {kMulArt, 0, false}, // variable-length rows have no fixed records
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMulRecord(c.row, c.n) != nullptr, c.found) << c.row << "/" << c.n;
    EXPECT_EQ(GetMulRecord(kMulMapDif0, 2), view + 2 * kTerrainBlockSize);
    EXPECT_EQ(GetMulRecord(kMulMapDif0, 2)[0], 2);
}

TEST_F(MulFilesTest, IndexEntriesInAndOutOfRange)
{
    // Data file: pad byte + "hello" at 1..5 (10 bytes in all after the second record).
    fixtures::WriteIndexedPair(m_folder / "gumpidx.mul", m_folder / "gumpart.mul",
                               {{std::string("hello"), 7}, {std::nullopt, 9}, {std::string("tail"), 3}});
    fixtures::WriteIndexFile(m_folder / "multi.idx", {{1, 4, 1},  {-1, 0, 2}, {8, 4, 3},    {1, -5, 4},
                                                      {INT32_MAX, 1, 5}, {9, 0, 6}, {0, 10, 7}});
    m_folder.WriteFile("multi.mul", std::string("0123456789"));
    Open();

    int32_t length = -99, extra = -99;
    const uint8_t* p = GetMulEntry(kMulGumpIdx, kMulGumpArt, 0, &length, &extra);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, length), "hello");
    EXPECT_EQ(extra, 7);
    // The last entry, whose 12 bytes end exactly at the end of the index, is valid.
    p = GetMulEntry(kMulGumpIdx, kMulGumpArt, 2, &length, &extra);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, length), "tail");

    struct Case {
        int32_t n;
        bool found;
        int32_t length; // expected length output (-99: untouched)
        int32_t extra;  // expected extra output (-99: untouched)
    } cases[] = {
        {0, true, 4, 1},
        {1, false, 0, 2},      // absent: length 0, extra still written
        {2, false, 0, 3},      // offset + length past the end of the data file
        {3, false, 0, 4},      // negative length
        {4, false, 0, 5},      // offset far outside the data file
        {5, true, 0, 6},       // an empty record at the very end
        {6, true, 10, 7},      // the whole file
        {7, false, -99, -99},  // the first entry past the index
        {-1, false, -99, -99}, // negative entry number
        {INT32_MAX, false, -99, -99},
    };
    for (const Case& c : cases) {
        length = -99;
        extra = -99;
        EXPECT_EQ(GetMulEntry(kMulMultiIdx, kMulMulti, c.n, &length, &extra) != nullptr, c.found) << c.n;
        EXPECT_EQ(length, c.length) << c.n;
        EXPECT_EQ(extra, c.extra) << c.n;
    }
}

TEST_F(MulFilesTest, LookupsGiveNothingWhileTheProgramEnds)
{
    fixtures::WriteIndexedPair(m_folder / "gumpidx.mul", m_folder / "gumpart.mul", {{std::string("x"), 1}});
    Open();
    SetProgramEnding(true);
    int32_t length = 5, extra = 5;
    EXPECT_EQ(GetMulEntry(kMulGumpIdx, kMulGumpArt, 0, &length, &extra), nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(MulFilesTest, SelectedAnimationSetServesOnlyTheNextAnimationLookup)
{
    fixtures::WriteIndexedPair(m_folder / "anim.idx", m_folder / "anim.mul", {{std::string("base"), 0}});
    fixtures::WriteIndexedPair(m_folder / "anim3.idx", m_folder / "anim3.mul", {{std::string("set2"), 0}});
    fixtures::WriteIndexedPair(m_folder / "gumpidx.mul", m_folder / "gumpart.mul", {{std::string("gump"), 0}});
    Open();
    SetAnimSetSelection(2);
    // A lookup of another row does not consume the selection.
    EXPECT_EQ(Record(kMulGumpIdx, kMulGumpArt, 0), "gump");
    EXPECT_EQ(Record(kMulAnimIdx, kMulAnim, 0), "set2");
    EXPECT_EQ(Record(kMulAnimIdx, kMulAnim, 0), "base");

    // Set 1's files are absent: the lookup stays on the base pair and the selection stays.
    SetAnimSetSelection(1);
    EXPECT_EQ(Record(kMulAnimIdx, kMulAnim, 0), "base");
    EXPECT_EQ(GetAnimSetSelection(), 1);
}

TEST_F(MulFilesTest, MissingRequiredFileIsNamedAndOptionalOnesAreSimplyAbsent)
{
    std::filesystem::remove(m_folder / "texmaps.mul");
    PrepareDataFileTable();
    std::string missing;
    EXPECT_FALSE(ProbeMulFiles(&missing));
    EXPECT_EQ(missing, "texmaps.mul");
    EXPECT_FALSE(IsMulFilePresent(kMulTexMaps));
    EXPECT_FALSE(IsMulFilePresent(kMulMap2));
    EXPECT_TRUE(IsMulFilePresent(kMulTexIdx));
}

TEST_F(MulFilesTest, RequiredFilesMatchWithoutCase)
{
    std::filesystem::rename(m_folder / "art.mul", m_folder / "ART.MUL");
    PrepareDataFileTable();
    EXPECT_TRUE(ProbeMulFiles(nullptr));
}

// Names found only without case are mapped as the probe found them, optional ones too; every file
// the probe opened is closed again, whether the table went on to map it or the probe was asked
// alone.
TEST_F(MulFilesTest, FilesFoundWithoutCaseAreMappedAndTheProbeLeavesNothingOpen)
{
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
    };
    const auto artSize = static_cast<int64_t>(std::filesystem::file_size(m_folder / "art.mul"));
    std::filesystem::rename(m_folder / "art.mul", m_folder / "ART.MUL");
    m_folder.WriteFile("MapDif1.MUL", std::string(2 * 196, 'x'));
    const auto before = openDescriptors();
    PrepareDataFileTable();
    EXPECT_TRUE(ProbeMulFiles(nullptr));
    EXPECT_TRUE(IsMulFilePresent(kMulMapDif1));
    EXPECT_FALSE(IsMulFilePresent(kMulMapDif2));
    EXPECT_EQ(openDescriptors(), before);
    Open();
    EXPECT_EQ(GetMulFileSize(kMulArt), artSize);
    EXPECT_EQ(GetMulFileSize(kMulMapDif1), 2 * 196);
    ASSERT_NE(GetMulRecord(kMulMapDif1, 1), nullptr);
    EXPECT_EQ(GetMulRecord(kMulMapDif1, 1)[195], 'x');
    EXPECT_EQ(GetMulRecord(kMulMapDif1, 2), nullptr);
    EXPECT_EQ(openDescriptors(), before);
    CloseDataFileTable();
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(MulFilesTest, MissingRequiredFileEndsTheProgramWithTheInstallMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::remove(m_folder / "skills.idx");
    PrepareDataFileTable();
    EXPECT_EXIT(OpenMulFiles(), ExitedNonZero, "Failed to open 'skills.idx' from HD using a maximum install");
}

TEST_F(MulFilesTest, RequiredFileThatCannotBeMappedShowsFileErrorAndReadsAsAbsent)
{
    m_folder.WriteFile("skills.mul", ""); // exists, but an empty file cannot be mapped
    auto& backend = dynamic_cast<platform::HeadlessBackend&>(platform::GetBackend());
    size_t boxes = backend.MessageBoxes().size();
    Open();
    ASSERT_EQ(backend.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(backend.MessageBoxes().back().caption, "File Error");
    EXPECT_NE(backend.MessageBoxes().back().text.find("Failed to create mapping for file"), std::string::npos);
    int32_t length = 0, extra = 0;
    EXPECT_EQ(GetMulEntry(kMulSkillsIdx, kMulSkills, 0, &length, &extra), nullptr);
}

TEST_F(MulFilesTest, PatchedEntriesReadBackAndNeverPointOutsideTheFile)
{
    fixtures::WriteIndexedPair(m_folder / "artidx.mul", m_folder / "art.mul",
                               {{std::string("abcdef"), 1}, {std::string("xy"), 2}, {std::nullopt, 3}, {std::string("q"), 4}});
    Open();
    int32_t length = 0, extra = 0;
    // Shorter: rewritten in place.
    ASSERT_TRUE(PatchMulEntry(kMulArtIdx, kMulArt, 0, 11, "ABC", 3));
    const uint8_t* p = GetMulEntry(kMulArtIdx, kMulArt, 0, &length, &extra);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, length), "ABC");
    EXPECT_EQ(extra, 11);
    EXPECT_EQ(p - GetMulEntry(kMulArtIdx, kMulArt, 1, &length, &extra), -6); // still at offset 1
    // Longer: appended at the end; the neighbour is untouched.
    ASSERT_TRUE(PatchMulEntry(kMulArtIdx, kMulArt, 1, 12, "longer record", 13));
    EXPECT_EQ(Record(kMulArtIdx, kMulArt, 1), "longer record");
    EXPECT_EQ(Record(kMulArtIdx, kMulArt, 3), "q");
    // An absent entry gets a record (appended, never written at offset -1).
    ASSERT_TRUE(PatchMulEntry(kMulArtIdx, kMulArt, 2, 13, "new", 3));
    EXPECT_EQ(Record(kMulArtIdx, kMulArt, 2), "new");
    // Length 0 marks the entry absent.
    ASSERT_TRUE(PatchMulEntry(kMulArtIdx, kMulArt, 3, 14, nullptr, 0));
    EXPECT_EQ(GetMulEntry(kMulArtIdx, kMulArt, 3, &length, &extra), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(extra, 14);
    // Entries outside the index are refused and the pair stays readable.
    EXPECT_FALSE(PatchMulEntry(kMulArtIdx, kMulArt, 4, 0, "x", 1));
    EXPECT_FALSE(PatchMulEntry(kMulArtIdx, kMulArt, -1, 0, "x", 1));
    EXPECT_EQ(Record(kMulArtIdx, kMulArt, 0), "ABC");
}

TEST_F(MulFilesTest, DifferenceListsReplaceBaseBlocksUpToTheServersLimit)
{
    fixtures::WriteFixedRecords(m_folder / "mapdif0.mul", kTerrainBlockSize, 3);
    // Block 5 is listed twice (the later ordinal wins); ordinal 3 names no record of the file.
    fixtures::WriteDiffList(m_folder / "mapdifl0.mul", {5, 9, 5, 77});
    fixtures::WriteIndexedPair(m_folder / "stadifi0.mul", m_folder / "stadif0.mul", {{std::string("s"), 0}, {std::string("t"), 0}});
    fixtures::WriteDiffList(m_folder / "stadifl0.mul", {40, 41, 42});
    Open();

    SetDiffListLimits(0, 100, 100);
    LoadDiffLists();
    EXPECT_EQ(FindMapDiff(5, 0), 2);
    EXPECT_EQ(FindMapDiff(9, 0), 1);
    EXPECT_EQ(FindMapDiff(6, 0), -1);
    EXPECT_EQ(FindMapDiff(77, 0), -1); // past the end of "mapdif0.mul"
    EXPECT_EQ(FindMapDiff(5, 1), -1);
    const uint8_t* replacement = GetMulRecord(kMulMapDif0, FindMapDiff(5, 0));
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement[0], 2);                 // record 2 of the difference file
    EXPECT_EQ(GetMulRecord(kMulMap0, 5)[0], 0);   // where the base block holds zeros
    EXPECT_EQ(FindStaticsDiff(41, 0), 1);
    EXPECT_EQ(FindStaticsDiff(42, 0), -1); // the statics difference index has 2 entries

    // Block 5 was the last one asked: the reloaded list answers, not the answer from before.
    SetDiffListLimits(0, 2, 0);
    LoadDiffLists();
    EXPECT_EQ(FindMapDiff(5, 0), 0); // the second listing of block 5 is past the limit
    EXPECT_EQ(FindMapDiff(9, 0), 1);
    EXPECT_EQ(FindStaticsDiff(40, 0), -1);
}

// A list longer than one read is taken whole up to the limit; the bytes of an unfinished last
// entry are not one.
TEST_F(MulFilesTest, ALongDifferenceListIsReadAcrossReadsUpToItsLimit)
{
    constexpr uint32_t kEntries = 3000;
    fixtures::WriteFixedRecords(m_folder / "mapdif0.mul", kTerrainBlockSize, kEntries);
    std::vector<uint32_t> blocks;
    for (uint32_t i = 0; i < kEntries; ++i)
        blocks.push_back(100000 + i);
    fixtures::WriteDiffList(m_folder / "mapdifl0.mul", blocks);
    {
        FILE* list = std::fopen((m_folder / "mapdifl0.mul").c_str(), "ab");
        ASSERT_NE(list, nullptr);
        std::fputs("\x07\x07", list); // half an entry
        std::fclose(list);
    }
    Open();
    for (uint32_t limit : {kEntries + 1, 2500u}) {
        SCOPED_TRACE(limit);
        SetDiffListLimits(0, limit, 0);
        LoadDiffLists();
        EXPECT_EQ(FindMapDiff(100000, 0), 0);
        EXPECT_EQ(FindMapDiff(100000 + 1023, 0), 1023); // either side of a 4096-byte read
        EXPECT_EQ(FindMapDiff(100000 + 1024, 0), 1024);
        EXPECT_EQ(FindMapDiff(100000 + 2499, 0), 2499);
        EXPECT_EQ(FindMapDiff(100000 + 2500, 0), limit > 2500 ? 2500 : -1);
        EXPECT_EQ(FindMapDiff(100000 + kEntries - 1, 0), limit > kEntries ? static_cast<int32_t>(kEntries - 1) : -1);
        EXPECT_EQ(FindMapDiff(0x0707, 0), -1);
    }
    SetDiffListLimits(0, 0, 0);
    LoadDiffLists();
}

// A file written anew under the open table is read as it is now once its row is opened again:
// longer or shorter, found without case, or gone; the other rows keep their views.
TEST_F(MulFilesTest, AReopenedRowFollowsItsFileAsWrittenAnew)
{
    fixtures::WriteFixedRecords(m_folder / "mapdif0.mul", kTerrainBlockSize, 1);
    Open();
    const uint8_t* map = GetMulRecord(kMulMap0, 0);
    EXPECT_EQ(GetMulFileSize(kMulMapDif0), kTerrainBlockSize);
    EXPECT_FALSE(ReopenMulFile(kMulMapDif1)); // never written

    fixtures::WriteFixedRecords(m_folder / "mapdif0.mul", kTerrainBlockSize, 3);
    EXPECT_TRUE(ReopenMulFile(kMulMapDif0));
    EXPECT_EQ(GetMulFileSize(kMulMapDif0), 3 * kTerrainBlockSize);
    ASSERT_NE(GetMulRecord(kMulMapDif0, 2), nullptr);
    EXPECT_EQ(GetMulRecord(kMulMapDif0, 2)[0], 2);
    EXPECT_EQ(GetMulRecord(kMulMap0, 0), map);

    std::filesystem::remove(m_folder / "mapdif0.mul");
    fixtures::WriteFixedRecords(m_folder / "MAPDIF0.MUL", kTerrainBlockSize, 2);
    EXPECT_TRUE(ReopenMulFile(kMulMapDif0));
    EXPECT_EQ(GetMulFileSize(kMulMapDif0), 2 * kTerrainBlockSize);
    EXPECT_EQ(GetMulRecord(kMulMapDif0, 2), nullptr);

    // Past a megabyte the file is mapped rather than read, and reads the same.
    constexpr int32_t kLarge = (1 << 20) / kTerrainBlockSize + 2;
    fixtures::WriteFixedRecords(m_folder / "MAPDIF0.MUL", kTerrainBlockSize, kLarge);
    EXPECT_TRUE(ReopenMulFile(kMulMapDif0));
    EXPECT_EQ(GetMulFileSize(kMulMapDif0), int64_t{kLarge} * kTerrainBlockSize);
    ASSERT_NE(GetMulRecord(kMulMapDif0, kLarge - 1), nullptr);
    EXPECT_EQ(GetMulRecord(kMulMapDif0, kLarge - 1)[0], static_cast<uint8_t>(kLarge - 1));
    EXPECT_EQ(GetMulRecord(kMulMapDif0, 1)[0], 1);

    std::filesystem::remove(m_folder / "MAPDIF0.MUL");
    EXPECT_FALSE(ReopenMulFile(kMulMapDif0));
    EXPECT_FALSE(IsMulFilePresent(kMulMapDif0));
    EXPECT_EQ(GetMulRecord(kMulMapDif0, 0), nullptr);
    EXPECT_FALSE(ReopenMulFile(-1));
    EXPECT_FALSE(ReopenMulFile(kMulRowCount));

    CloseDataFileTable();
    EXPECT_FALSE(ReopenMulFile(kMulMap0)); // the table is closed
}

TEST_F(MulFilesTest, ClosingTheTableDeletesTheCacheFile)
{
    m_folder.WriteFile("cache0.qv", "old");
    Open();
    CloseDataFileTable();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "cache0.qv"));
}

TEST(MappedFile, MapsWholeFileAndCanBeReopenedAfterClose)
{
    fixtures::TempDir dir;
    dir.WriteFile("f.bin", "abcd");
    MappedFile file((dir / "F.BIN").c_str());
    const uint8_t* view = file.OpenMappedFile(false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(file.Size(), 4);
    EXPECT_EQ(std::memcmp(view, "abcd", 4), 0);
    file.Close();
    EXPECT_EQ(file.View(), nullptr);
    EXPECT_EQ(file.Size(), 0);
    EXPECT_NE(file.OpenMappedFile(false), nullptr);
    MappedFile missing((dir / "none.bin").c_str());
    EXPECT_EQ(missing.OpenMappedFile(false), nullptr);
}

} // namespace
