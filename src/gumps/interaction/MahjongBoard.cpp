/*
 * Runs the window side of the open mahjong table: it composes the table picture, orders the
 * pieces, turns clicks and drags into calls on the model, and handles score payment and the
 * control panel. A single board pointer, set while the board is built and cleared while it is
 * destroyed, is how callbacks and free functions reach the board and its model. Model changes come
 * back through Redraw, which puts the composing off until the next draw, and Restack, which raises
 * the pieces in order. A payment passes from the board's own sticks to the amount window, then to
 * dragged sticks whose drop point picks the seat. The panel is a separate window that has to be
 * placed, raised and deleted along with the board.
 */
#include "gumps/interaction/MahjongBoard.h"
#include "gumps/interaction/MahjongArt.h"

#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/ColorTables.h"
#include "graphics/GumpArt.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "graphics/KeptArt.h"
#include "gumps/interaction/MahjongText.h"
#include "platform/Platform.h"
#include "services/ServiceSocket.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"
#include "ui/Targeting.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"
#include "world/WorldObservers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace mahjong_art;

namespace {

// The one open board, or null. Callbacks may run after the board has gone, so each reads this
// again and tests it instead of keeping a board of its own.
MahjongBoardGump* g_board = nullptr;

} // namespace

// --- Board ---------------------------------------------------------------------------------

namespace {

// A click on the dice only sends the request. The faces shown change when Redraw copies die1 and
// die2 from the model.
void RequestRoll(DiceGump*)
{
    if (MahjongGame* game = GetMahjongGame())
        game->SendRollRequest();
}

// Ends seat targeting. The target and cursor are reset before the board is looked up, so they do
// not linger when the board has gone. The cursor point is turned into board units, then into a
// region and a seat; a point that names no seat gives -1 and sends nothing.
void SeatTargetDone(uint16_t sub)
{
    SetTargetCallback(nullptr);
    ClearTargetCursor();
    SetCursorKind(0);
    MahjongBoardGump* board = g_board;
    if (board == nullptr || board->model == nullptr)
        return;
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    ScreenToGump(board, x, y);
    int32_t seat = MahjongSeatOfRegion(MahjongRegionIndexAt(x, y));
    if (seat >= 0)
        board->model->SendSeatCommand(sub, static_cast<uint8_t>(seat));
}

void FirstSeatTarget(const CommandTarget*) { SeatTargetDone(15); }
void SecondSeatTarget(const CommandTarget*) { SeatTargetDone(16); }

// The callback given here is also the mark by which the board's destructor knows that a pending
// target is its own.
void StartSeatTarget(TargetCallback callback)
{
    if (!Controls())
        return;
    SetTargetCallback(callback);
    SetTargetCursor();
}

// The prompt is deleted first, which leaves the board's leavePrompt dangling for a moment.
// CloseRequest nulls that pointer before it deletes the board, so the destructor does not delete
// the prompt a second time.
void LeaveConfirmed(Gump* prompt)
{
    MahjongBoardGump* board = g_board;
    delete prompt;
    if (board != nullptr && IsValidObject(board))
        board->CloseRequest(0, 0, 0);
}

// The board's pointer is cleared so that the next right click can open a new question; while it is
// set to a living prompt, OnRightButtonUp opens none.
void LeaveDeclined(Gump* prompt)
{
    if (g_board != nullptr && g_board->leavePrompt == prompt)
        g_board->leavePrompt = nullptr;
    delete prompt;
}

} // namespace

MahjongBoardGump* GetMahjongBoard() { return g_board; }

// Also null while a board exists without a model, as when CloseMahjongBoard(false) has already
// deleted it.
MahjongGame* GetMahjongGame() { return g_board != nullptr ? g_board->model : nullptr; }

MahjongBoardGump::MahjongBoardGump(uint32_t serial)
{
    m_debugName = "mahjong board gump";
    m_artId = kBoardArt;
    m_tooltipTextId = -1;
    m_x = m_restoredX = 5;
    m_y = m_restoredY = 32;
    m_width = m_height = kMahjongTableSize;
    m_stride = kMahjongTableSize;
    // The table is composed whole (the cloth, cleared where it does not reach) before it is first
    // drawn: nothing reads the picture before.
    EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
    // Set before the model and the children are made, so that code asking for the board while they
    // are being built finds this one.
    g_board = this;
    // The pieces' pictures kept from the last board are compared with the art as it is now.
    CheckMahjongPictures();
    model = new MahjongGame(serial);
    text = new MahjongTextGump(this);
    panel = new MahjongPanelGump(this);
    // Attached to no parent, unlike the other pieces: it does not follow the board by itself, so
    // PlacePanel moves it and the destructor deletes it.
    AttachGump(panel, nullptr);
    toggle = new ToggleControlGump(495, 643, kToggleOff, kToggleOn, 1, 0, "", 0, 0, 0);
    toggle->m_tooltipTextId = 1062707;
    AttachGump(toggle, this);
    for (MahjongTile& tile : model->tiles)
        AttachGump(new MahjongTileGump(&tile), this);
    dice = new DiceGump(515, 530, 2);
    dice->action = RequestRoll;
    dice->m_tooltipTextId = 1062769;
    AttachGump(dice, this);
    AttachGump(new MahjongDealerIndicatorGump(&model->dealer), this);
    AttachGump(new MahjongWallBreakIndicatorGump(&model->wallBreak), this);
    // Redraw brings the dice, toggles and panel in line with the fresh model; Restack then
    // replaces the order of attachment with the stacking order.
    Redraw();
    Restack();
}

