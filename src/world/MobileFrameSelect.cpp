// The frame rules of mobiles and corpses and the tables the mobile drawing shares.
#include "world/MobileFrames.h"

#include "core/DefTables.h"
#include "core/Random.h"
#include "core/Session.h"
#include "core/BodyConversion.h"
#include "world/BodyTables.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/Tiledata.h"

#include <algorithm>
#include <iterator>

namespace {

// Indexed by direction & 7. Directions 0, 1 and 2 read entries 3, 2 and 1, the same stored
// pictures as directions 6, 5 and 4; directions 3 and 7 have stored pictures of their own (0 and
// 4).
constexpr int32_t kStoredDirection[8] = {3, 2, 1, 0, 1, 2, 3, 4};
// Must stay in step with kStoredDirection: true marks the directions that borrow another's
// picture, so direction 0 is direction 6 flipped.
constexpr bool kMirrored[8] = {true, true, true, false, false, false, false, false};

// Each row holds the numbers 1 to 25 once, painted from left to right. The rows differ in where
// layers 20 and 2 fall: row 2 paints 20 almost first, and row 1 paints 2 last.
constexpr uint8_t kStandardOrder[3][25] = {
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
    {25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 20, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21},
};
// The same three rows with layer 13 moved ahead of 5, 4, 3 and 24. It is painted earlier, so those
// layers cover it.
constexpr uint8_t kAlternateOrder[3][25] = {
    {25, 13, 5, 4, 3, 24, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20},
    {25, 13, 5, 4, 3, 24, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2},
    {25, 20, 13, 5, 4, 3, 24, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21},
};
// Row of the order tables by direction: 0, 6, 7 / 1, 2, 4, 5 / 3.
constexpr int32_t kOrderRow[8] = {0, 1, 1, 2, 1, 1, 0, 0};

// Columns follow SpecialMount: graphic, body, rider offset, width, height. Row 0 must stay first,
// since GetMountRect falls back to it. The lookup goes by graphic and stops at the first match, so
// graphics must not repeat, while bodies may (192 and 791 do).
constexpr SpecialMount kSpecialMounts[16] = {
    {16045, 132, 4, 160, 195}, {16052, 122, 9, 160, 215}, {16056, 188, 7, 160, 200}, {16058, 187, 7, 260, 200},
    {16059, 793, 9, 120, 200}, {16060, 791, -5, 160, 180}, {16061, 794, 1, 260, 180}, {16062, 799, 1, 260, 180},
    {16028, 191, 4, 160, 195}, {16027, 192, 9, 160, 215}, {16029, 192, 9, 160, 215}, {16026, 193, 7, 160, 200},
    {16023, 195, -5, 160, 180}, {16024, 194, 1, 260, 180}, {16020, 243, 1, 260, 100}, {16021, 791, -5, 160, 180},
};

struct IdPair {
    int16_t from;
    int16_t to;
};
// No target id is also a source id, so applying the substitution twice gives the same result as
// once. Keep that true when adding pairs.
constexpr IdPair kEquipRemap[] = {{423, 842}, {425, 839}, {426, 840}, {457, 812}, {458, 813}, {459, 814},
                                  {513, 818}, {514, 819}, {517, 833}, {518, 834}, {538, 986}, {552, 835},
                                  {553, 836}, {567, 837}, {568, 838}, {571, 822}};
constexpr IdPair kTranslatedMounts[] = {{204, 16034}, {210, 16035}, {218, 16036}, {219, 16037},
                                        {220, 16038}, {226, 16032}, {228, 16033}};

// IsTwoHanded rejects ids outside 611..651 before it searches here; an id added beyond those ends
// needs the bounds widened too.
constexpr int16_t kTwoHanded[] = {611, 612, 613, 614, 615, 616, 617, 621, 624, 626,
                                  628, 634, 636, 639, 641, 646, 648, 649, 651};
// IsCarried has the same kind of bounds, 576..993, tied to the ends of this list.
constexpr int16_t kCarried[] = {576, 577, 578, 579, 580, 581, 582, 992, 993};

// The bounds spare the search for ids that cannot match, including the -1 that LayerAnimId gives
// for an empty layer.
bool IsTwoHanded(int32_t id)
{
    return id >= 611 && id <= 651 && std::find(std::begin(kTwoHanded), std::end(kTwoHanded), id) != std::end(kTwoHanded);
}
bool IsCarried(int32_t id)
{
    return id >= 576 && id <= 993 && std::find(std::begin(kCarried), std::end(kCarried), id) != std::end(kCarried);
}

// Renumbers a monster action as a human one; SelectMobileFrame also applies it to bodies with flag
// 0x400. Actions without a case, such as 1 and 11, become 4. The highest result is 30, within the
// 35 groups of the 175 layout.
int32_t TableH(int32_t r)
{
    switch (r) {
    case 0: return 0;
    case 2: return 21;
    case 3: return 22;
    case 4: case 9: return 9;
    case 5: return 11;
    case 6: return 13;
    case 7: return 18;
    case 8: return 19;
    case 10: case 21: return 20;
    case 12: case 14: return 16;
    case 13: return 17;
    case 15: case 16: return 30;
    case 17: return 5;
    case 18: return 6;
    case 19: return 1;
    default: return 4;
    }
}

// Results stay within 0..12, the 13 groups of a 65-entry body, so the flag 0x40 step can use them
// as groups directly.
int32_t TableA(int32_t r)
{
    switch (r) {
    case 0: return 0;
    case 2: return 8;
    case 3: return 12;
    case 4: case 6: case 7: case 8: case 9: case 12: case 13: case 14: return 5;
    case 5: return 6;
    case 10: case 21: return 7;
    case 11: return 3;
    case 17: return 9;
    case 18: return 10;
    case 19: return 1;
    default: return 2;
    }
}

// Differs from TableA for actions 3, 11, 17 and 18, and its results stay at 8 or below, the limit
// SelectMobileFrame sets for sea monster actions.
int32_t TableS(int32_t r)
{
    switch (r) {
    case 0: return 0;
    case 2: case 3: return 8;
    case 4: case 6: case 7: case 8: case 9: case 12: case 13: case 14: return 5;
    case 5: return 6;
    case 10: case 21: return 7;
    case 17: return 3;
    case 18: return 4;
    case 19: return 1;
    default: return 2;
    }
}

int32_t TableM(int32_t r)
{
    switch (r) {
    case 0: return 0;
    case 1: return 19;
    case 3: return 11;
    case 5: return 4;
    case 6: return 5;
    case 7: case 11: return 10;
    case 8: return 2;
    case 9: return 17;
    case 10: return 18;
    case 12: return 3;
    default: return 1;
    }
}

// Serves body ids and action numbers alike. The optional flag tells callers whether the table has
// an entry, which the returned id alone cannot show if an entry maps an id to itself.
int32_t RemapThrough(int32_t position, int32_t id, bool* remapped = nullptr)
{
    const DefTable* table = GetDefTable(position);
    // The range test must precede the cast to 16 bits: 65536 would otherwise be looked up as 0.
    if (id < 0 || id > 0xFFFF || table == nullptr || !table->IsRemapped(static_cast<uint16_t>(id))) {
        if (remapped)
            *remapped = false;
        return id;
    }
    if (remapped)
        *remapped = true;
    return TranslateId(table, static_cast<uint16_t>(id), static_cast<uint32_t>(id));
}

// The file set and converted body: the first enabled alternate set that converts the body.
int32_t ChooseAnimSet(int32_t body, int32_t& converted)
{
    // Set before the early returns, so callers can use the converted body even when the result is
    // set 0.
    converted = body;
    if (body < 0 || body >= 2048)
        return 0;
    // The body's three replacements read at once: every frame chosen asks.
    const int32_t* conversions = GetBodyConversions(body);
    if (conversions == nullptr)
        return 0;
    // Set 0 has no conversion column, hence the set - 1. A disabled set is passed over, not final:
    // with replacements {-1, 30, 40} and set 2 disabled, the result is set 3 and body 40.
    for (int32_t set = 1; set <= 3; ++set) {
        int32_t to = conversions[set - 1];
        if (to != -1 && IsAnimSetEnabled(set)) {
            converted = to;
            return set;
        }
    }
    return 0;
}

// First index of the body's groups in a layout, or -1 when the body lies below the layout.
int32_t LayoutBase(int32_t layout, int32_t body)
{
    // The product is formed in 64 bits so that a large body cannot overflow. For the 175 layout,
    // body 401 gives 35175, while body 199 gives -175 and so becomes -1.
    int64_t base = -1;
    if (layout == kLayoutGroups110)
        base = int64_t{110} * body;
    else if (layout == kLayoutGroups65)
        base = 22000 + int64_t{65} * (body - 200);
    else
        base = 35000 + int64_t{175} * (body - 400);
    // The upper bound leaves room for SetIndex to add a group and direction, at most 34 * 5 + 4 =
    // 174, without overflowing.
    return base >= 0 && base <= 0x7FFF0000 ? static_cast<int32_t>(base) : -1;
}

void SetIndex(AnimFrameChoice& out, int32_t base, int32_t group, int32_t direction)
{
    // A group spans five entries, one per stored direction. Body 400 in the 175 layout with group
    // 4 and direction 0 gives 35000 + 20 + 3 = 35023. A base of -1 must stay -1 rather than turn
    // into a valid-looking index.
    out.index = base < 0 ? -1 : base + group * 5 + StoredAnimDirection(direction);
}

// Every frame chosen for a mobile or one of its worn layers asks for the held items: the worn
// look and the tiledata row are read in place rather than called for.
[[gnu::flatten]] int32_t LayerAnimId(const Mobile* mobile, int32_t layer)
{
    const WornLook item = mobile ? mobile->LookAt(layer) : WornLook{};
    return item.worn ? GetItemTiledata(item.graphic).animId : -1;
}

// The defaults matter: several branches of ChooseIdleGroup set just one field and rely on group 2
// or length 10 for the other.
struct IdleGroup {
    int32_t layout = kLayoutGroups175;
    int32_t group = 2;
    int32_t length = 10;
};

[[gnu::flatten]] IdleGroup ChooseIdleGroup(int32_t body, int32_t type, uint32_t flags, const Mobile* mobile,
                                           bool running)
{
    IdleGroup g;
    // Without a mobile the body counts as standing and at peace.
    bool standing = mobile == nullptr || mobile->m_standing != 0;
    // False for a null mobile, which is what lets peaceful() skip its use of the pointer.
    bool war = mobile != nullptr && mobile->m_war != 0;
    // Only a mobile at war asks whether it is dead: the peaceful and the dead look alike.
    auto peaceful = [&] { return !war || mobile->IsDeadBody(); };
    // Animals with flag 0x20 are laid out like monsters. Within this branch flag 0x400 keeps the
    // 175 layout and ignores movement, and flag 0x40 switches to the 65 layout.
    if (type == kMobMonster || (type == kMobAnimal && (flags & 0x20))) {
        if (flags & 0x400) {
            g.group = 0;
            return g;
        }
        g.layout = kLayoutGroups110;
        if (flags & 0x40) {
            g.layout = kLayoutGroups65;
            if (standing)
                g.length = 1, g.group = 2;
            else
                g.length = 5, g.group = running ? 1 : 0;
        } else if (standing) {
            // Flag 0x4 gives the standing body a moving idle; otherwise it holds a single frame.
            if (flags & 0x4)
                g.length = 6, g.group = 8;
            else
                g.length = 1, g.group = 1;
        } else if (running) {
            g.group = (flags & 0x8) ? 19 : 0;
        } else {
            g.group = 0;
        }
        return g;
    }
    if (type == kMobSeaMonster) {
        // Standing sets the length alone and so shows the default group 2; moving keeps the
        // default length 10.
        g.layout = kLayoutGroups110;
        if (standing)
            g.length = 1;
        else
            g.group = running ? 1 : 0;
        return g;
    }
    if (type == kMobAnimal) {
        g.layout = kLayoutGroups65;
        if (standing)
            g.length = 1, g.group = 2;
        else
            g.length = 5, g.group = running ? 1 : 0;
        return g;
    }
    // Humans and equipment.
    bool riding = type == kMobHuman && mobile != nullptr && mobile->m_layers[25] != nullptr;
    const WornLook held = mobile ? mobile->LookAt(2) : WornLook{};
    // Stays null for an empty hand, so heldAnim becomes -1 and torch is false.
    const TiledataItemRecord* heldTile = held.worn ? &GetItemTiledata(held.graphic) : nullptr;
    int32_t heldAnim = heldTile ? heldTile->animId : -1;
    // True when the body being framed is the held item itself, not its wearer: the item's
    // animation id equals the body, and its tiledata has flag 0x800000.
    bool torch = heldTile != nullptr && heldAnim == body && (heldTile->flags & 0x800000);
    // Raises the moving groups by one, 0 to 1 and 2 to 3, unless the item is in kCarried.
    bool carriesOther = held.worn && !IsCarried(heldAnim);
    if (standing) {
        if (riding) {
            if (torch)
                g.group = 28, g.length = 7;
            else
                g.group = 25, g.length = 1;
        } else if (peaceful()) {
            // The torch keeps length 10 and so animates, while the wearer holds one frame.
            if (torch)
                g.group = 0;
            else
                g.group = 4, g.length = 1;
        } else if (!torch) {
            // Either hand can select the two-handed stance. A torch at war skips this block and
            // keeps the defaults, group 2 with length 10.
            g.group = IsTwoHanded(LayerAnimId(mobile, 1)) || IsTwoHanded(heldAnim) ? 8 : 7;
            g.length = 1;
        }
    } else if (riding) {
        g.length = 5;
        g.group = running ? 24 : 23;
    } else if (running) {
        g.group = carriesOther ? 3 : 2;
    } else if (peaceful()) {
        g.group = carriesOther ? 1 : 0;
    } else {
        g.group = 15;
    }
    return g;
}

// Pairs of types without a table return the action unchanged, including those that start from a
// human body.
int32_t TranslateAction(int32_t r, int32_t from, int32_t to)
{
    if (from == kMobMonster) {
        if (to == kMobHuman)
            return TableH(r);
        if (to == kMobAnimal)
            return TableA(r);
        if (to == kMobSeaMonster)
            return TableS(r);
    } else if (from == kMobAnimal && to == kMobMonster) {
        return TableM(r);
    }
    return r;
}

} // namespace

