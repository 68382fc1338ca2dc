// The options window's key-capture field: while it holds the keyboard focus, the window
// procedure hands raw keys to the options window instead of handling them.
#pragma once

#include <cstdint>

class Gump;

// The options window whose key-capture field is the gump, or null.
Gump* FindOptionsGumpCapturing(Gump* focus);
// Stores the raw key code and key flags for the options window.
void StoreCapturedKey(Gump* optionsGump, uint32_t virtualKey, uint32_t keyFlags);
