/*
 * Keeps the state of a mahjong table, its placing rules and the packets that change it. Pieces are
 * stored in view coordinates, turned so that the own seat is always 1, while packets use table
 * coordinates. HandleMahjongPacket turns incoming positions with RotateForSeat and updates the
 * model. The local drop, turn and flip methods work in the view, turn the result back with
 * RotateToTable, send it and apply it at once without waiting for a reply. Both directions depend
 * on ownSeat, so ApplyUpdate must convert the pieces when it changes.
 */
#include "gumps/interaction/Mahjong.h"

#include "core/FreedSlots.h"
#include "core/Memory.h"
#include "gumps/interaction/MahjongBoard.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

constexpr int32_t kTable = kMahjongTableSize;

// Regions 0 to 3 are the racks at the left, bottom, right and top, 4 to 7 the strips around the
// middle, 8 to 11 the larger side areas, 12 the middle and 13 the whole table. They overlap and
// searches take the first match, so the order counts: the point 20,200 lies in 0, 8 and 13 and
// yields 0.
std::array<MahjongRegion, 14> BuildRegions()
{
    auto r = [](int x0, int x1, int y0, int y1) {
        return MahjongRegion{{static_cast<int16_t>(x0), static_cast<int16_t>(y0), 0},
                             {static_cast<int16_t>(x1), static_cast<int16_t>(y1), 0}};
    };
    return {r(0, 34, 150, 519),    r(150, 519, 635, 669), r(635, 669, 150, 519), r(150, 519, 0, 34),
            r(145, 179, 180, 489), r(180, 489, 490, 524), r(490, 524, 180, 489), r(180, 489, 145, 179),
            r(0, 144, 150, 519),   r(150, 519, 525, 669), r(525, 669, 150, 519), r(150, 519, 0, 144),
            r(170, 499, 170, 499), r(0, 669, 0, 669)};
}

// Both ends are inclusive: 0 to 34 overlaps 34 to 50 but not 35 to 50.
bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d) { return std::min(b, d) >= std::max(a, c); }

// The tile's rectangle: its position and far corner.
void TileRect(MahjongPos p, int32_t orientation, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    int32_t ex = 0, ey = 0;
    MahjongExtent(orientation, kMahjongTileW, kMahjongTileH, ex, ey);
    x0 = p.x;
    y0 = p.y;
    x1 = p.x + ex - 1;
    y1 = p.y + ey - 1;
}

enum class Rack { Own, Other, None };

// The first region the tile overlaps decides.
Rack RackTest(int32_t seat, int32_t orientation, MahjongPos p)
{
    // Racks come first in the table, so a tile with only its edge on a rack counts as on that
    // rack, although it also lies in a side area.
    for (int32_t i = 0; i < 14; ++i) {
        if (!MahjongTileOverlapsRegion(p, orientation, i))
            continue;
        if (i <= 3)
            return i == seat ? Rack::Own : Rack::Other;
        return Rack::None;
    }
    return Rack::None;
}

int32_t FirstOverlap(int32_t orientation, MahjongPos p)
{
    for (int32_t i = 0; i < 14; ++i)
        if (MahjongTileOverlapsRegion(p, orientation, i))
            return i;
    return -1;
}

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

// Null selects the built-in generator. The pointer is borrowed, so a source must outlive its use
// here.
MahjongDiceSource* g_diceSource = nullptr;

} // namespace

// --- Geometry ------------------------------------------------------------------------------

const std::array<MahjongRegion, 14>& MahjongRegions()
{
    static const std::array<MahjongRegion, 14> regions = BuildRegions();
    return regions;
}

// Orientations 0 and 2 exchange width and height. A value outside 0 to 3 gives -1 for both, so the
// packet readers and the rotating methods reduce orientations modulo 4 first.
void MahjongExtent(int32_t orientation, int32_t w, int32_t h, int32_t& ex, int32_t& ey)
{
    if (orientation == 0 || orientation == 2) {
        ex = h;
        ey = w;
    } else if (orientation == 1 || orientation == 3) {
        ex = w;
        ey = h;
    } else {
        ex = ey = -1;
    }
}

