// Drag and drop over a small world: the drop table (what each target turns into on the wire, or
// the refusal sound), the drops onto windows, and the drag image.
#include "UiFixture.h"

#include "core/DataFiles.h"
#include "core/Memory.h"
#include "fixtures/AudioWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/SentPackets.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "fixtures/WorldWriters.h"
#include "media/Sound.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "net/Socket.h"
#include "peer/DragAnswers.h"
#include "platform/Audio.h"
#include "ui/DragGump.h"
#include "ui/NameBars.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/ObjectUse.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"

#include <functional>

namespace {

// Every fixture test starts with an item already in hand, put there by Hold, and ends it by
// calling the drop functions directly or by releasing the left button at a screen point. The
// outcome is then read from three places: the packets collected in sent, the sound channels, and
// whether the drag gump is still alive. DraggedItem, the cell grid, the drawing options and the
// data directory are global, so setup order matters and teardown has to put them back. The last
// test takes the recorder away and sends the same drop through a loopback connection instead.
constexpr int32_t kGrass = 3;
constexpr int32_t kChest = 0x0E40;
constexpr int32_t kCoins = 3821;
constexpr int32_t kTable = 0x0B90;
constexpr int32_t kWall = 0x0080;
constexpr int32_t kScroll = 3830;
constexpr int32_t kPlain = 0x1001;
constexpr uint32_t kDragged = 0x40000100;
// The reach and wall cases below are laid out around this cell, so moving the player changes which
// of them are refused.
constexpr int32_t kPlayerX = 100, kPlayerY = 100;

using Bytes = std::vector<uint8_t>;

// 0x08 as the wire has it: serial, x, y, z, container, big-endian.
Bytes DropBytes(uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container)
{
    // Writes the highest byte first, so 0x40000100 becomes 40 00 01 00. The shift count has to be
    // signed, because the loop ends when it drops from 0 to -8.
    auto u32 = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<uint8_t>(v >> s));
    };
    Bytes b{0x08};
    u32(b, item);
    b.push_back(static_cast<uint8_t>(x >> 8));
    b.push_back(static_cast<uint8_t>(x));
    b.push_back(static_cast<uint8_t>(y >> 8));
    b.push_back(static_cast<uint8_t>(y));
    b.push_back(z);
    u32(b, container);
    return b;
}

// Full red in 5-5-5 for every pixel, which makes the placement of each copy of the art visible in
// the drag image.
uint16_t Solid(int32_t, int32_t) { return 0x7C00; }

class DragDropTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        using fixtures::ItemTileDef;
        // The number before the name serves as the item's height: the table's 6 lifts a drop from
        // z 2 to z 8 in the surface case. The coins carry 0x800, the same flag that Hold puts into
        // DraggedItem by hand, so the two must be kept in step.
        m_folder.WriteFile("tiledata.mul",
                           fixtures::MakeTiledata({{kGrass, 0, 3, "grass"}},
                                                  {{kChest, 0x200000, 20, 0, 0, 0, 0, 0, 4, "chest"},
                                                   {kCoins, 0x800, 0, 0, 0, 0, 0, 0, 0, "gold coin"},
                                                   {kTable, 0x200, 50, 0, 0, 0, 0, 0, 6, "table"},
                                                   {kWall, 0x50, 255, 0, 0, 0, 0, 0, 20, "wall"},
                                                   {kPlain, 0, 1, 0, 0, 0, 0, 0, 1, "cup"}}));
        // The refusal sound needs a real record, because RefusalPlayed looks for its id on a sound
        // channel.
        fixtures::WriteSoundFiles(m_folder.Path(), 1386,
                                  {{kDropRefusedSound, fixtures::SoundRecord(fixtures::ConstantSamples(4410, 800))}});
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        // The headless device has to be chosen before the sound system starts below.
        platform::UseHeadlessAudio();
        SetBoolOption(u"Sound", true);
        InitSoundState();
        InitDirectSound();
        WorldModelStartup();
        ClearCellGrid();
        // The centre is set before the cell window is moved, so that the window lies around the
        // player before anything is placed in it.
        MapCenterX = kPlayerX;
        MapCenterY = kPlayerY;
        MoveCellWindow();
        m_player = CreatePlayerObject(0x00000ABC);
        m_player->PlaceAt(PackXY(kPlayerX, kPlayerY), 0);
        SetSentPacketSink(&m_sentRecorder);
        // A test that never calls Hold itself still has one plain item in hand; the connection
        // test at the end relies on this.
        Hold(kPlain, 1);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the global sink must let go
        // of it first. This also keeps the rest of the teardown out of the record.
        SetSentPacketSink(nullptr);
        // Windows go before the world, since a name bar or a spellbook window still points at its
        // mobile or item. DraggedItem is cleared next because it holds the address of the drag
        // gump.
        DeleteAllGumps();
        DraggedItem = {};
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        ShutdownSound();
        // Undoes the headless choice only once the sound system has been shut down.
        platform::SetAudioDeviceFactory(nullptr);
        UiTest::TearDown();
        SetDataDirectory({});
    }
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        std::map<int32_t, std::vector<uint8_t>> art = fixtures::MakeDemoCursorArt();
        // Item art starts at 0x4000. Only the art one past the coin graphic is supplied, 4 by 3
        // pixels: three coins find it, while a single coin asks for the coin graphic itself and
        // finds nothing.
        art[0x4000 + kCoins + 1] = fixtures::MakeArtRecordFrom(4, 3, Solid);
        return art;
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // Six different pixel values, so a swapped row or column would show when the test with
        // graphic 13700 reads them back.
        return {{2331, fixtures::MakeGumpFromPixels(3, 2, {1, 2, 3, 4, 5, 6})}};
    }

    // Picks up an item of the graphic: DraggedItem as PickUpObject fills it, and the drag gump.
    DragGump* Hold(int32_t graphic, uint16_t amount, uint16_t hue = 0)
    {
        // After a completed drop this pointer can still hold the address of a gump that is gone,
        // so the validity check decides whether there is anything to delete. Pointers returned by
        // an earlier Hold must not be used after this.
        if (drag != nullptr && IsValidObject(drag))
            delete drag;
        DraggedItem = {};
        DraggedItem.serial = kDragged;
        DraggedItem.graphic = DraggedItem.displayGraphic = static_cast<uint16_t>(graphic);
        DraggedItem.hue = hue;
        DraggedItem.drawHue = hue;
        DraggedItem.amount = amount;
        DraggedItem.tileFlags = graphic == kCoins ? 0x800 : 0;
        // The pointer is moved before the gump is created, because the gump centres itself on the
        // pointer position.
        MoveTo(320, 240);
        drag = static_cast<DragGump*>(CreateDragGump());
        DraggedItem.dragGump = drag;
        return drag;
    }
    // Both halves are needed: the gump must still exist, and the global drag state must still name
    // it as the one in hand.
    bool DragAlive() const { return IsValidObject(drag) && DraggedItem.dragGump == drag; }
public:
    // Public because the build functions in the drop table are plain lambdas that reach the
    // fixture only through a reference.
    Item* ItemAt(int32_t graphic, uint32_t serial, int32_t x, int32_t y, int32_t z)
    {
        // A chest must be a ContainerItem, not what CreateItem returns for its graphic, for the
        // container case to drop into it.
        Item* item = graphic == kChest ? new ContainerItem(serial, graphic, 0, true) : CreateItem(serial, graphic, 0);
        item->PlaceAt(PackXY(x, y), z);
        return item;
    }
    static LandTile* LandAt(int32_t x, int32_t y)
    {
        LandTile* tile = AllocLandTile(kGrass, x, y, 0);
        tile->PlaceInCellGrid();
        return tile;
    }

protected:
    // Looks at the ids the channels hold, not at whether they are audible. It cannot tell one
    // refusal from two, so a test can use it once per refusal it wants to prove.
    bool RefusalPlayed() const
    {
        for (int32_t c = 0; c < kSoundChannelCount; ++c)
            if (GetSoundChannelId(c) == kDropRefusedSound)
                return true;
        return false;
    }

    PlayerMobile* m_player = nullptr;
    DragGump* drag = nullptr;
    // Must stay declared above the recorder, which is built with a reference to it; members are
    // initialised in declaration order.
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

struct DropCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int32_t dragged; // graphic held (amount 3)
    // Builds the world around the player and answers the object dropped on; ground is true
    // when the drop goes to the ground under that object rather than onto it.
    std::function<WorldObject*(DragDropTest&, bool& ground)> build;
    Bytes expected; // empty: a refusal
};

