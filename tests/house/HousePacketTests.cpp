// The design packets (0xD8 in its four formats, 0xBF 0x1D), the placement preview and the floor
// marker's look.
#include "house/HouseTestSupport.h"

#include "fixtures/GraphicsWriters.h"
#include "graphics/ArtImages.h"
#include "graphics/BackBuffer.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "house/HouseCustomization.h"
#include "house/HousePackets.h"
#include "net/PacketIds.h"
#include "world/HouseDesignState.h"
#include "world/Tiledata.h"
#include "world/View.h"

#include <zlib.h>

namespace {

using namespace housetest;
using peer::Bytes;

Bytes Records5(const std::vector<std::array<int32_t, 4>>& records)
{
    Bytes out;
    for (const auto& r : records)
        out.insert(out.end(), {static_cast<uint8_t>(r[0] >> 8), static_cast<uint8_t>(r[0]), static_cast<uint8_t>(r[1]),
                               static_cast<uint8_t>(r[2]), static_cast<uint8_t>(r[3])});
    return out;
}

// Format 1's data: both sizes, then the records deflated.
Bytes Format1Data(const Bytes& raw)
{
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(length);
    compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(length);
    Bytes block = {0, static_cast<uint8_t>(raw.size()), 0, static_cast<uint8_t>(length)};
    block.insert(block.end(), packed.begin(), packed.end());
    return block;
}

std::vector<MultiComponent> Decode(const Bytes& wire, HouseBounds bounds = {-3, -3, 4, 4})
{
    DecodedHouseDesign design;
    EXPECT_TRUE(DecodeHouseDesign(wire, bounds, design));
    return design.components;
}

const MultiComponent kFirst{1, 0, 0, 0, 0};

TEST(HouseDesignPacket, EachFormatDecodesToComponentsAfterTheFirstRecord)
{
    const Bytes raw = Records5({{100, 1, 2, 7}, {12788, 0xFE, 0xFD, 27}});
    EXPECT_EQ(Decode(peer::HouseDesignPacket(0, false, kHouseSerial, 1, 2, raw)),
              (std::vector<MultiComponent>{kFirst, {100, 0, 1, 2, 7}, {12788, 0, -2, -3, 27}}));

    EXPECT_EQ(Decode(peer::HouseDesignPacket(1, false, kHouseSerial, 1, 2, Format1Data(raw))).size(), 3u);

    EXPECT_EQ(Decode(peer::HouseDesignPacket(2, false, kHouseSerial, 1, 5, {})), (std::vector<MultiComponent>{kFirst}));

    // Format 3: a floor grid (level 1 moves it in by one), records with their level's z, records
    // with their own z.
    Bytes grid = {0, 0, 0x04, 0x96, 0, 0, 0x04, 0x97}; // cells (-2, -2) empty, (-2, -1), (-2, 0) empty, (-2, 1)
    const Bytes planes[] = {peer::DesignPlane(2, 1, grid), peer::DesignPlane(1, 2, {0x31, 0xF4, 3, 3}),
                            peer::DesignPlane(0, 0, Records5({{100, 4, 4, 0}}))};
    Bytes data = {3};
    for (const Bytes& p : planes)
        data.insert(data.end(), p.begin(), p.end());
    EXPECT_EQ(Decode(peer::HouseDesignPacket(3, false, kHouseSerial, 1, 4, data)),
              (std::vector<MultiComponent>{kFirst, {1174, 0, -2, -1, 7}, {1175, 0, -2, 1, 7}, {12788, 0, 3, 3, 27},
                                           {100, 0, 4, 4, 0}}));
    // A count smaller than what the planes hold keeps count + 1 components.
    EXPECT_EQ(Decode(peer::HouseDesignPacket(3, false, kHouseSerial, 1, 2, data)).size(), 3u);
    DecodedHouseDesign unknown;
    EXPECT_FALSE(DecodeHouseDesign(peer::HouseDesignPacket(4, false, kHouseSerial, 1, 0, {}), {}, unknown));
}

TEST(HouseDesignPacket, PlanesCutShortOrNotInflatingAreDropped)
{
    EXPECT_EQ(DesignLevelZ(2), 27);
    // The header 12 34 56 78: mode 1, level 2, 0x734 bytes inflated from 0x856 compressed; the
    // packet holds far fewer, so the plane and those after it are dropped.
    Bytes data = {2, 0x12, 0x34, 0x56, 0x78, 1, 2, 3};
    EXPECT_EQ(Decode(peer::HouseDesignPacket(3, false, kHouseSerial, 1, 9, data)), (std::vector<MultiComponent>{kFirst}));
    // A plane of bytes that are no zlib stream goes; the next plane still reads.
    Bytes good = peer::DesignPlane(1, 1, {0x00, 0x64, 1, 1});
    Bytes broken = {0x11, 4, 4, 0, 0xDE, 0xAD, 0xBE, 0xEF};
    Bytes both = {2};
    both.insert(both.end(), broken.begin(), broken.end());
    both.insert(both.end(), good.begin(), good.end());
    EXPECT_EQ(Decode(peer::HouseDesignPacket(3, false, kHouseSerial, 1, 9, both)),
              (std::vector<MultiComponent>{kFirst, {100, 0, 1, 1, 7}}));
    // A data length past the packet's end reads what is there.
    Bytes wire = peer::HouseDesignPacket(0, false, kHouseSerial, 1, 1, Records5({{100, 1, 1, 7}}));
    wire[18] = 0xFF;
    EXPECT_EQ(Decode(wire).size(), 2u);
    // A count past the records the data holds adds no empty pieces, in either record format.
    EXPECT_EQ(Decode(peer::HouseDesignPacket(0, false, kHouseSerial, 1, 0xFFFF, Records5({{100, 1, 1, 7}}))),
              (std::vector<MultiComponent>{kFirst, {100, 0, 1, 1, 7}}));
    EXPECT_EQ(Decode(peer::HouseDesignPacket(1, false, kHouseSerial, 1, 0xFFFF, Format1Data(Records5({{100, 1, 1, 7}})))),
              (std::vector<MultiComponent>{kFirst, {100, 0, 1, 1, 7}}));
}

class HousePacketTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        RegisterNetPacketHandlers();
        RegisterHousePacketHandlers();
    }
};

