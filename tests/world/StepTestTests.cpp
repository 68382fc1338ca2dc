// The step test against a plain reference over random cells: the walk's CanStepTo, the surfaces
// and standing altitude it reads, and the searches' StepsFromPlace must give exactly the answers
// of the straightforward form (every surface collected, a stable sort, one cell walk per
// question), for every mover the player can be.
#include "WalkTestSupport.h"

#include "world/Tiledata.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

namespace {

using fixtures::WalkWorldTest;
using namespace fixtures;

// --- The plain form -----------------------------------------------------------------------

bool PlainIgnoredLand(int32_t graphic) { return graphic == 2 || (graphic >= 430 && graphic <= 437) || graphic == 475; }

// Graphics that a mode 1 mover passes even when their tile flags block. PlainCollect uses this
// answer for statics that are not items; for an item it replaces the answer with the item's own
// test.
bool PlainGhostPassable(int32_t graphic)
{
    return graphic == 1682 || graphic == 1781 || graphic == 1782 || graphic == 2118 || graphic == 2163;
}

// Walks the cell's list from head to tail and writes a record for each thing that matters to a
// mover of this mode, in list order and unsorted. Returns the number written, at most
// kMaxCellSurfaces. The callers here give one slot more than that, which PlainCanStepTo fills with
// its ceiling.
int32_t PlainCollect(int32_t x, int32_t y, int32_t mode, const PlayerMobile* player, SurfaceRecord* out)
{
    int32_t count = 0;
    auto add = [&](uint16_t kind, int32_t low, int32_t top, int32_t height, const WorldObject* object) {
        // Once the table is full, further surfaces are dropped without a sign, so the list order
        // decides which ones are lost.
        if (count < kMaxCellSurfaces)
            out[count++] = {kind, static_cast<int16_t>(low), static_cast<int16_t>(top), static_cast<int16_t>(height),
                            object};
    };
    for (const WorldObject* o = GetCellHead(CellIndexOf(x, y)); o; o = o->m_cellNext) {
        // Being in the cell's list is not enough: an object counts only when its own coordinates
        // are the ones asked for.
        if (o->m_x != x || o->m_y != y || o->IsMissile() || o->IsSpriteSlice())
            continue;
        if (o->IsLand()) {
            auto* land = static_cast<const LandTile*>(o);
            if (PlainIgnoredLand(land->m_landGraphic))
                continue;
            uint32_t flags = GetLandTiledata(land->m_landGraphic).flags;
            // In mode 3 the wet flag decides instead of the impassable one: water gets 7 and dry
            // land 1. In modes 0 and 1 impassable land gets 1 and other land 7.
            uint16_t kind = mode == 2 ? 6 : mode == 3 ? ((flags & kTileWet) ? 7 : 1) : ((flags & kTileImpassable) ? 1 : 7);
            add(kind, o->GetLowZ(), o->GetTopZ(), o->GetTopZ() - o->GetLowZ(), o);
            continue;
        }
        if (o->IsMobile()) {
            // Other mobiles matter only in mode 0 on facet 0, and only to a player without the
            // 0x10 flag.
            if (o->IsPlayer() || mode != 0 || CurrentFacet != 0 || player == nullptr ||
                (player->m_serverFlags & 0x10) != 0)
                continue;
            auto* mobile = static_cast<const Mobile*>(o);
            // A mover at full stamina passes through mobiles. For a tired one, a living mobile
            // without the 0x10 flag is a block 16 high that cannot be stood on: at altitude 5 it
            // fills 5 to 21.
            if (player->m_stamina != player->m_maxStamina && !mobile->IsDeadBody() &&
                (mobile->m_serverFlags & 0x10) == 0)
                add(kSurfaceBlocks, o->m_z, o->m_z + 16, 16, o);
            continue;
        }
        if (!o->IsStaticBased())
            continue;
        auto* object = static_cast<const StaticObject*>(o);
        uint32_t flags = object->GetTileFlags();
        uint16_t kind = 0;
        if (mode == 2) {
            kind = 6;
        } else if (mode == 3) {
            // Mode 3 sees wet statics only; a dry wall leaves no record at all and so does not
            // block.
            if (!(flags & kTileWet))
                continue;
            kind = 6;
        } else {
            // A walkable surface blocks as well, because it limits the headroom of whatever lies
            // below it. An impassable thing gets the blocking bit alone.
            if (flags & (kTileImpassable | kTileSurface))
                kind = kSurfaceBlocks;
            if (!(flags & kTileImpassable)) {
                if (flags & kTileSurface)
                    kind |= kSurfaceStand;
                if (flags & kTileHalfHeight)
                    kind |= kSurfaceStepUp;
            }
            if (mode == 1) {
                bool passable = PlainGhostPassable(object->m_graphic) || (flags & 0x20000000) != 0;
                // For items this overwrites the graphic test rather than adding to it: an
                // unmovable item with graphic 1682 and without the flag still blocks. Only the
                // blocking bit is removed below, so a floor passed this way can still be stood on.
                if (object->IsItem())
                    passable = object->IsMovable() || (flags & 0x20000000) != 0;
                if (passable)
                    kind &= ~kSurfaceBlocks;
            }
        }
        // These items never block, whatever their flags say. One that would only have blocked is
        // left with kind 0 and gets no record.
        if (object->IsItem() && ((object->m_graphic >= 14662 && object->m_graphic <= 14692) || object->m_graphic == 130))
            kind &= ~kSurfaceBlocks;
        if (kind == 0)
            continue;
        // Top and height are stored separately because PlainStanding adds the height to the low
        // altitude for step-up things instead of using the top.
        add(kind, object->m_z, object->GetTopZ(), object->GetHeight(), o);
    }
    return count;
}

// Finds what the mover stands on before a step in direction d into (x, y). It reads the cell being
// left, one tile back against d: for d = 1 the way back is 5. Standing is the altitude underfoot,
// -128 if nothing is found, and reach is the highest altitude the step may climb to.
void PlainStanding(int32_t x, int32_t y, int32_t z, int32_t d, int32_t mode, const PlayerMobile* player,
                   int32_t& standing, int32_t& reach)
{
    d &= 7;
    const int32_t back = (d + 4) & 7;
    SurfaceRecord records[kMaxCellSurfaces + 1];
    const int32_t count = PlainCollect(x + kWalkDx[back], y + kWalkDy[back], mode, player, records);
    standing = -128;
    reach = z;
    for (int32_t i = 0; i < count; ++i) {
        const SurfaceRecord& r = records[i];
        if (r.object != nullptr && r.object->IsLand()) {
            // Land counts at the edge the mover leaves over, not at its top, so on sloping land
            // both results depend on the direction.
            if (r.top <= z) {
                standing = std::max(standing, r.object->GetEdgeZ(d));
                reach = std::max(reach, r.object->GetEdgeZ(d));
            }
            continue;
        }
        if ((r.kind & kSurfaceBlocks) && r.top <= z)
            standing = std::max<int32_t>(standing, r.top);
        // Feet exactly on a step-up thing may climb to its full height, while standing falls back
        // to its base. With low 0, top 5, height 10 and z 5, reach becomes 10, then 12 with the
        // margin below, and standing becomes 0. Records are taken in cell order, so a later
        // blocking one can raise standing again.
        if ((r.kind & kSurfaceStepUp) && r.top == z) {
            reach = std::max<int32_t>(reach, r.low + r.height);
            standing = std::min<int32_t>(standing, r.low);
        }
    }
    // The margin every step has: from flat ground at 0, a surface at 2 is within reach and one at
    // 3 is not.
    reach += 2;
}

// Looks for the surface of (x, y) that the mover would land on, given where it stands now. On
// success newZ receives its altitude; on failure newZ is left as it was.
bool PlainCanStepTo(int32_t x, int32_t y, int32_t z, int32_t d, int32_t mode, const PlayerMobile* player,
                    int32_t& newZ)
{
    int32_t standing = 0, reach = 0;
    PlainStanding(x, y, z, d, mode, player, standing, reach);
    const int32_t c = std::max(z, standing);
    SurfaceRecord records[kMaxCellSurfaces + 1];
    int32_t count = PlainCollect(x, y, mode, player, records);
    // Blockers must be met from the bottom up. The sort is stable so that records with equal low
    // and height keep their cell order.
    std::stable_sort(records, records + count, [](const SurfaceRecord& a, const SurfaceRecord& b) {
        return a.low != b.low ? a.low < b.low : a.height < b.height;
    });
    // A ceiling above everything, so that the space over the topmost real blocker is examined too.
    // It takes the extra slot of the array.
    records[count++] = {kSurfaceBlocks, 128, 128, 128, nullptr};
    // Floor starts at the standing altitude and lowest at -128. The mover's body must fit above
    // where it stands now, yet it may still step down to a surface below that. A result of -128
    // means that nothing was found.
    int32_t floor = standing, lowest = -128, best = 1000000, result = -128;
    for (int32_t i = 0; i < count; ++i) {
        const SurfaceRecord& blocker = records[i];
        if (!(blocker.kind & kSurfaceBlocks))
            continue;
        // The gap under this blocker must hold a mover 16 high. With a floor at 0 and a wall from
        // 20 to 40, the gap of 20 is enough and 0 is a candidate. With the wall from 10 to 30 the
        // gap is too small, and under the ceiling the floor at 0 lies below lowest, now 30, so the
        // step is closed.
        if (blocker.low - floor >= 16)
            for (int32_t j = 0; j < i; ++j) {
                const SurfaceRecord& s = records[j];
                const int32_t t = s.top;
                if (!(s.kind & (kSurfaceStand | kSurfaceStepUp)) || t < lowest || blocker.low - t < 16)
                    continue;
                // A surface to stand on must have its top within reach, a step-up thing only its
                // base. With reach 2, stairs from 0 to 5 are accepted and the mover lands at 5.
                if (!(((s.kind & kSurfaceStand) && t <= reach) || ((s.kind & kSurfaceStepUp) && s.low <= reach)))
                    continue;
                // The candidate nearest to the current altitude wins; on a tie the first one met
                // in sorted order stays.
                if (std::abs(t - c) < best) {
                    best = std::abs(t - c);
                    result = t;
                }
            }
        // Raised only after the gap below this blocker was tested. A blocking surface can still be
        // landed on afterwards, since its top equals lowest and is not below it.
        floor = std::max<int32_t>(floor, blocker.top);
        lowest = std::max<int32_t>(lowest, blocker.top);
    }
    if (result == -128)
        return false;
    newZ = result;
    return true;
}

// --- Random cells -------------------------------------------------------------------------

constexpr int32_t kLow = 4, kHigh = 16; // the random square; the player stands at (10, 10)
constexpr int32_t kCrowded = 13;        // one cell with more things than the test reads

// Runs the comparisons on cells that depend only on a seed, so a reported mismatch can be built
// again.
class StepTestReference : public WalkWorldTest {
protected:
    // Land of every kind, stretched land with random corners, and piles of statics, items and
    // mobiles at altitudes around the places where headroom, reach and step-up change.
    void BuildRandomCells(uint32_t seed)
    {
        // The generator's sequence is fixed by the standard and the remainder is taken by hand, so
        // a seed gives the same picks with every library. Adding, dropping or moving a pick
        // changes everything built after it.
        std::mt19937 random(seed);
        auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        static constexpr int32_t kAltitudes[] = {-10, -3, 0, 1, 2, 3, 4, 5, 7, 8, 10, 12, 14, 15, 16, 18, 20, 25, 30};
        static constexpr int32_t kStatics[] = {kWalkWall, kWalkFloor, kWalkStairs, kWalkDoor,
                                               kWalkRaft, kWalkCoins, kWalkChest};
        // Items that never block, a door, a wall and a floor as items.
        static constexpr int32_t kItems[] = {130, 14670, kWalkDoor, kWalkWall, kWalkFloor, kWalkStairs};
        // Items and mobiles draw from one counter, so no two share a serial. The swimmer's mount
        // uses a number below the start.
        uint32_t serial = 0x40001000;
        auto putThing = [&](int32_t x, int32_t y) {
            const int32_t z = kAltitudes[pick(std::size(kAltitudes))];
            // A quarter items, a quarter mobiles, and the remaining half statics.
            switch (pick(4)) {
            case 0: {
                Item* item = CreateItem(serial++, kItems[pick(std::size(kItems))], 0);
                item->PlaceAt(PackXY(x, y), z);
                break;
            }
            case 1: {
                // Graphic 402 and the 0x10 flag give mobiles of the kinds that do not block a
                // tired walker, mixed with ones that do.
                auto* mobile = new Mobile(serial++, pick(3) == 0 ? 402 : 400, 0);
                if (pick(3) == 0)
                    mobile->m_serverFlags = 0x10;
                mobile->PlaceAt(PackXY(x, y), z);
                break;
            }
            default:
                Put(kStatics[pick(std::size(kStatics))], x, y, z);
            }
        };
        // One tile wider than the square on each side, because a step test also reads the cell
        // being left and StepsFromPlace looks at all eight neighbours.
        for (int32_t y = kLow - 1; y <= kHigh + 1; ++y)
            for (int32_t x = kLow - 1; x <= kHigh + 1; ++x) {
                // Two in ten tiles are stretched, two are water, one is a hole, and the other half
                // keep the land they had.
                const int32_t land = pick(10);
                if (land < 2) {
                    int8_t corners[4];
                    for (int8_t& corner : corners)
                        corner = static_cast<int8_t>(pick(21) - 8);
                    RemoveLand(x, y);
                    AllocStretchedLandTile(pick(2) ? kWalkGrass : kWalkWater, x, y, corners[0], corners)
                        ->PlaceInCellGrid();
                } else if (land < 4) {
                    SetLand(kWalkWater, x, y, pick(2) ? 0 : -5);
                } else if (land == 4) {
                    RemoveLand(x, y); // a hole in the map
                }
                const int32_t things = x == kCrowded && y == kCrowded ? 40 : pick(5);
                for (int32_t i = 0; i < things; ++i)
                    putThing(x, y);
                // The crowded cell holds more surfaces than are read (rafts count in every mode);
                // the cell's list runs up in altitude, so its wall lies past the cut.
                if (x == kCrowded && y == kCrowded) {
                    // These alone outnumber the 255 records read, whatever the random things add.
                    for (int32_t i = 0; i < 260; ++i)
                        Put(kWalkRaft, x, y, -10);
                    m_crowdedWall = Put(kWalkWall, x, y, 5);
                }
            }
    }
    // Belongs to the scene of the latest BuildRandomCells, which sets it anew; after a TearDown it
    // must not be used until the cells are rebuilt.
    const StaticObject* m_crowdedWall = nullptr;
    // Whether the crowded cell's wall is among the surfaces read (it must not be for the cut to
    // show).
    bool CrowdedWallIsRead(int32_t mode) const
    {
        std::vector<SurfaceRecord> records(kMaxCellSurfaces + 1);
        const int32_t count = PlainCollect(kCrowded, kCrowded, mode, m_player, records.data());
        return std::any_of(records.begin(), records.begin() + count,
                           [&](const SurfaceRecord& r) { return r.object == m_crowdedWall; });
    }
};

// One state the player can be in. The mode is what GetPlayerMoveMode must answer once set has run;
// set is a plain function pointer, so its lambdas cannot capture.
struct Mover {
    const char* name;
    int32_t mode;
    void (*set)(PlayerMobile& player);
};

// The mode 0 rows vary stamina, the 0x10 flag and the facet, the conditions under which
// PlainCollect lets mobiles block. No row has mode 2, which only the comparison of collected
// surfaces covers.
const Mover kMovers[] = {
    {"tired walker", 0, [](PlayerMobile& p) { p.m_stamina = 3, p.m_maxStamina = 50; }},
    {"rested walker", 0, [](PlayerMobile& p) { p.m_stamina = p.m_maxStamina = 50; }},
    {"walker the server lets pass", 0, [](PlayerMobile& p) { p.m_serverFlags = 0x10; }},
    {"walker on another facet", 0, [](PlayerMobile&) { CurrentFacet = 1; }},
    {"ghost", 1, [](PlayerMobile& p) { p.SetGraphic(987); }},
    {"dead body", 1, [](PlayerMobile& p) { p.SetGraphic(402); }},
    {"swimmer", 3,
     [](PlayerMobile& p) {
         Item* mount = CreateItem(0x40000F00, 16051, 0);
         p.SetLayerItem(25, mount);
     }},
};

// Altitudes put to the tests as arguments at every tile; the player itself is not moved there, so
// places where nobody could stand are asked about too.
constexpr int32_t kFeet[] = {-5, 0, 1, 2, 3, 5, 8, 10, 15, 16, 20, 30};

// The tile is the one stepped into for the single tests, but the one being left for
// StepsFromPlace.
std::string Describe(int32_t x, int32_t y, int32_t z, int32_t d)
{
    std::ostringstream text;
    text << "(" << x << ", " << y << ", " << z << ") direction " << d;
    return text.str();
}

TEST_F(StepTestReference, EveryMoverGetsThePlainAnswersOnRandomCells)
{
    uint32_t seed = 0;
    for (const Mover& mover : kMovers) {
        {
            // The framework has already run SetUp once and will run TearDown once more at the end,
            // so this order keeps the calls paired and gives each mover a fresh scene.
            TearDown();
            SetUp();
            BuildRandomCells(++seed);
            mover.set(*m_player);
            // CanStepTo is not told the mode, while the plain form gets it as an argument. Without
            // this check the two could be answering for different movers.
            ASSERT_EQ(GetPlayerMoveMode(), mover.mode) << mover.name;
            ASSERT_FALSE(CrowdedWallIsRead(mover.mode));
            SCOPED_TRACE(mover.name);
            int32_t mismatches = 0;
            // The limit is tested between tiles only, so a tile once begun finishes its 96
            // questions (12 altitudes, 8 directions) and may report more than 5.
            for (int32_t y = kLow; y <= kHigh && mismatches < 5; ++y)
                for (int32_t x = kLow; x <= kHigh && mismatches < 5; ++x)
                    for (int32_t z : kFeet)
                        for (int32_t d = 0; d < 8; ++d) {
                            // Both start at the same impossible altitude and are compared even
                            // when the step is closed, so a CanStepTo that writes its output on
                            // failure is reported as well.
                            int32_t fast = -999, plain = -999;
                            const bool fastOpen = CanStepTo(x, y, z, d, fast);
                            const bool plainOpen = PlainCanStepTo(x, y, z, d, mover.mode, m_player, plain);
                            if (fastOpen != plainOpen || fast != plain) {
                                ADD_FAILURE() << Describe(x, y, z, d) << ": " << fastOpen << " at " << fast
                                              << ", plain " << plainOpen << " at " << plain;
                                ++mismatches;
                            }
                            int32_t standing = 0, reach = 0, plainStanding = 0, plainReach = 0;
                            // Compared on its own, since a wrong standing altitude or reach can
                            // still lead to the right step.
                            GetStandingAltitude(x, y, z, d, mover.mode, standing, reach);
                            PlainStanding(x, y, z, d, mover.mode, m_player, plainStanding, plainReach);
                            if (standing != plainStanding || reach != plainReach) {
                                ADD_FAILURE() << Describe(x, y, z, d) << ": standing " << standing << " reach "
                                              << reach << ", plain " << plainStanding << " " << plainReach;
                                ++mismatches;
                            }
                        }
        }
    }
}

// Every mode's records, the pathfinder's included, record by record in the cell's order, the
// crowded cell cut at the same 255.
TEST_F(StepTestReference, CollectedSurfacesAreThePlainOnesInEveryMode)
{
    BuildRandomCells(11);
    // Stamina below its maximum, so that mobiles enter the mode 0 records.
    m_player->m_stamina = 1, m_player->m_maxStamina = 50;
    std::vector<SurfaceRecord> fast(kMaxCellSurfaces + 1), plain(kMaxCellSurfaces + 1);
    for (int32_t mode = 0; mode < 4; ++mode)
        for (int32_t y = kLow; y <= kHigh; ++y)
            for (int32_t x = kLow; x <= kHigh; ++x) {
                const int32_t count = CollectSurfaces(x, y, mode, fast.data());
                ASSERT_EQ(count, PlainCollect(x, y, mode, m_player, plain.data())) << x << "," << y << " mode " << mode;
                if (x == kCrowded && y == kCrowded) {
                    EXPECT_EQ(count, kMaxCellSurfaces);
                }
                for (int32_t i = 0; i < count; ++i) {
                    const SurfaceRecord &a = fast[i], &b = plain[i];
                    // The object is compared by address: of two equal things in a pile, each must
                    // appear at its own place in the order.
                    ASSERT_TRUE(a.kind == b.kind && a.low == b.low && a.top == b.top && a.height == b.height &&
                                a.object == b.object)
                        << x << "," << y << " mode " << mode << " record " << i;
                }
            }
}

// The searches' eight steps equal the single tests taken as FindPath takes them: a diagonal only
// with both neighbours open, at the altitude of the clockwise one.
TEST_F(StepTestReference, StepsFromAPlaceAreTheSingleTestsAsTheSearchTakesThem)
{
    for (const Mover& mover : kMovers) {
        TearDown();
        SetUp();
        // Every mover gets the same cells here, so differences between their answers come from the
        // mover alone.
        BuildRandomCells(12);
        mover.set(*m_player);
        SCOPED_TRACE(mover.name);
        for (int32_t y = kLow; y <= kHigh; ++y)
            for (int32_t x = kLow; x <= kHigh; ++x)
                for (int32_t z : kFeet) {
                    int32_t altitudes[8];
                    // Bit d of the result tells whether direction d is open. The altitudes start
                    // unset and are read below only for open directions.
                    const uint32_t open = StepsFromPlace(x, y, z, altitudes);
                    for (int32_t d = 0; d < 8; ++d) {
                        int32_t nz = z;
                        bool plainOpen = PlainCanStepTo(x + kWalkDx[d], y + kWalkDy[d], z, d, mover.mode, m_player, nz);
                        // Odd directions are the diagonals. For d = 7 the neighbours are 6 and,
                        // wrapping round, 0.
                        if (plainOpen && (d & 1)) {
                            const int32_t left = (d - 1) & 7, right = (d + 1) & 7;
                            // All three tests write nz, so the order matters: the right neighbour
                            // comes last and its altitude replaces the diagonal's own. If one of
                            // them is closed, nz is not looked at.
                            plainOpen = PlainCanStepTo(x + kWalkDx[left], y + kWalkDy[left], z, left, mover.mode,
                                                       m_player, nz) &&
                                        PlainCanStepTo(x + kWalkDx[right], y + kWalkDy[right], z, right, mover.mode,
                                                       m_player, nz);
                        }
                        ASSERT_EQ((open >> d & 1) != 0, plainOpen) << Describe(x, y, z, d);
                        if (plainOpen) {
                            ASSERT_EQ(altitudes[d], nz) << Describe(x, y, z, d);
                        }
                    }
                }
    }
}

} // namespace
