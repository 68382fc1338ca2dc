// The mahjong table: its placement rules over a constant table of regions, the game model of the
// open board (136 tiles, up to four players, dice, the dealer and wall-break indicators), the
// turning of table positions into the player's own view (the own seat always at the bottom) and
// back, and the 0xDA traffic in both directions.
//
// The table is 670 x 670 units, x to the right and y down. Seats 0 to 3 in the view are left,
// bottom, right and top. An object of size w x h covers (h, w) along (x, y) lying (orientation 0
// or 2) and (w, h) upright (1 or 3). Tiles are 20 x 30, the dealer indicator 40 x 20, the
// wall-break indicator 25 x 25. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Gump;

inline constexpr int32_t kMahjongTableSize = 670;
inline constexpr int32_t kMahjongTileCount = 136;
inline constexpr int32_t kMahjongTileW = 20, kMahjongTileH = 30;
inline constexpr int32_t kMahjongDealerW = 40, kMahjongDealerH = 20;
inline constexpr int32_t kMahjongWallBreakSize = 25;
inline constexpr uint8_t kMahjongNoRegion = 255;
inline constexpr uint8_t kMahjongFaceUp = 0x10;

struct MahjongPos {
    int16_t x = 0, y = 0, z = 0;
    bool operator==(const MahjongPos&) const = default;
};

struct MahjongRegion {
    MahjongPos min, max;
};

// --- Geometry (view terms; the own seat is 1) ----------------------------------------------

// The 14 regions: racks of seats 0-3, inner strips, side areas, the centre, the whole table.
const std::array<MahjongRegion, 14>& MahjongRegions();
// The extent (ex, ey) of a w x h object with orientation o; (-1, -1) for another o.
void MahjongExtent(int32_t orientation, int32_t w, int32_t h, int32_t& ex, int32_t& ey);
// The first region holding the point, or kMahjongNoRegion.
uint8_t MahjongRegionIndexAt(int32_t x, int32_t y);
// The seat a region names (4/8 seat 0, 6/10 seat 2, 7/11 seat 3), or -1.
int32_t MahjongSeatOfRegion(uint8_t region);
bool MahjongTileOverlapsRegion(MahjongPos p, int32_t orientation, int32_t region);
bool MahjongTileInsideRegion(MahjongPos p, int32_t orientation, int32_t region);
// One more than the highest z of the other tiles whose rectangles overlap this one, or 0.
uint8_t MahjongStackHeightAt(int32_t number, int32_t orientation, MahjongPos p);
bool MahjongIsTileFree(int32_t seat, int32_t orientation, MahjongPos p, int32_t number);
bool MahjongIsValidSpot(int32_t seat, int32_t orientation, MahjongPos p);
bool MahjongIsLegalMove(int32_t seat, int32_t orientationNow, MahjongPos now, int32_t orientationNew, MahjongPos next,
                        int32_t number);
// Grid-aligned (truncated toward zero) and kept on the table; z 0.
void MahjongSnapToTable(int32_t orientation, int32_t w, int32_t h, int32_t gridX, int32_t gridY, MahjongPos& p);
// Snaps a tile (grid 5), pushes it off another seat's rack (false when it cannot) and stacks it.
bool MahjongPlaceTile(int32_t seat, int32_t orientation, MahjongPos& p, int32_t number);
// Moves a tile lying on another seat's rack to the nearest valid exit; false when there is none.
bool MahjongPushOutOfRack(int32_t seat, int32_t orientation, MahjongPos& p, int32_t number);

// --- Model ---------------------------------------------------------------------------------

struct MahjongTile {
    Gump* gump = nullptr;
    uint8_t number = 0;
    uint8_t face = 0;
    MahjongPos pos;
    uint8_t orientation = 0;
    uint8_t flags = 0;
    bool FaceUp() const { return (flags & kMahjongFaceUp) != 0; }
};

struct MahjongPlayer {
    uint32_t serial = 0;
    uint8_t state = 0; // 1 or 2 seated; 1 controls the table
    uint8_t seat = 0;  // view terms
    int32_t score = 0;
    uint32_t flags = 0;
    std::string name; // at most 29 characters
    uint8_t nameFlags = 0;
    bool Seated() const { return state == 1 || state == 2; }
};

