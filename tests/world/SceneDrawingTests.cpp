#include "SceneTestSupport.h"

#include "fixtures/FixedScatter.h"
#include "fixtures/GraphicsWriters.h"
#include "graphics/ArtImages.h"
#include "graphics/Hues.h"
#include "core/Options.h"
#include "world/ItemOperations.h"
#include "world/ViewLocal.h"

#include <functional>
#include <numeric>
#include <string>
#include <utility>

namespace {

using fixtures::SceneTest;

// A walker's step along x as the scene sees one: its old and new rectangles invalidated, the next
// frame of its walk, the ground's altitude where it lands.
void StepAlongX(Mobile* mobile, uint32_t seed, int32_t dx)
{
    InvalidateObjectRect(mobile);
    const int32_t x = mobile->m_x + dx;
    ++mobile->m_walkFrame;
    mobile->m_drawZ = fixtures::SceneAltitude(seed, x, mobile->m_y);
    mobile->PlaceAt(PackXY(x, mobile->m_y), mobile->m_drawZ);
    InvalidateObjectRect(mobile);
}

class SceneDrawingTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(994, 0x7C1F, "ghost")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        // The player stands far off: everything drawn here is out of its update range.
        SetBoolOption(u"ColorOutOfRange", false);
        CreatePlayerObject(7)->PlaceAt(PackXY(200, 200), 0);
    }
    void TearDown() override
    {
        LoadHuesFromBytes({});
        ResetOptionTablesForTesting();
        SceneTest::TearDown();
    }
    // The 640 x 480 view's pixels, row by row.
    static std::vector<uint16_t> frame()
    {
        std::vector<uint16_t> pixels;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                pixels.push_back(ViewPixel(x, y));
        return pixels;
    }
    // A dense 640 x 480 scene with roofs: its seed and statics per ten cells.
    static fixtures::SceneSpec DenseSpec(uint32_t seed, int32_t staticsPer10Cells)
    {
        fixtures::SceneSpec spec;
        spec.radius = 22;
        spec.viewWidth = 640;
        spec.viewHeight = 480;
        spec.seed = seed;
        spec.staticsPer10Cells = staticsPer10Cells;
        spec.roofs = true;
        spec.itemsPer100Cells = 20;
        return spec;
    }
    static void RepaintAll()
    {
        ClearViewBackdrop();
        RepaintDirtyRects();
    }
    static WorldRect ViewRect(const WorldObject* o)
    {
        return {o->m_screenRect.left - ViewOffset.x, o->m_screenRect.top - ViewOffset.y,
                o->m_screenRect.right - ViewOffset.x, o->m_screenRect.bottom - ViewOffset.y};
    }
    static uint16_t ArtPixel(int32_t art, int32_t x, int32_t y) { return GetArtPixel(GetArtImage(art), x, y); }
};

TEST_F(SceneDrawingTest, APileIsWiderAndTallerAndDrawnTwice)
{
    LookAt(10, 10, 0, 320, 240);
    Item* arrows = CreateItem(0x40000001, 0x0F3F, 0);
    arrows->m_amount = 3;
    arrows->PlaceAt(PackXY(10, 10), 0);
    ASSERT_TRUE(arrows->IsPile());
    WorldRect r = ViewRect(arrows);
    EXPECT_EQ(r.right - r.left, 20 + 5);
    EXPECT_EQ(r.bottom - r.top, 6 + 5);
    RepaintAll();
    uint16_t shaft = ArtPixel(0x4000 + 0x0F3F, 0, 3);
    ASSERT_NE(shaft, 0);
    EXPECT_EQ(ViewPixel(r.left, r.top + 3), shaft);         // first copy
    EXPECT_EQ(ViewPixel(r.left + 5, r.top + 3 + 5), shaft); // second copy, 5 right and down
    EXPECT_EQ(ViewPixel(r.left + 1, r.top + 1), 0);         // transparent in both

    // Coins are drawn by amount instead: amount 3 uses the image one past the graphic's.
    Item* coins = CreateItem(0x40000002, fixtures::kSceneCoin, 0);
    coins->m_amount = 3;
    coins->PlaceAt(PackXY(12, 12), 0);
    EXPECT_FALSE(coins->IsPile());
    EXPECT_EQ(coins->GetArtImageId(), 0x4000 + fixtures::kSceneCoin + 1);
    EXPECT_EQ(ViewRect(coins).right - ViewRect(coins).left, 14);
}

