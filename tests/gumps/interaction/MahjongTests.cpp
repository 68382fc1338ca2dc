// The mahjong table: the placement rules, the turning between table and view, the 0xDA the
// client reads and the moves it sends, the board's pieces under the mouse and the tiles' glide.
#include "DialogFixture.h"

#include "fixtures/MahjongArt.h"
#include "graphics/BackBuffer.h"
#include "gumps/interaction/Mahjong.h"
#include "gumps/interaction/MahjongBoard.h"
#include "gumps/interaction/MahjongText.h"
#include "net/PacketIds.h"
#include "services/MessengerWindow.h"
#include "ui/Controls.h"
#include "world/Mobile.h"

#include <algorithm>
#include <set>

namespace gumptest {
namespace {

constexpr uint32_t kTable = 0x40000777;
constexpr uint32_t kOwn = 0x00000ABC;

Bytes Mj(uint16_t sub, const Bytes& body = {}) { return Variable(0xDA, Be16(Be32({}, kTable), sub) + body); }

Bytes PlayerRecord(uint32_t serial, uint8_t state, uint8_t seat, int32_t score, const std::string& name)
{
    Bytes b = Be32({}, serial);
    b.push_back(state);
    b.push_back(seat);
    b = Be32(Be32(b, static_cast<uint32_t>(score)), 0);
    std::string field = name;
    field.resize(30, '\0');
    b = Text(b, field);
    b.push_back(0);
    return b;
}

Bytes TileRecord(uint8_t number, uint8_t face, int16_t x, int16_t y, uint8_t z, uint8_t orientation, uint8_t flags)
{
    Bytes b{number, face};
    b = Be16(Be16(b, static_cast<uint16_t>(x)), static_cast<uint16_t>(y));
    b.push_back(z);
    b.push_back(orientation);
    b.push_back(flags);
    return b;
}

class MahjongTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_player = CreatePlayerObject(kOwn);
    }
    void TearDown() override
    {
        SetMahjongDiceSource(nullptr);
        DialogTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = DialogTest::ExtraGumpArt();
        art.merge(fixtures::DemoMahjongGumpArt());
        return art;
    }
    // The board open with the player seated at table seat `seat`, controlling it (state 1).
    MahjongGame* OpenSeated(uint8_t seat = 1, uint8_t state = 1)
    {
        HandleMahjongPacket(Mj(25));
        HandleMahjongPacket(Mj(1, PlayerRecord(kOwn, state, seat, 100, "Tester")));
        sent.clear();
        return GetMahjongGame();
    }
    std::vector<Bytes> SentSubs(uint16_t sub) const
    {
        std::vector<Bytes> out;
        for (const Bytes& b : SentWithId(PacketId::Mahjong))
            if (b.size() >= 9 && (b[7] << 8 | b[8]) == sub)
                out.push_back(Bytes(b.begin() + 9, b.end()));
        return out;
    }
    MahjongTileGump* TileGump(int32_t number)
    {
        return static_cast<MahjongTileGump*>(GetMahjongGame()->FindTile(number)->gump);
    }
    PlayerMobile* m_player = nullptr;
};

