// HTML documents on arbitrary bytes: byte 0 picks the branch (0-7 a document, 8 ParseMailDate,
// 9 ExtractDelimited, 10 the address check); for a document bytes 1-2 are the view flags, byte 3
// the width, bytes 4-9 the scroll, caret, selection and two points, the rest the text (each byte
// one unit, "~" followed by four hex digits any unit). The document is parsed, drawn into a small
// buffer under a clip, measured, and asked for links and character positions; every write must
// stay inside the buffer.
#include "FuzzChecks.h"
#include "fixtures/FontWriters.h"
#include "graphics/ScreenRect.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"
#include "services/Browser.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

fuzzchecks::Rule g_rendersInside("drawing stays inside the buffer");

class QuietHelp final : public HtmlHelpLinks {
public:
    void OpenTopic(int32_t, bool) override {}
    void ContextLink(std::u16string_view) override {}
};

void Setup()
{
    static bool done = [] {
        static std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        static QuietHelp help;
        SetHtmlHelpLinks(&help);
        return true;
    }();
    (void)done;
}

int Hex(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::u16string Units(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '~' && i + 4 < size) {
            int a = Hex(data[i + 1]), b = Hex(data[i + 2]), c = Hex(data[i + 3]), d = Hex(data[i + 4]);
            if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
                text.push_back(static_cast<char16_t>(a << 12 | b << 8 | c << 4 | d));
                i += 4;
                continue;
            }
        }
        text.push_back(data[i]);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size < 1)
        return 0;
    uint8_t branch = data[0] % 11;
    if (branch == 8) {
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        std::tm record{};
        ParseMailDate(&record, text.c_str());
        return 0;
    }
    if (branch == 9) {
        std::u16string text = Units(data + 1, size - 1);
        char16_t out[32];
        ExtractDelimited(out, text.c_str(), size > 1 ? data[1] : u'<', 1 + (size % 31));
        return 0;
    }
    if (branch == 10) {
        IsOpenableAddress(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    if (size < 10)
        return 0;
    int32_t flags = (data[1] | data[2] << 8) & 0xFFFF;
    int32_t width = 1 + data[3];
    int32_t scroll = data[4] * 3;
    int32_t caret = data[5] == 255 ? -1 : data[5];
    int32_t selection = data[6] == 255 ? -1 : data[6];
    int32_t px = data[7], py = data[8];
    std::u16string text = Units(data + 10, size - 10);

    HtmlDocument doc(text, flags, 0x7FFF);
    constexpr int32_t kW = 160, kH = 90;
    std::vector<uint16_t> pixels(kW * kH + 1, 0x1234);
    ScreenRect clip{static_cast<int32_t>(data[9] % 20) - 5, 3, std::min(kW + 5, 10 + width), kH + 3};
    doc.Render(pixels.data(), kW, kH, &clip, scroll, caret, selection, (flags & 0x80) != 0);
    g_rendersInside.Require(pixels[kW * kH] == 0x1234);
    int32_t widest = 0, height = 0;
    doc.Measure(width, &widest, &height, data[9] & 7, caret < 0 ? 0 : caret, (data[9] & 8) != 0);
    std::u16string target;
    doc.LinkAt(px % kW, py % kH, &target);
    ScreenRect inside{0, 0, kW, kH};
    doc.CharIndexAt(px, py, &inside, scroll);
    int32_t cx = 0, cy = 0;
    doc.CaretPosition(caret, &cx, &cy, &inside, scroll);
    DrawHtmlDocument(text, flags | kHtmlNoFrame, 0x7FFF, pixels.data(), kW, kH, &clip);
    return 0;
}
