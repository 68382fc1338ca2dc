#include "gumps/interaction/InteractionGumps.h"

#include "core/Placeholder.h"

// System texts live in SystemMessages.cpp, the journal in Journal.cpp and the speech label in
// SpeechLabel.cpp.


Gump* FindOptionsGumpCapturing(Gump*)
{
    VELMORA_PLACEHOLDER("options gump");
    return nullptr;
}
void StoreCapturedKey(Gump*, uint32_t, uint32_t) { VELMORA_PLACEHOLDER("options gump"); }

void SyncScreenMode(bool) { VELMORA_PLACEHOLDER("game-area edge gumps"); }
void RefreshGameAreaEdges() { VELMORA_PLACEHOLDER("game-area edge gumps"); }
void RequestPopupMenu(uint32_t) { VELMORA_PLACEHOLDER("popup menus"); }
bool IsPopupMenuOpen()
{
    VELMORA_PLACEHOLDER("popup menus");
    return false;
}
bool PopupMenuHitTest(int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("popup menus");
    return false;
}
void ClosePopupMenu() { VELMORA_PLACEHOLDER("popup menus"); }

void SetBarkNamePrefix(const char*) { VELMORA_PLACEHOLDER("bark name prefix"); }
void OpenCourseGump(MapItem*, int32_t, const int32_t[6]) { VELMORA_PLACEHOLDER("course map"); }