uint8_t MahjongRegionIndexAt(int32_t x, int32_t y)
{
    const auto& regions = MahjongRegions();
    for (size_t i = 0; i < regions.size(); ++i)
        if (x >= regions[i].min.x && x <= regions[i].max.x && y >= regions[i].min.y && y <= regions[i].max.y)
            return static_cast<uint8_t>(i);
    return kMahjongNoRegion;
}

// The result is a seat in view numbering. The own side (5 and 9), the racks and the middle give
// -1.
int32_t MahjongSeatOfRegion(uint8_t region)
{
    switch (region) {
    case 4: case 8: return 0;
    case 6: case 10: return 2;
    case 7: case 11: return 3;
    default: return -1;
    }
}

bool MahjongTileOverlapsRegion(MahjongPos p, int32_t orientation, int32_t region)
{
    if (region < 0 || region >= 14)
        return false;
    const MahjongRegion& r = MahjongRegions()[static_cast<size_t>(region)];
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TileRect(p, orientation, x0, y0, x1, y1);
    return RangesOverlap(x0, x1, r.min.x, r.max.x) && RangesOverlap(y0, y1, r.min.y, r.max.y);
}

bool MahjongTileInsideRegion(MahjongPos p, int32_t orientation, int32_t region)
{
    if (region < 0 || region >= 14)
        return false;
    const MahjongRegion& r = MahjongRegions()[static_cast<size_t>(region)];
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TileRect(p, orientation, x0, y0, x1, y1);
    return x0 >= r.min.x && x1 <= r.max.x && y0 >= r.min.y && y1 <= r.max.y && x1 >= r.min.x && y1 >= r.min.y;
}

// Gives the level a tile would rest on: one above the highest tile it overlaps, so tiles at z 0
// and 1 beneath it give 2. The tile's own number is left out, or it would be stacked on itself.
// Without an open game the answer is 0.
uint8_t MahjongStackHeightAt(int32_t number, int32_t orientation, MahjongPos p)
{
    MahjongGame* game = GetMahjongGame();
    if (game == nullptr)
        return 0;
    int32_t ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
    TileRect(p, orientation, ax0, ay0, ax1, ay1);
    int32_t height = 0;
    for (const auto& tile : game->tiles) {
        if (tile.number == number)
            continue;
        int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        TileRect(tile.pos, tile.orientation, bx0, by0, bx1, by1);
        if (RangesOverlap(ax0, ax1, bx0, bx1) && RangesOverlap(ay0, ay1, by0, by1) && tile.pos.z >= height)
            height = tile.pos.z + 1;
    }
    return static_cast<uint8_t>(height);
}

bool MahjongIsTileFree(int32_t seat, int32_t orientation, MahjongPos p, int32_t number)
{
    // The height equals the tile's own z only when nothing lies on top. A tile at z 0 under one at
    // z 1 gets height 2 and is blocked; the upper one gets 1 and is free.
    return RackTest(seat, orientation, p) != Rack::Other && p.z == MahjongStackHeightAt(number, orientation, p);
}

bool MahjongIsValidSpot(int32_t seat, int32_t orientation, MahjongPos p)
{
    if (p.x % 5 != 0 || p.y % 5 != 0 || !MahjongTileInsideRegion(p, orientation, 13))
        return false;
    int32_t first = FirstOverlap(orientation, p);
    return first < 0 || first > 3 || first == seat;
}

bool MahjongIsLegalMove(int32_t seat, int32_t orientationNow, MahjongPos now, int32_t orientationNew, MahjongPos next,
                        int32_t number)
{
    // The tile must be free where it lies, and next.z must be the exact stack height at the
    // target, so z has to be worked out before the call.
    return MahjongIsTileFree(seat, orientationNow, now, number) && MahjongIsValidSpot(seat, orientationNew, next) &&
           RackTest(seat, orientationNew, next) != Rack::Other &&
           next.z == MahjongStackHeightAt(number, orientationNew, next);
}

