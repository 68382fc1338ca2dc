// The builder's rules of a house design: the connection table of "suppinfo.txt" (on which sides
// a piece connects, what it carries), and the placement grid over the house's footprint that
// records which piece stands in which cell of which floor and works out, floor by floor, which
// cells are carried. From it come the verdict on one component (asked for every drawn component,
// so it is a table lookup), the whole-house check before a commit, and the quick rules of where
// the selected piece may go (CanPlaceAt, with the designer). Main thread only.
#pragma once

#include "platform/FileStamp.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class MultiComponentList;

// A house data file (a catalogue, the connection table) read again only when it changed: design
// mode reads them at every start. What was parsed from it stands while its path, device, inode,
// size and modification time are those of the last read, if it had settled then (a file written
// in the last two seconds can change again within its time's granularity).
class KeptHouseFile {
public:
    enum class Outcome { Unchanged, Read, Missing };
    // Unchanged: what was parsed from the last read stands. Read: bytes hold the file to parse
    // anew. Missing: no regular file of that name could be read (as ReadDataFile gives nothing).
    Outcome Read(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes);

private:
    bool m_kept = false;
    std::string m_path;
    FileStamp m_stamp;
};

// The 14 flags of a "suppinfo.txt" line, by flag index.
enum SuppFlag : int32_t {
    kSuppUnused = 0,
    kSuppSupportable = 1,
    kSuppNorthA = 2,
    kSuppNorthB = 3,
    kSuppWestA = 4,
    kSuppWestB = 5,
    kSuppSouthA = 6,
    kSuppSouthB = 7,
    kSuppEastA = 8,
    kSuppEastB = 9,
    kSuppExtendsEast = 10,
    kSuppExtendsSouth = 11,
    kSuppExtendsSouthEast = 12,
    kSuppLoadBearing = 13,
};
using SuppRecord = std::array<uint8_t, 14>;

// Replaces the table by a text's lines (two header lines, then a name and 15 integers a line),
// and by the file "suppinfo.txt" (empty when missing).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ParseSuppInfo(std::string_view text);
void ReadSuppInfo();
const SuppRecord* FindSuppRecord(int32_t graphic);
bool HasSuppFlag(int32_t graphic, SuppFlag flag);
// B is the neighbour of A at (dx, dy): a pair of matching connectors on the facing sides.
bool ConnectsTo(int32_t graphic, int32_t neighbour, int32_t dx, int32_t dy);
// Flat (height below 2), or a tall stair block piece (flag 0x200).
bool IsFloorLike(int32_t graphic);
inline bool ExtendsEast(int32_t graphic) { return HasSuppFlag(graphic, kSuppExtendsEast); }
inline bool ExtendsSouth(int32_t graphic) { return HasSuppFlag(graphic, kSuppExtendsSouth); }
inline bool ExtendsSouthEast(int32_t graphic) { return HasSuppFlag(graphic, kSuppExtendsSouthEast); }

struct GridCell {
    uint8_t visited = 0;
    uint8_t carried = 0;
    uint8_t floorSupport = 0;
    uint8_t roofSupport = 0;
    uint8_t floorLegal = 0;
    uint8_t roofLegal = 0;
    int8_t objectLevel = 0;
    int16_t floorGraphic = 0;
    int16_t objectGraphic = 0;
    int16_t roofGraphic = 0;
    uint8_t stairLanding = 0;
    uint8_t stairCell = 0;
};

class PlacementGrid {
public:
    static constexpr int32_t kSide = 32;
    static constexpr int32_t kSlots = 4;

