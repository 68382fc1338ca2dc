// The ring arithmetic and the dirty list as the view's own files share them.
#pragma once

#include "world/View.h"

#include <cstdint>
#include <vector>

namespace view {

// S x Hb, and the ring offset P brought into [0, S x Hb).
int32_t RingSize();
int32_t RingPosition();
// The base pointer from which the rectangle's view pixel (c, r) is at base + r x S + c. The
// rectangle must not cross the wrap point (every dirty rectangle is split there).
uint16_t* RectBase(const ScreenRect& rect);
// Whether the rectangle's first and last pixels lie on either side of the wrap point, so that no
// one base addresses it.
bool CrossesWrap(const ScreenRect& rect);
// Sets the view pixels of the rectangle (clipped to the view), ring-addressed.
void FillViewRect(const ScreenRect& rect, uint16_t colour);

// The visitor may shrink a rectangle (clamp it to the view), never grow or move it.
void ForEachDirtyRect(void (*visit)(ScreenRect& rect));
// The repaint is done with the list: it is emptied, and what the repaint saw of a crowd kept.
void ClearDirtyList();
// The scene was emptied: no crowd is remembered.
void ForgetCrowd();
// The whole view as the one dirty rectangle, for a repaint that finds it cheaper (the layer
// below stays as it is).
void InvalidateWholeViewKeepingLayer();

// The layer of what does not move (world/ViewLayer.cpp): the land and statics of the view drawn
// alone, and for every pixel which of them wrote it last, so that a repaint restores its
// pieces by a copy and draws only what moves over them.
//
// Whether an object belongs to it: land, and statics that are neither server objects, previews
// nor animated. Asked when the object is linked into the cell grid.
bool IsLayerKind(const WorldObject* object);
// Something the layer shows changed (linked, unlinked, redrawn or the whole view invalidated):
// it is made again once the scene has stayed quiet.
void NoteLayerChange();
// An object outside the layer was linked into the cell: a repaint walks it for what moves.
void NoteMovingLinked(int32_t cell);
// The next repaint draws everything afresh rather than over the layer (a full repaint asked for
// by hand, which the layer's comparisons are made against); the layer is kept.
void RequestPlainRepaint();
// Whether the layer serves the repaint of these pieces (made first when the scene has stayed
// quiet long enough); when not, the caller draws them as before.
bool LayerServesRepaint(const std::vector<ScreenRect>& pieces);
// The world pass of the pieces (clamped, disjoint, none across the ring's wrap point) over the
// layer, once LayerServesRepaint said yes.
void RepaintOverLayer(const std::vector<ScreenRect>& pieces);
// Whether the moving objects over these pieces would cost far more than the pieces' pixels (each
// drawn into every piece it reaches): the whole view over the layer is then the cheaper repaint.
// Only once LayerServesRepaint said yes.
bool CrowdedOverLayer(const std::vector<ScreenRect>& pieces);
// The world pass of the pieces without the layer, each cleared first as a full repaint clears
// the view (world/ViewRepaint.cpp).
void DrawPiecesAfresh(const std::vector<ScreenRect>& pieces);

struct LayerCounts {
    int64_t builds = 0;         // times the layer was made
    int64_t repaints = 0;       // repaints drawn over it
    int64_t piecesRedrawn = 0;  // pieces drawn afresh: a moving object under a blended static
};
// tests only: lets a test read what the program keeps.
LayerCounts GetLayerCounts();

} // namespace view
