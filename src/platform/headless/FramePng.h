// A presented frame written as a PNG picture (8-bit RGB), so a headless run can be looked at.
#pragma once

#include "platform/headless/HeadlessBackend.h"

#include <string>

namespace platform {

// False when the frame is empty or the file cannot be written.
[[nodiscard]] bool WriteFramePng(const PresentedFrame& frame, const std::string& path);

} // namespace platform