// Rounds down to the grid, 123 to 120 for a grid of 5, then clamps so that the far edge stays on
// the table. z is cleared and left for the caller to set. A grid of 1 or less only clamps.
void MahjongSnapToTable(int32_t orientation, int32_t w, int32_t h, int32_t gridX, int32_t gridY, MahjongPos& p)
{
    int32_t ex = 0, ey = 0;
    MahjongExtent(orientation, w, h, ex, ey);
    int32_t x = gridX > 0 ? p.x - p.x % gridX : p.x;
    int32_t y = gridY > 0 ? p.y - p.y % gridY : p.y;
    x = std::min(std::max(x, 0), kTable - ex);
    y = std::min(std::max(y, 0), kTable - ey);
    p = {S16(x), S16(y), 0};
}

// Returns true without touching p when no push is needed, and false when the tile lies wholly off
// the table or no exit is valid.
bool MahjongPushOutOfRack(int32_t seat, int32_t orientation, MahjongPos& p, int32_t number)
{
    int32_t first = FirstOverlap(orientation, p);
    if (first < 0)
        return false;
    if (first > 3 || first == seat)
        return true;
    const MahjongRegion& rack = MahjongRegions()[static_cast<size_t>(first)];
    int32_t ex = 0, ey = 0;
    MahjongExtent(orientation, kMahjongTileW, kMahjongTileH, ex, ey);
    struct Exit {
        uint16_t distance;
        int32_t side;
        MahjongPos pos;
    };
    // The exits lie just outside the four edges of the rack. On rack 2, x 635 to 669, a tile at x
    // 640 with extent 20 has distance 24 to the left exit at 615 and 29 to the right exit at 670,
    // which MahjongIsValidSpot refuses as off the table.
    Exit exits[4] = {
        {static_cast<uint16_t>(std::abs(p.x + ex - rack.min.x - 1)), 0, {S16(rack.min.x - ex), p.y, 0}},
        {static_cast<uint16_t>(std::abs(p.y - rack.max.y)), 1, {p.x, S16(rack.max.y + 1), 0}},
        {static_cast<uint16_t>(std::abs(rack.max.x - p.x)), 2, {S16(rack.max.x + 1), p.y, 0}},
        {static_cast<uint16_t>(std::abs(p.y + ey - rack.min.y - 1)), 3, {p.x, S16(rack.min.y - ey), 0}},
    };
    std::stable_sort(std::begin(exits), std::end(exits),
                     [](const Exit& a, const Exit& b) { return a.distance < b.distance; });
    for (Exit& e : exits) {
        if (!MahjongIsValidSpot(seat, orientation, e.pos))
            continue;
        e.pos.z = MahjongStackHeightAt(number, orientation, e.pos);
        p = e.pos;
        return true;
    }
    return false;
}

bool MahjongPlaceTile(int32_t seat, int32_t orientation, MahjongPos& p, int32_t number)
{
    // Works on a copy, so p is unchanged when placing fails. z is computed last because it depends
    // on the final position and snapping has cleared it.
    MahjongPos placed = p;
    MahjongSnapToTable(orientation, kMahjongTileW, kMahjongTileH, 5, 5, placed);
    if (RackTest(seat, orientation, placed) == Rack::Other && !MahjongPushOutOfRack(seat, orientation, placed, number))
        return false;
    placed.z = MahjongStackHeightAt(number, orientation, placed);
    p = placed;
    return true;
}

// --- Model ---------------------------------------------------------------------------------

namespace {

// Held back by one: the game of the board closed last is not the next board's.
FreedSlots g_freedGames(sizeof(MahjongGame), 3, 1);

} // namespace

void* MahjongGame::operator new(size_t size) { return g_freedGames.Take(size); }

void MahjongGame::operator delete(void* slot, size_t size) { g_freedGames.Give(slot, size); }

