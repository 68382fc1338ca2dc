/*
 * Records and replays chains of steps. While g_recording is set, the Record functions append to
 * g_recorded; ending the sequence moves that chain into g_chains under a new id and drives it.
 * Drive runs steps until one is in play, then returns, and the chain rests in the map until one of
 * the Continue functions is called for it. A per-frame check also moves on chains whose mobile is
 * gone or no longer acting. A chain leaves the map when its last repetition ends, the step limit
 * is hit or all are ended.
 */
#include "world/EffectChains.h"

#include "core/Report.h"
#include "world/WorldObserversLocal.h"
#include "media/Sound.h"
#include "world/Mobile.h"

#include <map>
#include <vector>

namespace {

// kind selects which of the three payloads counts: 7 reads action, 8 reads sound, the effect kinds
// read effect.
struct ChainStep {
    int32_t kind = -1;
    EffectSpec effect;
    MobileActionStep action;
    SoundStep sound;
};

struct Chain {
    std::vector<ChainStep> steps;
    size_t cursor = 0;
    uint8_t repeat = 0;
    uint32_t waitingMobile = 0; // the mobile whose action is the step in play
};

std::map<uint32_t, Chain> g_chains;
uint32_t g_nextChain = 1;
bool g_recording = false;
Chain g_recorded;
int32_t g_stepsRun[16] = {};

// Runs one step; true when the step is in play (an effect or an action the chain waits on).
bool RunStep(uint32_t id, Chain& chain)
{
    ChainStep& step = chain.steps[chain.cursor];
    chain.waitingMobile = 0;
    // Counted before the mobiles are looked up, so skipped steps count too.
    if (step.kind >= 0 && step.kind < 16)
        ++g_stepsRun[step.kind];
    if (step.kind == 7) {
        Mobile* mobile = FindEffectMobile(step.action.mobile);
        if (!mobile)
            return false;
        const MobileActionStep& a = step.action;
        mobile->PlayServerAction(a.action, a.frameCount, a.delay, a.repeatCount, a.backward != 0, a.bounce != 0);
        // Waiting on a mobile that is not playing would hold the chain for an end that has nothing
        // to signal it, so the chain passes on.
        if (!mobile->m_actionPlaying)
            return false; // nothing to wait for
        chain.waitingMobile = a.mobile;
        return true;
    }
    if (step.kind == 8) {
        PlaySoundAt(step.sound.id, static_cast<int16_t>(step.sound.x), static_cast<int16_t>(step.sound.y), 1.0f, 0, 0,
                    0);
        return false;
    }
    if (step.kind < 0 || step.kind > 15)
        return false;
    const EffectSpec& spec = step.effect;
    if ((spec.sourceSerial != 0 && !FindEffectMobile(spec.sourceSerial)) ||
        (spec.targetSerial != 0 && !FindEffectMobile(spec.targetSerial)))
        return false; // a mobile of the step has left the world
    MissileGump* effect = MakeEffect(spec);
    if (!effect)
        return false;
    effect->m_chain = id;
    return true;
}

// Moves the cursor on; false when the chain has played its last repetition.
bool Advance(Chain& chain)
{
    if (chain.cursor + 1 < chain.steps.size()) {
        ++chain.cursor;
        return true;
    }
    // 0 and 1 both play once. With 3 the count falls to 2 and then 1 at the ends of the first two
    // passes, and the third pass is the last.
    if (chain.repeat <= 1)
        return false;
    --chain.repeat;
    chain.cursor = 0;
    return true;
}

// With advanceFirst false the step under the cursor runs as it stands, as a fresh chain needs.
// After the first round it is true, so each skipped or instant step moves the cursor on.
void Drive(uint32_t id, bool advanceFirst)
{
    for (int32_t n = 0; n < kMaxChainStepsAtOnce; ++n) {
        auto it = g_chains.find(id);
        if (it == g_chains.end())
            return;
        if (advanceFirst && !Advance(it->second)) {
            g_chains.erase(it);
            return;
        }
        advanceFirst = true;
        // Running a step can add chains (never this one): the reference stays valid in a map.
        if (RunStep(id, it->second))
            return;
    }
    ReportMessage("effect chain %u passed %d steps at once and ends", id, kMaxChainStepsAtOnce);
    g_chains.erase(id);
}

} // namespace

