// Window pictures made from gump art once for the program: the shop, its bill and the trade
// window open again for every vendor and every trade, a profile for every player looked at, and
// decoding their art again each time was most of opening them. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct ScreenRect;

struct KeptArt {
    std::vector<int32_t> key;                  // what the picture was asked for as
    bool is565 = false;
    std::vector<std::vector<uint8_t>> records; // the art records the pixels were made from
    int32_t width = 0;                         // at least 1, as the windows size themselves
    int32_t height = 0;
    std::vector<uint16_t> pixels;              // width x height, 0 where nothing was drawn
    bool opaque = false;                       // no pixel is 0: a copy of it covers all it lies on
    uint64_t made = 0;                         // which making of a kept picture, program-wide: a
                                               // copy taken of it tells whether it is still current
                                               // (made again as it was, after it was pushed out
                                               // for others, it takes its making back)
};

// Gump art id decoded as DrawGump draws it over a cleared picture of its size (1 x 1 when
// missing).
const KeptArt& KeptDecodedArt(int32_t art);

// That decoding laid at the top left of a picture of width x height with rows pitch pixels apart,
// every pixel of it inside the picture copied, clear ones too: for a picture clear where the art
// lies, what DrawGump with SpanCopyOpaque (or SpanCopy) makes of it. Fields, boxes and edges lay
// the same few pieces of art at every redraw. Returns the decoding (its size tells what it covered).
const KeptArt& LayKeptDecodedArt(int32_t art, uint16_t* pixels, int32_t pitch, int32_t width, int32_t height);

// That decoding with its top left at (x, y) on a picture of rows pitch pixels apart and height rows,
// cut to the picture and to clip (when given), every pixel of it there copied, clear ones too: for
// a picture clear where the art lies within clip, what DrawGumpClipped (DrawGump without a clip)
// with SpanCopyOpaque makes of it. A window that composes over its background art again at each
// change takes the decoding rather than expanding the art's runs every time. A missing art lays
// nothing and takes no place among the kept pictures.
void LayKeptDecodedArtAt(int32_t art, uint16_t* pixels, int32_t pitch, int32_t height, int32_t x, int32_t y,
                         const ScreenRect* clip);

// A picture of width x height that compose draws over a clear picture from the art ids, asked
// for as key (which names everything else compose depends on).
//
// Each picture is kept with its art's records and made again when they (another data folder) or
// the colour format (the 5-6-5 option) changed; a few are kept, the least recently asked for goes.
const KeptArt& KeptComposedArt(std::span<const int32_t> key, std::span<const int32_t> arts, int32_t width,
                               int32_t height, const std::function<void(uint16_t* pixels)>& compose);
