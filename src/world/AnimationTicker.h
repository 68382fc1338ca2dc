// The animation ticker: the mobiles that play a server-requested action (an animation packet, a
// death, an idle flourish) and the stepping of each, once per presented frame.
//
// A mobile is in the list at most once (its list membership field guards it), from the start of
// an action until the action ends, is stopped, or the mobile goes (its destructor stops it). With
// delay d each frame stays up for d + 2 presented frames. Forward play runs frames 0 to count - 1
// repeat-count times, backward play the other way; a bounce then plays one pass back. A repeat
// count of 0 repeats until the action is stopped from outside. Main thread only.
#pragma once

#include <cstdint>

class Mobile;

// Appends the mobile unless it is already listed.
void AddAnimatingMobile(Mobile* mobile);
// Advances the action of the mobile by one frame (ending it after its last pass).
void StepMobileAnimation(Mobile* mobile);
// Ends the action: the mobile leaves the list and is re-placed with its own state. True when
// this completed a pending death (CompleteDeath, world/ItemOperations.h), which releases the
// mobile unless destroying is set.
bool StopMobileAnimation(Mobile* mobile, bool destroying);
// One presented frame: counts each listed mobile's ticks and steps those past their delay.
void TickAnimations();

// tests only: lets a test read what the program keeps.
int32_t AnimatingMobileCount();
// Exit: forgets every listed mobile (without touching them).
// tests only: a test sets up the state directly.
void ClearAnimatingMobiles();
