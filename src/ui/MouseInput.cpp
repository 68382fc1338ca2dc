// Until the gump framework lands there is nothing under the mouse.
#include "ui/MouseInput.h"

void HandleLeftButtonDown(int32_t, int32_t) {}
void HandleLeftButtonUp(int32_t, int32_t) {}
void HandleRightButtonDown(int32_t, int32_t) {}
void HandleRightButtonUp(int32_t, int32_t) {}
void ShowAllNameBars(bool) {}
