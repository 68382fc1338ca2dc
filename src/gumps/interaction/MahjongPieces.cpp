// The movable pieces of the mahjong board: the tiles, the dealer and wall-break indicators and the
// dice, each a small gump bound to its record in the model.
#include "gumps/interaction/MahjongBoard.h"
#include "gumps/interaction/MahjongArt.h"

#include "core/LocalizedText.h"
#include "core/Memory.h"
#include "core/WString.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "platform/Platform.h"
#include "ui/Cursor.h"
#include "ui/GumpManager.h"
#include "ui/MouseInput.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

using namespace mahjong_art;

// --- Piece base ----------------------------------------------------------------------------

bool MahjongPieceGump::HitTest(int32_t x, int32_t y)
{
    // A piece is hit only where its picture has a nonzero pixel, so a click in a clear corner
    // falls through to whatever lies below. The bounds check has to come first, because x and y
    // index straight into the pixel block.
    const uint16_t* block = ImageBlock(0);
    if (block == nullptr || x < 0 || y < 0 || x >= GumpBlockWidth(block) || y >= GumpBlockHeight(block))
        return false;
    return GumpBlockPixels(block)[static_cast<size_t>(y) * m_stride + x] != 0;
}

// Stores the grab point that OnMouseDrag measures from, marks the button as held and counts the
// press towards a double click. A handler that skips this call leaves the piece undraggable, since
// a drag needs press.held.
void MahjongPieceGump::PressTiming(int32_t x, int32_t y)
{
    m_pressX = x;
    m_pressY = y;
    press.held = 1;
    press.CountWithinTime();
}

void MahjongPieceGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    BringToFront(0);
    PressTiming(x, y);
}

void MahjongPieceGump::OnLeftButtonUp(int32_t, int32_t)
{
    // IconAction may end up deleting this gump, so its pointer is kept and checked before any
    // member is touched again. Overrides that call this handler have to repeat that check for
    // themselves.
    if (press.Release() == PressEnd::DoubleClick) {
        Gump* self = this;
        IconAction();
        if (!IsValidObject(self))
            return;
    }
    SetCaptureGump(nullptr);
}

void MahjongPieceGump::OnMouseDrag(int32_t x, int32_t y)
{
    // The piece moves by the pointer's distance from the grab point: pressed at (5, 5) with the
    // pointer now at (8, 4), it moves by (3, -1).
    if (press.held == 0 || (x == m_pressX && y == m_pressY))
        return;
    MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 0);
}

void MahjongPieceGump::OnMouseTick()
{
    press.Tick();
}

