// What the headless window's last presentation wrote: a row already showing the image is not
// written again, so an unchanged frame writes nothing. For tests and measurements.
#pragma once

#include <cstdint>

namespace platform {

// The window rows the process's last windowed headless presentation wrote.
// tests only: lets a test read what the program keeps.
int32_t LastPresentedRowsWritten();

} // namespace platform
