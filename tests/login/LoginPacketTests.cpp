// The login packets' handlers on a started client: what each server answer shows and keeps,
// including short and hostile packets.
#include "login/LoginFixture.h"

#include "core/ConfigKeys.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/SystemInfo.h"
#include "fixtures/SentPackets.h"
#include "login/CharacterSelect.h"
#include "core/Session.h"
#include "login/LoginScreens.h"
#include "login/ServerList.h"
#include "net/PacketIds.h"
#include "ui/ChoiceLists.h"
#include "ui/TextEntry.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace logintest {
namespace {

struct PacketBytes {
    std::vector<uint8_t> bytes;
    explicit PacketBytes(uint8_t id, bool variable = true)
    {
        bytes.push_back(id);
        if (variable)
            bytes.insert(bytes.end(), {0, 0});
    }
    PacketBytes& U8(uint8_t v) { return bytes.push_back(v), *this; }
    PacketBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
    PacketBytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
    PacketBytes& Text(const std::string& text, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        return *this;
    }
    std::span<const uint8_t> Span() const { return bytes; }
};

WaitingGump* Popup() { return static_cast<WaitingGump*>(Login().loginPopup); }

std::u16string PopupWideText()
{
    return Popup() != nullptr ? std::u16string(Popup()->WideText()) : std::u16string();
}

PacketBytes ServerList(uint16_t countWord, const std::vector<std::string>& names)
{
    PacketBytes p(0xA8);
    p.U8(0x33).U16(countWord);
    uint16_t index = 7;
    for (const std::string& name : names)
        p.U16(index++).Text(name, 32).U8(10).U8(0).U8(4).U8(3).U8(2).U8(1);
    return p;
}

PacketBytes CharacterList(uint8_t count, const std::vector<std::string>& names, uint32_t flags)
{
    PacketBytes p(0xA9);
    p.U8(count);
    for (const std::string& name : names)
        p.Text(name, 30).Text(name == "Locked" ? "pw" : "", 30);
    p.U8(0).U32(flags);
    return p;
}

TEST_F(LoginClientTest, LoginDeniedShowsTheReasonsMessageAndLogsOutWhereTheTableSays)
{
    struct Case {
        std::vector<uint8_t> packet;
        int32_t message; // 0: none
        int32_t logsOut;
    } cases[] = {
        {{0x82, 0}, 3000033, 1},   {{0x82, 1}, 3000034, 0}, {{0x82, 2}, 3000035, 0}, {{0x82, 3}, 3000036, 0},
        {{0x82, 9}, 1062849, 0},   {{0x82, 4}, 3000037, 1}, {{0x82}, 3000037, 1},     {{0x82, 254}, 0, 0},
    };
    for (const Case& c : cases) {
        SetConnectionExpected(true);
        Login().onGameServer = true;
        HandleLoginDenied(c.packet);
        EXPECT_FALSE(IsConnectionExpected());
        EXPECT_FALSE(Login().onGameServer);
        if (c.message == 0) {
            EXPECT_EQ(Login().loginPopup, nullptr);
            EXPECT_TRUE(IsTopLevel(Login().mainMenu));
        } else {
            ASSERT_NE(Popup(), nullptr) << c.message;
            EXPECT_EQ(PopupWideText(), LocalizedText(c.message));
            EXPECT_EQ(Popup()->returnToLogin, c.logsOut) << c.message;
            EXPECT_EQ(Popup()->reveal, Login().acctLogin);
        }
        DeleteLoginPopup();
    }
}

TEST_F(LoginClientTest, AServerListWithoutServersSaysTheServersAreDown)
{
    for (uint16_t countWord : {uint16_t{0}, uint16_t{0x0100}, uint16_t{0x0080}}) {
        SetConnectionExpected(true);
        Login().acctLogin->m_visible = 1;
        HandleServerList(ServerList(countWord, {}).Span());
        ASSERT_NE(Popup(), nullptr);
        EXPECT_STREQ(Popup()->Text(),
                     "The Velmora Online servers are currently down.  Please try again in a few moments.");
        EXPECT_EQ(Login().acctLogin->m_visible, 0);
        EXPECT_FALSE(IsConnectionExpected());
        EXPECT_EQ(Login().serverList, nullptr);
        DeleteLoginPopup();
    }
}

TEST_F(LoginClientTest, AServerListReadsOnlyTheEntriesItHoldsAndCutsNames)
{
    // 0x012C announces 44 entries (the low byte); the packet holds two.
    HandleServerList(ServerList(0x012C, {"A very long server name", "Second"}).Span());
    ASSERT_EQ(Login().servers.size(), 2u);
    EXPECT_EQ(Login().servers[0].name, "A very long ser");
    EXPECT_EQ(Login().servers[0].index, 7);
    EXPECT_EQ(Login().servers[0].fullness, 10);
    EXPECT_EQ(Login().servers[0].address, 0x01020304u); // last octet first on the wire
    EXPECT_EQ(Login().servers[1].probeTarget, 1);
    EXPECT_EQ(GetConfigSettings().nextLoginKey, 0x33);
    ASSERT_NE(Login().serverList, nullptr);
    EXPECT_TRUE(IsTopLevel(Login().serverList));
    EXPECT_EQ(Login().serverList->list->rowCount, 2);
}

TEST_F(LoginClientTest, TheServersTimeZonesAreWeighedAgainstTheZoneTakenAtStartUp)
{
    // The local zone counts hours west of UTC, as servers state theirs for the client: on a
    // machine ten hours east, a server in zone -10 is next door and one in zone +10 four hours
    // away round the back of the day.
    const char* old = std::getenv("TZ");
    const std::string kept = old != nullptr ? old : "";
    setenv("TZ", "<+10>-10", 1);
    tzset();
    SetOption(BoolOpt::CollectMetrics, false);
    InitSystemInfo();
    PacketBytes p(0xA8);
    p.U8(0).U16(2);
    p.U16(1).Text("East", 32).U8(0).U8(static_cast<uint8_t>(-10)).U32(0x0100007F);
    p.U16(2).Text("West", 32).U8(0).U8(10).U32(0x0100007F);
    HandleServerList(p.Span());
    if (old != nullptr)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    InitSystemInfo();
    ASSERT_EQ(Login().servers.size(), 2u);
    EXPECT_EQ(Login().servers[0].distance, 0);
    EXPECT_EQ(Login().servers[1].distance, 4);
}

TEST_F(LoginClientTest, RefreshesAndSortsKeepTheServerInTheFirstRow)
{
    HandleServerList(ServerList(2, {"One", "Two"}).Span());
    ASSERT_NE(Login().serverList, nullptr);
    ScrollChoiceGump* list = Login().serverList->list;
    // A probe refresh every few seconds and the sort buttons rebuild the rows from empty.
    for (int round = 0; round < 150; ++round) {
        Login().serverList->RefreshRows();
        if (round % 50 == 0)
            SortServersByFullness(list);
    }
    EXPECT_EQ(list->rowCount, 2);
    EXPECT_STREQ(list->captions[0], "One");
    EXPECT_STREQ(list->captions[1], "Two");
}

TEST_F(LoginClientTest, ChoosingAServerSendsItsIndexAndClosesTheList)
{
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    GetConfigSettings().lastServerId = 99; // not listed: the first entry is selected
    HandleServerList(ServerList(2, {"One", "Two"}).Span());
    ASSERT_NE(Login().serverList, nullptr);
    EXPECT_EQ(Login().serverList->selectedIndex, 7);
    EXPECT_EQ(Login().serverList->lastServerName, "One");
    SelectServer(8, "Two");
    SetSentPacketSink(nullptr);
    // The system report may go first, when due.
    std::erase_if(sent, [](const std::vector<uint8_t>& p) { return !p.empty() && p[0] == ToByte(PacketId::SystemInfo); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xA0, 0, 8}));
    EXPECT_EQ(GetConfigSettings().shardName, "Two");
    EXPECT_EQ(GetConfigSettings().lastServerId, 8);
    Pass(); // the list closes at its next update, outside its own handling
    EXPECT_EQ(Login().serverList, nullptr);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_STREQ(Popup()->Text(), "Connecting... ");
}

