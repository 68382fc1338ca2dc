#include "SceneTestSupport.h"

#include "world/ViewLocal.h"

#include <random>

namespace {

using fixtures::SceneTest;

constexpr int32_t kW = 640, kH = 480;

class DirtyRectsTest : public SceneTest {
protected:
    // Every listed rectangle lies in one block of the ring: its first and last pixel on the same
    // side of the wrap point.
    static bool CrossesWrap(const ScreenRect& r)
    {
        int64_t n = int64_t{kW} * kH;
        int64_t q = n - view::RingPosition();
        int64_t first = int64_t{r.top} * kW + r.left, last = int64_t{r.bottom - 1} * kW + r.right - 1;
        return (first < q) != (last < q);
    }
    // The coverage of the list, per pixel; -1 when two rectangles overlap.
    static std::vector<int8_t> Coverage()
    {
        std::vector<int8_t> covered(size_t{kW} * kH, 0);
        for (int32_t i = 0; i < GetDirtyRectCount(); ++i) {
            ScreenRect r = GetDirtyRect(i);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) {
                    int8_t& c = covered[size_t(y) * kW + x];
                    c = c ? -1 : 1;
                }
        }
        return covered;
    }
};

TEST_F(DirtyRectsTest, RandomRectanglesStayDisjointAndCoverExactlyTheirUnion)
{
    std::mt19937 random(7);
    for (int32_t wrap : {0, 640 * 200 + 317, 640 * 479 + 5}) {
        for (int32_t trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(::testing::Message() << "wrap " << wrap << " trial " << trial);
            RepaintDirtyRects();
            ViewWrapOffset = wrap;
            std::vector<int8_t> reference(size_t{kW} * kH, 0);
            for (int32_t k = 0; k < 30; ++k) {
                int32_t left = int32_t(random() % 700) - 30, top = int32_t(random() % 540) - 30;
                ScreenRect r{left, top, left + int32_t(random() % 200), top + int32_t(random() % 150)};
                InvalidateRect(r);
                for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
                    for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x)
                        reference[size_t(y) * kW + x] = 1;
            }
            ASSERT_FALSE(BackBuffer.viewDrawn);
            for (int32_t i = 0; i < GetDirtyRectCount(); ++i)
                EXPECT_FALSE(CrossesWrap(GetDirtyRect(i))) << "rect " << i;
            std::vector<int8_t> covered = Coverage();
            EXPECT_EQ(std::count(covered.begin(), covered.end(), -1), 0) << "overlapping rectangles";
            EXPECT_TRUE(covered == reference) << "union differs from the rectangles added";

            // A rectangle already covered changes nothing.
            int32_t count = GetDirtyRectCount();
            ScreenRect first = GetDirtyRect(0);
            InvalidateRect(first);
            EXPECT_EQ(GetDirtyRectCount(), count);
        }
    }
}

// Small rectangles packed close, then one over them all or over a few: the list stays disjoint
// and covers the union, however many of them share a corner of the view.
TEST_F(DirtyRectsTest, CrowdedSmallRectanglesStayDisjointAndCoverTheirUnion)
{
    struct Row {
        const char* name;
        std::vector<ScreenRect> rects;
    };
    std::vector<ScreenRect> columns, grid;
    for (int32_t x = 0; x < 9; ++x)
        columns.push_back({x, 0, x + 1, 5});
    columns.push_back({0, 0, 10, 8});
    for (int32_t y = 100; y < 140; y += 5)
        for (int32_t x = 200; x < 250; x += 5)
            grid.push_back({x, y, x + 3, y + 3});
    grid.push_back({209, 109, 222, 121});
    // Rectangles over many cells are kept apart from the cells: small ones must still meet them.
    const std::vector<ScreenRect> large = {{0, 0, 300, 200},   {250, 150, 600, 400}, {290, 190, 310, 210},
                                           {10, 10, 20, 20},   {590, 390, 600, 410}, {100, 100, 102, 460},
                                           {0, 300, 640, 310}, {305, 305, 315, 315}};
    const Row rows[] = {{"nine columns in one corner, then the corner", columns},
                        {"a grid of drops, then over it", grid},
                        {"large rectangles, then small ones inside and across them", large}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RepaintDirtyRects();
        std::vector<int8_t> reference(size_t{kW} * kH, 0);
        for (const ScreenRect& r : row.rects) {
            InvalidateRect(r);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    reference[size_t(y) * kW + x] = 1;
        }
        ASSERT_FALSE(BackBuffer.viewDrawn);
        std::vector<int8_t> covered = Coverage();
        EXPECT_EQ(std::count(covered.begin(), covered.end(), -1), 0) << "overlapping rectangles";
        EXPECT_TRUE(covered == reference) << "union differs from the rectangles added";
    }
}