// The mask lets callers pass directions with higher bits set, such as the 0x80 of a corpse.
int32_t StoredAnimDirection(int32_t direction) { return kStoredDirection[direction & 7]; }
bool IsAnimDirectionMirrored(int32_t direction) { return kMirrored[direction & 7]; }

int32_t RemapBody(int32_t body) { return RemapThrough(kDefBody, body); }

int32_t BodyDefHue(int32_t body)
{
    const DefTable* table = GetDefTable(kDefBody);
    if (table == nullptr || body < 0 || body > 0xFFFF || !table->IsRemapped(static_cast<uint16_t>(body)))
        return 0;
    return table->GetValue(static_cast<uint16_t>(body));
}

int32_t SelectMobileFrame(int32_t body, int32_t direction, int32_t walkFrame, int32_t serverFrame,
                          int32_t* actionField, int32_t repeatIndex, bool running, AnimFrameChoice& out,
                          const Mobile* mobile)
{
    // Reset first, so the early return for body 0 leaves set 0 and frame 0.
    out = AnimFrameChoice{};
    out.mirrored = IsAnimDirectionMirrored(direction);
    if (body == 0) {
        out.index = 0;
        return 0;
    }
    bool remapped = false;
    int32_t typeBody = RemapThrough(kDefBody, body, &remapped);
    constexpr int32_t kNone = -1;
    int32_t t0 = kNone;
    // Keeps the original type only when "body.def" moved the body to another type; the server's
    // action is then still numbered for the old type and may need translating.
    if (remapped && MobTypesTable::GetType(body) != MobTypesTable::GetType(typeBody))
        t0 = MobTypesTable::GetType(body);
    int32_t converted = typeBody;
    // The type and flags below come from typeBody, while the converted body serves just to locate
    // the index.
    out.set = ChooseAnimSet(typeBody, converted);
    int32_t type = kMobEquipment;
    uint32_t flags = 0;
    MobTypesTable::GetTypeAndFlags(typeBody, type, flags);
    IdleGroup idle = ChooseIdleGroup(typeBody, type, flags, mobile, running);
    // The layout of the idle choice also places server actions, so ChooseIdleGroup must run on
    // both paths.
    int32_t base = LayoutBase(idle.layout, converted);
    int32_t action = actionField ? *actionField : 0;

    if (serverFrame == -1) {
        SetIndex(out, base, idle.group, direction);
        // The counter wraps over length - 1 values, so length 10 shows frames 0 to 8. Adding the
        // cycle before the second modulo handles negative counters: -1 gives (-1 + 9) % 9 = 8.
        int32_t cycle = idle.length - 1;
        out.frame = idle.length == 1 || cycle <= 0 ? 0 : ((walkFrame % cycle) + cycle) % cycle;
        if (actionField)
            *actionField = idle.group;
        return converted;
    }

    // The repeat index moves on to the actions after the base one: action 10 with index 2 plays
    // 12.
    int32_t r = action + repeatIndex;
    bool human = type == kMobHuman || type == kMobEquipment;
    if (r == 12 && !human && !(flags & 0x1000))
        r = type == kMobMonster ? 4 : (type == kMobSeaMonster || type == kMobAnimal) ? 5 : 16;
    bool skipTranslation = false;
    if (type == kMobMonster) {
        // Each body type has its own remap table and action limit. 110 entries make 22 groups, so
        // 21 is the last monster action, and 65 entries make 13, so 12 is the last animal one.
        r = RemapThrough(kDefAnim3, r);
        // Clearing t0 in these three branches leaves TranslateAction to human and equipment
        // bodies.
        t0 = kNone;
        if (r > 21)
            r = 1;
    } else if (type == kMobSeaMonster) {
        r = RemapThrough(kDefAnim4, r);
        t0 = kNone;
        if (r > 8)
            r = 2;
    } else if (type == kMobAnimal) {
        r = RemapThrough(kDefAnim1, r);
        t0 = kNone;
        if (r > 12)
            r = 2;
    } else {
        // An entry found here has already settled the action, so translating it by type as well
        // would convert it twice.
        r = RemapThrough(kDefAnim2, r, &skipTranslation);
    }
    if (t0 != kNone && !skipTranslation) {
        // For a monster body replaced by a human one, action 5 becomes 11 through TableH, and the
        // caller's field receives the new number.
        r = TranslateAction(r, t0, type);
        if (actionField)
            *actionField = r;
    }
    if ((flags & 0x80) && r == 4)
        r = 5;
    // Only the first flag set in the order 0x200, 0x100, 0x1, 0x400 takes effect.
    if (flags & 0x200) {
        if (r >= 7 && r <= 16)
            r = 4;
        else if (r == 19)
            r = 0;
        else if (r > 19)
            r = 1;
    } else if (flags & 0x100) {
        if (r == 10 || r == 15 || r == 16)
            r = 1;
        else if (r == 11)
            r = 17;
    } else if (flags & 0x1) {
        if (r == 21)
            r = 10;
    } else if (flags & 0x400) {
        // Action 11 is handled apart because TableH would give it 4. Actions 2 and 3 become 21 and
        // 22, the groups SelectCorpseFrame uses for this flag.
        r = r == 11 ? 3 : TableH(r);
    }
    int32_t group = r;
    if (flags & 0x20) {
        switch (r) {
        case 0: group = 0; break;
        case 1: group = 19; break;
        case 5:
        // Without flag 0x2 each call draws a new random bit, so two calls for the same action can
        // return different groups.
        case 6: group = (flags & 0x2) ? 4 : ((RandomNext() & 1) ? 5 : 6); break;
        case 8: group = 2; break;
        case 9: group = 17; break;
        case 10: group = (flags & 0x2) ? 17 : 18; break;
        case 12: group = 3; break;
        default: group = 1; break;
        }
    } else if (flags & 0x40) {
        group = TableA(r);
    }
    // The mask brings a negative action into 0..127, and the test below then turns what exceeds
    // the last group, 34, into group 0 at frame 0.
    group &= 0x7F;
    out.frame = serverFrame;
    if (group > 34) {
        group = 0;
        out.frame = 0;
    }
    SetIndex(out, base, group, direction);
    return converted;
}

