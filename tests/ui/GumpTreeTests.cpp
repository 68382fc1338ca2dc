#include "UiFixture.h"

#include "core/Memory.h"
#include "core/WString.h"
#include "ui/NameBars.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using uitest::TestGump;
using uitest::UiTest;

constexpr uint16_t kParent = 0x1111, kChild = 0x2222, kOther = 0x3333;

class GumpTreeTest : public UiTest {};

TEST_F(GumpTreeTest, DrawsAndHitsTheTreeAsItsFlagsSay)
{
    // A window with a child; a hidden window with a visible child; a game-area window with a
    // game-area child; a window with a transparent hole; a window without a pixel block.
    auto* parent = new TestGump(10, 10, 20, 20, kParent);
    auto* child = new TestGump(5, 5, 4, 4, kChild);
    AttachGump(parent, nullptr);
    AttachGump(child, parent);

    auto* hidden = new TestGump(100, 10, 20, 20, kParent);
    auto* hiddenChild = new TestGump(0, 0, 5, 5, kChild);
    hidden->m_visible = 0;
    AttachGump(hidden, nullptr);
    AttachGump(hiddenChild, hidden);

    GameAreaCorner.x = 200;
    GameAreaCorner.y = 100;
    auto* area = new TestGump(10, 10, 30, 30, kParent);
    auto* areaChild = new TestGump(3, 4, 5, 5, kChild);
    area->inGameArea = areaChild->inGameArea = true;
    AttachGump(area, nullptr);
    AttachGump(areaChild, area);

    auto* holed = new TestGump(300, 300, 10, 10, kOther);
    GumpBlockPixels(holed->ImageBlock(0))[2 * 10 + 2] = 0;
    AttachGump(holed, nullptr);
    auto* opaque = new TestGump(320, 300, 10, 10, kOther);
    opaque->transparent = false;
    GumpBlockPixels(opaque->ImageBlock(0))[2 * 10 + 2] = 0;
    AttachGump(opaque, nullptr);

    auto* empty = new TestGump(400, 300, 10, 10, kOther);
    FreeGumpBlock(empty->m_images[0].block);
    empty->m_images[0].block = nullptr;
    auto* emptyChild = new TestGump(1, 1, 3, 3, kChild);
    AttachGump(empty, nullptr);
    AttachGump(emptyChild, empty);

    // A child reaching past its window's rectangle is drawn there too.
    auto* narrow = new TestGump(500, 400, 10, 10, kParent);
    auto* overhang = new TestGump(5, 8, 20, 6, kChild);
    AttachGump(narrow, nullptr);
    AttachGump(overhang, narrow);

    std::fill(BackBuffer.pixels, BackBuffer.end, uint16_t{0x0042});
    Present();
    EXPECT_EQ(Shown(520, 412), kChild) << "the child past its window";
    struct Case {
        const char* what;
        int32_t x, y;
        uint16_t shown;
        Gump* hit;
    } cases[] = {
        {"parent", 10, 10, kParent, parent},
        {"child over parent", 15, 15, kChild, child},
        {"hidden window and child", 100, 10, 0x0042, nullptr},
        {"game-area child, corner added once", 200 + 13, 100 + 14, kChild, areaChild},
        {"game-area window", 200 + 10, 100 + 10, kParent, area},
        {"transparent pixel", 302, 302, 0x0042, nullptr},
        {"opaque gump's zero pixel", 322, 302, 0, opaque},
        {"no pixel block", 400, 300, 0x0042, nullptr},
        {"child of a window without pixels", 401, 301, kChild, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(c.x, c.y), c.shown) << c.what;
        EXPECT_EQ(FindGumpAt(c.x, c.y, nullptr, 0), c.hit) << c.what;
    }
    // The frame was taken back out: the back buffer holds only what lay under the gumps, also
    // where a child reached past its window.
    for (const uint16_t* p = BackBuffer.pixels; p != BackBuffer.end; ++p)
        ASSERT_EQ(*p, 0x0042);
    EXPECT_EQ(PendingBackgroundSaves(), 0);
}

