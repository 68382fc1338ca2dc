// The paperdoll: its composed image (golden pixels of the figure, worn items, a robe over a
// shirt, the female fallback, the ghost of a lifted item), the layer under a point, clicks while
// dead, and the open-paperdoll packet.
#include "ContainerFixture.h"

#include "gumps/character/CharacterGumps.h"
#include "gumps/character/PaperdollGump.h"
#include "gumps/interaction/OverheadText.h"
#include "graphics/BackBuffer.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "net/PacketIds.h"
#include "peer/WorldScript.h"
#include "services/MessageStore.h"
#include "ui/NameBars.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/MouseInput.h"
#include "ui/WindowServices.h"

namespace gumptest {
namespace {

constexpr int32_t kRobeGraphic = 0x1F03;
constexpr int32_t kRingGraphic = 0x108A;
constexpr uint32_t kShirt = 0x40000701;
constexpr uint32_t kRobe = 0x40000702;
constexpr uint32_t kRing = 0x40000703;
constexpr uint16_t kBody = 0x4210;       // grey: the figure
constexpr uint16_t kFemaleBody = 0x2108;
constexpr uint16_t kShirtMale = 0x7C00;
constexpr uint16_t kShirtFemale = 0x03E0;
constexpr uint16_t kRobeColour = 0x001F;
constexpr uint16_t kPackColour = 0x7FE0;
// Gump-local points the fixture's worn art covers (the figure is drawn at 8, 19).
constexpr int32_t kShirtX = 30, kShirtY = 175;  // shirt art rows 150..169
constexpr int32_t kRobeX = 30, kRobeY = 60;     // robe art rows 30..80

uint16_t ShirtMale(int32_t, int32_t y) { return y >= 150 && y < 170 ? kShirtMale : 0; }
uint16_t ShirtFemale(int32_t, int32_t y) { return y >= 150 && y < 170 ? kShirtFemale : 0; }
// The figure leaves its left strip clear, where the jewellery boxes show.
uint16_t MaleFigure(int32_t x, int32_t) { return x < 16 ? 0 : kBody; }
uint16_t FemaleFigure(int32_t x, int32_t) { return x < 16 ? 0 : kFemaleBody; }
uint16_t Robe(int32_t, int32_t y) { return y >= 30 && y <= 80 ? kRobeColour : 0; }

class PaperdollTest : public ContainerTest {
protected:
    std::vector<fixtures::ItemTileDef> ExtraTiles() override
    {
        return {{kRobeGraphic, 0x400000, 1, 22, 0, 500, 0, 0, 1, "robe"},
                {kRingGraphic, 0x400000, 1, 8, 0, 700, 0, 0, 1, "ring"}};
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = ContainerTest::ExtraGumpArt();
        art.emplace(2000, fixtures::MakeSolidGump(260, 290, 0x0421));
        art.emplace(2001, fixtures::MakeSolidGump(260, 290, 0x0421));
        art.emplace(2030, fixtures::MakeSolidGump(40, 30, 0x1111));
        art.emplace(12, fixtures::MakeGumpFrom(120, 240, MaleFigure));
        art.emplace(13, fixtures::MakeGumpFrom(120, 240, FemaleFigure));
        art.emplace(50400, fixtures::MakeGumpFrom(40, 200, ShirtMale));
        art.emplace(60400, fixtures::MakeGumpFrom(40, 200, ShirtFemale));
        art.emplace(50500, fixtures::MakeGumpFrom(40, 120, Robe));
        art.emplace(50600, fixtures::MakeSolidGump(10, 10, kPackColour));
        art.emplace(9028, fixtures::MakeSolidGump(20, 20, 0x2222));
        art.emplace(9274, fixtures::MakeSolidGump(20, 20, 0x3333));
        return art;
    }
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        auto art = ContainerTest::CursorArt();
        art[0x4000 + kRingGraphic] = fixtures::MakeArtRecordFrom(6, 4, [](int32_t, int32_t) -> uint16_t { return kWhite; });
        return art;
    }
    void Wear(uint32_t serial, int32_t graphic, uint8_t layer) { Receive(HandleEquipItem, Equip(serial, graphic, layer, kPlayerSerial)); }
    static Bytes OpenPaperdollPacket(uint32_t serial, const std::string& title, uint8_t flags)
    {
        Bytes b = U32({0x88}, serial);
        std::string field = title;
        field.resize(60, '\0');
        b.insert(b.end(), field.begin(), field.end());
        b.push_back(flags);
        return b;
    }
    PaperdollGump* Open(uint8_t flags = 0)
    {
        HandleOpenPaperdoll(OpenPaperdollPacket(kPlayerSerial, "Ann the Brave", flags));
        auto* doll = FindPaperdoll(m_player);
        if (doll != nullptr)
            MoveGumpTo(doll, 0, 0, 1, nullptr, 0);
        return doll;
    }
    static uint16_t At(PaperdollGump* doll, int32_t x, int32_t y)
    {
        doll->ComposeIfPending();
        return GumpBlockPixels(doll->ImageBlock(0))[static_cast<size_t>(y) * doll->m_stride + x];
    }
};

TEST_F(PaperdollTest, TheFigureWearsItsItemsAndARobeHidesTheShirt)
{
    Wear(kShirt, kShirtGraphic, 13);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->m_title, std::string("Ann the Brave"));
    EXPECT_EQ(At(doll, 100, 200), kBody);
    EXPECT_EQ(At(doll, kShirtX, kShirtY), kShirtMale);
    EXPECT_EQ(At(doll, kRobeX, kRobeY), kBody);
    EXPECT_EQ(At(doll, 4, 20), kPackColour) << "the backpack lies 5 pixels further left";

