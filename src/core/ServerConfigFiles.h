// Settings files stored on the server.
#pragma once

#include <cstdint>

namespace ServerConfigFiles {
bool IsEnabled();
// Uploads the settings files that changed (at most every 300 seconds).
void Check(int32_t force);
} // namespace ServerConfigFiles