MahjongGame::MahjongGame(uint32_t tableSerial) : serial(tableSerial) { Reset(); }

MahjongGame::~MahjongGame()
{
    for (auto& tile : tiles)
        DetachMahjongPiece(tile.gump);
    DetachMahjongPiece(dealer.gump);
    DetachMahjongPiece(wallBreak.gump);
    DetachMahjongPiece(scoreDrag);
}

void MahjongGame::Reset()
{
    // Tiles come in groups of 34 with one orientation each; the first 17 of a group lie at level
    // 0, the rest at 1. Tile 60 is in group 1, with orientation 1 and, as 60 % 34 = 26, z 1. The
    // four entries allow for at most 136 tiles.
    static const uint8_t kGroupOrientation[4] = {3, 1, 0, 2};
    for (int32_t n = 0; n < kMahjongTileCount; ++n) {
        MahjongTile& tile = tiles[static_cast<size_t>(n)];
        // This also overwrites tile.gump, so a reset with piece gumps open would lose the links to
        // them.
        tile = MahjongTile{};
        tile.number = static_cast<uint8_t>(n);
        tile.pos = {323, 323, static_cast<int16_t>((n % 34) / 17)};
        tile.orientation = kGroupOrientation[n / 34];
    }
}

MahjongTile* MahjongGame::FindTile(int32_t number)
{
    for (MahjongTile& tile : tiles)
        if (tile.number == number)
            return &tile;
    return nullptr;
}

void MahjongGame::SetTile(int32_t number, uint8_t face, MahjongPos pos, uint8_t orientation, uint8_t flags)
{
    MahjongTile* tile = FindTile(number);
    if (tile == nullptr)
        return;
    tile->face = face;
    tile->pos = pos;
    tile->orientation = orientation;
    tile->flags = flags;
    RefreshMahjongPiece(tile->gump);
}

void MahjongGame::RotateForSeat(MahjongPos* p, uint8_t& orientation, int32_t w, int32_t h) const
{
    int32_t ex = 0, ey = 0;
    // The extent must be taken before the orientation turns. A position is the upper left corner,
    // and a turn puts another corner in that place, hence the subtracted extent. For own seat 0, a
    // piece at 0,150 with extent 30 by 20 goes to x 150 and y kTable - 30, from the left side to
    // the bottom. Own seat 1 needs no turn.
    MahjongExtent(orientation % 4, w, h, ex, ey);
    orientation = SeatToView(orientation);
    if (p == nullptr)
        return;
    int32_t x = p->x, y = p->y;
    switch (ownSeat) {
    case 0: p->x = S16(y); p->y = S16(kTable - x - ex); break;
    case 2: p->x = S16(kTable - y - ey); p->y = S16(x); break;
    case 3: p->x = S16(kTable - x - ex); p->y = S16(kTable - y - ey); break;
    default: break;
    }
}

// The inverse of RotateForSeat for the same ownSeat. The formulas of seats 0 and 2 are exchanged,
// and the extent is that of the piece in the view, where a quarter turn has already swapped its
// axes.
void MahjongGame::RotateToTable(MahjongPos* p, uint8_t& orientation, int32_t w, int32_t h) const
{
    int32_t ex = 0, ey = 0;
    MahjongExtent(orientation % 4, w, h, ex, ey);
    orientation = SeatToTable(orientation);
    if (p == nullptr)
        return;
    int32_t x = p->x, y = p->y;
    switch (ownSeat) {
    case 0: p->x = S16(kTable - y - ey); p->y = S16(x); break;
    case 2: p->x = S16(y); p->y = S16(kTable - x - ex); break;
    case 3: p->x = S16(kTable - x - ex); p->y = S16(kTable - y - ey); break;
    default: break;
    }
}

uint8_t MahjongGame::SeatToView(uint8_t seat) const
{
    // The turn brings the own seat to 1: for own seat 2, seat 2 becomes (2 + 3) % 4 = 1 and seat 3
    // becomes 2. Orientations go through the same table.
    static const uint8_t kTurn[4] = {1, 0, 3, 2}; // own seat 0, 1, 2, 3
    return static_cast<uint8_t>((seat + kTurn[ownSeat % 4]) % 4);
}