    Wear(kRobe, kRobeGraphic, 22);
    EXPECT_TRUE(doll->ComposePending()) << "an equipment change marks the image";
    EXPECT_EQ(At(doll, kRobeX, kRobeY), kRobeColour);
    EXPECT_EQ(At(doll, kShirtX, kShirtY), kBody) << "the robe hides the shirt";
}

// A crowd mobile's outfit waits unmade until its paperdoll shows it: the same items, the robe over
// the shirt, as the player's.
TEST_F(PaperdollTest, ACrowdMobilesPaperdollWearsTheItemsItsRecordBrought)
{
    peer::MobileState m;
    m.serial = 0x300;
    m.body = 400;
    m.x = 101;
    m.y = 100;
    m.notoriety = 1;
    Receive(HandleMobileIncoming,
            peer::MobileIncomingPacket(m, {{kShirt, kShirtGraphic, 13, 0}, {kRobe, kRobeGraphic, 22, 0}}));
    Item* found = FindObjectBySerial(0x300);
    ASSERT_NE(found, nullptr);
    auto* mobile = static_cast<Mobile*>(found);
    ASSERT_TRUE(mobile->HasWornRecords());
    HandleOpenPaperdoll(OpenPaperdollPacket(0x300, "A crowd", 0));
    PaperdollGump* doll = FindPaperdoll(mobile);
    ASSERT_NE(doll, nullptr);
    MoveGumpTo(doll, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(At(doll, 100, 200), kBody);
    EXPECT_EQ(At(doll, kRobeX, kRobeY), kRobeColour);
    EXPECT_EQ(At(doll, kShirtX, kShirtY), kBody) << "the robe hides the shirt";
    EXPECT_FALSE(mobile->HasWornRecords());
    ASSERT_NE(mobile->GetLayerItem(22), nullptr);
    EXPECT_EQ(mobile->GetLayerItem(22)->Serial(), kRobe);
}

// The character windows' registration has open paperdolls hear the messenger's stores change.
TEST_F(PaperdollTest, AChangeOfTheMessengerStoresMarksTheImage)
{
    RegisterCharacterWindows();
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    At(doll, 100, 200);
    ASSERT_FALSE(doll->ComposePending());
    RefreshMessengerGumps();
    EXPECT_TRUE(doll->ComposePending());
}

TEST_F(PaperdollTest, AFemaleFigureFallsBackToTheMaleArtWhereItHasNoneOfItsOwn)
{
    m_player->m_serverFlags |= 0x02;
    Wear(kShirt, kShirtGraphic, 5);
    Wear(kRobe, kRobeGraphic, 22);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(At(doll, 100, 200), kFemaleBody);
    EXPECT_EQ(At(doll, kShirtX, kShirtY), kShirtFemale);
    EXPECT_EQ(At(doll, kRobeX, kRobeY), kRobeColour);
    EXPECT_EQ(doll->LayerAt(kShirtX, kShirtY, false), 5) << "the hit test reads the male art";
}

TEST_F(PaperdollTest, ALiftedItemLeavesAGhostUntilTheDragEnds)
{
    Wear(kShirt, kShirtGraphic, 5);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    ASSERT_EQ(At(doll, kShirtX, kShirtY), kShirtMale);
    Mouse(platform::MessageType::LeftButtonDown, kShirtX, kShirtY);
    MoveTo(kShirtX + 4, kShirtY);
    UpdateMouseHover();
    EXPECT_TRUE(SentWithId(PacketId::PickUpItem).empty()) << "4 pixels are still a click";
    MoveTo(kShirtX + 5, kShirtY);
    UpdateMouseHover();
    ASSERT_EQ(SentWithId(PacketId::PickUpItem).size(), 1u);
    ASSERT_NE(DraggedItem.dragGump, nullptr);
    EXPECT_EQ(m_player->GetLayerItem(5), nullptr);

    uint16_t ghost = kBody;
    const uint16_t shirt = kShirtMale;
    SpanBlend75Opaque(&ghost, &shirt, 1);
    ASSERT_NE(ghost, kBody);
    Present();
    EXPECT_EQ(At(doll, kShirtX, kShirtY), ghost);

    delete DraggedItem.dragGump;
    Present();
    EXPECT_EQ(At(doll, kShirtX, kShirtY), kBody);
}

// An item dragged over a paperdoll with its layer free is previewed there. The paperdoll may close
// during the drag (its mobile goes, a death closes the windows) and its memory go to another
// gump or world object, registered live again; the drag must not preview on that.
TEST_F(PaperdollTest, TheDragForgetsAPreviewingPaperdollThatCloses)
{
    Wear(kShirt, kShirtGraphic, 5);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    Mouse(platform::MessageType::LeftButtonDown, kShirtX, kShirtY);
    MoveTo(kShirtX + 5, kShirtY);
    UpdateMouseHover();
    MoveTo(kShirtX + 6, kShirtY);
    UpdateMouseHover();
    auto* drag = GumpCast<DragGump>(DraggedItem.dragGump);
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(drag->m_highlightedPaperdoll, doll);

    const void* address = doll;
    delete doll;
    EXPECT_EQ(drag->m_highlightedPaperdoll, nullptr);
    RegisterLiveObject(address); // what a new object at the same address does
    delete drag;
    UnregisterLiveObject(address);
}

// A drop the paperdoll refuses keeps the item in hand and says why on the system line: an item
// that cannot be worn, or a layer that is taken.
TEST_F(PaperdollTest, ARefusedDropKeepsTheItemInHandAndSaysWhy)
{
    struct Said final : TextOutput {
        std::vector<std::string> lines;
        void SystemText(int32_t, int32_t, const char* text) override { lines.emplace_back(text); }
    } said;
    SetTextOutput(&said);
    Wear(kShirt, kShirtGraphic, 5);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    const struct {
        int32_t graphic;
        uint32_t flags;
        const char* said;
    } cases[] = {{kGemGraphic, 0x800, "That cannot be worn."},
                 {kShirtGraphic, 0x440000, "Something is worn there already."}};
    for (const auto& c : cases) {
        DraggedItem = {};
        DraggedItem.serial = 0x40000777;
        DraggedItem.graphic = DraggedItem.displayGraphic = static_cast<uint16_t>(c.graphic);
        DraggedItem.amount = 1;
        DraggedItem.tileFlags = c.flags;
        MoveTo(kShirtX, kShirtY);
        DraggedItem.dragGump = CreateDragGump();
        Gump* drag = DraggedItem.dragGump;
        MoveTo(kShirtX + 1, kShirtY);
        UpdateMouseHover();
        Mouse(platform::MessageType::LeftButtonUp, kShirtX + 1, kShirtY);
        EXPECT_TRUE(IsValidObject(drag) && DraggedItem.dragGump == drag) << c.said;
        EXPECT_TRUE(SentWithId(PacketId::WearItem).empty()) << c.said;
        ASSERT_FALSE(said.lines.empty()) << c.said;
        EXPECT_EQ(said.lines.back(), c.said);
        delete drag;
    }
    SetTextOutput(nullptr);
}

TEST_F(PaperdollTest, LayersUnderAPointIncludeTheBackpackAndTheJewelleryBoxes)
{
    Wear(kShirt, kShirtGraphic, 5);
    Wear(kRing, kRingGraphic, 8);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    struct Case {
        int32_t x, y;
        bool backpack;
        int32_t layer;
    };
    const Case cases[] = {
        {4, 20, true, 21},   {4, 20, false, -1},  // the backpack only when asked for
        {5, 120, false, 8},  {4, 119, false, 8},  {20, 135, false, 8},  // the ring's box, bounds inclusive
        {21, 120, false, -1}, {5, 118, false, -1}, {3, 120, false, -1},
        {5, 99, false, -1},  // the necklace box is empty
        {kShirtX, kShirtY, false, 5}, {100, 200, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doll->LayerAt(c.x, c.y, c.backpack), c.layer) << c.x << "," << c.y;
    // The ring shows in its box: the 6 x 4 image centred in the 20 x 20 box at (2, 117).
    EXPECT_EQ(At(doll, 10, 126), kWhite);
    EXPECT_EQ(At(doll, 15, 129), kWhite);
    EXPECT_EQ(At(doll, 9, 126), 0x2222);
    EXPECT_EQ(At(doll, 10, 130), 0x2222);
    EXPECT_EQ(At(doll, 2, 96), 0x2222) << "an empty box shows its frame";
}

TEST_F(PaperdollTest, ADoubleClickUsesAWornItemUnlessThePlayerIsDead)
{
    Wear(kShirt, kShirtGraphic, 5);
    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    auto doubleClick = [this] {
        for (int i = 0; i < 2; ++i) {
            Mouse(platform::MessageType::LeftButtonDown, kShirtX, kShirtY);
            Mouse(platform::MessageType::LeftButtonUp, kShirtX, kShirtY);
            now += 50;
        }
        now += 2000;
    };
    doubleClick();
    ASSERT_EQ(SentWithId(PacketId::DoubleClick).size(), 1u);
    EXPECT_EQ(SentWithId(PacketId::DoubleClick)[0], U32({0x06}, kShirt));

    sent.clear();
    m_player->m_dead = 1;
    doubleClick();
    EXPECT_TRUE(SentWithId(PacketId::DoubleClick).empty());
    BarkGump* said = NewestBark(m_player);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->m_text.view(), "I am dead and cannot do that.");
}

TEST_F(PaperdollTest, TheOpenPaperdollPacketOpensOrRestores)
{
    HandleOpenPaperdoll(OpenPaperdollPacket(0x12345, "nobody", 0));
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Paperdoll), nullptr) << "a serial that names nothing opens nothing";
    HandleOpenPaperdoll(Bytes{0x88, 0x00});
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Paperdoll), nullptr);

    PaperdollGump* doll = Open();
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->m_canLift, 0);
    Click(223 + 5, 258 + 5); // the minimise corner
    ASSERT_EQ(doll->m_minimised, 1);
    Present();
    EXPECT_EQ(Shown(doll->m_x + 1, doll->m_y + 1), 0x1111);

    HandleOpenPaperdoll(OpenPaperdollPacket(kPlayerSerial, "Ann", 2));
    EXPECT_EQ(FindPaperdoll(m_player), doll) << "no second paperdoll";
    EXPECT_EQ(doll->m_minimised, 0);
    EXPECT_EQ(doll->m_canLift, 1);
    EXPECT_EQ(GetTopGumpHead(), doll);
}