namespace {

// A piece's picture: its art turned, rows a multiple of eight pixels apart, clear pixels zero.
struct TurnedPicture {
    int32_t width = 1, height = 1, stride = 8;
    std::vector<uint16_t> pixels;
    // The art record it was turned from, and whether that was compared with the art since the
    // board last opened.
    std::vector<uint8_t> record;
    int32_t recordWidth = 0, recordHeight = 0;
    bool checked = false;
};

// The pieces' pictures by art and turn: the 136 tiles show a few dozen faces in four turns, and
// each picture is turned once (again only when its art changed) instead of once for every tile,
// every flip, turn or move that shows it and every board opened. A board holds a few hundred
// faces at most; a table asking for far more starts the kept set afresh.
constexpr size_t kKeptPictures = 1024;

std::map<int64_t, TurnedPicture>& TurnedPictures()
{
    // Allocated on first use and never deleted, so no destructor runs for it at exit.
    static auto* pictures = new std::map<int64_t, TurnedPicture>;
    return *pictures;
}

bool SameRecord(const TurnedPicture& picture, const GumpArtRecord& record)
{
    // The sizes are compared first, so memcmp reads only as many bytes as both records hold; an
    // empty record skips it, as its pointer may be null.
    return picture.recordWidth == record.width && picture.recordHeight == record.height &&
           picture.record.size() == record.size &&
           (record.size == 0 || std::memcmp(picture.record.data(), record.bytes, record.size) == 0);
}

const TurnedPicture& TurnedPictureOf(int32_t art, int32_t turn)
{
    // Four consecutive keys belong to each art, one per turn: art 10 with turn 3 gives 43. The
    // 64-bit product cannot overflow for any art number.
    const int64_t key = static_cast<int64_t>(art) * 4 + (turn & 3);
    auto [at, added] = TurnedPictures().try_emplace(key);
    TurnedPicture& picture = at->second;
    // Already compared since the last CheckMahjongPictures, so the art is not even looked up.
    if (!added && picture.checked)
        return picture;
    // Art that is not found counts as an empty record, so the miss is kept like any other picture
    // and is noticed if the art turns up at a later check.
    GumpArtRecord record;
    if (!FindGumpArt(art, record))
        record = {};
    picture.checked = true;
    if (!added && SameRecord(picture, record))
        return picture;
    // The bytes are copied rather than pointed to, because a later check compares them with
    // whatever the art holds by then.
    picture.record.assign(record.bytes, record.bytes + record.size);
    picture.recordWidth = record.width;
    picture.recordHeight = record.height;
    int32_t w = 0, h = 0;
    ArtSize(art, w, h);
    // A quarter turn either way exchanges the sides; a half turn keeps them.
    if (turn == 1 || turn == 3)
        std::swap(w, h);
    picture.width = std::max(w, 1);
    picture.height = std::max(h, 1);
    // Rounds the row up to a multiple of eight: a width of 21 gives (21 + 7) & ~7 = 24.
    picture.stride = (picture.width + 7) & ~7;
    // Starting from zero matters: pixels the art does not cover stay clear, and HitTest takes zero
    // as a miss.
    picture.pixels.assign(static_cast<size_t>(picture.stride) * picture.height, 0);
    const ScreenRect clip{0, 0, picture.width, picture.height};
    DrawGumpRotated(CopyTurned, art, clip, 0, 0, picture.pixels.data(), picture.stride, picture.height, turn);
    return picture;
}

} // namespace

void CheckMahjongPictures()
{
    std::map<int64_t, TurnedPicture>& pictures = TurnedPictures();
    // The limit is tested only here, so the set may grow past it while a board is open. Dropping
    // everything is simpler than choosing entries, and the pictures are turned again on demand.
    if (pictures.size() > kKeptPictures) {
        pictures.clear();
        return;
    }
    for (auto& [key, picture] : pictures)
        picture.checked = false;
}

void MahjongPieceGump::DrawTurnedArt(int32_t art, int32_t turn)
{
    const TurnedPicture& picture = TurnedPictureOf(art, turn);
    m_width = picture.width;
    m_height = picture.height;
    m_stride = picture.stride;
    // A piece shown again in the same size keeps its block: the picture covers all of it.
    uint16_t* block = ImageBlock(0);
    if (block == nullptr || GumpBlockWidth(block) != m_width || GumpBlockHeight(block) != m_height)
        block = EnsureImageBlock(0, m_width, m_height, BlockPixels::DrawnOver);
    if (block == nullptr)
        return;
    // Copies whole padded rows, stride times height pixels, in one go. This relies on the block's
    // rows having the same padding as the kept picture.
    std::memcpy(GumpBlockPixels(block), picture.pixels.data(), picture.pixels.size() * sizeof(uint16_t));
}

// --- Tiles ---------------------------------------------------------------------------------

MahjongTileGump::MahjongTileGump(MahjongTile* record) : tile(record)
{
    m_debugName = "mahjong tile gump";
    // The position is taken from the record before Refresh runs, so Refresh sees no difference and
    // a new tile appears in place instead of sliding there.
    if (tile != nullptr) {
        m_x = m_restoredX = tile->pos.x;
        m_y = m_restoredY = tile->pos.y;
        tile->gump = this;
    }
    Refresh();
}

MahjongTileGump::~MahjongTileGump()
{
    // The record's pointer is cleared only if it still names this gump; another gump may have
    // taken the record over.
    if (tile != nullptr && tile->gump == this)
        tile->gump = nullptr;
}

// The player has to be seated and the tile itself free. A true result also proves that tile and
// the game are not null, which the handlers rely on when they call GetMahjongGame() without a
// check.
bool MahjongTileGump::Free() const
{
    MahjongGame* game = GetMahjongGame();
    return tile != nullptr && game != nullptr && game->Seated() &&
           MahjongIsTileFree(1, tile->orientation, tile->pos, tile->number);
}

