/*
 * Checks art record lookup, pixel reads, patching with its notifications, and the animation info
 * table. The art tests write their records to a client folder and open them through Open before
 * any lookup; the animation test writes its file directly and loads it. Records are compared by
 * their bytes, and message boxes are counted relative to the headless backend's running list.
 */
#include "graphics/ArtImages.h"

#include "core/MulFiles.h"
#include "fixtures/ArtWriters.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/GraphicsWriters.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using fixtures::ArtRun;

class ArtImagesTest : public testing::Test {
protected:
    // Writes first, then opens. The opened files are held until TearDown, which drops them while
    // m_folder still exists.
    void Open(const std::map<int32_t, std::vector<uint8_t>>& art)
    {
        fixtures::WriteArt(m_folder.Path(), art);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    }
    void TearDown() override { m_files.reset(); }

    std::vector<uint8_t> Bytes(const ArtRecord& art) { return {art.bytes, art.bytes + art.size}; }

    fixtures::ClientFolder m_folder;
    std::unique_ptr<fixtures::OpenedDataFiles> m_files;
};

uint16_t Green(int32_t, int32_t) { return 0x03E0; }
uint16_t Blue(int32_t, int32_t) { return 0x001F; }

TEST_F(ArtImagesTest, LookupsAndLandFallback)
{
    // Row 0: two pixels at x 1..2, a gap, one pixel at x 5.
    std::vector<uint8_t> item = fixtures::MakeArtRecord(7, 1, {{{1, {0x0111, 0x0222}}, {2, {0x0333}}}});
    // Number 3 is left out so that the land lookup falls back to tile 0, while the plain lookup of
    // absent number 1 gives null bytes.
    Open({{0, fixtures::MakeLandTile(Green)}, {5, fixtures::MakeLandTile(Blue)}, {0x4000 + 9, item}});

    EXPECT_EQ(GetArtImage(1).bytes, nullptr);
    EXPECT_EQ(Bytes(GetArtImage(0x4009)), item);
    EXPECT_EQ(GetArtImage(5).size, 2048u);
    EXPECT_EQ(Bytes(GetLandArtOrDefault(5)), fixtures::MakeLandTile(Blue));
    EXPECT_EQ(Bytes(GetLandArtOrDefault(0x8005)), fixtures::MakeLandTile(Blue)); // the top bit is not part of the id
    EXPECT_EQ(Bytes(GetLandArtOrDefault(3)), fixtures::MakeLandTile(Green));

    ArtRecord art = GetArtImage(0x4009);
    // A run's first number is the gap since the previous run's end: 1 puts two pixels at x 1 and
    // 2, then 2 skips x 3 and 4 and lands on x 5. Gaps, x 7 past the width and y 1 past the height
    // all read 0.
    struct Case {
        int32_t x, y;
        uint16_t colour;
    } cases[] = {{0, 0, 0}, {1, 0, 0x0111}, {2, 0, 0x0222}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0x0333}, {6, 0, 0}, {7, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetArtPixel(art, c.x, c.y), c.colour) << c.x;
    EXPECT_EQ(GetArtPixel(ArtRecord{}, 1, 0), 0);
}

// Hears the patched art numbers (the scene's refresh in the client).
struct PatchLog final : ArtPatchObserver {
    void OnArtPatched(int32_t artNumber) override { numbers.push_back(artNumber); }
    std::vector<int32_t> numbers;
};

