/*
 * Checks how the 16-bit back buffer reaches the screen, windowed and full screen, by presenting to
 * a headless backend and reading back the frames it recorded. The buffer is a ring: the screen's
 * top left pixel sits at an offset that moves with ViewWrapOffset and the game area position, so
 * presenting must unroll it across the seam. This state lives in globals and options, which the
 * fixture resets around each of its tests. A typical test sets options, creates a surface, fills a
 * pattern, presents and compares the frame with Unrolled. Others cover re-creation, clearing,
 * darkening and the death fade.
 */
#include "app/GameTick.h"
#include "core/ProgramState.h"
#include "core/Options.h"
#include "fixtures/SentPackets.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/Screen.h"
#include "graphics/ScreenRect.h"
#include "net/GameConnection.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::CopyRect;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = platform::CreateHeadlessBackend();
        // The raw pointer has to be taken before the move below, which hands ownership to the
        // platform layer. Tests use it to steer the backend and read its records, and must not use
        // it once TearDown has installed another backend.
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        m_backend->CreateMainWindow("Velmora Online", 640, 480);
        ResetScreenState();
    }
    void TearDown() override
    {
        // Runs before the backend is swapped, so DirectDraw is released through the backend that
        // created it.
        ResetScreenState();
        platform::SetBackend(platform::CreateHeadlessBackend());
    }
    // Also called between cases inside a test. It sets both sizes, since a full-screen mode or an
    // 800x600 game area from an earlier case would otherwise leave a larger buffer behind.
    static void ResetScreenState()
    {
        ReleaseDirectDraw();
        SetBoolOption(u"Use565$", false);
        SetBoolOption(u"GDIFullScreen$", false);
        SetBoolOption(u"PageFlip$", true);
        SetStringOption(u"FullScreenRes", u"640x480");
        SetInWorld(false);
        DeathFadeCounter = 0;
        ViewWrapOffset = 0;
        GameAreaPositionX = GameAreaPositionY = 0;
        SetBackBufferSize(640, 480);
        SetGameAreaSize(640, 480);
    }
    // Every ring pixel gets a distinct visible value.
    static void FillPattern()
    {
        // Because 7 is odd, any 32768 pixels in a row get different 15-bit values before the
        // pattern repeats, so a copy that is off by a few pixels or rows shows up as mismatches.
        // The mask keeps the top bit clear, as 5-5-5 pixels need.
        int32_t n = BackBuffer.width * BackBuffer.height;
        for (int32_t i = 0; i < n; ++i)
            BackBuffer.pixels[i] = static_cast<uint16_t>((i * 7 + 1) & 0x7FFF);
    }
    // What screen pixel (x, y) must show: ring pixel (S + y x width + x) mod N.
    static uint16_t Unrolled(int32_t x, int32_t y)
    {
        // The start comes from RingStartOffset itself, so comparisons made with this check the
        // copying; the offset has its own test. With a 640x480 ring and a start of 307199, screen
        // pixel (1, 0) is 307200 mod 307200, ring pixel 0.
        int32_t n = BackBuffer.width * BackBuffer.height;
        return BackBuffer.pixels[(RingStartOffset() + y * BackBuffer.width + x) % n];
    }
    platform::HeadlessBackend* m_backend = nullptr;
};