struct MahjongIndicator {
    Gump* gump = nullptr;
    uint8_t value = 0;
    MahjongPos pos;
    uint8_t orientation = 0;
};

class MahjongGame {
public:
    explicit MahjongGame(uint32_t serial);
    virtual ~MahjongGame();
    // One made and freed with every board: its memory is kept for the next boards' (core/FreedSlots.h).
    static void* operator new(size_t size);
    static void operator delete(void* slot, size_t size);
    MahjongGame(const MahjongGame&) = delete;
    MahjongGame& operator=(const MahjongGame&) = delete;

    // 136 tiles numbered 0-135 at (323, 323), face down, in four groups of orientation 3, 1, 0, 2.
    void Reset();
    MahjongTile* FindTile(int32_t number);
    void SetTile(int32_t number, uint8_t face, MahjongPos pos, uint8_t orientation, uint8_t flags);
    // Table terms to view terms for the own seat (and back); a seat turns like an orientation.
    void RotateForSeat(MahjongPos* p, uint8_t& orientation, int32_t w, int32_t h) const;
    void RotateToTable(MahjongPos* p, uint8_t& orientation, int32_t w, int32_t h) const;
    uint8_t SeatToView(uint8_t seat) const;
    uint8_t SeatToTable(uint8_t seat) const;
    // The own seat becomes seat; every piece is re-expressed in the new view.
    void ApplyUpdate(uint8_t seat);

    // Players.
    void AddOrReplacePlayer(MahjongPlayer player);
    const MahjongPlayer* PlayerAtSeat(uint8_t viewSeat) const;
    const MahjongPlayer* OwnPlayer() const;
    bool Seated() const { return OwnPlayer() != nullptr; }
    bool Controls() const { return OwnPlayer() != nullptr && OwnPlayer()->state == 1; }

    // Moves the player makes (view terms; each sends its 0xDA and stores the result).
    void SendTileMove(MahjongTile& tile, MahjongPos next, uint8_t orientation, bool faceUp);
    // A dropped tile: sent when legal, else its gump is refreshed (put back).
    void DropTile(MahjongTile& tile, MahjongPos at);
    void TurnTile(MahjongTile& tile);
    void FlipTile(MahjongTile& tile);
    void SendDealer(MahjongPos pos, uint8_t orientation, uint8_t value);
    void DropDealer(MahjongPos at);
    void TurnDealer();
    void AdvanceDealer();
    void MoveWallBreak(MahjongPos at);
    void SendLeave();                                  // 6
    void SendPayment(uint8_t viewSeat, uint32_t amount); // 10
    void SendRollRequest();                            // 11
    void SendCommand(uint16_t sub);                    // 12, 13
    void SendSeatCommand(uint16_t sub, uint8_t viewSeat); // 15, 16
    void SendOption(int32_t bit, bool on);             // 17
    void SendToggle(bool on);                          // 22

    // The gumps follow the model: refreshes every piece's gump and restacks.
    void RefreshGumps();

    uint32_t serial = 0;
    Gump* scoreDrag = nullptr;
    uint32_t options = 0;
    uint8_t die1 = 1, die2 = 1;
    uint8_t ownSeat = 1;
    MahjongIndicator dealer;
    MahjongIndicator wallBreak;
    // In the game itself: the gumps hold their tiles' addresses for the game's life.
    std::array<MahjongTile, kMahjongTileCount> tiles;
    std::vector<MahjongPlayer> players;
};

// The model of the open board, or null.
MahjongGame* GetMahjongGame();
// The open board redraws its picture, dice and toggles.
void RedrawMahjongBoard();
// The open board brings its pieces to the front in their stacking order.
void RestackMahjongBoard();
// 0xDA.
void HandleMahjongPacket(std::span<const uint8_t> packet);
// The serial the player's own records carry.
uint32_t MahjongOwnSerial();
// The roll the dice make locally: a generator of their own (the process-wide one is reseeded by
// the definition tables). A test may replace it; null restores the default.
struct MahjongDiceSource {
    virtual ~MahjongDiceSource() = default;
    virtual int32_t Next() = 0; // 0 and up
};
// tests only: a test sets up the state directly.
void SetMahjongDiceSource(MahjongDiceSource* source);
int32_t RollMahjongDie();
