// Desktops: the bytes written for each kind of window, reading them back, damaged and hostile
// files, the container-open queue over time, the file on disk, and minimise spots.
#include "UiFixture.h"
#include "core/Session.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/DataFiles.h"
#include "graphics/BackBuffer.h"
#include "core/CharacterData.h"
#include "core/SystemInfo.h"
#include "fixtures/FileLayers.h"
#include "fixtures/SentPackets.h"
#include "fixtures/WorldWriters.h"
#include "login/LoginFlow.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/Desktop.h"
#include "ui/Macros.h"
#include "world/ItemOperations.h"
#include "world/Items.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

namespace {

constexpr uint32_t kPlayer = 0x00000ABC;
constexpr uint32_t kBackpack = 0x40000010;
constexpr uint32_t kPouch = 0x40000011;
constexpr uint32_t kBook = 0x40000012;
constexpr uint32_t kChest = 0x40000013;

using Bytes = std::vector<uint8_t>;

// Little-endian fields, as the desktop file has them.
struct Le {
    Bytes b;
    Le& u8(uint32_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Le& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Le& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Le& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Le& xy(int32_t x, int32_t y) { return i32(x).i32(y); }
};

// A stand-in for the window of each kind the desktop records.
class KindGump : public uitest::TestGump {
public:
    KindGump(GumpKind kind, int32_t x, int32_t y, int32_t w = 40, int32_t h = 30)
        : TestGump(x, y, w, h, 0x1111), m_kind(kind)
    {
    }
    GumpKind Kind() const override { return m_kind; }
    OwnerView ShowsOwnerAs() const override { return uitest::OwnerViewOfKind(m_kind); }

private:
    GumpKind m_kind;
};

class DesktopTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        m_folder.WriteFile("tiledata.mul", fixtures::MakeTiledata({}, {{0x0E75, 0x200000, 3, 21, 0, 0, 0, 0, 4, "backpack"}}));
        UiTest::SetUp();
        SetDataDirectory(m_folder.Path());
        WorldModelStartup();
        ResetDesktopState();
        m_player = CreatePlayerObject(kPlayer);
        m_player->PlaceAt(PackXY(100, 100), 0);
        backpack = new ContainerItem(kBackpack, 0x0E75, 0, true);
        EquipOnLayer(backpack, m_player, 21);
        pouch = new ContainerItem(kPouch, 0x0E79, 0, true);
        pouch->MoveIntoContainer(backpack, PackXY(30, 40), 0);
        book = new ContainerItem(kBook, 0x0EFA, 0, true);
        book->MoveIntoContainer(backpack, PackXY(50, 60), 0);
        chest = new ContainerItem(kChest, 0x0E40, 0, true);
        chest->PlaceAt(PackXY(101, 100), 0);
        SetSentPacketSink(&m_sentRecorder);
        SetTickClocks(0, 1000);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        ResetDesktopState();
        WorldModelShutdown();
        SetLoginConfirmed(false);
        ResetConfigSettings();
        UiTest::TearDown();
        SetDataDirectory({});
    }
    KindGump* Open(GumpKind kind, int32_t x, int32_t y, WorldObject* owner = nullptr, int32_t w = 40, int32_t h = 30)
    {
        auto* g = new KindGump(kind, x, y, w, h);
        g->m_owner = owner;
        AttachGump(g, nullptr);
        return g;
    }
    int32_t CountSent(PacketId id) const
    {
        int32_t n = 0;
        for (const Bytes& p : sent)
            n += !p.empty() && p[0] == ToByte(id);
        return n;
    }

    PlayerMobile* m_player = nullptr;
    ContainerItem* backpack = nullptr;
    ContainerItem* pouch = nullptr;
    ContainerItem* book = nullptr;
    ContainerItem* chest = nullptr;
    std::vector<Bytes> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};
};

