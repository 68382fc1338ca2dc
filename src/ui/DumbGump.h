// The plain picture gump: a block of pixels, a gump-art picture or an art-file image, optionally
// drawn half-transparent. It never catches the mouse, so the pointer reaches whatever lies below
// (resize outlines, option pictures, weather particles).
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class DumbGump : public Gump {
public:
    // Copies width x height source pixels when given, then draws the gump art (colour 0 skipped)
    // at (0, 0) when artId is not -1. The creator is not kept; the caller attaches the gump and
    // sets the art and blend flags afterwards.
    DumbGump(int32_t x, int32_t y, Gump* creator, int32_t width, int32_t height, int32_t tag,
             const uint16_t* pixels, int32_t artId);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t, int32_t) override { return false; }

    // The image's pixels (rows of m_stride), or null.
    uint16_t* Pixels() { return GumpBlockPixels(ImageBlock(0)); }

    int32_t artFlag = 0;   // the picture is the art-file image whose id is the tag
    int32_t blendFlag = 0; // non-zero pixels are blended half and half with what lies below
    int32_t tag = 0;       // the art id with artFlag, else the creator's own number
};
