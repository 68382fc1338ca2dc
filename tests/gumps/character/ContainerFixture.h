// A container window over a small world: the player with a backpack and a bank box, the art of a
// backpack, a minimised backpack and a chest, item art whose pixels tell the hue paths apart,
// and the client's sent packets captured.
#pragma once

#include "core/DataFiles.h"
#include "fixtures/SentPackets.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/WorldWriters.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/ContainerGump.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "net/Socket.h"
#include "ui/DragGump.h"
#include "ui/UiFixture.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/SceneGrid.h"
#include "world/Terrain.h"
#include "world/WorldLists.h"
#include "world/WorldPackets.h"

#include <vector>

namespace gumptest {

using Bytes = std::vector<uint8_t>;

// Builds a small client world out of generated data files and hand-made server packets, so that
// container windows can be tested without a shard. Set-up writes the tile data, loads two hues,
// centres the map on the player and equips the backpack by packet. Tests then open windows and add
// items through the client's own packet handlers, and read the outcome from the window's pixels or
// from the captured packets. Much of this state is global, so tear-down has to undo it before the
// next test.
inline constexpr uint32_t kPlayerSerial = 0x00000ABC;
inline constexpr uint32_t kBackpack = 0x40000100;
inline constexpr int32_t kBackpackGraphic = 0x0E75; // art 60
inline constexpr int32_t kChestGraphic = 0x0E40;    // art 9 (not in the table)
inline constexpr int32_t kPouchGraphic = 0x0E79;    // a container inside the backpack: art 9
inline constexpr int32_t kShirtGraphic = 0x1517;    // partial hue
inline constexpr int32_t kGemGraphic = 0x0F0F;      // stackable, not drawn by amount
inline constexpr int32_t kHairGraphic = 0x203B;     // wearable on layer 11
inline constexpr int32_t kCorpseGraphic = 0x2006;
inline constexpr uint16_t kArtColour = 0x0842;
// Colours are 15-bit, five bits per channel: red in the top five (0x7C00), green in the middle
// (0x03E0), blue at the bottom (0x001F).
inline constexpr uint16_t kWhite = 0x7FFF;
inline constexpr uint16_t kRed = 0x7C00;
inline constexpr uint16_t kBlue = 0x001F;   // the end of the item hue 10 (index 9)
inline constexpr uint16_t kGreen = 0x03E0;  // the end of the hover hue (index 53)
inline constexpr int32_t kItemSize = 10;    // every item image is 10 x 10

// Left half white (grey: hued by the partial path), right half red (kept by it).
inline uint16_t HalfWhiteHalfRed(int32_t x, int32_t) { return x < 5 ? kWhite : kRed; }

// Appends v high byte first, so 0x40000100 becomes 40 00 01 00. The buffer is taken by value and
// returned, which lets calls nest as in U16(U32({0x24}, container), art).
inline Bytes U32(Bytes b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
    return b;
}
// Appends only the low 16 bits of v, high byte first; anything above them is dropped.
inline Bytes U16(Bytes b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
    return b;
}

class ContainerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        using fixtures::ItemTileDef;
        // The second value holds the tile flags and the fourth the layer. The shirt has 0x40000 on
        // top of the hair's 0x400000, and that extra bit selects the partial hue path. 0x800 is
        // what makes the gem stackable.
        std::vector<ItemTileDef> tiles = {
            {kBackpackGraphic, 0x200000, 3, 21, 0, 600, 0, 0, 4, "backpack"},
            {kChestGraphic, 0x200000, 20, 0, 0, 0, 0, 0, 4, "chest"},
            {kPouchGraphic, 0x200000, 1, 0, 0, 0, 0, 0, 2, "pouch"},
            {kShirtGraphic, 0x440000, 1, 5, 0, 400, 0, 0, 1, "shirt"},
            {kGemGraphic, 0x800, 0, 0, 0, 0, 0, 0, 0, "gem"},
            {kHairGraphic, 0x400000, 0, 11, 0, 0, 0, 0, 0, "hair"},
        };
        // A derived fixture's tiles must join the list before the file is written below.
        for (const ItemTileDef& extra : ExtraTiles())
            tiles.push_back(extra);
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({{3, 0, 3, "grass"}}, tiles));
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        // Table indices start at 0 and item hues at 1, so item hue 10 reads index 9.
        // Full-brightness pixels take the end of a gradient, which is why white turns into exactly
        // kBlue.
        const std::string hues = fixtures::MakeHuesMul(
            {fixtures::GradientHue(9, kBlue, "Blue"), fixtures::GradientHue(53, kGreen, "Hover")});
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(hues.data()), hues.size()});
        WorldModelStartup();
        ClearCellGrid();
        MapCenterX = 100;
        MapCenterY = 100;
        MoveCellWindow();
        m_player = CreatePlayerObject(kPlayerSerial);
        m_player->PlaceAt(PackXY(100, 100), 0);
        SetSentPacketSink(&m_sentRecorder);
        // The player must exist by now, since the packet names it as the wearer.
        Receive(HandleEquipItem, Equip(kBackpack, kBackpackGraphic, 21, kPlayerSerial));
        // A fixed time lets tests step the clock to a known side of it: 100 ms is within a double
        // click, 501 ms is past it.
        platform::SetDoubleClickTimeForTesting(500);
        RegisterDragGumps();
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so the global sink must let go of it before
        // the fixture dies.
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        // Drops the pointer to the drag gump, which was deleted with the other gumps just above.
        DraggedItem = {};
        PickUpPending = false;
        FlushCellGrid();
        WorldModelShutdown();
        ClearCellGrid();
        // Undoes the option for the tests that switch it on, so that later ones again see 15-bit
        // pixels.
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        std::map<int32_t, std::vector<uint8_t>> art = fixtures::MakeDemoCursorArt();
        // Item art follows the 0x4000 land tiles in the art index, hence the offset.
        for (int32_t graphic : {kShirtGraphic, kGemGraphic, kHairGraphic, kPouchGraphic})
            art[0x4000 + graphic] = fixtures::MakeArtRecordFrom(kItemSize, kItemSize, HalfWhiteHalfRed);
        return art;
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // Each image is one flat colour, so a single pixel tells which art was drawn there.
        return {{60, fixtures::MakeSolidGump(230, 200, kArtColour)},
                {80, fixtures::MakeSolidGump(30, 20, 0x1111)},
                {9, fixtures::MakeSolidGump(150, 220, kArtColour)},
                {2330, fixtures::MakeSolidGump(282, 230, kArtColour)},
                {3000, fixtures::MakeSolidGump(10, 10, 0x5555)}, // a board piece: graphic 11369 + 3000
                {69, fixtures::MakeSolidGump(4, 4, 0x2222)},
                {70, fixtures::MakeSolidGump(4, 4, 0x3333)}};
    }

    virtual std::vector<fixtures::ItemTileDef> ExtraTiles() { return {}; }
    static void Receive(void (*handler)(std::span<const uint8_t>), const Bytes& packet) { handler(packet); }
    // Builds 0x2E: item, graphic, a zero byte, layer, wearer and hue, 15 bytes in all.
    static Bytes Equip(uint32_t item, int32_t graphic, uint8_t layer, uint32_t mobile, uint16_t hue = 0)
    {
        Bytes b = U16(U32({0x2E}, item), static_cast<uint32_t>(graphic));
        b.push_back(0);
        b.push_back(layer);
        return U16(U32(b, mobile), hue);
    }
    // Builds 0x25: item, graphic, a zero byte, amount, x, y, container and hue, 20 bytes in all.
    static Bytes Contained(uint32_t item, int32_t graphic, uint16_t amount, int32_t x, int32_t y, uint32_t container,
                           uint16_t hue = 0)
    {
        Bytes b = U16(U32({0x25}, item), static_cast<uint32_t>(graphic));
        b.push_back(0);
        b = U16(U16(U16(b, amount), static_cast<uint32_t>(x)), static_cast<uint32_t>(y));
        return U16(U32(b, container), hue);
    }
    static Bytes OpenPacket(uint32_t container, uint16_t art) { return U16(U32({0x24}, container), art); }

    // Opens the backpack's window at (0, 0) through the container packet.
    ContainerGump* OpenBackpack()
    {
        // The new window becomes the head of the gump list. Moving it to (0, 0) makes screen and
        // window coordinates equal, which lets tests pass the same numbers to Click and
        // ContainerItemAt.
        HandleOpenContainer(OpenPacket(kBackpack, 60));
        auto* window = GumpCast<ContainerGump>(GetTopGumpHead());
        if (window != nullptr)
            MoveGumpTo(window, 0, 0, 1, nullptr, 0);
        return window;
    }
    // Goes through the packet handler, so the item may end up away from x, y when they fall
    // outside the container's layout; read m_x and m_y for the real place.
    Item* Add(uint32_t serial, int32_t graphic, int32_t x, int32_t y, uint16_t amount = 1, uint16_t hue = 0,
              uint32_t container = kBackpack)
    {
        HandleContainerItem(Contained(serial, graphic, amount, x, y, container, hue));
        return FindObjectBySerial(serial);
    }
    // Rows are m_stride pixels apart, not m_width. The point must lie inside the image, as nothing
    // here checks it.
    static uint16_t Pixel(ContainerGump* g, int32_t x, int32_t y)
    {
        return GumpBlockPixels(g->ImageBlock(0))[static_cast<size_t>(y) * g->m_stride + x];
    }
    // The clock does not move between press and release; a second call within 500 ms makes a
    // double click.
    void Click(int32_t x, int32_t y)
    {
        Mouse(platform::MessageType::LeftButtonDown, x, y);
        Mouse(platform::MessageType::LeftButtonUp, x, y);
    }
    std::vector<Bytes> SentWithId(PacketId id) const
    {
        std::vector<Bytes> out;
        for (const Bytes& b : sent)
            if (!b.empty() && b[0] == ToByte(id))
                out.push_back(b);
        return out;
    }

    PlayerMobile* m_player = nullptr;
    // Must stay declared before m_sentRecorder, which is bound to it while the members are
    // initialised in order.
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

} // namespace gumptest
