// Until the scene lands there is nothing to repaint.
#include "world/View.h"

int32_t ViewWrapOffset = 0;

void InvalidateWholeView() {}
void RepaintDirtyRects() {}
