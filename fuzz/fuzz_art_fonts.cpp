// Gump art, art, "fonts.mul" and Unicode font decoding of arbitrary bytes, drawn into a small
// clipped surface. The first byte picks how the rest is read.
#include "graphics/AsciiFonts.h"
#include "graphics/GumpArt.h"
#include "graphics/RleBlit.h"
#include "graphics/UnicodeFonts.h"
#include "ui/GumpManager.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    std::vector<uint16_t> surface(64 * 48);
    const ScreenRect clip{3, 2, 60, 40};
    std::vector<uint8_t> body(data + 5, data + size); // owned, so reads past it are caught
    int32_t extra;
    std::memcpy(&extra, data + 1, 4);
    switch (data[0] % 4) {
    case 0: { // gump record with its size word
        GumpArtRecord record;
        if (MakeGumpArtRecord(body.data(), body.size(), extra, record)) {
            DrawGumpRecord(SpanCopyOpaque, record, &clip, static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]),
                           surface.data(), 64, 48);
            GetGumpRecordPixel(record, data[3] % 70, data[4] % 70);
        }
        break;
    }
    case 1: { // art record
        ArtRecord art{body.data(), body.size()};
        SetBlitTarget(surface.data(), 64, 64, 48);
        DrawArtImageClipped(SpanCopyOpaque, art, clip, static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]));
        ArtRecordPixel(art, data[3], data[4]);
        break;
    }
    case 2: { // "fonts.mul"
        LoadAsciiFontsFromBytes(body.data(), body.size());
        static const char text[] = "Fuzzy \xC9t\xE9 text that wraps and wraps";
        DrawAsciiTextWrapped(static_cast<int8_t>(data[1]), 10, data[3] % 26, data[4] % 3, text, 30, surface.data(), 64,
                             clip, data[2] % 40, 0, data[2] & 1);
        DrawAsciiTextWide(0, 20, data[3] % 26, 0, u"wide \u00E9\u4E00", surface.data(), 64, clip);
        FreeAsciiFonts();
        break;
    }
    default: { // Unicode font: a full offset table whose entries for 'a'..'d' point into the body
        std::vector<uint8_t> font(65536 * 4, 0);
        for (uint32_t ch = 'a'; ch <= 'd'; ++ch) {
            uint32_t offset = 65536 * 4 + (ch - 'a') * static_cast<uint32_t>(data[1] % 8);
            std::memcpy(font.data() + ch * 4, &offset, 4);
        }
        font.insert(font.end(), body.begin(), body.end());
        SetUnicodeFontData(0, font.data(), font.size());
        DrawUnicodeTextWrapped(surface.data(), 40, 64, u"abc dab^Mcd\nbad", static_cast<int8_t>(data[2]), 2, 0x7FFF,
                               clip, data[3] & 1);
        DrawUnicodeTextEllipsis(surface.data(), 64, u"abcdabcdabcd", 0, 20, 0x7FFF, clip);
        UnloadUnicodeFonts();
        break;
    }
    }
    return 0;
}