// Takes down what would outlive the board: its pending target, the global pointer, the separate
// panel, an open question and the model. The global pointer is cleared before the model is
// deleted, so GetMahjongGame gives null from then on.
MahjongBoardGump::~MahjongBoardGump()
{
    SetCursorKind(0);
    // Only the two seat targets are cancelled; a target begun by something else stays pending.
    if (GetTargetCallback() == FirstSeatTarget || GetTargetCallback() == SecondSeatTarget) {
        SetTargetCallback(nullptr);
        ClearTargetCursor();
    }
    if (g_board == this)
        g_board = nullptr;
    if (panel != nullptr && IsValidObject(panel)) {
        // The panel's link is cut before it is deleted, so nothing it does on the way out can
        // reach the half-destroyed board.
        panel->board = nullptr;
        delete panel;
    }
    panel = nullptr;
    if (leavePrompt != nullptr && IsValidObject(leavePrompt))
        delete leavePrompt;
    // A null model means CloseMahjongBoard(false) has already removed it, and no leave message is
    // sent.
    if (model != nullptr) {
        // A logout deletes every window: the table hears nothing then.
        if (TeardownInProgress == 0)
            model->SendLeave();
        delete model;
        model = nullptr;
    }
}

// The panel is raised through the base method on purpose. Its own override raises the board after
// itself, which would put the board back on top, and two overrides calling each other virtually
// would never end.
void MahjongBoardGump::BringToFront(int32_t keepFocus)
{
    Gump::BringToFront(keepFocus);
    if (panel != nullptr && IsValidObject(panel))
        panel->Gump::BringToFront(keepFocus);
}

// Matches where ComposeCloth lays the three unturned sticks. With sticks of 100 x 10 on a table
// 670 high, that is x 235 to 534 and y 508 to 517. Without stick art the range is empty and the
// test fails everywhere.
bool MahjongBoardGump::OnOwnSticks(int32_t x, int32_t y) const
{
    int32_t w = 0, h = 0;
    ArtSize(kStickArt, w, h);
    return x > 234 && x <= 3 * w + 234 && y >= m_height - h - 152 && y <= m_height - 153;
}

namespace {

constexpr int32_t kLabelW = 177, kLabelH = kUnicodeLineHeight;

struct TableLayout {
    int32_t W = kMahjongTableSize, H = kMahjongTableSize; // the table art
    int32_t w = 0, h = 0;                                 // one score stick
};

TableLayout MeasureTable()
{
    TableLayout t;
    ArtSize(kBoardArt, t.W, t.H);
    ArtSize(kStickArt, t.w, t.h);
    // ArtSize writes zeros over the defaults when it finds no size, so the table's are put back
    // here. The stick sizes have no fallback and stay 0.
    if (t.W == 0 || t.H == 0)
        t.W = t.H = kMahjongTableSize;
    return t;
}

// Where a seat's label lies on the table, and its quarter turns.
ScreenRect LabelArea(const TableLayout& t, int32_t seat, int32_t& turn)
{
    // The labels start one stick's length beyond the three sticks. With a 670 table and sticks 20
    // wide, seat 1 begins at (314, 500) and runs right to 491, while seat 3 covers x 177 to 354.
    // The 413 is the label's 177 plus the 236 margin used for the sticks on the far sides.
    int32_t x = 0, y = 0;
    switch (seat) {
    case 0: x = 152, y = 4 * t.w + 234; break;
    case 1: x = 4 * t.w + 234, y = t.H - 18 - 152; break;
    case 2: x = t.W - 18 - 152, y = t.H - 4 * t.w - 413; break;
    default: x = t.W - 4 * t.w - 413, y = 152; break;
    }
    // Seats 0 to 3 get turns 3, 0, 1 and 2, so the own seat's label is not turned. An odd turn
    // stands the label upright, which swaps its width and height below.
    turn = (seat + 3) % 4;
    const bool upright = (turn & 1) != 0;
    return {x, y, x + (upright ? kLabelH : kLabelW), y + (upright ? kLabelW : kLabelH)};
}

} // namespace

