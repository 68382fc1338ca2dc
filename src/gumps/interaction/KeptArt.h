// Window backgrounds decoded once for the program: the shop, its bill and the trade window open
// again for every vendor and every trade, and decoding their sheets again each time was most of
// opening them. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct KeptArt {
    int32_t art = -1;
    bool is565 = false;
    std::vector<uint8_t> record; // the record the pixels were decoded from
    int32_t width = 0;           // at least 1, as the windows size themselves
    int32_t height = 0;
    std::vector<uint16_t> pixels; // width x height, 0 where the art is transparent
};

// Gump art id decoded as DrawGump draws it over a cleared picture of its size (1 x 1 when
// missing). Kept with its record and decoded again when the record or the colour format changed
// (another data folder, the 5-6-5 option); a few ids are kept, the least recently asked for goes.
const KeptArt& KeptDecodedArt(int32_t art);
