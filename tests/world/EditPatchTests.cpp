// The edit server's data patches on a private, writable copy of the data: multi layouts read back
// by the placement preview, tiledata groups into the land or the item table, art removed, a skill
// entry read back; nothing changes without the "EditServer" address or in a read-only folder; no
// packet of the family, cut at any length, reads past itself.
#include "world/TerrainTestSupport.h"

#include "core/MulFiles.h"
#include "fixtures/EditPacketWriters.h"
#include "fixtures/MacroWriters.h"
#include "net/Dispatcher.h"
#include "net/Socket.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/Tiledata.h"
#include "world/WorldPackets.h"

#include <fstream>
#include <sstream>
#include <tuple>

namespace {

using fixtures::PacketBytes;

// Reads the file in binary mode, so no line-end conversion can hide or invent a difference. A file
// that cannot be opened gives an empty string, not an error.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditPatchTest : public fixtures::TerrainTest {
protected:
    // Writes what the tests patch: multi 3 with a single piece, and skills 0 and 1, so that a
    // patch to either has an existing entry to replace.
    void WriteTerrain() override
    {
        fixtures::WriteMultis(m_folder.Path(), {{3, {{0x80, 0, 0, 0, 1}}}});
        fixtures::WriteSkills(m_folder.Path(), {{0, "Alchemy"}, {1, "Anatomy"}});
    }
    void SetUp() override
    {
        fixtures::TerrainTest::SetUp();
        MultiPreview::Init();
        // Each test starts with patching allowed; a test of the refusal has to switch the mode off
        // itself. TearDown undoes these steps in reverse, so the mode does not leak into the next
        // test.
        SetEditServerMode(true);
    }
    void TearDown() override
    {
        SetEditServerMode(false);
        MultiPreview::Release();
        fixtures::TerrainTest::TearDown();
    }
    // Joins the index and data files in a fixed order, so one comparison of two snapshots covers a
    // change to an index entry as well as to the data it points at.
    std::string Snapshot() const
    {
        std::string all;
        for (const char* name : {"multi.mul", "multi.idx", "art.mul", "artidx.mul", "skills.mul", "skills.idx", "tiledata.mul"})
            all += FileBytes(File(name));
        return all;
    }
    // Builds a tiledata group that is all zero except for the flags of its first record. Flags of
    // 0xC0 become the bytes 00 00 00 C0 at offsets 4 to 7, by shifts of 24, 16, 8 and 0.
    static std::vector<uint8_t> Group(uint32_t flags)
    {
        std::vector<uint8_t> g(1284, 0);
        // The first record's flags, big-endian, after the 4-byte header.
        for (int i = 0; i < 4; ++i)
            g[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(flags >> (24 - 8 * i));
        return g;
    }
};

TEST_F(EditPatchTest, APatchedMultiIsWhatThePreviewLoadsNext)
{
    // The preview holds the one-piece layout before the patch, so the later count of 3 shows that
    // the second load did not reuse it.
    ASSERT_TRUE(MultiPreview::LoadMulti(3, 0, 0, 0));
    EXPECT_EQ(MultiPreview::PieceCount(), 1);
    HandleMultiPatch(fixtures::MultiPatchPacket(3, 0, {{0x80, 0, 0, 0, 1}, {0x80, 1, -1, 0, 1}, {0x4A9, 2, 0, 5, 1}}));
    ASSERT_TRUE(MultiPreview::LoadMulti(3, 0, 0, 0));
    EXPECT_EQ(MultiPreview::PieceCount(), 3);
    std::vector<MultiRecord> records;
    ASSERT_TRUE(GetMultiData(3, records));
    // A negative dy and distinct values in the other fields show that signs survive and that no
    // two fields are exchanged.
    EXPECT_EQ(std::make_tuple(records[1].dx, records[1].dy, records[2].graphic, records[2].dz),
              std::make_tuple(int16_t{1}, int16_t{-1}, uint16_t{0x4A9}, int16_t{5}));
}

TEST_F(EditPatchTest, TiledataGroupsGoToTheLandOrTheItemTableAndAGroupPast1023IsRefused)
{
    // Groups hold 32 records each: 511 is the last land group and starts at land tile 511 * 32 =
    // 16352, while 512 is the first item group and starts at item 0.
    HandleTiledataPatch(fixtures::TiledataPatchPacket(511, Group(0xC0)));
    EXPECT_EQ(GetLandTiledata(511 * 32).flags, 0xC0u);
    HandleTiledataPatch(fixtures::TiledataPatchPacket(512, Group(0x50)));
    EXPECT_EQ(GetItemTiledata(0).flags, 0x50u);
    // Taken after the two accepted patches, so the comparison below covers just the refused ones.
    const std::string before = FileBytes(File("tiledata.mul"));
    HandleTiledataPatch(fixtures::TiledataPatchPacket(1024, Group(0x1)));
    // Group 513 is a valid item group, starting at item (513 - 512) * 32 = 32. Its missing last
    // byte is thus the one reason to drop it.
    PacketBytes cut = fixtures::TiledataPatchPacket(513, Group(0x1));
    cut.resize(cut.size() - 1);
    HandleTiledataPatch(cut);
    EXPECT_EQ(FileBytes(File("tiledata.mul")), before);
    EXPECT_EQ(GetItemTiledata(32).flags, 0u) << "a group one byte short is dropped";
}

TEST_F(EditPatchTest, ArtMinusOneRemovesTheEntryAndASkillEntryReadsBack)
{
    int32_t length = 0;
    // Item art is indexed after the land art, at 0x4000 plus the graphic.
    const int32_t art = 0x4000 + fixtures::kSceneWall;
    // The entry has to exist first, or the null result after the patch would prove nothing.
    ASSERT_NE(GetMulEntry(kMulArtIdx, kMulArt, art, &length, nullptr), nullptr);
    // 0xFFFFFFFF is -1 as a signed 32-bit value; it comes with no picture data and marks the entry
    // as removed.
    HandleArtPatch(fixtures::ArtPatchPacket(art, 0, 0xFFFFFFFF, {}));
    length = 0;
    EXPECT_EQ(GetMulEntry(kMulArtIdx, kMulArt, art, &length, nullptr), nullptr);

    HandleSkillPatch(fixtures::SkillPatchPacket(1, 7, {1, 'B', 'u', 'i', 'l', 'd', 0}));
    int32_t extra = 0;
    const uint8_t* entry = GetMulEntry(kMulSkillsIdx, kMulSkills, 1, &length, &extra);
    ASSERT_NE(entry, nullptr);
    // The entry is one leading byte, the name and a closing zero, 7 bytes here. Skipping the first
    // and taking length - 2 = 5 characters leaves "Build".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry) + 1, static_cast<size_t>(length) - 2), "Build");
    EXPECT_EQ(extra, 7);
}

TEST_F(EditPatchTest, NothingChangesWithoutTheAddressOrInAReadOnlyFolderAndCutPacketsAreSafe)
{
    const std::string before = Snapshot();
    // One patch for each kind of data in the snapshot, each aimed at a valid entry with a new
    // value, so that applying it would show.
    const std::vector<PacketBytes> patches = {fixtures::MultiPatchPacket(3, 0, {{0x80, 4, 4, 0, 1}}),
                                              fixtures::ArtPatchPacket(0x4000 + fixtures::kSceneWall, 0, 0xFFFFFFFF, {}),
                                              fixtures::SkillPatchPacket(0, 0, {1, 'X', 0}),
                                              fixtures::TiledataPatchPacket(600, Group(0x40))};
    // Finds the handler by the packet's first byte, as for received packets, so the handlers must
    // be registered before this is called.
    auto dispatchAll = [&] {
        for (const PacketBytes& p : patches)
            GetPacketHandler(p[0])(p);
    };
    RegisterWorldPacketHandlers();
    SetEditServerMode(false);
    dispatchAll();
    EXPECT_EQ(Snapshot(), before);

    // With the mode on again, only the file permissions are left to keep the files unchanged.
    SetEditServerMode(true);
    for (const char* name : {"multi.mul", "multi.idx", "art.mul", "artidx.mul", "skills.mul", "skills.idx", "tiledata.mul"})
        std::filesystem::permissions(File(name), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    dispatchAll();
    EXPECT_EQ(Snapshot(), before);
    // Group 600 is item group 88, whose first record is item 88 * 32 = 2816.
    EXPECT_EQ(GetItemTiledata((600 - 512) * 32).flags, 0x40u) << "tiledata still changes in memory";
    for (const char* name : {"multi.mul", "multi.idx", "art.mul", "artidx.mul", "skills.mul", "skills.idx", "tiledata.mul"})
        std::filesystem::permissions(File(name), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Every id of the family at every length up to its own: nothing read outside (the sanitized
    // build checks).
    for (uint8_t id : fixtures::kEditFamilyIds) {
        PacketBytes full = fixtures::EditFamilyPacket(id, 40);
        for (size_t length = 1; length <= full.size(); ++length) {
            // The cut packet is a buffer of its own, so a read past its end leaves the allocation.
            // A shortened view of the full packet would hide such a read.
            std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            GetPacketHandler(id)(cut);
        }
    }
}

} // namespace