TEST_F(HousePacketTest, ADesignReplacesTheHousesComponentsAndAnswersWhenAsked)
{
    StandAt(kHouseX, kHouseY, 27);
    TheHouseDesigner().BeginHouseDesign(kHouseSerial);
    const int32_t markers = TheHouseDesigner().MarkerCount();
    uint16_t count = 0;
    Dispatch(peer::DemoFoundationDesignPacket(kHouseSerial, 7, &count));
    EXPECT_EQ(m_house->m_multiComponents->Count(), count + 1);
    ASSERT_NE(MultiCache::Find(kHouseSerial), nullptr);
    EXPECT_EQ(MultiCache::Find(kHouseSerial)->revision, 7);
    EXPECT_EQ(TheHouseDesigner().ComponentCount(), count);
    EXPECT_EQ(TheHouseDesigner().MarkerCount(), markers - 9) << "the landing's nine tiles cover nine markers";
    EXPECT_EQ(SentCommands(), (std::vector<int32_t>{15}));
    EXPECT_EQ(Sent(PacketId::EncodedCommand)[0].size(), 10u);

    // The same revision comes from the cache; another one is asked for (0xBF 0x1E).
    Dispatch(peer::HouseDesignRevisionPacket(kHouseSerial, 7));
    EXPECT_TRUE(Sent(PacketId::GeneralInfo).empty());
    Dispatch(peer::HouseDesignRevisionPacket(kHouseSerial, 8));
    ASSERT_EQ(Sent(PacketId::GeneralInfo).size(), 1u);
    const std::vector<uint8_t> request = Sent(PacketId::GeneralInfo)[0];
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 3, request.end()), (std::vector<uint8_t>{0, 0x1E, 0x40, 0, 0x07, 0}));
    EXPECT_EQ(MultiCache::Find(kHouseSerial), nullptr);
    // A design for a house the world does not hold is dropped.
    Dispatch(peer::HouseDesignPacket(2, true, 0x40000999, 1, 0, {}));
    EXPECT_EQ(SentCommands().size(), 1u);
}

