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