// A window whose picture goes out of date with each change and waits for its next reading, as
// the deferring windows do: drawn while shown, or hit. Each picture has a colour of its own, and
// a compose may ask for another one.
class ComposingGump : public TestGump {
public:
    ComposingGump() : TestGump(10, 10, 8, 8, kOther) {}
    void Draw(const ScreenRect& clip) override
    {
        if (m_visible != 0)
            ComposeIfPending();
        TestGump::Draw(clip);
    }
    bool HitTest(int32_t x, int32_t y) override
    {
        ComposeIfPending();
        return TestGump::HitTest(x, y);
    }
    void Compose() override
    {
        ++composes;
        uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
        std::fill(pixels, pixels + 8 * 8, static_cast<uint16_t>(kOther + composes));
        if (askAgain) {
            askAgain = false;
            ComposeLater();
        }
    }
    int32_t composes = 0;
    bool askAgain = false;
};

TEST_F(GumpTreeTest, APictureComposedLaterIsComposedOnceWhenNextDrawnOrHit)
{
    auto* window = new ComposingGump;
    AttachGump(window, nullptr);
    for (int32_t change = 0; change < 5; ++change)
        window->ComposeLater();
    EXPECT_EQ(window->composes, 0) << "the changes only mark the picture";
    Present();
    EXPECT_EQ(window->composes, 1) << "composed once for five changes";
    EXPECT_EQ(Shown(12, 12), kOther + 1) << "the frame shows the new picture";
    EXPECT_FALSE(window->ComposePending());
    Present();
    EXPECT_EQ(window->composes, 1) << "nothing waits";

    // A hidden window's picture waits; a hit test composes it, and the frame after draws it.
    window->m_visible = 0;
    window->ComposeLater();
    window->ComposeLater();
    Present();
    EXPECT_EQ(window->composes, 1);
    EXPECT_TRUE(window->ComposePending());
    window->m_visible = 1;
    EXPECT_EQ(FindGumpAt(12, 12, nullptr, 0), window);
    EXPECT_EQ(window->composes, 2);
    Present();
    EXPECT_EQ(window->composes, 2);
    EXPECT_EQ(Shown(12, 12), kOther + 2);

    // A compose that asks for another one leaves the picture marked for the next reading.
    window->askAgain = true;
    window->ComposeLater();
    Present();
    EXPECT_EQ(window->composes, 3);
    EXPECT_TRUE(window->ComposePending());
    Present();
    EXPECT_EQ(window->composes, 4);
    EXPECT_FALSE(window->ComposePending());
}

// A window that answers the close routines' questions as it is told.
class LifeGump : public TestGump {
public:
    LifeGump(bool closable, bool staysOnDeath, bool closesForDesign, bool persistent)
        : TestGump(0, 0, 4, 4, kOther), closable(closable), staysOnDeath(staysOnDeath),
          closesForDesign(closesForDesign), persistent(persistent)
    {
    }
    bool IsClosable() override { return closable; }
    bool StaysOpenOnDeath() const override { return staysOnDeath; }
    bool ClosesForHouseDesign() const override { return closesForDesign; }
    bool IsPersistent() const override { return persistent; }
    bool closable, staysOnDeath, closesForDesign, persistent;
};