void SelectCorpseFrame(int32_t body, int32_t direction, AnimFrameChoice& out)
{
    out = AnimFrameChoice{};
    out.mirrored = IsAnimDirectionMirrored(direction);
    int32_t remapped = RemapThrough(kDefCorpse, body);
    int32_t converted = remapped;
    out.set = ChooseAnimSet(remapped, converted);
    out.frame = 5;
    // Bit 0x80 does not disturb the direction lookups, which mask with 7.
    int32_t g = (direction & 0x80) ? 1 : 0;
    int32_t type = MobTypesTable::GetType(remapped);
    uint32_t flags = MobTypesTable::GetFlags(remapped);
    // The default is group 2 or 3 of the 110 layout. The branches below override it, and a body
    // that matches none of them lies in frame 3 instead of 5.
    int32_t layout = kLayoutGroups110, group = 2 + g;
    if (type == kMobSeaMonster) {
        group = 8;
    } else if (type == kMobHuman || type == kMobEquipment) {
        layout = kLayoutGroups175, group = 21 + g;
    } else if (type == kMobAnimal && !(flags & 0x20)) {
        // Gives group 8 or 12, the latter being the last group of the 65 layout.
        layout = kLayoutGroups65, group = 8 + 4 * g;
    } else if (flags & 0x40) {
        layout = kLayoutGroups65, group = 8 + 4 * g;
    } else if (flags & 0x400) {
        layout = kLayoutGroups175, group = 21 + g;
    } else {
        out.frame = 3;
    }
    SetIndex(out, LayoutBase(layout, converted), group, direction);
}

