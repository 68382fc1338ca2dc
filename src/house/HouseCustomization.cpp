#include "house/HouseCustomization.h"

#include "core/Placeholder.h"

bool IsHouseCustomizationOpen()
{
    VELMORA_PLACEHOLDER("house designer");
    return false;
}
void CancelHousePlacement() { VELMORA_PLACEHOLDER("house designer"); }

void HideHouseAbovePlayer() { VELMORA_PLACEHOLDER("house designer"); }
void RefreshHouseGump() { VELMORA_PLACEHOLDER("house designer"); }
void HouseDesigner::OnWorldPress() { VELMORA_PLACEHOLDER("house designer"); }
void HouseDesigner::HitTest() { VELMORA_PLACEHOLDER("house designer"); }