TEST(CopyPixelRows, CopiesEachRowBetweenStridesAndLeavesTheRestAlone)
{
    // {rows, count, destination stride, source stride}: one block (both strides the count), a
    // wider destination, a wider source, and nothing to copy.
    const struct {
        int32_t rows, count, destinationStride, sourceStride;
    } kCases[] = {{3, 4, 4, 4}, {3, 4, 6, 4}, {3, 4, 4, 5}, {0, 4, 4, 4}, {3, 0, 4, 4}};
    for (const auto& c : kCases) {
        std::vector<uint16_t> source(static_cast<size_t>(std::max(1, c.rows * c.sourceStride)));
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint16_t>(100 + i);
        std::vector<uint16_t> destination(static_cast<size_t>(std::max(1, c.rows * c.destinationStride)) + 1, 7);
        CopyPixelRows(c.rows, c.count, destination.data(), source.data(), c.destinationStride, c.sourceStride);
        for (int32_t i = 0; i < static_cast<int32_t>(destination.size()); ++i) {
            const int32_t row = i / c.destinationStride, column = i % c.destinationStride;
            const bool copied = row < c.rows && column < c.count;
            EXPECT_EQ(destination[static_cast<size_t>(i)], copied ? source[static_cast<size_t>(row * c.sourceStride + column)] : 7)
                << "case " << c.rows << "x" << c.count << " strides " << c.destinationStride << "/" << c.sourceStride
                << ", pixel " << i;
        }
    }
}

// Copies whose destination lies a few bytes past the source modulo 4 KiB go in pieces: every
// pixel lands once, in order, up to the last piece's short end, and nothing past it is touched.
TEST(CopyPixelRows, CopiesJustPastTheSourcesPageInPieces)
{
    std::vector<uint16_t> memory(12 * 2048, 0);
    const size_t skew = (4096 - reinterpret_cast<uintptr_t>(memory.data()) % 4096) % 4096 / 2;
    uint16_t* source = memory.data() + skew;
    // {bytes the destination lies past a page step from the source, rows, pixels a row}: 4 and 20
    // bytes (pieces, rows apart and as one block of 9,001 pixels that ends in a short piece), 64
    // (one copy), and a copy too small for pieces.
    const struct {
        size_t gapBytes;
        int32_t rows, count;
    } kCases[] = {{4, 9, 1000}, {20, 1, 9001}, {64, 3, 1500}, {4, 1, 3}};
    for (const auto& c : kCases) {
        const size_t pixels = static_cast<size_t>(c.rows) * static_cast<size_t>(c.count);
        std::fill(memory.begin(), memory.end(), uint16_t{7});
        for (size_t i = 0; i < pixels; ++i)
            source[i] = static_cast<uint16_t>(i * 7 + 1);
        uint16_t* destination = source + (pixels + 2047) / 2048 * 2048 + c.gapBytes / 2;
        ASSERT_LE(destination + pixels + 1, memory.data() + memory.size());
        CopyPixelRows(c.rows, c.count, destination, source, c.count, c.count);
        for (size_t i = 0; i < pixels; ++i)
            ASSERT_EQ(destination[i], static_cast<uint16_t>(i * 7 + 1)) << "gap " << c.gapBytes << ", pixel " << i;
        EXPECT_EQ(destination[pixels], 7) << "gap " << c.gapBytes;
        EXPECT_EQ(destination[-1], 7) << "gap " << c.gapBytes;
    }
}

TEST_F(GumpTreeTest, TheCloseRoutinesAskEachWindowWhetherItGoes)
{
    struct Case {
        bool closable, staysOnDeath, closesForDesign, persistent;
        bool goesOnDeath, goesForDesign, goesOnLogout;
    };
    const Case cases[] = {
        {true, false, false, false, true, false, true},  // a plain window
        {true, true, false, false, false, false, true},  // kept through a death
        {true, false, true, false, true, true, true},    // closed for the house designer
        {false, false, true, false, false, false, true}, // not closable: only the log-out takes it
        {false, false, false, true, false, false, false}, // persistent: nothing takes it
    };
    using Routine = void (*)();
    const std::pair<Routine, bool Case::*> routines[] = {{CloseGumpsOnDeath, &Case::goesOnDeath},
                                                         {CloseGumpsForHouseDesign, &Case::goesForDesign},
                                                         {CloseGumpsExceptPersistent, &Case::goesOnLogout}};
    for (const auto& [routine, goes] : routines) {
        std::vector<Gump*> gumps;
        for (const Case& c : cases) {
            gumps.push_back(new LifeGump(c.closable, c.staysOnDeath, c.closesForDesign, c.persistent));
            AttachGump(gumps.back(), nullptr);
        }
        routine();
        for (size_t i = 0; i < gumps.size(); ++i)
            EXPECT_EQ(!IsValidObject(gumps[i]), cases[i].*goes) << "case " << i;
        DeleteAllGumps();
    }
}