TEST_F(DesktopTest, EveryKindWritesItsRecordAndContainersOuterFirst)
{
    // Attached back to front: the list runs from the last one attached.
    Open(GumpKind::NewItemProp, -5, 7);
    Open(GumpKind::CombatAbilityBook, 60, -3)->m_page = 4;
    Open(GumpKind::Container, 300, 300, chest); // on the ground: not saved
    KindGump* spellbook = Open(GumpKind::Spellbook, -20, 90, book);
    spellbook->m_page = 3;
    Open(GumpKind::Container, 210, 220, pouch);
    KindGump* pack = Open(GumpKind::Container, 200, 210, backpack);
    pack->m_minimised = 1;
    Open(GumpKind::Radar, 500, 10);
    Open(GumpKind::ChatWindow, 11, 12, nullptr, 300, 200);
    Open(GumpKind::MessengerList, 21, 22, nullptr, 400, 410);
    Open(GumpKind::WebPage, 31, 32, nullptr, 500, 510);
    Open(GumpKind::GMChat, 41, 42, nullptr, 600, 610);
    Open(GumpKind::FightingStyle, 51, 52);
    Open(GumpKind::Options, 61, 62);
    Open(GumpKind::Skill, 71, 72, nullptr, 250, 300);
    Open(GumpKind::SkillIcon, 81, 82);
    Open(GumpKind::AbilityIcon, 91, 92);
    Open(GumpKind::SpellIcon, 101, 102);
    Open(GumpKind::Text, 111, 112, nullptr, 320, 240)->m_minimised = 1;
    Open(GumpKind::Status, 121, 122, m_player);
    Open(GumpKind::Paperdoll, 131, 132, m_player);
    Open(GumpKind::None, 1, 1);
    SetPopupTextPosition(77, 88);

    int32_t wx = 0, wy = 0;
    m_backend->GetWindowPosition(wx, wy);
    Le e;
    e.u32(kPlayer);
    e.u8(0).xy(131, 132).u8(0);
    e.u8(1).xy(121, 122).u8(0);
    e.u8(2).xy(111, 112).u8(1).u16(320).u16(240);
    e.u8(24).xy(101, 102).u32(0);
    e.u8(21).xy(91, 92).u8(0);
    e.u8(20).xy(81, 82).u8(0);
    e.u8(4).xy(71, 72).u8(0).u16(250).u16(300);
    e.u8(6).xy(61, 62).u8(0);
    e.u8(7).xy(51, 52).u8(0);
    e.u8(12).xy(41, 42).i32(600).i32(610).i32(0).i32(1);
    e.u8(13).xy(31, 32).i32(500).i32(510).i32(0).i32(1);
    e.u8(14).xy(21, 22).i32(400).i32(410).i32(0).i32(1);
    e.u8(15).xy(500, 10).u8(1);
    e.u8(10).xy(11, 12).i32(300).i32(200).i32(200).i32(120).i32(0).i32(1);
    e.u8(16).xy(GameAreaCorner.x, GameAreaCorner.y).xy(wx, wy).i32(ScreenWidth).i32(ScreenHeight).u8(0);
    e.u8(3).xy(200, 210).u32(kBackpack).u8(1);
    e.u8(22).xy(60, 0).u8(0).u8(4);
    e.u8(23).xy(0, 7);
    e.u8(3).xy(210, 220).u32(kPouch).u8(0);
    e.u8(5).xy(0, 90).u8(0).u8(3).u32(kBook);
    e.u8(9).xy(77, 88);
    Bytes written = BuildDesktopBytes();
    ASSERT_EQ(written, e.b);

    // Read back: the server-owned windows are asked for, the carried containers queued in order.
    DeleteAllGumps();
    ResetDesktopState();
    ApplyDesktopBytes(written);
    EXPECT_EQ(ContainerOpenQueue(), (std::deque<uint32_t>{kBackpack, kPouch, kBook}));
    EXPECT_FALSE(IsContainerRestoreDone());
    ASSERT_EQ(GetPendingGumpLayouts().count, 5);
    EXPECT_TRUE(GetPendingGumpLayouts().restoring);
    EXPECT_EQ(GetPendingGumpLayouts().entries[0].tag, 0);
    EXPECT_EQ(GetPendingGumpLayouts().entries[1].tag, 4);
    EXPECT_EQ(GetPendingGumpLayouts().entries[1].width, 250);
    EXPECT_EQ(GetPendingGumpLayouts().entries[2].minimised, 1u);
    EXPECT_EQ(GetPendingGumpLayouts().entries[4].page, 3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x06, 0x80, 0x00, 0x0A, 0xBC}));
    EXPECT_EQ(sent[1][0], ToByte(PacketId::StatusRequest));
    EXPECT_EQ(sent[1][5], 4);
    EXPECT_EQ(sent[2][5], 5);
    EXPECT_EQ(GetRememberedLayout(RememberedWindow::GMChat).width, 600);
    EXPECT_EQ(GetRememberedLayout(RememberedWindow::WebPage).x, 31);
    EXPECT_EQ(GetRememberedLayout(RememberedWindow::MessageList).height, 410);
    EXPECT_EQ(GetRememberedLayout(RememberedWindow::Chat).open, 1);
    int32_t popupX = 0, popupY = 0;
    GetPopupTextPosition(popupX, popupY);
    EXPECT_EQ(popupX, 77);
    // No item-properties window is open: its place is kept for the one that opens later.
    int32_t propsX = 0, propsY = 0;
    GetItemPropsPosition(propsX, propsY);
    EXPECT_EQ(std::make_pair(propsX, propsY), std::make_pair(0, 7));

    // The paperdoll takes its own entry when the server opens it.
    PendingGumpLayout taken;
    ASSERT_TRUE(TakePendingGumpLayout(0, taken));
    EXPECT_EQ(taken.x, 131);
    EXPECT_FALSE(TakePendingGumpLayout(0, taken));
}

