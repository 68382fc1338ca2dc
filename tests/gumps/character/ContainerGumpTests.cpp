// The container window: what its image shows (golden pixels), what a point hits, the click and
// drag machine under scripted input, the drops it turns into 0x08, and what closing it releases.
#include "ContainerFixture.h"

#include "net/PacketIds.h"
#include "ui/Cursor.h"
#include "ui/MouseInput.h"

namespace gumptest {
namespace {

// Checks the container window from three sides: the pixels of its image, the item found under a
// point, and the packets that clicks, drags and drops send. Tests add items through packets and
// then either call the window directly or feed it mouse messages with a clock they advance by
// hand. Timed and distance-based behaviour shows up only when a per-tick mouse update runs, so
// those tests call Tick after moving. Expected positions follow from the 10 x 10 item images and
// the backpack's layout rectangle.
constexpr uint32_t kGem = 0x40000201;
constexpr uint32_t kShirt = 0x40000202;
constexpr uint32_t kPouch = 0x40000203;
constexpr uint32_t kHeld = 0x40000300;

// Moves red and green up one bit and leaves blue alone, so the new lowest green bit is 0: white
// 0x7FFF becomes 0xFFDF and red 0x7C00 becomes 0xF800.
uint16_t To565(uint16_t c) { return static_cast<uint16_t>((c & 0xFFE0) << 1 | (c & 0x1F)); }

// Adds an item already in hand and a single mouse tick to the container world, so that drops can
// be tested without lifting anything first.
class ContainerGumpTest : public ContainerTest {
protected:
    // The held item as PickUpObject leaves it, with its drag gump (a 10 x 10 image).
    void Hold(int32_t graphic, uint16_t amount, uint16_t hue = 0)
    {
        DraggedItem = {};
        DraggedItem.serial = kHeld;
        DraggedItem.graphic = DraggedItem.displayGraphic = static_cast<uint16_t>(graphic);
        DraggedItem.hue = DraggedItem.drawHue = hue;
        DraggedItem.amount = amount;
        // Only the gem gets the stackable bit, matching its tile data; the flags are not looked up
        // here.
        DraggedItem.tileFlags = graphic == kGemGraphic ? 0x800 : 0;
        MoveTo(320, 240);
        // Comes last because CreateDragGump takes no arguments and has only the global DraggedItem
        // to work from.
        DraggedItem.dragGump = CreateDragGump();
    }
    // The mouse moved (pressed or not) and one per-tick mouse update ran.
    void Tick(int32_t x, int32_t y)
    {
        // The position must be set before the update, which is where a started drag or an overdue
        // single click is noticed.
        MoveTo(x, y);
        UpdateMouseHover();
    }
};

TEST_F(ContainerGumpTest, AnEmptyBackpackShowsItsArtAndHitsNothing)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_width, 230);
    EXPECT_EQ(window->m_height, 200);
    // Steps of 7 sample the whole image without testing all 46,000 pixels.
    for (int32_t y = 0; y < 200; y += 7)
        for (int32_t x = 0; x < 230; x += 7) {
            ASSERT_EQ(Pixel(window, x, y), kArtColour) << x << "," << y;
            ASSERT_EQ(window->ContainerItemAt(x, y), nullptr);
        }
    // A second container packet brings the same window forward.
    HandleOpenContainer(OpenPacket(kBackpack, 60));
    EXPECT_EQ(GetTopGumpHead(), window);
    // The window is the head and nothing follows it, so the second packet made no second window.
    EXPECT_EQ(window->m_next, nullptr);
}

