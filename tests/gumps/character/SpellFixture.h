// The spell windows over the container fixture's small world: the spellbook, icon and ability art
// with sizes that make the page arithmetic easy to follow, uniform fonts (font 9: rows 10 pixels
// high), a hue for the toggled and selected pictures, the spell tables built and the spell state
// reset around each test.
#pragma once

#include "ContainerFixture.h"

#include "core/Session.h"
#include "fixtures/FontWriters.h"
#include "graphics/AsciiFonts.h"
#include "gumps/character/IconGumps.h"
#include "gumps/character/SpellbookGump.h"
#include "gumps/character/Spells.h"
#include "net/PacketIds.h"
#include "ui/Macros.h"

#include <optional>

namespace gumptest {

inline constexpr uint16_t kBookColour = 0x2945;
inline constexpr uint16_t kIconGrey = 0x4210;     // r = g = b = 16: every hue span takes it
inline constexpr uint16_t kToggledEnd = 0x7C1F;   // the end of hue index 32 (hue 33)
inline constexpr uint16_t kPrevCornerColour = 0x0111;
inline constexpr uint16_t kNextCornerColour = 0x0222;
inline constexpr int32_t kSpellbookGraphic = 0x0EFA; // book type 1
inline constexpr int32_t kPaladinBookGraphic = 0x2252; // book type 3
inline constexpr int32_t kAxeGraphic = 3907;         // primary 1, secondary 5
inline constexpr int32_t kGreatAxeGraphic = 3568;    // primary 13, secondary 11 (unlisted)
inline constexpr int32_t kLineHeight = 10;           // font 9's "Aq"
inline constexpr int32_t kIconSize = 20;             // every spell and ability icon

// A grey icon whose top-left pixel is 0 (so "pixel for pixel" copies show it).
inline uint16_t GreyIcon(int32_t x, int32_t y) { return x == 0 && y == 0 ? 0 : kIconGrey; }

class SpellTest : public ContainerTest {
protected:
    void SetUp() override
    {
        BuildSpellTable();
        ContainerTest::SetUp();
        const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(9, kBlue, "Blue"),
                                                        fixtures::GradientHue(32, kToggledEnd, "Toggled"),
                                                        fixtures::GradientHue(53, kGreen, "Hover")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(4, 10, 2, 0x6318));
        const std::string bytes = fixtures::MakeFontsMul(fonts);
        ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ResetSpellState();
        SetLastSpell(-1);
    }
    void TearDown() override
    {
        ResetSpellState();
        SetLastSpell(-1);
        SetFeatureFlags(0);
        FreeAsciiFonts();
        ContainerTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> g = ContainerTest::ExtraGumpArt();
        for (int32_t id : {2220, 11009, 11010})
            g[id] = fixtures::MakeSolidGump(400, 215, kBookColour);
        for (int32_t id : {2234, 11012, 11013})
            g[id] = fixtures::MakeSolidGump(40, 40, kBookColour);
        g[2235] = fixtures::MakeSolidGump(15, 15, kPrevCornerColour);
        g[2236] = fixtures::MakeSolidGump(15, 15, kNextCornerColour);
        for (int32_t id = 2225; id <= 2232; ++id)
            g[id] = fixtures::MakeSolidGump(30, 15, static_cast<uint16_t>(0x0300 + id - 2225));
        for (int32_t id = 2221; id <= 2224; ++id)
            g[id] = fixtures::MakeSolidGump(8, 8, 0x0333);
        g[2101] = fixtures::MakeSolidGump(20, 2, 0x0444);
        for (int32_t id = 2240; id < 2240 + 64; ++id)
            g[id] = fixtures::MakeGumpFrom(kIconSize, kIconSize, GreyIcon);
        for (int32_t id = 0x5100; id < 0x5100 + 10; ++id)
            g[id] = fixtures::MakeGumpFrom(kIconSize, kIconSize, GreyIcon);
        g[2241] = fixtures::MakeSolidGump(40, 50, 0x0555);
        for (int32_t ability = 1; ability <= 23; ++ability)
            g[0x51FF + ability] = fixtures::MakeSolidGump(kIconSize, kIconSize, static_cast<uint16_t>(ability << 10));
        return g;
    }
    std::vector<fixtures::ItemTileDef> ExtraTiles() override
    {
        return {{kSpellbookGraphic, 0, 1, 1, 0, 0, 0, 0, 1, "spellbook"},
                {kPaladinBookGraphic, 0, 1, 1, 0, 0, 0, 0, 1, "book of vows"},
                {kAxeGraphic, 0x400000, 4, 1, 0, 0, 0, 0, 1, "war axe"},
                {kGreatAxeGraphic, 0x400000, 8, 2, 0, 0, 0, 0, 1, "great axe"},
                {3908, 0x400000, 4, 1, 0, 0, 0, 0, 1, "war axe"},
                {9728, 0x400000, 4, 1, 0, 0, 0, 0, 1, "short spear"},
                {9729, 0x400000, 4, 1, 0, 0, 0, 0, 1, "short spear"},
                {9772, 0x400000, 8, 2, 0, 0, 0, 0, 1, "war fork"},
                {9773, 0x400000, 8, 2, 0, 0, 0, 0, 1, "war fork"},
                {9816, 0x400000, 8, 2, 0, 0, 0, 0, 1, "long glaive"},
                {9817, 0x400000, 8, 2, 0, 0, 0, 0, 1, "long glaive"}};
    }

