// The whole client entering the demo world served by the loopback peer: the real start-up, the
// real main loop run headless on injected clocks, and the world handlers the start-up installs.
// The login screens are not built, so the test plays their part (relay, character choice) with
// the builders and handlers of its own, as the login subsystem does.
#include "fixtures/DemoShardTest.h"
#include "media/SoundPackets.h"
#include "world/WorldHooks.h"
#include "core/Session.h"

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "ui/Targeting.h"
#include "world/SceneGrid.h"
#include "world/View.h"
#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/OptionTables.h"
#include "core/Memory.h"
#include "core/ProgramState.h"
#include "login/LoginFlow.h"
#include "fixtures/TerrainWriters.h"
#include "gumps/interaction/Journal.h"
#include "net/Ciphers.h"
#include "net/Dispatcher.h"
#include "net/GameConnection.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"
#include "peer/TestServer.h"
#include "gumps/interaction/OverheadText.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/SpeechLabel.h"
#include "ui/Gump.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "world/ItemOperations.h"
#include "world/Mobile.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

bool JournalHas(const std::string& text)
{
    const auto& journal = GetJournal();
    return std::any_of(journal.begin(), journal.end(), [&](const JournalEntry& e) { return e.text == text; });
}

class ClientWorldTest : public fixtures::DemoShardTest {
protected:
    void BeforeStartup() override { platform::SetCalendarSourceForTesting([this] { return m_seconds; }); }

    int64_t m_seconds = 1000;
};

TEST_F(ClientWorldTest, EnteringTheWorldPlacesThePlayerAndSendsTheFiveRequestsInOrder)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();

    // After the character choice: 0x34 type 5, 0xBD, 0xBF 5, 0xBF 11, 0xBF 15, in that order.
    ASSERT_TRUE(RunUntil([this] { return GameReceived(PacketId::GeneralInfo).size() >= 3; }));
    std::vector<std::vector<uint8_t>> requests;
    bool chosen = false;
    for (const peer::ClientPacket& p : m_server.Received(peer::Side::Game)) {
        chosen = chosen || p.id == 0x5D;
        if (chosen && (p.id == 0x34 || p.id == 0xBD || p.id == 0xBF))
            requests.push_back(p.bytes);
    }
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(requests[0], BuildStatusRequest(5, world.player.serial).WireBytes());
    EXPECT_EQ(requests[1][0], ToByte(PacketId::ClientVersion));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&requests[1][3])), "4.0.11e");
    const uint8_t subCommands[] = {5, 11, 15};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(requests[2 + i][0], ToByte(PacketId::GeneralInfo));
        EXPECT_EQ(requests[2 + i][4], subCommands[i]);
    }
    EXPECT_EQ(requests[2], BuildScreenSizeInfo(640, 480).WireBytes());
    EXPECT_TRUE(IsLoginConfirmed());
    EXPECT_TRUE(IsInGame());
    EXPECT_EQ(m_client.Backend().Title(), "Velmora Online - Tester (Velmora Test)");

    // The player where the world put it, dressed.
    ASSERT_TRUE(IsValidObject(ThePlayer));
    EXPECT_EQ(ThePlayer->Serial(), world.player.serial);
    EXPECT_EQ(ThePlayer->m_x, world.player.x);
    EXPECT_EQ(ThePlayer->m_y, world.player.y);
    EXPECT_EQ(ThePlayer->m_z, fixtures::DemoWorldAltitude(world.player.x, world.player.y));
    for (const peer::Equipment& e : world.playerEquipment) {
        ASSERT_NE(ThePlayer->GetLayerItem(e.layer), nullptr) << int{e.layer};
        EXPECT_EQ(ThePlayer->GetLayerItem(e.layer)->Serial(), e.serial);
    }
    // Items on the demo land, the chest filled, the mobiles dressed.
    Item* coins = FindObjectBySerial(0x40000200);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_amount, 250);
    EXPECT_EQ(coins->m_z, fixtures::DemoWorldAltitude(coins->m_x, coins->m_y));
    Item* chest = FindObjectBySerial(world.chest);
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(chest->IsContainer());
    EXPECT_EQ(static_cast<ContainerItem*>(chest)->ChildCount(), static_cast<int32_t>(world.chestContents.size()));
    for (size_t i = 0; i < world.mobiles.size(); ++i) {
        Item* m = FindObjectBySerial(world.mobiles[i].serial);
        ASSERT_NE(m, nullptr) << i;
        ASSERT_TRUE(m->IsMobile());
        for (const peer::Equipment& e : world.mobileEquipment[i])
            EXPECT_NE(static_cast<Mobile*>(m)->GetLayerItem(e.layer), nullptr) << i;
    }
}