struct HostileCase {
    const char* name;
    Bytes bytes;
    int32_t packets;   // 0x06 and 0x34 sent
    int32_t queued;    // containers queued
    int32_t popupX;    // the popup position afterwards (-1: untouched)
};

class HostileDesktop : public DesktopTest, public testing::WithParamInterface<HostileCase> {};

Bytes Player() { return Le().u32(kPlayer).b; }
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Popup(int32_t x) { return Le().u8(9).xy(x, 5).b; }
Bytes Paperdoll() { return Le().u8(0).xy(1, 2).u8(0).b; }

TEST_P(HostileDesktop, StopsWhereTheFileGoesWrong)
{
    const HostileCase& c = GetParam();
    ApplyDesktopBytes(c.bytes);
    EXPECT_EQ(static_cast<int32_t>(sent.size()), c.packets);
    EXPECT_EQ(static_cast<int32_t>(ContainerOpenQueue().size()), c.queued);
    int32_t popupX = 0, popupY = 0;
    GetPopupTextPosition(popupX, popupY);
    EXPECT_EQ(popupX, c.popupX);
    EXPECT_LE(GetPendingGumpLayouts().count, kMaxPendingGumpLayouts);
}

Bytes ManyContainers(int32_t n)
{
    Le e;
    e.u32(kPlayer);
    for (int32_t i = 0; i < n; ++i)
        e.u8(3).xy(i, i).u32(kBackpack).u8(0);
    return e.b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileDesktop,
    testing::Values(
        HostileCase{"Empty", {}, 0, 0, -1},
        HostileCase{"ShortSerial", {0xBC, 0x0A, 0x00}, 0, 0, -1},
        HostileCase{"AnotherCharacter", Cat(Le().u32(0x999).b, Cat(Paperdoll(), Popup(3))), 0, 0, -1},
        HostileCase{"RecordCutShort", Cat(Player(), Cat(Popup(3), Bytes{0, 1, 0, 0})), 0, 0, 3},
        HostileCase{"EndTagStopsTheReading", Cat(Player(), Cat(Bytes{18}, Cat(Paperdoll(), Popup(3)))), 0, 0, -1},
        HostileCase{"UnknownTagEndsLikeTheEndTag", Cat(Player(), Cat(Bytes{25}, Popup(3))), 0, 0, -1},
        HostileCase{"SkipRecordIsSkipped", Cat(Player(), Cat(Cat(Bytes{19}, Bytes(24, 0xFF)), Popup(4))), 0, 0, 4},
        HostileCase{"PendingTableHoldsFifty", ManyContainers(60), 0, 50, -1},
        HostileCase{"ReadThrough", Cat(Player(), Cat(Paperdoll(), Popup(6))), 1, 0, 6},
        HostileCase{"PositionHeldTo16Bits", Cat(Player(), Popup(INT32_MIN)), 0, 0, -32768}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(DesktopTest, WindowRecordTakesOnlyTheClientsSizesAndKeepsTheGameAreaOnScreen)
{
    int32_t width = ScreenWidth, height = ScreenHeight;
    ApplyDesktopBytes(Cat(Player(), Le().u8(16).xy(5, 5).xy(0, 0).i32(1920).i32(1080).u8(0).b));
    EXPECT_EQ(ScreenWidth, width);
    EXPECT_EQ(ScreenHeight, height);
    // A record written while the game was 800 x 600: the window keeps the game's own size (the
    // record's would show the game scaled), the place and corner stay on the screen.
    ApplyDesktopBytes(Cat(Player(), Le().u8(11).xy(100000, -7).xy(-50, 99999).i32(800).i32(600).b));
    EXPECT_EQ(ScreenWidth, GetBackBufferWidth());
    EXPECT_EQ(ScreenHeight, GetBackBufferHeight());
    EXPECT_GE(GameAreaCorner.x, 0);
    EXPECT_LE(GameAreaCorner.x + GetGameAreaWidth(), ScreenWidth);
    EXPECT_EQ(GameAreaCorner.y, 0);
}

// After playing at 800 x 600, windows came back half off the right edge of a 640 x 480 screen.
TEST_F(DesktopTest, AWindowRestoredFromALargerScreenComesBackInsideThisOne)
{
    ASSERT_EQ(GetBackBufferWidth(), 640);
    ASSERT_EQ(GetBackBufferHeight(), 480);
    struct Case {
        int32_t x, y;
        bool minimised;
        int32_t wantX, wantY;
    } cases[] = {{700, 500, false, 640 - 40, 480 - 30}, {-30, 20, false, 0, 20},   {100, 100, false, 100, 100},
                 {700, 500, true, 640 - 12, 480 - 10},  {630, 10, true, 640 - 12, 10}};
    for (const Case& c : cases) {
        KindGump* g = Open(GumpKind::Options, 0, 0);
        g->m_minimised = c.minimised ? 1 : 0;
        g->m_minimisedWidth = 12;
        g->m_minimisedHeight = 10;
        PlaceRestoredGump(g, c.x, c.y);
        EXPECT_EQ(std::make_pair(g->m_x, g->m_y), std::make_pair(c.wantX, c.wantY)) << c.x << "," << c.y;
        delete g;
    }
}

TEST_F(DesktopTest, QueuedContainersOpenOneRequestEveryThreeSeconds)
{
    ApplyDesktopBytes(Cat(Player(), Le().u8(3).xy(10, 20).u32(kBackpack).u8(1).u8(3).xy(30, 40).u32(kPouch).u8(0)
                                         .u8(3).xy(0, 0).u32(0x40009999).u8(0).u8(3).xy(0, 0).u32(kChest).u8(0).b));
    ASSERT_EQ(ContainerOpenQueue().size(), 4u);
    auto at = [&](int32_t seconds) {
        SetTickClocks(0, seconds);
        ProcessPendingContainerOpens();
    };
    at(1002); // 2 seconds after the restore: not yet
    EXPECT_EQ(CountSent(PacketId::DoubleClick), 0);
    at(1003);
    ASSERT_EQ(CountSent(PacketId::DoubleClick), 1);
    EXPECT_EQ(sent.back(), (Bytes{0x06, 0x40, 0x00, 0x00, 0x10}));
    at(1005);
    EXPECT_EQ(CountSent(PacketId::DoubleClick), 1);
    // Unanswered, the request repeats.
    at(1006);
    EXPECT_EQ(CountSent(PacketId::DoubleClick), 2);

    // The server opens the backpack: its gump takes the saved place, minimised.
    auto* gump = new KindGump(GumpKind::Container, 0, 0);
    gump->m_owner = backpack;
    AttachGump(gump, nullptr);
    ApplySavedContainerLayout(kBackpack, gump, nullptr);
    EXPECT_EQ(gump->m_minimised, 1);
    EXPECT_EQ(gump->m_x, 10);
    EXPECT_EQ(gump->m_y, 20);
    at(1009);
    EXPECT_EQ(sent.back(), (Bytes{0x06, 0x40, 0x00, 0x00, 0x11}));
    ApplySavedContainerLayout(kPouch, gump, nullptr);
    // A serial the world does not hold and a chest not carried go without a request.
    at(1012);
    at(1015);
    EXPECT_EQ(CountSent(PacketId::DoubleClick), 4 - 1);
    EXPECT_TRUE(ContainerOpenQueue().empty());
    at(1018);
    EXPECT_TRUE(IsContainerRestoreDone());

    // Leaving the world empties the queue.
    ApplyDesktopBytes(Cat(Player(), Le().u8(3).xy(0, 0).u32(kBackpack).u8(0).b));
    SetInWorld(false);
    at(1030);
    EXPECT_TRUE(ContainerOpenQueue().empty());
    EXPECT_TRUE(IsContainerRestoreDone());
}

// A window placed at a position past the 16-bit range used to overflow the move's offset; it
// comes back on the screen.
TEST_F(DesktopTest, AContainerSavedFarOffScreenComesBackOnTheScreen)
{
    ApplyDesktopBytes(Cat(Player(), Le().u8(3).xy(INT32_MIN, INT32_MAX).u32(kBackpack).u8(0).b));
    auto* gump = new KindGump(GumpKind::Container, 480, 300);
    gump->m_owner = backpack;
    AttachGump(gump, nullptr);
    ApplySavedContainerLayout(kBackpack, gump, nullptr);
    EXPECT_EQ(gump->m_x, 0);
    EXPECT_EQ(gump->m_y, GetBackBufferHeight() - gump->m_height);
}

TEST_F(DesktopTest, SaveWritesTheCharactersFileAndRestoreReadsIt)
{
    fixtures::ScopedWorkingDirectory cwd(m_folder.Path());
    SetAccountName("demo");
    SetShardName("../Shard/One");
    SetCharacterName("Ann");
    // Nothing is saved before the login is confirmed.
    SaveDesktop();
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "Desktop"));

    SetLoginConfirmed(true);
    Open(GumpKind::Paperdoll, 131, 132, m_player);
    SaveDesktop();
    std::filesystem::path file = std::filesystem::absolute(DesktopFilePath());
    ASSERT_TRUE(std::filesystem::exists(file)) << DesktopFilePath();
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "macros.txt") ||
                std::filesystem::exists(file.parent_path() / "macros.txt"));

    DeleteAllGumps();
    RestoreDesktop();
    EXPECT_FALSE(IsDefaultDesktopInUse());
    EXPECT_EQ(GetPendingGumpLayouts().count, 1);
    EXPECT_EQ(CountSent(PacketId::DoubleClick), 1);
}