TEST_F(LoginClientTest, TheCombinedListKeepsLocationsInRangeAndShufflesWholeCities)
{
    for (int round = 0; round < 8; ++round) {
        PacketBytes p(0x81);
        p.U8(0).U8(0x44);
        for (int i = 0; i < 5; ++i)
            p.Text("", 30).Text("", 30);
        p.U8(1).U8(3).Text("Shard", 16);
        // Four locations announced: A, A, B at 0-2, and one whose index lies outside the list.
        p.U8(4);
        p.U8(0).Text("A", 31).Text("one", 31);
        p.U8(1).Text("A", 31).Text("two", 31);
        p.U8(2).Text("B", 31).Text("three", 31);
        p.U8(0x90).Text("C", 31).Text("bad", 31);
        HandleCharacterServerList(p.Span());
        std::vector<std::string> texts;
        for (const StartingLocation& l : Login().locations)
            texts.push_back(l.text);
        const std::vector<std::string> aFirst = {"A: one", "A: two", "B: three"};
        const std::vector<std::string> bFirst = {"B: three", "A: one", "A: two"};
        EXPECT_TRUE(texts == aFirst || texts == bFirst) << texts.size();
        ASSERT_EQ(Login().servers.size(), 1u);
        EXPECT_EQ(Login().servers[0].index, 3);
        EXPECT_EQ(Login().servers[0].name, "Shard");
        // The chooser is the modal list; choosing its server closes it at the next update.
        ASSERT_NE(ModalGump, nullptr);
        ASSERT_EQ(ModalGump, Login().combinedChooser);
        SelectServer(3, "Shard");
        EXPECT_EQ(ModalGump, nullptr);
        Pass();
        EXPECT_EQ(Login().combinedChooser, nullptr);
        EXPECT_EQ(FindTop("scrollchoice gump"), nullptr);
        DeleteLoginPopup();
    }
}