// Returns a pointer into a static table: 25 entries with no terminator, not to be freed.
const uint8_t* GetLayerOrder(int32_t direction, bool alternate)
{
    int32_t row = kOrderRow[direction & 7];
    return alternate ? kAlternateOrder[row] : kStandardOrder[row];
}

bool UsesAlternateLayerOrder(const Mobile* mobile)
{
    int32_t cloak = LayerAnimId(mobile, 13);
    // The server's feature bit that allows these cloaks is the one that switches spellbooks to
    // their content lists (or an edit server): the same condition.
    return cloak >= 921 && cloak <= 925 && GetSpellbookArrayMode();
}

bool RemapEquipAnimForBody(int32_t body, int32_t* animId)
{
    // The id is rewritten in place, so callers must load frames after this call, not before.
    if ((body != 401 && body != 745) || animId == nullptr)
        return false;
    for (const IdPair& pair : kEquipRemap)
        if (pair.from == *animId) {
            *animId = pair.to;
            return true;
        }
    return false;
}

bool IsHairOrBeardGraphic(int32_t graphic)
{
    int32_t layer = GetItemTiledata(graphic).layer;
    return layer == 11 || layer == 16;
}

const SpecialMount* FindSpecialMount(int32_t graphic)
{
    for (const SpecialMount& row : kSpecialMounts)
        if (row.graphic == graphic)
            return &row;
    return nullptr;
}

