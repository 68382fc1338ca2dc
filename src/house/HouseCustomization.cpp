#include "house/HouseCustomization.h"

#include "core/Placeholder.h"

bool IsHouseCustomizationOpen()
{
    VELMORA_PLACEHOLDER("house designer");
    return false;
}
void CancelHousePlacement() { VELMORA_PLACEHOLDER("house designer"); }
