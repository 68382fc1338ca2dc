#include "house/HouseCustomization.h"

#include "core/Placeholder.h"
#include "gumps/character/CharacterGumps.h"
#include "house/HouseDesigner.h"
#include "ui/WindowServices.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

bool IsHouseCustomizationOpen() { return TheHouseDesigner().ToolbarOpen(); }

void CancelHousePlacement() { VELMORA_PLACEHOLDER("house customization toolbar"); }

void HideHouseAbovePlayer() { TheHouseDesigner().HideHouseAbovePlayer(); }

void RefreshHouseGump() { VELMORA_PLACEHOLDER("house customization toolbar"); }

// The toolbar's constructor and destructor as the model relies on them.
void OpenHouseToolbar(HouseDesigner& designer)
{
    VELMORA_PLACEHOLDER("house customization toolbar");
    designer.m_toolbarOpen = true;
    designer.SetDesignTool(6);
    designer.SetSelectedPiece(-1);
    designer.ResetFloorViews();
}

void CloseHouseToolbar(HouseDesigner& designer, bool leaveDesignMode)
{
    VELMORA_PLACEHOLDER("house customization toolbar");
    designer.m_toolbarOpen = false;
    if (!leaveDesignMode)
        return;
    designer.SetDesignTool(-1);
    designer.CloseHouseDesign();
}

void RebuildPlacementGrid(HouseDesigner&) { VELMORA_PLACEHOLDER("placement grid and legality checks"); }
void DeletePlacementGrid() { VELMORA_PLACEHOLDER("placement grid and legality checks"); }
bool PlacementGridExists()
{
    VELMORA_PLACEHOLDER("placement grid and legality checks");
    return false;
}
bool IsComponentLegal(const StaticObject&)
{
    VELMORA_PLACEHOLDER("placement grid and legality checks");
    return true;
}
bool CanPlaceAt(int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("placement grid and legality checks");
    return true;
}
void RefreshToolPreview() { VELMORA_PLACEHOLDER("design commands and tool actions"); }

void SendDesignCommand(uint16_t command)
{
    if (ThePlayer != nullptr)
        SendEncodedCommand(ThePlayer->Serial(), command, {});
}

namespace {

void OnDesignerWorldPress() { VELMORA_PLACEHOLDER("design commands and tool actions"); }

class DesignerHooks final : public HouseDesignerHooks {
public:
    void OnWorldPress() override { OnDesignerWorldPress(); }
    void OnWorldHover() override { TheHouseDesigner().HitTest(false); }
};
DesignerHooks g_hooks;

} // namespace

void RegisterHouseDesigner()
{
    SetHouseDesignerHooks(&g_hooks);
    TheHouseDesigner();
}