// The main menu closes the combined chooser through the pointer it keeps. A chooser deleted some
// other way leaves its memory to the next gump or world object, registered live again.
TEST_F(LoginClientTest, AChooserDeletedElsewhereIsNotClosedAgainThroughItsOldAddress)
{
    PacketBytes p(0x81);
    p.U8(0).U8(0x44);
    for (int i = 0; i < 5; ++i)
        p.Text("", 30).Text("", 30);
    p.U8(1).U8(3).Text("Shard", 16);
    p.U8(0);
    HandleCharacterServerList(p.Span());
    Gump* chooser = Login().combinedChooser;
    ASSERT_NE(chooser, nullptr);

    delete chooser;
    EXPECT_EQ(Login().combinedChooser, nullptr);
    RegisterLiveObject(chooser); // what a new object at the same address does
    Login().closeCombinedChooser = true;
    ASSERT_NE(Login().mainMenu, nullptr);
    Login().mainMenu->Update();
    UnregisterLiveObject(chooser);
}

TEST_F(LoginClientTest, TheCharacterListKeepsSixSlotsAndReadsOnlyWhatThePacketHolds)
{
    SetEnabledFeatures(0x8020);
    // Seven records announced and present: the seventh is read past, not stored.
    HandleCharacterList(CharacterList(7, {"A", "B", "", "D", "E", "F", "G"}, 0x40).Span());
    ASSERT_NE(Login().loginGump, nullptr);
    EXPECT_EQ(GetCharacterSlotCount(), 6);
    EXPECT_EQ(Login().loginGump->RowCount(), 5);
    EXPECT_EQ(Login().slots[5].name, "F");
    EXPECT_EQ(Login().loginGump->rowKeys[2], 3);
    EXPECT_EQ(Login().loginGump->newButton->m_visible, 1);

    // Five announced, two present: two read, no flags.
    SetFeatureFlags(0);
    PacketBytes shortList(0xA9);
    shortList.U8(5).Text("Only", 30).Text("", 30).Text("Two", 30).Text("", 30);
    HandleCharacterList(shortList.Span());
    ASSERT_NE(Login().loginGump, nullptr);
    EXPECT_EQ(Login().loginGump->RowCount(), 2);
    EXPECT_EQ(GetFeatureFlags(), 0u);

    // No character: the empty screen stays up (creation comes from it).
    HandleCharacterList(CharacterList(5, {"", "", "", "", ""}, 0).Span());
    ASSERT_NE(Login().loginGump, nullptr);
    EXPECT_TRUE(IsTopLevel(Login().loginGump));
    EXPECT_EQ(Login().loginGump->RowCount(), 0);
    ResetEnabledFeatures();
}