TEST_F(GumpTreeTest, ChildSearchFollowsPagesAndMinimisedButtons)
{
    auto* window = new TestGump(0, 0, 50, 50, kParent);
    auto* paged = new TestGump(0, 0, 10, 10, kChild);
    auto* always = new TestGump(20, 0, 10, 10, kChild);
    auto* button = new TestGump(40, 0, 10, 10, kChild);
    AttachGump(window, nullptr);
    AttachGump(paged, window);
    AttachGump(always, window);
    paged->m_page = 2;
    struct Case {
        uint8_t page;
        Gump* atPaged;
    } pages[] = {{1, window}, {2, paged}, {0, window}};
    for (const Case& c : pages) {
        window->m_page = c.page;
        EXPECT_EQ(FindGumpAt(5, 5, nullptr, 0), c.atPaged) << int(c.page);
        EXPECT_EQ(FindGumpAt(25, 5, nullptr, 0), always) << int(c.page);
    }
    // A child is excluded by the exclusion argument and by being hidden.
    EXPECT_EQ(FindGumpAt(25, 5, always, 0), window);
    always->m_visible = 0;
    EXPECT_EQ(FindGumpAt(25, 5, nullptr, 0), window);
    (void)button;
    delete button;
}

TEST_F(GumpTreeTest, RectangleAcrossTheRingWrapIsDrawnInFourPiecesAndPresentedOnce)
{
    // The wrap point in the middle of row 100, at column 300.
    ViewWrapOffset = 640 * 480 - (100 * 640 + 300);
    for (int32_t i = 0; i < 640 * 480; ++i)
        BackBuffer.pixels[i] = static_cast<uint16_t>((i * 7 + 1) & 0x7FFF);
    std::vector<uint16_t> before(BackBuffer.pixels, BackBuffer.end);
    auto* window = new TestGump(250, 80, 100, 50, kParent);
    AttachGump(window, nullptr);
    uint64_t presents = m_backend->PresentCount();
    Present();
    EXPECT_EQ(m_backend->PresentCount(), presents + 1);
    EXPECT_EQ(window->draws, 4);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            bool inside = x >= 250 && x < 350 && y >= 80 && y < 130;
            int64_t ring = (int64_t{RingStartOffset()} + y * 640 + x) % (640 * 480);
            wrong += Shown(x, y) != (inside ? kParent : before[static_cast<size_t>(ring)]);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), BackBuffer.pixels));
}

// Windows over one another, one inside another, one the same as another and some across the
// ring's wrap: each pixel shows the window on top there, and after the frame the back buffer
// holds only what lay under them.
TEST_F(GumpTreeTest, WindowsOverOneAnotherAreShownAndTakenBackOut)
{
    ViewWrapOffset = 640 * 480 - (200 * 640 + 100);
    for (int32_t i = 0; i < 640 * 480; ++i)
        BackBuffer.pixels[i] = static_cast<uint16_t>((i * 5 + 3) & 0x7FFF);
    const std::vector<uint16_t> before(BackBuffer.pixels, BackBuffer.end);
    struct Window {
        int32_t x, y, w, h;
        uint16_t colour;
    } windows[] = {{20, 20, 300, 200, 0x1111},  {40, 40, 100, 80, 0x2222},  {200, 100, 300, 250, 0x3333},
                   {20, 20, 300, 200, 0x4444},  {0, 150, 640, 100, 0x5555}, {10, 400, 30, 30, 0x6666},
                   {500, 300, 140, 180, 0x7777}};
    std::vector<std::pair<const Gump*, uint16_t>> colours;
    for (const Window& w : windows) {
        auto* window = new TestGump(w.x, w.y, w.w, w.h, w.colour);
        AttachGump(window, nullptr);
        colours.emplace_back(window, w.colour);
    }
    Present();
    int32_t wrong = 0;
    for (int32_t y = 0; y < 480; y += 3)
        for (int32_t x = 0; x < 640; x += 3) {
            const Gump* top = FindGumpAt(x, y, nullptr, 0);
            uint16_t expected = before[static_cast<size_t>((int64_t{RingStartOffset()} + y * 640 + x) % (640 * 480))];
            for (const auto& [window, colour] : colours)
                if (window == top)
                    expected = colour;
            wrong += Shown(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), BackBuffer.pixels));
    EXPECT_EQ(PendingBackgroundSaves(), 0);
}