TEST_F(MahjongTest, PlacementRulesOfTheTable)
{
    struct Snap {
        int32_t orientation;
        MahjongPos in, out;
    };
    const Snap snaps[] = {
        {1, {3, 7, 4}, {0, 5, 0}},        // to the grid, z dropped
        {1, {667, 300, 0}, {650, 300, 0}}, // past the right edge: the far corner at 669
        {0, {667, 300, 0}, {640, 300, 0}}, // lying: 30 wide
        {1, {-12, -3, 0}, {0, 0, 0}},
    };
    for (const Snap& s : snaps) {
        MahjongPos p = s.in;
        MahjongSnapToTable(s.orientation, kMahjongTileW, kMahjongTileH, 5, 5, p);
        EXPECT_EQ(p, s.out) << s.in.x << "," << s.in.y;
    }
    const struct {
        int32_t x, y;
        uint8_t region;
        int32_t seat;
    } points[] = {{10, 200, 0, -1}, {100, 200, 8, 0}, {300, 300, 12, -1}, {600, 300, 10, 2}, {300, 20, 3, -1},
                  {300, 160, 7, 3}, {700, 10, kMahjongNoRegion, -1}};
    for (const auto& p : points) {
        EXPECT_EQ(MahjongRegionIndexAt(p.x, p.y), p.region) << p.x << "," << p.y;
        EXPECT_EQ(MahjongSeatOfRegion(MahjongRegionIndexAt(p.x, p.y)), p.seat) << p.x << "," << p.y;
    }

    OpenSeated();
    // Off seat 3's rack (top) to y 35, the nearest exit; the own rack keeps a tile.
    MahjongPos onRack{300, 20, 0};
    ASSERT_TRUE(MahjongPlaceTile(1, 1, onRack, 0));
    EXPECT_EQ(onRack, (MahjongPos{300, 35, 0}));
    MahjongPos ownRack{300, 640, 0};
    ASSERT_TRUE(MahjongPlaceTile(1, 1, ownRack, 0));
    EXPECT_EQ(ownRack.y, 640 - 640 % 5);
    EXPECT_FALSE(MahjongIsValidSpot(1, 1, {300, 20, 0})) << "another seat's rack";
    EXPECT_FALSE(MahjongIsValidSpot(1, 1, {301, 300, 0})) << "off the grid";

    // One tile on another: the lower one is covered, the upper one free.
    HandleMahjongPacket(Mj(4, Be16({}, 2) + TileRecord(0, 0, 200, 300, 0, 1, 0) + TileRecord(1, 0, 205, 305, 1, 1, 0)));
    MahjongGame* game = GetMahjongGame();
    EXPECT_FALSE(MahjongIsTileFree(1, 1, game->FindTile(0)->pos, 0));
    EXPECT_TRUE(MahjongIsTileFree(1, 1, game->FindTile(1)->pos, 1));
    EXPECT_EQ(MahjongStackHeightAt(5, 1, {210, 310, 0}), 2);
    EXPECT_FALSE(MahjongIsLegalMove(1, 1, game->FindTile(0)->pos, 1, {400, 300, 0}, 0));
    EXPECT_TRUE(MahjongIsLegalMove(1, 1, game->FindTile(1)->pos, 1, {400, 300, 0}, 1));
}

TEST_F(MahjongTest, ViewTermsUndoTableTermsForEverySeatOrientationAndSize)
{
    MahjongGame game(kTable);
    const int32_t sizes[][2] = {{20, 30}, {40, 20}, {25, 25}};
    for (uint8_t seat = 0; seat < 4; ++seat) {
        game.ownSeat = seat;
        EXPECT_EQ(game.SeatToView(seat), 1) << "the own seat is at the bottom";
        for (uint8_t o = 0; o < 4; ++o)
            for (const auto& size : sizes)
                for (MahjongPos p : {MahjongPos{0, 0, 0}, MahjongPos{123, 456, 2}, MahjongPos{640, 10, 1}}) {
                    MahjongPos view = p;
                    uint8_t orientation = o;
                    game.RotateForSeat(&view, orientation, size[0], size[1]);
                    game.RotateToTable(&view, orientation, size[0], size[1]);
                    EXPECT_EQ(view, p) << "seat " << int(seat) << " o " << int(o) << " size " << size[0];
                    EXPECT_EQ(orientation, o);
                }
    }
}

