// The scrolling world view over the back buffer's ring: the ring offset of the game area and
// the dirty rectangles that the scene repaints.
#pragma once

#include <cstdint>

// Ring index of the game area's top-left pixel in the back buffer.
extern int32_t ViewWrapOffset;

void InvalidateWholeView();
// Repaints every dirty rectangle of the game area in draw order.
void RepaintDirtyRects();

// Clears the world view's highlighted object and marks its rectangle dirty.
void ClearWorldViewHighlight();