TEST_F(ContainerGumpTest, PilesHuesAndTheHoverHighlight)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    Add(kGem, kGemGraphic, 60, 80, 3);                // a pile: a copy at (+5, +5)
    Add(kShirt, kShirtGraphic, 100, 100, 1, 10);      // partial hue: only grey pixels take it
    Add(kGem + 10, kGemGraphic, 140, 120, 1, 10);     // full hue

    // The pile covers x 60 to 69 and y 80 to 89, its copy x 65 to 74 and y 85 to 94. So (66, 94)
    // lies only in the copy, one pixel into its white half, while (72, 82) is right of the first
    // image and above the copy.
    EXPECT_EQ(Pixel(window, 60, 80), kWhite);
    EXPECT_EQ(Pixel(window, 65, 80), kRed);
    EXPECT_EQ(Pixel(window, 66, 94), kWhite) << "only the copy covers this pixel";
    EXPECT_EQ(Pixel(window, 72, 82), kArtColour);
    EXPECT_EQ(window->ContainerItemAt(66, 94), FindObjectBySerial(kGem)) << "the copy hits its pile";
    EXPECT_EQ(window->ContainerItemAt(72, 82), nullptr);

    // The shirt's red half keeps its colour. The gem, hued in full, turns blue in both halves.
    EXPECT_EQ(Pixel(window, 100, 100), kBlue);
    EXPECT_EQ(Pixel(window, 106, 100), kRed);
    EXPECT_EQ(Pixel(window, 140, 120), kBlue);
    EXPECT_EQ(Pixel(window, 146, 120), kBlue);

    // The highlight replaces the shirt's own hue and ignores its partial flag. Moving to an empty
    // spot must bring back both the hue and the untouched red half.
    window->OnMouseOver(101, 101);
    EXPECT_EQ(window->m_hoverItem, FindObjectBySerial(kShirt));
    EXPECT_EQ(Pixel(window, 100, 100), kGreen);
    EXPECT_EQ(Pixel(window, 106, 100), kGreen) << "the highlight hues the whole image";
    window->OnMouseOver(5, 5);
    EXPECT_EQ(window->m_hoverItem, nullptr);
    EXPECT_EQ(Pixel(window, 100, 100), kBlue);
    EXPECT_EQ(Pixel(window, 106, 100), kRed);
}

TEST_F(ContainerGumpTest, TheItemAddedLastIsOnTopAndHitFirst)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    Add(kGem, kGemGraphic, 60, 80, 1, 10);
    Add(kShirt, kShirtGraphic, 62, 80);
    EXPECT_EQ(Pixel(window, 62, 80), kWhite) << "the shirt (unhued) covers the blue gem";
    // The gem covers x 60 to 69 and the shirt 62 to 71. Both lie under x = 63, where the later one
    // wins; x = 61 belongs to the gem alone.
    EXPECT_EQ(window->ContainerItemAt(63, 81), FindObjectBySerial(kShirt));
    EXPECT_EQ(window->ContainerItemAt(61, 81), FindObjectBySerial(kGem));
}

TEST_F(ContainerGumpTest, ArrivingItemsAreKeptInsideTheLayoutAndLeavingOnesLeaveNoTrace)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    // Backpack layout (44, 65, 186, 159); the right and bottom rules win.
    Item* far = Add(kGem, kGemGraphic, 220, 190);
    // An arriving item stays one pixel clear of the border: 186 - 1 - 10 = 175 and 159 - 1 - 10 =
    // 148 here, and 44 + 1 = 45 and 65 + 1 = 66 for the shirt below.
    EXPECT_EQ(far->m_x, 186 - 1 - kItemSize);
    EXPECT_EQ(far->m_y, 159 - 1 - kItemSize);
    Item* near = Add(kShirt, kShirtGraphic, 0, 0);
    EXPECT_EQ(near->m_x, 45);
    EXPECT_EQ(near->m_y, 66);
    EXPECT_EQ(Pixel(window, 45, 66), kWhite);

    // The delete packet alone must repaint the spot; the test asks for no redraw.
    HandleDeleteObject(U32({0x1D}, kShirt));
    EXPECT_EQ(FindObjectBySerial(kShirt), nullptr);
    EXPECT_EQ(Pixel(window, 45, 66), kArtColour);
    EXPECT_EQ(window->ContainerItemAt(46, 67), nullptr);
}