bool IsRecordingEffectChain() { return g_recording; }

int32_t EffectStepKind(const EffectSpec& spec)
{
    int32_t kind = -1;
    switch (spec.type) {
    // A source but no target gives 3 + 2 + 0 = 5; when hued, kHued[5] makes it 14, as 7 and 8 are
    // taken by actions and sounds.
    case 0: kind = 3 + (spec.sourceSerial != 0 ? 2 : 0) + (spec.targetSerial != 0 ? 1 : 0); break;
    case 1: kind = 2; break;
    case 2: kind = 0; break;
    case 3: kind = 1; break;
    default: return -1;
    }
    static constexpr int32_t kHued[] = {9, 10, 11, 12, 13, 14, 15};
    return spec.hued ? kHued[kind] : kind;
}

void RecordEffectStep(const EffectSpec& spec)
{
    if (!g_recording)
        return;
    ChainStep step;
    step.kind = EffectStepKind(spec);
    if (step.kind < 0)
        return;
    step.effect = spec;
    g_recorded.steps.push_back(step);
}

void RecordMobileActionStep(const MobileActionStep& action)
{
    if (!g_recording)
        return;
    ChainStep step;
    step.kind = 7;
    step.action = action;
    g_recorded.steps.push_back(step);
}

void RecordSoundStep(const SoundStep& sound)
{
    if (!g_recording)
        return;
    ChainStep step;
    step.kind = 8;
    step.sound = sound;
    g_recorded.steps.push_back(step);
}

void BeginEffectSequence()
{
    if (g_recording) {
        worldobservers::SystemText(0, 3, "already sequencing!");
        return;
    }
    g_recording = true;
    g_recorded = Chain{};
}

void EndEffectSequence(uint8_t repeatCount)
{
    if (!g_recording) {
        worldobservers::SystemText(0, 3, "not sequencing!");
        return;
    }
    // Recording ends before the chain runs, or its effects would be recorded again instead of
    // played.
    g_recording = false;
    Chain chain = std::move(g_recorded);
    g_recorded = Chain{};
    if (chain.steps.empty())
        return;
    chain.repeat = repeatCount;
    chain.cursor = 0;
    const uint32_t id = g_nextChain++;
    if (g_nextChain == 0)
        g_nextChain = 1;
    g_chains[id] = std::move(chain);
    RunEffectChainStep(id);
}

void RunEffectChainStep(uint32_t chain) { Drive(chain, false); }
void ContinueEffectChain(uint32_t chain) { Drive(chain, true); }

void ContinueEffectChainOfMobile(uint32_t serial)
{
    for (auto& [id, chain] : g_chains)
        if (serial != 0 && chain.waitingMobile == serial) {
            chain.waitingMobile = 0;
            ContinueEffectChain(id);
            // Leaving at once is required: the call above may erase this chain and with it the
            // loop's iterator. So one call continues one chain, the waiting one with the lowest
            // id.
            return;
        }
}

void CheckWaitingEffectChains()
{
    // Ids are gathered first because continuing a chain may erase it from the map being walked.
    // Each is looked up again below, as driving an earlier one may have changed the map.
    std::vector<uint32_t> stale;
    for (auto& [id, chain] : g_chains) {
        if (chain.waitingMobile == 0)
            continue;
        Mobile* mobile = FindEffectMobile(chain.waitingMobile);
        if (!mobile || !mobile->m_actionPlaying)
            stale.push_back(id);
    }
    for (uint32_t id : stale) {
        if (auto it = g_chains.find(id); it != g_chains.end()) {
            it->second.waitingMobile = 0;
            ContinueEffectChain(id);
        }
    }
}

void EndAllEffectChains()
{
    g_chains.clear();
    g_recording = false;
    g_recorded = Chain{};
}

int32_t GetEffectChainCount() { return static_cast<int32_t>(g_chains.size()); }
int32_t GetRecordedStepCount() { return static_cast<int32_t>(g_recorded.steps.size()); }
int32_t GetEffectChainStepsRun(int32_t kind) { return kind >= 0 && kind < 16 ? g_stepsRun[kind] : 0; }
