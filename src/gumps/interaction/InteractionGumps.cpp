#include "gumps/interaction/InteractionGumps.h"

#include "core/Placeholder.h"

void ShowSystemMessage(int32_t, int32_t, const char*) { VELMORA_PLACEHOLDER("system messages"); }
void ShowBarkText(const char*, int32_t, int32_t) { VELMORA_PLACEHOLDER("overhead speech text"); }
void JournalInit() { VELMORA_PLACEHOLDER("journal"); }
void JournalShutdown() { VELMORA_PLACEHOLDER("journal"); }
void CloseJournalSaveFile() { VELMORA_PLACEHOLDER("journal"); }

Gump* FindOptionsGumpCapturing(Gump*)
{
    VELMORA_PLACEHOLDER("options gump");
    return nullptr;
}
void StoreCapturedKey(Gump*, uint32_t, uint32_t) { VELMORA_PLACEHOLDER("options gump"); }

void SyncScreenMode(bool) { VELMORA_PLACEHOLDER("game-area edge gumps"); }
void RefreshGameAreaEdges() { VELMORA_PLACEHOLDER("game-area edge gumps"); }
void SetSpeechLabel(uint16_t, uint16_t) { VELMORA_PLACEHOLDER("speech line label"); }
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
