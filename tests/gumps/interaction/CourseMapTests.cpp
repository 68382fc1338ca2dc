// The course map: the world overview from its run-length file, pins added, inserted, moved and
// removed with the mouse once the server grants editing, and the server's 0x56 commands.
#include "DialogFixture.h"

#include "graphics/Hues.h"
#include "gumps/interaction/CourseMap.h"
#include "gumps/interaction/InteractionGumps.h"
#include "net/PacketIds.h"
#include "ui/Controls.h"
#include "ui/MouseInput.h"
#include "world/Items.h"
#include "world/ObjectUpdates.h"

#include <cstring>

namespace gumptest {
namespace {

constexpr uint32_t kChartSerial = 0x40000880;

Bytes RleFile(int32_t w, int32_t h, const Bytes& runs)
{
    Bytes b(8);
    std::memcpy(b.data(), &w, 4);
    std::memcpy(b.data() + 4, &h, 4);
    return b + runs;
}

Bytes Course(uint8_t command, uint8_t index, int32_t gumpX, int32_t gumpY)
{
    Bytes b = Be32({0x56}, kChartSerial);
    b.push_back(command);
    b.push_back(index);
    return Be16(Be16(b, static_cast<uint16_t>(gumpX - 24)), static_cast<uint16_t>(gumpY - 31));
}

TEST(CourseOverview, RunsCountLandIntoTheMapAreaAndDamagedFilesShowNone)
{
    // 4 x 2: a background run of 6 carries into the second row; then 2 land pixels.
    const Bytes file = RleFile(4, 2, {6, 0x80 | 2});
    std::vector<uint16_t> map = DecodeCourseOverview(file, 0, 0, 5120, 4096, 4, 2);
    ASSERT_EQ(map.size(), 8u);
    const uint16_t land = HueColor(348, 31 * (2 - 1) / 2);
    EXPECT_EQ(map, (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, land, land}));

    const struct {
        const char* name;
        Bytes file;
        int32_t x1, x2;
    } damaged[] = {
        {"width 0", RleFile(0, 2, {0x80 | 8}), 0, 5120},
        {"negative height", RleFile(4, -1, {0x80 | 8}), 0, 5120},
        {"short header", Bytes{4, 0, 0, 0, 2}, 0, 5120},
        {"inverted bounds", RleFile(4, 2, {0x80 | 8}), 5120, 0},
        {"huge", RleFile(1 << 20, 2, {0x80 | 8}), 0, 5120},
    };
    for (const auto& d : damaged)
        EXPECT_TRUE(DecodeCourseOverview(d.file, d.x1, 0, d.x2, 4096, 4, 2).empty()) << d.name;
    // Runs past the end of the file stop at its end.
    EXPECT_EQ(DecodeCourseOverview(RleFile(4, 2, {0x80 | 127}), 0, 0, 5120, 4096, 4, 2).size(), 8u);
}

class CourseMapTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        map = static_cast<MapItem*>(CreateObjectOfClass(kChartSerial, kChart, 0));
        ASSERT_TRUE(map->IsMapItem());
        const int32_t values[6] = {0, 0, 5120, 4096, 200, 150};
        OpenCourseGump(map, kCourseOverviewArt, values);
        chart = GumpCast<CourseGump>(GetTopGumpHead());
        ASSERT_NE(chart, nullptr);
    }
    void Grant()
    {
        HandleCourseMap(Course(7, 1, 24, 31));
        sent.clear();
    }
    std::vector<Bytes> Sent56() const { return SentWithId(PacketId::CourseMap); }
    // A single click that waits out the double-click time.
    void SlowClick(int32_t x, int32_t y)
    {
        chart->OnLeftButtonDown(x, y);
        chart->OnLeftButtonUp(x, y);
        now += 600;
        chart->OnMouseTick();
    }
    MapItem* map = nullptr;
    CourseGump* chart = nullptr;
};