TEST_F(SceneDrawingTest, AHiddenItemDrawsInTheGhostHue)
{
    LookAt(10, 10, 0, 320, 240);
    Item* lamp = CreateItem(0x40000003, fixtures::kSceneLamp, 0);
    lamp->m_serverFlags = 0x80;
    lamp->PlaceAt(PackXY(10, 10), 0);
    RepaintAll();
    WorldRect r = ViewRect(lamp);
    uint16_t source = ArtPixel(0x4000 + fixtures::kSceneLamp, 5, 2);
    ASSERT_NE(source, 0);
    EXPECT_EQ(ViewPixel(r.left + 5, r.top + 2), HueColor(994, source >> 10));

    lamp->m_serverFlags = 0;
    lamp->PlaceInCellGrid();
    RepaintAll();
    EXPECT_EQ(ViewPixel(r.left + 5, r.top + 2), source);
}

TEST_F(SceneDrawingTest, FlatLandCopiesItsDiamondAndStretchedLandIsTextured)
{
    LookAt(10, 10, 0, 300, 200);
    LandTile* flat = PlaceLand(fixtures::kSceneGrass, 10, 10, 0);
    const int8_t corners[4] = {0, 4, 8, 4};
    StretchedLandTile* slope = AllocStretchedLandTile(fixtures::kSceneRock, 12, 10, 4, corners);
    slope->PlaceInCellGrid();
    RepaintAll();
    WorldRect r = ViewRect(flat);
    // Row 21 of the diamond spans the whole box; its first pixel is raw pixel 21 x 22.
    ArtRecord art = GetArtImage(fixtures::kSceneGrass);
    uint16_t raw = static_cast<uint16_t>(art.bytes[2 * 462] | art.bytes[2 * 462 + 1] << 8);
    EXPECT_EQ(ViewPixel(r.left, r.top + 21), raw);
    EXPECT_EQ(ViewPixel(r.left + 21, r.top + 43), 0); // the bottom tip is left to the tile below
    WorldRect s = ViewRect(slope);
    EXPECT_NE(ViewPixel((s.left + s.right) / 2, (s.top + s.bottom) / 2), 0);
}