// The paperdoll opened at the top right again after the player had moved and closed it.
TEST_F(PaperdollTest, AMovedPaperdollOpensWhereItWasClosedUntilLogOut)
{
    ClearSavedGumpPositions();
    auto reopen = [this] {
        HandleOpenPaperdoll(OpenPaperdollPacket(kPlayerSerial, "Ann", 0));
        return FindPaperdoll(m_player);
    };
    // The player drags it by its ground (below the figure) and lets go with it at (x, y).
    auto drag = [this](PaperdollGump* doll, int32_t x, int32_t y) {
        const int32_t gx = 150, gy = 280;
        Mouse(platform::MessageType::LeftButtonDown, doll->m_x + gx, doll->m_y + gy);
        MoveTo(doll->m_x + gx + 8, doll->m_y + gy);
        UpdateMouseHover();
        MoveTo(x + gx, y + gy);
        UpdateMouseHover();
        Mouse(platform::MessageType::LeftButtonUp, x + gx, y + gy);
    };
    PaperdollGump* doll = reopen();
    ASSERT_NE(doll, nullptr);
    const int32_t defaultX = doll->m_x, defaultY = doll->m_y;
    // Opened and closed where it opened, it leaves no place behind: after a change of game size
    // it opens at the new size's top right.
    delete doll;
    int32_t x = 0, y = 0;
    EXPECT_FALSE(RecallWindowPlace(kPlayerSerial, x, y));
    doll = reopen();
    drag(doll, 100, 120);
    ASSERT_EQ(doll->m_x, 100);
    ASSERT_EQ(doll->m_y, 120);
    delete doll;
    doll = reopen();
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->m_x, 100);
    EXPECT_EQ(doll->m_y, 120);
    // Closed while minimised, it comes back where it stood before.
    drag(doll, 60, 70);
    doll->Minimize();
    delete doll;
    doll = reopen();
    EXPECT_EQ(doll->m_x, 60);
    EXPECT_EQ(doll->m_y, 70);
    // Left at the right of an 800 x 600 screen, it came back half off a 640 x 480 one.
    MoveGumpTo(doll, 700, 450, 1, nullptr, 0);
    delete doll;
    doll = reopen();
    int32_t w = 0, h = 0;
    GetGumpSize(doll->m_artId, &w, &h);
    EXPECT_EQ(doll->m_x, BackBuffer.width - w);
    EXPECT_EQ(doll->m_y, BackBuffer.height - h);
    delete doll;
    ClearSavedGumpPositions();
    doll = reopen();
    EXPECT_EQ(doll->m_x, defaultX);
    EXPECT_EQ(doll->m_y, defaultY);
}