TEST(RingCopyRects, SplitTheRingIntoTheExpectedCopies)
{
    // The ring here is 10 wide and 6 high. Start 35 is row 3, column 5: the first copy takes the
    // right halves of rows 3 to 5, the second the left halves of rows 4 and 5, which complete
    // screen rows 0 and 1. The last two do the same from the top of the ring, and the four areas
    // 15 + 10 + 15 + 20 cover all 60 pixels.
    struct Case {
        int32_t start;
        std::vector<std::vector<int32_t>> rects; // srcX, srcY, width, height, dstX, dstY
    } cases[] = {
        {0, {{0, 0, 10, 6, 0, 0}}},
        {10 * 3 + 5, {{5, 3, 5, 3, 0, 0}, {0, 4, 5, 2, 5, 0}, {5, 0, 5, 3, 0, 3}, {0, 0, 5, 4, 5, 2}}},
        {10 * 2, {{0, 2, 10, 4, 0, 0}, {0, 0, 10, 2, 0, 4}}},                  // a row start: A and C
        {4, {{4, 0, 6, 6, 0, 0}, {0, 1, 4, 5, 6, 0}, {0, 0, 4, 1, 6, 5}}},     // inside row 0: A, B, D
    };
    for (const Case& c : cases) {
        CopyRect out[4];
        int32_t count = ComputeRingCopyRects(c.start, 10, 6, out);
        std::vector<std::vector<int32_t>> got;
        for (int32_t i = 0; i < count; ++i)
            got.push_back({out[i].srcX, out[i].srcY, out[i].width, out[i].height, out[i].dstX, out[i].dstY});
        // Comparing whole vectors checks the number of copies and their order as well as their
        // coordinates.
        EXPECT_EQ(got, c.rects) << "start " << c.start;
    }
}

TEST_F(ScreenTest, WindowedFrameShowsTheUnrolledRingForStartsAcrossTheSeam)
{
    int32_t n = 640 * 480;
    // The starts cover no wrap, a row start, the middle of a row, row 0 and the very last ring
    // pixel, where everything after screen pixel (0, 0) comes from beyond the seam.
    for (int32_t wrap : {0, 640 * 3 + 5, 640 * 5, 7, n - 1, 640 * 479 + 639}) {
        FillPattern();
        ViewWrapOffset = wrap;
        ASSERT_NE(PresentBackBuffer(), nullptr);
        const platform::PresentedFrame& frame = m_backend->Frames().back();
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        EXPECT_FALSE(frame.fullScreen);
        // Counting gives one failure per start offset instead of up to 307200 separate messages.
        int32_t mismatches = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                mismatches += frame.pixels[y * 640 + x] != Unrolled(x, y);
        EXPECT_EQ(mismatches, 0) << "wrap " << wrap;
    }
}

TEST_F(ScreenTest, GameAreaPositionShiftsTheRingStart)
{
    GameAreaPositionX = 0;
    SetBackBufferSize(800, 600);
    ResetGdiDC();
    ViewWrapOffset = 10;
    GameAreaPositionX = 3;
    GameAreaPositionY = 2;
    // Moving the game area right and down moves the start back by whole rows plus columns: 480000
    // + 10 - 1603 = 478407. Adding the ring size keeps the result from going negative.
    EXPECT_EQ(RingStartOffset(), 800 * 600 + 10 - (2 * 800 + 3));
    ViewWrapOffset = -3 * 800 * 600; // a stray offset still lands inside the ring
    EXPECT_GE(RingStartOffset(), 0);
    EXPECT_LT(RingStartOffset(), 800 * 600);
}

// Records what it hears, in order, into a shared log; while a frame is presented it marks the
// image's first pixel, as the software cursor does, and puts the pixel back afterwards.
struct Listener final : PresentObserver, BackBufferObserver {
    Listener(std::vector<std::string>& log, std::string name, uint16_t mark) : log(log), name(std::move(name)), mark(mark) {}
    void BeforePresent() override
    {
        log.push_back(name + " before");
        // BeforePresent is called even when there is no back buffer, hence the check. AfterPresent
        // can do without one because it is not called in that case.
        if (BackBuffer.pixels != nullptr) {
            saved = BackBuffer.pixels[0];
            BackBuffer.pixels[0] = mark;
        }
    }
    void AfterPresent() override
    {
        log.push_back(name + " after");
        BackBuffer.pixels[0] = saved;
    }
    // Logging the position shows whether the game area had already been moved inside the new image
    // when the observer was told.
    void OnBackBufferCreated() override { log.push_back(name + " created at " + std::to_string(GameAreaPositionY)); }
    std::vector<std::string>& log;
    std::string name;
    uint16_t mark;
    uint16_t saved = 0;
};