TEST_F(ClientWorldTest, AContainerOpensAndFillsAPickUpIsRefusedAndATargetIsAnswered)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    Item* chest = FindObjectBySerial(world.chest);
    ASSERT_NE(chest, nullptr);

    // The chest opens in a window of its own and takes one more item.
    m_server.Send(peer::Side::Game, {peer::OpenContainerPacket(world.chest, 0x3C),
                                     peer::ContainerItemPacket({0x40000220, 0x0EED, 7, 30, 30, world.chest, 0})});
    ASSERT_TRUE(RunUntil([] { return FindObjectBySerial(0x40000220) != nullptr; }));
    bool shown = false;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        shown = shown || g->m_owner == chest;
    EXPECT_TRUE(shown);
    EXPECT_EQ(FindObjectBySerial(0x40000220)->m_parent, chest);

    // The coins go up under the cursor; the server refuses and they come back with the reason.
    Item* coins = FindObjectBySerial(0x40000200);
    ASSERT_NE(coins, nullptr);
    const int16_t x = coins->m_x, y = coins->m_y, z = coins->m_z;
    DraggedItem = {};
    DraggedItem.serial = coins->Serial();
    DraggedItem.graphic = coins->m_graphic;
    DraggedItem.amount = coins->m_amount;
    DraggedItem.xy = PackXY(x, y);
    DraggedItem.z = z;
    coins->Release();
    WorldDragging = 1;
    m_server.Send(peer::Side::Game, peer::PickUpRejectedPacket(1));
    ASSERT_TRUE(RunUntil([] { return JournalHas("That is too far away."); }));
    coins = FindObjectBySerial(0x40000200);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->m_x, x);
    EXPECT_EQ(coins->m_y, y);
    EXPECT_EQ(coins->m_amount, 250);
    EXPECT_EQ(WorldDragging, 0);

    // A target request: the player picks the first mobile, the server hears it.
    m_server.Send(peer::Side::Game, peer::TargetRequestPacket(0, 0xCAFE, 0));
    ASSERT_TRUE(RunUntil([] { return IsTargetCursorUp(); }));
    ASSERT_NE(GetTargetCallback(), nullptr);
    const peer::MobileState& target = world.mobiles[0];
    CommandTarget picked;
    picked.serial = target.serial;
    GetTargetCallback()(&picked);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::Target).empty(); }));
    EXPECT_EQ(GameReceived(PacketId::Target)[0], BuildTargetReply(0, 0xCAFE, 0, target.serial, target.x, target.y,
                                                      static_cast<uint16_t>(target.z), target.body)
                                         .WireBytes());
}

TEST_F(ClientWorldTest, ADeathAnimationEndsInACorpseThatShowsTheEquipment)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    const peer::MobileState& dying = world.mobiles[0];
    const uint32_t corpse = 0x40000400;
    m_server.Send(peer::Side::Game, peer::DeathAnimationPacket(dying.serial, corpse));
    ASSERT_TRUE(RunUntil([&] { return FindObjectBySerial(dying.serial) == nullptr; })) << "marked dying";

    std::vector<peer::Contained> contents;
    std::vector<std::pair<uint8_t, uint32_t>> layers;
    for (const peer::Equipment& e : world.mobileEquipment[0]) {
        contents.push_back({e.serial, e.graphic, 1, 0, 0, corpse, e.hue});
        layers.emplace_back(e.layer, e.serial);
    }
    m_server.Send(peer::Side::Game, {peer::WorldItemPacket(corpse, 0x2006, dying.body, dying.x, dying.y, dying.z),
                                     peer::ContainerContentsPacket(contents), peer::CorpseEquipmentPacket(corpse, layers)});
    ASSERT_TRUE(RunUntil([&] {
        Item* c = FindObjectBySerial(corpse);
        return c != nullptr && c->IsCorpse() && static_cast<Corpse*>(c)->m_equipmentSerials[layers[0].first] != 0;
    }));
    // The death action plays out and the dying mobile gives way to its corpse.
    ASSERT_TRUE(RunUntil([&] { return !IsInDeathTable(corpse, 0); }));
    auto* body = static_cast<Corpse*>(FindObjectBySerial(corpse));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->m_amount, dying.body);
    EXPECT_NE(body->m_placed, 0);
    for (const auto& [layer, serial] : layers) {
        EXPECT_EQ(body->m_equipmentSerials[layer], serial);
        ASSERT_NE(FindObjectBySerial(serial), nullptr);
        EXPECT_EQ(FindObjectBySerial(serial)->m_parent, body);
    }
    EXPECT_EQ(FindObjectBySerial(dying.serial | 0x80000000u), nullptr);
}