TEST_F(SceneDrawingTest, RepaintingPiecesOrScrollingGivesTheSameFrameAsAFullRepaint)
{
    const fixtures::SceneSpec spec = DenseSpec(3, 20);
    fixtures::GeneratedScene scene(spec);
    RepaintAll();
    std::vector<uint16_t> full = frame();
    EXPECT_GT(std::count_if(full.begin(), full.end(), [](uint16_t p) { return p != 0; }), 640 * 480 * 9 / 10)
        << "the land should cover the view";

    // Pieces are repainted as pieces while they cover less than three quarters of the view; past
    // that the whole view is.
    auto piecesMatch = [](const std::vector<uint16_t>& reference) {
        std::vector<ScreenRect> pieces;
        for (int32_t i = 0; i < GetDirtyRectCount(); ++i)
            pieces.push_back(GetDirtyRect(i));
        RepaintDirtyRects();
        std::vector<uint16_t> repainted = frame();
        for (const ScreenRect& r : pieces)
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, 640); ++x)
                    if (repainted[y * 640 + x] != reference[y * 640 + x])
                        return testing::AssertionFailure() << "differs at " << x << "," << y;
        return testing::AssertionSuccess();
    };
    std::fill(BackBuffer.pixels, BackBuffer.end, 0x1234);
    int32_t third = 0;
    for (int32_t y = 0; y < 480; y += 60)
        for (int32_t x = 0; x < 640; x += 80)
            if ((x / 80 + y / 60) % 3 == 0) {
                InvalidateRect({x, y, x + 80, y + 60});
                ++third;
            }
    EXPECT_TRUE(piecesMatch(full));
    std::vector<uint16_t> drawn = frame();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0x1234), 640 * 480 - third * 80 * 60) << "only the pieces are drawn";

    std::fill(BackBuffer.pixels, BackBuffer.end, 0x1234);
    for (int32_t y = 0; y < 480; y += 60)
        for (int32_t x = 0; x < 640; x += 80)
            if ((x / 80 + y / 60) % 5 != 0)
                InvalidateRect({x, y, x + 80, y + 60});
    RepaintDirtyRects();
    EXPECT_TRUE(frame() == full) << "four fifths of the view in pieces is not repainted as a whole";

    ViewOffset.x -= 22;
    ViewOffset.y -= 11;
    ScrollViewAndInvalidate(22, 11);
    RepaintDirtyRects();
    std::vector<uint16_t> scrolled = frame();
    RepaintAll();
    EXPECT_TRUE(frame() == scrolled) << "the scrolled frame differs from a full repaint at the new view";

    // Overlapping mobile-sized pieces, split where they overlap, in a scrolled view whose
    // pixels wrap around the buffer: the frame is still the full repaint's.
    ViewOffset.x -= 22 * 3;
    ViewOffset.y -= 11 * 5;
    ScrollViewAndInvalidate(22 * 3, 11 * 5);
    RepaintDirtyRects();
    std::vector<uint16_t> moved = frame();
    std::fill(BackBuffer.pixels, BackBuffer.end, 0x1234);
    uint32_t seed = 7;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int32_t i = 0; i < 40; ++i) {
        int32_t x = next(700) - 30, y = next(540) - 30;
        InvalidateRect({x, y, x + 20 + next(30), y + 30 + next(40)});
    }
    ASSERT_GT(GetDirtyRectCount(), 40) << "the pieces should overlap and split";
    EXPECT_TRUE(piecesMatch(moved));
    drawn = frame();
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), 0x1234), 640 * 480 / 2) << "only the pieces are drawn";
}

// The repaint of a few pieces skips the cells whose objects reach none of them: objects placed
// since the last repaint, in cells that were empty, and a tall one reaching a piece far above
// its own tile, are still drawn.
TEST_F(SceneDrawingTest, PiecesDrawWhatWasPlacedSinceTheLastRepaint)
{
    LookAt(10, 10, 0, 320, 200);
    PlaceLand(fixtures::kSceneGrass, 14, 14, 0);
    RepaintAll();
    StaticObject* lamp = PlaceStatic(fixtures::kSceneLamp, 10, 10, 0);
    StaticObject* wall = PlaceStatic(fixtures::kSceneWall, 6, 12, 0);
    RepaintDirtyRects();
    const WorldRect l = ViewRect(lamp), w = ViewRect(wall);
    EXPECT_EQ(ViewPixel(l.left + 5, l.top + 2), ArtPixel(0x4000 + fixtures::kSceneLamp, 5, 2));
    // A pixel of the wall's top rows.
    int32_t tx = 0, ty = 0;
    while (ty < 6 && ArtPixel(0x4000 + fixtures::kSceneWall, tx, ty) == 0)
        if (++tx == w.right - w.left)
            tx = 0, ++ty;
    const uint16_t top = ArtPixel(0x4000 + fixtures::kSceneWall, tx, ty);
    ASSERT_NE(top, 0);
    EXPECT_EQ(ViewPixel(w.left + tx, w.top + ty), top);

    // Only the wall's top and the land tile far off change: the wall is drawn into its top.
    std::fill(BackBuffer.pixels, BackBuffer.end, 0);
    InvalidateRect({w.left, w.top, w.right, w.top + 6});
    InvalidateObjectRect(GetCellHead(CellIndexOf(14, 14)));
    ASSERT_EQ(GetDirtyRectCount(), 2);
    RepaintDirtyRects();
    EXPECT_EQ(ViewPixel(w.left + tx, w.top + ty), top);
}

