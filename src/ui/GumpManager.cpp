// Until the gump framework lands there are no gumps: the screen services only keep the back
// buffer and its presentation working.
#include "ui/GumpManager.h"

int32_t GameAreaPositionX = 0;
int32_t GameAreaPositionY = 0;

void InitGumpManager() {}
void ShutdownGumpManager() {}
void ResetGdiDC() {}
void PresentScreenRect(const ScreenRect&, int32_t) {}
void UpdateGumps() {}
void UpdateMouseHover() {}