namespace {

// The table without its labels, width x height: the cloth's rows copied whole, clear pixels too
// (cleared where the cloth does not reach), and the score sticks turned over it.
void ComposeCloth(uint16_t* pixels, int32_t width, int32_t height)
{
    const ScreenRect all{0, 0, width, height};
    const KeptArt& cloth = KeptDecodedArt(kBoardArt);
    if (!cloth.pixels.empty())
        BlitBitmapClipped(SpanCopy, cloth.pixels.data(), all, cloth.width, cloth.height, 0, 0, pixels, width, height);
    const TableLayout t = MeasureTable();
    for (int32_t a = 0; a < 3; ++a) {
        // The top and right seats count from the far edge. With a 670 table and sticks 20 wide,
        // the top ones start at 374, 394 and 414 and end 236 short of the edge, while the own ones
        // start at 235, 255 and 275.
        int32_t n = 3 - a;
        DrawGumpRotated(CopyTurned, kStickArt, all, t.W - n * t.w - 236, 152, pixels, width, height, 2);
        DrawGumpRotated(CopyTurned, kStickArt, all, a * t.w + 235, t.H - t.h - 152, pixels, width, height, 0);
        DrawGumpRotated(CopyTurned, kStickArt, all, 152, a * t.w + 235, pixels, width, height, 3);
        DrawGumpRotated(CopyTurned, kStickArt, all, t.W - t.h - 153, t.H - n * t.w - 236, pixels, width, height, 1);
    }
}

} // namespace

// Copies the finished cloth over one area of the picture. The caller must have made sure that the
// image block exists; an area wholly off the table changes nothing.
void MahjongBoardGump::DrawCloth(const ScreenRect& area)
{
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    ScreenRect inside;
    if (!ClipRect(area, ScreenRect{0, 0, m_width, m_height}, inside))
        return;
    // The cloth with its sticks is composed once for the program (again when its art changed) and
    // kept, so every table, and every label laid again over it, is a copy of it rather than the
    // cloth's rows and the twelve turned sticks drawn afresh.
    const int32_t key[] = {kBoardArt, kStickArt};
    const int32_t width = m_width, height = m_height;
    const KeptArt& table = KeptComposedArt(key, key, width, height,
                                           [width, height](uint16_t* composed) { ComposeCloth(composed, width, height); });
    if (table.pixels.empty())
        return;
    // Rows can be copied straight through only for the full table with no padding in its stride;
    // anything else goes through the clipped copy.
    const bool whole = inside.left == 0 && inside.top == 0 && inside.right == m_width && inside.bottom == m_height;
    if (whole && m_stride == m_width)
        CopyPixelRows(m_height, m_width, pixels, table.pixels.data(), m_stride, m_width);
    else
        BlitBitmapClipped(SpanCopy, table.pixels.data(), inside, m_width, m_height, 0, 0, pixels, m_stride, m_height);
    // A full copy decides opacity afresh, while a partial one can only keep or lose it: laying an
    // opaque patch does not make a picture opaque that was not so before.
    m_opaque = table.opaque && (whole || m_opaque);
}

// Composes the full table, or with labelsOnly just the four label areas and the labels on them.
// Without fonts or a model the cloth is still laid, but no label is drawn.
void MahjongBoardGump::DrawTable(bool labelsOnly)
{
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || TeardownInProgress != 0)
        return;
    uint16_t* pixels = GumpBlockPixels(block);
    const TableLayout t = MeasureTable();
    if (!labelsOnly) {
        // Cleared first because DrawCloth may return without copying, and the picture must not
        // then count as opaque.
        m_opaque = false;
        DrawCloth({0, 0, m_width, m_height});
    } else {
        // Only the labels change after the table is first composed: the cloth and sticks under
        // each are laid again, so a shorter name or score leaves nothing of the longer one.
        for (int32_t seat = 0; seat < 4; ++seat) {
            int32_t turn = 0;
            DrawCloth(LabelArea(t, seat, turn));
        }
    }
    LoadUnicodeFontsOnce();
    if (!AreUnicodeFontsLoaded() || model == nullptr)
        return;
    // The current Unicode font is shared by all text drawing, so it is put back once the labels
    // are done.
    int32_t previous = GetUnicodeFont();
    SetUnicodeFont(2);
    const ScreenRect all{0, 0, m_width, m_height};
    // One label picture for the four seats, cleared for each; on the stack, as every board
    // composes its table when it first shows.
    std::array<uint16_t, static_cast<size_t>(kLabelW) * kLabelH> label;
    for (int32_t seat = 0; seat < 4; ++seat) {
        std::fill(label.begin(), label.end(), uint16_t{0});
        const ScreenRect inside{0, 0, kLabelW, kLabelH};
        const MahjongPlayer* player = model->PlayerAtSeat(static_cast<uint8_t>(seat));
        // A score shows as dashes unless it is the own seat's and that player is seated, or bit 0
        // of the table's options opens the scores to view.
        char score[16] = "----";
        if (player != nullptr && ((seat == 1 && player->Seated()) || (model->options & 1) != 0))
            std::snprintf(score, sizeof score, "%d", player->score);
        std::u16string scoreText(score, score + std::char_traits<char>::length(score));
        DrawUnicodeText(label.data(), kLabelW, scoreText.c_str(), 0, 0, kLabelColour, inside);
        std::string name;
        if (player == nullptr || player->serial == 0)
            name = "[---]";
        else if ((player->nameFlags & 1) != 0)
            name = "[" + (player->name.empty() ? std::string("???") : player->name) + "]";
        else
            name = player->name.empty() ? std::string("???") : player->name;
        std::u16string nameText(name.begin(), name.end());
        // Score and name share one line: the score starts at the left, and the name is set against
        // the right edge. A name 60 wide starts at 177 - 60 = 117.
        int32_t width = GetUnicodeTextWidth(nameText.c_str());
        DrawUnicodeText(label.data(), kLabelW, nameText.c_str(), kLabelW - width, 0,
                        player != nullptr && player->state == 1 ? kControllerColour : kLabelColour, inside);
        int32_t turn = 0;
        const ScreenRect area = LabelArea(t, seat, turn);
        BlitBitmapRotated(SpanCopyOpaque, label.data(), all, kLabelW, kLabelH, area.left, area.top, pixels, m_stride,
                          m_height, turn);
    }
    SetUnicodeFont(previous);
}