TEST_F(LoginClientTest, DeletionAnswersRebuildTheRowsOrShowTheRefusal)
{
    HandleCharacterList(CharacterList(5, {"Ann", "Bob", "Cid", "", ""}, 0).Span());
    LoginGump* gump = Login().loginGump;
    ASSERT_NE(gump, nullptr);

    // Refusals: the reason's text over the hidden screen.
    struct Refusal {
        uint8_t reason;
        const char* text;
    } refusals[] = {{0, "That character password is invalid."}, {4, "That character is currently queued for backup and cannot be deleted."},
                    {7, "Couldn't carry out your request."}};
    for (const Refusal& r : refusals) {
        HandleDeleteResult(std::vector<uint8_t>{0x85, r.reason});
        auto* box = static_cast<WaitingGump*>(ModalGump);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->Text(), r.text);
        EXPECT_EQ(gump->m_visible, 0);
        OnWaitingBoxButton(box);
        EXPECT_EQ(gump->m_visible, 1);
    }

    // Slot 1 deleted: the server sends slots 0 and 2 (five records for a count of 2).
    gump->OnChildSelected(gump->rows[2]);
    HandleCharacterListUpdate(PacketBytes(0x86).U8(2).Text("Ann", 30).Text("", 30).Text("", 60).Text("Cid", 30).Text("", 30).Text("", 120).Span());
    EXPECT_EQ(gump->RowCount(), 2);
    EXPECT_EQ(gump->rowKeys[0], 0);
    EXPECT_EQ(gump->rowKeys[1], 2);
    EXPECT_EQ(std::string(gump->rows[1]->text), "Cid");
    EXPECT_EQ(gump->rows[2]->m_visible, 0);
    // The selection stays on the now empty third row: playing it says so.
    EXPECT_EQ(gump->selectedRow, 2);
    LoginGump::PlayCharacter(gump);
    auto* box = static_cast<WaitingGump*>(ModalGump);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "No character to login with.");
}

TEST_F(LoginClientTest, RowsMoveUpOnRemovalAndTheNewButtonFollowsTheSlotCount)
{
    auto* gump = new LoginGump;
    ShowLoginGump(gump);
    for (int32_t key : {0, 1, 2, 3, 4})
        gump->AddCharacterName(std::string(1, static_cast<char>('A' + key)), key);
    gump->AddCharacterName("F", 5); // five slots: refused
    EXPECT_EQ(gump->RowCount(), 5);
    EXPECT_EQ(gump->newButton->m_visible, 0);
    gump->RemoveCharacterName(9); // shown by no row
    EXPECT_EQ(gump->RowCount(), 5);
    gump->RemoveCharacterName(0);
    EXPECT_EQ(gump->RowCount(), 4);
    EXPECT_EQ(gump->newButton->m_visible, 1);
    EXPECT_EQ(std::string(gump->rows[0]->text), "B");
    EXPECT_EQ(gump->rowKeys[0], 1);
    EXPECT_EQ(gump->rowKeys[3], 4);
    EXPECT_EQ(gump->rowKeys[4], -1);
    EXPECT_EQ(gump->rows[4]->m_visible, 0);
    // Playing row 1 writes the row index as DefaultChar and plays slot key 2.
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    gump->OnChildSelected(gump->rows[1]);
    LoginGump::PlayCharacter(gump);
    SetSentPacketSink(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][68], 2); // slot, last byte of its u32
    std::string defaultChar;
    ASSERT_TRUE(ReadConfigValue(ConfigKey::DefaultChar, defaultChar));
    EXPECT_EQ(defaultChar, "1");
    EXPECT_EQ(Login().currentCharacterSlot, 2);
}

