#include "house/HouseCustomization.h"

#include "core/Placeholder.h"
#include "gumps/character/CharacterGumps.h"
#include "house/HouseDesigner.h"
#include "house/DesignCommands.h"
#include "ui/Targeting.h"
#include "ui/WindowServices.h"
#include "world/View.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <vector>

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

void SendDesignCommand(uint16_t command, std::initializer_list<int32_t> arguments)
{
    if (ThePlayer == nullptr)
        return;
    std::vector<EncodedArgument> items;
    for (int32_t value : arguments) {
        EncodedArgument item;
        item.kind = 0;
        item.value = static_cast<uint32_t>(value);
        items.push_back(item);
    }
    SendEncodedCommand(ThePlayer->Serial(), command, items);
}

namespace {

// A press on the world while the designer's target waits in a placing tool answers it at once:
// those tools place at the tile under the cursor, whatever object is there.
void OnDesignerWorldPress()
{
    const int32_t tool = TheHouseDesigner().Tool();
    if (IsTargetCursorUp() && GetTargetCallback() == DesignTargetCallback() && (tool == 0 || tool == 2 || tool == 4))
        GetTargetCallback()(nullptr);
}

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
