// The server's question windows and the journal views on a headless screen: the dialog art of
// the demo set, fonts whose sizes make text heights known (ASCII glyphs 4 x 10, so an 8-bit line
// is 10 rows; Unicode glyphs advance 4 and a line is 18 rows), a few item tiles and pictures,
// an empty journal and the client's sent packets captured.
#pragma once

#include "core/DataFiles.h"
#include "core/Memory.h"
#include "fixtures/DialogArt.h"
#include "fixtures/FontWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/SentPackets.h"
#include "fixtures/WorldWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/Hues.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/UiFixture.h"
#include "world/Tiledata.h"
#include "world/WorldLists.h"

#include <optional>
#include <string>
#include <vector>

namespace gumptest {

using Bytes = std::vector<uint8_t>;

inline constexpr uint16_t kAxe = 0x0F49;    // tile "axe", article "an"
inline constexpr uint16_t kBell = 0x1C12;   // tile "bell", article "a"
inline constexpr uint16_t kBlank = 0x1D00;  // no picture at all
inline constexpr uint16_t kChart = 0x14EB;  // a map item
inline constexpr int32_t kAxeWidth = 44;    // item pictures: the axe 44 x 30, the bell 20 x 20
inline constexpr int32_t kBellWidth = 20;
inline constexpr int32_t kPlaceholderWidth = 10; // art 0x4000
inline constexpr uint16_t kTextColour = 0x7C00;
// A hue whose colours run from black to blue (its number as the server sends it; record 6).
inline constexpr uint16_t kHueBlue = 7;

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes Be32(Bytes b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
    return b;
}
inline Bytes Be16(Bytes b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
    return b;
}
inline Bytes Text(Bytes b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
// A variable-length packet: the id, the length, then the body.
inline Bytes Variable(uint8_t id, const Bytes& body) { return Bytes{id} + Be16({}, body.size() + 3) + body; }

class DialogTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        m_folder.WriteFile("tiledata.mul",
                           fixtures::MakeTiledata({{3, 0, 3, "grass"}},
                                                  {{kAxe, 0x8000, 1, 0, 0, 0, 0, 0, 1, "axe"},
                                                   {kBell, 0x4000, 1, 0, 0, 0, 0, 0, 1, "bell"},
                                                   {kBlank, 0, 1, 0, 0, 0, 0, 0, 1, "blank"},
                                                   {kChart, 0x100000, 1, 0, 0, 0, 0, 0, 1, "chart"}}));
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        WorldModelStartup();
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(4, 10, 0, kTextColour));
        m_fonts = fixtures::MakeFontsMul(fonts);
        ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fonts.data()), m_fonts.size()), 0);
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = u'!'; c <= u'~'; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
        m_unifont = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(kHueBlue - 1, 0x001F, "Blue")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        JournalInit();
        SetSentPacketSink(&m_recorder);
        platform::SetDoubleClickTimeForTesting(500);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        JournalShutdown();
        WorldModelShutdown();
        UnloadUnicodeFonts();
        FreeAsciiFonts();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override { return fixtures::DemoDialogWindowGumpArt(); }
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        std::map<int32_t, std::vector<uint8_t>> art = fixtures::MakeDemoCursorArt();
        art[0x4000] = fixtures::MakeArtRecordFrom(kPlaceholderWidth, 10, [](int32_t, int32_t) -> uint16_t { return 0x1111; });
        art[0x4000 + kAxe] = fixtures::MakeArtRecordFrom(kAxeWidth, 30, [](int32_t, int32_t) -> uint16_t { return 0x7FFF; });
        art[0x4000 + kBell] = fixtures::MakeArtRecordFrom(kBellWidth, 20, [](int32_t, int32_t) -> uint16_t { return 0x03E0; });
        return art;
    }
    std::vector<Bytes> SentWithId(PacketId id) const
    {
        std::vector<Bytes> out;
        for (const Bytes& b : sent)
            if (!b.empty() && b[0] == ToByte(id))
                out.push_back(b);
        return out;
    }
    void Click(int32_t x, int32_t y)
    {
        Mouse(platform::MessageType::LeftButtonDown, x, y);
        Mouse(platform::MessageType::LeftButtonUp, x, y);
    }
    void DoubleClick(int32_t x, int32_t y)
    {
        Click(x, y);
        now += 50;
        Click(x, y);
    }

    std::string m_fonts;
    std::string m_unifont;
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder m_recorder{sent};
};

} // namespace gumptest