TEST_F(ScreenTest, ObserversWrapEachPresentationAndHearEachReCreation)
{
    std::vector<std::string> log;
    Listener a(log, "a", 0x1111), b(log, "b", 0x2222);
    // Listener a is added twice, yet the log expected below names it once per event: adding a
    // registered observer again has no effect.
    for (Listener* l : {&a, &b, &a}) {
        AddPresentObserver(l);
        AddBackBufferObserver(l);
    }
    BackBuffer.pixels[0] = 7;
    PresentBackBuffer();
    // a saves 7 and writes 0x1111, then b saves 0x1111 and writes 0x2222. Undoing must run in
    // reverse: if a restored first, b would put 0x1111 back over the 7.
    EXPECT_EQ(m_backend->Frames().back().pixels[0], 0x2222); // drawn in before the copy
    EXPECT_EQ(BackBuffer.pixels[0], 7);                      // and taken out, newest first
    // The game area is back inside the new image before anyone hears of it.
    GameAreaPositionY = 300;
    ResetGdiDC();
    EXPECT_EQ(log, (std::vector<std::string>{"a before", "b before", "b after", "a after", "a created at 0",
                                             "b created at 0"}));
    log.clear();
    // Each listener stays in one of the two lists, which shows that removal from one leaves the
    // other alone.
    RemovePresentObserver(&a);
    RemoveBackBufferObserver(&b);
    DestroyBackBuffer();
    EXPECT_EQ(PresentBackBuffer(), nullptr); // heard before the buffer is looked at, and no after
    ResetGdiDC();
    EXPECT_EQ(log, (std::vector<std::string>{"b before", "a created at 0"}));
    // The listeners are locals registered by pointer, so they have to be taken out before they go
    // out of scope.
    RemovePresentObserver(&b);
    RemoveBackBufferObserver(&a);
}

TEST_F(ScreenTest, PresentingWithoutABackBufferShowsNothing)
{
    DestroyBackBuffer();
    EXPECT_EQ(PresentBackBuffer(), nullptr);
    EXPECT_EQ(m_backend->PresentCount(), 0u);
}

// surface565 is the format of the display surface and use565 that of the ring; pixels need
// converting only when the two differ.
struct FullScreenCase {
    bool surface565, use565, gdi, pageFlip;
};

// ScreenTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FullScreenFormats : public ScreenTest, public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreenFormats, SurfaceShowsTheRingInItsOwnFormat)
{
    const FullScreenCase& c = GetParam();
    m_backend->SetSurfaceFormat565(c.surface565);
    SetBoolOption(u"Use565$", c.use565);
    SetBoolOption(u"GDIFullScreen$", c.gdi);
    SetBoolOption(u"PageFlip$", c.pageFlip);
    CreatePrimarySurface();
    ASSERT_TRUE(IsDirectDrawActive());
    EXPECT_EQ(IsPageFlipping(), c.pageFlip);
    // Filled after the surface is created, because entering full screen can re-create the back
    // buffer, and re-creation clears it.
    FillPattern();
    ViewWrapOffset = 640 * 7 + 33;
    PresentBackBuffer();
    ASSERT_FALSE(m_backend->Frames().empty());
    const platform::PresentedFrame& frame = m_backend->Frames().back();
    EXPECT_TRUE(frame.fullScreen);
    EXPECT_EQ(m_backend->FlipCount(), c.pageFlip ? 1u : 0u);
    int32_t mismatches = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            uint16_t v = Unrolled(x, y);
            // The expected value uses the program's own conversion functions, so this checks that
            // the right one is applied, or none, and not the conversion itself.
            if (c.surface565 != c.use565)
                v = c.surface565 ? Convert555To565(v) : Convert565To555(v);
            mismatches += frame.pixels[y * 640 + x] != v;
        }
    EXPECT_EQ(mismatches, 0);
}