TEST_F(MahjongTest, TheTablesPacketsTurnIntoTheOwnView)
{
    HandleMahjongPacket(Mj(25));
    MahjongGame* game = GetMahjongGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(GetMahjongBoard(), nullptr);
    EXPECT_EQ(game->tiles.size(), 136u);

    // Sub 2 with the own record last: seat 3, so every other seat turns by two.
    HandleMahjongPacket(Mj(2, Be16({}, 3) + PlayerRecord(0x111, 2, 1, 5, "North") + PlayerRecord(0x222, 2, 6, 7, "Wrapped") +
                                  PlayerRecord(kOwn, 1, 3, 9, std::string(40, 'x'))));
    EXPECT_EQ(game->ownSeat, 3);
    ASSERT_NE(game->PlayerAtSeat(1), nullptr);
    EXPECT_EQ(game->PlayerAtSeat(1)->serial, kOwn);
    EXPECT_EQ(game->PlayerAtSeat(1)->name.size(), 29u);
    ASSERT_NE(game->PlayerAtSeat(3), nullptr);
    EXPECT_EQ(game->PlayerAtSeat(3)->name, "North");
    ASSERT_NE(game->PlayerAtSeat(0), nullptr) << "seat 6 is seat 2 at the table";
    EXPECT_EQ(game->PlayerAtSeat(0)->name, "Wrapped");

    // A tile at table (0, 0) lying shows at (640, 650), turned by two.
    HandleMahjongPacket(Mj(3, TileRecord(7, 3, 0, 0, 0, 0, kMahjongFaceUp)));
    MahjongTile* tile = game->FindTile(7);
    EXPECT_EQ(tile->pos, (MahjongPos{640, 650, 0}));
    EXPECT_EQ(tile->orientation, 2);
    EXPECT_TRUE(tile->FaceUp());

    HandleMahjongPacket(Mj(5, Be32({}, 0x1FF) + Bytes{4, 5, 2} + Be16(Be16({}, 100), 200) + Bytes{1} +
                                  Be16(Be16({}, 300), 310)));
    EXPECT_EQ(game->options, 0xFFu);
    EXPECT_EQ(std::make_pair(game->die1, game->die2), std::make_pair(uint8_t{4}, uint8_t{5}));
    EXPECT_EQ(game->dealer.value, 2);
    EXPECT_EQ(game->dealer.orientation, 3);

    // Another table's serial, and records cut short, change nothing.
    Bytes other = Mj(3, TileRecord(7, 9, 100, 100, 0, 1, 0));
    other[6] ^= 1;
    HandleMahjongPacket(other);
    Bytes cut = Mj(3, TileRecord(7, 9, 100, 100, 0, 1, 0));
    cut.pop_back();
    HandleMahjongPacket(cut);
    EXPECT_EQ(tile->face, 3);

    // The server closes the table: nothing goes back.
    sent.clear();
    HandleMahjongPacket(Mj(26));
    EXPECT_EQ(GetMahjongBoard(), nullptr);
    EXPECT_TRUE(SentWithId(PacketId::Mahjong).empty());
}

