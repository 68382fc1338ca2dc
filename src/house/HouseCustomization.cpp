#include "house/HouseCustomization.h"

#include "core/Placeholder.h"
#include "ui/WindowServices.h"

bool IsHouseCustomizationOpen()
{
    VELMORA_PLACEHOLDER("house designer");
    return false;
}
void CancelHousePlacement() { VELMORA_PLACEHOLDER("house designer"); }

bool IsPlayerInDesignHouse()
{
    VELMORA_PLACEHOLDER("house designer");
    return false;
}

bool IsLowRoofTile(int32_t graphic)
{
    switch (graphic) {
    case 1436: case 1454: case 1466: case 1481: case 1527: case 9953: case 9983: case 10425: case 10447:
        return true;
    default:
        return false;
    }
}

bool HouseDesigner::HidesObject(const WorldObject*)
{
    VELMORA_PLACEHOLDER("house designer");
    return false;
}

int32_t HouseDesigner::GetDesignHue(const WorldObject*)
{
    VELMORA_PLACEHOLDER("house designer");
    return -1;
}

void HideHouseAbovePlayer() { VELMORA_PLACEHOLDER("house designer"); }
void RefreshHouseGump() { VELMORA_PLACEHOLDER("house designer"); }
void HouseDesigner::OnWorldPress() { VELMORA_PLACEHOLDER("house designer"); }
void HouseDesigner::HitTest() { VELMORA_PLACEHOLDER("house designer"); }

namespace {
class DesignerHooks final : public HouseDesignerHooks {
public:
    void OnWorldPress() override { HouseDesigner::OnWorldPress(); }
    void OnWorldHover() override { HouseDesigner::HitTest(); }
};
DesignerHooks g_hooks;
} // namespace

void RegisterHouseDesigner() { SetHouseDesignerHooks(&g_hooks); }
