// The rubber-band outline of a window being resized: created over the window on its grip's
// press, it holds the mouse capture, shows a white rectangle of the size under the pointer within
// the limits, and on release gives the window its new size (Gump::SetSize) and deletes itself.
//
// Widths (current, minimum and maximum) are always even: an odd value gains 1. The outline is
// four two-pixel DumbGump children tagged 1 top, 2 right, 3 bottom, 4 left. The target is a
// checked reference: a target deleted while the outline lives is forgotten at once, and the
// outline then ends without resizing anything.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class DumbGump;

class ResizeGump : public Gump {
public:
    // x, y: the target's position. The starting size is clamped to the limits; the outline is
    // drawn for the target's press point taken as a size, and the capture is taken. The caller
    // attaches the gump.
    ResizeGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
               int32_t maxWidth, int32_t maxHeight, Gump* target, int32_t sizeFlag);
    ~ResizeGump() override;

    // The size under a point of the gump's own coordinates (the target's top-left is (0, 0)).
    void Track(int32_t x, int32_t y);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t, int32_t) override { return false; }
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override { Track(x, y); }
    void Update() override;
    bool IsClosable() override { return false; }

    Gump* Target() const { return target; }

    int32_t width = 0, height = 0;
    int32_t previousWidth = 0, previousHeight = 0;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    Gump* target = nullptr;
    int32_t sizeFlag = 0;
    DumbGump* edges[4] = {};

private:
    void Finish(bool apply);
};

// Every live outline whose target is this gump forgets it (called by the gump's destructor).
void ForgetResizeTarget(Gump* gump);

// The grips' button callbacks (called with the window being resized): each opens an outline over
// the window and attaches it. Tall: fixed width, height from 220 (TallBoard: 260) to the
// screen's height less the window's y less 20. Free: from 93 x 98 to the screen's right and
// bottom edges. ChatPane: a pane outline (size flag 1) starting at the window's minimum size
// plus 5 x 4, from 39 x 80 to the window's size less 60 x 8.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
void ResizeGripTall(Gump* window);
void ResizeGripTallBoard(Gump* window);
void ResizeGripFree(Gump* window);
void ResizeGripChatPane(Gump* window);
