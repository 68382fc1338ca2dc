// The house customization gump as the window procedure sees it.
#pragma once

// True while the house customization gump is open.
bool IsHouseCustomizationOpen();
// Drops the gump's current piece selection.
void CancelHousePlacement();