TEST_F(ContainerGumpTest, HairInACorpseIsNeitherDrawnNorHit)
{
    auto* corpse = new Corpse(0x40000400, kCorpseGraphic);
    corpse->PlaceAt(PackXY(100, 101), 0);
    // The hair's tile has layer 11. The shirt beside it is the control, showing that the corpse's
    // other contents are drawn and hit.
    Add(0x40000401, kHairGraphic, 50, 100, 1, 0, corpse->Serial());
    Add(0x40000402, kShirtGraphic, 80, 100, 1, 0, corpse->Serial());
    HandleOpenContainer(OpenPacket(corpse->Serial(), 9));
    auto* window = GumpCast<ContainerGump>(GetTopGumpHead());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Pixel(window, 50, 100), kArtColour);
    EXPECT_EQ(window->ContainerItemAt(51, 101), nullptr);
    EXPECT_EQ(Pixel(window, 80, 100), kWhite);
    EXPECT_EQ(window->ContainerItemAt(81, 101), FindObjectBySerial(0x40000402));
    // Closing a corpse keeps what it holds.
    window->OnRightButtonUp(1, 1);
    // This differs from the backpack, whose contents are released when its window closes.
    EXPECT_NE(FindObjectBySerial(0x40000402), nullptr);
}

TEST_F(ContainerGumpTest, BoardPiecesAreGumpArtAndReachIntoTheStripAboveTheBoard)
{
    auto* board = new ContainerItem(0x40000800, 4006, 0, true);
    board->PlaceAt(PackXY(100, 101), 0);
    // A piece's gump art is its graphic minus 11369, here 3000. Graphic 100 would give a negative
    // number, so that piece has no image and cannot be hit.
    Add(0x40000801, 11369 + 3000, 50, 5, 1, 0, board->Serial());
    Add(0x40000802, 100, 100, 100, 1, 0, board->Serial()); // no gump art below 11369
    HandleOpenContainer(OpenPacket(board->Serial(), 2330));
    auto* window = GumpCast<ContainerGump>(GetTopGumpHead());
    ASSERT_NE(window, nullptr);
    // The window is 20 rows taller than its art, and the art starts at row 20. Pieces count from
    // the top of the window, so the one at y = 5 begins inside the clear strip.
    EXPECT_EQ(window->m_height, 230 + 20);
    EXPECT_EQ(Pixel(window, 0, 0), 0) << "the strip above the board is clear";
    EXPECT_EQ(Pixel(window, 0, 25), kArtColour);
    EXPECT_EQ(Pixel(window, 52, 7), 0x5555);
    EXPECT_EQ(window->ContainerItemAt(52, 7), FindObjectBySerial(0x40000801));
    EXPECT_EQ(Pixel(window, 101, 101), kArtColour);
    EXPECT_EQ(window->ContainerItemAt(101, 101), nullptr);
}

TEST_F(ContainerGumpTest, AHueOutsideTheTableDrawsUnhued)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    // Hues the world did not bring into the table's range (the world clamps what 0x25 brings).
    Item* gem = Add(kGem, kGemGraphic, 60, 80);
    for (uint16_t hue : {uint16_t{0x4000}, uint16_t{60000}, uint16_t{3001}}) {
        gem->m_hue = hue;
        // Writing m_hue directly repaints nothing, so the image has to be redrawn before its
        // pixels are read.
        window->DrawWhole();
        EXPECT_EQ(Pixel(window, 60, 80), kWhite) << hue;
        EXPECT_EQ(Pixel(window, 66, 80), kRed) << hue;
    }
}

