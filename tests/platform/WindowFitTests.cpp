#include "platform/WindowFit.h"

#include <gtest/gtest.h>

namespace {

using platform::FitFrameToWindow;
using platform::FitRect;
using platform::WindowPointToFrame;

// A resized or maximised window shows the whole frame as large as the window's shape allows,
// centred between black bars, never stretched out of shape.
TEST(WindowFit, TheFrameFillsTheWindowKeepingItsShape)
{
    struct Case {
        int32_t windowWidth, windowHeight, frameWidth, frameHeight;
        FitRect expected;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},      // the window the game asked for
        {1280, 960, 640, 480, {0, 0, 1280, 960}},    // twice the size
        {1024, 741, 640, 480, {18, 0, 988, 741}},    // maximised under a title bar: bars left and right
        {1000, 1000, 640, 480, {0, 125, 1000, 750}}, // taller: bars above and below
        {320, 240, 800, 600, {0, 0, 320, 240}},      // smaller than the frame
        {0, 0, 640, 480, {0, 0, 0, 0}},              // minimised
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitFrameToWindow(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight), c.expected)
            << c.windowWidth << "x" << c.windowHeight;
}

// The pointer reaches every pixel of the frame: the window's corners map to the frame's, and a
// point in a black bar lies outside the frame on its side.
TEST(WindowFit, PointerPointsGoBackThroughTheSameScale)
{
    const FitRect fit = FitFrameToWindow(1024, 741, 640, 480); // {18, 0, 988, 741}
    struct Case {
        int32_t x, y, frameX, frameY;
    };
    const Case cases[] = {
        {18, 0, 0, 0},
        {18 + 987, 740, 639, 479},
        {18 + 494, 370, 320, 239},
        {5, 100, -9, 64},   // the left bar
        {1020, 100, 649, 64}, // the right bar
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        WindowPointToFrame(fit, 640, 480, x, y);
        EXPECT_EQ(x, c.frameX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.frameY) << c.x << "," << c.y;
    }
    // At the frame's own size nothing moves.
    int32_t x = 639, y = 479;
    WindowPointToFrame(FitFrameToWindow(640, 480, 640, 480), 640, 480, x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
}

} // namespace