TEST_F(PaperdollTest, TheWarButtonFollowsTheWarFlag)
{
    PaperdollGump* doll = Open(1);
    ASSERT_NE(doll, nullptr);
    ASSERT_NE(doll->m_warButton, nullptr);
    EXPECT_EQ(doll->m_warButton->m_artId, 2024);
    RefreshPlayerWarDisplays(false);
    EXPECT_EQ(doll->m_warButton->m_artId, 2021);
    EXPECT_EQ(doll->m_warButton->pressedArt, 2022);
    RefreshPlayerWarDisplays(true);
    EXPECT_EQ(doll->m_warButton->overArt, 2026);
}

TEST(OpaqueBounds, BoundsOfTheNonZeroPixels)
{
    struct Case {
        std::vector<uint16_t> pixels; // 4 x 3
        ScreenRect bounds;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 3, 2}},  // none: the whole image
        {{0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, {2, 1, 2, 1}},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 3, 2}},
        {{0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 7, 0}, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        ScreenRect r = OpaqueBounds(c.pixels.data(), 4, 3);
        EXPECT_EQ(r.left, c.bounds.left);
        EXPECT_EQ(r.top, c.bounds.top);
        EXPECT_EQ(r.right, c.bounds.right);
        EXPECT_EQ(r.bottom, c.bounds.bottom);
    }
}

} // namespace
} // namespace gumptest