// Needs no fixture, as the sound depends on nothing but the art number and the direction. Arts
// without a sound give 0 both ways.
TEST(ContainerSounds, OpeningAndClosingSoundsByArt)
{
    struct Row {
        int32_t art, opening, closing;
    };
    const Row rows[] = {{60, 72, 88},  {61, 72, 88},   {62, 47, 46},   {270, 47, 46}, {63, 79, 88},
                        {264, 79, 88}, {66, 45, 44},   {267, 45, 44},  {10851, 391, 457},
                        {9, 0, 0},     {2330, 0, 0},   {64, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(GetContainerSound(r.art, true), r.opening) << r.art;
        EXPECT_EQ(GetContainerSound(r.art, false), r.closing) << r.art;
    }
}

TEST_F(ContainerGumpTest, OnA565ScreenTheImageHoldsConvertedPixels)
{
    // Set before the window opens, so its image is built with converted pixels from the start.
    SetBoolOption(u"Use565$", true);
    RefreshDrawingOptions();
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    Add(kShirt, kShirtGraphic, 60, 80);
    Add(kGem, kGemGraphic, 100, 100, 1, 10);
    EXPECT_EQ(Pixel(window, 0, 0), To565(kArtColour));
    EXPECT_EQ(Pixel(window, 60, 80), To565(kWhite));
    EXPECT_EQ(Pixel(window, 66, 80), To565(kRed));
    // Blue has the same value in both formats, so this pixel shows that the hue is applied, while
    // the white and red ones show the conversion.
    EXPECT_EQ(Pixel(window, 100, 100), To565(kBlue));
}

TEST_F(ContainerGumpTest, ADragStartsAtFivePixelsNotFour)
{
    OpenBackpack();
    Add(kShirt, kShirtGraphic, 60, 80);
    Mouse(platform::MessageType::LeftButtonDown, 62, 82);
    // Four pixels on both axes at once are about 5.7 in a straight line and still no drag, while
    // five on x alone, from 62 to 67, start one. The limit therefore applies to each axis
    // separately.
    Tick(66, 86);
    EXPECT_TRUE(SentWithId(PacketId::PickUpItem).empty()) << "4 pixels are still a click";
    Tick(67, 82);
    // A single item is lifted without asking for an amount, so the request goes out in the same
    // tick.
    ASSERT_EQ(SentWithId(PacketId::PickUpItem).size(), 1u);
    EXPECT_EQ(DraggedItem.serial, kShirt);
    EXPECT_EQ(FindObjectBySerial(kShirt), nullptr) << "the lifted item left the backpack";
}

TEST_F(ContainerGumpTest, ADoubleClickUsesTheItemUnlessThePlayerIsDead)
{
    ContainerGump* window = OpenBackpack();
    Add(kShirt, kShirtGraphic, 60, 80);
    Click(62, 82);
    // 100 ms is inside the 500 ms double-click time, so the second click completes the pair.
    now += 100;
    Click(62, 82);
    ASSERT_EQ(SentWithId(PacketId::DoubleClick).size(), 1u);
    EXPECT_EQ(SentWithId(PacketId::DoubleClick)[0], U32({0x06}, kShirt));

    sent.clear();
    m_player->m_dead = 1;
    // Far beyond the double-click time, so the next click starts a new pair instead of joining the
    // earlier one.
    now += 2000;
    Click(62, 82);
    now += 100;
    Click(62, 82);
    EXPECT_TRUE(SentWithId(PacketId::DoubleClick).empty());
    // The click machine must come back to idle, even though the double click was ignored.
    EXPECT_EQ(window->m_clickState, 0);
}

TEST_F(ContainerGumpTest, ASingleClickAsksForTheNameOnceTheDoubleClickTimeIsOver)
{
    OpenBackpack();
    Add(kShirt, kShirtGraphic, 60, 80);
    Click(62, 82);
    // At this point the click could still become a double click, so nothing may be sent; 501 ms
    // later it no longer can.
    Tick(62, 82);
    EXPECT_TRUE(SentWithId(PacketId::SingleClick).empty());
    now += 501;
    Tick(62, 82);
    ASSERT_EQ(SentWithId(PacketId::SingleClick).size(), 1u);
    EXPECT_EQ(SentWithId(PacketId::SingleClick)[0], U32({0x09}, kShirt));
}

TEST_F(ContainerGumpTest, TheMinimisedBackpackShowsItsSmallArtAndADoubleClickRestoresIt)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    // Away from the origin, so that the position restored at the end can be told from a default
    // one. Clicks are in screen coordinates, hence the 100 added to the window's own (110, 170).
    MoveGumpTo(window, 100, 100, 1, nullptr, 0);
    Click(100 + 110, 100 + 170); // the hot area over the art
    ASSERT_EQ(window->m_minimised, 1);
    Present();
    EXPECT_EQ(Shown(window->m_x + 1, window->m_y + 1), 0x1111);
    // HitTest takes window coordinates. The small art is 30 x 20, so (29, 19) is its last pixel.
    EXPECT_TRUE(window->HitTest(29, 19));
    EXPECT_FALSE(window->HitTest(30, 20)) << "the minimised form hits only its own size";

    // Read from the window, as the minimised form need not sit where the full one did.
    const int32_t x = window->m_x + 5, y = window->m_y + 5;
    Click(x, y);
    now += 100;
    Click(x, y);
    EXPECT_EQ(window->m_minimised, 0);
    EXPECT_EQ(window->m_x, 100);
    EXPECT_EQ(window->m_y, 100);
}