void GetMountRect(int32_t graphic, int32_t x, int32_t y, int32_t* right, int32_t* left, int32_t* top, int32_t* bottom)
{
    const SpecialMount* row = FindSpecialMount(graphic);
    if (row == nullptr)
        row = &kSpecialMounts[0];
    // Graphic 16059 is 120 by 200, so centred at (300, 300) it spans 240..360 across and 200..400
    // down.
    int32_t l = x - row->width / 2, t = y - row->height / 2;
    *left = l;
    *top = t;
    *right = l + row->width;
    *bottom = t + row->height;
}

int32_t TranslatedMountGraphic(int32_t mountBody)
{
    for (const IdPair& pair : kTranslatedMounts)
        if (pair.from == mountBody)
            return pair.to;
    // The common answer for a remapped mount body that has no pair of its own.
    return 16031;
}

int32_t MountAnimId(int32_t mountGraphic)
{
    int32_t body = MountItemToBody(mountGraphic);
    bool remapped = false;
    // The remapped id is dropped; only whether an entry exists matters. Body 204 with an entry
    // uses graphic 16034, and without one the worn graphic is kept.
    RemapThrough(kDefBody, body, &remapped);
    int32_t graphic = remapped ? TranslatedMountGraphic(body) : mountGraphic;
    return GetItemTiledata(graphic).animId;
}
