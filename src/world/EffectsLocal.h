// What the effects' files share: art turned about its centre.
#pragma once

#include "graphics/RleBlit.h"
#include "graphics/ScreenRect.h"
#include "graphics/Spans.h"

#include <cstdint>

// Art rotated about its centre by angle (a 256th of a turn), the centre at (cx, cy) of the
// current blit target, within clip; each run of drawn pixels goes to span.
void DrawRotatedInTarget(const ArtRecord& art, int32_t cx, int32_t cy, int32_t angle, const ScreenRect& clip,
                         SpanCallback span);
