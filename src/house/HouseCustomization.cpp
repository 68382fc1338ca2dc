// Until the house designer lands its gump is never open.
#include "house/HouseCustomization.h"

bool IsHouseCustomizationOpen() { return false; }
void CancelHousePlacement() {}
