/*
 * Turns clicks in the world into edits of a house design. Each tool arms the target cursor with
 * one shared callback; when the click arrives, OnDesignTarget goes by the current tool and places
 * the selected piece or stair block, erases the clicked piece, or looks it up in the catalogues.
 * An edit that passes its checks is sent to the server first and then applied to the local house,
 * with positions given relative to the house's own x, y and z. The tool, floor, selected piece and
 * base height are read from the shared HouseDesigner at the time of the click.
 */
#include "house/DesignCommands.h"

#include "graphics/ScreenRect.h"
#include "gumps/interaction/InteractionGumps.h"
#include "house/HouseCustomization.h"
#include "house/HouseDesigner.h"
#include "ui/Cursor.h"
#include "world/HouseDesignState.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/Multis.h"
#include "world/Picking.h"
#include "world/Tiledata.h"
#include "world/View.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kTileRoof = 0x10000000;
constexpr int32_t kRefusalHue = 946, kRefusalFont = 1;

bool g_pendingTarget = false;

void OnDesignTargetThunk(const CommandTarget* target)
{
    // The cast is valid only after IsStaticBased. A missing target or another kind of object is
    // passed on as null, which the placing tools accept because they look up the tile under the
    // cursor themselves.
    OnDesignTarget(target != nullptr && target->object != nullptr && target->object->IsStaticBased()
                       ? static_cast<StaticObject*>(target->object)
                       : nullptr);
}

// The design tools' common arming of the target cursor.
void ArmTargetCursor()
{
    ClearTargetCursor();
    g_pendingTarget = false;
    TheHouseDesigner().ClearHighlights();
    SetTargetCursor();
    SetTargetCallback(OnDesignTargetThunk);
}

// The roof height a roof piece goes at: 3 lower for the low roofs.
int32_t RoofHeightFor(int32_t graphic)
{
    return TheHouseDesigner().RoofHeight() - (IsLowRoofTile(graphic) ? 3 : 0);
}

// The land tile under the cursor, on the floor the player designs.
bool TileUnderCursor(int32_t& x, int32_t& y)
{
    int32_t cx = 0, cy = 0;
    GetCursorPoint(cx, cy);
    // The pick takes coordinates relative to the game area, and y is also shifted by the design
    // view offset so that the hit matches the floor being designed.
    WorldObject* land = PickLandTileAt(cx - GameAreaPositionX,
                                       cy - GameAreaPositionY + TheHouseDesigner().GetDesignViewOffset());
    if (land == nullptr)
        return false;
    x = land->m_x;
    y = land->m_y;
    return true;
}

} // namespace

TargetCallback DesignTargetCallback() { return OnDesignTargetThunk; }

void RefreshToolPreview()
{
    HouseDesigner& d = TheHouseDesigner();
    const int32_t tool = d.Tool();
    if (d.SelectedPiece() < 0 || (tool != 0 && tool != 2 && tool != 4))
        return;
    ArmTargetCursor();
    const int32_t z = d.RoofMode() ? RoofHeightFor(d.SelectedPiece()) : 0;
    // The single piece sits at offset 0, 0 and only its z varies. With a roof height of 20, a
    // normal roof piece previews at 20 and a low one at 17; outside roof mode it is 0.
    const int32_t piece[5] = {d.SelectedPiece(), 0, 0, 0, z};
    MultiPreview::LoadObjectList(1, piece, 0, 0, 0);
}

void SelectDesignFloor(int32_t floor)
{
    if (floor < 1 || floor > 4)
        return;
    HouseDesigner& d = TheHouseDesigner();
    SendDesignCommand(DesignCommand::SelectFloor, {floor});
    d.ResetFloorViews();
    d.ApplyFloorView(1, 0, true);
}

void BeginEraseTargeting()
{
    if (TheHouseDesigner().Tool() == 1)
        ArmTargetCursor();
}

void BeginPickTargeting()
{
    if (TheHouseDesigner().Tool() == 5)
        ArmTargetCursor();
}