TEST_F(ClientWorldTest, TheServerAcceptsWalksOrRefusesThemWhenTheTestAsks)
{
    EnterDemoWorld();
    SendPacket(BuildWalkRequest(0, 1, 0));
    SetPacketHandler(PacketId::MoveAccept, RecordPacket);
    ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::MoveAccept); }));

    // A refused step puts the player back, facing the way the server says.
    m_server.RefuseWalks(true);
    ThePlayer->m_direction = 5;
    SendPacket(BuildWalkRequest(5, 2, 0));
    ASSERT_TRUE(RunUntil([] { return ThePlayer->m_direction != 5; }));
    EXPECT_EQ(ThePlayer->m_direction, m_server.World().player.direction);
    EXPECT_EQ(m_server.CountReceived(peer::Side::Game, 0x02), 2);
}

} // namespace

namespace {

TEST_F(ClientWorldTest, ASingleClickOnAMobileShowsTheNameTheServerGives)
{
    EnterDemoWorld();
    const peer::MobileState& mobile = m_server.World().mobiles[2];
    Item* object = FindObjectBySerial(mobile.serial);
    ASSERT_NE(object, nullptr);
    SendPacket(BuildSingleClick(mobile.serial));
    ASSERT_TRUE(RunUntil([&] { return NewestBark(object) != nullptr; }));
    EXPECT_EQ(NewestBark(object)->m_text.view(), m_server.World().names.at(mobile.serial));
}

TEST_F(ClientWorldTest, ASpokenLineComesBackOverThePlayerAndIntoTheJournal)
{
    EnterDemoWorld();
    SendUnicodeSpeech(u"hello", 0);
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && NewestBark(ThePlayer) != nullptr; }));
    EXPECT_EQ(GameReceived(PacketId::UnicodeSpeechRequest).size(), 1u);
    EXPECT_EQ(NewestBark(ThePlayer)->m_wide, u"hello");
    const auto& journal = GetJournal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().wide, u"Tester: hello");
}

// Text in other languages typed on the speech line as the window system delivers it (one character
// message per UTF-16 unit): sent as UTF-16, said back by the shard, and drawable in the font the
// speech is shown with.
TEST_F(ClientWorldTest, ASpokenLineInOtherLanguagesGoesOutAndComesBackWhole)
{
    const std::u16string typed = u"caf\u00e9 Gr\u00f6\u00dfe \u20ac \u041f\u0440\u0438\u0432\u0435\u0442";
    // Entering the world as the login does it, so that the speech line takes what is typed.
    SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
        RecordPacket(packet);
        HandleLoginComplete(packet);
    });
    EnterDemoWorld();
    SetFocusGump(nullptr); // the world has the keyboard, as after a click on it
    for (char16_t c : typed + u"\r")
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    ASSERT_TRUE(RunUntil([] { return IsValidObject(ThePlayer) && NewestBark(ThePlayer) != nullptr; }));
    const std::vector<std::vector<uint8_t>> said = GameReceived(PacketId::UnicodeSpeechRequest);
    ASSERT_EQ(said.size(), 1u);
    std::u16string sent;
    for (size_t at = 12; at + 1 < said[0].size() && (said[0][at] | said[0][at + 1]) != 0; at += 2)
        sent.push_back(static_cast<char16_t>(said[0][at] << 8 | said[0][at + 1]));
    EXPECT_EQ(sent, typed);
    EXPECT_EQ(NewestBark(ThePlayer)->m_wide, typed);
    ASSERT_FALSE(GetJournal().empty());
    EXPECT_EQ(GetJournal().back().wide, u"Tester: " + typed);
    for (int32_t font : {0, 1, 2}) {
        SetUnicodeFont(font);
        for (char16_t c : typed)
            EXPECT_TRUE(HasUnicodeGlyph(c)) << "font " << font << " U+" << std::hex << static_cast<int>(c);
    }
    SetUnicodeFont(0);
}