// What the creation screens read of the character list (their Back shows it again or reconnects)
// follows the shown list, and a list made after a deleted one starts from none.
TEST_F(LoginClientTest, TheCharacterCountFollowsTheShownList)
{
    DeleteLoginGump();
    EXPECT_EQ(GetCharacterCount(), 0);
    auto* gump = new LoginGump;
    ShowLoginGump(gump);
    gump->AddCharacterName("Ann", 0);
    gump->AddCharacterName("Bo", 1);
    EXPECT_EQ(GetCharacterCount(), 2);
    gump->RemoveCharacterName(0);
    EXPECT_EQ(GetCharacterCount(), 1);
    DeleteLoginGump();
    EXPECT_EQ(GetCharacterCount(), 0);
    auto* next = new LoginGump;
    ShowLoginGump(next);
    EXPECT_EQ(GetCharacterCount(), 0);
    next->AddCharacterName("Cid", 2);
    EXPECT_EQ(GetCharacterCount(), 1);
}

TEST_F(LoginClientTest, TheListSelectsTheRememberedRowOrTheFirstWhenThatRowIsEmpty)
{
    // A new character was remembered in slot 1, but the shard lists one character only (it kept
    // the slot it chose): Enter plays that one rather than answering that there is none.
    for (int32_t remembered : {1, 5}) {
        Login().currentCharacterSlot = remembered;
        HandleCharacterList(CharacterList(5, {"Ann", "", "", "", ""}, 0).Span());
        ASSERT_NE(Login().loginGump, nullptr);
        EXPECT_EQ(Login().loginGump->selectedRow, 0) << remembered;
        EXPECT_EQ(Login().loginGump->rows[0]->highlighted, 1);
    }
    Login().currentCharacterSlot = 1;
    HandleCharacterList(CharacterList(5, {"Ann", "Bob", "", "", ""}, 0).Span());
    EXPECT_EQ(Login().loginGump->selectedRow, 1);
    EXPECT_EQ(Login().loginGump->rows[0]->highlighted, 0);
}

TEST_F(LoginClientTest, ACharacterPasswordMustMatchTheSlotsBeforePlaying)
{
    std::vector<std::vector<uint8_t>> sent;
    fixtures::SentPacketRecorder recorder(sent);
    SetSentPacketSink(&recorder);
    HandleCharacterList(CharacterList(5, {"Locked", "", "", "", ""}, 0).Span());
    LoginGump* gump = Login().loginGump;
    ASSERT_NE(gump, nullptr);
    LoginGump::PlayCharacter(gump);
    Gump* prompt = FindTop("PlayChar gump");
    ASSERT_NE(prompt, nullptr);
    auto* field = static_cast<PlayCharGump*>(prompt)->passwordField;
    field->SetText("wrong");
    LoginWithSelectedCharacter(prompt);
    EXPECT_TRUE(sent.empty());
    auto* box = static_cast<WaitingGump*>(ModalGump);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->Text(), "That character password is invalid.");
    OnWaitingBoxButton(box);

    field->SetText("pw");
    LoginWithSelectedCharacter(prompt);
    SetSentPacketSink(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], ToByte(PacketId::PlayCharacter));
    EXPECT_EQ(FindTop("PlayChar gump"), nullptr);
}

TEST_F(LoginClientTest, ARelayToNoAddressShowsItsMessageAndClosesTheConnection)
{
    ConnectionRecord* record = AddConnectionRecord("", GetMainConnection());
    SetCurrentConnectionRecord(record);
    ConnectToGameServer(0, 2593);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupWideText(), LocalizedText(3000015));
    SetCurrentConnectionRecord(nullptr);
}