TEST_F(GumpTreeTest, AFullSaveListStillLeavesNoGumpPixelsBehind)
{
    std::fill(BackBuffer.pixels, BackBuffer.end, uint16_t{0x0042});
    // More one-pixel gumps than the save list holds.
    for (int32_t i = 0; i < kMaxBackgroundSaves + 50; ++i)
        AttachGump(new TestGump(i % 640, i / 640, 1, 1, kOther), nullptr);
    Present();
    EXPECT_EQ(Shown(5, 0), kOther);
    EXPECT_EQ(Shown((kMaxBackgroundSaves + 10) % 640, (kMaxBackgroundSaves + 10) / 640), kOther);
    int32_t left = 0;
    for (const uint16_t* p = BackBuffer.pixels; p != BackBuffer.end; ++p)
        left += *p != 0x0042;
    EXPECT_EQ(left, 0);
}

TEST_F(GumpTreeTest, DeletingGumpsDuringTheUpdateWalkKeepsWalking)
{
    struct SelfDeleting : TestGump {
        using TestGump::TestGump;
        int32_t* updates = nullptr;
        Gump* alsoDelete = nullptr;
        void Update() override
        {
            ++*updates;
            if (alsoDelete != nullptr && IsValidObject(alsoDelete))
                delete alsoDelete;
            delete this;
        }
    };
    int32_t updates = 0;
    auto* back = new SelfDeleting(0, 0, 5, 5, kParent);
    auto* middle = new SelfDeleting(0, 0, 5, 5, kParent);
    auto* front = new SelfDeleting(0, 0, 5, 5, kParent);
    for (SelfDeleting* g : {back, middle, front}) {
        g->updates = &updates;
        AttachGump(g, nullptr);
    }
    front->alsoDelete = middle; // the walk's next gump dies too
    UpdateGumps();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(GetTopGumpHead(), nullptr);
    EXPECT_EQ(GetTopGumpTail(), nullptr);
}

TEST_F(GumpTreeTest, MovesKeepFiftyPixelsOnTheScreenAndRepaintsStayOnIt)
{
    struct Case {
        int32_t width, dx;
        int32_t x;
    } cases[] = {
        {30, 1000, 610}, {30, -1000, 0}, {300, 1000, 590}, {300, -1000, -250}, {30, 5, 105},
    };
    for (const Case& c : cases) {
        auto* g = new TestGump(100, 100, c.width, 20, kParent);
        AttachGump(g, nullptr);
        ScreenRect repaint{};
        MoveGumpBy(g, c.dx, 0, 1, &repaint, 1);
        EXPECT_EQ(g->m_x, c.x) << c.width << " by " << c.dx;
        EXPECT_GE(repaint.left, 0);
        EXPECT_LE(repaint.right, 640);
        delete g;
    }
    // Without keepOnScreen the gump goes anywhere; the repaint area is still cut to the screen.
    auto* g = new TestGump(600, 460, 100, 100, kParent);
    AttachGump(g, nullptr);
    ScreenRect repaint{};
    MoveGumpBy(g, 30, 30, 1, &repaint, 0);
    EXPECT_EQ(g->m_x, 630);
    EXPECT_EQ(repaint.left, 600);
    EXPECT_EQ(repaint.top, 460);
    EXPECT_EQ(repaint.right, 640);
    EXPECT_EQ(repaint.bottom, 480);
}

