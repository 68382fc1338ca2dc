// The whole client against the demo shard with an account that has no character: the character
// list opens the profession screen at once over the demo set's professions, a preset profession
// fills the creation choices, the appearance screen's Next sends 0x00 and the shard enters the
// world as the new character, and entering ends the creation screens.
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "core/ServerConfigFiles.h"
#include "gumps/character/HueGump.h"
#include "login/CharCreationGump.h"
#include "login/CharacterSelect.h"
#include "login/LoginFlow.h"
#include "net/PacketIds.h"
#include "ui/TextEntry.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "login/LoginState.h"
#include "login/ProfessionGump.h"
#include "login/Professions.h"
#include "ui/Gump.h"
#include "login/TownMapGump.h"
#include "fixtures/TerrainWriters.h"
#include "fixtures/AnimWriters.h"
#include "gumps/character/PaperdollGump.h"
#include "net/PacketBuilders.h"
#include "ui/GumpManager.h"

#include <algorithm>
#include <vector>

namespace {

bool g_listSeen = false;
void RecordAndHandleCharacterList(std::span<const uint8_t> packet)
{
    g_listSeen = true;
    HandleCharacterList(packet);
}

class CreationLoopbackTest : public fixtures::DemoShardTest {
protected:
    // Account and shard with no character: the profession screen, Warriors and Ranger, and the
    // appearance screen that follows.
    // Logs in to an account the shard lists no character for, up to the list's arrival.
    bool LogInWithoutCharacters()
    {
        peer::LoginSequenceScript script;
        script.characterName.clear();
        m_server.ServeLoginSequence(script);
        SetPacketHandler(PacketId::CharacterList, RecordAndHandleCharacterList);
        g_listSeen = false;
        AddConnectionRecord("Velmora Test", GetMainConnection());
        if (!ConnectMainConnection(kLoopback, m_server.LoginPort()))
            return false;
        SetConnectionExpected(true);
        SendPacket(BuildAccountLogin(kAccount, kPassword, 0));
        if (!RunUntil([] { return Dispatched(PacketId::ServerList); }))
            return false;
        SendPacket(BuildServerSelect(0));
        return RunUntil([] { return g_listSeen; });
    }

    CharCreationGump* ReachTheAppearanceScreen()
    {
        EXPECT_TRUE(LogInWithoutCharacters());
        ProfessionGump* screen = GetProfessionGump();
        if (screen == nullptr)
            return nullptr;
        for (int i = 0; i < 2; ++i) {
            screen->m_visible = 1;
            screen->buttons[static_cast<size_t>(i)]->OnLeftButtonDown(5, 5);
            screen->buttons[static_cast<size_t>(i)]->OnLeftButtonUp(5, 5);
            if (ModalGump != nullptr)
                delete ModalGump;
        }
        Pass();
        return GetCharCreationGump();
    }
};

TEST_F(CreationLoopbackTest, AnEmptyAccountGoesStraightToTheProfessionScreen)
{
    ASSERT_TRUE(LogInWithoutCharacters());

    ProfessionGump* screen = GetProfessionGump();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(Login().loginGump, nullptr);
    EXPECT_EQ(Login().loginGump->m_visible, 0);
    std::vector<std::string> names;
    for (const ProfessionButton* b : screen->buttons)
        names.push_back(b->record != nullptr ? b->record->name : "advanced");
    EXPECT_EQ(names, (std::vector<std::string>{"Warriors", "Scholars", "advanced"}));
    // A button's label is the text of its profession number: the categories have one too.
    for (const ProfessionButton* b : screen->buttons)
        if (b->record != nullptr) {
            WString label;
            GetProfessionNameText(b->record->profession, label);
            EXPECT_FALSE(label.IsEmpty()) << b->record->name;
        }
    // The caption shows its whole text: its picture has ink once the text is set.
    int32_t captions = 0;
    for (Gump* child = screen->m_firstChild; child != nullptr; child = child->m_next)
        if (auto* caption = dynamic_cast<InputControlGump*>(child); caption != nullptr && caption->m_width == 400) {
            ++captions;
            EXPECT_STREQ(caption->text, "Choose a Trade for Your Character");
            const uint16_t* pixels = GumpBlockPixels(caption->ImageBlock(0));
            const int32_t size = caption->m_stride * caption->m_height;
            EXPECT_TRUE(std::any_of(pixels, pixels + size, [](uint16_t p) { return p != 0; })) << "no ink";
        }
    EXPECT_EQ(captions, 1);
    Pass();

    // Warriors, then Ranger: the preset goes into the creation choices.
    const auto picture = [screen] {
        const uint16_t* pixels = GumpBlockPixels(screen->ImageBlock(0));
        return std::vector<uint16_t>(pixels, pixels + screen->m_stride * screen->m_height);
    };
    const std::vector<uint16_t> topPage = picture();
    screen->buttons[0]->OnLeftButtonDown(5, 5);
    screen->buttons[0]->OnLeftButtonUp(5, 5);
    if (ModalGump != nullptr)
        delete ModalGump; // the three-skills message over the category
    ASSERT_EQ(screen->buttons.size(), 2u);
    screen->m_visible = 1;
    screen->buttons[1]->OnLeftButtonDown(5, 5);
    screen->buttons[1]->OnLeftButtonUp(5, 5);
    EXPECT_EQ(CreationChoices().profession, 3u);
    EXPECT_EQ(CreationChoices().dexterity, 40);
    EXPECT_EQ(CreationChoices().skill1, 31); // Archery
    EXPECT_EQ(CreationChoices().skill1Value, 50);
    // The preset's values are drawn over the screen's frame; a page without them shows the frame
    // as the first page did, none of the values left over.
    const std::vector<uint16_t> detail = picture();
    EXPECT_NE(detail, topPage);
    screen->detailShown = 0;
    screen->Redraw();
    EXPECT_EQ(picture(), topPage);
    screen->detailShown = 1;
    screen->Redraw();
    EXPECT_EQ(picture(), detail);
    Pass();

    // The appearance: a name and a hair hue; Next sends 0x00 at once (a preset profession) and
    // the shard enters the world as the new character.
    CharCreationGump* appearance = GetCharCreationGump();
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->m_visible, 1);
    appearance->nameField->SetText("Iris Vale");
    appearance->pickers[CharCreationGump::kHair]->m_selectedHue = 1101;
    appearance->OnChildChanged(appearance->pickers[CharCreationGump::kHair]);
    CharCreationGump::CheckCharacterName(appearance);
    ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::LoginComplete); }));
    ASSERT_EQ(GameReceived(PacketId::CreateCharacter).size(), 1u);
    // A town drawn among the shard's nine locations; the shard places the character there.
    const uint8_t location = GameReceived(PacketId::CreateCharacter)[0][91];
    ASSERT_LT(location, 9);
    // The client block (from byte 40) carries the resend flag, which creation sets: the new
    // character's settings that the server sends come back to it at once.
    EXPECT_EQ(GameReceived(PacketId::CreateCharacter)[0][40 + 9], 1);
    EXPECT_TRUE(ServerConfigFiles::ResendFlag());
    ServerConfigFiles::SetResendFlag(false);
    ASSERT_NE(ThePlayer, nullptr);
    EXPECT_EQ(ThePlayer->m_x, fixtures::kDemoWorldCenterX + peer::kDemoStartingLocations[location].dx);
    EXPECT_EQ(ThePlayer->m_y, fixtures::kDemoWorldCenterY + peer::kDemoStartingLocations[location].dy);
    Item* hair = ThePlayer->GetLayerItem(11);
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->m_graphic, 8251);
    EXPECT_EQ(hair->m_hue, 1102);
    HandleLoginComplete({});
    EXPECT_EQ(GetCharCreationGump(), nullptr);
    EXPECT_EQ(GetProfessionGump(), nullptr);
    EXPECT_EQ(GetTownMapGump(), nullptr);
}