TEST_F(MahjongTest, PiecesUnderTheMouseSendTheirMoves)
{
    MahjongGame* game = OpenSeated();
    HandleMahjongPacket(Mj(4, Be16({}, 3) + TileRecord(0, 0, 200, 300, 0, 1, 0) + TileRecord(1, 0, 200, 300, 1, 1, 0) +
                                  TileRecord(2, 5, 300, 300, 0, 1, 0)));
    MahjongBoardGump* board = GetMahjongBoard();
    for (int32_t n : {0, 1, 2})
        TileGump(n)->slideStart = 0, TileGump(n)->AdvanceSlide();
    for (int32_t n : {0, 1, 2}) {
        TileGump(n)->m_x = game->FindTile(n)->pos.x;
        TileGump(n)->m_y = game->FindTile(n)->pos.y;
    }
    const int32_t bx = board->m_x, by = board->m_y;

    // A covered tile ignores a press.
    TileGump(0)->OnLeftButtonDown(2, 2);
    EXPECT_EQ(TileGump(0)->press.held, 0);

    // A free tile dragged 50 to the left.
    Mouse(platform::MessageType::LeftButtonDown, bx + 305, by + 310);
    MoveTo(bx + 255, by + 310);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, bx + 255, by + 310);
    const Bytes moved = Bytes{2, 1, 1, 0, 0} + Be16(Be16({}, 300), 300) + Bytes{0} + Be16(Be16({}, 250), 300) + Bytes{0};
    EXPECT_EQ(SentSubs(23), std::vector<Bytes>{moved});
    EXPECT_EQ(game->FindTile(2)->pos, (MahjongPos{250, 300, 0}));

    // A right click turns it (shifted by 5 toward the new orientation), a double click flips it.
    sent.clear();
    TileGump(2)->OnRightButtonUp(1, 1);
    ASSERT_EQ(SentSubs(23).size(), 1u);
    EXPECT_EQ(game->FindTile(2)->orientation, 2);
    EXPECT_EQ(game->FindTile(2)->pos, (MahjongPos{245, 305, 0}));
    sent.clear();
    now += 2000;
    TileGump(2)->OnLeftButtonDown(1, 1);
    TileGump(2)->OnLeftButtonUp(1, 1);
    TileGump(2)->OnLeftButtonDown(1, 1);
    TileGump(2)->OnLeftButtonUp(1, 1);
    ASSERT_EQ(SentSubs(23).size(), 1u);
    EXPECT_EQ(SentSubs(23)[0][4], 1) << "face up new";
    EXPECT_TRUE(game->FindTile(2)->FaceUp());

    // The dealer indicator advances on a double click while the player controls the table.
    sent.clear();
    auto* dealer = static_cast<MahjongDealerIndicatorGump*>(game->dealer.gump);
    now += 2000;
    for (int press = 0; press < 2; ++press) {
        dealer->OnLeftButtonDown(1, 1);
        dealer->OnLeftButtonUp(1, 1);
    }
    ASSERT_EQ(SentSubs(24).size(), 1u);
    EXPECT_EQ(SentSubs(24)[0][1], 1) << "value 0 + 1";

    // The control panel shows only for the controlling player.
    EXPECT_EQ(board->panel->m_visible, 1);
    HandleMahjongPacket(Mj(1, PlayerRecord(kOwn, 2, 1, 100, "Tester")));
    EXPECT_EQ(board->panel->m_visible, 0);

    // Leaving the table tells the server.
    sent.clear();
    CloseMahjongBoard(true);
    EXPECT_EQ(SentSubs(6).size(), 1u);
    EXPECT_EQ(GetMahjongGame(), nullptr);
}

TEST_F(MahjongTest, TheQuestionToLeaveOpensOnTheScreenWhereverTheBoardWasDragged)
{
    OpenSeated();
    MahjongBoardGump* board = GetMahjongBoard();
    const int32_t sw = static_cast<int32_t>(BackBuffer.width), sh = static_cast<int32_t>(BackBuffer.height);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{-400, -300}, std::pair{sw - 100, sh - 50}}) {
        board->m_x = x;
        board->m_y = y;
        board->OnRightButtonUp(10, 10);
        Gump* prompt = board->leavePrompt;
        ASSERT_NE(prompt, nullptr);
        int32_t px = 0, py = 0;
        GetGumpScreenPosition(prompt, px, py);
        EXPECT_TRUE(px >= 0 && px + prompt->m_width <= sw && py >= 0 && py + prompt->m_height <= sh)
            << "board at " << x << ", " << y << ": question at " << px << ", " << py;
        static_cast<MessengerPromptWindow*>(prompt)->OnButton(MessengerWindow::kPartCancel);
    }
}