TEST_F(GumpTreeTest, ContainersCascadeAndRestartAtTheScreenEdge)
{
    SetBoolOption(u"OffsetGumps", true);
    // Gump art 2600 is 16 x 16.
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (int32_t i = 0; i < 40; ++i) {
        Gump* g = OpenGump(nullptr, 2600, nullptr, true, false);
        ASSERT_NE(g, nullptr);
        positions.emplace_back(g->m_x, g->m_y);
    }
    EXPECT_EQ(positions[3], std::make_pair(16 + 64, 16 + 64));
    // x + 16 reaches 640 - 16 at x = 608; y + 16 reaches 464 at y = 448.
    for (auto [x, y] : positions) {
        EXPECT_GE(x, 16);
        EXPECT_LT(x + 16, 640 - 16);
        EXPECT_LT(y + 16, 480 - 16);
    }
    EXPECT_EQ(positions[26].second, 16); // 16 + 27 * 16 = 448: y restarts
    SetBoolOption(u"OffsetGumps", false);
    Gump* fixed = OpenGump(nullptr, 2600, nullptr, true, false);
    EXPECT_EQ(fixed->m_x, 640 - 16 - 10);
    EXPECT_EQ(fixed->m_y, 10);
    SetBoolOption(u"OffsetGumps", true);
}

TEST_F(GumpTreeTest, RaisingAWindowKeepsTheFocusOfAFieldNestedInIt)
{
    // The main menu holds the login screen, which holds the password field; the menu's own
    // buttons raise the menu. Another window raised takes the focus away.
    auto* menu = new TestGump(0, 0, 100, 100, kParent);
    auto* screen = new TestGump(0, 0, 90, 90, kChild);
    auto* field = new TestGump(5, 5, 40, 10, kChild);
    auto* other = new TestGump(200, 0, 20, 20, kOther);
    AttachGump(menu, nullptr);
    AttachGump(screen, menu);
    AttachGump(field, screen);
    AttachGump(other, nullptr);
    SetFocusGump(field);
    menu->BringToFront(0);
    EXPECT_EQ(GetKeyboardFocusGump(), field) << "raised by an enclosing window";
    screen->BringToFront(0);
    EXPECT_EQ(GetKeyboardFocusGump(), field) << "raised by its own window";
    other->BringToFront(0);
    EXPECT_EQ(GetKeyboardFocusGump(), nullptr) << "another window raised";
}

TEST_F(GumpTreeTest, TooltipWaitsForTheSameTextOnTheSameGump)
{
    auto* a = new TestGump(0, 0, 10, 10, kParent);
    auto* b = new TestGump(20, 0, 10, 10, kParent);
    WString hello(u"Hello"), other(u"Other"), shout(u"HELLO"), empty(u"");
    struct Step {
        Gump* gump;
        const WString* text;
        uint32_t at;
        bool due;
    } steps[] = {
        {a, &hello, 1000, false}, {a, &hello, 2000, false}, {a, &shout, 2001, true}, // ignoring case
        {b, &hello, 2100, false}, {b, &hello, 3100, false}, {b, &hello, 3101, true},  // restarts per gump
        {b, &other, 3200, false}, {b, &other, 4300, true},                               // and per text
        {a, &empty, 5000, false}, {a, &empty, 9000, false},                              // nothing to show
    };
    for (const Step& s : steps)
        EXPECT_EQ(TooltipDue(s.gump, *s.text, s.at, 1000), s.due) << s.at;
    delete a;
    delete b;
}

