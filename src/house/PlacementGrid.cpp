/*
 * Judges which pieces of a house design are properly held up. A text table gives each graphic its
 * support flags, and a grid of cells, indexed by column, row and storey, records the pieces the
 * design holds. Rebuild only records the pieces and leaves the grid unresolved; the first verdict
 * asked for runs the support passes, from the ground storey upward, since each storey reads the
 * results of the one below. The flag table is shared by the whole program, so a grid still waiting
 * is resolved before the table is replaced. The file is looked at again whenever a grid is made or
 * reopened, but parsed only when it has changed.
 */
#include "house/PlacementGrid.h"

#include "core/DataFiles.h"
#include "core/TextLines.h"
#include "gumps/interaction/InteractionGumps.h"
#include "world/HouseDesignState.h"
#include "world/Multis.h"
#include "world/Tiledata.h"
#include "world/WorldObject.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <sys/stat.h>

namespace {

constexpr uint32_t kTileStairBlock = 0x200;
constexpr uint32_t kTileRoof = 0x10000000;
// The furthest a walk in Span goes from its starting cell, so at most 17 unsupported cells can lie
// between two supported ones.
constexpr int32_t kMaxSpan = 18;
// The hue and font of the design's refusals.
constexpr int32_t kMessageHue = 946, kMessageFont = 1;

// The table lookups read: the file's own, or a text's while g_textTable is true.
std::map<int32_t, SuppRecord>& Table()
{
    static std::map<int32_t, SuppRecord> table;
    return table;
}

// Flag index of each column 2..15.
constexpr SuppFlag kColumnFlags[14] = {kSuppUnused,  kSuppSupportable, kSuppNorthA,      kSuppNorthB,     kSuppEastA,
                                       kSuppEastB,   kSuppSouthA,      kSuppSouthB,      kSuppWestA,      kSuppWestB,
                                       kSuppLoadBearing, kSuppExtendsEast, kSuppExtendsSouth, kSuppExtendsSouthEast};

// A name word then exactly 15 integers.
bool ParseSuppLine(const std::string& line, int32_t& graphic, SuppRecord& record)
{
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    // A blank line holds no record.
    if (*p == '\0')
        return false;
    // The name word is skipped whatever its length; it is not kept.
    while (*p != '\0' && *p != ' ' && *p != '\t')
        ++p;
    // values[0] is the graphic and values[1] to values[14] are the flag columns.
    int32_t values[15];
    int32_t count = 0;
    while (true) {
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // strtol moves nothing when it finds no digits, so this ends the loop both at the end of
        // the line and at a stray word; the test after the loop tells the two apart.
        if (end == p)
            break;
        if (count == 15)
            return false; // a sixteenth integer: not exactly 16 fields
        // Where long is wider than int32_t, a larger number is clamped instead of wrapping round
        // to some other graphic.
        values[count++] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int32_t>(v);
        p = end;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Too few integers or leftover text rejects the line before the outputs are touched.
    if (count != 15 || *p != '\0')
        return false;
    graphic = values[0];
    record.fill(0);
    // A nonzero column, whatever its value, is stored as 1. The column order comes from
    // kColumnFlags: values[1] goes to kSuppUnused, values[2] to kSuppSupportable, and so on.
    for (int32_t column = 0; column < 14; ++column)
        record[kColumnFlags[column]] = values[1 + column] != 0 ? 1 : 0;
    return true;
}

// Height 0 or 1 counts as flat; from 2 up a piece is tall, which decides the layer of the cell it
// is stored in.
bool IsTall(int32_t graphic) { return GetItemTiledata(graphic).height >= 2; }
uint32_t Flags(int32_t graphic) { return GetItemTiledata(graphic).flags; }

// The grid whose support passes wait for a verdict to be asked (one designer, one grid): passed
// before the connection table they read is replaced.
const PlacementGrid* g_unresolved = nullptr;

// The check is called for its side effect alone: it runs the waiting passes, which also clear
// g_unresolved. The verdict is thrown away, so no message is wanted.
void ResolvePendingGrid()
{
    if (const PlacementGrid* grid = g_unresolved)
        (void)grid->CheckFloorLegal(0, nullptr);
}

// One instance lives as long as the program, so the remembered path and stamp carry over from one
// grid to the next.
KeptHouseFile& SuppFile()
{
    static KeptHouseFile file;
    return file;
}

// The file's table set aside while a text's table stands in its place (g_textTable): the file
// unchanged when it is asked for again, it comes back without being read and parsed again.
std::map<int32_t, SuppRecord>& FileTable()
{
    static std::map<int32_t, SuppRecord> table;
    return table;
}
// True while Table() holds a text's records and FileTable() holds the file's.
bool g_textTable = false;

// The file's table, or none, stands again; what a text had put in its place goes.
void DropTextTable()
{
    // Table() must already hold the file's records, or be empty when there is no file, because
    // whatever FileTable() holds is discarded here.
    g_textTable = false;
    FileTable().clear();
}

void ParseSuppTable(std::string_view text)
{
    // Must come before the clear: the waiting passes would otherwise find no flags and judge the
    // old design by an empty table.
    ResolvePendingGrid();
    Table().clear();
    int32_t number = 0;
    ForEachLine(text, 254, [&](const std::string& line) {
        // The first two lines are skipped unparsed; lines that do not parse later on are passed
        // over without stopping the read.
        if (++number <= 2)
            return;
        int32_t graphic = 0;
        SuppRecord record{};
        if (ParseSuppLine(line, graphic, record))
            Table().emplace(graphic, record); // the first line of a graphic wins
    });
}

} // namespace

// Fills bytes only when the outcome is Read. Unchanged means the caller's earlier parse still
// holds, and Missing covers a file not found, one that is not a regular file and a failed read.
KeptHouseFile::Outcome KeptHouseFile::Read(std::string_view name, size_t maxSize, std::vector<uint8_t>& bytes)
{
    // The look that found the file as spelt gave its status: it is not asked twice.
    struct stat st {};
    bool known = false;
    const std::string path = FindDataFileText(name, st, known);
    if (path.empty() || (!known && stat(path.c_str(), &st) != 0) || !S_ISREG(st.st_mode)) {
        m_kept = false;
        return Outcome::Missing;
    }
    const FileStamp stamp = FileStamp::Of(st);
    // Both the path and the stamp must match, since the name may now lead to another file.
    if (m_kept && m_path == path && m_stamp.SameContents(stamp))
        return Outcome::Unchanged;
    // Forgotten before the read, so that a failure below cannot leave the old stamp behind to
    // report Unchanged next time.
    m_kept = false;
    // The clock is taken before the read so that the stamp is judged against a moment no later
    // than the first byte read.
    const timespec readAt = FileStamp::ReadClock();
    std::optional<std::vector<uint8_t>> read = ReadWholeFile(path, maxSize);
    if (!read)
        return Outcome::Missing;
    bytes = std::move(*read);
    // Kept only when what was read is the whole file as it was measured.
    if (bytes.size() == static_cast<size_t>(st.st_size) && stamp.Settled(readAt)) {
        // When the condition fails the bytes are still returned, but nothing is remembered and the
        // next call reads the file again.
        m_kept = true;
        m_path = path;
        m_stamp = stamp;
    }
    return Outcome::Read;
}

void ParseSuppInfo(std::string_view text)
{
    // The pending passes read the table that stands, before it is set aside.
    ResolvePendingGrid();
    // Only the first text sets the file's table aside. A second text in a row just replaces the
    // first; swapping again would store the first text's records as if they were the file's.
    if (!g_textTable) {
        FileTable().swap(Table());
        g_textTable = true;
    }
    ParseSuppTable(text);
}

void ReadSuppInfo()
{
    std::vector<uint8_t> bytes;
    switch (SuppFile().Read("suppinfo.txt", 16u << 20, bytes)) {
    case KeptHouseFile::Outcome::Unchanged:
        // Kept means the table set aside is the file's as it still is.
        if (g_textTable) {
            // The waiting grid was built while the text's table stood, so it is resolved against
            // that table before the swap.
            ResolvePendingGrid();
            Table().swap(FileTable());
            DropTextTable();
        }
        break;
    case KeptHouseFile::Outcome::Read:
        // Parsing overwrites the table in use, so the copy set aside is out of date and is dropped
        // rather than swapped back.
        ParseSuppTable({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        DropTextTable();
        break;
    case KeptHouseFile::Outcome::Missing:
        ResolvePendingGrid();
        // With an empty table no graphic has a flag: objects cannot be legal and nothing carries
        // the storey above.
        Table().clear();
        DropTextTable();
        break;
    }
}

// The pointer leads into the shared table and lasts only until that table is cleared, so it should
// not be kept across a read. Graphic 0 marks an empty layer of a cell and has no record.
const SuppRecord* FindSuppRecord(int32_t graphic)
{
    if (graphic == 0)
        return nullptr;
    auto it = Table().find(graphic);
    return it == Table().end() ? nullptr : &it->second;
}

bool HasSuppFlag(int32_t graphic, SuppFlag flag)
{
    const SuppRecord* r = FindSuppRecord(graphic);
    return r != nullptr && (*r)[flag] != 0;
}

// dx and dy are the step from graphic to neighbour. The facing sides must match in kind, A with A
// or B with B: for dx = -1, graphic needs its west A flag and the neighbour its east A flag, or
// both need the B flags. A graphic without a record connects to nothing.
bool ConnectsTo(int32_t graphic, int32_t neighbour, int32_t dx, int32_t dy)
{
    const SuppRecord* a = FindSuppRecord(graphic);
    const SuppRecord* b = FindSuppRecord(neighbour);
    if (a == nullptr || b == nullptr)
        return false;
    auto pair = [&](SuppFlag aA, SuppFlag bA, SuppFlag aB, SuppFlag bB) {
        return ((*a)[aA] && (*b)[bA]) || ((*a)[aB] && (*b)[bB]);
    };
    bool x = false;
    if (dx == -1)
        x = pair(kSuppWestA, kSuppEastA, kSuppWestB, kSuppEastB);
    else if (dx == 1)
        x = pair(kSuppEastA, kSuppWestA, kSuppEastB, kSuppWestB);
    if (x)
        return true;
    if (dy == -1)
        return pair(kSuppNorthA, kSuppSouthA, kSuppNorthB, kSuppSouthB);
    if (dy == 1)
        return pair(kSuppSouthA, kSuppNorthA, kSuppSouthB, kSuppNorthB);
    return false;
}

// Stair blocks count as floor pieces however tall they are, the same split AddComponentToGrid
// makes.
bool IsFloorLike(int32_t graphic) { return !IsTall(graphic) || (Flags(graphic) & kTileStairBlock) != 0; }

// --- The grid -------------------------------------------------------------------------------

PlacementGrid::PlacementGrid(int32_t houseX, int32_t houseY, int32_t houseZ, int32_t minX, int32_t maxX,
                             int32_t minY, int32_t maxY, int32_t floors)
    : m_width(std::abs(maxX - minX) + 1), m_depth(std::abs(maxY - minY) + 1), m_floors(floors), m_houseX(houseX),
      m_houseY(houseY), m_houseZ(houseZ), m_minX(minX), m_maxX(maxX), m_minY(minY), m_maxY(maxY)
{
    ReadSuppInfo();
}

PlacementGrid::~PlacementGrid() { Retire(); }

void PlacementGrid::Retire()
{
    // Without this g_unresolved would still point at a destroyed grid, and the next table change
    // would call into it.
    if (g_unresolved == this)
        g_unresolved = nullptr;
}

void PlacementGrid::Reopen(int32_t houseX, int32_t houseY, int32_t houseZ, int32_t minX, int32_t maxX, int32_t minY,
                           int32_t maxY, int32_t floors)
{
    // Comes before the wipe and before ReadSuppInfo, which would otherwise run the waiting passes
    // on a grid that is being reset. The old design's verdicts are dropped, not worked out.
    Retire();
    // Every field zero is a cell as made (one fill of the block, not a loop over its cells).
    static_assert(std::is_trivially_copyable_v<GridCell>);
    std::memset(static_cast<void*>(m_cells.data()), 0, sizeof m_cells);
    m_used = {};
    // An empty grid has nothing to resolve; the next Rebuild sets this false again.
    m_resolved = true;
    // Forces the next Rebuild to record the whole list, since the cells no longer hold any of it.
    m_builtFrom = nullptr;
    m_width = std::abs(maxX - minX) + 1;
    m_depth = std::abs(maxY - minY) + 1;
    m_floors = floors;
    m_houseX = houseX, m_houseY = houseY, m_houseZ = houseZ;
    m_minX = minX, m_maxX = maxX, m_minY = minY, m_maxY = maxY;
    ReadSuppInfo();
}

// The width and depth count both end columns, so bounds of -8 and 9 give 18.
bool PlacementGrid::Valid() const
{
    return m_width >= 1 && m_width <= kSide && m_depth >= 1 && m_depth <= kSide && m_floors >= 1 && m_floors <= kSlots;
}

GridCell* PlacementGrid::Cell(int32_t gx, int32_t gy, int32_t slot)
{
    if (gx < 0 || gx >= kSide || gy < 0 || gy >= kSide || slot < 0 || slot >= kSlots)
        return nullptr;
    // The slots of one column lie side by side and x is outermost: cell (2, 3, 1) is at 2 * 128 +
    // 3 * 4 + 1 = 269. ResetFloorVerdicts relies on this layout.
    return &m_cells[static_cast<size_t>(gx * 128 + gy * 4 + slot)];
}

const GridCell* PlacementGrid::CellAt(int32_t gx, int32_t gy, int32_t slot) const
{
    EnsureResolved();
    return Peek(gx, gy, slot);
}

// Reads a cell without starting the passes, for the passes themselves and for callers that have
// already resolved the grid. Null outside the grid.
const GridCell* PlacementGrid::Peek(int32_t gx, int32_t gy, int32_t slot) const
{
    return const_cast<PlacementGrid*>(this)->Cell(gx, gy, slot);
}

bool PlacementGrid::WorldToGrid(int32_t x, int32_t y, int32_t z, bool relative, bool isRoof, bool isLowRoof,
                                int32_t& gx, int32_t& gy, int32_t& slot) const
{
    // Relative positions are offsets from the house with z already counted from its base; absolute
    // ones need only z brought to that base, since m_minX and m_minY are world coordinates.
    if (relative) {
        x += m_houseX;
        y += m_houseY;
    } else {
        z -= m_houseZ;
    }
    gx = x - m_minX;
    gy = y - m_minY;
    // Storeys are 20 apart, and roofs reach the next storey 3 or 6 lower than other pieces. At z =
    // 42 a wall is in slot 1 (27 to 46) and so is an ordinary roof (up to 43), but a low roof is
    // in slot 2, which starts at 41 for it.
    const int32_t lower = isRoof ? (isLowRoof ? 6 : 3) : 0;
    if (z >= 67 - lower)
        slot = 3;
    else if (z >= 47 - lower)
        slot = 2;
    else if (z >= 27 - lower)
        slot = 1;
    else if (z >= 7 - lower)
        slot = 0;
    else
        return false;
    return gx >= 0 && gx < kSide && gy >= 0 && gy < kSide;
}

// Empties only the piece layers and stair marks; the old verdicts stay until ResetFloorVerdicts
// clears them at the next resolve.
void PlacementGrid::ClearGridPieces()
{
    m_builtFrom = nullptr;
    // Pieces are only ever written inside the used box (a stair's landing above shares its
    // column): the cells outside it hold none already.
    for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
        for (int32_t y = m_used.minY; y <= m_used.maxY; ++y)
            for (int32_t slot = 0; slot < kSlots; ++slot) {
                GridCell& c = *Cell(x, y, slot);
                c.floorGraphic = c.objectGraphic = c.roofGraphic = 0;
                c.stairLanding = c.stairCell = 0;
            }
    m_used = {};
}

void PlacementGrid::AddComponentToGrid(int32_t x, int32_t y, int32_t z, int32_t graphic)
{
    // A piece added directly makes the grid differ from the list it was built from, so the short
    // path in Rebuild is closed; Rebuild sets the field again when it is done.
    m_builtFrom = nullptr;
    const uint32_t flags = Flags(graphic);
    const bool roof = (flags & kTileRoof) != 0;
    int32_t gx = 0, gy = 0, slot = 0;
    // A piece below the first storey or outside the grid is left out, and IsComponentLegal then
    // answers true for it.
    if (!WorldToGrid(x, y, z, true, roof, IsLowRoofTile(graphic), gx, gy, slot))
        return;
    GridCell* cell = Cell(gx, gy, slot);
    m_used.Add(gx, gy);
    const bool tall = IsTall(graphic);
    // Each layer holds one graphic, so a later piece in the same cell and layer replaces the
    // earlier one. A flat roof tile goes to the floor layer.
    if (tall && !(flags & kTileStairBlock)) {
        (roof ? cell->roofGraphic : cell->objectGraphic) = static_cast<int16_t>(graphic);
        return;
    }
    cell->floorGraphic = static_cast<int16_t>(graphic);
    // These graphics mark their own cell as a stair whatever their height, without making a
    // landing above.
    if (graphic >= 6173 && graphic <= 6184) {
        cell->stairCell = 1;
    } else if (tall) {
        // Only stair blocks get here, since other tall pieces have returned. The landing mark
        // above makes a floor there illegal and the stair mark keeps objects out; on the top
        // storey there is nothing above to mark.
        cell->stairCell = 1;
        if (slot + 1 < m_floors)
            if (GridCell* above = Cell(gx, gy, slot + 1)) {
                above->stairCell = 1;
                above->stairLanding = 1;
            }
    }
}

void PlacementGrid::Rebuild(const MultiComponentList& components)
{
    // A design grows a piece at a time, each followed by a rebuild: the pieces recorded already
    // stand as a whole rebuild would write them again.
    const MultiComponentNode* added = components.last;
    // The short path needs the same list, an append as its last change and no other change since
    // the last build. After two appends in a row revisionBefore no longer equals m_builtRevision,
    // so the list is recorded from the start.
    if (m_builtFrom == &components && components.lastChangeAppended && components.revisionBefore == m_builtRevision &&
        added != nullptr) {
        if (added->object)
            AddComponentToGrid(added->dx, added->dy, added->dz, added->object->m_graphic);
    } else {
        ClearGridPieces();
        for (const MultiComponentNode* node = components.first; node; node = node->next)
            if (node->object)
                AddComponentToGrid(node->dx, node->dy, node->dz, node->object->m_graphic);
    }
    // Set after the pieces are recorded, because AddComponentToGrid and ClearGridPieces both reset
    // it.
    m_builtFrom = &components;
    m_builtRevision = components.revision;
    m_resolved = false;
    g_unresolved = this;
}

void PlacementGrid::EnsureResolved() const
{
    if (!m_resolved)
        const_cast<PlacementGrid*>(this)->Resolve();
}

void PlacementGrid::Resolve()
{
    // Set before any work, so that a lookup that ensures resolution during the passes does not
    // start them again.
    m_resolved = true;
    if (g_unresolved == this)
        g_unresolved = nullptr;
    // Bounds that do not fit the grid get no passes, and CheckFloorLegal answers false for them.
    if (!Valid())
        return;
    // The order matters: a storey is carried by objects whose objectLevel the pass below has just
    // settled.
    for (int32_t slot = 0; slot < m_floors; ++slot)
        ResolveFloor(slot);
}

// Marks a cell that stands on a load-bearing object and passes support one step outward.
// Neighbours outside the grid are ignored.
void PlacementGrid::MarkCarried(int32_t gx, int32_t gy, int32_t slot)
{
    GridCell* cell = Cell(gx, gy, slot);
    cell->carried = 1;
    const GridCell* below = slot > 0 ? Cell(gx, gy, slot - 1) : nullptr;
    auto support = [&](int32_t x, int32_t y, bool floor, bool roof) {
        if (GridCell* c = Cell(x, y, slot)) {
            c->floorSupport |= floor ? 1 : 0;
            c->roofSupport |= roof ? 1 : 0;
        }
    };
    if (below != nullptr) {
        // An object that extends both ways gives support to the east only.
        if (ExtendsEast(below->objectGraphic))
            support(gx + 1, gy, true, true);
        else if (ExtendsSouth(below->objectGraphic))
            support(gx, gy + 1, true, true);
    }
    // Floors hold up floors in the four straight directions, while roofs hold up roofs in all
    // eight.
    if (cell->floorGraphic != 0)
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            support(gx + dx, gy + dy, true, false);
    if (cell->roofGraphic != 0)
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0)
                    support(gx + dx, gy + dy, false, true);
}

// Walks in a straight line from a supported cell over unbroken floor or roof to another supported
// cell, then marks the cells between as supported. From a supported x = 4, with floors at 5 and 6
// and support at 6, count reaches 2 and cell 5 gains support. An empty cell, the grid's edge or
// the length limit ends the walk with nothing marked.
bool PlacementGrid::Span(int32_t gx, int32_t gy, int32_t slot, int32_t dx, int32_t dy, bool roof)
{
    int32_t x = gx + dx, y = gy + dy;
    for (int32_t count = 1; count <= kMaxSpan; ++count, x += dx, y += dy) {
        const GridCell* c = Cell(x, y, slot);
        if (c == nullptr || (roof ? c->roofGraphic : c->floorGraphic) == 0)
            return false;
        if (c->carried || (roof ? c->roofSupport : c->floorSupport)) {
            for (int32_t k = 1; k <= count; ++k) {
                GridCell* walked = Cell(gx + dx * k, gy + dy * k, slot);
                (roof ? walked->roofSupport : walked->floorSupport) = 1;
            }
            return true;
        }
    }
    return false;
}

void PlacementGrid::ResetFloorVerdicts(int32_t slot)
{
    // The ground floor stands on the foundation: carried and supported everywhere.
    const uint8_t ground = slot == 0 ? 1 : 0;
    if (slot < 0 || slot >= kSlots)
        return;
    // A slot's cells are every kSlots-th of the array, from the slot's own index on.
    for (size_t i = static_cast<size_t>(slot); i < m_cells.size(); i += kSlots) {
        // The whole slot is cleared, not just the used box, because MarkCarried can leave support
        // in cells next to the box and the box may have changed since.
        GridCell& c = m_cells[i];
        c.visited = c.carried = c.floorSupport = c.roofSupport = ground;
        c.floorLegal = c.roofLegal = 0;
        c.objectLevel = 0;
    }
}

void PlacementGrid::ResolveFloor(int32_t slot)
{
    ResetFloorVerdicts(slot);
    if (slot > 0) {
        for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
            for (int32_t y = m_used.minY; y <= m_used.maxY; ++y) {
                const GridCell* below = Cell(x, y, slot - 1);
                // An object that is itself illegal, with objectLevel 0, carries nothing.
                if (below->objectGraphic != 0 && HasSuppFlag(below->objectGraphic, kSuppLoadBearing) &&
                    below->objectLevel > 0)
                    MarkCarried(x, y, slot);
            }
        const std::pair<int32_t, int32_t> directions[] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
        bool spanned = true;
        // Support gained by one span can start another from a cell already passed, so the sweep
        // repeats. It ends because each cell walks only once: visited is set after its walks, and
        // a sweep without new walks leaves spanned false.
        while (spanned) {
            spanned = false;
            for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
                for (int32_t y = m_used.minY; y <= m_used.maxY; ++y) {
                    GridCell* c = Cell(x, y, slot);
                    if (c->visited)
                        continue;
                    if ((c->carried || c->floorSupport) && c->floorGraphic != 0) {
                        // The |= still calls Span when spanned is already true, so the four
                        // directions are all walked; a short-circuiting || would skip some.
                        for (auto [dx, dy] : directions)
                            spanned |= Span(x, y, slot, dx, dy, false);
                        if (c->roofGraphic != 0)
                            for (auto [dx, dy] : directions)
                                spanned |= Span(x, y, slot, dx, dy, true);
                        c->visited = 1;
                    } else if (c->roofSupport && c->roofGraphic != 0) {
                        for (auto [dx, dy] : directions)
                            spanned |= Span(x, y, slot, dx, dy, true);
                        c->visited = 1;
                    }
                }
        }
    }
    const bool top = slot == m_floors - 1;
    for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
        for (int32_t y = m_used.minY; y <= m_used.maxY; ++y) {
            GridCell* c = Cell(x, y, slot);
            const bool stairPiece = c->floorGraphic != 0 && IsTall(c->floorGraphic);
            // Floors are not allowed in column 0 or row 0, on a stair's landing, or as a stair
            // piece on the top storey. Above the ground they also need support.
            c->floorLegal = c->floorGraphic != 0 && !c->stairLanding && x != 0 && y != 0 && !(top && stairPiece) &&
                                    (slot == 0 || c->carried || c->floorSupport)
                                ? 1
                                : 0;
            // A legal floor in the same cell is enough to hold a roof, so floorLegal has to be
            // settled first.
            c->roofLegal =
                c->roofGraphic != 0 && (slot == 0 || c->carried || c->roofSupport || c->floorLegal) ? 1 : 0;
            c->objectLevel = 0;
        }
    // Objects are judged after the floors they stand on, and the neighbour pass comes last because
    // it builds on the level 1 marks.
    MarkObjects(slot);
    MarkObjectsByNeighbours(slot);
}

// In column 0 and row 0, where no floor can be legal, an object must extend inward: east from
// column 0, south from row 0, and both east and south-east from the corner.
bool PlacementGrid::PassesEdgeFilter(int32_t gx, int32_t gy, int32_t graphic) const
{
    if (gx == 0 && gy == 0)
        return ExtendsEast(graphic) && ExtendsSouthEast(graphic);
    if (gx == 0)
        return ExtendsEast(graphic);
    if (gy == 0)
        return ExtendsSouth(graphic);
    return true;
}

void PlacementGrid::MarkObjects(int32_t slot)
{
    auto floorLegalAt = [&](int32_t x, int32_t y) {
        const GridCell* c = Peek(x, y, slot);
        return c != nullptr && c->floorLegal != 0;
    };
    for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
        for (int32_t y = m_used.minY; y <= m_used.maxY; ++y) {
            GridCell* c = Cell(x, y, slot);
            const int32_t object = c->objectGraphic;
            if (object == 0 || !PassesEdgeFilter(x, y, object) || !HasSuppFlag(object, kSuppSupportable) || c->stairCell)
                continue;
            // Level 1 means held up directly: by what carries the cell, by its own legal floor, or
            // by a legal floor next to it that the object extends over.
            if (c->carried || c->floorLegal || (ExtendsSouth(object) && floorLegalAt(x, y + 1)) ||
                (ExtendsEast(object) && floorLegalAt(x + 1, y)) || (ExtendsSouthEast(object) && floorLegalAt(x + 1, y + 1)))
                c->objectLevel = 1;
        }
}

void PlacementGrid::MarkObjectsByNeighbours(int32_t slot)
{
    const std::pair<int32_t, int32_t> neighbours[] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
        for (int32_t y = m_used.minY; y <= m_used.maxY; ++y) {
            GridCell* c = Cell(x, y, slot);
            const int32_t object = c->objectGraphic;
            // Only a supportable piece can be legal, by its neighbours too.
            if (object == 0 || c->objectLevel != 0 || c->stairCell || !PassesEdgeFilter(x, y, object) ||
                !HasSuppFlag(object, kSuppSupportable))
                continue;
            for (auto [dx, dy] : neighbours) {
                const GridCell* n = Peek(x + dx, y + dy, slot);
                // Only a level 1 neighbour counts, so support does not pass down a chain: if B
                // connects to A at level 1, B gets level 2, but a C that touches only B stays at
                // 0. The result therefore does not depend on the order of the sweep.
                if (n != nullptr && n->objectLevel > 0 && n->objectLevel < 2 && ConnectsTo(object, n->objectGraphic, dx, dy)) {
                    c->objectLevel = 2;
                    break;
                }
            }
        }
}

// Takes world coordinates and compares the graphic with what the cell recorded. A piece outside
// the grid, or one replaced in its layer by a later piece, has no verdict and counts as legal.
bool PlacementGrid::IsComponentLegal(int32_t graphic, int32_t x, int32_t y, int32_t z) const
{
    EnsureResolved();
    const uint32_t flags = Flags(graphic);
    int32_t gx = 0, gy = 0, slot = 0;
    if (!WorldToGrid(x, y, z, false, (flags & kTileRoof) != 0, IsLowRoofTile(graphic), gx, gy, slot))
        return true;
    const GridCell* c = Peek(gx, gy, slot);
    if ((!IsTall(graphic) || (flags & kTileStairBlock)) && graphic == c->floorGraphic)
        return c->floorLegal != 0;
    if (graphic == c->roofGraphic)
        return c->roofLegal != 0;
    if (graphic == c->objectGraphic)
        return c->objectLevel > 0;
    return true;
}

// Reports the first failure in column order, and within a cell the object before the floor and the
// floor before the roof. message may be null. Storeys above the design's own pass, and an invalid
// grid fails with message left untouched.
bool PlacementGrid::CheckFloorLegal(int32_t slot, std::string* message) const
{
    EnsureResolved();
    if (!Valid())
        return false;
    if (slot >= m_floors)
        return true;
    // Only cells holding a piece can fail, and pieces lie in the used box.
    for (int32_t x = m_used.minX; x <= m_used.maxX; ++x)
        for (int32_t y = m_used.minY; y <= m_used.maxY; ++y) {
            const GridCell* c = Peek(x, y, slot);
            const char* text = nullptr;
            if (c->objectGraphic != 0 && c->objectLevel == 0)
                text = "Illegal Object!";
            else if (c->floorGraphic != 0 && !c->floorLegal)
                text = "Illegal Floor!";
            else if (c->roofGraphic != 0 && !c->roofLegal)
                text = "Illegal Roof!";
            if (text != nullptr) {
                if (message)
                    *message = text;
                return false;
            }
        }
    return true;
}

// Stops at the first storey that fails, so the player sees at most one message.
bool PlacementGrid::IsHouseLegal() const
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        std::string message;
        if (!CheckFloorLegal(slot, &message)) {
            // The message is empty when the grid's bounds are invalid; the house is then refused
            // without any text.
            if (!message.empty())
                ShowSystemMessage(kMessageHue, kMessageFont, message.c_str());
            return false;
        }
    }
    return true;
}
