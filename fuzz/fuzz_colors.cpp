// The colour inputs: "hues.mul", "palette.mul" and "animinfo.mul" from arbitrary bytes, and the
// colour texts of the configuration and of HTML ("#rrggbb", "-hue", numbers, colour names).
// The first byte picks the branch; the rest is the file or the text.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "core/Config.h"
#include "core/DataFiles.h"
#include "graphics/ArtImages.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "graphics/TextStyle.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <string>

namespace {

fuzzchecks::Rule g_colorNameInRange("named colour is none or a colour");

struct State {
    std::string folder;
    std::string text;
    std::u16string wide;
};

State& Setup()
{
    static State state = [] {
        State s;
        s.folder = fuzzinput::PrivateFolder() + "/data";
        std::filesystem::create_directories(s.folder);
        SetDataDirectory(s.folder);
        return s;
    }();
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    State& s = Setup();
    const std::span<const uint8_t> body(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0: { // "hues.mul"
        LoadHuesFromBytes(body);
        for (int32_t hue : {-1, 0, 1, 2999, 3000, 0x7FFF, static_cast<int32_t>(size)}) {
            GetHueColors(hue);
            HueColor(hue, static_cast<int32_t>(size));
            GetHueEntry(hue);
        }
        FindNearestHue(static_cast<uint16_t>(size * 977));
        break;
    }
    case 1: // "palette.mul"
        LoadPaletteFromBytes(body);
        GetPalette();
        break;
    case 2: { // "animinfo.mul", read as the client reads it
        fuzzinput::WriteBytes(s.folder + "/animinfo.mul", body);
        LoadAnimInfo();
        for (int32_t bodyId : {-1, 0, 999, 1000})
            GetAnimInfo(bodyId);
        platform::SetBackend(nullptr); // forgets the "File Error" box of a damaged file
        break;
    }
    case 3: // a configuration colour
        s.text.assign(fuzzinput::AsText(body));
        (void)ParseColorText(s.text.c_str());
        break;
    default: { // an HTML colour name or value
        const char16_t* text = fuzzinput::Utf16Text(body, s.wide);
        const int32_t named = ParseHtmlColorName(text);
        g_colorNameInRange.Require(named >= -1 && named <= 0x7FFF);
        (void)ParseHtmlColorValue(text);
        break;
    }
    }
    return 0;
}