TEST_F(GumpTreeTest, GumpTextsComeFromTheirOwnTables)
{
    // The demo "gt_0000" is not in this folder: no table, no text, no crash.
    EXPECT_EQ(GetGumpText(2), nullptr);
    EXPECT_EQ(GetGumpText(-1), nullptr);
    EXPECT_EQ(GetGumpText(100002), nullptr);
    WString out;
    TestGump g(0, 0, 1, 1, 1);
    g.m_tooltipTextId = -1;
    EXPECT_TRUE(g.GetTooltipText(out, 0, 0)->IsEmpty());
}

TEST_F(GumpTreeTest, RemembersPositionsThroughMasterIds)
{
    EXPECT_EQ(GetSavedGumpPosition(5).x, -1);
    SetMasterGumpId(5, 9);
    SaveGumpPosition(9, 100, 50);
    SavedGumpPosition p = GetSavedGumpPosition(5);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    EXPECT_EQ(p.reserved, -1);
    // The registry stays bounded however many ids are dragged.
    for (int32_t id = 1000; id < 1000 + static_cast<int32_t>(kMaxSavedGumpPositions) + 10; ++id)
        SaveGumpPosition(id, 1, 2);
    EXPECT_EQ(GetSavedGumpPosition(1000 + static_cast<int32_t>(kMaxSavedGumpPositions) + 9).x, 1);
    ClearSavedGumpPositions();
    EXPECT_EQ(GetSavedGumpPosition(5).x, -1);
}

TEST_F(GumpTreeTest, ALargePictureFreedIsHandedCleanToTheNextThatFits)
{
    ReleaseKeptGumpBlocks();
    // A screen-sized picture drawn on and freed comes back for the next screen of the same size,
    // all zero with the new size; a box's picture does not take a screen's (half of it unused).
    uint16_t* screen = AllocGumpBlock(640, 480, 640);
    std::fill_n(GumpBlockPixels(screen), 640 * 480, uint16_t{0x1234});
    FreeGumpBlock(screen);
    uint16_t* box = AllocGumpBlock(400, 300, 400);
    EXPECT_NE(box, screen);
    uint16_t* again = AllocGumpBlock(600, 480, 640);
    ASSERT_EQ(again, screen);
    EXPECT_EQ(GumpBlockWidth(again), 600);
    EXPECT_EQ(GumpBlockHeight(again), 480);
    EXPECT_EQ(std::count(GumpBlockPixels(again), GumpBlockPixels(again) + 640 * 480, uint16_t{0}), 640 * 480);
    // Both kept and reused again in either order.
    FreeGumpBlock(again);
    FreeGumpBlock(box);
    EXPECT_EQ(AllocGumpBlock(400, 300, 400), box);
    EXPECT_EQ(AllocGumpBlock(640, 480, 640), screen);
    FreeGumpBlock(box);
    FreeGumpBlock(screen);
    uint16_t* small = AllocGumpBlock(200, 200, 200);
    EXPECT_NE(small, box);
    EXPECT_NE(small, screen);
    FreeGumpBlock(small);
    // A window part's middling picture is kept as well, and comes back clean with its new size.
    uint16_t* part = AllocGumpBlock(200, 100, 200);
    std::fill_n(GumpBlockPixels(part), 200 * 100, uint16_t{0x4321});
    FreeGumpBlock(part);
    uint16_t* partAgain = AllocGumpBlock(190, 100, 200);
    ASSERT_EQ(partAgain, part);
    EXPECT_EQ(GumpBlockWidth(partAgain), 190);
    EXPECT_EQ(std::count(GumpBlockPixels(partAgain), GumpBlockPixels(partAgain) + 200 * 100, uint16_t{0}), 200 * 100);
    FreeGumpBlock(partAgain);
    // So is a small one (an edge, a field), handed to the next picture of its class though of
    // another shape, clean; past the picture it stays out of bounds.
    uint16_t* edge = AllocGumpBlock(300, 4, 300);
    std::fill_n(GumpBlockPixels(edge), 300 * 4, uint16_t{0x1111});
    FreeGumpBlock(edge);
    uint16_t* edgeAgain = AllocGumpBlock(4, 280, 4);
    ASSERT_EQ(edgeAgain, edge);
    EXPECT_EQ(GumpBlockWidth(edgeAgain), 4);
    EXPECT_EQ(GumpBlockHeight(edgeAgain), 280);
    EXPECT_EQ(std::count(GumpBlockPixels(edgeAgain), GumpBlockPixels(edgeAgain) + 4 * 280, uint16_t{0}), 4 * 280);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(GumpBlockPixels(edgeAgain) + 4 * 280));
