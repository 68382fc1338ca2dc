#include "gumps/interaction/InteractionGumps.h"

#include "gumps/interaction/OptionsGump.h"
#include "gumps/interaction/ShopGump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "ui/WindowServices.h"
#include "world/View.h"
#include "world/WorldObject.h"
#include "graphics/GumpArt.h"
#include "core/Memory.h"
#include "gumps/interaction/TextGumps.h"
#include "world/Items.h"
#include "ui/GumpManager.h"
#include "platform/Platform.h"

#include <string>

// System texts live in SystemMessages.cpp, the journal in Journal.cpp and the speech label in
// SpeechLabel.cpp.


Gump* OpenJournalWindow(const GumpOpenRequest&)
{
    // One journal window: opening it again brings the open one forward.
    if (Gump* open = FindTopGumpOfKind(GumpKind::Text)) {
        if (open->m_minimised != 0)
            open->Restore();
        ClampGumpToScreen(open);
        open->BringToFront(0);
        return open;
    }
    // The journal opens at the top left corner, unlike the windows placed at the right edge.
    auto* window = new TextGump(0, 0);
    AttachGump(window, nullptr);
    return window;
}

Gump* OpenShopWindow(const GumpOpenRequest& request)
{
    if (request.owner == nullptr || !request.owner->IsMobile())
        return nullptr;
    if (ShopGump* open = FindShopOf(request.owner)) {
        open->BringToFront(0);
        return open;
    }
    auto* shop = new ShopGump(150, 5, request.owner);
    AttachGump(shop, nullptr);
    shop->BringToFront(0);
    return shop;
}

Gump* OpenOptionsWindow(const GumpOpenRequest&)
{
    if (Gump* open = FindTopGumpOfKind(GumpKind::Options)) {
        open->BringToFront(0);
        return open;
    }
    if (GetGumpSize(5000, nullptr, nullptr) == 0 || GetGumpSize(5001, nullptr, nullptr) == 0) {
        platform::GetBackend().ShowMessageBox("Missing ClientCfg GUMP art!", "Error",
                                              platform::MessageBoxIcon::Error);
        return nullptr;
    }
    return CreateOptionsGump();
}


void SyncScreenMode(bool fullScreen)
{
    DisplayModes& display = GetDisplayModes();
    if (fullScreen == display.IsFullScreen())
        return;
    display.ToggleScreenMode();
    InvalidateWholeView();
}

namespace {
std::string g_barkNamePrefix;
} // namespace

void SetBarkNamePrefix(const char* prefix) { g_barkNamePrefix = prefix != nullptr ? prefix : ""; }

