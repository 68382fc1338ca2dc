// The ring arithmetic and the dirty list as the view's own files share them.
#pragma once

#include "world/View.h"

#include <cstdint>

namespace view {

// S x Hb, and the ring offset P brought into [0, S x Hb).
int32_t RingSize();
int32_t RingPosition();
// The base pointer from which the rectangle's view pixel (c, r) is at base + r x S + c. The
// rectangle must not cross the wrap point (every dirty rectangle is split there).
uint16_t* RectBase(const ScreenRect& rect);
// Sets the view pixels of the rectangle (clipped to the view), ring-addressed.
void FillViewRect(const ScreenRect& rect, uint16_t colour);

// The visitor may shrink a rectangle (clamp it to the view), never grow or move it.
void ForEachDirtyRect(void (*visit)(ScreenRect& rect));
void ClearDirtyList();

} // namespace view