// Pieces a few rows or columns apart, which a tall or wide object reaches together: it may be
// drawn once across the gap between them, and the gap must come out as it was. In a view whose
// ring wraps in the middle of row 77, at column 66, so that some draws stay on one side of the
// wrap point while the 16-pixel blocks around them cross it.
TEST_F(SceneDrawingTest, PiecesAPartGiveTheFullRepaintAndLeaveTheGapsBetweenThem)
{
    const fixtures::SceneSpec spec = DenseSpec(9, 30);
    fixtures::GeneratedScene scene(spec);
    RepaintAll();
    ViewOffset.x -= 22 * 3;
    ViewOffset.y -= 11 * 7;
    ScrollViewAndInvalidate(22 * 3, 11 * 7);
    // What scrolled in is repainted alone: a full repaint would put the ring back at 0.
    RepaintDirtyRects();
    ASSERT_EQ(view::RingSize() - view::RingPosition(), 77 * 640 + 66);
    const std::vector<uint16_t> full = frame();

    struct Row {
        const char* name;
        std::vector<ScreenRect> pieces;
    };
    const Row rows[] = {
        {"bands past the wrap point", {{0, 200, 640, 206}, {0, 214, 640, 220}, {0, 236, 640, 240}}},
        {"bands on both sides of it", {{0, 68, 640, 74}, {0, 80, 640, 86}}},
        {"columns", {{100, 150, 108, 420}, {130, 150, 138, 420}, {300, 150, 306, 420}}},
        {"from the wrap point down", {{70, 77, 120, 80}, {70, 84, 120, 88}, {20, 95, 30, 130}}},
        {"a grid of small squares", {}},
    };
    std::vector<ScreenRect> grid;
    for (int32_t y = 10; y < 470; y += 45)
        for (int32_t x = 5; x < 630; x += 53)
            grid.push_back({x, y, x + 12, y + 9});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ScreenRect>& pieces = row.pieces.empty() ? grid : row.pieces;
        std::vector<uint8_t> dirty(640 * 480, 0);
        for (const ScreenRect& r : pieces) {
            InvalidateRect(r);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    dirty[y * 640 + x] = 1;
        }
        ASSERT_FALSE(BackBuffer.viewDrawn);
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                BackBuffer.pixels[(int64_t{y} * 640 + x + ViewWrapOffset) % (640 * 480)] =
                    dirty[y * 640 + x] ? 0 : 0x1234;
        RepaintDirtyRects();
        const std::vector<uint16_t> repainted = frame();
        int32_t wrong = 0, lost = 0;
        for (size_t p = 0; p < full.size(); ++p) {
            if (dirty[p])
                wrong += repainted[p] != full[p];
            else
                lost += repainted[p] != 0x1234;
        }
        EXPECT_EQ(wrong, 0) << "dirty pixels differ from the full repaint";
        EXPECT_EQ(lost, 0) << "pixels outside the pieces were drawn";
    }
}