void BeginStairBlockTargeting()
{
    HouseDesigner& d = TheHouseDesigner();
    if (d.Tool() != 3 || d.SelectedPiece() < 0)
        return;
    ArmTargetCursor();
    // For this tool the selected piece is the id of a whole multi, not a single graphic, so the
    // preview is loaded as a multi.
    MultiPreview::LoadMulti(d.SelectedPiece(), 0, 0, 0);
}

void ClearDesignPreview()
{
    ClearTargetCursor();
    g_pendingTarget = false;
    TheHouseDesigner().ClearHighlights();
}

void OnDesignTarget(StaticObject* clicked)
{
    HouseDesigner& d = TheHouseDesigner();
    if (d.HouseSerial() == 0)
        return;
    Item* house = d.House();
    if (house == nullptr)
        return;
    int32_t x = 0, y = 0;
    switch (d.Tool()) {
    case 0:
    case 2:
    case 4:
        // Arming comes before the placement, so the tool stays ready for the next click even when
        // no land tile is hit or the placement is refused.
        RefreshToolPreview();
        if (TileUnderCursor(x, y))
            PlaceSelectedPieceAt(house, x, y);
        break;
    case 1:
        EraseComponent(house, clicked);
        break;
    case 3:
        BeginStairBlockTargeting();
        if (TileUnderCursor(x, y))
            PlaceStairBlockAt(house, x, y);
        break;
    case 5: {
        // The pick tool finds the piece in the catalogues; the toolbar opens its page.
        CatalogType type{};
        int32_t category = 0, row = 0;
        bool variant = false;
        if (clicked != nullptr &&
            d.Catalogs().FindPieceInCatalogues(clicked->m_graphic, &type, &category, &row, &variant))
            SelectHouseTool(clicked->m_graphic, static_cast<int32_t>(type), category, row, variant);
        break;
    }
    default:
        break;
    }
}

// Places one piece at a world tile. Every check comes before the send, so a refused click changes
// neither the server's design nor the local one.
void PlaceSelectedPieceAt(Item* house, int32_t tileX, int32_t tileY)
{
    HouseDesigner& d = TheHouseDesigner();
    const int32_t graphic = d.SelectedPiece();
    if (house == nullptr || graphic < 0)
        return;
    if (!d.CanPlaceAt(tileX, tileY)) {
        d.HitTest(true);
        return;
    }
    const int32_t dx = tileX - house->m_x, dy = tileY - house->m_y;
    // Tool 4 works from the base height, with an unset base counting as 0; the other tools use the
    // base of the current floor. With a floor base of 27 and the house at z 7, dz is 20.
    const int32_t height = d.Tool() == 4 ? (d.BaseZ() == HouseDesigner::kUnsetBase ? 0 : d.BaseZ())
                                         : d.FloorBase(d.GetDesignFloor());
    const int32_t dz = height - house->m_z;
    if (house->m_multiComponents == nullptr)
        return;
    // The same graphic already standing at this spot and height is not sent again. Roof pieces
    // skip this test, because their own height is sent with the command and is not dz.
    if (!d.RoofMode() && house->m_multiComponents->Find(PackXY(dx, dy), dz, graphic) != nullptr)
        return;
    if (d.RoofMode())
        SendDesignCommand(DesignCommand::PlaceRoof, {graphic, dx, dy, RoofHeightFor(graphic)});
    else
        SendDesignCommand(DesignCommand::Place, {graphic, dx, dy});
    d.ReplaceDesignComponent(house, dx, dy, dz, graphic, 0, 20);
    d.PlaceHouseAgain(house);
}

void PlaceStairBlockAt(Item* house, int32_t tileX, int32_t tileY)
{
    HouseDesigner& d = TheHouseDesigner();
    if (house == nullptr || d.SelectedPiece() < 0)
        return;
    if (!d.CanPlaceAt(tileX, tileY)) {
        d.HitTest(true);
        return;
    }
    const int32_t dx = tileX - house->m_x, dy = tileY - house->m_y;
    const int32_t dz = d.FloorBase(d.GetDesignFloor()) - house->m_z;
    SendDesignCommand(DesignCommand::StairBlock, {d.SelectedPiece(), dx, dy});
    d.ApplyStairBlock(d.SelectedPiece(), dx, dy, dz);
}