TEST_F(MahjongTest, PayingStartsPastFourPixelsFromTheOwnSticksAndLandsOnASeat)
{
    MahjongGame* game = OpenSeated();
    MahjongBoardGump* board = GetMahjongBoard();
    ASSERT_TRUE(board->OnOwnSticks(250, 510));
    board->OnLeftButtonDown(250, 510);
    board->OnMouseDrag(254, 510);
    EXPECT_EQ(game->scoreDrag, nullptr);
    EXPECT_EQ(board->m_x, 5) << "a move on the sticks does not drag the board";
    board->OnMouseDrag(255, 510);
    board->OnLeftButtonUp(255, 510);
    auto* chooser = GumpCast<MahjongAmountGump>(GetTopGumpHead());
    ASSERT_NE(chooser, nullptr);
    for (int32_t key : {int32_t{'1'}, int32_t{'2'}, int32_t{'9'}, 8, 13}) // 129 is more than the score of 100: refused
        chooser->OnKeyDown(key);
    auto* sticks = static_cast<MahjongScoreDragGump*>(game->scoreDrag);
    ASSERT_NE(sticks, nullptr);
    EXPECT_EQ(sticks->amount, 1u) << "1, then 12, 129 refused, Backspace to 1";
    EXPECT_EQ(CaptureGump, sticks);

    // Dropped on the player's own side: nothing; on seat 0's side area: paid to seat 0.
    struct Drop {
        int32_t boardX, boardY;
        std::vector<Bytes> sent;
    };
    const Drop drops[] = {{300, 600, {}}, {100, 300, {Bytes{0} + Be32({}, 7)}}};
    for (const Drop& d : drops) {
        sent.clear();
        StartMahjongScoreDrag(7, 0, 0);
        sticks = static_cast<MahjongScoreDragGump*>(game->scoreDrag);
        ASSERT_NE(sticks, nullptr);
        sticks->OnLeftButtonUp(board->m_x + d.boardX - sticks->m_x, board->m_y + d.boardY - sticks->m_y);
        EXPECT_EQ(game->scoreDrag, nullptr);
        EXPECT_EQ(SentSubs(10), d.sent) << d.boardX << "," << d.boardY;
    }
}

TEST_F(MahjongTest, AMovedTileGlidesForOneSecondFromWhereItIs)
{
    MahjongGame* game = OpenSeated();
    MahjongTileGump* gump = TileGump(9);
    HandleMahjongPacket(Mj(3, TileRecord(9, 0, 100, 300, 0, 1, 0)));
    gump->slideStart = 0;
    gump->AdvanceSlide();
    gump->m_x = 100;
    gump->m_y = 300;
    HandleMahjongPacket(Mj(3, TileRecord(9, 0, 300, 100, 0, 1, 0)));
    ASSERT_NE(gump->slideStart, 0u);
    const struct {
        uint32_t after;
        int32_t x, y;
    } frames[] = {{0, 100, 300}, {250, 150, 250}, {500, 200, 200}, {999, 299, 101}, {1000, 300, 100}};
    uint32_t start = now;
    for (const auto& f : frames) {
        now = start + f.after;
        gump->AdvanceSlide();
        EXPECT_EQ(std::make_pair(gump->m_x, gump->m_y), std::make_pair(f.x, f.y)) << f.after << " ms";
    }
    EXPECT_EQ(gump->slideStart, 0u);

    // A second update during a glide restarts it from where the gump is.
    HandleMahjongPacket(Mj(3, TileRecord(9, 0, 500, 100, 0, 1, 0)));
    now += 500;
    gump->AdvanceSlide();
    HandleMahjongPacket(Mj(3, TileRecord(9, 0, 400, 300, 0, 1, 0)));
    EXPECT_EQ(gump->slideFromX, 400);
    EXPECT_EQ(gump->slideToY, 300);
    (void)game;
}