// A character made new and placed inside a house enters with the roof over it cut: the house
// comes after the login confirmation placed the player, and the roof must not wait for a step.
TEST_F(ClientWorldTest, ANewCharacterPlacedInAHouseEntersWithTheRoofOverItCut)
{
    SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
        RecordPacket(packet);
        HandleLoginComplete(packet);
    });
    ASSERT_NO_FATAL_FAILURE(ReachCharacterList());
    // The first starting location lies inside the first demo house.
    CharacterCreationValues values;
    values.strength = 60, values.dexterity = 10, values.intelligence = 10;
    values.skill1 = 1, values.value1 = 50, values.skill2 = 2, values.value2 = 30, values.skill3 = 3, values.value3 = 20;
    values.startingLocation = 0;
    const std::array<uint8_t, 30> block{};
    SendPacket(BuildCreateCharacter("Newcomer", block, values));
    ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::LoginComplete); }));
    ASSERT_TRUE(IsValidObject(ThePlayer));
    const fixtures::DemoHouse house = fixtures::DemoHouses()[0];
    ASSERT_LE(std::abs(ThePlayer->m_x - house.x), 2);
    ASSERT_LE(std::abs(ThePlayer->m_y - house.y), 2);
    EXPECT_LT(CeilingZ, kNoCeiling) << "the roof over the new character stands until its first step";
}

// The demo shard's words show what a server can make happen: an action the ogre plays, a night
// with the player's own light, and the day again.
TEST_F(ClientWorldTest, TheDemoShardsWordsMakeTheOgrePlayAnActionAndLightThePlayerAtNight)
{
    EnterDemoWorld();
    auto* ogre = static_cast<Mobile*>(FindObjectBySerial(m_server.World().mobiles[2].serial));
    ASSERT_NE(ogre, nullptr);
    SendUnicodeSpeech(u"dance", 0);
    ASSERT_TRUE(RunUntil([&] { return ogre->m_actionPlaying != 0; }));
    EXPECT_EQ(ogre->m_action, 17);
    EXPECT_EQ(ogre->m_actionFrameCount, 5);
    SendUnicodeSpeech(u"night", 0);
    ASSERT_TRUE(RunUntil([] { return PersonalLightLevel == 20; }));
    EXPECT_EQ(GlobalLightLevel, 26);
    SendUnicodeSpeech(u"day", 0);
    ASSERT_TRUE(RunUntil([] { return PersonalLightLevel == 0; }));
    EXPECT_EQ(GlobalLightLevel, 0);
}

// "sounds" on the demo shard plays three effects where the player stands.
TEST_F(ClientWorldTest, TheDemoShardsSoundsWordPlaysThreeEffectsAtThePlayer)
{
    struct Recorder final : SoundStepRecorder {
        std::vector<uint16_t> ids;
        bool RecordSound(uint16_t id, uint16_t, uint16_t, uint16_t) override
        {
            ids.push_back(id);
            return true; // recorded, not played
        }
    } recorder;
    EnterDemoWorld();
    SetSoundStepRecorder(&recorder);
    SendUnicodeSpeech(u"sounds", 0);
    const bool heard = RunUntil([&] { return recorder.ids.size() >= 3; });
    RegisterWorldHooks(); // the start-up's own recorder again
    ASSERT_TRUE(heard);
    EXPECT_EQ(recorder.ids, (std::vector<uint16_t>{0x12, 0x55, 0x57}));
}

TEST_F(ClientWorldTest, WithTheFrameCounterOnTheDrawnFramesPutTheirRateBeforeTheSpeechLabel)
{
    EnterDemoWorld();
    // The rate goes before the 8-bit label only; the demo's speech line holds UTF-16.
    OptionRow(AdvancedOpt::UnicodeSpeech).value = 0;
    ShowSpeechLabel(u"", false, GetSpeechStyle().currentSpeechHue, GetSpeechStyle().speechFont);
    auto width = [] { return GetSpeechLabel() != nullptr ? GetSpeechLabel()->m_width : 0; };
    const int32_t plain = width();
    for (int32_t pass = 0; pass < 20; ++pass)
        Pass();
    ASSERT_EQ(width(), plain) << "nothing else changes the label meanwhile";
    GetConfigSettings().frameCounter = 1;
    EXPECT_TRUE(RunUntil([&] { return width() > plain; }));
    GetConfigSettings().frameCounter = 0;
    OptionRow(AdvancedOpt::UnicodeSpeech).value = 1;
}

} // namespace
