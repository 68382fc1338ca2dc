/*
 * Stores what the server and the login flow decide about the session, and answers questions
 * derived from it, such as the number of character slots or the usable animation sets. The feature
 * mask and the flag word are separate values, and some answers need both. The party table lives
 * here too but is reset on its own.
 */
#include "core/Session.h"

#include "core/MulFiles.h"
#include "core/Options.h"

#include <atomic>

namespace {

// Read by the music thread as well as the main thread.
std::atomic<uint32_t> g_featureMask{1};
uint32_t g_featureFlags = 0;
bool g_loginConfirmed = false;
// A plain bool could not tell "not decided yet" from "no".
enum class Remembered { Unknown, Yes, No };
Remembered g_remembered = Remembered::Unknown;

} // namespace

bool HasFeature(uint32_t mask)
{
    return (g_featureMask.load(std::memory_order_relaxed) & mask) != 0;
}

void SetEnabledFeatures(uint16_t field)
{
    // Both forms replace the whole mask, including the start-up bit: 0x8018 gives 0x18, and 0x0003
    // gives 0x0A.
    uint32_t mask;
    if (field & 0x8000) {
        mask = field & 0x7FFFu;
    } else {
        mask = ((field & 1) ? 0x02u : 0u) | ((field & 2) ? 0x08u : 0u);
    }
    g_featureMask.store(mask, std::memory_order_relaxed);
}

void ResetEnabledFeatures()
{
    g_featureMask.store(1, std::memory_order_relaxed);
}

void SetFeatureFlags(uint32_t flags) { g_featureFlags = flags; }
uint32_t GetFeatureFlags() { return g_featureFlags; }
// The range test must come first, as shifting by a negative count or by 32 and more is undefined.
bool HasFeatureFlag(int32_t bit) { return bit >= 0 && bit < 32 && (g_featureFlags >> bit & 1u) != 0; }

int32_t GetCharacterSlotCount()
{
    // Tested first, so bit 4 wins when bit 6 is set as well.
    if (HasFeatureFlag(4))
        return 1;
    if (HasFeatureFlag(6) && HasFeature(0x20))
        return 6;
    return 5;
}

bool IsAnimSetEnabled(int32_t set)
{
    switch (set) {
    case 1: return IsMulFilePresent(kMulAnim2Idx) && IsMulFilePresent(kMulAnim2) && HasFeature(0x08);
    case 2: return IsMulFilePresent(kMulAnim3Idx) && IsMulFilePresent(kMulAnim3) && HasFeature(0x10);
    case 3: return true;
    default: return false;
    }
}

bool IsLoginConfirmed() { return g_loginConfirmed; }
void SetLoginConfirmed(bool confirmed) { g_loginConfirmed = confirmed; }

bool IsAccountPasswordRemembered()
{
    // The option is read anew on each call until a choice is made, so a changed option still shows
    // through.
    if (g_remembered == Remembered::Unknown)
        return GetOption(BoolOpt::RememberAcctPW);
    return g_remembered == Remembered::Yes;
}

void SetAccountPasswordRemembered(bool remembered)
{
    g_remembered = remembered ? Remembered::Yes : Remembered::No;
}

void ResetSession()
{
    // The party table is not touched here.
    ResetEnabledFeatures();
    g_featureFlags = 0;
    g_loginConfirmed = false;
    g_remembered = Remembered::Unknown;
}

void PartyMemberTable::Clear()
{
    Reset();
    inviterSerial = 0;
    invitationPending = 0;
    canLoot = 1;
    leader = 1;
}

void PartyMemberTable::Reset()
{
    for (PartyMember& member : members)
        member = PartyMember{};
}

bool PartyMemberTable::Contains(uint32_t serial) const
{
    for (const PartyMember& member : members)
        if (member.serial == serial)
            return true;
    return false;
}

// Free entries are not skipped, so looking for serial 0 returns the first free one, or null when
// the table is full.
PartyMember* PartyMemberTable::Find(uint32_t serial)
{
    for (PartyMember& member : members)
        if (member.serial == serial)
            return &member;
    return nullptr;
}

PartyMemberTable& GetPartyMemberTable()
{
    static PartyMemberTable table;
    return table;
}
