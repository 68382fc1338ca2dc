// The quest arrow: the direction art from the player toward the target, the warning flash on
// every eleventh update, its place kept inside the game area, showing and hiding through the
// quest-arrow packet, and the clicks it reports (0xBF 7).
#include "fixtures/SentPackets.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/PointerGump.h"
#include "graphics/BackBuffer.h"
#include "graphics/Hues.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/RadarArt.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/MapGump.h"
#include "ui/UiFixture.h"
#include "world/Mobile.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kArrowGrey = 0x4210;

// Each direction art is 8 x 8 of one colour: 0x0100 + d for art 4500 + d; art 4500 is grey (so
// the warning hue shows).
template <int Art>
uint16_t ArrowPixel(int32_t, int32_t)
{
    return Art == 0 ? kArrowGrey : static_cast<uint16_t>(0x0100 + Art);
}

class PointerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(34, 0x7C00, "Warning")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        WorldModelStartup();
        ClearCellGrid();
        ViewOffset = {}; // where the arrow lands follows the view, which a world entered before may have moved
        m_player = CreatePlayerObject(0x00000ABC);
        m_player->m_x = 100;
        m_player->m_y = 100;
        SetSentPacketSink(&m_recorder);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        WorldModelShutdown();
        ClearCellGrid();
        GameAreaPositionX = GameAreaPositionY = 0;
        UiTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{4500, fixtures::MakeGumpFrom(8, 8, ArrowPixel<0>)}, {4501, fixtures::MakeGumpFrom(8, 8, ArrowPixel<1>)},
                {4502, fixtures::MakeGumpFrom(8, 8, ArrowPixel<2>)}, {4503, fixtures::MakeGumpFrom(8, 8, ArrowPixel<3>)},
                {4504, fixtures::MakeGumpFrom(8, 8, ArrowPixel<4>)}, {4505, fixtures::MakeGumpFrom(8, 8, ArrowPixel<5>)},
                {4506, fixtures::MakeGumpFrom(8, 8, ArrowPixel<6>)}, {4507, fixtures::MakeGumpFrom(8, 8, ArrowPixel<7>)}};
    }
    static Bytes Quest(uint8_t active, uint16_t x, uint16_t y)
    {
        return {0xBA, active, static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8),
                static_cast<uint8_t>(y)};
    }
    PlayerMobile* m_player = nullptr;
    std::vector<Bytes> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

TEST_F(PointerTest, TheArtFollowsTheDirectionTowardTheTarget)
{
    struct Case {
        int32_t angle, art;
    };
    for (Case c : {Case{0, 4501}, Case{31, 4501}, Case{32, 4502}, Case{64, 4503}, Case{128, 4505}, Case{192, 4507},
                   Case{223, 4507}, Case{224, 4500}, Case{255, 4500}})
        EXPECT_EQ(PointerArtForAngle(4500, c.angle), c.art) << c.angle;

    HandleQuestPointer(Quest(1, 105, 100));
    PointerGump* arrow = GetPointerGump();
    ASSERT_NE(arrow, nullptr);
    struct Target {
        int32_t dx, dy, art;
    };
    for (Target t : {Target{5, 0, 4503}, Target{0, 5, 4505}, Target{-5, 0, 4507}, Target{0, -5, 4501},
                     Target{5, -5, 4502}, Target{-5, -5, 4500}}) {
        ShowPointerGump(100 + t.dx, 100 + t.dy, true);
        arrow->Update();
        EXPECT_EQ(arrow->m_shownArt, t.art) << t.dx << "," << t.dy;
        EXPECT_EQ(arrow->Pixel(3, 3), t.art == 4500 ? kArrowGrey : 0x0100 + (t.art - 4500)) << t.art;
    }
}

TEST_F(PointerTest, EveryEleventhUpdateFlashesInTheWarningHue)
{
    HandleQuestPointer(Quest(1, 95, 95)); // north-west: the grey base art
    PointerGump* arrow = GetPointerGump();
    ASSERT_NE(arrow, nullptr);
    for (int i = 0; i < 10; ++i) {
        arrow->Update();
        ASSERT_EQ(arrow->Pixel(3, 3), kArrowGrey) << i;
    }
    arrow->Update();
    EXPECT_EQ(arrow->Pixel(3, 3), GetHueColors(34)[16]);
    arrow->Update();
    EXPECT_EQ(arrow->Pixel(3, 3), kArrowGrey);
}

