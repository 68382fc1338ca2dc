/*
 * Checks the outline that is dragged to resize a window: the limits each grip gives it, how
 * pointer positions become sizes, how its edges are drawn, and how a drag ends. The outline takes
 * the capture when it opens, Track turns each pointer position into a width and height, and the
 * left release hands the final size and a flag to the target's SetSize. The target can be
 * destroyed during a drag, and then the outline has to go away without calling it. The last test
 * covers DumbGump, a picture the pointer passes through.
 */
#include "UiFixture.h"

#include "core/Memory.h"
#include "graphics/ColorTables.h"
#include "ui/DumbGump.h"
#include "ui/ResizeGump.h"

namespace {

using platform::MessageType;
using uitest::TestGump;
using uitest::UiTest;

// A window that records the size it is given.
class SizedWindow : public TestGump {
public:
    // The position and size are the base for the expected numbers below, so changing them changes
    // the limits too.
    SizedWindow() : TestGump(100, 50, 200, 150, 0x1234) {}
    // Only records and does not pass the call on, so the window itself keeps 200 x 150 whatever
    // the drag asks for.
    void SetSize(int32_t w, int32_t h, int32_t flag) override
    {
        ++sizeCalls;
        lastW = w;
        lastH = h;
        lastFlag = flag;
    }
    // The call count tells a window that was never resized from one that was given zeros.
    int32_t sizeCalls = 0, lastW = 0, lastH = 0, lastFlag = 0;
};

class ResizeGumpTest : public UiTest {
protected:
    ResizeGump* Open(SizedWindow* window, int32_t minW, int32_t minH, int32_t maxW, int32_t maxH)
    {
        // The outline starts exactly over the window. The closing 7 is a marker that must come
        // back as the flag in SetSize.
        auto* outline = new ResizeGump(window->m_x, window->m_y, window->m_width, window->m_height, minW, minH, maxW,
                                       maxH, window, 7);
        AttachGump(outline, nullptr);
        return outline;
    }
};

// The grips' callbacks: the limits each gives its outline, for a 200 x 150 window at (100, 50)
// on the 640 x 480 screen.
TEST_F(ResizeGumpTest, EachGripOpensAnOutlineWithItsLimits)
{
    // Equal minimum and maximum widths of 200 let the tall grips change only the height, up to 480
    // - 50 - 20 = 410. The free grip may reach the screen's edges: 640 - 100 = 540 wide and 480 -
    // 50 = 430 high.
    struct Case {
        const char* grip;
        void (*callback)(Gump*);
        int32_t minW, minH, maxW, maxH, flag;
    } cases[] = {
        {"tall", ResizeGripTall, 200, 220, 200, 480 - 50 - 20, 0},
        {"tall board", ResizeGripTallBoard, 200, 260, 200, 480 - 50 - 20, 0},
        {"free", ResizeGripFree, 94, 98, 540, 430, 0},
        {"chat pane", ResizeGripChatPane, 40, 80, 140, 142, 1},
    };
    for (const Case& c : cases) {
        auto* window = new SizedWindow;
        window->m_minWidth = 100;
        window->m_minHeight = 90;
        AttachGump(window, nullptr);
        c.callback(window);
        // A grip callback returns nothing, so the new outline is found through the capture it
        // takes on opening.
        auto* outline = static_cast<ResizeGump*>(CaptureGump);
        ASSERT_NE(outline, nullptr) << c.grip;
        EXPECT_EQ(outline->Target(), window) << c.grip;
        EXPECT_EQ(outline->minWidth, c.minW) << c.grip;
        EXPECT_EQ(outline->minHeight, c.minH) << c.grip;
        EXPECT_EQ(outline->maxWidth, c.maxW) << c.grip;
        EXPECT_EQ(outline->maxHeight, c.maxH) << c.grip;
        EXPECT_EQ(outline->sizeFlag, c.flag) << c.grip;
        EXPECT_EQ(outline->m_x, 100) << c.grip;
        // Both are deleted within the loop, so the next case cannot pick up this outline through
        // CaptureGump.
        delete outline;
        delete window;
    }
}

TEST_F(ResizeGumpTest, PointsBecomeEvenWidthsWithinTheLimits)
{
    // The point is relative to the window's corner. The width is limited first and then rounded up
    // to even, so an odd maximum can be passed by one: 900 becomes 301 and then 302. Heights are
    // limited but not rounded.
    struct Case {
        int32_t minW, minH, maxW, maxH, x, y, w, h;
    } cases[] = {
        {100, 80, 301, 200, 150, 120, 150, 120}, // inside
        {100, 80, 301, 200, 151, 121, 152, 121}, // odd x: next even width; heights unchanged
        {100, 80, 301, 200, 900, 900, 302, 200}, // beyond the maximum (an odd maximum made even)
        {100, 80, 301, 200, -40, -40, 100, 80},  // above and left of the window
        {99, 80, 301, 200, 0, 90, 100, 90},      // an odd minimum made even
        {200, 220, 200, 400, 350, 300, 200, 300}, // fixed width: only the height follows
        {93, 98, 300, 98, 150, 250, 150, 98},     // fixed height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.y);
        auto* window = new SizedWindow;
        AttachGump(window, nullptr);
        ResizeGump* outline = Open(window, c.minW, c.minH, c.maxW, c.maxH);
        EXPECT_EQ(CaptureGump, outline);
        outline->Track(c.x, c.y);
        EXPECT_EQ(outline->width, c.w);
        EXPECT_EQ(outline->height, c.h);
        EXPECT_EQ(outline->width % 2, 0);
        // The release repeats the tracked point, so the size handed over must equal the one just
        // checked.
        outline->OnLeftButtonUp(c.x, c.y);
        EXPECT_EQ(window->sizeCalls, 1);
        EXPECT_EQ(window->lastW, c.w);
        EXPECT_EQ(window->lastH, c.h);
        EXPECT_EQ(window->lastFlag, 7);
        EXPECT_EQ(CaptureGump, nullptr);
        delete window;
    }
}

TEST_F(ResizeGumpTest, OutlineIsTwoWhitePixelsAlongTheSizeAndDrawsOverTheScreen)
{
    auto* window = new SizedWindow;
    AttachGump(window, nullptr);
    ResizeGump* outline = Open(window, 50, 50, 400, 300);
    // The drag comes through the mouse dispatch: the outline holds the capture.
    MoveTo(100 + 121, 50 + 81);
    UpdateMouseHover();
    ASSERT_EQ(outline->width, 122);
    ASSERT_EQ(outline->height, 81);
    // Edges are two pixels thick and lie inside the size, so the right one starts at 122 - 2 = 120
    // and the bottom one at 81 - 2 = 79.
    EXPECT_EQ(outline->edges[1]->m_x, 120);
    EXPECT_EQ(outline->edges[2]->m_y, 79);
    const uint16_t white = RgbTo16(255, 255, 255);
    uint16_t* top = outline->edges[0]->Pixels();
    // Column 121 is the last of 122 and column 122 must stay empty. The check one stride further
    // on covers the second row of the edge.
    EXPECT_EQ(top[121], white);
    EXPECT_EQ(top[122], 0);
    EXPECT_EQ(top[outline->edges[0]->m_stride + 121], white);
    uint16_t* left = outline->edges[3]->Pixels();
    // The same limit downwards: row 80 is the last of 81.
    EXPECT_EQ(left[80 * outline->edges[3]->m_stride], white);
    EXPECT_EQ(left[81 * outline->edges[3]->m_stride], 0);
    // An outline edge never catches the pointer: the window below is found.
    EXPECT_EQ(FindGumpAt(100 + 1, 50 + 1, nullptr, 0), window);
    Present();
    EXPECT_EQ(Shown(100 + 60, 50), white);           // top edge
    EXPECT_EQ(Shown(100 + 121, 50 + 40), white);     // right edge
    EXPECT_EQ(Shown(100 + 60, 50 + 80), white);      // bottom edge
    EXPECT_EQ(Shown(100 + 60, 50 + 40), 0x1234);     // the window inside
    Mouse(MessageType::LeftButtonUp, 100 + 121, 50 + 81);
    EXPECT_EQ(window->sizeCalls, 1);
    EXPECT_EQ(window->lastW, 122);
}

TEST_F(ResizeGumpTest, ATargetClosedMidDragEndsTheDragWithoutResizing)
{
    // The drag must end either way: by a release that finds no target, or by the regular updates
    // when no release comes.
    for (bool releaseFirst : {true, false}) {
        auto* window = new SizedWindow;
        AttachGump(window, nullptr);
        ResizeGump* outline = Open(window, 50, 50, 400, 300);
        outline->Track(200, 100);
        delete window;
        // The outline notices that its target has gone and does not return the stale pointer.
        EXPECT_EQ(outline->Target(), nullptr);
        if (releaseFirst) {
            Mouse(MessageType::LeftButtonUp, 300, 200);
        } else {
            MoveTo(300, 250);
            UpdateMouseHover();
            UpdateGumps();
        }
        EXPECT_FALSE(IsValidObject(outline));
        EXPECT_EQ(CaptureGump, nullptr);
    }
}

TEST_F(ResizeGumpTest, DumbGumpCopiesSkipsZeroOrBlendsAndNeverCatchesThePointer)
{
    auto* below = new TestGump(0, 0, 100, 100, 0x7C00);
    AttachGump(below, nullptr);
    std::vector<uint16_t> pixels(4 * 2, 0x03E0);
    // Index 1 is column 1 of the top row, which the plain picture at (10, 10) puts at screen point
    // (11, 10).
    pixels[1] = 0; // transparent
    auto* plain = new DumbGump(10, 10, below, 4, 2, 0, pixels.data(), -1);
    auto* blended = new DumbGump(20, 10, below, 4, 2, 0, pixels.data(), -1);
    blended->blendFlag = 1;
    AttachGump(plain, nullptr);
    AttachGump(blended, nullptr);
    // The pixel under this point is index 5 and not zero, so the picture is passed over as a whole
    // and not because of a transparent pixel.
    EXPECT_EQ(FindGumpAt(11, 11, nullptr, 0), below);
    Present();
    EXPECT_EQ(Shown(10, 10), 0x03E0);
    EXPECT_EQ(Shown(11, 10), 0x7C00);
    uint16_t mixed = Shown(20, 10);
    EXPECT_NE(mixed, 0x03E0);
    EXPECT_NE(mixed, 0x7C00);
    // The window has only bits of 0x7C00 and the picture only bits of 0x03E0, so finding both in
    // the result shows that each contributed.
    EXPECT_NE(mixed & 0x7C00, 0);
    EXPECT_NE(mixed & 0x03E0, 0);
}

} // namespace
