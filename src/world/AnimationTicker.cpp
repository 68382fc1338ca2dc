#include "world/AnimationTicker.h"

#include "core/Memory.h"
#include "world/EffectChains.h"
#include "world/Mobile.h"
#include "world/ItemOperations.h"

#include <algorithm>
#include <vector>

namespace {

// In the order in which the mobiles were added.
std::vector<Mobile*>& Animating()
{
    static std::vector<Mobile*> list;
    return list;
}

bool IsListed(const Mobile* mobile)
{
    const std::vector<Mobile*>& list = Animating();
    return std::find(list.begin(), list.end(), mobile) != list.end();
}

// Frame changes take the mobile out of the cell grid and put it back, so its rectangle is
// recomputed and both the old and the new one are repainted.
template <typename Change>
void Replace(Mobile* mobile, Change change)
{
    bool placed = mobile->m_placed != 0;
    if (placed)
        mobile->RemoveFromCellGrid();
    change();
    mobile->m_actionTicks = 0;
    if (placed)
        mobile->PlaceInCellGrid();
}

} // namespace

void AddAnimatingMobile(Mobile* mobile)
{
    if (mobile == nullptr || mobile->m_actionListIndex == 1)
        return;
    Animating().push_back(mobile);
    mobile->m_actionListIndex = 1;
}

void StepMobileAnimation(Mobile* mobile)
{
    // The fields are the 16-bit values of the action record.
    int32_t frame = mobile->m_actionFrame & 0xFFFF;
    int32_t count = mobile->m_actionFrameCount & 0xFFFF;
    int32_t repeatIndex = mobile->m_actionRepeatIndex & 0xFFFF;
    int32_t repeatCount = mobile->m_actionRepeatCount & 0xFFFF;
    if (mobile->m_actionBackward) {
        if (frame != 0 && frame <= count) {
            Replace(mobile, [&] { mobile->m_actionFrame = frame - 1; });
        } else if (repeatIndex != 0) {
            Replace(mobile, [&] {
                mobile->m_actionRepeatIndex = repeatIndex - 1;
                mobile->m_actionFrame = count - 1;
            });
        } else if (mobile->m_actionBounce) {
            // The bounce is one pass forward: the repeats were used up going backward.
            Replace(mobile, [&] {
                mobile->m_actionBackward = 0;
                mobile->m_actionBounce = 0;
                mobile->m_actionFrame = frame + 1;
                mobile->m_actionRepeatIndex = repeatCount - 1;
            });
        } else {
            StopMobileAnimation(mobile, false);
        }
        return;
    }
    if (frame < count - 1) {
        Replace(mobile, [&] { mobile->m_actionFrame = frame + 1; });
    } else if (repeatIndex != repeatCount - 1) {
        Replace(mobile, [&] {
            mobile->m_actionRepeatIndex = repeatIndex + 1;
            mobile->m_actionFrame = 0;
        });
    } else if (mobile->m_actionBounce) {
        // One pass back, not one per repeat.
        Replace(mobile, [&] {
            mobile->m_actionBackward = 1;
            mobile->m_actionBounce = 0;
            mobile->m_actionFrame = frame - 1;
            mobile->m_actionRepeatIndex = 0;
        });
    } else {
        StopMobileAnimation(mobile, false);
    }
}

bool StopMobileAnimation(Mobile* mobile, bool destroying)
{
    if (mobile == nullptr)
        return false;
    bool deathPending = mobile->m_deathPending != 0;
    if (mobile->m_actionListIndex == 1 || IsListed(mobile)) {
        if (mobile->m_placed && !destroying) {
            mobile->RemoveFromCellGrid();
            mobile->m_actionPlaying = 0;
            mobile->PlaceInCellGrid();
        } else {
            mobile->m_actionPlaying = 0;
        }
        mobile->m_effectChain = nullptr;
        std::vector<Mobile*>& list = Animating();
        list.erase(std::remove(list.begin(), list.end(), mobile), list.end());
        mobile->m_actionListIndex = -1;
        // The chain that waits on this action goes on now; its next step may start another action
        // of the same mobile, so the mobile has left the list first. A mobile being destroyed
        // cannot play a step: its chain goes on at the next frame's check, which finds it gone.
        if (!destroying)
            ContinueEffectChainOfMobile(mobile->Serial());
    }
    mobile->m_deathPending = 0;
    if (deathPending && !mobile->IsPlayer()) {
        CompleteDeath(0, mobile->Serial(), destroying);
        return true;
    }
    return false;
}

void TickAnimations()
{
    // Stepping may end actions, complete deaths and release mobiles: walk a copy and step only
    // mobiles that are still alive and still listed.
    std::vector<Mobile*> snapshot = Animating();
    for (Mobile* mobile : snapshot) {
        if (!IsValidObject(mobile) || !IsListed(mobile))
            continue;
        int32_t before = mobile->m_actionTicks & 0xFFFF;
        mobile->m_actionTicks = (before + 1) & 0xFFFF;
        if (before > (mobile->m_actionDelay & 0xFFFF))
            StepMobileAnimation(mobile);
    }
}

int32_t AnimatingMobileCount() { return static_cast<int32_t>(Animating().size()); }

void ClearAnimatingMobiles()
{
    for (Mobile* mobile : Animating())
        if (IsValidObject(mobile))
            mobile->m_actionListIndex = -1;
    Animating().clear();
}