TEST_F(PointerTest, AFarTargetPutsTheArrowOnTheGameAreaEdge)
{
    ASSERT_NE(CreateMapGump(), nullptr);
    HandleQuestPointer(Quest(1, 400, 400));
    PointerGump* arrow = GetPointerGump();
    arrow->Update();
    EXPECT_EQ(arrow->m_x, 640 - 8);
    EXPECT_EQ(arrow->m_y, 480 - 8);
    EXPECT_EQ(arrow->m_shownArt, 4504); // south-east: angle 96, sector 3
}

TEST_F(PointerTest, HidingKeepsTheTargetAndClicksAreReported)
{
    HandleQuestPointer(Quest(1, 120, 130));
    PointerGump* arrow = GetPointerGump();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->m_visible, 1);
    HandleQuestPointer(Quest(0, 5, 5));
    EXPECT_EQ(GetPointerGump(), arrow);
    EXPECT_EQ(arrow->m_visible, 0);
    EXPECT_EQ(arrow->m_targetX, 120);
    EXPECT_EQ(arrow->m_targetY, 130);
    HandleQuestPointer(Quest(1, 140, 150));
    EXPECT_EQ(arrow->m_visible, 1);
    EXPECT_EQ(arrow->m_targetX, 140);
    // A short packet changes nothing.
    HandleQuestPointer(Bytes{0xBA, 0, 0});
    EXPECT_EQ(arrow->m_visible, 1);

    arrow->OnLeftButtonUp(1, 1);
    arrow->OnRightButtonUp(1, 1);
    ASSERT_EQ(m_sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(m_sent[i].size(), 6u);
        EXPECT_EQ(m_sent[i][0], ToByte(PacketId::GeneralInfo));
        EXPECT_EQ(m_sent[i][3], 0x00);
        EXPECT_EQ(m_sent[i][4], 0x07);
        EXPECT_EQ(m_sent[i][5], i);
    }
    EXPECT_EQ(GetPointerGump(), arrow); // a right click does not close it
    HidePointerGump();
    EXPECT_EQ(arrow->m_visible, 0);
}

// The demo set's eight arrows: whatever the target's direction, the drawn arrow's tip (its bright
// part) lies on the screen toward where the target's tile is drawn, within the half sector the
// art is coarse by and some rounding.
class DemoArrowTest : public PointerTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override { return fixtures::DemoRadarGumpArt(); }
};

TEST_F(DemoArrowTest, TheDemoArrowPointsTowardTheTargetOnTheScreen)
{
    HandleQuestPointer(Quest(1, 105, 100));
    PointerGump* arrow = GetPointerGump();
    ASSERT_NE(arrow, nullptr);
    for (auto [dx, dy] : {std::pair{0, -6}, std::pair{4, -6}, std::pair{6, 0}, std::pair{6, 5}, std::pair{0, 6},
                          std::pair{-5, 6}, std::pair{-6, 0}, std::pair{-6, -3}}) {
        ShowPointerGump(100 + dx, 100 + dy, true);
        arrow->Update();
        // Of the arrow's pixels, the bright tip's middle less the whole arrow's middle.
        double all[3] = {}, tip[3] = {};
        uint16_t brightest = 0;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x)
                brightest = std::max(brightest, static_cast<uint16_t>(arrow->Pixel(x, y) & 0x7FFF));
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                const uint16_t p = arrow->Pixel(x, y) & 0x7FFF;
                if (p == 0)
                    continue;
                double* sums = p == brightest ? tip : all;
                sums[0] += x, sums[1] += y, ++sums[2];
            }
        ASSERT_GT(tip[2], 0) << dx << "," << dy;
        ASSERT_GT(all[2], 0) << dx << "," << dy;
        const double drawnAngle = std::atan2(tip[1] / tip[2] - all[1] / all[2], tip[0] / tip[2] - all[0] / all[2]);
        // Where the tile is drawn against the player's: (dx - dy, dx + dy) times 22.
        const double screenAngle = std::atan2((dx + dy) * 22.0, (dx - dy) * 22.0);
        const double off = std::remainder(drawnAngle - screenAngle, 2 * M_PI) * 180.0 / M_PI;
        EXPECT_LT(std::abs(off), 35.0) << dx << "," << dy << ": art " << arrow->m_shownArt;
    }
}

} // namespace