class DropTable : public DragDropTest, public testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, TurnsIntoTheDropRequestOrTheRefusal)
{
    const DropCase& c = GetParam();
    Hold(c.dragged, 3);
    bool ground = false;
    // The world is built before ground is read, since build sets the flag through its reference.
    WorldObject* target = c.build(*this, ground);
    DropOutcome outcome = ground ? DropOnGround(drag, target) : DropOnObjectOutcome(drag, target);
    // An object that does not handle the drop passes it on to the ground beneath it, so an
    // onto-object case may be settled by either function.
    if (!ground && outcome == DropOutcome::NotHandled)
        outcome = DropOnGround(drag, target);
    if (c.expected.empty()) {
        EXPECT_EQ(outcome, DropOutcome::Refused);
        // Checking the packets as well as the outcome catches a drop that is refused on screen but
        // still sent.
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(RefusalPlayed());
        EXPECT_TRUE(DragAlive()) << "a refused drop keeps the item in hand";
    } else {
        EXPECT_EQ(outcome, DropOutcome::Done);
        // Stops here when nothing was sent, because the next line reads the first packet.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.expected);
        EXPECT_FALSE(RefusalPlayed());
        EXPECT_EQ(DraggedItem.dragGump, nullptr);
        EXPECT_FALSE(PickUpPending);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DropTable,
    testing::Values(
        DropCase{"Mobile", kPlain,
                 [](DragDropTest&, bool&) {
                     // A mobile takes the item as a container does: x and y are 0xFFFF, z is 0,
                     // and its own serial fills the container field.
                     auto* m = new Mobile(0x00000777, 400, 0);
                     m->PlaceAt(PackXY(101, 100), 0);
                     return static_cast<WorldObject*>(m);
                 },
                 DropBytes(kDragged, 0xFFFF, 0xFFFF, 0, 0x00000777)},
        DropCase{"ContainerOnTheGround", kPlain,
                 [](DragDropTest& t, bool&) { return static_cast<WorldObject*>(t.ItemAt(kChest, 0x40000200, 100, 102, 0)); },
                 DropBytes(kDragged, 0xFFFF, 0xFFFF, 0, 0x40000200)},
        DropCase{"EqualPileTakesItsPlaceAndSerial", kCoins,
                 [](DragDropTest& t, bool&) {
                     // The packet carries the pile's own place, 101, 99, 5, and its serial. The
                     // pile holds 40 and the hand 3, so the amounts need not match.
                     Item* pile = t.ItemAt(kCoins, 0x40000300, 101, 99, 5);
                     pile->m_amount = 40;
                     return static_cast<WorldObject*>(pile);
                 },
                 DropBytes(kDragged, 101, 99, 5, 0x40000300)},
        DropCase{"PileOfAnotherHueIsNoTarget", kCoins,
                 [](DragDropTest& t, bool&) {
                     Item* pile = t.ItemAt(kCoins, 0x40000301, 101, 99, 5);
                     pile->m_amount = 40;
                     // The held coins have hue 0, and this is the one difference from the case
                     // above. The fallback to the ground must not accept the drop either.
                     pile->m_hue = 33;
                     return static_cast<WorldObject*>(pile);
                 },
                 {}},
        DropCase{"SurfaceTakesTheItemOnTop", kPlain,
                 [](DragDropTest& t, bool&) {
                     t.LandAt(102, 100);
                     // The table stands at z 2 and is 6 high, so the item lands at z 8. 0xFFFFFFFF
                     // in the container field marks a drop into the world.
                     return static_cast<WorldObject*>(t.ItemAt(kTable, 0x40000400, 102, 100, 2));
                 },
                 DropBytes(kDragged, 102, 100, 8, 0xFFFFFFFF)},
        DropCase{"OpenLand", kPlain,
                 [](DragDropTest& t, bool& ground) {
                     ground = true;
                     // Three cells off on both axes is still in reach, although the straight-line
                     // distance is about 4.2. Together with the next case this shows that reach is
                     // not measured along the diagonal.
                     return static_cast<WorldObject*>(t.LandAt(97, 103));
                 },
                 DropBytes(kDragged, 97, 103, 0, 0xFFFFFFFF)},
        DropCase{"FourCellsAway", kPlain,
                 [](DragDropTest& t, bool& ground) {
                     ground = true;
                     // 104 - 100 is 4, one cell more than the offset accepted above.
                     return static_cast<WorldObject*>(t.LandAt(104, 100));
                 },
                 {}},
        DropCase{"BehindAWall", kPlain,
                 [](DragDropTest& t, bool& ground) {
                     ground = true;
                     // The wall fills the cell between the player at 100 and the land at 102. Two
                     // cells is within reach, so the wall alone causes the refusal.
                     t.ItemAt(kWall, 0x40000500, 101, 100, 0);
                     return static_cast<WorldObject*>(t.LandAt(102, 100));
                 },
                 {}},
        DropCase{"ImpassableOnTheCell", kPlain,
                 [](DragDropTest& t, bool& ground) {
                     ground = true;
                     t.LandAt(100, 101);
                     // One cell away with nothing in between; the wall on the target cell itself
                     // makes the ground refuse.
                     return static_cast<WorldObject*>(t.ItemAt(kWall, 0x40000501, 100, 101, 0));
                 },
                 {}},
        DropCase{"MobileOutOfReach", kPlain,
                 [](DragDropTest&, bool&) {
                     auto* m = new Mobile(0x00000778, 400, 0);
                     // Five cells away, which shows that the reach limit also applies to drops
                     // onto an object.
                     m->PlaceAt(PackXY(105, 100), 0);
                     return static_cast<WorldObject*>(m);
                 },
                 {}}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// A window that takes drops, standing in for the windows of later subsystems.
class DropWindow : public uitest::TestGump {
public:
    // Covers 100 by 100 pixels from 20, 20, so the releases at 50, 50 fall inside it.
    explicit DropWindow(bool spellbook) : uitest::TestGump(20, 20, 100, 100, 0x1234), m_spellbook(spellbook) {}
    bool AcceptsDrop() override { return true; }
    GumpKind Kind() const override { return m_spellbook ? GumpKind::Spellbook : GumpKind::None; }
    DropTarget DropTargetKind() const override { return m_spellbook ? DropTarget::Spellbook : DropTarget::None; }

private:
    bool m_spellbook;
};

TEST_F(DragDropTest, ReleaseOverWindowsSendsRefusesOrWaits)
{
    Item* book = ItemAt(kPlain, 0x40000600, 100, 100, 0);
    auto* spellbook = new DropWindow(true);
    // The packet names the book's serial as the container, and the window can only get it from its
    // owner.
    spellbook->m_owner = book;
    AttachGump(spellbook, nullptr);
    // Spans x from 300 to 399, so the release at 350, 50 hits this window and not the spellbook.
    auto* plain = new uitest::TestGump(300, 20, 100, 100, 0x2222);
    AttachGump(plain, nullptr);

    // Over a window that takes no drops nothing happens: the item stays in hand.
    Hold(kScroll, 1);
    Mouse(platform::MessageType::LeftButtonUp, 350, 50);
    EXPECT_TRUE(DragAlive());
    EXPECT_TRUE(sent.empty());

    // Only a spell scroll goes into a spellbook.
    Hold(kPlain, 1);
    Mouse(platform::MessageType::LeftButtonUp, 50, 50);
    EXPECT_TRUE(DragAlive());
    EXPECT_TRUE(RefusalPlayed());
    Hold(kScroll, 1);
    Mouse(platform::MessageType::LeftButtonUp, 50, 50);
    EXPECT_FALSE(DragAlive());
    // The count covers the whole test, so it also proves that the refused cup sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], DropBytes(kDragged, 0xFFFF, 0xFFFF, 0, 0x40000600));
    // The drag gump captures the mouse while it lives; a capture left behind would point at a gump
    // that is gone.
    EXPECT_EQ(CaptureGump, nullptr);
}

TEST_F(DragDropTest, ReleaseOverANameBarDropsOntoItsObject)
{
    auto* mobile = new Mobile(0x00000779, 400, 0);
    mobile->PlaceAt(PackXY(101, 101), 0);
    auto* bar = new NameBarGump(mobile);
    bar->m_x = 10;
    bar->m_y = 400;
    bar->serial = 0x00000779;
    AttachGump(bar, nullptr);
    ASSERT_EQ(sent.size(), 1u); // the bar asks for the mobile's name
    // Emptied so that the count after the release covers the drop alone.
    sent.clear();
    Hold(kPlain, 1);
    // The bar sits at 10, 400, so this point is inside it. The mobile itself is not under the
    // pointer; the bar leads to it.
    Mouse(platform::MessageType::LeftButtonUp, 20, 405);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], DropBytes(kDragged, 0xFFFF, 0xFFFF, 0, 0x00000779));
}

// The drag image, row by row: '.' transparent, 'R' the art's red.
std::vector<std::string> ImageRows(DragGump* gump)
{
    std::vector<std::string> rows;
    const uint16_t* block = gump->ImageBlock(0);
    const uint16_t* pixels = GumpBlockPixels(block);
    for (int32_t y = 0; y < GumpBlockHeight(block); ++y) {
        std::string row;
        for (int32_t x = 0; x < GumpBlockWidth(block); ++x) {
            // Rows are stepped by the stride, counted in pixels, because it may be wider than the
            // visible width.
            uint16_t p = pixels[y * gump->m_stride + x];
            // An unexpected colour becomes '?', so a failed comparison shows where it is.
            row += p == 0 ? '.' : p == 0x7C00 ? 'R' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(DragDropTest, APileOfThreeIsDrawnTwiceFiveApartAndCentredOnThePointer)
{
    DragGump* gump = Hold(kCoins, 3);
    // The 4 by 3 art is drawn at 0, 0 and again at 5, 5, giving 4 + 5 = 9 columns and 3 + 5 = 8
    // rows.
    EXPECT_EQ(ImageRows(gump), (std::vector<std::string>{
                                   "RRRR.....",
                                   "RRRR.....",
                                   "RRRR.....",
                                   ".........",
                                   ".........",
                                   ".....RRRR",
                                   ".....RRRR",
                                   ".....RRRR",
                               }));
    // Half of 9 is rounded down to 4, so the left edge is 316; the top edge is 236.
    EXPECT_EQ(gump->m_x, 320 - 9 / 2);
    EXPECT_EQ(gump->m_y, 240 - 8 / 2);
    EXPECT_EQ(CaptureGump, gump);
    EXPECT_STREQ(gump->m_debugName, "drag gump");
    // One coin shows the first pile art, not a second copy; absent here (and no art 0 either),
    // a framed square shows instead of nothing.
    DragGump* single = Hold(kCoins, 1);
    ASSERT_EQ(single->m_width, 16);
    ASSERT_EQ(single->m_height, 16);
    const uint16_t* pixels = GumpBlockPixels(single->ImageBlock(0));
    EXPECT_EQ(pixels[0], 0x7FFF);
    // The middle of the square is grey, while its corner above is white: a frame with a filled
    // inside.
    EXPECT_EQ(pixels[8 * single->m_stride + 8], 0x4210);
}

TEST_F(DragDropTest, OnAFiveSixFiveScreenTheImageIsConvertedOnce)
{
    // The option only takes effect through RefreshDrawingOptions, and both come before Hold so
    // that the image is made for the new format.
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    DragGump* gump = Hold(kCoins, 3);
    const uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
    // Red 0x7C00 becomes 0xF800 when converted once. A second conversion would shift the red bits
    // again and lose the top one.
    EXPECT_EQ(pixels[0], 0xF800);
    // The option is global, so it is put back for the tests that follow.
    SetBoolOption(u"Use565$", false);
    RefreshDrawingOptions();
}

TEST_F(DragDropTest, AHuedItemIsDrawnThroughItsHue)
{
    const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(9, 0x001F, "Blue")});
    // Loaded before Hold, since the drag image is drawn with the hue. The size is passed along
    // because the binary data may contain zero bytes.
    LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
    DragGump* gump = Hold(kCoins, 3, 10);
    const uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
    EXPECT_EQ(pixels[0], 0x001F);
    // Row 5, column 8 is the top right pixel of the second copy, so both copies are hued.
    EXPECT_EQ(pixels[5 * gump->m_stride + 8], 0x001F);
    // Column 8 of the first row lies outside both copies and must stay 0; the hue may not colour
    // transparent pixels.
    EXPECT_EQ(pixels[8], 0);
}

TEST_F(DragDropTest, AGumpArtItemShowsItsGumpArt)
{
    DragGump* gump = Hold(13700, 1);
    ASSERT_EQ(gump->m_width, 3);
    ASSERT_EQ(gump->m_height, 2);
    const uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
    // Reads six pixels in one run, which relies on this image having a stride equal to its width
    // of 3.
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + 6), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
}

// Needs no fixture: both lookups are called without a world, windows or data files being set up.
TEST(ContainerTables, GraphicsMapToArtAndArtToItsItemRectangle)
{
    struct Row {
        int32_t graphic, art;
        ScreenRect rect;
    };
    const Row rows[] = {
        {3701, 60, {44, 65, 186, 159}},  {3702, 61, {29, 34, 137, 128}},  {6871, 62, {33, 36, 142, 148}},
        {9434, 63, {19, 47, 182, 123}},  {3645, 68, {20, 10, 170, 100}},  {2619, 72, {16, 10, 154, 94}},
        {2630, 81, {16, 10, 154, 94}},   {10253, 265, {10, 10, 160, 105}}, {4006, 2330, {0, 0, 282, 230}},
        {9755, 10851, {60, 33, 460, 348}}, {1, 9, {20, 85, 124, 196}},
        // The graphic is taken as an unsigned 16-bit value.
        {3701 - 65536, 60, {44, 65, 186, 159}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetContainerGumpId(r.graphic), r.art) << r.graphic;
        ScreenRect rect{};
        GetLayoutRect(r.art, rect);
        // Compared as whole vectors, so a failure prints all four edges at once.
        EXPECT_EQ(std::vector<int32_t>({rect.left, rect.top, rect.right, rect.bottom}),
                  std::vector<int32_t>({r.rect.left, r.rect.top, r.rect.right, r.rect.bottom}))
            << r.art;
    }
    ScreenRect other{};
    GetLayoutRect(64, other);
    EXPECT_EQ(other.right, 152);
    // The rectangle still holds 152 from the call before, so 200 proves that an art number absent
    // from the rows above also writes a result.
    GetLayoutRect(12345, other);
    EXPECT_EQ(other.right, 200);
}

} // namespace