void MahjongBoardGump::Draw(const ScreenRect& clip)
{
    // A table not composed (while the windows are torn down) stays stale for the next frame.
    if (ImageBlock(0) != nullptr && TeardownInProgress == 0)
        ComposeIfPending();
    Gump::Draw(clip);
}

// A stale table is composed whole, later ones by their labels alone. Code that changes what lies
// under the labels has to mark the table stale first. Draw tests the conditions on which DrawTable
// gives up early, so the mark is not lost on a table that was never drawn.
void MahjongBoardGump::Compose()
{
    DrawTable(!m_tableStale);
    m_tableStale = false;
}

void MahjongBoardGump::Redraw()
{
    // A whole table for every packet was the window's largest cost while a game was dealt; the
    // labels are read when the board is next drawn, and only they are composed again.
    ComposeLater();
    if (model == nullptr)
        return;
    if (dice != nullptr && IsValidObject(dice)) {
        dice->SetDiceFace(0, model->die1, false);
        dice->SetDiceFace(1, model->die2, true);
    }
    if (panel != nullptr && IsValidObject(panel)) {
        // Bit i of the options drives toggle i: options 2 shows the first off and the second on.
        // OnChildChanged in the panel uses the same numbering when it sends a change.
        for (int32_t i = 0; i < 2; ++i)
            if (ToggleControlGump* option = panel->options[i]) {
                option->isOn = (model->options >> i) & 1;
                RedrawToggle(option);
            }
        PlacePanel();
    }
    if (const MahjongPlayer* own = model->OwnPlayer(); own != nullptr && toggle != nullptr) {
        toggle->isOn = own->flags & 1;
        RedrawToggle(toggle);
    }
}

// Puts the panel against the board's right edge and shows it only while the player controls the
// table. It has to run after each move of the board and whenever control may have changed hands.
void MahjongBoardGump::PlacePanel()
{
    if (panel == nullptr || !IsValidObject(panel))
        return;
    panel->m_visible = model != nullptr && model->Controls() ? 1 : 0;
    panel->m_x = m_x + m_width;
    panel->m_y = m_y;
}