// The first four cases pair both surface formats with both ring formats without GDI, alternating
// page flipping; the last three go through GDI.
INSTANTIATE_TEST_SUITE_P(Formats, FullScreenFormats,
                         ::testing::Values(FullScreenCase{false, false, false, true}, FullScreenCase{true, false, false, false},
                                           FullScreenCase{true, true, false, true}, FullScreenCase{false, true, false, false},
                                           FullScreenCase{false, false, true, true}, FullScreenCase{true, false, true, false},
                                           FullScreenCase{false, true, true, false}));

TEST_F(ScreenTest, LargeGameAreaOnA640DisplayNeverWritesPastTheSurface)
{
    SetGameAreaSize(800, 600);
    for (bool gdi : {false, true}) {
        SetBoolOption(u"GDIFullScreen$", gdi);
        CreatePrimarySurface();
        ASSERT_TRUE(IsDirectDrawActive());
        EXPECT_EQ(m_backend->DisplayWidth(), 640);
        EXPECT_EQ(BackBuffer.width, 800); // grown to the game area
        FillPattern();
        // Starts in the ring's last row at column 17. Screen row 0 lies just before the seam, and
        // row 1 begins at 480017 mod 480000, ring pixel 17, so the rows checked below fall on both
        // sides of it.
        ViewWrapOffset = 800 * 599 + 17;
        PresentBackBuffer();
        const platform::PresentedFrame& frame = m_backend->Frames().back();
        ASSERT_EQ(frame.pixels.size(), 640u * 480u);
        for (int32_t y : {0, 1, 479})
            for (int32_t x : {0, 639})
                EXPECT_EQ(frame.pixels[y * 640 + x], Unrolled(x, y)) << x << "," << y << (gdi ? " gdi" : " lock");
        // Released here so that the second pass creates its surface afresh with the GDI option on.
        ReleaseDirectDraw();
    }
}

TEST_F(ScreenTest, LostSurfaceIsRestoredAndThatFrameSkipped)
{
    SetBoolOption(u"PageFlip$", false);
    CreatePrimarySurface();
    FillPattern();
    m_backend->LoseSurface();
    // A non-null result means that a back buffer exists, not that a frame was shown: this call
    // restores the surface and the next one presents.
    EXPECT_NE(PresentBackBuffer(), nullptr);
    EXPECT_EQ(m_backend->PresentCount(), 0u);
    PresentBackBuffer();
    EXPECT_EQ(m_backend->PresentCount(), 1u);
}