    // A spellbook in the backpack holding the spells (array mode: the contents packet fills it).
    SpellbookItem* MakeBook(uint32_t serial, int32_t graphic, std::initializer_list<int32_t> spells)
    {
        SetFeatureFlags(0x20);
        Add(serial, graphic, 10, 10);
        auto* book = static_cast<SpellbookItem*>(FindObjectBySerial(serial));
        if (book != nullptr)
            book->m_spells.assign(spells);
        return book;
    }
    // Opens the book's window through 0x24 with 0xFFFF, moved to the screen's top-left.
    SpellbookGump* OpenBook(uint32_t serial)
    {
        HandleOpenContainer(OpenPacket(serial, 0xFFFF));
        auto* book = GumpCast<SpellbookGump>(FindTopGumpOfKind(GumpKind::Spellbook));
        if (book != nullptr)
            MoveGumpTo(book, 0, 0, 1, nullptr, 0);
        return book;
    }
    // Image 0 as the gump's picture is read (a book composes a waiting spread first).
    static uint16_t ImagePixel(Gump* g, int32_t x, int32_t y, int32_t image = 0)
    {
        const uint16_t* pixels = image == 0 ? g->GetPixels() : GumpBlockPixels(g->ImageBlock(image));
        return pixels[static_cast<size_t>(y) * g->m_stride + x];
    }
    // What was sent (of the id, or all) as it goes on the wire (the recorder keeps the length
    // fields in host order).
    std::vector<Bytes> SentOnWire(std::optional<PacketId> id = std::nullopt) const
    {
        std::vector<Bytes> out;
        for (Bytes b : sent) {
            if (b.empty() || (id && b[0] != ToByte(*id)))
                continue;
            if (b.size() >= 3 && (b[0] == ToByte(PacketId::TextCommand) || b[0] == ToByte(PacketId::GeneralInfo) ||
                                  b[0] == ToByte(PacketId::EncodedCommand)))
                std::swap(b[1], b[2]);
            out.push_back(b);
        }
        return out;
    }
    // A left press and release at a screen point, the tick moved by `after` milliseconds between.
    void ClickAt(int32_t x, int32_t y, uint32_t after = 0)
    {
        MoveTo(x, y);
        Mouse(platform::MessageType::LeftButtonDown, x, y);
        now += after;
        Mouse(platform::MessageType::LeftButtonUp, x, y);
    }
    // Moves the tick on and lets the gump under the cursor see it.
    void Wait(uint32_t ms)
    {
        now += ms;
        UpdateMouseHover();
    }
};

} // namespace gumptest