// A full disk or a read-only user folder: each file the client keeps fails to save, the player is
// told once per run why, and every file keeps what the last good save wrote.
TEST_F(DesktopTest, SavesThatFailAreToldOnceAndKeepTheOldFiles)
{
    using Fault = fixtures::FailingFileLayer::Fault;
    fixtures::ScopedWorkingDirectory cwd(m_folder.Path());
    SetAccountName("demo");
    SetShardName("Shard");
    SetCharacterName("Ann");
    SetLoginConfirmed(true);
    Open(GumpKind::Paperdoll, 131, 132, m_player);
    m_folder.WriteFile("Desktop/demo/Shard/Ann/qv.cfg", "Sound=on\r\n");
    // A file of no bytes fits on a full disk: the macros need one.
    LoadMacrosFromText("F10 0 1 0\r\n+Bow\r\n########\r\n");
    auto saveAll = [] {
        SaveDesktop(); // also the macros, the character's options and the house designs
        SaveCharacterData();
        WriteMetricsFile();
    };
    saveAll();
    const char* kept[] = {"desktop.qvs", "macros.txt", "qv.cfg", "Multicache.dat", "chardata.mul", "metrics.txt"};
    // The files the client keeps, wherever they are (the data files beside them never change).
    auto snapshot = [this, &kept] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path()))
            if (entry.is_regular_file() && std::find(std::begin(kept), std::end(kept), entry.path().filename()) !=
                                               std::end(kept)) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path().lexically_relative(m_folder.Path()).string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        return files;
    };
    const std::map<std::string, std::string> before = snapshot();
    std::string names;
    for (const auto& [name, bytes] : before)
        names += name + " ";
    for (const char* file : kept)
        ASSERT_NE(names.find(file), std::string::npos) << file << " in " << names;

    const auto& boxes = m_backend->MessageBoxes();
    auto reasonOf = [](Fault fault) {
        return fault == Fault::DiskFull ? ": No space left on device" : ": Read-only file system";
    };
    // Each file alone, on a read-only folder and a full disk in turn: the one box names it by its
    // whole path, which leads to the old file, and the cause.
    for (size_t i = 0; i < std::size(kept); ++i) {
        const Fault fault = i % 2 == 0 ? Fault::DiskFull : Fault::ReadOnlyFolder;
        SCOPED_TRACE(kept[i]);
        ResetSaveFailureReportForTesting();
        const size_t shown = boxes.size();
        fixtures::FailingFileLayer layer(fault);
        layer.FailOnlyPathsWith(kept[i]);
        saveAll();
        ASSERT_EQ(boxes.size(), shown + 1);
        EXPECT_EQ(boxes.back().caption, "Settings not saved");
        const std::string& text = boxes.back().text;
        const size_t from = text.find("\n\n") + 2;
        const std::filesystem::path named = text.substr(from, text.find(reasonOf(fault)) - from);
        EXPECT_TRUE(named.is_absolute()) << text;
        EXPECT_EQ(named.filename(), kept[i]) << text;
        EXPECT_TRUE(std::filesystem::is_regular_file(named)) << text;
        EXPECT_NE(text.find(reasonOf(fault)), std::string::npos) << text;
    }
    // All of them, saved again and again: still one box in the run.
    for (Fault fault : {Fault::ReadOnlyFolder, Fault::DiskFull}) {
        SCOPED_TRACE(reasonOf(fault));
        ResetSaveFailureReportForTesting();
        const size_t shown = boxes.size();
        fixtures::FailingFileLayer layer(fault);
        saveAll();
        saveAll();
        EXPECT_EQ(boxes.size(), shown + 1);
        EXPECT_GE(layer.Attempts(), 12);
    }
    EXPECT_EQ(snapshot(), before) << "no file lost or changed";
    FreeMacros();
    ResetSaveFailureReportForTesting();
}

