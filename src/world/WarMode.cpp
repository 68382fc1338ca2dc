/*
 * Sends the player's wish for war or peace and, separately, applies the state the server answers
 * with. A request leaves the player's flag alone and only notes itself as pending; the answer sets
 * the flag and then goes to each registered observer. The fighting style kept here travels with
 * every request.
 */
#include "world/WarMode.h"

#include "net/GameConnection.h"
#include "net/PacketBuilders.h"
#include "world/Mobile.h"
#include "world/View.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::array<int32_t, 3> kStartFightingStyle = {4, 0, 0};

std::array<int32_t, 3> g_fightingStyle = kStartFightingStyle;
int32_t g_pendingRequest = -1;

// The list is built on first use, so registration works even before this file's own globals are
// initialised.
std::vector<WarModeObserver*>& Observers()
{
    static std::vector<WarModeObserver*> observers;
    return observers;
}

} // namespace

void ToggleWarMode(int32_t mode)
{
    if (IsPlayerDeadBody()) {
        SendPacket(BuildDeathReply(0));
    }
    // The opposite is taken from the player's flag, not from the pending request: two -1 calls
    // before an answer both ask for the same state.
    if (mode == -1)
        mode = GetPlayerWarFlag() ? 0 : 1;
    mode = mode != 0 ? 1 : 0; // the server knows only peace and war
    g_pendingRequest = mode;
    SendPacket(BuildWarModeRequest(static_cast<uint8_t>(mode), static_cast<uint8_t>(g_fightingStyle[0]),
                                   static_cast<uint8_t>(g_fightingStyle[1]), static_cast<uint8_t>(g_fightingStyle[2])));
    ClearTrackedList();
    ClearWorldViewHighlight();
}

void SetPlayerWarMode(int32_t state)
{
    // An answer that differs from the request is still applied, but the request stays pending.
    if (state == g_pendingRequest)
        g_pendingRequest = -1;
    bool war = state != 0;
    ApplyPlayerWarFlag(war);
    // Iterates over a copy, so an observer may add or remove registrations inside its callback.
    const std::vector<WarModeObserver*> observers = Observers();
    for (WarModeObserver* observer : observers)
        observer->OnPlayerWarModeChanged(war);
}

int32_t GetPendingWarRequest() { return g_pendingRequest; }
const std::array<int32_t, 3>& GetFightingStyleValues() { return g_fightingStyle; }
void SetFightingStyleValues(const std::array<int32_t, 3>& values) { g_fightingStyle = values; }

void ResetWarModeState()
{
    g_fightingStyle = kStartFightingStyle;
    g_pendingRequest = -1;
}

void AddWarModeObserver(WarModeObserver* observer)
{
    std::vector<WarModeObserver*>& observers = Observers();
    if (observer != nullptr && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void RemoveWarModeObserver(WarModeObserver* observer)
{
    std::vector<WarModeObserver*>& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}
