// What the kept window pictures of graphics/KeptArt.h hold.
#pragma once

#include <cstddef>

// The bytes of pixels the kept pictures hold: at most 24 MB beside the two pictures asked for
// last (each at most a server window's size, 4096 x 4096).
// tests only: lets a test read what the program keeps.
size_t KeptArtPixelBytes();
