#include "gumps/interaction/InteractionGumps.h"

#include "core/Placeholder.h"
#include "gumps/interaction/OptionsGump.h"
#include "gumps/interaction/ShopGump.h"
#include "ui/GumpManager.h"
#include "ui/GumpRegistry.h"
#include "world/WorldObject.h"
#include "graphics/GumpArt.h"
#include "platform/Platform.h"

// System texts live in SystemMessages.cpp, the journal in Journal.cpp and the speech label in
// SpeechLabel.cpp.


Gump* OpenJournalWindow(const GumpOpenRequest&)
{
    VELMORA_PLACEHOLDER("journal window");
    return nullptr;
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

Gump* FindOptionsGumpCapturing(Gump*)
{
    VELMORA_PLACEHOLDER("options macro page");
    return nullptr;
}
void StoreCapturedKey(Gump*, uint32_t, uint32_t) { VELMORA_PLACEHOLDER("options macro page"); }

void SyncScreenMode(bool) { VELMORA_PLACEHOLDER("screen mode switch"); }

void SetBarkNamePrefix(const char*) { VELMORA_PLACEHOLDER("bark name prefix"); }
void OpenCourseGump(MapItem*, int32_t, const int32_t[6]) { VELMORA_PLACEHOLDER("course map"); }