TEST_F(MahjongTest, TheBoardDrawsTilesTurnedAndTheSeatLabels)
{
    MahjongGame* game = OpenSeated();
    const struct {
        uint8_t orientation;
        int32_t w, h;
    } turns[] = {{0, 30, 20}, {1, 20, 30}, {2, 30, 20}, {3, 20, 30}};
    for (const auto& t : turns) {
        HandleMahjongPacket(Mj(3, TileRecord(3, 0, 200, 200, 0, t.orientation, 0)));
        MahjongTileGump* gump = TileGump(3);
        EXPECT_EQ(std::make_pair(gump->m_width, gump->m_height), std::make_pair(t.w, t.h)) << int(t.orientation);
        const uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
        EXPECT_EQ(pixels[0], 0x1084) << "the border";
        EXPECT_EQ(pixels[gump->m_stride * 5 + 5], fixtures::kMahjongTileBack);
    }
    // The own seat's label: the name in the controller's colour at the right end, below the sticks.
    MahjongBoardGump* board = GetMahjongBoard();
    board->Draw(board->ScreenBounds()); // the table is composed when it is drawn
    const uint16_t* table = GumpBlockPixels(board->ImageBlock(0));
    const int32_t labelX = 4 * 24 + 234, labelY = 670 - 18 - 152;
    const int32_t nameX = labelX + 177 - 6 * 4;
    EXPECT_EQ(table[labelY * board->m_stride + nameX], 0x7FE0);
    EXPECT_EQ(table[labelY * board->m_stride + labelX], 0x7BDE) << "the score, in the plain colour";
    EXPECT_EQ(table[(labelY + 12) * board->m_stride + labelX + 60], fixtures::kMahjongCloth);
    // Seated without the control: the next draw shows the name in the plain colour.
    HandleMahjongPacket(Mj(1, PlayerRecord(kOwn, 2, 1, 100, "Tester")));
    board->Draw(board->ScreenBounds());
    EXPECT_EQ(table[labelY * board->m_stride + nameX], 0x7BDE);
    // A shorter name: the cloth is back where the longer one began.
    HandleMahjongPacket(Mj(1, PlayerRecord(kOwn, 2, 1, 100, "Al")));
    board->Draw(board->ScreenBounds());
    EXPECT_EQ(table[labelY * board->m_stride + nameX], fixtures::kMahjongCloth);
    EXPECT_EQ(table[labelY * board->m_stride + labelX + 177 - 2 * 4], 0x7BDE);
    // A board opened next, whose picture may be the one this board leaves, is composed whole.
    const std::vector<uint16_t> composed(table, table + board->m_stride * board->m_height);
    HandleMahjongPacket(Mj(26, {}));
    ASSERT_EQ(GetMahjongBoard(), nullptr);
    OpenSeated();
    HandleMahjongPacket(Mj(1, PlayerRecord(kOwn, 2, 1, 100, "Al")));
    board = GetMahjongBoard();
    board->Draw(board->ScreenBounds());
    const uint16_t* again = GumpBlockPixels(board->ImageBlock(0));
    EXPECT_TRUE(std::equal(composed.begin(), composed.end(), again));
    // Minimised, the text panel is hit only where one of its children is, inside its first size.
    MahjongTextGump* panel = board->text;
    ASSERT_NE(panel, nullptr);
    panel->m_minimised = 1;
    const ButtonGump* follow = panel->follow;
    EXPECT_FALSE(panel->HitTest(1, 1));
    EXPECT_EQ(panel->HitTest(follow->m_x + 2, follow->m_y + 2), panel->HitsVisibleChild(follow->m_x + 2, follow->m_y + 2));
    EXPECT_FALSE(panel->HitTest(MahjongTextGump::kWidth, 1));
    panel->m_minimised = 0;
    (void)game;
}

