// The multi placement preview: the ghost of a house or boat being placed (the server's multi
// target 0x99 or object list 0xB4) or of the house designer's piece under the cursor.
//
// The preview holds a list of pieces (offsets from the placement point, graphic, hue). While a
// list exists, each repaint of the scene places the pieces as ghost statics at the land tile under
// the cursor before it draws and takes them away after (RepaintDirtyRects), so the ghosts exist
// only while a frame is drawn. They come from a pool of their own, since every frame makes and
// frees them. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class MultiPreview {
public:
    // Creates the one preview object (state 0, no list).
    static void Init();
    // Frees the list, takes the ghosts away and forgets the preview.
    static void Release();
    // True while a piece list exists.
    static bool IsPending();
    // Ends a loaded placement (list freed, altitude and state 0): true. False when there is no
    // list, or its list is not in use (left as it is).
    static bool Cancel();
    // Takes every ghost out of the scene, invalidating the object before each in its cell.
    static void RemovePieces();
    // The altitude of the piece being placed while a placement is in use; false otherwise.
    static bool GetPlacementAltitude(int32_t* z);
    // Shows a multi of the multi data (0x99) with offsets from the reference point. An id without
    // an entry keeps the current list and answers false.
    static bool LoadMulti(int32_t multiId, int32_t xOffset, int32_t yOffset, int32_t zOffset);
    // Shows count pieces of five values each (graphic, hue, x, y, z; the low 16 bits used) with
    // offsets from the reference point (0xB4, the designer's pieces).
    static void LoadObjectList(int32_t count, const int32_t* values, int32_t xOffset, int32_t yOffset,
                               int32_t zOffset);
    // Places ghosts of every piece at the tile (x, y): on the designer's floor in its placing
    // tools, else on the top surface there, each raised by its own z offset.
    static void Place(int32_t x, int32_t y);
    // Every piece takes the hue (the designer's legal and illegal tints).
    static void SetHue(uint16_t hue);
    // Frees the list; the altitude 0.
    static void Clear();

    // What the list holds (tests and the designer).
    // tests only: lets a test read what the program keeps.
    static int32_t PieceCount();
    // tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
    static const std::string& SourceName();
    // tests only: lets a test read what the program keeps.
    static int32_t GhostCount();
};

// Where the cursor points in the world: the land tile under it when it is over the world view
// (the gump framework answers; the designer's floor offset applied in its placing tools).
class MultiPreviewCursor {
public:
    virtual ~MultiPreviewCursor() = default;
    virtual bool TileUnderCursor(int32_t& x, int32_t& y) = 0;
};
void SetMultiPreviewCursor(MultiPreviewCursor* cursor);
// Before a repaint: moves the preview to the tile under the cursor when a list exists.
void PlaceMultiPreviewAtCursor();
