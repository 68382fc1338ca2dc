#include "UiFixture.h"

#include "fixtures/GraphicsWriters.h"
#include "world/Terrain.h"

namespace {

using uitest::UiTest;

class CursorTest : public UiTest {
protected:
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        auto art = fixtures::MakeDemoCursorArt();
        auto plain = [](int32_t x, int32_t y) -> uint16_t { return x > 0 && y > 0 ? 0x7FFF : 0; };
        // Slot 17's range: the later image carries other marks; one art of the peace set is missing.
        art[24668] = fixtures::MakeCursorArt(16, 20, 3, 4, plain);
        art[24669] = fixtures::MakeCursorArt(16, 20, 6, 7, plain);
        art[24670] = fixtures::MakeCursorArt(15, 9, 2, 2, plain); // odd width
        art.erase(24697);
        return art;
    }
};

TEST_F(CursorTest, DirectionsAroundTheCentre)
{
    struct Case {
        int32_t dx, dy, direction;
    } cases[] = {
        {0, 0, 0}, {0, -10, 0}, {10, -10, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {-10, 10, 5},
        {-10, 0, 6}, {-10, -10, 7}, {1, -30, 0}, {30, 1, 2}, {-1, 30, 4}, {-30, -1, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDirectionFromCentre(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

TEST_F(CursorTest, SlotFollowsKindDirectionDistanceAndPeace)
{
    struct Case {
        int32_t kind;
        int32_t x, y;
        int32_t slot; // in war mode; peace adds 23
    } cases[] = {
        {0, 320, 240, 8},        // centre: direction 0, near
        {0, 320 + 213, 240, 10}, // on the ellipse: near, right
        {0, 320 + 214, 240, 2},  // just past it: far
        {0, 320, 10, 0},         // far up
        {17, 320, 240, 17},
        {19, 5, 5, 19},
    };
    LoadCursorImages();
    for (const Case& c : cases) {
        SetCursorKind(c.kind);
        PublishCursorContext();
        // The stored image position keeps the old slot's hot spot until the next sample.
        MoveTo(c.x, c.y);
        MoveTo(c.x, c.y);
        // No player: the peace set.
        EXPECT_EQ(GetCurrentCursorSlot(), c.slot + 23) << c.kind << " at " << c.x << "," << c.y;
    }
    // Kind 0 outside the game area (a smaller game area inside a larger screen).
    SetBackBufferSize(800, 600);
    SetGameAreaSize(640, 480);
    SetCursorKind(0);
    PublishCursorContext();
    MoveTo(700, 500);
    EXPECT_EQ(GetCurrentCursorSlot(), 40);
}

TEST_F(CursorTest, KindRulesAndTheBusyCount)
{
    SetInWorld(false);
    SetCursorKind(19);
    EXPECT_EQ(GetCursorKind(), 17);
    SetInWorld(true);
    SetCursorKind(20);
    SetCursorKind(20);
    EXPECT_EQ(GetBusyCount(), 1);
    SetCursorKind(17);
    EXPECT_EQ(GetCursorKind(), 20);
    EndBusyCursor();
    EXPECT_EQ(GetBusyCount(), 0);
    EXPECT_EQ(GetCursorKind(), 20);
    SetCursorKind(17);
    EXPECT_EQ(GetCursorKind(), 17);
    EndBusyCursor();
    EXPECT_EQ(GetBusyCount(), 0);
    SetStandardCursor(3);
    EXPECT_EQ(GetCursorKind(), 0);
    SetStandardCursor(0);
    EXPECT_EQ(GetCursorKind(), 17);
}

TEST_F(CursorTest, HotSpotsSizesAndBuiltInArrow)
{
    LoadCursorImages();
    const CursorSlot& standard = GetCursorSlot(17);
    EXPECT_EQ(standard.hotSpotX, 6);
    EXPECT_EQ(standard.hotSpotY, 7);
    EXPECT_EQ(GetCursorSlot(18).width, 15);
    int32_t w = 0, h = 0;
    const uint16_t* odd = GetCursorImagePixels(24670 - kFirstCursorArt, false, w, h);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(w, 14); // made even
    // The marker row and column are not part of the picture.
    EXPECT_EQ(odd[0 * w + 2], 0);
    EXPECT_EQ(odd[2 * w + 0], 0);
    EXPECT_EQ(odd[2 * w + 2], 0x7FFF);
    // A missing art still gives an image.
    EXPECT_NE(GetCursorImagePixels(24697 - kFirstCursorArt, false, w, h), nullptr);
    EXPECT_GT(w, 0);
    // The point is the image position plus the current slot's hot spot.
    SetCursorKind(17);
    SetInWorld(true);
    MoveTo(100, 100); // stored with no slot yet; the slot that follows moves the point by its hot spot
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    EXPECT_EQ(x, 100 + GetCursorSlot(40).hotSpotX);
    MoveTo(100, 100);
    GetCursorPoint(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
}

TEST_F(CursorTest, APressKeepsItsPointWhenTheShapeIsAboutToChange)
{
    LoadCursorImages();
    SetInWorld(true);
    SetCursorKind(17);
    MoveTo(100, 100);
    MoveTo(100, 100);
    ASSERT_EQ(GetCurrentCursorSlot(), 40);
    ASSERT_NE(GetCursorSlot(40).hotSpotX, GetCursorSlot(42).hotSpotX);
    // Targeting starts; the shape follows at the next move, not inside the press.
    SetCursorKind(19);
    struct {
        platform::MessageType type;
        int32_t x, y;
    } presses[] = {{platform::MessageType::LeftButtonDown, 100, 100},
                   {platform::MessageType::LeftButtonUp, 120, 90},
                   {platform::MessageType::RightButtonDown, 130, 80}};
    for (const auto& p : presses) {
        Mouse(p.type, p.x, p.y);
        int32_t x = 0, y = 0;
        GetCursorPoint(x, y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
    int32_t px = 0, py = 0;
    GetMouseDownPoint(px, py);
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, 100);
    EXPECT_EQ(GetCurrentCursorSlot(), 40);
    MoveTo(130, 80);
    EXPECT_EQ(GetCurrentCursorSlot(), 42);
}

TEST_F(CursorTest, SoftwareCursorIsDrawnIntoTheFrameAndTakenOut)
{
    LoadCursorImages();
    SetSoftwareCursorEnabled(1);
    SetCursorKind(17);
    std::fill(BackBuffer.pixels, BackBuffer.end, uint16_t{0x0042});
    m_backend->SetCursorPosition(50, 60);
    Present();
    Present();
    int32_t hx = GetCursorSlot(40).hotSpotX, hy = GetCursorSlot(40).hotSpotY;
    int32_t px = 0, py = 0;
    GetCursorPoint(px, py);
    EXPECT_EQ(px, 50);
    // The demo arrow is white inside its outline.
    EXPECT_EQ(Shown(px - hx + 2, py - hy + 4), 0x7FFF);
    EXPECT_EQ(Shown(300, 300), 0x0042);
    for (const uint16_t* p = BackBuffer.pixels; p != BackBuffer.end; ++p)
        ASSERT_EQ(*p, 0x0042);
    SetSoftwareCursorEnabled(0);
}

// Every cursor a pure red, so the facet set (no colour channel at 0) differs from the plain one.
class RedCursorTest : public UiTest {
protected:
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        auto art = fixtures::MakeDemoCursorArt();
        for (auto& [id, bytes] : art)
            bytes = fixtures::MakeCursorArt(16, 20, 3, 4, [](int32_t, int32_t) -> uint16_t { return 0x7C00; });
        return art;
    }
    void TearDown() override
    {
        CurrentFacet = 0;
        SetSoftwareCursorEnabled(0);
        UiTest::TearDown();
    }
};

TEST_F(RedCursorTest, InPeaceOnAFacetOtherThanTheFirstTheFacetSetShows)
{
    LoadCursorImages();
    SetSoftwareCursorEnabled(1);
    SetCursorKind(17);
    std::fill(BackBuffer.pixels, BackBuffer.end, uint16_t{0x0042});
    m_backend->SetCursorPosition(50, 60);
    Present();
    Present();
    // The cursor's pixels around its point: the plain red, or the facet set's (no channel at 0).
    auto shownAround = [this](uint16_t colour) {
        int32_t px = 0, py = 0, count = 0;
        GetCursorPoint(px, py);
        for (int32_t y = std::max(py - 24, 0); y < py + 24; ++y)
            for (int32_t x = std::max(px - 24, 0); x < px + 24; ++x)
                count += Shown(x, y) == colour ? 1 : 0;
        return count;
    };
    EXPECT_GT(shownAround(0x7C00), 0) << "facet 0: the plain set";
    EXPECT_EQ(shownAround(0x7C21), 0);
    CurrentFacet = 2;
    Present();
    Present();
    EXPECT_EQ(shownAround(0x7C00), 0);
    EXPECT_GT(shownAround(0x7C21), 0) << "facet 2: every channel raised to at least 1";
}

} // namespace
