#include "ui/GumpManager.h"

#include "core/Placeholder.h"

#include "graphics/BackBuffer.h"
#include "graphics/Screen.h"
#include "world/View.h"

#include <algorithm>

void InitGumpManager() { VELMORA_PLACEHOLDER("gump base and gump tree"); }
void ShutdownGumpManager() { VELMORA_PLACEHOLDER("gump base and gump tree"); }
void ResetGdiDC()
{
    DestroyBackBuffer();
    CreateBackBuffer();
    // Keep the game area inside the (possibly new) image: no negative corner, and an area that
    // would pass the right or bottom edge is moved back to touch it.
    int32_t x = std::max(GameAreaPositionX, 0);
    int32_t y = std::max(GameAreaPositionY, 0);
    x = std::max(0, std::min(x, BackBuffer.width - GetGameAreaWidth()));
    y = std::max(0, std::min(y, BackBuffer.height - GetGameAreaHeight()));
    if (x != GameAreaPositionX || y != GameAreaPositionY) {
        GameAreaPositionX = x;
        GameAreaPositionY = y;
        InvalidateWholeView();
    }
}

void PresentScreenRect(const ScreenRect&, int32_t)
{
    PresentBackBuffer();
}
void UpdateGumps() { VELMORA_PLACEHOLDER("gump base and gump tree"); }
void UpdateMouseHover() { VELMORA_PLACEHOLDER("gump base and gump tree"); }