// Dark pieces on both sides of the ring's wrap point: each is lit where it lies in the buffer, as
// a full repaint lights it.
TEST_F(SceneDrawingTest, DarkPiecesOnBothSidesOfTheWrapPointAreLitLikeAFullRepaint)
{
    const fixtures::SceneSpec spec = DenseSpec(9, 30);
    fixtures::GeneratedScene scene(spec);
    GlobalLightLevel = 20;
    RepaintAll();
    const std::vector<uint16_t> full = frame();
    // The ring moves, the view does not: the pieces drawn again must come out as they were.
    ScrollView(22 * 3, 11 * 7);
    ASSERT_EQ(view::RingSize() - view::RingPosition(), 77 * 640 + 66);
    const ScreenRect pieces[] = {{0, 60, 640, 70}, {0, 90, 640, 100}, {200, 300, 260, 340}};
    for (const ScreenRect& r : pieces)
        InvalidateRect(r);
    RepaintDirtyRects();
    const std::vector<uint16_t> repainted = frame();
    int32_t wrong = 0;
    for (const ScreenRect& r : pieces)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                wrong += repainted[y * 640 + x] != full[y * 640 + x];
    EXPECT_EQ(wrong, 0);
    GlobalLightLevel = 0;
}

// Frames in which many mobiles (dressed, riding, animals, monsters) take a step each: what the
// dirty path repaints equals a full repaint of the same scene, in a view that wraps around the
// buffer; and the pixels outside the dirty pieces are left as they were.
TEST_F(SceneDrawingTest, SteppingMobilesRepaintAsAFullRepaintWould)
{
    const fixtures::SceneSpec spec = DenseSpec(5, 25);
    fixtures::GeneratedScene scene(spec);
    RepaintAll();

    std::vector<Mobile*> mobiles;
    uint32_t serial = 0x40200000, seed = 11;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t x = spec.centerX - 8 + next(16), y = spec.centerY - 8 + next(16);
        const int32_t body = i % 4 == 1 ? fixtures::kDemoAnimalBody : i % 4 == 2 ? fixtures::kDemoMonsterBody
                                                                              : fixtures::kDemoHumanBody;
        auto* mobile = new Mobile(static_cast<uint32_t>(0x2000 + i), body, 0);
        mobile->m_direction = static_cast<uint8_t>(i % 8);
        mobile->m_walkFrame = i;
        if (body == fixtures::kDemoHumanBody) {
            for (auto [layer, graphic] : {std::pair{5, fixtures::kDemoTunicItem}, std::pair{6, fixtures::kDemoHatItem}})
                EquipOnLayer(CreateItem(serial++, graphic, 0), mobile, layer);
            if (i % 3 == 0)
                EquipOnLayer(CreateItem(serial++, fixtures::kDemoMountItem, 0), mobile, 25);
        }
        mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
        mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
        mobiles.push_back(mobile);
    }
    RepaintAll();

    // A few mobiles step (the dirty path draws pieces), then all of them do (many pieces).
    // Each round starts with the ring wrapping in the middle of a row: the view scrolls by a few
    // tiles (back and forth from round to round, so the mobiles stay in it) after a full repaint
    // put the ring at 0, and only what scrolled in is repainted.
    int32_t scroll = 1;
    for (size_t stepping : {size_t{4}, size_t{12}, mobiles.size()}) {
        SCOPED_TRACE(stepping);
        RepaintAll();
        ViewOffset.x -= scroll * 22 * 3;
        ViewOffset.y -= scroll * 11 * 7;
        ScrollViewAndInvalidate(scroll * 22 * 3, scroll * 11 * 7);
        RepaintDirtyRects();
        scroll = -scroll;
        ASSERT_NE(view::RingPosition() % 640, 0);
        for (size_t i = 0; i < stepping; ++i) {
            Mobile* mobile = mobiles[i];
            InvalidateObjectRect(mobile);
            const int32_t dx = i % 2 ? 1 : -1, dy = i % 3 ? 0 : 1;
            const int32_t x = mobile->m_x + dx, y = mobile->m_y + dy;
            mobile->m_direction = static_cast<uint8_t>((mobile->m_direction + 1) % 8);
            ++mobile->m_walkFrame;
            mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
            mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
            InvalidateObjectRect(mobile);
        }
        ASSERT_FALSE(BackBuffer.viewDrawn);
        std::vector<ScreenRect> pieces;
        for (int32_t i = 0; i < GetDirtyRectCount(); ++i)
            pieces.push_back(GetDirtyRect(i));
        ASSERT_GT(pieces.size(), stepping);
        std::vector<uint8_t> dirty(640 * 480, 0);
        for (const ScreenRect& r : pieces)
            for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
                for (int32_t x = std::max(r.left, 0); x < std::min(r.right, 640); ++x)
                    dirty[y * 640 + x] = 1;
        // Outside the pieces the buffer holds a marker that must survive the repaint.
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (!dirty[y * 640 + x])
                    BackBuffer.pixels[(int64_t{y} * 640 + x + ViewWrapOffset) % (640 * 480)] = 0x1234;
        RepaintDirtyRects();
        std::vector<uint16_t> stepped = frame();
        // All of them leave so many pieces that the whole view may be repainted instead.
        const bool fewPieces = stepping < mobiles.size();
        RepaintAll();
        std::vector<uint16_t> full = frame();
        int32_t wrong = 0, lost = 0;
        for (size_t p = 0; p < full.size(); ++p) {
            if (dirty[p])
                wrong += stepped[p] != full[p];
            else if (fewPieces)
                lost += stepped[p] != 0x1234;
        }
        EXPECT_EQ(wrong, 0) << "dirty pixels differ from the full repaint";
        EXPECT_EQ(lost, 0) << "pixels outside the pieces were drawn";
    }
    for (Mobile* mobile : mobiles)
        mobile->Release();
}