// Every body the demo shard gives a mobile (the player's of either sex, the game master's, the
// demo world's) has frames in the demo data: none of them is invisible.
TEST_F(CreationLoopbackTest, EveryBodyTheShardGivesHasFrames)
{
    EnterDemoWorld();
    std::vector<int32_t> bodies = {fixtures::kDemoHumanBody, fixtures::kDemoFemaleBody, peer::kGameMasterBody};
    for (const peer::MobileState& m : m_server.World().mobiles)
        bodies.push_back(m.body);
    uint32_t serial = 0x00000900;
    for (int32_t body : bodies) {
        auto* mobile = new Mobile(serial++, body, 0);
        mobile->m_standing = 1;
        mobile->PlaceAt(PackXY(ThePlayer->m_x + 1, ThePlayer->m_y + 1), ThePlayer->m_z);
        for (uint8_t direction = 0; direction < 8; ++direction) {
            mobile->m_direction = direction;
            WorldRect rect;
            mobile->GetFramePosition(rect);
            EXPECT_GT(rect.right - rect.left, 0) << "body " << body << " direction " << int{direction};
        }
        mobile->Release();
    }
}

// A female character made on the shard stands in the world in her own body, and the shard knows
// her by the name typed: her status and her paperdoll say it.
TEST_F(CreationLoopbackTest, ANewFemaleCharacterIsDrawnAndKnownByTheTypedName)
{
    CharCreationGump* appearance = ReachTheAppearanceScreen();
    ASSERT_NE(appearance, nullptr);
    CharCreationGump::ToggleGender(appearance);
    appearance->nameField->SetText("Iris Vale");
    CharCreationGump::CheckCharacterName(appearance);
    ASSERT_TRUE(RunUntil([] { return Dispatched(PacketId::LoginComplete); }));
    ASSERT_NE(ThePlayer, nullptr);
    EXPECT_EQ(ThePlayer->m_graphic, fixtures::kDemoFemaleBody);
    WorldRect rect;
    ThePlayer->GetFramePosition(rect);
    EXPECT_GT(rect.right - rect.left, 0) << "she is drawn";

    const std::vector<uint8_t> status = m_server.Status().StatusOf(ThePlayer->Serial());
    ASSERT_GE(status.size(), 44u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&status[7]), "Iris Vale");
    EXPECT_EQ(status[43], 1) << "the status says female";

    SendPacket(BuildDoubleClick(0x80000000u | ThePlayer->Serial()));
    ASSERT_TRUE(RunUntil([] { return ThePlayer->m_paperdoll != nullptr; }));
    auto* paperdoll = GumpCast<PaperdollGump>(ThePlayer->m_paperdoll);
    ASSERT_NE(paperdoll, nullptr);
    EXPECT_STREQ(paperdoll->m_title, "Iris Vale");
}

} // namespace