TEST_F(DesktopTest, AFolderThatCannotBeMadeSkipsTheSave)
{
    fixtures::ScopedWorkingDirectory cwd(m_folder.Path());
    m_folder.WriteFile("Desktop", "a file where the folder should be");
    SetAccountName("demo");
    SetShardName("Shard");
    SetCharacterName("Ann");
    SetLoginConfirmed(true);
    SaveDesktop();
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder.Path() / "Desktop"));
}

TEST_F(DesktopTest, WithoutNamesTheSlotFileIsUsedAndWithoutFilesTheDefault)
{
    fixtures::ScopedWorkingDirectory cwd(m_folder.Path());
    SetLoginConfirmed(true);
    Open(GumpKind::Paperdoll, 131, 132, m_player);
    SaveDesktop();
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / DesktopSlotFileName()));
    std::filesystem::remove(m_folder.Path() / DesktopSlotFileName());
    // The default desktop names any player; its containers become the player's backpack.
    m_folder.WriteFile("desktop.nwb", std::string("\x01\x02\x03\x04\x03\x00\x00\x00\x00\x00\x00\x00\x00\x77\x77\x77\x77\x00", 18));
    RestoreDesktop();
    EXPECT_TRUE(IsDefaultDesktopInUse());
    EXPECT_EQ(ContainerOpenQueue(), (std::deque<uint32_t>{kBackpack}));
}