TEST(LoginTables, TimeZoneDistanceTakesTheShorterWayRoundTheDay)
{
    struct Case {
        int32_t server, local;
        uint8_t distance;
    } cases[] = {{10, -8, 6}, {-5, -8, 3}, {0, 0, 0}, {12, -12, 0}, {1, 0, 1}, {-11, 11, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeZoneDistance(c.server, c.local), c.distance) << c.server << " " << c.local;
}

TEST(LoginTables, SortsLeaveTimeZoneFiftyAndUnmeasuredEntriesBehind)
{
    Login().servers.assign(5, ServerEntry{});
    const int8_t zones[] = {0, 50, 0, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        Login().servers[i].name = "S";
        Login().servers[i].timeZone = zones[i];
    }
    // Keys: position 1 has the smallest but lies in time zone 50; position 3 has no key at all.
    EXPECT_EQ(SortedServerOrder({7, 1, 999999, -1, 3}), (std::vector<uint8_t>{4, 0, 2, 3, 1}));
    // A selection sort by swaps: the smallest key first, equal keys in the order the swaps leave.
    EXPECT_EQ(SortedServerOrder({2, 5, 2, 2, 1}), (std::vector<uint8_t>{4, 2, 3, 0, 1}));
    Login().servers.clear();
}

TEST(LoginTables, SlotCountFollowsTheFlagWordAndTheFeatureMask)
{
    struct Case {
        uint32_t flags;
        uint16_t features;
        int32_t slots;
    } cases[] = {{0, 0x8000, 5}, {0x10, 0x8020, 1}, {0x40, 0x8020, 6}, {0x40, 0x8000, 5}, {0x50, 0x8020, 1}};
    for (const Case& c : cases) {
        SetFeatureFlags(c.flags);
        SetEnabledFeatures(c.features);
        EXPECT_EQ(GetCharacterSlotCount(), c.slots) << c.flags;
    }
    SetFeatureFlags(0);
    ResetEnabledFeatures();
}

TEST(LoginTables, FeaturesPacketStoresTheNewOrTheOldFormOfTheMask)
{
    struct Case {
        uint16_t field;
        uint32_t has, lacks;
    } cases[] = {{3, 0x0A, 0x05}, {0x8003, 0x03, 0x08}, {0x8020, 0x20, 0x1F}, {0x0004, 0, 0x7FFF}};
    for (const Case& c : cases) {
        HandleFeatures(std::vector<uint8_t>{0xB9, static_cast<uint8_t>(c.field >> 8), static_cast<uint8_t>(c.field)});
        if (c.has != 0) {
            EXPECT_TRUE(HasFeature(c.has)) << c.field;
        }
        EXPECT_FALSE(HasFeature(c.lacks)) << c.field;
    }
    HandleFeatures(std::vector<uint8_t>{0xB9, 0x80, 0x20});
    HandleFeatures(std::vector<uint8_t>{0xB9, 0x80}); // short: dropped
    EXPECT_TRUE(HasFeature(0x20));
    ResetEnabledFeatures();
    EXPECT_FALSE(IsAnimSetEnabled(1));
    EXPECT_TRUE(IsAnimSetEnabled(3));
    EXPECT_FALSE(IsAnimSetEnabled(4));
}

TEST(LoginTables, VerInfoGivesThePatchOfTheFirstKnownEdition)
{
    struct Case {
        const char* text;
        int32_t patch;
    } cases[] = {{"Win32_DKM3D_FanEvent 12\n", 12}, {"Win32_KJ 7\r\n", 7}, {"Win32_KJ\n", -1},
                 {"other 3\nWin32_QVXJ 41\n", 41}, {"", -1}, {"Win32_DKM3D x\n", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseVerInfo(c.text), c.patch) << c.text;
}

} // namespace
} // namespace logintest