    // Bounds in world coordinates, the front row included; floors 3 or 4. Reads the connection
    // table again.
    PlacementGrid(int32_t houseX, int32_t houseY, int32_t houseZ, int32_t minX, int32_t maxX, int32_t minY,
                  int32_t maxY, int32_t floors);
    ~PlacementGrid();
    PlacementGrid(const PlacementGrid&) = delete;
    PlacementGrid& operator=(const PlacementGrid&) = delete;
    // The grid made anew over other bounds, in the memory it has (a design mode started again
    // takes the last one's grid instead of a fresh block of every cell). Reads the connection
    // table again, as the constructor does.
    void Reopen(int32_t houseX, int32_t houseY, int32_t houseZ, int32_t minX, int32_t maxX, int32_t minY,
                int32_t maxY, int32_t floors);
    // Put aside until reopened: it no longer waits to pass before the connection table changes.
    void Retire();

    // Width and depth within 1..32 and floors within 1..4.
    bool Valid() const;
    int32_t Width() const { return m_width; }
    int32_t Depth() const { return m_depth; }
    int32_t Floors() const { return m_floors; }

    void ClearGridPieces();
    void AddComponentToGrid(int32_t x, int32_t y, int32_t z, int32_t graphic);
    // The pieces of the component list (offsets from the house); the support passes follow when
    // a verdict is next asked for, or before the connection table changes: a run of pieces
    // placed one after another passes once.
    void Rebuild(const MultiComponentList& components);
    // The support passes of every floor over the pieces already recorded.
    void Resolve();
    // The verdict on a placed component at a world position; legal outside the grid.
    bool IsComponentLegal(int32_t graphic, int32_t x, int32_t y, int32_t z) const;
    // The first illegal cell of a floor slot gives its message ("Illegal Object!", "Illegal
    // Floor!", "Illegal Roof!"); an invalid grid fails without one.
    bool CheckFloorLegal(int32_t slot, std::string* message) const;
    // Every floor in turn; the first failure's message is shown as a system text.
    bool IsHouseLegal() const;

    // Position to cell: relative offsets or world values; false outside the grid.
    bool WorldToGrid(int32_t x, int32_t y, int32_t z, bool relative, bool isRoof, bool isLowRoof, int32_t& gx,
                     int32_t& gy, int32_t& slot) const;
    const GridCell* CellAt(int32_t gx, int32_t gy, int32_t slot) const;

private:
    // The support passes a rebuild left for later, if any.
    void EnsureResolved() const;
    GridCell* Cell(int32_t gx, int32_t gy, int32_t slot);
    // CellAt within the passes and the verdicts, which resolved the grid already.
    const GridCell* Peek(int32_t gx, int32_t gy, int32_t slot) const;
    // Every cell of a floor slot back to no support and no verdict (the ground floor: supported).
    void ResetFloorVerdicts(int32_t slot);
    void ResolveFloor(int32_t slot);
    void MarkCarried(int32_t gx, int32_t gy, int32_t slot);
    bool Span(int32_t gx, int32_t gy, int32_t slot, int32_t dx, int32_t dy, bool roof);
    bool PassesEdgeFilter(int32_t gx, int32_t gy, int32_t graphic) const;
    void MarkObjects(int32_t slot);
    void MarkObjectsByNeighbours(int32_t slot);

    std::array<GridCell, kSide * kSide * kSlots> m_cells{};
    // The columns and rows that hold pieces: the passes visit only these, a cell without a
    // piece getting no verdict and lending no support but what the reset gives it.
    struct UsedBox {
        int32_t minX = kSide, maxX = -1, minY = kSide, maxY = -1;
        void Add(int32_t x, int32_t y)
        {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    } m_used;
    int32_t m_width = 0, m_depth = 0, m_floors = 0;
    bool m_resolved = true;
    // The list the pieces were last recorded from whole, at its revision then (null once the
    // cells were written otherwise): a rebuild after one piece came at its end records that
    // piece alone, as the last piece recorded is written last in a whole rebuild too.
    const MultiComponentList* m_builtFrom = nullptr;
    uint64_t m_builtRevision = 0;
    int32_t m_houseX = 0, m_houseY = 0, m_houseZ = 0;
    int32_t m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
};