class MinimizeSpotTest : public DesktopTest {};

TEST_F(MinimizeSpotTest, SpotsFillColumnsTopToBottomAndFreedSpotsAreReused)
{
    ScreenWidth = 640;
    ScreenHeight = 480;
    std::vector<std::pair<int32_t, int32_t>> spots;
    int32_t x = 0, y = 0;
    for (int32_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(FindMinimizeSpot(x, y));
        spots.emplace_back(x, y);
    }
    EXPECT_EQ(spots, (std::vector<std::pair<int32_t, int32_t>>{
                         {16, 16}, {16, 80}, {16, 144}, {16, 208}, {16, 272}, {16, 336}, {112, 16}}));
    ReleaseMinimizeSpot(16, 144);
    ASSERT_TRUE(FindMinimizeSpot(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(16, 144));
    // 6 columns of 6 spots, of which 7 are taken now.
    for (int32_t i = 0; i < 29; ++i)
        ASSERT_TRUE(FindMinimizeSpot(x, y));
    x = y = -1;
    EXPECT_FALSE(FindMinimizeSpot(x, y));
    EXPECT_EQ(x, -1);

    ClearMinimizeSpots();
    ScreenWidth = 128;
    EXPECT_FALSE(FindMinimizeSpot(x, y));
    ScreenWidth = 640;
}

TEST_F(MinimizeSpotTest, OpeningAMinimisedGumpRestoresItAndFreesItsSpot)
{
    ScreenWidth = 640;
    ScreenHeight = 480;
    SetBoolOption(u"AutoArrangeMinimized", true);
    auto* doll = Open(GumpKind::Paperdoll, 300, 200, m_player);
    doll->Minimize();
    doll->m_y = 50; // the player moves the minimised form
    ASSERT_EQ(MinimizeSpotCount(), 1);
    EXPECT_EQ(OpenGump(m_player, 10, nullptr, false, false), doll);
    EXPECT_EQ(doll->m_minimised, 0);
    EXPECT_EQ(std::make_pair(doll->m_x, doll->m_y), std::make_pair(300, 200));
    EXPECT_EQ(MinimizeSpotCount(), 0);
    doll->Minimize();
    EXPECT_EQ(std::make_pair(doll->m_x, doll->m_y), std::make_pair(16, 50));
}

TEST_F(MinimizeSpotTest, MinimisedFormComesBackWhereItWasLeft)
{
    ScreenWidth = 640;
    ScreenHeight = 480;
    SetBoolOption(u"AutoArrangeMinimized", true);
    auto* gump = Open(GumpKind::None, 300, 200);
    gump->Minimize();
    EXPECT_EQ(gump->m_minimised, 1);
    EXPECT_EQ(std::make_pair(gump->m_x, gump->m_y), std::make_pair(16, 16));
    gump->m_x = 40; // the player moves the minimised form
    gump->Restore();
    EXPECT_EQ(std::make_pair(gump->m_x, gump->m_y), std::make_pair(300, 200));
    EXPECT_EQ(MinimizeSpotCount(), 0); // a restored gump holds no spot
    gump->Minimize();
    EXPECT_EQ(std::make_pair(gump->m_x, gump->m_y), std::make_pair(40, 16));
    // A second gump does not land on the spot the first one holds.
    auto* other = Open(GumpKind::None, 300, 200);
    other->Minimize();
    EXPECT_EQ(std::make_pair(other->m_x, other->m_y), std::make_pair(16, 16));
    // Restored, the first gump's place goes to a third; minimised again it takes a free spot.
    gump->Restore();
    auto* third = Open(GumpKind::None, 300, 200);
    third->m_minimisedX = 40;
    third->m_minimisedY = 16;
    third->m_minimiseSpotUsed = 1;
    third->Minimize();
    EXPECT_EQ(std::make_pair(third->m_x, third->m_y), std::make_pair(40, 16));
    gump->Minimize();
    EXPECT_EQ(std::make_pair(gump->m_x, gump->m_y), std::make_pair(16, 80));
    delete gump;
    delete third;
    EXPECT_EQ(MinimizeSpotCount(), 1);

    SetBoolOption(u"AutoArrangeMinimized", false);
    auto* plain = Open(GumpKind::None, 250, 150);
    plain->m_minimisedX = 250; // where it was built
    plain->m_minimisedY = 150;
    plain->Minimize();
    EXPECT_EQ(std::make_pair(plain->m_x, plain->m_y), std::make_pair(250, 150));
    SetBoolOption(u"AutoArrangeMinimized", true);
}

} // namespace
