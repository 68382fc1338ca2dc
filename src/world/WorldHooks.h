// What the layers below the world learn from it. graphics and media sit below the world and do
// not include it: each declares an observer or a source in its own face, and the world installs
// its side here, once, from app's start-up order (tests that need the world's answers call it
// too):
//   - a re-created back buffer repaints the whole view (graphics/BackBuffer.h);
//   - a patched art record redraws the land tiles or re-sorts the objects that show it
//     (graphics/ArtImages.h);
//   - sound and music place themselves by the player (media/Sound.h);
//   - a positioned sound packet becomes a step of the effect sequence being recorded
//     (media/SoundPackets.h).
#pragma once

// Installs all four; calling it again changes nothing.
void RegisterWorldHooks();