TEST_F(CourseMapTest, TheServerEditsThePinsAndGrantsOrRefusesEditing)
{
    EXPECT_FALSE(chart->editable);
    EXPECT_EQ(chart->clearButton->m_visible, 0);
    HandleCourseMap(Course(1, 0, 50, 60));
    HandleCourseMap(Course(1, 0, 150, 60));
    HandleCourseMap(Course(2, 1, 100, 90)); // between the two
    HandleCourseMap(Course(3, 0, 55, 65));
    HandleCourseMap(Course(4, 9, 0, 0)); // a bad index: nothing
    ASSERT_EQ(map->m_pinCount, 3);
    EXPECT_EQ(std::make_pair(map->PinAt(0)->x, map->PinAt(0)->y), std::make_pair(int16_t{55}, int16_t{65}));
    EXPECT_EQ(map->PinAt(1)->x, 100);
    HandleCourseMap(Course(4, 1, 0, 0));
    EXPECT_EQ(map->m_pinCount, 2);
    // The chart shows a pin's art at its place.
    const uint16_t* pixels = GumpBlockPixels(chart->ImageBlock(0));
    EXPECT_EQ(pixels[65 * chart->m_stride + 55], 0x7C00);

    for (int32_t i = 0; i < 60; ++i)
        HandleCourseMap(Course(1, 0, 30 + i, 40));
    EXPECT_EQ(map->m_pinCount, kCourseMaxPins) << "never past 50 pins";
    HandleCourseMap(Course(5, 0, 0, 0));
    EXPECT_EQ(map->m_pinCount, 0);

    // The toggle stays where it opened when editing is granted.
    const int32_t toggleX = chart->editToggle->m_x;
    HandleCourseMap(Course(7, 1, 24, 31));
    EXPECT_TRUE(chart->editable);
    EXPECT_EQ(chart->clearButton->m_visible, 1);
    EXPECT_EQ(chart->editToggle->m_currentImage, 1);
    EXPECT_EQ(chart->editToggle->m_x, toggleX);
    HandleCourseMap(Course(7, 0, 24, 31));
    EXPECT_FALSE(chart->editable);
    HandleCourseMap(Course(8, 0, 24, 31));
    ASSERT_FALSE(GetJournal().empty());
    EXPECT_EQ(GetJournal().back().text, "Request to edit denied.");
}

TEST_F(CourseMapTest, TheMouseAddsInsertsMovesAndRemovesPinsOnceEditingIsGranted)
{
    SlowClick(100, 100);
    EXPECT_TRUE(Sent56().empty()) << "nothing before the server grants editing";
    Grant();

    SlowClick(60, 60);
    EXPECT_EQ(Sent56(), std::vector<Bytes>{Course(1, 0, 60, 60)});
    sent.clear();
    chart->OnLeftButtonDown(160, 60);
    chart->OnLeftButtonUp(160, 60);
    now += 50;
    chart->OnLeftButtonDown(160, 60);
    chart->OnLeftButtonUp(160, 60);
    now += 600;
    chart->OnMouseTick();
    EXPECT_TRUE(Sent56().empty()) << "a double click adds nothing";
    SlowClick(160, 60);
    sent.clear();
    // A click next to the segment inserts at its middle, before the second pin.
    SlowClick(110, 62);
    EXPECT_EQ(Sent56(), std::vector<Bytes>{Course(2, 1, 110, 60)});
    ASSERT_EQ(map->m_pinCount, 3);

    // A pin dragged inside the map moves (3); dragged out it goes (4).
    sent.clear();
    chart->OnLeftButtonDown(160, 60);
    chart->OnMouseDrag(170, 80);
    chart->OnLeftButtonUp(170, 80);
    EXPECT_EQ(Sent56(), std::vector<Bytes>{Course(3, 2, 170, 80)});
    EXPECT_EQ(map->PinAt(2)->x, 170);
    sent.clear();
    chart->OnLeftButtonDown(170, 80);
    chart->OnMouseDrag(300, 10);
    chart->OnLeftButtonUp(chart->m_width - 2, 2);
    ASSERT_EQ(Sent56().size(), 1u);
    EXPECT_EQ(Sent56()[0][5], 4);
    EXPECT_EQ(Sent56()[0][6], 2);
    EXPECT_EQ(map->m_pinCount, 2);

    // With 50 pins nothing more is added.
    while (map->m_pinCount < kCourseMaxPins)
        map->EditPins(MapItem::kPinAppend, 0, 30, 200);
    sent.clear();
    SlowClick(40, 120);
    EXPECT_TRUE(Sent56().empty());

    // A right click closes the chart, but not while a pin is held; closing while editing ends
    // it; deleting all gumps at once sends nothing.
    sent.clear();
    chart->OnLeftButtonDown(30, 200);
    chart->OnMouseDrag(50, 210);
    chart->OnRightButtonUp(50, 210);
    ASSERT_EQ(GetTopGumpHead(), chart);
    chart->OnLeftButtonUp(50, 210);
    sent.clear();
    chart->OnRightButtonUp(50, 210);
    EXPECT_EQ(GetTopGumpHead(), nullptr);
    EXPECT_EQ(Sent56(), std::vector<Bytes>{Course(6, 0, 0, 0)});
    const int32_t values[6] = {0, 0, 5120, 4096, 200, 150};
    OpenCourseGump(map, kCourseOverviewArt, values);
    HandleCourseMap(Course(7, 1, 24, 31));
    sent.clear();
    DeleteAllGumps();
    EXPECT_TRUE(Sent56().empty());
}

