// Status windows, health bars, target bars and the party over a small world: the player and a
// few mobiles, the art of the status forms and bars in colours that tell the pieces apart, hues
// whose last colour names them, a uniform ASCII font, and the client's sent packets captured.
#pragma once

#include "ContainerFixture.h"

#include "core/Session.h"
#include "fixtures/FontWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/SurfacePrimitives.h"
#include "gumps/character/PartyGump.h"
#include "gumps/character/StatusGump.h"
#include "gumps/character/TargetGump.h"
#include "gumps/interaction/Journal.h"
#include "net/Dispatcher.h"

#include <cstring>
#include <string>

namespace gumptest {

inline constexpr uint16_t kFullColour = 0x0C63;
inline constexpr uint16_t kBarColour = 0x1084;
inline constexpr uint16_t kBackColour = 0x14A5;
inline constexpr uint16_t kFillColour = 0x18C6;
inline constexpr uint16_t kPoisonFill = 0x1CE7;
inline constexpr uint16_t kPartyBack = 0x2108;
inline constexpr uint16_t kPartyFill = 0x7FFF; // red channel 31: a hue gives its last colour
inline constexpr uint16_t kTargetBack = 0x7C00;
inline constexpr uint16_t kTargetFill = 0x7FFF;
// The last colours of the hues the bars use (record index = hue number, as the bars set it).
inline constexpr uint16_t kHue89 = 0x03E0;
inline constexpr uint16_t kHue63 = 0x7C00;
inline constexpr uint16_t kHue368 = 0x7C1F;
inline constexpr uint16_t kHue1153 = 0x001F;
inline constexpr uint16_t kHue16 = 0x7FE0;
inline constexpr uint16_t kHue902 = 0x3DEF;

// Leaves the window pictures' kept memory full of a closed window's pixels (0x7C00) at the given
// size: a window made next may take it, and must clear what its art does not cover.
inline void LeaveAClosedWindowsPixels(int32_t width, int32_t height)
{
    auto* window = new Gump();
    window->m_width = window->m_stride = width;
    window->m_height = height;
    uint16_t* block = window->EnsureImageBlock(0, width, height);
    ASSERT_NE(block, nullptr);
    FillPixels(GumpBlockPixels(block), static_cast<size_t>(width) * height, 0x7C00);
    delete window;
}

class StatusTest : public ContainerTest {
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        const std::string hues = fixtures::MakeHuesMul(
            {fixtures::GradientHue(9, kBlue, "Blue"), fixtures::GradientHue(16, kHue16, "Yellow"),
             fixtures::GradientHue(53, kGreen, "Hover"), fixtures::GradientHue(63, kHue63, "Red"),
             fixtures::GradientHue(89, kHue89, "Green"), fixtures::GradientHue(368, kHue368, "Poison"),
             fixtures::GradientHue(902, kHue902, "Text"), fixtures::GradientHue(1153, kHue1153, "Mana")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(4, 8, 0, 0x7FFF));
        m_fonts = fixtures::MakeFontsMul(fonts);
        ASSERT_EQ(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(m_fonts.data()), m_fonts.size()), 10);
        StatusBarSlots().fill(0);
        GetPartyMemberTable().Clear();
        RegisterStatusPacketHandlers();
        RegisterPartyPacketHandlers();
        // Some requests go out only while a game connection exists.
        SetMainConnection(&m_connection);
    }
    void TearDown() override
    {
        DeleteAllGumps();
        SetMainConnection(nullptr);
        StatusBarSlots().fill(0);
        GetPartyMemberTable().Clear();
        FreeAsciiFonts();
        ContainerTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = ContainerTest::ExtraGumpArt();
        art.emplace(10860, fixtures::MakeSolidGump(412, 172, kFullColour));
        art.emplace(2051, fixtures::MakeSolidGump(160, 52, kBarColour));
        art.emplace(2052, fixtures::MakeSolidGump(160, 52, kBarColour));
        art.emplace(2055, fixtures::MakeSolidGump(160, 52, kBarColour));
        art.emplace(2053, fixtures::MakeSolidGump(109, 11, kBackColour));
        art.emplace(2054, fixtures::MakeSolidGump(109, 11, kFillColour));
        art.emplace(2056, fixtures::MakeSolidGump(109, 11, kPoisonFill));
        art.emplace(2057, fixtures::MakeSolidGump(109, 11, kPoisonFill));
        art.emplace(40, fixtures::MakeSolidGump(109, 11, kPartyBack));
        art.emplace(41, fixtures::MakeSolidGump(109, 11, kPartyFill));
        for (int32_t id : {2435, 2437, 2092, 2360, 2361, 2362})
            art.emplace(id, fixtures::MakeSolidGump(10, 10, static_cast<uint16_t>(0x0400 + id)));
        art.emplace(4200, fixtures::MakeSolidGump(40, 8, kTargetBack));
        art.emplace(4201, fixtures::MakeSolidGump(40, 8, kTargetFill));
        return art;
    }

