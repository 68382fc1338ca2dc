// The scrolling world view over the back buffer's ring, its dirty rectangles and the repaint.
//
// The view is the game area, W x H pixels, inside the back buffer of stride S and height Hb,
// used as a ring: view pixel (c, r) lives at buffer index (r x S + c + ViewWrapOffset) mod
// (S x Hb). Scrolling moves the ring offset instead of the pixels and invalidates only the strips
// that scroll in; the offset lives with the back buffer (graphics/ScreenRect.h), which presents
// from it. Every change of the scene adds a dirty rectangle (view coordinates, right and
// bottom exclusive); the list stays pairwise disjoint and no rectangle crosses the ring's wrap
// point, so each is one block of the buffer and no pixel is drawn twice per frame. Past 256
// rectangles (1024 while the placement preview takes its pieces out) the list falls back to a
// full redraw. While a full redraw is pending (BackBuffer.viewDrawn), during the death-screen
// fade and without a back buffer nothing is added. Main thread only.
#pragma once

#include "graphics/ScreenRect.h"

#include <cstdint>

class WorldObject;

// The world pixel at the view's top-left (X0, Y0): object rectangles minus this point are in
// view coordinates. Set with the player's step.
struct ViewPoint {
    int32_t x = 0;
    int32_t y = 0;
};
extern ViewPoint ViewOffset;
// The same point under the name the gump code uses: screen point = game-area corner + object
// point - ViewScroll.
extern ViewPoint& ViewScroll;

// What an object's Draw gets from the world pass: the dirty rectangle in view coordinates and
// tiledata flag bits to add while drawing (the see-through foliage, the placement preview).
struct DrawContext {
    ScreenRect clip{0, 0, 0, 0};
    uint32_t addedTileFlags = 0;
};

// What the world view shows highlighted, by serial (0 = none), set by the world view: the mobile
// under the cursor while a target cursor is up or the player is at war (drawn in its notoriety
// hue), and the movable item under the cursor (drawn in hue 53). Serials, not pointers: an
// object that goes away simply stops matching.
extern uint32_t WorldViewHighlightedMobile;
extern uint32_t WorldViewHoveredObject;
bool IsWorldViewHighlightedMobile(const WorldObject* object);
bool IsWorldViewHovered(const WorldObject* object);
// Whether the player is choosing a target: a server's request or a command waits for one and the
// target cursor is up. The target cursor (ui/Targeting.h) writes it; the world reads it for the
// highlighted mobile, the ui and the window procedure for clicks and keys.
bool IsTargetCursorUp();
void SetTargetCursorUp(bool up);

inline constexpr int32_t kDirtyListCapacity = 256;
inline constexpr int32_t kDirtyListEnlargedCapacity = 1024;

// Clips to the view, splits at the ring's wrap point and adds the pieces.
void InvalidateRect(const ScreenRect& rect);
// True while InvalidateRect does nothing: the whole view is to be redrawn anyway, the death fade
// runs, or there is no back buffer.
bool IsViewInvalidationRefused();
// Adds one clipped, unsplit rectangle, only the parts not yet listed; returns the count.
int32_t AddDirtyRect(const ScreenRect* rect);
// Resets the ring, clears the back buffer and lists the whole view as the one dirty rectangle.
void InvalidateWholeView();
// InvalidateWholeView even while a full redraw is pending (the gump framework closed its gumps);
// the repaint draws everything afresh, not over the layer of what does not move, which it keeps.
// tests only: a test sets up the state directly.
void ClearViewBackdrop();
// Moves the ring so that the content moves right by dx and down by dy; clears the strips that
// wrapped in and moves the dirty rectangles along. Nothing while a full redraw is pending.
void ScrollView(int32_t dx, int32_t dy);
// ScrollView, then invalidates the strips that scrolled in.
void ScrollViewAndInvalidate(int32_t dx, int32_t dy);
// Whether repaints may draw over the layer of what does not move (on by default; benchmarks and
// tests compare both ways). Turning it off keeps the layer for when it is turned on again.
// tests only: tests and benchmarks compare both ways.
void SetViewLayerEnabled(bool enabled);
// Draws every dirty rectangle (world pass, then light pass) and empties the list.
void RepaintDirtyRects();
// The world pass for one rectangle: every object of the draw order that touches it.
void DrawWorldRect(const ScreenRect& rect);

// tests only: lets a test read what the program keeps.
int32_t GetDirtyRectCount();
// tests only: lets a test read what the program keeps.
ScreenRect GetDirtyRect(int32_t index);
// The 1024-entry capacity, while the placement preview removes its pieces.
void SetDirtyListEnlarged(bool enlarged);

// Clears the world view's highlighted mobile and marks its rectangle dirty.
void ClearWorldViewHighlight();
// The caller the game master's call window names (0xFFFFFFFF: none); setting it redraws the
// old and the new caller.
void SetGmCallHighlight(uint32_t serial);
// The forced hue the marks give a mobile of that serial, 0 for none: 8 when the current
// connection marks it (0xC4; marked is then set), 53 for the game master's caller, 368 for a
// marked caller.
uint16_t MobileMarkHue(uint32_t serial, bool* marked);
