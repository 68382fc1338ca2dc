// The window registry: OpenGump through registered kinds, desktop records through registered
// tags, the macros' windows through registered numbers, and the checked cast of the kind query.
#include "UiFixture.h"

#include "core/Memory.h"
#include "ui/Controls.h"
#include "ui/Desktop.h"
#include "ui/EditLists.h"
#include "ui/GumpRegistry.h"
#include "ui/Macros.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

#include <vector>

namespace {

using uitest::TestGump;

// A kind and a tag no window uses.
constexpr int32_t kTestKind = 0x7FFF0001;
constexpr uint8_t kTestTag = 200;

class KindedGump : public TestGump {
public:
    explicit KindedGump(GumpKind kind, int32_t x = 0, int32_t y = 0) : TestGump(x, y, 20, 20, 0x1234), m_kind(kind) {}
    GumpKind Kind() const override { return m_kind; }
    OwnerView ShowsOwnerAs() const override { return uitest::OwnerViewOfKind(m_kind); }

private:
    GumpKind m_kind;
};

// Stand-ins for a window class and one derived from it with its own kind.
class BarkLike : public TestGump {
public:
    static constexpr GumpKind kKind = GumpKind::Bark;
    BarkLike() : TestGump(0, 0, 5, 5, 1) {}
    GumpKind Kind() const override { return kKind; }
};
class LocalizedBarkLike : public BarkLike {
public:
    static constexpr GumpKind kKind = GumpKind::LocalizedBark;
    GumpKind Kind() const override { return kKind; }
};

std::vector<GumpOpenRequest> g_requests;
Gump* CreateTestWindow(const GumpOpenRequest& request)
{
    g_requests.push_back(request);
    auto* gump = new KindedGump(GumpKind::Profile, 7, 9);
    AttachGump(gump, request.parent);
    return gump;
}

class GumpRegistryTest : public uitest::UiTest {
protected:
    void TearDown() override
    {
        RegisterGumpKind(kTestKind, nullptr);
        RegisterDesktopTag(kTestTag, {});
        g_requests.clear();
        DeleteAllGumps();
        ResetDesktopState();
        uitest::UiTest::TearDown();
    }
};

TEST_F(GumpRegistryTest, OpenGumpMakesARegisteredKindThroughItsCreatorAndAnyOtherAsPlainArt)
{
    auto* parent = new TestGump(0, 0, 100, 100, 1);
    AttachGump(parent, nullptr);
    EXPECT_EQ(FindGumpKind(kTestKind), nullptr);
    RegisterGumpKind(kTestKind, CreateTestWindow);
    Gump* made = OpenGump(nullptr, kTestKind, parent, true, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_parent, parent);
    EXPECT_EQ(made->Kind(), GumpKind::Profile);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].kind, kTestKind);
    EXPECT_EQ(g_requests[0].parent, parent);
    EXPECT_TRUE(g_requests[0].asContainer);
    EXPECT_TRUE(g_requests[0].wantStatus);

    // Forgotten, the kind is a gump art id again: a plain gump showing that art.
    RegisterGumpKind(kTestKind, nullptr);
    Gump* plain = OpenGump(nullptr, kTestKind, nullptr, false, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Kind(), GumpKind::None);
    EXPECT_EQ(plain->m_artId, kTestKind);
    EXPECT_EQ(g_requests.size(), 1u);
}

TEST_F(GumpRegistryTest, TheWindowsNotBuiltYetGiveNothingAndAnOwnersOpenWindowComesFirst)
{
    m_backend->SetEchoMessageBoxes(false);
    for (int32_t kind : {kStatusGumpKind, kPaperdollGumpKind, kShopGumpKind, kStackGumpKind, kOptionsGumpKind}) {
        EXPECT_NE(FindGumpKind(kind), nullptr) << kind;
        EXPECT_EQ(OpenGump(nullptr, kind, nullptr, false, false), nullptr) << kind;
    }
    // The journal window is built: asked twice, the one window comes forward.
    Gump* journal = OpenGump(nullptr, kJournalGumpKind, nullptr, false, false);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->Kind(), GumpKind::Text);
    EXPECT_EQ(std::make_pair(journal->m_x, journal->m_y), std::make_pair(0, 0)) << "the journal opens at the top left";
    EXPECT_EQ(OpenGump(nullptr, kJournalGumpKind, nullptr, false, false), journal);
    delete journal;
    // The status window of a mobile that shows one is brought up, not made again.
    WorldModelStartup();
    PlayerMobile* mobile = CreatePlayerObject(0x00000123);
    auto* status = new KindedGump(GumpKind::Status, 30, 40);
    status->m_owner = mobile;
    status->m_minimised = 1;
    AttachGump(status, nullptr);
    AttachGump(new TestGump(0, 0, 5, 5, 1), nullptr);
    EXPECT_EQ(OpenGump(mobile, kStatusGumpKind, nullptr, false, true), status);
    EXPECT_EQ(GetTopGumpHead(), status);
    EXPECT_EQ(status->m_minimised, 0);
    DeleteAllGumps();
    WorldModelShutdown();
}

void SaveTestRecord(Gump* gump, DesktopWriter& out)
{
    out.U8(kTestTag);
    out.Xy(gump->m_x, gump->m_y);
}

std::vector<std::pair<int32_t, int32_t>> g_restored;
void RestoreTestRecord(uint8_t, DesktopReader& in)
{
    int32_t x = in.I32(), y = in.I32();
    g_restored.emplace_back(x, y);
}

