// The UTF-16 widget family and the button callbacks many windows share.
#pragma once

#include "ui/Controls.h"
#include "ui/Gump.h"

#include <cstdint>

// The generic button callback: the window's Gump::OnButton with the id the button has just
// written into its last-button-id field.
void NotifyParentOfClick(Gump* window);
