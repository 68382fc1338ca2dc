// What the world's own files share about seated mobiles and corpse frames.
#pragma once

#include <cstdint>

class Corpse;
class Mobile;

// True when the mobile is drawn seated (a human standing on a seat of the seat table, not
// mounted, not dead, not stepping); records the seat in the seated pose.
bool IsMobileSeated(const Mobile* mobile);
// The seated frame of a body for a direction: file set, group index and frame 0.
void GetSeatedFrameIndex(int32_t body, int32_t direction, int32_t* set, int32_t* index, int32_t* frame);
// Whether the corpse's body frame covers world point (x, y).
bool HitTestCorpseFrame(const Corpse* corpse, int32_t x, int32_t y);
