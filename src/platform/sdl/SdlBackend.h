// The SDL2 window backend. Only the program links it.
#pragma once

#include "platform/Platform.h"

namespace platform {

// Null when SDL cannot start its video subsystem (no display).
std::unique_ptr<Backend> CreateSdlBackend();

} // namespace platform