// Frames in which mobiles step over the layer of what does not move: after every change of the
// land and statics, of the view or of what the draws read, each frame equals a full repaint of
// the same scene, and the frames after the first few are drawn over the layer again.
TEST_F(SceneDrawingTest, FramesOverTheLayerOfWhatDoesNotMoveFollowEveryChange)
{
    const fixtures::SceneSpec spec = DenseSpec(7, 25);
    fixtures::GeneratedScene scene(spec);
    std::vector<Mobile*> mobiles;
    uint32_t serial = 0x40300000;
    fixtures::FixedScatter scatter(5);
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t x = spec.centerX - 7 + scatter.Next(14), y = spec.centerY - 7 + scatter.Next(14);
        auto* mobile = new Mobile(static_cast<uint32_t>(0x2100 + i), i % 3 ? fixtures::kDemoHumanBody : fixtures::kDemoMonsterBody, 0);
        mobile->m_direction = static_cast<uint8_t>(i % 8);
        if (i % 3)
            EquipOnLayer(CreateItem(serial++, fixtures::kDemoTunicItem, 0), mobile, 5);
        mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
        mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
        mobiles.push_back(mobile);
    }
    int32_t step = 1;
    auto stepAll = [&] {
        for (Mobile* mobile : mobiles)
            StepAlongX(mobile, spec.seed, step);
        step = -step;
    };
    // A few frames of steps, then the whole view against a full repaint; the last frames must
    // have been drawn over the layer when over is set.
    auto frames = [&](bool over) {
        const int64_t before = view::GetLayerCounts().repaints;
        for (int32_t i = 0; i < 3; ++i) {
            stepAll();
            RepaintDirtyRects();
        }
        const std::vector<uint16_t> stepped = frame();
        const bool drawnOver = view::GetLayerCounts().repaints >= before + 2;
        RepaintAll();
        const std::vector<uint16_t> full = frame();
        const auto wrong = std::inner_product(stepped.begin(), stepped.end(), full.begin(), 0, std::plus<>(),
                                              std::not_equal_to<>());
        if (wrong != 0)
            return testing::AssertionFailure() << wrong << " pixels differ from a full repaint";
        if (drawnOver != over)
            return testing::AssertionFailure() << (over ? "not drawn over the layer" : "drawn over the layer");
        return testing::AssertionSuccess();
    };
    RepaintAll();
    EXPECT_TRUE(frames(true)) << "a still scene";
    const int64_t builds = view::GetLayerCounts().builds;
    EXPECT_TRUE(frames(true)) << "the layer stays while nothing under it changes";
    EXPECT_EQ(view::GetLayerCounts().builds, builds);

    const Mobile* first = mobiles.front();
    StaticObject* wall = PlaceStatic(fixtures::kSceneWall, first->m_x + 1, first->m_y + 1, first->m_z);
    EXPECT_TRUE(frames(true)) << "a wall placed in front of a mobile";
    EXPECT_GT(view::GetLayerCounts().builds, builds) << "the layer was not made again";
    wall->RemoveFromWorld();
    wall->Release();
    EXPECT_TRUE(frames(true)) << "the wall taken away";
    PlaceLand(fixtures::kSceneRoad, mobiles[1]->m_x, mobiles[1]->m_y, mobiles[1]->m_z + 2);
    EXPECT_TRUE(frames(true)) << "land placed under a mobile";

    // Blended walls in front of mobiles: what lies under them is not in the layer, so the
    // pieces they cover are drawn afresh.
    const int64_t redrawn = view::GetLayerCounts().piecesRedrawn;
    for (size_t i = 2; i < 6; ++i) {
        StaticObject* glass = AllocStaticObject(fixtures::kSceneWall);
        glass->m_drawStyle = 8;
        glass->PlaceAt(PackXY(mobiles[i]->m_x + 1, mobiles[i]->m_y + 1), mobiles[i]->m_z);
    }
    EXPECT_TRUE(frames(true)) << "blended walls in front of mobiles";
    EXPECT_GT(view::GetLayerCounts().piecesRedrawn, redrawn);

    GlobalLightLevel = 18;
    InvalidateWholeView();
    EXPECT_TRUE(frames(true)) << "the light level changed";
    GlobalLightLevel = 0;
    // An option the draws read, set with nothing of the layer invalidated on the way: the
    // view's rectangles alone are repainted.
    SetBoolOption(u"ColorOutOfRange", true);
    InvalidateRect({0, 0, 640, 480});
    EXPECT_TRUE(frames(true)) << "an option the draws read changed";
    SetBoolOption(u"ColorOutOfRange", false);
    RepaintAll();

    // The view scrolls and the ring wraps mid-row; the frames after it are drawn over a layer
    // made for the new view.
    ViewOffset.x -= 22 * 3;
    ViewOffset.y -= 11 * 5;
    ScrollViewAndInvalidate(22 * 3, 11 * 5);
    RepaintDirtyRects();
    ASSERT_NE(view::RingPosition() % 640, 0);
    EXPECT_TRUE(frames(true)) << "the view scrolled";

    SetViewLayerEnabled(false);
    EXPECT_TRUE(frames(false)) << "the layer turned off";
    SetViewLayerEnabled(true);
    EXPECT_TRUE(frames(true)) << "the layer turned on again";
    for (Mobile* mobile : mobiles)
        mobile->Release();
}

