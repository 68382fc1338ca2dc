#include "ui/MouseInput.h"

#include "core/Placeholder.h"

void HandleLeftButtonDown(int32_t, int32_t) { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
void HandleLeftButtonUp(int32_t, int32_t) { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
void HandleRightButtonDown(int32_t, int32_t) { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
void HandleRightButtonUp(int32_t, int32_t) { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
void ShowAllNameBars(bool) { VELMORA_PLACEHOLDER("cursor and mouse dispatch"); }