// Every call to front lands above the one before it, so the order of calls is the stacking order
// from bottom to top: text, dealer, tiles, dice, wall break, leave question.
void MahjongBoardGump::Restack()
{
    if (model == nullptr)
        return;
    auto front = [](Gump* g) {
        if (g != nullptr && IsValidObject(g))
            g->Gump::BringToFront(0);
    };
    front(text);
    front(model->dealer.gump);
    // Lowest first, tiles of one height in the table's order. The heights of a game lie close
    // together: the tiles are counted into their height's place (one pass to count, one to lay
    // them) rather than sorted by comparisons; heights spread wider are sorted.
    // The game's tiles are a fixed count: the orders lie on the stack.
    std::array<MahjongTile*, kMahjongTileCount> order{};
    int32_t low = INT32_MAX, high = INT32_MIN;
    size_t laid = 0;
    for (MahjongTile& tile : model->tiles) {
        low = std::min<int32_t>(low, tile.pos.z);
        high = std::max<int32_t>(high, tile.pos.z);
        order[laid++] = &tile;
    }
    constexpr int32_t kCountedHeights = 64;
    // The limit keeps z - low at 63 or less, so the index plus one still fits the 65 counters.
    if (high - low < kCountedHeights) {
        // Each height is counted one place up, so the running sum gives the first slot of each
        // height. For tiles A, B and C at heights 0, 1 and 0, the starts are 0 and 2: A goes to
        // slot 0, B to 2 and C to 1. Going through the tiles in table order keeps equal heights in
        // that order.
        std::array<size_t, kCountedHeights + 1> start{};
        for (const MahjongTile* tile : order)
            ++start[static_cast<size_t>(tile->pos.z - low) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        std::array<MahjongTile*, kMahjongTileCount> counted{};
        for (MahjongTile* tile : order)
            counted[start[static_cast<size_t>(tile->pos.z - low)]++] = tile;
        order = counted;
    } else {
        std::stable_sort(order.begin(), order.end(),
                         [](const MahjongTile* a, const MahjongTile* b) { return a->pos.z < b->pos.z; });
    }
    for (MahjongTile* tile : order)
        front(tile->gump);
    front(dice);
    front(model->wallBreak.gump);
    front(leavePrompt);
    PlacePanel();
}

// The press point is kept for the whole drag: it decides whether the drag began on the own sticks,
// and it is the point the board is moved by.
void MahjongBoardGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    press.CountWithinTime();
}

void MahjongBoardGump::OnLeftButtonUp(int32_t, int32_t)
{
    press.Release();
    // A pending target of whatever kind is answered here, with the player as its object. The seat
    // targets ignore that object and read the cursor instead. The click state is then cleared so
    // that the click does not count as an ordinary one as well.
    if (IsTargetCursorUp() && GetTargetCallback() != nullptr) {
        CommandTarget target;
        target.object = ThePlayer;
        GetTargetCallback()(&target);
        press.clickState = 0;
    }
    SetCaptureGump(nullptr);
}

void MahjongBoardGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    // One question at a time: further right clicks do nothing while it is open.
    if (leavePrompt != nullptr && IsValidObject(leavePrompt))
        return;
    leavePrompt = OpenMessengerPrompt(this, 215, 260, 240, 140, 3, kLeaveText, LeaveConfirmed, LeaveDeclined);
    // The board is larger than the screen and dragged about to reach its parts: the question
    // would follow it off the screen with its buttons, so it is kept on the screen.
    if (leavePrompt != nullptr) {
        // The prompt's position is relative to the board, so it is clamped in screen terms and
        // turned back. With the board at x -300 and the prompt at 215, the screen position -85
        // becomes 0 and the prompt moves to 300. The lower limit of 0 on the bounds keeps the
        // clamp valid on a screen smaller than the prompt.
        int32_t bx = 0, by = 0;
        GetGumpScreenPosition(this, bx, by);
        const int32_t right = static_cast<int32_t>(BackBuffer.width) - leavePrompt->m_width;
        const int32_t bottom = static_cast<int32_t>(BackBuffer.height) - leavePrompt->m_height;
        leavePrompt->m_x = std::clamp(bx + leavePrompt->m_x, 0, std::max(right, 0)) - bx;
        leavePrompt->m_y = std::clamp(by + leavePrompt->m_y, 0, std::max(bottom, 0)) - by;
    }
}

void MahjongBoardGump::OnMouseOver(int32_t, int32_t)
{
    if (IsTargetCursorUp() && m_minimised == 0)
        SetCursorKind(kTargetingCursor);
    else
        SetStandardCursor(0);
}

void MahjongBoardGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (press.held == 0)
        return;
    // For a seated player, a press on the own sticks does not move the board. Once the cursor is
    // more than 4 units away on either axis, the payment starts; clearing held keeps the same drag
    // from opening a second amount window.
    if (OnOwnSticks(m_pressX, m_pressY) && model != nullptr && model->Seated()) {
        if (std::abs(x - m_pressX) > 4 || std::abs(y - m_pressY) > 4) {
            press.held = 0;
            int32_t sx = x, sy = y;
            GumpToScreen(this, sx, sy);
            StartMahjongPayment(sx, sy);
        }
        return;
    }
    press.dragging = 1;
    MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
    PlacePanel();
}

void MahjongBoardGump::OnMouseTick()
{
    press.Tick();
}

// The state sent is the one the toggle already shows. A player without a seat sends nothing.
void MahjongBoardGump::OnChildChanged(Gump* child)
{
    if (child == toggle && model != nullptr && model->Seated())
        model->SendToggle(toggle->isOn != 0);
}

// The board is gone on return, so the caller must not touch it again. The prompt pointer is
// dropped, not deleted, because LeaveConfirmed has already freed the prompt.
bool MahjongBoardGump::CloseRequest(int32_t, int32_t, int32_t)
{
    leavePrompt = nullptr;
    delete this;
    return false;
}