uint8_t MahjongGame::SeatToTable(uint8_t seat) const
{
    static const uint8_t kTurn[4] = {3, 0, 1, 2};
    return static_cast<uint8_t>((seat + kTurn[ownSeat % 4]) % 4);
}

// Positions are undone with the old ownSeat and turned again with the new one, so the assignment
// must stay between the two passes and each kind of piece must be in both. With an unchanged seat
// the passes cancel out. Player seats are not converted here.
void MahjongGame::ApplyUpdate(uint8_t seat)
{
    for (auto& tile : tiles)
        RotateToTable(&tile.pos, tile.orientation, kMahjongTileW, kMahjongTileH);
    RotateToTable(&dealer.pos, dealer.orientation, kMahjongDealerW, kMahjongDealerH);
    uint8_t flat = 0;
    RotateToTable(&wallBreak.pos, flat, kMahjongWallBreakSize, kMahjongWallBreakSize);
    ownSeat = static_cast<uint8_t>(seat % 4);
    for (auto& tile : tiles)
        RotateForSeat(&tile.pos, tile.orientation, kMahjongTileW, kMahjongTileH);
    RotateForSeat(&dealer.pos, dealer.orientation, kMahjongDealerW, kMahjongDealerH);
    flat = 0;
    RotateForSeat(&wallBreak.pos, flat, kMahjongWallBreakSize, kMahjongWallBreakSize);
    RefreshGumps();
}

void MahjongGame::AddOrReplacePlayer(MahjongPlayer player)
{
    // A seat holds one entry, so a newcomer at a listed seat replaces the old entry.
    for (MahjongPlayer& p : players)
        if (p.seat == player.seat) {
            p = std::move(player);
            return;
        }
    if (players.size() < 4)
        players.push_back(std::move(player));
}

const MahjongPlayer* MahjongGame::PlayerAtSeat(uint8_t viewSeat) const
{
    for (const MahjongPlayer& p : players)
        if (p.seat == viewSeat && p.Seated())
            return &p;
    return nullptr;
}

const MahjongPlayer* MahjongGame::OwnPlayer() const
{
    uint32_t own = MahjongOwnSerial();
    for (const MahjongPlayer& p : players)
        if (p.Seated() && p.serial == own)
            return &p;
    return nullptr;
}

void MahjongGame::RefreshGumps()
{
    for (auto& tile : tiles)
        RefreshMahjongPiece(tile.gump);
    RefreshMahjongPiece(dealer.gump);
    RefreshMahjongPiece(wallBreak.gump);
    RestackMahjongBoard();
}

// --- Senders -------------------------------------------------------------------------------

namespace {

PacketWriter Start(const MahjongGame& game, uint16_t sub)
{
    PacketWriter w(PacketId::Mahjong);
    w.U32(game.serial).U16(sub);
    return w;
}

void Send(PacketWriter& w) { SendPacket(w.Finish()); }

} // namespace

void MahjongGame::SendTileMove(MahjongTile& tile, MahjongPos next, uint8_t orientation, bool faceUp)
{
    // The old position must be turned before tile.pos changes below. Turning leaves z alone, so
    // the view's z goes into the packet directly.
    MahjongPos nowTable = tile.pos, nextTable = next;
    uint8_t nowO = tile.orientation, nextO = orientation;
    RotateToTable(&nowTable, nowO, kMahjongTileW, kMahjongTileH);
    RotateToTable(&nextTable, nextO, kMahjongTileW, kMahjongTileH);
    PacketWriter w = Start(*this, 23);
    w.U8(tile.number).U8(nowO).U8(nextO).U8(tile.FaceUp() ? 1 : 0).U8(faceUp ? 1 : 0);
    w.U16(static_cast<uint16_t>(nowTable.x)).U16(static_cast<uint16_t>(nowTable.y)).U8(static_cast<uint8_t>(tile.pos.z));
    w.U16(static_cast<uint16_t>(nextTable.x)).U16(static_cast<uint16_t>(nextTable.y)).U8(static_cast<uint8_t>(next.z));
    Send(w);
    tile.pos = next;
    tile.orientation = orientation;
    tile.flags = faceUp ? static_cast<uint8_t>(tile.flags | kMahjongFaceUp) : 0;
    RefreshMahjongPiece(tile.gump);
    RestackMahjongBoard();
}