// A crowd that covers the whole view many times over costs more over the layer than drawn
// plainly: once a repaint over the layer has found it, the frames go without the layer, and the
// looks whether it is still there are made from the rectangles, not by drawing over the layer.
// Once it thins, the frames are drawn over the layer again.
TEST_F(SceneDrawingTest, ACrowdOverTheWholeViewIsDrawnPlainlyUntilItThins)
{
    const fixtures::SceneSpec spec = DenseSpec(9, 10);
    fixtures::GeneratedScene scene(spec);
    std::vector<Mobile*> mobiles;
    fixtures::FixedScatter scatter(3);
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t x = spec.centerX - 8 + scatter.Next(16), y = spec.centerY - 8 + scatter.Next(16);
        auto* mobile = new Mobile(static_cast<uint32_t>(0x2400 + i), i % 2 ? fixtures::kDemoHumanBody : fixtures::kDemoMonsterBody, 0);
        mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
        mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
        mobiles.push_back(mobile);
    }
    int32_t step = 1;
    auto frameOfSteps = [&] {
        for (Mobile* mobile : mobiles)
            StepAlongX(mobile, spec.seed, step);
        step = -step;
        RepaintDirtyRects();
    };
    auto drawnOver = [] { return view::GetLayerCounts().repaints; };
    RepaintAll();
    const int64_t start = drawnOver();
    for (int32_t i = 0; i < 6 && drawnOver() == start; ++i)
        frameOfSteps();
    ASSERT_GT(drawnOver(), start) << "the crowd was never drawn over the layer";

    const int64_t found = drawnOver();
    for (int32_t i = 0; i < 40; ++i)
        frameOfSteps();
    EXPECT_EQ(drawnOver(), found) << "a look for the crowd drew over the layer";
    const std::vector<uint16_t> crowded = frame();
    RepaintAll();
    EXPECT_TRUE(crowded == frame()) << "the crowd's frame differs from a full repaint";

    for (size_t i = 10; i < mobiles.size(); ++i)
        mobiles[i]->Release();
    mobiles.resize(10);
    for (int32_t i = 0; i < 40 && drawnOver() == found; ++i)
        frameOfSteps();
    EXPECT_GT(drawnOver(), found) << "the thinned crowd is not drawn over the layer again";
    for (Mobile* mobile : mobiles)
        mobile->Release();
}