TEST_F(ArtImagesTest, PatchWritesOnlyWholeRecordsAndAnnouncesThem)
{
    Open({{0, fixtures::MakeLandTile(Green)}, {0x4001, fixtures::MakeArtRecord(1, 1, {{{0, {0x0111}}}})}});
    PatchLog log;
    AddArtPatchObserver(&log);
    AddArtPatchObserver(&log); // once only
    std::vector<uint8_t> replacement = fixtures::MakeArtRecord(2, 1, {{{0, {0x0444, 0x0555}}}});

    // Shorter than the record it describes: refused, the old record stays.
    EXPECT_EQ(PatchArtTile(replacement.data(), 0x4001, static_cast<int32_t>(replacement.size()) - 1, 0), 0);
    EXPECT_EQ(GetArtPixel(GetArtImage(0x4001), 0, 0), 0x0111);
    std::vector<uint8_t> land = fixtures::MakeLandTile(Blue);
    EXPECT_EQ(PatchArtTile(land.data(), 0, 100, 0), 0);
    EXPECT_EQ(PatchArtTile(land.data(), 0x10000, 2048, 0), 0);

    EXPECT_NE(PatchArtTile(replacement.data(), 0x4001, static_cast<int32_t>(replacement.size()), 0), 0);
    EXPECT_EQ(Bytes(GetArtImage(0x4001)), replacement);
    EXPECT_NE(PatchArtTile(land.data(), 0, 2048, 0), 0);
    EXPECT_EQ(Bytes(GetArtImage(0)), land);
    // A null pointer with size -1 deletes the record, and this is announced like any other write.
    EXPECT_NE(PatchArtTile(nullptr, 0x4001, -1, 0), 0);
    EXPECT_EQ(GetArtImage(0x4001).bytes, nullptr);
    // Only what was written is announced, each once, in order.
    EXPECT_EQ(log.numbers, (std::vector<int32_t>{0x4001, 0, 0x4001}));
    // One removal is enough although the log was added twice; the next patch succeeds unheard.
    RemoveArtPatchObserver(&log);
    EXPECT_NE(PatchArtTile(land.data(), 0, 2048, 0), 0);
    EXPECT_EQ(log.numbers.size(), 3u);
}

TEST_F(ArtImagesTest, AnimInfoDefaultsBadRecordsWithOneBox)
{
    auto& backend = dynamic_cast<platform::HeadlessBackend&>(platform::GetBackend());
    // Two bytes per body, at 2n and 2n + 1, for bodies 0 to 999. A zero in either byte rejects the
    // record: body 0 becomes (4, 2), losing its 3 as well. Bodies 0 and 5 are both bad, yet only
    // one box appears.
    std::string bytes(2000, '\x03');
    bytes[0] = 0; // body 0: (0, 3)
    bytes[11] = 0; // body 5: (3, 0)
    bytes[20] = '\x7F';
    bytes[21] = '\xFE'; // body 10: signed bytes
    m_folder.WriteFile("animinfo.mul", bytes);
    size_t boxes = backend.MessageBoxes().size();
    LoadAnimInfo();
    ASSERT_EQ(backend.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(backend.MessageBoxes().back().caption, "File Error");
    EXPECT_EQ(backend.MessageBoxes().back().icon, platform::MessageBoxIcon::Warning);
    EXPECT_EQ(GetAnimInfo(0).first, 4);
    EXPECT_EQ(GetAnimInfo(0).second, 2);
    EXPECT_EQ(GetAnimInfo(5).first, 4);
    EXPECT_EQ(GetAnimInfo(1).first, 3);
    EXPECT_EQ(GetAnimInfo(10).first, 127);
    EXPECT_EQ(GetAnimInfo(10).second, -2);
    EXPECT_EQ(GetAnimInfo(1000).first, 4);

    // Missing file: defaults, no box.
    std::filesystem::remove(m_folder / "animinfo.mul");
    m_folder.Restart();
    boxes = backend.MessageBoxes().size();
    LoadAnimInfo();
    EXPECT_EQ(backend.MessageBoxes().size(), boxes);
    // This was 3 after the first load, so loading without a file resets the table instead of
    // keeping old values.
    EXPECT_EQ(GetAnimInfo(1).first, 4);

    SelectAnimSet(2);
    EXPECT_EQ(GetAnimSetSelection(), 2);
    // The selection outlives the test, so it is put back.
    SelectAnimSet(0);
}

} // namespace