namespace {

// The same drop over a real connection: the bytes reach the loopback shard deciphered, and the
// demo shard's answer shows the item inside the mobile's pack.
TEST_F(DragDropTest, TheDropReachesTheShardWhichAnswersWithTheItemsNewPlace)
{
    // With the recorder removed, the drop goes out through the connection made below.
    SetSentPacketSink(nullptr);
    peer::TestServer server;
    // A fixed seed, set before the connection exists and put back to 0 at the end.
    SetConnectionSeed(0x0A0B0C0D);
    EnsureConnection();
    SetCurrentConnectionRecord(AddConnectionRecord("Velmora Test", GetMainConnection()));
    ASSERT_TRUE(ConnectMainConnection(0x7F000001, server.LoginPort()));
    ASSERT_EQ(ConnectMainToGameServer(0x7F000001, server.GamePort()), GameServerConnectResult::Connected);
    EnableGameMode(true);
    peer::RegisterDemoItem({kDragged, kPlain, 1, 0});
    // Packet id, serial 40 00 01 00, then amount 1. It is handed straight to the shard's answering
    // code, which must regard the item as in hand before it accepts the drop; an empty answer
    // means no rejection.
    peer::ClientPacket pickUp{0x07, {0x07, 0x40, 0x00, 0x01, 0x00, 0x00, 0x01}};
    EXPECT_TRUE(peer::AnswerPickUp(pickUp).empty());

    auto* mobile = new Mobile(0x00000777, 400, 0);
    mobile->PlaceAt(PackXY(101, 100), 0);
    ASSERT_EQ(DropOnObjectOutcome(drag, mobile), DropOutcome::Done);
    // Client and server run in the same thread, so they take turns until the packet has arrived.
    // The limit of 2000 passes turns a lost packet into a failure, not a hang.
    for (int pass = 0; pass < 2000 && server.CountReceived(peer::Side::Game, 0x08) == 0; ++pass) {
        NetworkPump();
        server.Poll(1);
    }
    ASSERT_EQ(server.CountReceived(peer::Side::Game, 0x08), 1);
    const peer::ClientPacket* drop = nullptr;
    for (const peer::ClientPacket& p : server.Received(peer::Side::Game))
        if (p.id == 0x08)
            drop = &p;
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->bytes, DropBytes(kDragged, 0xFFFF, 0xFFFF, 0, 0x00000777));
    // The answer is computed from the bytes that really arrived, so the enciphering and
    // deciphering are covered as well.
    peer::Answers answers = peer::AnswerDrop(*drop);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1][0], ToByte(PacketId::ItemRevision));
    // Serial 0x40000100, graphic 0x1001, amount 1, then x and y of 0 in place of the 0xFFFF that
    // was sent, container 0x00000777 and hue 0.
    EXPECT_EQ(answers[0], (Bytes{0x25, 0x40, 0x00, 0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x07, 0x77, 0x00, 0x00}));
    // The item left the hand: a second drop of it is refused.
    EXPECT_EQ(peer::AnswerDrop(*drop)[0][0], ToByte(PacketId::PickUpRejection));
    // The demo items and the connection are global and TearDown does not touch them, so they are
    // cleared here.
    peer::ClearDemoItems();
    EnableGameMode(false);
    ShutdownConnections();
    SetConnectionSeed(0);
}

} // namespace