// A crowd mobile's outfit kept as compact records draws and takes the rectangle it does once its
// items are made, hued or not, in every direction, and it does draw: the bare mobiles differ.
TEST_F(SceneDrawingTest, AnOutfitDrawsTheSameFromItsRecordsAsFromItsItems)
{
    const fixtures::SceneSpec spec = DenseSpec(5, 25);
    fixtures::GeneratedScene scene(spec);
    std::vector<Mobile*> mobiles;
    fixtures::FixedScatter scatter(7);
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t x = spec.centerX - 6 + scatter.Next(12), y = spec.centerY - 6 + scatter.Next(12);
        auto* mobile = new Mobile(static_cast<uint32_t>(0x3000 + i), fixtures::kDemoHumanBody, 0);
        mobile->m_direction = static_cast<uint8_t>(i % 8);
        mobile->m_walkFrame = i;
        mobile->m_drawZ = fixtures::SceneAltitude(spec.seed, x, y);
        mobile->PlaceAt(PackXY(x, y), mobile->m_drawZ);
        mobiles.push_back(mobile);
    }
    RepaintAll();
    const std::vector<uint16_t> bare = frame();
    for (uint32_t i = 0; i < mobiles.size(); ++i) {
        Mobile* mobile = mobiles[i];
        mobile->RemoveFromCellGrid();
        ASSERT_TRUE(mobile->KeepWornRecord(0x40300000 + 2 * i, fixtures::kDemoTunicItem, i % 3 ? 995 : 0, 5));
        ASSERT_TRUE(mobile->KeepWornRecord(0x40300001 + 2 * i, fixtures::kDemoHatItem, 0, 6));
        mobile->PlaceInCellGrid();
    }
    RepaintAll();
    const std::vector<uint16_t> fromRecords = frame();
    EXPECT_NE(fromRecords, bare);
    std::vector<WorldRect> rects;
    for (Mobile* mobile : mobiles) {
        rects.push_back(mobile->m_screenRect);
        mobile->RemoveFromCellGrid();
        mobile->MakeWornItems();
        ASSERT_NE(mobile->m_layers[6], nullptr);
        mobile->PlaceInCellGrid();
    }
    RepaintAll();
    EXPECT_EQ(frame(), fromRecords);
    for (size_t i = 0; i < mobiles.size(); ++i) {
        const WorldRect& r = mobiles[i]->m_screenRect;
        EXPECT_TRUE(r.left == rects[i].left && r.top == rects[i].top && r.right == rects[i].right &&
                    r.bottom == rects[i].bottom)
            << i;
    }
    for (Mobile* mobile : mobiles)
        mobile->Release();
}

} // namespace