TEST_F(DirtyRectsTest, WrapPointSplitsIntoFourOrTwoPieces)
{
    struct Row {
        const char* name;
        ScreenRect rect;
        int32_t pieces;
    };
    // Wrap point at view pixel (100, 200): Q = 640 x 480 - P.
    const int32_t q = 200 * kW + 100;
    const Row rows[] = {
        {"crossing mid-row", {50, 150, 150, 250}, 4},
        {"right of the wrap column", {100, 150, 150, 250}, 2},
        {"left of the wrap column", {20, 150, 100, 250}, 2},
        {"before the wrap point", {0, 0, 640, 200}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RepaintDirtyRects();
        ViewWrapOffset = kW * kH - q;
        InvalidateRect(row.rect);
        EXPECT_EQ(GetDirtyRectCount(), row.pieces);
    }
}

TEST_F(DirtyRectsTest, The257thRectangleTurnsIntoAFullRedraw)
{
    std::fill(BackBuffer.pixels, BackBuffer.end, uint16_t{0x1234});
    for (int32_t i = 0; i < 256; ++i)
        InvalidateRect({(i % 32) * 20, (i / 32) * 20, (i % 32) * 20 + 5, (i / 32) * 20 + 5});
    ASSERT_EQ(GetDirtyRectCount(), 256);
    EXPECT_FALSE(BackBuffer.viewDrawn);
    InvalidateRect({630, 470, 635, 475});
    ASSERT_EQ(GetDirtyRectCount(), 1);
    ScreenRect whole = GetDirtyRect(0);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, kW);
    EXPECT_EQ(whole.bottom, kH);
    EXPECT_TRUE(BackBuffer.viewDrawn);
    EXPECT_EQ(std::count(BackBuffer.pixels, BackBuffer.end, 0), kW * kH);

    // Pending full redraw: nothing is added and scrolling does nothing.
    InvalidateRect({1, 1, 2, 2});
    EXPECT_EQ(GetDirtyRectCount(), 1);
    ScrollView(22, 11);
    EXPECT_EQ(ViewWrapOffset, 0);
}

// A list that overflowed marks a crowd: the frames after it become the whole view once they have
// asked for more than half a view's pixels (the same rectangle counted each time), until a frame
// that changed something asked for less.
TEST_F(DirtyRectsTest, AfterAnOverflowFramesAskingForHalfTheViewBecomeTheWholeView)
{
    const ScreenRect sixteenth{100, 100, 260, 220}; // 160 x 120: a sixteenth of the view
    auto ask = [&](int32_t times) {
        for (int32_t i = 0; i < times; ++i)
            InvalidateRect(sixteenth);
    };
    auto overflow = [] {
        for (int32_t i = 0; i <= kDirtyListCapacity; ++i)
            InvalidateRect({(i % 32) * 20, (i / 32) * 20, (i % 32) * 20 + 5, (i / 32) * 20 + 5});
        ASSERT_TRUE(BackBuffer.viewDrawn);
        RepaintDirtyRects();
    };

    ask(9);
    EXPECT_FALSE(BackBuffer.viewDrawn) << "no crowd yet: the rectangle is listed once";
    EXPECT_EQ(GetDirtyRectCount(), 1);
    RepaintDirtyRects();

    overflow();
    ask(8);
    EXPECT_FALSE(BackBuffer.viewDrawn) << "half the view is not past it";
    EXPECT_EQ(GetDirtyRectCount(), 1);
    ask(1);
    EXPECT_TRUE(BackBuffer.viewDrawn);
    ASSERT_EQ(GetDirtyRectCount(), 1);
    EXPECT_EQ(GetDirtyRect(0).right, kW);
    RepaintDirtyRects();
    // Frames with nothing to repaint keep the crowd; one asking for less ends it.
    RepaintDirtyRects();
    ask(9);
    EXPECT_TRUE(BackBuffer.viewDrawn);
    RepaintDirtyRects();
    ask(2);
    EXPECT_FALSE(BackBuffer.viewDrawn);
    RepaintDirtyRects();
    ask(9);
    EXPECT_FALSE(BackBuffer.viewDrawn) << "the crowd was over";
    EXPECT_EQ(GetDirtyRectCount(), 1);
}

TEST_F(DirtyRectsTest, ScrollMovesTheListAndInvalidatesTheStripsThatScrolledIn)
{
    std::fill(BackBuffer.pixels, BackBuffer.end, uint16_t{0x1234});
    InvalidateRect({100, 100, 200, 150});
    ScrollViewAndInvalidate(22, 11);
    EXPECT_EQ(ViewWrapOffset, kW * kH - 22 - 11 * kW);
    // The moved rectangle, the 22-pixel column on the left and the 11-pixel row on the top (the
    // column is split where the ring now wraps).
    ScreenRect moved = GetDirtyRect(0);
    EXPECT_EQ(std::tie(moved.left, moved.top, moved.right, moved.bottom), std::make_tuple(122, 111, 222, 161));
    std::vector<int8_t> reference(size_t{kW} * kH, 0);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            reference[size_t(y) * kW + x] = x < 22 || y < 11 || (x >= 122 && x < 222 && y >= 111 && y < 161);
    EXPECT_TRUE(Coverage() == reference);
    // The moved rectangle is known where it now lies: listing it again adds nothing.
    const int32_t count = GetDirtyRectCount();
    InvalidateRect({122, 111, 222, 161});
    InvalidateRect({205, 152, 215, 158});
    EXPECT_EQ(GetDirtyRectCount(), count);
    // The strips that scrolled in hold no stale pixels; the rest kept its content.
    EXPECT_EQ(ViewPixel(0, 300), 0);
    EXPECT_EQ(ViewPixel(21, 0), 0);
    EXPECT_EQ(ViewPixel(600, 10), 0);
    EXPECT_EQ(ViewPixel(22, 11), 0x1234);
    EXPECT_EQ(ViewPixel(639, 479), 0x1234);
}

TEST_F(DirtyRectsTest, NothingIsAddedDuringTheDeathFade)
{
    DeathFadeCounter = 3;
    InvalidateRect({0, 0, 10, 10});
    InvalidateWholeView();
    EXPECT_EQ(GetDirtyRectCount(), 0);
    DeathFadeCounter = 0;
}

} // namespace
