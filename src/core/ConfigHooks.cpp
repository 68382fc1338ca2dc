/*
 * Most functions here ignore their arguments or answer false. Two values are kept: whether the
 * account password is remembered, and the war flag, which is read from the player object while
 * that is valid and from a file-level copy otherwise. ApplyPlayerWarFlag writes the copy each time
 * and the player when there is one, so GetPlayerWarFlag has an answer either way.
 */
#include "core/ConfigHooks.h"

#include "core/Memory.h"
#include "world/CellGridHooks.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool g_accountPasswordRemembered = false;
bool g_playerWar = false;
} // namespace


bool IsAccountPasswordRemembered() { return g_accountPasswordRemembered; }
void SetAccountPasswordRemembered(bool remembered) { g_accountPasswordRemembered = remembered; }

void SyncScreenMode(bool) {}
bool IsDisplayFullScreen() { return false; }
void RefreshGameAreaEdges() {}
void UpdatePlayerView() {}
void ResetPixelFormat555() {}


void SetItemPropsMode(int32_t, int32_t) {}
void SetColorOutOfRange(int32_t) {}

void TransparencyCircle::SetRadius(int32_t) {}
void TransparencyCircle::SetCenter(int32_t, int32_t) {}
void MultiCache::TrimToLimit() {}

void SetPopupHelpShown(bool) {}
void SetPopupHelpFirstUse(bool) {}
void SetPopupHelpSticky(bool) {}
void SetPopupHelpPersistent(bool) {}
void SetPopupHelpDelay(int32_t) {}
void SetPopupHelpFont(int32_t) {}
void SetPopupHelpColor(int32_t) {}
void SetToolTipFont(int32_t) {}

void TranslationClientEnable() {}
void TranslationClientSetAutomatic(bool) {}
void TranslationClientSetText(int32_t, const std::string&) {}
void TranslationClientSetAddress(uint32_t, uint16_t) {}

bool IsPlayerDeadBody() { return IsValidObject(ThePlayer) && ThePlayer->IsDeadBody(); }
// Without a valid player the last applied flag answers, or false if none was applied.
bool GetPlayerWarFlag() { return IsValidObject(ThePlayer) ? ThePlayer->m_war != 0 : g_playerWar; }
void ApplyPlayerWarFlag(bool war)
{
    // Stored ahead of the player check, so that the value is kept even when there is no player to
    // carry it.
    g_playerWar = war;
    if (!IsValidObject(ThePlayer))
        return;
    // Taken out of its cell and placed again, so that it sorts and redraws with its new stance.
    bool placed = ThePlayer->m_placed != 0;
    // The state read beforehand steers both calls: a player that was in no cell only has its flag
    // changed and is not linked into the grid here.
    if (placed)
        CellGridUnlink(ThePlayer);
    ThePlayer->m_war = war ? 1 : 0;
    if (placed)
        CellGridLink(ThePlayer);
}
void ClearWorldViewHighlight() {}
void RefreshPlayerWarDisplays(bool) {}

bool IsMultiPlacementPending() { return false; }
bool MultiPreview::Cancel() { return false; }
void MultiPreview::RemovePieces() {}
void SetSpeechLabel(uint16_t, uint16_t) {}
