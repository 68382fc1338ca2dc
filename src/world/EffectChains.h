// Effect chains: sequences of effects, mobile actions and sounds that the server records with
// the sequence packet 0x7B and the client replays one step after another, repeating the whole
// sequence up to 255 times.
//
// While a chain is being recorded, the effect factories, the mobile action and the positioned
// sound packet append steps instead of playing. Closing the recording starts the chain: each
// step runs when the one before has ended (its effect deleted, its mobile's action over, its
// sound started). Steps name mobiles by serial; a step whose mobile is no longer in the world is
// skipped. Chains advance in a loop, never by recursion, at most kMaxChainStepsAtOnce steps per
// call, so a chain of sounds and skipped steps cannot run away. Chains are known by id; a map
// change or logout ends every chain without continuing it and clears the recording state.
// Main thread only.
#pragma once

#include "world/Effects.h"

#include <cstdint>

inline constexpr int32_t kMaxChainStepsAtOnce = 1024;

// Step kinds: 0-6 plain effects (fixed at a location, fixed on an object, lightning, moving
// loc-loc, loc-obj, obj-loc, obj-obj), 7 mobile action, 8 sound, 9-15 the hued effects.
struct MobileActionStep {
    uint32_t mobile = 0;
    int32_t action = 0, frameCount = 0, delay = 0, repeatCount = 0, backward = 0, bounce = 0;
};
struct SoundStep {
    uint16_t id = 0;
    uint16_t x = 0, y = 0, z = 0;
};

bool IsRecordingEffectChain();
// The step kind an effect is recorded as (-1 for a type that makes nothing).
int32_t EffectStepKind(const EffectSpec& spec);
// Append to the chain being recorded (nothing while none is).
void RecordEffectStep(const EffectSpec& spec);
void RecordMobileActionStep(const MobileActionStep& step);
void RecordSoundStep(const SoundStep& step);

// The sequence packet's two forms: value 0 opens a recording ("already sequencing!" when one is
// open), any other value closes it with that repeat count and starts the chain ("not
// sequencing!" without one).
void BeginEffectSequence();
void EndEffectSequence(uint8_t repeatCount);

// Runs the chain's current step; a step that passes at once advances the chain.
void RunEffectChainStep(uint32_t chain);
// The step in play has ended: the next step runs, or the chain repeats or ends.
void ContinueEffectChain(uint32_t chain);
// The mobile's server action ended: the chain waiting on it, if any, goes on.
void ContinueEffectChainOfMobile(uint32_t serial);
// Once per frame: a chain that waits on a mobile which left the world goes on.
void CheckWaitingEffectChains();
// Map change or logout: every chain ends without continuing; the recording is dropped.
void EndAllEffectChains();

// tests only: lets a test read what the program keeps.
int32_t GetEffectChainCount();
// The number of steps recorded so far, and of steps of a kind run since start-up (tests).
// tests only: lets a test read what the program keeps.
int32_t GetRecordedStepCount();
// tests only: lets a test read what the program keeps.
int32_t GetEffectChainStepsRun(int32_t kind);