TEST_F(ScreenTest, FailedPrimaryShowsTheNoteAndFramesStayInTheWindow)
{
    m_backend->FailPrimarySurface(true);
    CreatePrimarySurface();
    EXPECT_FALSE(IsDirectDrawActive());
    ASSERT_EQ(m_backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(m_backend->MessageBoxes()[0].text, "Failed to create primary surface.");
    EXPECT_EQ(m_backend->MessageBoxes()[0].caption, "Note!");
    PresentBackBuffer();
    EXPECT_FALSE(m_backend->Frames().back().fullScreen);
}

TEST_F(ScreenTest, FullScreenResolutionFollowsTheOptionOnlyInTheWorld)
{
    // Outside the world, or with text that gives no usable size, the mode is 640x480. A display
    // that refuses the mode leaves full screen off, marked by width 0.
    struct Case {
        bool inWorld;
        const char16_t* res;
        bool failModes;
        int32_t width, height; // 0: full screen not entered
    } cases[] = {
        {true, u"1024x768", false, 1024, 768}, {true, u"abc", false, 640, 480},   {false, u"1024x768", false, 640, 480},
        {true, u"0x0", false, 640, 480},       {true, u"99999x99999", false, 640, 480}, {true, u"1024x768", true, 0, 0},
    };
    for (const Case& c : cases) {
        // Without this the 1024x768 buffer and active surface of the first case would carry over
        // into the next.
        ResetScreenState();
        SetInWorld(c.inWorld);
        SetStringOption(u"FullScreenRes", c.res);
        m_backend->FailDisplayModes(c.failModes);
        CreatePrimarySurface();
        EXPECT_EQ(IsDirectDrawActive(), c.width != 0);
        if (c.width != 0) {
            EXPECT_EQ(m_backend->DisplayWidth(), c.width);
            EXPECT_EQ(BackBuffer.width, c.width);
            EXPECT_EQ(BackBuffer.height, c.height);
        }
        m_backend->FailDisplayModes(false);
    }
}

TEST_F(ScreenTest, GameAreaSizeIsEither640Or800AndTheBufferNeverShrinks)
{
    // Only the exact pair 800x600 gives the large area here; 800x480 falls back to 640x480 in both
    // directions.
    struct Case {
        int32_t w, h, expectW, expectH;
    } cases[] = {{800, 600, 800, 600}, {800, 480, 640, 480}, {1024, 768, 640, 480}, {640, 600, 640, 480}};
    for (const Case& c : cases) {
        SetGameAreaSize(c.w, c.h);
        EXPECT_EQ(GetGameAreaWidth(), c.expectW);
        EXPECT_EQ(GetGameAreaHeight(), c.expectH);
        EXPECT_EQ(GetGameAreaHalfWidth(), c.expectW / 2);
    }
    SetGameAreaSize(800, 600);
    SetGameAreaSize(640, 480);
    // SetGameAreaSize alone leaves the larger buffer in place. Getting a smaller one takes a
    // SetBackBufferSize call, as in the last step of the re-creation test.
    EXPECT_EQ(BackBuffer.width, 800);
    EXPECT_EQ(BackBuffer.height, 600);
}

TEST_F(ScreenTest, ResetGdiDCMovesTheGameAreaBackInside)
{
    SetBackBufferSize(800, 600);
    GameAreaPositionX = -5;
    GameAreaPositionY = 300;
    ResetGdiDC();
    EXPECT_EQ(GameAreaPositionX, 0);
    // The largest position that still keeps the 480 rows of the game area inside 600 is 120, so
    // 300 is pulled back to that.
    EXPECT_EQ(GameAreaPositionY, 600 - 480);
}

// Re-creation keeps the memory for an image no larger than before and replaces it for a larger
// one: either way the image comes back whole at its new size and cleared.
TEST_F(ScreenTest, ReCreationClearsTheWholeImageWhetherItKeepsTheMemoryOrNot)
{
    struct Step {
        int32_t requestWidth, requestHeight, gameWidth, gameHeight;
        int32_t width, height;
    };
    const Step steps[] = {
        {640, 480, 640, 480, 640, 480},   // the same size again
        {640, 480, 800, 600, 800, 600},   // the game area grows it
        {1024, 768, 800, 600, 1024, 768}, // a larger full-screen mode
        {640, 480, 640, 480, 640, 480},   // smaller: within the memory kept
    };
    for (const Step& step : steps) {
        // Filled with a nonzero value first, so any pixel that re-creation fails to clear is
        // missing from the count of zeros.
        std::fill(BackBuffer.pixels, BackBuffer.end, 0x7FFF);
        SetBackBufferSize(step.requestWidth, step.requestHeight);
        SetGameAreaSize(step.gameWidth, step.gameHeight);
        const size_t count = static_cast<size_t>(step.width) * step.height;
        ASSERT_EQ(BackBuffer.width, step.width);
        ASSERT_EQ(BackBuffer.height, step.height);
        ASSERT_EQ(static_cast<size_t>(BackBuffer.end - BackBuffer.pixels), count);
        EXPECT_EQ(static_cast<size_t>(std::count(BackBuffer.pixels, BackBuffer.end, 0)), count) << step.width;
        EXPECT_GE(BackBuffer.scratchCapacity, count * 2);
        // The whole image and scratch are there to be written (out of bounds shows under ASan).
        std::fill(BackBuffer.pixels, BackBuffer.end, 0x1234);
        std::fill_n(BackBuffer.scratch, count, 0x1234);
    }
}

TEST_F(ScreenTest, DarkenPixelsLowersEachChannelInBothFormats)
{
    // 0x0421 is one step in each 5-bit channel, so it drops to 0, while 0x7FFF loses one step per
    // channel and becomes 0x7BDE. A channel already at 0 stays there and borrows nothing from its
    // neighbour.
    uint16_t p[3] = {0x0421, 0, 0x7FFF};
    DarkenPixels(p, 3);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0x7BDE);
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    // Green is lowered by its top five bits and its lowest bit ends up clear: 63 becomes 60 and 3
    // becomes 0, while red and blue go from 31 to 30.
    uint16_t q[2] = {0xFFFF, 0x0861}; // 5-6-5 white; red 1, green-top 1, blue 1
    DarkenPixels(q, 2);
    EXPECT_EQ(q[0], 0xF79E);
    EXPECT_EQ(q[1], 0);
    // With the call above this makes 31 steps, enough to bring a full channel down to 0.
    for (int i = 0; i < 30; ++i)
        DarkenPixels(q, 1);
    EXPECT_EQ(q[0], 0);
}