TEST_F(CourseMapTest, WhileEditingAPressOnOrNextToAPinTakesThePinAndNeverTheChart)
{
    // Through the pointer: a press at a pin's place (or a few pixels beside it, within half the
    // pin's size), small moves that stay under the drag threshold, then a real drag.
    Grant();
    HandleCourseMap(Course(1, 0, 60, 60));
    HandleCourseMap(Course(1, 0, 140, 100));
    const int32_t cx = chart->m_x, cy = chart->m_y;
    auto dragTo = [this](int32_t x, int32_t y) {
        MoveTo(x, y);
        UpdateMouseHover();
    };
    const struct {
        const char* name;
        int32_t pressX, pressY;
    } presses[] = {{"on the pin", 140, 100}, {"beside the pin", 136, 97}};
    for (const auto& p : presses) {
        HandleCourseMap(Course(3, 1, 140, 100));
        sent.clear();
        const int32_t x = cx + p.pressX, y = cy + p.pressY;
        Mouse(platform::MessageType::LeftButtonDown, x, y);
        for (int32_t step = 1; step <= 3; ++step)
            dragTo(x + step, y + 1);
        EXPECT_EQ(std::make_pair(chart->m_x, chart->m_y), std::make_pair(cx, cy)) << p.name << ": small moves";
        dragTo(x + 30, y + 20);
        Mouse(platform::MessageType::LeftButtonUp, x + 30, y + 20);
        EXPECT_EQ(std::make_pair(chart->m_x, chart->m_y), std::make_pair(cx, cy)) << p.name;
        EXPECT_EQ(Sent56(), std::vector<Bytes>{Course(3, 1, p.pressX + 30, p.pressY + 20)}) << p.name;
        now += 600;
        chart->OnMouseTick();
    }
    // Away from every pin the chart itself is dragged, and some of it stays on the screen.
    const int32_t x = cx + 100, y = cy + 130;
    Mouse(platform::MessageType::LeftButtonDown, x, y);
    dragTo(x + 2000, y + 2000);
    Mouse(platform::MessageType::LeftButtonUp, x + 2000, y + 2000);
    EXPECT_LE(chart->m_x, 640 - 50);
    EXPECT_LE(chart->m_y, 480 - 50);
    EXPECT_EQ(map->m_pinCount, 2);
}

TEST_F(CourseMapTest, AChartLargerThanTheScreenOrOfNoSizeOpensNothing)
{
    delete chart;
    for (const auto& size : {std::pair{0, 100}, std::pair{100, 0}, std::pair{700, 100}, std::pair{100, 460}}) {
        const int32_t values[6] = {0, 0, 5120, 4096, size.first, size.second};
        OpenCourseGump(map, kCourseOverviewArt, values);
        EXPECT_EQ(GetTopGumpHead(), nullptr) << size.first << "x" << size.second;
    }
}

} // namespace
} // namespace gumptest
