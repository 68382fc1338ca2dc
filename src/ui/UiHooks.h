// What the layers below the gump framework learn from it. graphics presents and re-creates the
// back buffer without knowing of gumps or the cursor, so the framework registers its observers
// there, once, from app's start-up order (tests that present or re-create the buffer with gumps
// or the cursor call it too):
//   - the software cursor goes into each presented frame and out again (graphics/Screen.h);
//   - a re-created back buffer points the gump target at the new image and drops the gump art
//     decoded for the old one (graphics/BackBuffer.h).
#pragma once

// Installs both; calling it again changes nothing.
void RegisterUiHooks();