// A tile shows its face in its turn however often it is shown again (turned and back, flipped
// down and up), as another tile of that face shows it; a board opened after the art changed
// shows the tiles and the cloth as the art is then.
TEST_F(MahjongTest, EachTileShowsItsFaceInItsTurnAndTheArtOfItsBoard)
{
    OpenSeated();
    auto picture = [this](int32_t number) {
        MahjongTileGump* gump = TileGump(number);
        const uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
        return std::vector<uint16_t>(pixels, pixels + gump->m_stride * gump->m_height);
    };
    // Orientation 1 stands the art upright: face 5's mark lies in rows 9-14 from column 5.
    const int32_t mark = 9 * 24 + 5;
    HandleMahjongPacket(Mj(3, TileRecord(3, 5, 200, 200, 0, 1, kMahjongFaceUp)));
    const std::vector<uint16_t> upright = picture(3);
    ASSERT_EQ(upright.size(), 24u * 30);
    EXPECT_EQ(upright[mark], 0x11E5);
    HandleMahjongPacket(Mj(3, TileRecord(3, 5, 200, 200, 0, 2, kMahjongFaceUp)));
    EXPECT_EQ(TileGump(3)->m_width, 30);
    HandleMahjongPacket(Mj(3, TileRecord(3, 5, 200, 200, 0, 1, 0)));
    EXPECT_EQ(picture(3)[mark], fixtures::kMahjongTileBack);
    HandleMahjongPacket(Mj(3, TileRecord(3, 5, 200, 200, 0, 1, kMahjongFaceUp)));
    EXPECT_EQ(picture(3), upright);
    HandleMahjongPacket(Mj(3, TileRecord(4, 5, 260, 200, 0, 1, kMahjongFaceUp)));
    EXPECT_EQ(picture(4), upright);
    MahjongBoardGump* board = GetMahjongBoard();
    board->Draw(board->ScreenBounds());
    EXPECT_EQ(GumpBlockPixels(board->ImageBlock(0))[335 * board->m_stride + 335], fixtures::kMahjongCloth);

    CloseMahjongBoard(false);
    std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::MakeDemoDialogGumpArt();
    art.merge(ExtraGumpArt());
    art[11345] = fixtures::MakeSolidGump(20, 30, 0x0F0F);
    art[11264] = fixtures::MakeSolidGump(670, 670, 0x0C0C);
    m_files.reset();
    fixtures::WriteGumpArt(m_folder.Path(), art);
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    OpenSeated();
    HandleMahjongPacket(Mj(3, TileRecord(3, 5, 200, 200, 0, 1, kMahjongFaceUp)));
    EXPECT_EQ(picture(3)[mark], 0x0F0F);
    board = GetMahjongBoard();
    board->Draw(board->ScreenBounds());
    EXPECT_EQ(GumpBlockPixels(board->ImageBlock(0))[335 * board->m_stride + 335], 0x0C0C) << "the new cloth";
}

// A board's tile gumps take the memory of the board closed before them, not memory afresh
// (other window parts of their size class may take some of it).
TEST_F(MahjongTest, TileGumpsTakeTheMemoryOfTheBoardClosedBefore)
{
    auto board = [this] {
        OpenSeated();
        std::set<const void*> gumps;
        for (const MahjongTile& tile : GetMahjongGame()->tiles)
            gumps.insert(tile.gump);
        CloseMahjongBoard(false);
        EXPECT_EQ(gumps.size(), static_cast<size_t>(kMahjongTileCount));
        return gumps;
    };
    auto shared = [](const std::set<const void*>& a, const std::set<const void*>& b) {
        return std::count_if(a.begin(), a.end(), [&b](const void* p) { return b.count(p) != 0; });
    };
    std::vector<std::set<const void*>> boards;
    for (int i = 0; i < 4; ++i)
        boards.push_back(board());
    for (size_t i = 1; i < boards.size(); ++i)
        EXPECT_GT(shared(boards[i], boards[i - 1]), kMahjongTileCount / 2) << "board " << i;
}

// The table is laid over what lies under it: a cloth covering all of it hides all of it, and
// where the cloth leaves the table clear what lies under it shows.
TEST_F(MahjongTest, TheTableHidesWhatLiesUnderItWhereItsClothReaches)
{
    for (const bool holed : {false, true}) {
        SCOPED_TRACE(holed ? "holed cloth" : "whole cloth");
        std::map<int32_t, fixtures::GumpArtSpec> art = fixtures::MakeDemoDialogGumpArt();
        art.merge(ExtraGumpArt());
        art[11264] = holed ? fixtures::MakeGumpFrom(670, 670, [](int32_t x, int32_t y) -> uint16_t {
            return x < 100 && y < 100 ? 0 : 0x0C0C;
        })
                           : fixtures::MakeSolidGump(670, 670, 0x0C0C);
        m_files.reset();
        fixtures::WriteGumpArt(m_folder.Path(), art);
        m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        OpenSeated();
        MahjongBoardGump* board = GetMahjongBoard();
        ASSERT_NE(board, nullptr);
        std::fill(BackBuffer.pixels, BackBuffer.end, 0x1234);
        Present();
        EXPECT_EQ(Shown(board->m_x + 50, board->m_y + 50), holed ? 0x1234 : 0x0C0C);
        EXPECT_EQ(Shown(board->m_x + 150, board->m_y + 50), 0x0C0C);
        // Labels laid again over the table leave it as it was.
        HandleMahjongPacket(Mj(1, PlayerRecord(kOwn, 2, 1, 100, "Al")));
        std::fill(BackBuffer.pixels, BackBuffer.end, 0x1234);
        Present();
        EXPECT_EQ(Shown(board->m_x + 50, board->m_y + 50), holed ? 0x1234 : 0x0C0C);
        CloseMahjongBoard(false);
    }
}