void MahjongTileGump::Refresh()
{
    if (tile == nullptr)
        return;
    // The constructor calls Refresh before the gump has a parent, when there is no stacking order
    // to change.
    if (m_parent != nullptr)
        BringToFront(0);
    bool moved = tile->pos.x != m_x || tile->pos.y != m_y;
    // A slide starts when a resting tile's record has moved, or when a running slide's target has
    // changed. It starts from the place shown now, so a redirected tile does not jump. A refresh
    // with the same target, such as a flip in mid-slide, leaves the slide running.
    if ((slideStart == 0 && moved) ||
        (slideStart != 0 && (slideToX != tile->pos.x || slideToY != tile->pos.y))) {
        // Zero means that no slide is running, so a tick count of 0 is stored as 1.
        slideStart = std::max<uint32_t>(platform::GetTickCount(), 1);
        slideFromX = m_x;
        slideFromY = m_y;
        slideToX = tile->pos.x;
        slideToY = tile->pos.y;
        slideToZ = tile->pos.z;
    }
    // The art stands upright for orientation 1: the other orientations turn it.
    int32_t turn = (tile->orientation + 3) % 4;
    DrawTurnedArt(tile->FaceUp() ? kTileArt + tile->face : kTileArt, turn);
    // The tile has just been brought to front, which would cover the wall-break indicator, so the
    // indicator is raised again after it.
    if (MahjongGame* game = GetMahjongGame(); game != nullptr && game->wallBreak.gump != nullptr &&
                                              game->wallBreak.gump->m_parent != nullptr)
        game->wallBreak.gump->BringToFront(0);
}

void MahjongTileGump::AdvanceSlide()
{
    if (slideStart == 0)
        return;
    // Unsigned subtraction gives the right elapsed time even when the tick counter wraps during
    // the slide.
    uint32_t elapsed = platform::GetTickCount() - slideStart;
    if (elapsed < kSlideMs) {
        // Straight-line motion by elapsed time: from 100 to 300 after 250 ms gives 100 + 200 * 250
        // / 1000 = 150. The product is formed in 64 bits.
        m_x = slideFromX + static_cast<int32_t>((slideToX - slideFromX) * static_cast<int64_t>(elapsed) / 1000);
        m_y = slideFromY + static_cast<int32_t>((slideToY - slideFromY) * static_cast<int64_t>(elapsed) / 1000);
    } else {
        m_x = slideToX;
        m_y = slideToY;
        slideStart = 0;
    }
}

void MahjongTileGump::Draw(const ScreenRect& clip)
{
    // The place is worked out from the clock at each draw, so fewer draws make the slide coarser
    // but not longer.
    AdvanceSlide();
    Gump::Draw(clip);
}

void MahjongTileGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    // A press on a tile that is not free is not recorded, so no drag can follow from it. Unlike
    // the other pieces, a tile is not raised by the press itself, only once it is dragged or acted
    // on.
    if (!Free())
        return;
    PressTiming(x, y);
    moved = 0;
}

void MahjongTileGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (!Free() || press.held == 0 || (x == m_pressX && y == m_pressY))
        return;
    BringToFront(0);
    MoveGumpBy(this, x - m_pressX, y - m_pressY, 1, nullptr, 0);
    moved = 1;
    // The drag takes over from a running slide; otherwise the next draw would pull the tile away
    // from the pointer.
    slideStart = 0;
    MahjongPos p = Position();
    // On success p holds the adjusted place and the tile shows it during the drag; otherwise the
    // tile stays where the pointer took it.
    if (MahjongPlaceTile(1, tile->orientation, p, tile->number)) {
        m_x = p.x;
        m_y = p.y;
    }
}

void MahjongTileGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    // The base handler may run the flip, which can change the tile's state or remove the gump, so
    // validity and freedom are tested after it.
    MahjongPieceGump::OnLeftButtonUp(x, y);
    // Only a press that moved the gump drops it: a click on a gliding tile is not a move to
    // wherever the glide has got to.
    if (!IsValidObject(this) || !Free() || moved == 0)
        return;
    moved = 0;
    MahjongPos p = Position();
    if (!MahjongPlaceTile(1, tile->orientation, p, tile->number))
        return;
    m_x = p.x;
    m_y = p.y;
    // The model hears only of a real change of place. A tile dropped back on its own spot was
    // still raised by the drag, so the stacking order is restored instead.
    if (p.x != tile->pos.x || p.y != tile->pos.y)
        GetMahjongGame()->DropTile(*tile, p);
    else
        RestackMahjongBoard();
}

void MahjongTileGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    if (Free())
        GetMahjongGame()->TurnTile(*tile);
    // Turning the tile goes through the model and may remove this gump, hence the check before
    // touching it again.
    if (IsValidObject(this))
        BringToFront(0);
}

void MahjongTileGump::IconAction()
{
    // Tested again because the tile may have stopped being free between the press and the release
    // that completes the double click.
    if (!Free())
        return;
    BringToFront(0);
    GetMahjongGame()->FlipTile(*tile);
}

// --- Indicators ----------------------------------------------------------------------------

MahjongDealerIndicatorGump::MahjongDealerIndicatorGump(MahjongIndicator* dealer) : record(dealer)
{
    m_debugName = "mahjong dealer indicator gump";
    if (record != nullptr)
        record->gump = this;
    Refresh();
}

MahjongDealerIndicatorGump::~MahjongDealerIndicatorGump()
{
    if (record != nullptr && record->gump == this)
        record->gump = nullptr;
}

void MahjongDealerIndicatorGump::Refresh()
{
    if (record == nullptr)
        return;
    // Unlike a tile, the indicator jumps straight to the recorded place, which also undoes a drag
    // the model has not accepted.
    m_x = m_restoredX = record->pos.x;
    m_y = m_restoredY = record->pos.y;
    // As with tiles, orientation 1 shows the art unturned: (1 + 3) % 4 = 0, while orientation 0
    // gives turn 3.
    DrawTurnedArt(kDealerArt + record->value, (record->orientation + 3) % 4);
}

WString* MahjongDealerIndicatorGump::GetTooltipText(WString& out, int32_t, int32_t)
{
    int32_t value = record != nullptr ? record->value : 0;
    // The four texts run one step behind the value: 1 gives 1062710, 3 gives 1062712, and 0 wraps
    // round to 1062713.
    const WString* text = GetGumpText(1062710 + (value + 3) % 4);
    if (text != nullptr)
        out = *text;
    else
        out.AssignWide(u"");
    return &out;
}

void MahjongDealerIndicatorGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    // Without control the press is never recorded, so the base drag and double click have nothing
    // to act on.
    if (Controls())
        MahjongPieceGump::OnLeftButtonDown(x, y);
}

void MahjongDealerIndicatorGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (!Controls() || record == nullptr)
        return;
    MahjongPieceGump::OnMouseDrag(x, y);
    MahjongPos p = Position();
    // Snapped at every step of the drag, so the indicator never shows a place that the release
    // would then correct.
    MahjongSnapToTable(record->orientation, kMahjongDealerW, kMahjongDealerH, 1, 1, p);
    m_x = p.x;
    m_y = p.y;
}

void MahjongDealerIndicatorGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    MahjongPieceGump::OnLeftButtonUp(x, y);
    // The release may have run IconAction, which goes through the model, so the gump, the control
    // and the record are all tested afresh.
    if (!IsValidObject(this) || !Controls() || record == nullptr)
        return;
    MahjongPos p = Position();
    MahjongSnapToTable(record->orientation, kMahjongDealerW, kMahjongDealerH, 1, 1, p);
    // A plain click ends in the else branch: the press raised the indicator, and restacking puts
    // the order back.
    if (p.x != record->pos.x || p.y != record->pos.y)
        GetMahjongGame()->DropDealer(p);
    else
        RestackMahjongBoard();
}

void MahjongDealerIndicatorGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    if (Controls())
        GetMahjongGame()->TurnDealer();
}

void MahjongDealerIndicatorGump::IconAction()
{
    if (Controls())
        GetMahjongGame()->AdvanceDealer();
}

MahjongWallBreakIndicatorGump::MahjongWallBreakIndicatorGump(MahjongIndicator* wallBreak) : record(wallBreak)
{
    m_debugName = "mahjong wall break indicator gump";
    m_tooltipTextId = 1062770;
    if (record != nullptr)
        record->gump = this;
    Refresh();
}

