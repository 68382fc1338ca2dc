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

Gump* CreateBarkGump(WorldObject*, const char*, int32_t, int32_t, int32_t, int32_t)
{
    VELMORA_PLACEHOLDER("overhead speech text");
    return nullptr;
}
Gump* OlderOverheadText(Gump*)
{
    VELMORA_PLACEHOLDER("overhead speech text");
    return nullptr;
}
bool IsOverheadTextKept(Gump*)
{
    VELMORA_PLACEHOLDER("overhead speech text");
    return false;
}
void TrimBarkStack(Gump*) { VELMORA_PLACEHOLDER("overhead speech text"); }
bool ReadOverheadText(Gump*, OverheadTextRecord*)
{
    VELMORA_PLACEHOLDER("overhead speech text");
    return false;
}
void ShowKeptOverheadText(WorldObject*, const OverheadTextRecord&) { VELMORA_PLACEHOLDER("overhead speech text"); }