TEST_F(ContainerGumpTest, TheBlinkingEyesOfArtNineToggle)
{
    auto* chest = new ContainerItem(0x40000500, kChestGraphic, 0, true);
    chest->PlaceAt(PackXY(100, 101), 0);
    HandleOpenContainer(OpenPacket(chest->Serial(), 9));
    auto* window = GumpCast<ContainerGump>(GetTopGumpHead());
    ASSERT_NE(window, nullptr);
    // The first blink comes after 20 frames, later ones after 5 to 24 (shared by every window).
    int32_t frames = 0;
    // The cap ends the loop if the eyes never blink; frames is then 30 and fails the upper check.
    while (Pixel(window, 45, 30) == kArtColour && frames < 30) {
        window->Update();
        ++frames;
    }
    // The countdown is shared, so earlier tests may have left it partway. The range therefore
    // allows both the first wait and the later ones.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 24);
    EXPECT_EQ(Pixel(window, 45, 30), 0x3333);
}

// One drop and the exact packet it must send; an empty expected also means that DropItem returns
// false.
struct DropCase {
    const char* name;
    int32_t held;          // graphic held
    int32_t x, y;          // drop point
    bool partnerPane;
    Bytes expected;        // empty: refused
};

// Builds 0x08: item, x, y, z and target, 14 bytes in all. The target is a container, or a pile to
// merge with.
Bytes DropBytes(uint32_t item, uint16_t x, uint16_t y, uint8_t z, uint32_t container)
{
    Bytes b = U16(U16(U32({0x08}, item), x), y);
    b.push_back(z);
    return U32(b, container);
}

TEST_F(ContainerGumpTest, DropsTurnIntoTheDropRequest)
{
    // The item is centred on the point, 100 - 5 = 95, then limited to the layout: 185 - 5 = 180
    // becomes 186 - 10 = 176, and -5 becomes 44 and 65. A matching pile gives its own position and
    // serial. A pouch becomes the target with 0xFFFF for both coordinates, while any other item is
    // ignored and the backpack stays the target.
    const DropCase cases[] = {
        {"into the bag, centred on the point", kShirtGraphic, 100, 100, false, DropBytes(kHeld, 95, 95, 0, kBackpack)},
        {"at the right edge", kShirtGraphic, 185, 100, false, DropBytes(kHeld, 176, 95, 0, kBackpack)},
        {"at the top-left corner", kShirtGraphic, 0, 0, false, DropBytes(kHeld, 44, 65, 0, kBackpack)},
        {"onto a pile of the same gem", kGemGraphic, 62, 82, false, DropBytes(kHeld, 60, 80, 0, kGem)},
        {"onto another item", kShirtGraphic, 62, 82, false, DropBytes(kHeld, 57, 77, 0, kBackpack)},
        {"onto a pouch", kShirtGraphic, 122, 122, false, DropBytes(kHeld, 0xFFFF, 0xFFFF, 0, kPouch)},
        {"into a partner's trade pane", kShirtGraphic, 100, 100, true, {}},
    };
    for (const DropCase& c : cases) {
        DeleteAllGumps();
        ContainerGump* window = OpenBackpack();
        ASSERT_NE(window, nullptr);
        // The items are added again only when they are gone, because closing a backpack can
        // release what it holds.
        if (FindObjectBySerial(kGem) == nullptr) {
            Add(kGem, kGemGraphic, 60, 80, 3);
            Add(kPouch, kPouchGraphic, 120, 120);
        }
        window->m_partnerPane = c.partnerPane;
        Hold(c.held, 2);
        // Cleared right before the drop, so the comparison below covers everything it sends:
        // exactly one packet, or none when refused.
        sent.clear();
        const bool taken = window->DropItem(c.x, c.y);
        EXPECT_EQ(taken, !c.expected.empty()) << c.name;
        EXPECT_EQ(sent, c.expected.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.expected}) << c.name;
    }
}