// Off the sticks, or when the text is missing, the result is set to empty so that no earlier
// tooltip text remains in it.
WString* MahjongBoardGump::GetTooltipText(WString& out, int32_t x, int32_t y)
{
    const WString* text = OnOwnSticks(x, y) ? GetGumpText(1062709) : nullptr;
    if (text != nullptr)
        out = *text;
    else
        out.AssignWide(u"");
    return &out;
}

// --- Score payment -------------------------------------------------------------------------

namespace {

constexpr int32_t kAmountArt = 2140, kAmountOk = 2141, kAmountOkDown = 2142;
constexpr int32_t kAmountFont = 1, kAmountHue = 902;

void AmountOk(Gump* chooser)
{
    if (chooser != nullptr && IsValidObject(chooser))
        static_cast<MahjongAmountGump*>(chooser)->Confirm();
}

} // namespace

// Three sticks side by side, carrying the amount to be paid. Sizes are at least 1 so that missing
// art still gives a valid picture, and the stride is rounded up to a multiple of 8: a width of 61
// gives 64. The model keeps the pointer so that a later payment can reuse the window.
MahjongScoreDragGump::MahjongScoreDragGump(MahjongGame* game, uint32_t paid) : model(game), amount(paid)
{
    m_debugName = "mahjong score drag gump";
    int32_t w = 0, h = 0;
    ArtSize(kStickArt, w, h);
    m_width = std::max(3 * w, 1);
    m_height = std::max(h, 1);
    m_stride = (m_width + 7) & ~7;
    if (uint16_t* block = EnsureImageBlock(0, m_width, m_height))
        for (int32_t i = 0; i < 3; ++i)
            DrawGump(SpanCopyOpaque, kStickArt, i * w, 0, GumpBlockPixels(block), m_stride, m_height);
    if (model != nullptr)
        model->scoreDrag = this;
}

MahjongScoreDragGump::~MahjongScoreDragGump()
{
    if (model != nullptr && model->scoreDrag == this)
        model->scoreDrag = nullptr;
}

// Dropping the sticks ends the payment wherever they land. The point goes from this window to the
// screen and then to the board, and payment is sent only if it names a seat and the board still
// has the same model. Any other drop just deletes the window.
void MahjongScoreDragGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    MahjongPieceGump::OnLeftButtonUp(x, y);
    // The base handler runs first and may leave this object deleted, so it is tested before any
    // member is used.
    if (!IsValidObject(this))
        return;
    SetCaptureGump(nullptr);
    MahjongBoardGump* board = g_board;
    if (board != nullptr && model != nullptr && model == board->model) {
        int32_t bx = x, by = y;
        GumpToScreen(this, bx, by);
        ScreenToGump(board, bx, by);
        int32_t seat = MahjongSeatOfRegion(MahjongRegionIndexAt(bx, by));
        if (seat >= 0 && bx >= 0 && by >= 0)
            model->SendPayment(static_cast<uint8_t>(seat), amount);
    }
    delete this;
}

// Opens centred on the given point. A negative score counts as a maximum of 0, which leaves no
// amount but 0 to enter.
MahjongAmountGump::MahjongAmountGump(int32_t x, int32_t y, int32_t most) : maximum(std::max(most, 0))
{
    m_debugName = "stack gump";
    int32_t w = 0, h = 0;
    ArtSize(kAmountArt, w, h);
    m_width = m_stride = std::max((w + 7) & ~7, 8);
    m_height = std::max(h, 1);
    m_x = m_restoredX = x - m_width / 2;
    m_y = m_restoredY = y - m_height / 2;
    EnsureImageBlock(0, m_width, m_height);
    Redraw();
    auto* ok = new ButtonGump(102, 37, ButtonGump::kClick, 0, AmountOk, kAmountOk, kAmountOkDown, 0);
    AttachGump(ok, this);
}

void MahjongAmountGump::Redraw()
{
    uint16_t* pixels = GumpBlockPixels(ImageBlock(0));
    if (pixels == nullptr)
        return;
    // Cleared first so that digits of a longer amount do not show through where the art is
    // transparent.
    FillPixels(pixels, static_cast<size_t>(m_stride) * m_height, uint16_t{0});
    DrawGump(SpanCopyOpaque, kAmountArt, 0, 0, pixels, m_stride, m_height);
    const std::string text = std::to_string(amount);
    DrawAsciiText(29, 42, kAmountFont, kAmountHue, text.c_str(), pixels, m_stride, ScreenRect{0, 0, m_width, m_height});
}

void MahjongAmountGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    SetFocusGump(this);
    m_pressX = x;
    m_pressY = y;
    dragging = 1;
}

void MahjongAmountGump::OnLeftButtonUp(int32_t, int32_t)
{
    dragging = 0;
    SetCaptureGump(nullptr);
}

void MahjongAmountGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    delete this;
}

void MahjongAmountGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (dragging != 0)
        MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 1);
}

