// Frame presentation: how the back buffer (graphics/BackBuffer.h) reaches the screen, the
// full-screen display surfaces and the screen lock.
//
// Windowed, each frame goes to the window through the platform layer as up to four copy
// rectangles that unroll the ring. In full screen the draw surface is locked and the ring copied
// row by row (or, with "GDIFullScreen", the same four rectangles are copied into it), then
// flipped when page flipping; a lost surface is restored and that frame skipped. Presentation
// runs with the screen lock held; what shows only on the way to the screen (the software cursor,
// ui/Cursor.h) is drawn in and taken out again by the registered PresentObservers.
#pragma once

#include <cstdint>

namespace platform {
class CriticalSection;
}

// Held while the back buffer is copied to the screen, while the display mode changes and while
// the mouse timer stops. Recursive; always valid.
platform::CriticalSection& GetScreenLock();

// Hears each presentation, with the screen lock held: BeforePresent before the back buffer is
// looked at (also when there is none), AfterPresent once it has been copied out.
class PresentObserver {
public:
    virtual ~PresentObserver() = default;
    virtual void BeforePresent() {}
    virtual void AfterPresent() {}
};
// BeforePresent runs in the order observers were added, AfterPresent in the reverse order;
// adding one that is already there changes nothing. Not while a presentation is under way.
void AddPresentObserver(PresentObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemovePresentObserver(PresentObserver* observer);

// Copies the back buffer to the screen; the pixel pointer, or nullptr when no back buffer exists.
// In a window, an image of a new size first gives the window's client area that size, so the
// game shows pixel for pixel (a size the user gives the window later shows it scaled).
uint16_t* PresentBackBuffer();
// The window was just made for the image it will show: its first frame sizes nothing.
void ForgetWindowFrameSize();
// Moves the window and sizes it so that the client area is width by height.
void SetWindowClientSize(int32_t x, int32_t y, int32_t width, int32_t height);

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
// to 32 (text at 16, reply at 32) and back to 0 (app/GameTick.h, DrawFrame).
extern int32_t DeathFadeCounter;