    // A mobile placed near the player (in the world list; the world's shutdown releases it).
    Mobile* AddMobile(uint32_t serial, int32_t notoriety = 1)
    {
        auto* mobile = new Mobile(serial, 400, 0);
        mobile->PlaceAt(PackXY(101, 100), 0);
        mobile->SetNotoriety(notoriety);
        return mobile;
    }
    // 0x11 for a serial: name, hits, rename flag and version; the later blocks filled with
    // their field numbers so that each lands in a field of its own.
    static Bytes StatusPacket(uint32_t serial, const std::string& name, uint16_t hits, uint16_t maxHits,
                              uint8_t version, uint8_t rename = 0)
    {
        Bytes b = {0x11, 0, 0};
        b = U32(b, serial);
        std::string field = name;
        field.resize(30, '\0');
        b.insert(b.end(), field.begin(), field.end());
        b = U16(U16(b, hits), maxHits);
        b.push_back(rename);
        b.push_back(version);
        if (version >= 1) {
            b.push_back(1);                        // sex
            b = U16(U16(U16(b, 100), 101), 102);   // str, dex, int
            b = U16(U16(U16(U16(b, 50), 60), 30), 40); // stamina / max, mana / max
            b = U32(b, 1234);                      // gold
            b = U16(U16(b, 7), 88);                // value B, value A
        }
        if (version >= 2)
            b = U16(b, 250);
        if (version >= 3) {
            b.push_back(2);
            b.push_back(6);
        }
        if (version >= 4) {
            for (uint32_t v : {11u, 12u, 13u, 0xFFF2u, 15u})
                b = U16(b, v);
            b = U16(U16(b, 3), 9); // value D (low), value C (high)
            b = U32(b, 4321);
        }
        return b;
    }
    // A 0xBF packet of a sub-command with its fields, handed to the dispatcher's 0xBF handler.
    static void GeneralInfo(uint16_t sub, const Bytes& fields)
    {
        Bytes b = U16({0xBF}, static_cast<uint32_t>(5 + fields.size()));
        // The dispatcher sees the length in host order.
        const auto length = static_cast<uint16_t>(5 + fields.size());
        std::memcpy(&b[1], &length, 2);
        b = U16(b, sub);
        b.insert(b.end(), fields.begin(), fields.end());
        HandleGeneralInfo(b);
    }
    static uint16_t Pixel(Gump* g, int32_t image, int32_t x, int32_t y)
    {
        return GumpBlockPixels(g->ImageBlock(image))[static_cast<size_t>(y) * g->m_stride + x];
    }
    std::vector<Bytes> SentGeneralInfo(uint16_t sub) const
    {
        std::vector<Bytes> out;
        for (const Bytes& b : SentWithId(PacketId::GeneralInfo))
            if (b.size() >= 5 && (b[3] << 8 | b[4]) == sub)
                out.push_back(b);
        return out;
    }

    std::string m_fonts;
    GameConnection m_connection;
};

} // namespace gumptest