// The board's dice: a double click asks the table for a roll and the faces come from the
// table's state; a right click leaves them in place, and a drag cannot take them off the board.
TEST_F(MahjongTest, TheBoardsDiceRollThroughTheTableStayOnARightClickAndInsideTheBoard)
{
    OpenSeated();
    MahjongBoardGump* board = GetMahjongBoard();
    DiceGump* dice = board->dice;
    ASSERT_NE(dice, nullptr);
    EXPECT_EQ(dice->m_width, 36) << "two dice of 18";
    EXPECT_EQ(dice->faces, (std::vector<int32_t>{1, 1}));

    now += 2000;
    for (int press = 0; press < 2; ++press) {
        dice->OnLeftButtonDown(1, 1);
        dice->OnLeftButtonUp(1, 1);
    }
    EXPECT_EQ(SentSubs(11).size(), 1u) << "the roll is the table's";
    EXPECT_EQ(dice->faces, (std::vector<int32_t>{1, 1})) << "nothing rolls until the table answers";
    const Bytes state = Be32({}, 0) + Bytes{4, 6, 0} + Be16(Be16({}, 100), 100) + Bytes{0} + Be16(Be16({}, 200), 200);
    HandleMahjongPacket(Mj(5, state));
    EXPECT_EQ(dice->faces, (std::vector<int32_t>{4, 6}));
    // The second die's middle pip row: six shows pips at (4, 9) and (13, 9); four does not.
    const uint16_t* pixels = GumpBlockPixels(dice->ImageBlock(0));
    EXPECT_EQ(pixels[9 * dice->m_stride + 18 + 4], 0x0010);
    EXPECT_EQ(pixels[9 * dice->m_stride + 4], 0x7FFF);

    dice->OnRightButtonUp(1, 1);
    ASSERT_TRUE(IsValidObject(dice));
    EXPECT_EQ(dice->m_parent, board);

    // Held past the double-click time, the press becomes a drag that follows the pointer.
    now += 2000;
    dice->OnLeftButtonDown(1, 1);
    now += 2000;
    dice->OnMouseTick();
    for (const auto& [dx, dy] : {std::pair{5000, 5000}, std::pair{-5000, -5000}}) {
        dice->OnMouseDrag(dx, dy);
        EXPECT_GE(dice->m_x, 0);
        EXPECT_GE(dice->m_y, 0);
        EXPECT_LE(dice->m_x + dice->m_width, board->m_width);
        EXPECT_LE(dice->m_y + dice->m_height, board->m_height);
    }
    dice->OnLeftButtonUp(1, 1);
}

TEST_F(MahjongTest, DiceWithACountOfZeroDrawNothingAndIgnoreFaces)
{
    DiceGump dice(10, 10, 0);
    dice.SetDiceFace(0, 3, true);
    EXPECT_TRUE(dice.faces.empty());
    const uint16_t* pixels = GumpBlockPixels(dice.ImageBlock(0));
    ASSERT_NE(pixels, nullptr);
    for (int32_t i = 0; i < dice.m_stride * dice.m_height; ++i)
        ASSERT_EQ(pixels[i], 0) << "pixel " << i;
}

} // namespace
} // namespace gumptest