TEST_F(GumpRegistryTest, ARegisteredTagSavesItsKindsWindowsAndRestoresItsRecords)
{
    RegisterDesktopTag(kTestTag, {GumpKind::Profile, 8, SaveTestRecord, RestoreTestRecord});
    auto* window = new KindedGump(GumpKind::Profile, 11, 12);
    auto* other = new KindedGump(GumpKind::Trade, 13, 14);
    AttachGump(window, nullptr);
    AttachGump(other, nullptr);
    EXPECT_EQ(DesktopTagForGump(window), kTestTag);
    EXPECT_EQ(DesktopTagForGump(other), -1);
    std::vector<uint8_t> bytes = BuildDesktopBytes();
    // After the player serial, the first record is the window's.
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 13),
              (std::vector<uint8_t>{kTestTag, 11, 0, 0, 0, 12, 0, 0, 0}));

    g_restored.clear();
    ApplyDesktopBytes(bytes);
    EXPECT_EQ(g_restored, (std::vector<std::pair<int32_t, int32_t>>{{11, 12}}));

    // A record the file cannot hold whole is never handed to its restore, and ends the reading.
    g_restored.clear();
    ApplyDesktopBytes(std::vector<uint8_t>{0, 0, 0, 0, kTestTag, 1, 0, 0, 0, 2, 0, 0});
    EXPECT_TRUE(g_restored.empty());
    // Without an entry the tag ends the reading like the end tag: the popup record after it is
    // never read.
    RegisterDesktopTag(kTestTag, {});
    SetPopupTextPosition(-1, -1);
    ApplyDesktopBytes(std::vector<uint8_t>{0, 0, 0, 0, kTestTag, 1, 0, 0, 0, 2, 0, 0, 0, kTagPopupText, 5, 0, 0, 0,
                                           6, 0, 0, 0});
    int32_t x = 0, y = 0;
    GetPopupTextPosition(x, y);
    EXPECT_EQ(x, -1);
}

TEST_F(GumpRegistryTest, MacroWindowsOpenFindAndBringUpThroughTheirNumbers)
{
    static int32_t opened = -1;
    static Gump* shown = nullptr;
    const MacroWindowEntry saved = FindMacroWindow(17);
    RegisterMacroWindow(17, {[](int32_t n) { opened = n; }, [](int32_t) { return shown; }, nullptr});
    shown = new KindedGump(GumpKind::Profile, 50, 60);
    AttachGump(shown, nullptr);
    OpenMacroGump(17);
    EXPECT_EQ(opened, 17);
    EXPECT_EQ(FindMacroGump(17), shown);

    // Minimize acts on what the entry finds; Close deletes it.
    MacroRecord macro;
    macro.actionCount = 2;
    macro.actions[0].type = 10;
    macro.actions[0].value = 17;
    macro.actions[1].type = 9;
    macro.actions[1].value = 17;
    ExecuteMacroAction(macro, 0);
    EXPECT_EQ(shown->m_minimised, 1);
    ExecuteMacroAction(macro, 1);
    EXPECT_FALSE(IsValidObject(shown));
    // An entry that brings its window up has Minimize act on that window, found or not.
    RegisterMacroWindow(17, {nullptr, nullptr, [](int32_t) { return shown; }});
    shown = new KindedGump(GumpKind::Profile, 50, 60);
    AttachGump(shown, nullptr);
    ExecuteMacroAction(macro, 0);
    EXPECT_EQ(shown->m_minimised, 1);
    EXPECT_EQ(FindMacroGump(17), nullptr);

    // Numbers outside the table reach nothing.
    RegisterMacroWindow(18, {[](int32_t n) { opened = n; }, nullptr, nullptr});
    OpenMacroGump(18);
    EXPECT_EQ(opened, 17);
    EXPECT_EQ(FindMacroGump(-1), nullptr);
    RegisterMacroWindow(17, saved);
}

TEST_F(GumpRegistryTest, TheCheckedCastTakesTheKindAndItsDerivedKindsOnly)
{
    auto* button = new ButtonGump(0, 0, 0, 0, nullptr, 1, 1, 1);
    auto* thumb = new ThumbGump(0, 0, 1, 20, nullptr, 1);
    auto* bark = new BarkLike;
    auto* localized = new LocalizedBarkLike;
    auto* wideList = new UnicodeEditListGump(0, 0, 0, 1, 10);
    Gump* plain = new TestGump(0, 0, 5, 5, 1);
    for (Gump* g : std::initializer_list<Gump*>{button, thumb, bark, localized, wideList, plain})
        AttachGump(g, nullptr);

    EXPECT_EQ(GumpCast<ButtonGump>(button), button);
    EXPECT_EQ(GumpCast<ButtonGump>(thumb), nullptr);
    EXPECT_EQ(GumpCast<ButtonGump>(plain), nullptr);
    EXPECT_EQ(GumpCast<ButtonGump>(static_cast<Gump*>(nullptr)), nullptr);
    // A derived kind counts as its base, never the other way round.
    EXPECT_EQ(GumpCast<BarkLike>(localized), localized);
    EXPECT_EQ(GumpCast<LocalizedBarkLike>(bark), nullptr);
    // The UTF-16 edit list is no 8-bit edit list: their fields commit differently.
    EXPECT_EQ(GumpCast<EditListGump>(wideList), nullptr);
    EXPECT_EQ(GumpCast<UnicodeEditListGump>(wideList), wideList);
    EXPECT_TRUE(localized->IsKind(GumpKind::Bark));
    EXPECT_FALSE(plain->IsKind(GumpKind::Bark));
}

} // namespace
