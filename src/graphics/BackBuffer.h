// The back buffer: the one 16-bit image everything is drawn into, and the game area inside it.
//
// The image is a ring of N = width x height pixels: the scrolling world view moves it by changing
// ViewWrapOffset (graphics/ScreenRect.h) instead of moving pixels, and screen pixel (x, y) is ring
// pixel (S + y x width + x) mod N, S being the ring start (RingStartOffset). The presenter
// (graphics/Screen.h) unrolls the ring when it copies the image out.
//
// The image only grows (to at least the game area) when it is re-created; the main menu and
// full screen set its size first with SetBackBufferSize. Re-creation (ResetGdiDC) keeps the game
// area inside the image and tells the registered BackBufferObservers, the layers above that draw
// into the image or keep pointers into it. Main thread only, apart from presentation, which
// holds the screen lock (graphics/Screen.h).
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>

struct BackBufferImage {
    int32_t width = 640;  // of the image that exists (or will, when none does)
    int32_t height = 480;
    uint16_t* pixels = nullptr; // rows top-down, width x height; null when none exists
    uint16_t* end = nullptr;    // one past the last pixel
    uint16_t* scratch = nullptr; // width x height pixels for the gump framework's presenter
    size_t scratchCapacity = 0;  // in bytes; grows only
    bool viewDrawn = false;      // cleared by re-creation so the scene repaints everything
};
extern BackBufferImage BackBuffer;

// Hears every (re)creation of the image: whatever was drawn into it is gone, its size may have
// changed, and pointers into the old one are stale. The scene registers one to repaint the whole
// view, the gump framework one to drop its target and decoded art (their start-up registrations).
class BackBufferObserver {
public:
    virtual ~BackBufferObserver() = default;
    virtual void OnBackBufferCreated() {}
};
// Observers hear in the order they were added; adding one that is already there changes nothing.
void AddBackBufferObserver(BackBufferObserver* observer);
// tests only: a test takes its observer out again; the program keeps its observers for the run.
void RemoveBackBufferObserver(BackBufferObserver* observer);

// (Re)creates the image at max(size, game-area size); clears it and the view-drawn flag, moves the
// game area back inside the image (no negative corner; an area that would pass the right or
// bottom edge touches it), then tells the observers. Called through ResetGdiDC.
void CreateBackBuffer();
// tests only: lets a test read what the program keeps.
void DestroyBackBuffer();
// Re-creates the image (as DestroyBackBuffer, then CreateBackBuffer would, but keeping the memory
// when the new image fits in it): a new size or display mode takes effect.
void ResetGdiDC();
// The size the next CreateBackBuffer starts from (the main menu's 640 x 480, a full-screen mode).
void SetBackBufferSize(int32_t width, int32_t height);
int32_t GetBackBufferWidth();
int32_t GetBackBufferHeight();

void ClearBackBuffer();
// Clears the game area's pixels, ring-addressed from ViewWrapOffset.
void ClearViewArea();
// Lowers each non-zero colour channel of count pixels by one step (5-5-5, or 5-6-5 with Use565).
void DarkenPixels(uint16_t* pixels, int32_t count);
// Calls DarkenPixels over the game area's rows (one step of the death fade).
void DarkenViewArea();

int32_t GetGameAreaWidth();
int32_t GetGameAreaHeight();
int32_t GetGameAreaHalfWidth();
int32_t GetGameAreaHalfHeight();
// Exactly 800 x 600 gives 800 x 600, anything else 640 x 480; then ResetGdiDC.
void SetGameAreaSize(int32_t width, int32_t height);

// Ring index of the image's (and the window's) top-left pixel, always in [0, N).
int32_t RingStartOffset();

// The copies that put the ring, starting at ring index start, on a window of the image's size:
// one when start is 0, else up to four (A, B, C, D); empty copies are left out. Returns the count.
int32_t ComputeRingCopyRects(int32_t start, int32_t width, int32_t height, platform::CopyRect out[4]);

// A locked display surface.
struct SurfaceView {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0; // in pixels
    int32_t width = 0;
    int32_t height = 0;
};
// Copies count ring pixels from ring index source to destination indices destination onward,
// index i meaning row i / ringWidth, column i mod ringWidth of the surface. Whatever falls outside
// the surface is dropped, so a ring larger than the display never writes past it.
void CopyRingSpan(const SurfaceView& surface, const uint16_t* ring, int32_t ringWidth, int32_t ringSize,
                  int32_t destination, int32_t source, int32_t count);
// The same, converting 5-5-5 to 5-6-5.
void CopyRingSpan555To565(const SurfaceView& surface, const uint16_t* ring, int32_t ringWidth, int32_t ringSize,
                          int32_t destination, int32_t source, int32_t count);