TEST_F(HousePacketTest, ThePreviewLoadsMultisAndObjectListsAndPlacesGhostsPerFrame)
{
    // Id 99 has no entry.
    EXPECT_FALSE(MultiPreview::LoadMulti(99, 0, 0, 0));
    EXPECT_FALSE(MultiPreview::IsPending());
    ASSERT_TRUE(MultiPreview::LoadMulti(kThreePieceMulti, 0, 0, 0));
    EXPECT_EQ(MultiPreview::PieceCount(), 3) << "36 bytes";
    ASSERT_TRUE(MultiPreview::LoadMulti(fixtures::kDemoStairBlockMulti, 0, 0, 0));
    const int32_t pieces = MultiPreview::PieceCount();
    EXPECT_EQ(pieces, 10) << "the block's records, the entry length / 12";
    EXPECT_FALSE(MultiPreview::LoadMulti(99, 0, 0, 0));
    EXPECT_EQ(MultiPreview::PieceCount(), pieces) << "a missing id keeps the list";
    EXPECT_EQ(MultiPreview::SourceName(), "multi");

    const int32_t values[] = {100, 0, 5, 5, 0, 101, 0, 6, 5, 0, 12788, 33, 5, 6, 2};
    MultiPreview::LoadObjectList(3, values, 5, 5, 0);
    EXPECT_EQ(std::make_pair(MultiPreview::PieceCount(), MultiPreview::SourceName()), std::make_pair(3, std::string("objlist")));
    EXPECT_TRUE(MultiPreview::Cancel());
    EXPECT_FALSE(MultiPreview::Cancel()) << "the second finds no list";
    MultiPreview::SetHue(38); // no list: nothing

    // Outside the designer the ghosts stand on the top surface, raised by their own offsets.
    MultiPreview::LoadObjectList(3, values, 5, 5, 0);
    StaticObject* under = AllocStaticObject(fixtures::kHouseFloor);
    under->PlaceAt(PackXY(kHouseX + 30, kHouseY + 30), 10);
    MultiPreview::Place(kHouseX + 30, kHouseY + 30);
    ASSERT_EQ(MultiPreview::GhostCount(), 3);
    std::vector<int32_t> zs;
    for (MultiPreviewStatic* g = PreviewList; g; g = g->m_previewNext)
        zs.push_back(g->m_z);
    EXPECT_EQ(zs, (std::vector<int32_t>{12, 10, 10}));
    RepaintDirtyRects();
    EXPECT_EQ(MultiPreview::GhostCount(), 0) << "no ghost outlives a frame";

    // Designer tool 4: a point inside the house takes floor 0's base, outside the player's floor.
    StandAt(kHouseX, kHouseY, 27);
    TheHouseDesigner().BeginHouseDesign(kHouseSerial);
    TheHouseDesigner().SetDesignTool(4);
    MultiPreview::LoadObjectList(1, values, 5, 5, 0);
    MultiPreview::Place(kHouseX + 1, kHouseY + 1);
    EXPECT_EQ(PreviewList->m_z, 0);
    MultiPreview::Place(kHouseX + 20, kHouseY);
    EXPECT_EQ(PreviewList->m_z, 27);
    EXPECT_EQ(MultiPreview::GhostCount(), 1) << "a new placement takes the old ghosts away";
    MultiPreview::RemovePieces();
}

class MarkerDrawTest : public HouseTest {};

TEST_F(MarkerDrawTest, AMarkerDrawsBlendedInItsHueAndLeavesTheTiledataAsItWas)
{
    std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(80, 0x001F, "floor two")});
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
    const uint32_t flags = GetItemTiledata(HouseDesignMarker::kArt).flags;
    SetMapPosition(kHouseX + 40, kHouseY + 40, 0, 0);
    RepaintDirtyRects();
    auto pixelOf = [](const StaticObject* o) {
        int32_t x = (o->m_screenRect.left + o->m_screenRect.right) / 2 - ViewOffset.x;
        int32_t y = (o->m_screenRect.top + o->m_screenRect.bottom) / 2 - ViewOffset.y;
        return std::make_pair(x, y);
    };
    for (uint16_t hue : {uint16_t{0}, uint16_t{81}}) {
        SCOPED_TRACE(hue);
        ClearViewBackdrop();
        RepaintDirtyRects();
        auto* marker = new HouseDesignMarker(kHouseX + 40, kHouseY + 40, 0, hue);
        auto [x, y] = pixelOf(marker);
        const uint16_t below = BackBuffer.pixels[y * BackBuffer.width + x];
        RepaintDirtyRects();
        const uint16_t art = GetArtPixel(GetArtImage(0x4000 + HouseDesignMarker::kArt), 22, 22);
        uint16_t expected = below;
        CurrentHue = 80;
        if (hue == 0)
            SpanBlendHalfOpaque(&expected, &art, 1);
        else
            SpanHueBlend75Opaque(&expected, &art, 1);
        EXPECT_EQ(BackBuffer.pixels[y * BackBuffer.width + x], expected);
        EXPECT_NE(expected, art);
        EXPECT_EQ(GetItemTiledata(HouseDesignMarker::kArt).flags, flags);
        marker->Release();
    }
    LoadHuesFromBytes({});
}

} // namespace