MahjongWallBreakIndicatorGump::~MahjongWallBreakIndicatorGump()
{
    if (record != nullptr && record->gump == this)
        record->gump = nullptr;
}

void MahjongWallBreakIndicatorGump::Refresh()
{
    if (record == nullptr)
        return;
    m_x = m_restoredX = record->pos.x;
    m_y = m_restoredY = record->pos.y;
    // This indicator has a single picture that is never turned, which is why its snaps pass
    // orientation 0.
    DrawTurnedArt(kWallBreakArt, 0);
}

void MahjongWallBreakIndicatorGump::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (Controls())
        MahjongPieceGump::OnLeftButtonDown(x, y);
}

void MahjongWallBreakIndicatorGump::OnMouseDrag(int32_t x, int32_t y)
{
    if (!Controls())
        return;
    MahjongPieceGump::OnMouseDrag(x, y);
    MahjongPos p = Position();
    MahjongSnapToTable(0, kMahjongWallBreakSize, kMahjongWallBreakSize, 1, 1, p);
    m_x = p.x;
    m_y = p.y;
}

void MahjongWallBreakIndicatorGump::OnLeftButtonUp(int32_t x, int32_t y)
{
    MahjongPieceGump::OnLeftButtonUp(x, y);
    if (!IsValidObject(this) || !Controls() || record == nullptr)
        return;
    MahjongPos p = Position();
    MahjongSnapToTable(0, kMahjongWallBreakSize, kMahjongWallBreakSize, 1, 1, p);
    // The same rule as for the dealer indicator: only a changed place goes to the model, and a
    // click merely restores the stacking.
    if (p.x != record->pos.x || p.y != record->pos.y)
        GetMahjongGame()->MoveWallBreak(p);
    else
        RestackMahjongBoard();
}

void MahjongWallBreakIndicatorGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    BringToFront(0);
}

// --- Dice ----------------------------------------------------------------------------------

DiceGump::DiceGump(int32_t x, int32_t y, int32_t count) : faces(static_cast<size_t>(std::max(count, 0)), 1)
{
    m_debugName = "dice gump";
    m_x = m_restoredX = x;
    m_y = m_restoredY = y;
    // A local roll is the default; the owner may put its own function here, or null for no action.
    action = RollDiceLocally;
    DrawDice();
}

void DiceGump::DrawDice()
{
    int32_t w = 0, h = 0;
    // Face 1 sets the cell size for the whole row, so the faces are expected to share one size.
    // Three dice 20 pixels wide make a width of 60 and a stride of 64.
    ArtSize(kDieArt + 1, w, h);
    m_width = std::max(w * static_cast<int32_t>(faces.size()), 1);
    m_height = std::max(h, 1);
    m_stride = (m_width + 7) & ~7;
    uint16_t* block = EnsureImageBlock(0, m_width, m_height);
    if (block == nullptr)
        return;
    for (size_t i = 0; i < faces.size(); ++i)
        DrawGump(SpanCopyOpaque, kDieArt + faces[i], static_cast<int32_t>(i) * w, 0, GumpBlockPixels(block), m_stride,
                 m_height);
}

void DiceGump::SetDiceFace(int32_t index, int32_t face, bool redraw)
{
    if (index < 0 || index >= static_cast<int32_t>(faces.size()))
        return;
    faces[static_cast<size_t>(index)] = face;
    // A caller setting several faces can pass false until the last one, so the row is drawn once.
    if (redraw)
        DrawDice();
}

void DiceGump::OnRightButtonUp(int32_t, int32_t)
{
    SetCaptureGump(nullptr);
    BringToFront(0);
}

void DiceGump::OnMouseDrag(int32_t x, int32_t y)
{
    MahjongPieceGump::OnMouseDrag(x, y);
    KeepInsideParent();
    // Applied after the parent's limits, so the top left corner never ends at a negative position,
    // whatever the size of the row.
    m_x = std::max(m_x, 0);
    m_y = std::max(m_y, 0);
}

void DiceGump::IconAction()
{
    BringToFront(0);
    if (action != nullptr)
        action(this);
}

void RollDiceLocally(DiceGump* dice)
{
    // All faces are rolled before the single redraw.
    for (int32_t& face : dice->faces)
        face = RollMahjongDie();
    dice->DrawDice();
}