TEST_F(ContainerGumpTest, ReleasingTheHeldItemOverTheWindowDropsIt)
{
    ContainerGump* window = OpenBackpack();
    ASSERT_NE(window, nullptr);
    Hold(kShirtGraphic, 1);
    // Kept now, because the drop destroys the gump and the test needs the old pointer to ask about
    // it.
    Gump* drag = DraggedItem.dragGump;
    // Brings the mouse over the window and runs an update before the button is released there.
    Tick(100, 100);
    Mouse(platform::MessageType::LeftButtonUp, 100, 100);
    ASSERT_EQ(SentWithId(PacketId::DropItem).size(), 1u);
    EXPECT_EQ(SentWithId(PacketId::DropItem)[0], DropBytes(kHeld, 95, 95, 0, kBackpack));
    EXPECT_FALSE(IsValidObject(drag));
}

TEST_F(ContainerGumpTest, ClosingReleasesTheContentsAndTheBankBox)
{
    ContainerGump* window = OpenBackpack();
    Add(kShirt, kShirtGraphic, 60, 80);
    window->OnRightButtonUp(1, 1);
    EXPECT_FALSE(IsValidObject(window));
    EXPECT_EQ(FindObjectBySerial(kShirt), nullptr) << "a closed backpack is asked for again";
    // Only the contents go; the backpack itself stays on the player.
    EXPECT_NE(FindObjectBySerial(kBackpack), nullptr);

    constexpr uint32_t kBank = 0x40000600;
    Receive(HandleEquipItem, Equip(kBank, kChestGraphic, 29, kPlayerSerial));
    HandleOpenContainer(OpenPacket(kBank, 9));
    auto* bank = GumpCast<ContainerGump>(GetTopGumpHead());
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(GetBankContainerGump(), bank);
    // Deleting the window directly must clean up as well: the global bank pointer, the bank box
    // and the player's layer 29 are all cleared.
    delete bank;
    EXPECT_EQ(GetBankContainerGump(), nullptr);
    EXPECT_EQ(FindObjectBySerial(kBank), nullptr);
    EXPECT_EQ(m_player->GetLayerItem(29), nullptr);
}

// The server's player update moves the player as a walk does: the bank window goes with it, and
// an update for another serial leaves it open.
TEST_F(ContainerGumpTest, ThePlayerUpdateClosesTheBankWindow)
{
    constexpr uint32_t kBank = 0x40000600;
    Receive(HandleEquipItem, Equip(kBank, kChestGraphic, 29, kPlayerSerial));
    HandleOpenContainer(OpenPacket(kBank, 9));
    ASSERT_NE(GetBankContainerGump(), nullptr);
    // Both updates carry the player's present position, so what closes the window is an update for
    // the player's serial, not a change of place.
    UpdatePlayer(kPlayerSerial + 1, 400, 0, 0, 0, m_player->m_x, m_player->m_y, 0, 0, m_player->m_z);
    EXPECT_NE(GetBankContainerGump(), nullptr);
    UpdatePlayer(kPlayerSerial, 400, 0, 0, 0, m_player->m_x, m_player->m_y, 0, 0, m_player->m_z);
    EXPECT_EQ(GetBankContainerGump(), nullptr);
    EXPECT_EQ(FindObjectBySerial(kBank), nullptr);
}

} // namespace
} // namespace gumptest