void MahjongGame::DropTile(MahjongTile& tile, MahjongPos at)
{
    // In the view the own seat is 1 whatever the seat at the table. An illegal drop sends nothing
    // and leaves the model alone.
    if (MahjongIsLegalMove(1, tile.orientation, tile.pos, tile.orientation, at, tile.number))
        SendTileMove(tile, at, tile.orientation, tile.FaceUp());
    else
        RefreshMahjongPiece(tile.gump);
}

void MahjongGame::TurnTile(MahjongTile& tile)
{
    uint8_t o = tile.orientation;
    MahjongPos p = tile.pos;
    // The shift keeps the centre in place when the sides differ by 10: 20 by 30 at 100,100 and 30
    // by 20 at 95,105 both have their centre at 110,115.
    if (o == 1 || o == 3) {
        p.x = S16(p.x - 5);
        p.y = S16(p.y + 5);
    } else {
        p.x = S16(p.x + 5);
        p.y = S16(p.y - 5);
    }
    uint8_t next = static_cast<uint8_t>((o + 1) % 4);
    if (MahjongPlaceTile(1, next, p, tile.number))
        SendTileMove(tile, p, next, tile.FaceUp());
    else
        RefreshMahjongPiece(tile.gump);
}

void MahjongGame::FlipTile(MahjongTile& tile) { SendTileMove(tile, tile.pos, tile.orientation, !tile.FaceUp()); }

void MahjongGame::SendDealer(MahjongPos pos, uint8_t orientation, uint8_t value)
{
    MahjongPos table = pos;
    uint8_t o = orientation;
    RotateToTable(&table, o, kMahjongDealerW, kMahjongDealerH);
    PacketWriter w = Start(*this, 24);
    w.U8(o).U8(value).U16(static_cast<uint16_t>(table.x)).U16(static_cast<uint16_t>(table.y));
    Send(w);
    dealer.pos = pos;
    dealer.orientation = orientation;
    dealer.value = value;
    RefreshMahjongPiece(dealer.gump);
    RedrawMahjongBoard();
    RestackMahjongBoard();
}

void MahjongGame::DropDealer(MahjongPos at)
{
    bool upright = dealer.orientation == 1 || dealer.orientation == 3;
    // The limits keep a piece of 40 by 20 within 0 to 669, as 630 + 39 = 669 and 650 + 19 = 669. A
    // drop beyond the edge is clamped, not refused.
    at.x = S16(std::clamp<int32_t>(at.x, 0, upright ? 630 : 650));
    at.y = S16(std::clamp<int32_t>(at.y, 0, upright ? 650 : 630));
    at.z = 0;
    SendDealer(at, dealer.orientation, dealer.value);
}

void MahjongGame::TurnDealer()
{
    uint8_t o = dealer.orientation;
    MahjongPos p = dealer.pos;
    // Here the sides differ by 20: 40 by 20 at 100,100 becomes 20 by 40 at 110,90, with the centre
    // at 120,110 both times. The shift can cross an edge, so the position is clamped afterwards.
    if (o == 1 || o == 3) {
        p.x = S16(p.x + 10);
        p.y = S16(p.y - 10);
    } else {
        p.x = S16(p.x - 10);
        p.y = S16(p.y + 10);
    }
    uint8_t next = static_cast<uint8_t>((o + 1) % 4);
    MahjongSnapToTable(next, kMahjongDealerW, kMahjongDealerH, 1, 1, p);
    SendDealer(p, next, dealer.value);
}