void MahjongAmountGump::OnKeyDown(int32_t key)
{
    if (key == 13) {
        Confirm();
        return;
    }
    if (key == 8) {
        // Backspace drops the last digit: 125 becomes 12, and a single digit becomes 0.
        amount /= 10;
    } else if (key >= '0' && key <= '9') {
        // Worked out in 64 bits so that the product cannot overflow before it is compared. With a
        // maximum of 500 and 50 entered, a 0 gives 500 and is taken, while a 1 gives 501 and is
        // refused.
        int64_t next = int64_t{amount} * 10 + (key - '0');
        if (next > maximum)
            return; // more than the own score is refused
        amount = static_cast<int32_t>(next);
    } else {
        return;
    }
    Redraw();
}

// The amount is copied out before the window deletes itself, as no member may be read afterwards.
// An amount of 0 just closes the window.
void MahjongAmountGump::Confirm()
{
    int32_t paid = amount;
    int32_t x = 0, y = 0;
    GetCursorPoint(x, y);
    delete this;
    if (paid != 0)
        StartMahjongScoreDrag(static_cast<uint32_t>(paid), x, y);
}

// Only a player with a record at the table can pay. The limit is the score at the moment of
// opening and does not follow later changes.
void StartMahjongPayment(int32_t x, int32_t y)
{
    MahjongGame* game = GetMahjongGame();
    const MahjongPlayer* own = game != nullptr ? game->OwnPlayer() : nullptr;
    if (own == nullptr)
        return;
    auto* chooser = new MahjongAmountGump(x, y, own->score);
    AttachGump(chooser, nullptr);
    SetFocusGump(chooser);
}

// Starts or reuses the dragged sticks. A window still alive from an earlier payment takes the new
// amount, so the model has no more than one.
void StartMahjongScoreDrag(uint32_t amount, int32_t x, int32_t y)
{
    MahjongGame* game = GetMahjongGame();
    if (game == nullptr || amount == 0)
        return;
    auto* drag = static_cast<MahjongScoreDragGump*>(game->scoreDrag);
    if (drag == nullptr || !IsValidObject(drag)) {
        drag = new MahjongScoreDragGump(game, amount);
        AttachGump(drag, nullptr);
    } else {
        drag->amount = amount;
        drag->BringToFront(0);
    }
    drag->m_x = x - drag->m_width / 2;
    drag->m_y = y - drag->m_height / 2;
    // Put into the state of a drag already under way, as if pressed at its middle: no button went
    // down on this window, yet it must follow the cursor and pay on the next release.
    drag->press.held = 1;
    drag->press.dragging = 1;
    drag->m_pressX = drag->m_width / 2;
    drag->m_pressY = drag->m_height / 2;
    SetCaptureGump(drag);
}

// --- Control panel -------------------------------------------------------------------------

namespace {

// The panel's commands make no test for control here, since PlacePanel shows the panel only to the
// controlling player. The seat commands test it again in StartSeatTarget.
void PanelFirst(Gump*)
{
    if (MahjongGame* game = GetMahjongGame())
        game->SendCommand(12);
}
void PanelSecond(Gump*)
{
    if (MahjongGame* game = GetMahjongGame())
        game->SendCommand(13);
}
void PanelThird(Gump*) { StartSeatTarget(FirstSeatTarget); }
void PanelFourth(Gump*) { StartSeatTarget(SecondSeatTarget); }

} // namespace

MahjongPanelGump::MahjongPanelGump(MahjongBoardGump* owner) : board(owner)
{
    m_debugName = "mahjong board gump";
    m_artId = kPanelArt;
    m_tooltipTextId = -1;
    int32_t w = 0, h = 0;
    ArtSize(kPanelArt, w, h);
    m_width = std::max(w, 1);
    m_height = std::max(h, 1);
    m_stride = (m_width + 7) & ~7;
    // The art decoded, as large as the panel: its rows copied whole, clear pixels too, cover the
    // picture where its rows are no wider than the panel.
    uint16_t* block =
        EnsureImageBlock(0, m_width, m_height, m_stride == m_width ? BlockPixels::DrawnOver : BlockPixels::Cleared);
    if (block != nullptr) {
        // The art decoded: its rows copied whole onto the clear picture, which an opaque copy of
        // each row would leave the same.
        const KeptArt& art = KeptDecodedArt(kPanelArt);
        if (!art.pixels.empty())
            CopyPixelRows(std::min(art.height, m_height), std::min(art.width, m_width), GumpBlockPixels(block),
                          art.pixels.data(), m_stride, art.width);
        const ScreenRect inside{0, 0, m_width, m_height};
        // These captions are drawn into the panel's picture once, at the same heights as the two
        // option toggles made below: 430 and 470.
        for (auto [y, number] : {std::pair{430, 1062701}, std::pair{470, 1062703}}) {
            WString label;
            GetLocalizedString(label, number, true);
            DrawUnicodeText(GumpBlockPixels(block), m_stride, label.GetText(), 60, y, 1, inside);
        }
    }
    const struct {
        int32_t y, label, tooltip;
        ButtonCallback action;
    } buttons[] = {{80, 1062700, 1062768, PanelFirst},
                   {120, 1062702, 1062767, PanelSecond},
                   {160, 1062705, 1062765, PanelThird},
                   {200, 1062706, 1062766, PanelFourth}};
    for (const auto& b : buttons) {
        auto* button = new TextButtonGump(19, b.y, ButtonGump::kClick, 0, b.action, kPanelButton, kPanelButtonDown, 0);
        button->overArt = kPanelButtonOver;
        button->SetLocalizedText(b.label);
        button->SetTextColor(0x7BDE);
        button->m_tooltipTextId = b.tooltip;
        AttachGump(button, this);
    }
    const int32_t optionTips[2] = {1062764, 1062708};
    for (int32_t i = 0; i < 2; ++i) {
        options[i] = new ToggleControlGump(25, 430 + 40 * i, kPanelOptionOff, kPanelOptionOn, 1, 0, "", 0, 0, 0);
        options[i]->m_tooltipTextId = optionTips[i];
        AttachGump(options[i], this);
    }
    // Hidden until PlacePanel finds that the player controls the table.
    m_visible = 0;
}