#endif
    FreeGumpBlock(edgeAgain);
    // A shop-sized window's picture comes back for the next shop.
    ReleaseKeptGumpBlocks();
    uint16_t* shop = AllocGumpBlock(260, 248, 260);
    FreeGumpBlock(shop);
    EXPECT_EQ(AllocGumpBlock(260, 248, 260), shop);
    FreeGumpBlock(shop);
#if defined(__SANITIZE_ADDRESS__)
    // A server's window at the size limit gives its picture back to the system: the sanitizer's
    // allocator holds a freed block back, so only a kept one could come back at once.
    uint16_t* huge = AllocGumpBlock(4096, 4096, 4096);
    FreeGumpBlock(huge);
    uint16_t* hugeAgain = AllocGumpBlock(4096, 4096, 4096);
    EXPECT_NE(hugeAgain, huge);
    FreeGumpBlock(hugeAgain);
#endif
    // Large pictures freed first do not crowd out a middling one: a text area laid out at a
    // quarter of the screen after a few full-screen ones still finds its own picture kept.
    ReleaseKeptGumpBlocks();
    std::vector<uint16_t*> screens;
    for (int32_t i = 0; i < 6; ++i)
        screens.push_back(AllocGumpBlock(1000, 800, 1000));
    uint16_t* quarter = AllocGumpBlock(300, 260, 300);
    for (uint16_t* block : screens)
        FreeGumpBlock(block);
    FreeGumpBlock(quarter);
    EXPECT_EQ(AllocGumpBlock(290, 260, 300), quarter);
    FreeGumpBlock(quarter);
    ReleaseKeptGumpBlocks();
}

TEST_F(GumpTreeTest, ImageTableGrowsAroundTheFirstImage)
{
    // The first image lives in the gump; further ones are added to a table that grows as they
    // come. Growing keeps every image already there and gives the new places no picture.
    TestGump gump(0, 0, 8, 4, kParent);
    uint16_t* first = gump.ImageBlock(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gump.ImageBlock(1), nullptr) << "past the table";

    uint16_t* third = gump.EnsureImageBlock(2, 6, 3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(gump.m_imageCount, 3);
    EXPECT_EQ(gump.ImageBlock(0), first);
    EXPECT_EQ(gump.ImageBlock(1), nullptr);
    EXPECT_EQ(gump.ImageBlock(2), third);
    EXPECT_EQ(GumpBlockWidth(third), 6);

    uint16_t* fifth = gump.EnsureImageBlock(4, 2, 2);
    EXPECT_EQ(gump.ImageBlock(0), first);
    EXPECT_EQ(gump.ImageBlock(2), third);
    EXPECT_EQ(gump.ImageBlock(4), fifth);
    EXPECT_EQ(gump.ImageBlock(5), nullptr);
    EXPECT_EQ(gump.ImageBlock(-1), nullptr);
    // Replacing the first image leaves the others where they are; the gump frees all of them.
    uint16_t* again = gump.EnsureImageBlock(0, 8, 4);
    EXPECT_EQ(gump.ImageBlock(0), again);
    EXPECT_EQ(gump.ImageBlock(2), third);
}

} // namespace