// Erases the clicked piece if it lies within the current floor's height range and belongs to this
// house. The values needed later are copied out first, because the removal destroys the clicked
// object.
void EraseComponent(Item* house, StaticObject* clicked)
{
    HouseDesigner& d = TheHouseDesigner();
    if (house == nullptr || clicked == nullptr || !clicked->IsStaticBased())
        return;
    if (d.Tool() == 1)
        BeginEraseTargeting();
    const int32_t floor = d.GetDesignFloor();
    int32_t low = 0, high = 0;
    d.GetFloorZRange(low, high, floor);
    // On the ground floor a known base replaces the general range: a base of 7 gives 7 to 33.
    if (floor <= 1 && d.BaseZ() != HouseDesigner::kUnsetBase) {
        low = d.BaseZ();
        high = d.BaseZ() + 26;
    }
    const int32_t graphic = clicked->m_graphic;
    const bool roof = (GetItemTiledata(graphic).flags & kTileRoof) != 0;
    // Roof pieces may sit below the floor's range, so both limits drop for them. With a range of 7
    // to 33, a normal roof is accepted from 4 to 30 and a low one from 1 to 27.
    const int32_t lower = roof ? (IsLowRoofTile(graphic) ? 6 : 3) : 0;
    if (clicked->m_z < low - lower || clicked->m_z > high - lower)
        return;
    if (house->m_multiComponents == nullptr)
        return;
    bool found = false;
    // Compares object identity, not graphic or position, so an equal-looking static that is not
    // part of this house cannot be erased.
    for (MultiComponentNode* node = house->m_multiComponents->first; node && !found; node = node->next)
        found = node->object == clicked;
    // The default floor tile itself cannot be erased; it is what fills the hole left by other
    // ground floor tiles below.
    if (!found || graphic == HouseDesigner::kDefaultFloorTile)
        return;
    const int32_t dx = clicked->m_x - house->m_x, dy = clicked->m_y - house->m_y, dz = clicked->m_z - house->m_z;
    SendDesignCommand(roof ? DesignCommand::EraseRoof : DesignCommand::Erase, {graphic, dx, dy, dz});
    const uint16_t hue = clicked->m_hue;
    const bool flat = GetItemTiledata(graphic).height < 2;
    const DesignRecord record{static_cast<uint16_t>(graphic), hue, static_cast<int16_t>(dx), static_cast<int16_t>(dy),
                              static_cast<int16_t>(dz)};
    // Taken before the removal, while the clicked piece still counts towards the bounds. Without
    // bounds the value is INT32_MIN, so no row matches as the front row.
    const int32_t frontRowY = [&] {
        HouseBounds b;
        return d.GetHouseBounds(b) ? b.maxY : INT32_MIN;
    }();
    const int32_t worldY = house->m_y + dy;
    d.RemoveDesignComponent(house->Serial(), record); // the clicked object is gone after this
    // A stair piece takes its whole run with it, except in the front row of the ground floor,
    // where only the clicked piece goes.
    if (d.Catalogs().IsStairGraphic(graphic) && (floor > 1 || worldY != frontRowY))
        d.RemoveStairRun(record);
    // Erasing a flat, non-roof piece on floor 1 puts the default floor tile in its place at the
    // same offsets, so the ground floor keeps no gap there.
    if (floor == 1 && flat && !roof)
        d.AddDesignComponent(house->Serial(), {static_cast<uint16_t>(HouseDesigner::kDefaultFloorTile), 0,
                                               static_cast<int16_t>(dx), static_cast<int16_t>(dy),
                                               static_cast<int16_t>(dz)});
}

void SendDesignButtonCommand(uint16_t command)
{
    // Commit must pass the legality check, so it is kept off the plain send path that the other
    // buttons take.
    if (command == DesignCommand::Commit) {
        CommitDesign();
        return;
    }
    SendDesignCommand(command);
}

bool CommitDesign()
{
    const PlacementGrid* grid = TheHouseDesigner().Grid();
    // Without a grid the check cannot run: nothing unchecked is committed.
    if (grid == nullptr || !grid->IsHouseLegal()) {
        ShowSystemMessage(kRefusalHue, kRefusalFont, "House not legal, not committing!");
        return false;
    }
    SendDesignCommand(DesignCommand::Commit);
    return true;
}