// The mirror of the board's override, again through the base method so that the two do not call
// each other. The board ends above the panel, which hides nothing as the two lie side by side.
void MahjongPanelGump::BringToFront(int32_t keepFocus)
{
    Gump::BringToFront(keepFocus);
    if (board != nullptr && IsValidObject(board))
        board->Gump::BringToFront(keepFocus);
}

void MahjongPanelGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    m_pressX = x;
    m_pressY = y;
    pressed = 1;
}

void MahjongPanelGump::OnLeftButtonUp(int32_t, int32_t)
{
    pressed = 0;
    SetCaptureGump(nullptr);
}

void MahjongPanelGump::OnRightButtonUp(int32_t x, int32_t y)
{
    // A right click on the panel asks the board's leave question, so the panel cannot be closed on
    // its own.
    if (board != nullptr && IsValidObject(board))
        board->OnRightButtonUp(x, y);
    SetCaptureGump(nullptr);
}

// Dragging the panel moves the board by the same distance, and PlacePanel then brings the panel
// back to the board's edge.
void MahjongPanelGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (pressed == 0 || board == nullptr || !IsValidObject(board))
        return;
    MoveGumpBy(board, x - m_pressX, y - m_pressY, 1, nullptr, 1);
    board->PlacePanel();
}

void MahjongPanelGump::OnChildChanged(Gump* child)
{
    MahjongGame* game = GetMahjongGame();
    if (game == nullptr)
        return;
    for (int32_t i = 0; i < 2; ++i)
        if (child == options[i])
            game->SendOption(i, options[i]->isOn != 0);
}

// --- Opening and closing -------------------------------------------------------------------

void OpenMahjongBoard(uint32_t serial)
{
    auto* board = new MahjongBoardGump(serial);
    AttachGump(board, nullptr);
    board->PlacePanel();
}

void CloseMahjongBoard(bool leave)
{
    MahjongBoardGump* board = g_board;
    if (board == nullptr)
        return;
    // Removing the model first is what keeps the destructor from sending the leave message. With
    // leave true, the destructor sends it and deletes the model itself.
    if (!leave) {
        delete board->model;
        board->model = nullptr;
    }
    delete board;
}

// The model knows its pieces only as plain Gump pointers. The cast holds as long as just mahjong
// pieces are passed in; a null or deleted one is skipped.
void RefreshMahjongPiece(Gump* piece)
{
    if (piece != nullptr && IsValidObject(piece))
        static_cast<MahjongPieceGump*>(piece)->Refresh();
}

void DetachMahjongPiece(Gump* piece)
{
    if (piece != nullptr && IsValidObject(piece))
        static_cast<MahjongPieceGump*>(piece)->Detach();
}

void RedrawMahjongBoard()
{
    if (g_board != nullptr)
        g_board->Redraw();
}

void RestackMahjongBoard()
{
    if (g_board != nullptr)
        g_board->Restack();
}

namespace {

// Closes the board when the item it was opened for is deleted, matching the two by serial. The
// observer stays registered while no board is open, hence the null tests.
class TableNotices final : public ItemObserver {
public:
    void OnObjectDeleting(Item& item) override
    {
        if (g_board != nullptr && g_board->model != nullptr && g_board->model->serial == item.Serial())
            CloseMahjongBoard(true);
    }
};

TableNotices g_tableNotices;

} // namespace

void RegisterMahjongNotices() { AddItemObserverOf(&g_tableNotices); }
