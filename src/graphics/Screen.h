// Frame presentation: how the back buffer (graphics/BackBuffer.h) reaches the screen, the
// full-screen display surfaces, and the per-frame entry DrawFrame with its death-screen fade.
//
// Windowed, each frame goes to the window through the platform layer as up to four copy
// rectangles that unroll the ring. In full screen the draw surface is locked and the ring copied
// row by row (or, with "GDIFullScreen", the same four rectangles are copied into it), then
// flipped when page flipping; a lost surface is restored and that frame skipped. Presentation
// runs with the screen lock (ui/Cursor.h) held around the software cursor.
#pragma once

#include <cstdint>

// Copies the back buffer to the screen; the pixel pointer, or nullptr when no back buffer exists.
uint16_t* PresentBackBuffer();

// Enters full screen: display mode ("FullScreenRes" while IsInWorld, else 640 x 480), back buffer
// of that size, primary surface (with a back surface when "PageFlip"). Failures leave
// presentation on the window; a failed primary shows "Failed to create primary surface.".
void CreatePrimarySurface();
// Leaves full screen and returns the desktop to its mode.
void ReleaseDirectDraw();
// True while frames go to the full-screen surface.
bool IsDirectDrawActive();
bool IsPageFlipping();

// The death-screen fade: 0 in normal play; the death packet sets 1 and each frame counts it up
// to 32 (text at 16, reply at 32) and back to 0.
extern int32_t DeathFadeCounter;

// Draws and presents one frame; nothing without a game connection.
void DrawFrame();

// Start-up step: the world view and the main menu (when those gumps exist), and the back buffer.
void CreateStartGumps();