void MahjongGame::AdvanceDealer() { SendDealer(dealer.pos, dealer.orientation, static_cast<uint8_t>((dealer.value + 1) % 4)); }

void MahjongGame::MoveWallBreak(MahjongPos at)
{
    MahjongPos table = at;
    uint8_t flat = 0;
    RotateToTable(&table, flat, kMahjongWallBreakSize, kMahjongWallBreakSize);
    PacketWriter w = Start(*this, 21);
    w.U16(static_cast<uint16_t>(table.x)).U16(static_cast<uint16_t>(table.y));
    Send(w);
    wallBreak.pos = at;
    RefreshMahjongPiece(wallBreak.gump);
    RestackMahjongBoard();
}

void MahjongGame::SendLeave()
{
    PacketWriter w = Start(*this, 6);
    Send(w);
}

void MahjongGame::SendPayment(uint8_t viewSeat, uint32_t amount)
{
    PacketWriter w = Start(*this, 10);
    w.U8(SeatToTable(viewSeat)).U32(amount);
    Send(w);
}

void MahjongGame::SendRollRequest()
{
    if (!Seated())
        return;
    PacketWriter w = Start(*this, 11);
    Send(w);
}

void MahjongGame::SendCommand(uint16_t sub)
{
    if (!Controls())
        return;
    PacketWriter w = Start(*this, sub);
    Send(w);
}

void MahjongGame::SendSeatCommand(uint16_t sub, uint8_t viewSeat)
{
    if (!Controls())
        return;
    PacketWriter w = Start(*this, sub);
    w.U8(SeatToTable(viewSeat));
    Send(w);
}

void MahjongGame::SendOption(int32_t bit, bool on)
{
    // The whole option word is sent, not the single bit: with options 1, switching bit 2 on sends
    // 5. bit must lie in 0 to 31.
    uint32_t mask = 1u << bit;
    options = on ? (options | mask) : (options & ~mask);
    PacketWriter w = Start(*this, 17);
    w.U32(options);
    Send(w);
}

void MahjongGame::SendToggle(bool on)
{
    // Sends the new flags without storing them; the stored entry changes when a player record
    // arrives.
    const MahjongPlayer* own = OwnPlayer();
    if (own == nullptr)
        return;
    PacketWriter w = Start(*this, 22);
    w.U32(on ? (own->flags | 1u) : (own->flags & ~1u));
    Send(w);
}

// --- 0xDA ----------------------------------------------------------------------------------

uint32_t MahjongOwnSerial()
{
    if (ThePlayer != nullptr && IsValidObject(ThePlayer))
        return ThePlayer->Serial();
    return StoredPlayerSerial;
}

namespace {

// Leaves the seat in table numbering; the caller converts it once ownSeat is settled.
bool ReadPlayer(PacketReader& r, MahjongPlayer& p)
{
    p.serial = r.U32();
    p.state = r.U8();
    p.seat = static_cast<uint8_t>(r.U8() % 4);
    p.score = static_cast<int32_t>(r.U32());
    p.flags = r.U32();
    p.name = std::string(r.FixedText(30).substr(0, 29));
    p.nameFlags = r.U8();
    return r.ok();
}

bool ReadTile(PacketReader& r, MahjongGame& game)
{
    uint8_t number = r.U8();
    uint8_t face = r.U8();
    MahjongPos p;
    p.x = static_cast<int16_t>(r.U16());
    p.y = static_cast<int16_t>(r.U16());
    p.z = r.U8();
    uint8_t orientation = static_cast<uint8_t>(r.U8() % 4);
    uint8_t flags = r.U8();
    // Tested before the model is touched, so a record cut short changes no tile. The turn uses the
    // ownSeat of this moment; if the own player's record comes later, ApplyUpdate converts the
    // tile again.
    if (!r.ok())
        return false;
    game.RotateForSeat(&p, orientation, kMahjongTileW, kMahjongTileH);
    game.SetTile(number, face, p, orientation, flags);
    return true;
}

} // namespace

