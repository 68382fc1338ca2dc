#include "world/View.h"

#include "core/Placeholder.h"

int32_t ViewWrapOffset = 0;

void InvalidateWholeView() { VELMORA_PLACEHOLDER("dirty rectangles and repaint"); }
void RepaintDirtyRects() { VELMORA_PLACEHOLDER("dirty rectangles and repaint"); }

void ClearWorldViewHighlight() { VELMORA_PLACEHOLDER("world-view gump"); }
