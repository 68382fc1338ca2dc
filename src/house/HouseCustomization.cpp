#include "house/HouseCustomization.h"

#include "gumps/character/CharacterGumps.h"
#include "house/HouseDesigner.h"
#include "house/DesignCommands.h"
#include "house/HouseToolbar.h"
#include "ui/GumpManager.h"
#include "ui/Targeting.h"
#include "ui/WindowServices.h"
#include "world/View.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <vector>

bool IsHouseCustomizationOpen() { return TheHouseDesigner().ToolbarOpen(); }

void CancelHousePlacement()
{
    if (HouseCustomizationGump* toolbar = TheHouseToolbar())
        toolbar->Cancel();
}

void HideHouseAbovePlayer() { TheHouseDesigner().HideHouseAbovePlayer(); }

void RefreshHouseGump()
{
    if (HouseCustomizationGump* toolbar = TheHouseToolbar())
        toolbar->Refresh();
}

void SelectHouseTool(int32_t graphic, int32_t type, int32_t category, int32_t rowId, bool variant)
{
    if (HouseCustomizationGump* toolbar = TheHouseToolbar())
        toolbar->SelectTool(graphic, type, category, rowId, variant);
    else
        TheHouseDesigner().SetSelectedPiece(graphic);
}

// The toolbar's constructor and destructor as the model relies on them.
void OpenHouseToolbar(HouseDesigner& designer)
{
    designer.m_toolbarOpen = true;
    // The house the player stands in is the one designed, whatever serial the start named.
    if (ThePlayer != nullptr)
        if (Item* house = designer.FindHouseAt(ThePlayer->m_x, ThePlayer->m_y))
            designer.m_houseSerial = house->Serial();
    // At (50, 50) the 640-pixel toolbar reaches past a 640-pixel screen and its floor buttons
    // at the right edge lie off it: it is moved back onto the screen.
    ClampGumpToScreen(new HouseCustomizationGump(50, 50));
}

void CloseHouseToolbar(HouseDesigner& designer, bool leaveDesignMode)
{
    designer.m_toolbarOpen = false;
    if (HouseCustomizationGump* toolbar = TheHouseToolbar()) {
        ForgetHouseToolbar();
        delete toolbar;
    }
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