void HandleMahjongPacket(std::span<const uint8_t> packet)
{
    PacketReader r(packet);
    uint32_t serial = r.U32();
    uint16_t sub = r.U16();
    if (!r.ok())
        return;
    // Opening comes before the game lookup, since there may be no game yet. The other sub-commands
    // need an open game with the same serial.
    if (sub == 25) {
        CloseMahjongBoard(true);
        OpenMahjongBoard(serial);
        return;
    }
    MahjongGame* game = GetMahjongGame();
    if (game == nullptr || game->serial != serial)
        return;
    switch (sub) {
    case 26: CloseMahjongBoard(false); return;
    case 1: {
        MahjongPlayer p;
        if (!ReadPlayer(r, p))
            return;
        // ownSeat must be settled before SeatToView uses it below.
        if (p.serial == MahjongOwnSerial())
            game->ApplyUpdate(p.seat);
        p.seat = game->SeatToView(p.seat);
        game->AddOrReplacePlayer(std::move(p));
        break;
    }
    case 2: {
        uint16_t count = r.U16();
        if (!r.ok())
            return;
        // Records are collected with their table seats first, because the own one may come last
        // and it settles ownSeat. The old players are cleared only after reading, so a packet
        // without a count leaves them in place.
        std::vector<MahjongPlayer> read;
        for (uint16_t i = 0; i < count; ++i) {
            MahjongPlayer p;
            if (!ReadPlayer(r, p))
                break; // a record cut short ends the list
            if (p.serial == MahjongOwnSerial())
                game->ApplyUpdate(p.seat);
            read.push_back(std::move(p));
        }
        game->players.clear();
        for (MahjongPlayer& p : read) {
            p.seat = game->SeatToView(p.seat);
            game->AddOrReplacePlayer(std::move(p));
        }
        break;
    }
    case 3:
        if (!ReadTile(r, *game))
            return;
        break;
    case 4: {
        uint16_t count = r.U16();
        for (uint16_t i = 0; i < count && r.ok(); ++i)
            if (!ReadTile(r, *game))
                break;
        break;
    }
    case 5: {
        uint32_t options = r.U32();
        uint8_t die1 = r.U8(), die2 = r.U8(), value = r.U8();
        MahjongPos dealer;
        dealer.x = static_cast<int16_t>(r.U16());
        dealer.y = static_cast<int16_t>(r.U16());
        uint8_t orientation = static_cast<uint8_t>(r.U8() % 4);
        MahjongPos wall;
        wall.x = static_cast<int16_t>(r.U16());
        wall.y = static_cast<int16_t>(r.U16());
        // The fields are all read before one is stored, so a short packet leaves the model as it
        // was.
        if (!r.ok())
            return;
        game->RotateForSeat(&dealer, orientation, kMahjongDealerW, kMahjongDealerH);
        uint8_t flat = 0;
        game->RotateForSeat(&wall, flat, kMahjongWallBreakSize, kMahjongWallBreakSize);
        game->options = options & 0xFF;
        game->die1 = die1;
        game->die2 = die2;
        game->dealer.value = value;
        game->dealer.pos = dealer;
        game->dealer.orientation = orientation;
        game->wallBreak.pos = wall;
        RefreshMahjongPiece(game->dealer.gump);
        RefreshMahjongPiece(game->wallBreak.gump);
        break;
    }
    default: return;
    }
    RedrawMahjongBoard();
    RestackMahjongBoard();
}

void SetMahjongDiceSource(MahjongDiceSource* source) { g_diceSource = source; }

// Gives 1 to 6: a source value of 17 gives 17 % 6 + 1 = 6. A source must not return a negative
// number, as the remainder could then be negative too. The built-in generator is seeded once, on
// first use.
int32_t RollMahjongDie()
{
    if (g_diceSource != nullptr)
        return g_diceSource->Next() % 6 + 1;
    static std::minstd_rand generator(std::random_device{}());
    return static_cast<int32_t>(generator() % 6) + 1;
}
