// The mouse cursor: the 46 cursor slots and their 39 images (art 24659-24697, hot spots marked
// in the art), the cursor kind and busy count, the cursor point shared with the mouse timer, and
// the software cursor drawn into each presented frame.
//
// Slots 0-22 are the war set, 23-45 their peace twins (slot n + 23). Slots 0-7 and 8-15 are the
// directional arrows far from and near the game area's centre; 16-22 the kinds of the same number
// (17 the standard pointer, 19 targeting, 20 busy). A slot shows its first art; its whole art range
// gives the hot spot (a pure green 0x03E0 pixel at the start of row 0 marks x, at the start of a
// row's first run marks y) and the size maxima. Images are decoded once into flat blocks in the
// screen's format, a plain set (war-tinted with CombatHueColor for slots 0-22) and a facet set
// passed through the facet colour table the first time it shows (peace mode on a facet other
// than 0). A missing cursor art gives a built-in arrow.
//
// Threads: the mouse timer (25 ms) calls GetCursorPoint, UpdateCursorShape, HandleMouseMove and
// MoveSoftwareCursor. It reads only what the main thread publishes in atomics (the game area,
// the peace state, the facet) and never the world; its cursor redraw is only noted, and the main
// thread draws it (ServicePendingCursorRedraw). Lock order: screen, position, index, image.
#pragma once

#include <cstdint>

inline constexpr int32_t kCursorSlotCount = 46;
inline constexpr int32_t kCursorImageCount = 39;
inline constexpr int32_t kFirstCursorArt = 24659;
inline constexpr uint16_t kHotSpotMarker = 0x03E0;

struct CursorSlot {
    int32_t firstArt = -1;
    int32_t lastArt = -1;
    uint8_t hotSpotX = 0;
    uint8_t hotSpotY = 0;
    int32_t width = 0;  // widest image of the range
    int32_t height = 0; // tallest image of the range
    int32_t loaded = 0;
};

// Start-up, before the window: clears the mouse state and fills the slots' art ranges.
void InitCursors();
// After the options: examines the art, builds both image sets and the save-under area.
void LoadCursorImages();
void ShutdownCursors();

void SetSoftwareCursorEnabled(int32_t on);
inline void EnableSoftwareCursor(int32_t on) { SetSoftwareCursorEnabled(on); }

// Frame path, called around each presentation with the screen lock (graphics/Screen.h) held,
// through the present observer RegisterUiHooks installs: the cursor is drawn into the back buffer
// before the copy and the pixels under it put back after it.
void DrawCursorIntoFrame();
void RestoreFrameUnderCursor();
inline void DrawSoftwareCursor() { DrawCursorIntoFrame(); }
inline void EraseSoftwareCursor() { RestoreFrameUnderCursor(); }
// Timer path: notes that the cursor moved; the main thread redraws it.
void MoveSoftwareCursor(int32_t takeScreenLock);
inline void RedrawSoftwareCursor(int32_t takeLock) { MoveSoftwareCursor(takeLock); }
// Main thread, once per loop pass: carries out a noted redraw (re-presents the frame). True when
// one was pending.
bool ServicePendingCursorRedraw();

// Chooses the slot from the kind, the direction and the peace state.
void UpdateCursorShape();
bool IsCursorChanged();
void GetCursorPoint(int32_t& x, int32_t& y);
// Stores the point as the image position under the current slot's hot spot; the shape stays.
void StoreCursorPoint(int32_t x, int32_t y);
// Stores the point and updates the shape.
void HandleMouseMove(int32_t x, int32_t y);
// Before the world is entered every kind is 17; while the busy count is above 0 every kind is
// 20; a request for 20 at count 0 starts one busy level.
void SetCursorKind(int32_t kind);
int32_t GetCursorKind();
void BeginBusyCursor();
void EndBusyCursor();
// tests only: lets a test read what the program keeps.
int32_t GetBusyCount();
// Cursor kind 0 for the arguments 1-8 and 31-38, otherwise kind 17.
void SetStandardCursor(int32_t argument);

// 0-7 clockwise from up around the game area's centre; -1 outside the game area unless forced.
int32_t GetCursorDirection(int32_t force);
int32_t GetDirectionFromCentre(int32_t dx, int32_t dy);
// Inside the ellipse 9dx² + 16dy² <= 409600 around the centre.
bool IsCursorNearCenter();
void GetCursorImageSize(int32_t& width, int32_t& height);

// Main thread: publishes what the timer's shape choice reads (the game area, the peace state).
void PublishCursorContext();

// Inspection (tests, the presenter).
// tests only: lets a test read what the program keeps.
const CursorSlot& GetCursorSlot(int32_t slot);
// tests only: lets a test read what the program keeps.
int32_t GetCurrentCursorSlot();
// The pixels of image index (0-38) of the plain or facet set; null when not loaded.
// tests only: lets a test read what the program keeps.
const uint16_t* GetCursorImagePixels(int32_t index, bool facetSet, int32_t& width, int32_t& height);