TEST_F(ScreenTest, ClearViewAreaClearsTheGameAreaAcrossTheRingSeam)
{
    SetBackBufferSize(800, 600);
    ResetGdiDC();
    std::fill(BackBuffer.pixels, BackBuffer.end, 0x7FFF);
    int32_t n = 800 * 600;
    ViewWrapOffset = n - 100;
    ClearViewArea();
    // The start is 100 pixels before the end, so the first row clears those and then pixels 0 to
    // 539. The next row starts 800 further on, at 700, which is why pixel 540 keeps its value.
    EXPECT_EQ(std::count(BackBuffer.pixels, BackBuffer.end, 0), 640 * 480);
    EXPECT_EQ(BackBuffer.pixels[n - 100], 0);
    EXPECT_EQ(BackBuffer.pixels[n - 101], 0x7FFF);
    EXPECT_EQ(BackBuffer.pixels[539], 0);   // the first row wrapped: 100 + 540 pixels
    EXPECT_EQ(BackBuffer.pixels[540], 0x7FFF);
}

TEST_F(ScreenTest, WithoutAGameConnectionNoFrameIsDrawn)
{
    DrawFrame();
    EXPECT_EQ(m_backend->PresentCount(), 0u);
}

TEST_F(ScreenTest, DeathFadeDarkensThirtyOneTimesThenResetsAndRepliesOnce)
{
    CreateGameConnection();
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    std::fill(BackBuffer.pixels, BackBuffer.end, 0x7FFF);
    // A nonzero counter starts the fade, and each drawn frame darkens the buffer by one step and
    // adds one. After 30 frames every channel has gone from 31 to 1, giving 0x0421, and the
    // counter stands at 31.
    DeathFadeCounter = 1;
    for (int i = 0; i < 30; ++i)
        DrawFrame();
    EXPECT_EQ(DeathFadeCounter, 31);
    EXPECT_EQ(BackBuffer.pixels[0], 0x0421);
    EXPECT_TRUE(sent.empty());
    // The 31st frame takes the last step to black, resets the counter and sends the single reply;
    // it is presented like the others.
    DrawFrame();
    EXPECT_EQ(DeathFadeCounter, 0);
    EXPECT_EQ(BackBuffer.pixels[0], 0);
    EXPECT_EQ(m_backend->PresentCount(), 31u);
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{{0x2C, 2}}));
    DrawFrame(); // normal play again: nothing darkens
    EXPECT_EQ(DeathFadeCounter, 0);
    EXPECT_EQ(sent.size(), 1u);
    // The recorder is a local, so the sink must let go of it before the test returns. Closing the
    // connection keeps it from reaching other tests, one of which relies on there being none.
    SetSentPacketSink(nullptr);
    ShutdownConnections();
}

} // namespace
