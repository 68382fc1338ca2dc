// The party: the party packet's kinds into the member table and the bars, the manifest's buttons,
// the chat window, and the general-information sub-command that closes gumps of a kind.
#include "StatusFixture.h"

#include "fixtures/ArtWriters.h"
#include "graphics/SurfacePrimitives.h"
#include "net/PacketIds.h"
#include "ui/Controls.h"
#include "ui/SpeechLine.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace gumptest {
namespace {

constexpr uint32_t kMira = 0x300, kOgre = 0x301, kAway = 0x399;

class PartyTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        SetSpeechLine(new SpeechLine);
    }
    void TearDown() override
    {
        SetSpeechLine(nullptr);
        StatusTest::TearDown();
    }
    static Bytes Members(uint8_t kind, std::initializer_list<uint32_t> serials)
    {
        Bytes b = {kind, static_cast<uint8_t>(serials.size())};
        for (uint32_t serial : serials)
            b = U32(b, serial);
        return b;
    }
    static Bytes Chat(uint32_t sender, std::u16string_view text)
    {
        Bytes b = U32({4}, sender);
        for (char16_t c : text)
            b = U16(b, c);
        return U16(b, 0);
    }
    std::vector<Bytes> StatusRequests() const { return SentWithId(PacketId::StatusRequest); }
};

TEST_F(PartyTest, PartyKindsFillTheTableAndMoveTheBars)
{
    AddMobile(kMira);
    StatusGump* bar = CreateStatusGump(static_cast<Mobile*>(FindObjectBySerial(kMira)), true);
    ASSERT_EQ(StatusBarSlots()[10], kMira);
    PartyMemberTable& party = GetPartyMemberTable();

    // Kind 1 with the player first: the player leads, Mira's bar moves to a party slot with its
    // buttons, the member away from the world is not online, each member's status is asked for.
    sent.clear();
    GeneralInfo(6, Members(1, {kPlayerSerial, kMira, kAway}));
    EXPECT_EQ(party.leader, 1);
    EXPECT_EQ(party.members[1].serial, kMira);
    EXPECT_STREQ(party.members[2].name, "<Not Online>");
    EXPECT_EQ(StatusBarSlots()[0], kMira);
    EXPECT_EQ(StatusBarSlots()[10], 0u);
    EXPECT_NE(bar->partyButtons[0], nullptr);
    ASSERT_EQ(StatusRequests().size(), 3u);
    EXPECT_EQ(StatusRequests()[1], (Bytes{0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 0x03, 0x00}));
    // A member's status names its entry.
    HandleStatus(StatusPacket(kMira, "Mira", 10, 10, 0));
    EXPECT_STREQ(party.members[1].name, "Mira");

    // Kind 3/4: party text shows with the member's name.
    const size_t journal = GetJournal().size();
    GeneralInfo(6, Chat(kMira, u"hello"));
    ASSERT_GT(GetJournal().size(), journal);
    EXPECT_EQ(GetJournal().back().wide, u"[Mira]: hello");
    EXPECT_EQ(GetJournal().back().hue, GetOption(ColorOpt::PartyMessageColor));
    // Text cut short by the packet's end still shows what arrived.
    Bytes cut = Chat(kMira, u"bye");
    cut.resize(cut.size() - 3);
    GeneralInfo(6, cut);
    EXPECT_EQ(GetJournal().back().wide, u"[Mira]: by");

    // Kind 2 removing another member: the rest stays, the removed member's bar goes.
    GeneralInfo(6, Bytes{2, 1, 0, 0, 0x03, 0x99, 0, 0, 0x0A, 0xBC});
    EXPECT_EQ(party.members[0].serial, kPlayerSerial);
    EXPECT_FALSE(party.Contains(kAway));
    EXPECT_EQ(party.leader, 1);

    // Kind 2 naming the player: the party ends and the listed members' bars close.
    GeneralInfo(6, Bytes{2, 1, 0, 0, 0x0A, 0xBC, 0, 0, 0x03, 0x00});
    EXPECT_FALSE(party.Contains(kMira));
    EXPECT_EQ(FindStatusGump(kMira), nullptr);
    EXPECT_EQ(party.leader, 0);

    // Kind 7: an invitation waits.
    GeneralInfo(6, Bytes{7, 0, 0, 0x03, 0x01});
    EXPECT_EQ(party.invitationPending, 1);
    EXPECT_EQ(party.inviterSerial, kOgre);

    // A list longer than ten keeps ten and reads the rest.
    GeneralInfo(6, Members(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(party.members[9].serial, 10u);
    EXPECT_FALSE(party.Contains(11));
}

TEST_F(PartyTest, ManifestButtonsSendOrExplain)
{
    OpenPartyGump();
    PartyGump* window = GetPartyGump();
    ASSERT_NE(window, nullptr);
    // Before any party the leader's controls show.
    EXPECT_NE(window->kickButtons[0], nullptr);
    EXPECT_NE(window->leaderButton, nullptr);
    struct Case {
        int32_t id;
        bool inParty;
        Bytes sent;        // the 0xBF body after the sub-command, or empty
        const char* line;  // the journal line, or null
    };
    const Case cases[] = {
        {50, false, {6, 1, 0, 0, 0, 0}, nullptr},
        {10, false, {}, "There is no one in that party slot."},
        {21, false, {}, "There is no one in that party slot."},
        {60, false, {}, "You are not in a party."},
        {70, false, {}, "You are not in a party."},
        {20, true, {6, 2, 0, 0, 0x0A, 0xBC}, nullptr},
        {21, true, {6, 2, 0, 0, 0x03, 0x00}, nullptr},
        {70, true, {6, 2, 0, 0, 0x0A, 0xBC}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PartyMemberTable& party = GetPartyMemberTable();
        party.Reset();
        party.leader = 1;
        if (c.inParty) {
            party.members[0].serial = kPlayerSerial;
            party.members[1].serial = kMira;
        }
        sent.clear();
        const size_t journal = GetJournal().size();
        window->OnButton(c.id);
        const std::vector<Bytes> party6 = SentGeneralInfo(6);
        if (c.sent.empty()) {
            EXPECT_TRUE(party6.empty());
        } else {
            ASSERT_EQ(party6.size(), 1u);
            EXPECT_EQ(Bytes(party6[0].begin() + 4, party6[0].end()), c.sent);
        }
        if (c.line != nullptr) {
            ASSERT_GT(GetJournal().size(), journal);
            EXPECT_EQ(GetJournal().back().text, c.line);
        }
    }
    // Kicking frees every entry of that serial.
    GetPartyMemberTable().members[4].serial = kMira;
    GetPartyMemberTable().members[1].serial = kMira;
    window->OnButton(21);
    EXPECT_FALSE(GetPartyMemberTable().Contains(kMira));
    // Tell writes the party line for the member; the party message button a blank.
    GetPartyMemberTable().members[0].serial = kPlayerSerial;
    GetPartyMemberTable().members[1].serial = kMira;
    window->OnButton(11);
    EXPECT_EQ(GetSpeechLine()->Text(), u"t2");
    EXPECT_EQ(GetSpeechLine()->Mode(), 11);
    window->OnButton(60);
    EXPECT_EQ(GetSpeechLine()->Text(), u" ");
    // The loot toggle tells the server once per change, on the next frame.
    sent.clear();
    window->lootToggle->isOn = 0;
    Present();
    Present();
    ASSERT_EQ(SentGeneralInfo(6).size(), 1u);
    EXPECT_EQ(SentGeneralInfo(6)[0][5], 6);
    EXPECT_EQ(SentGeneralInfo(6)[0][6], 0);
    EXPECT_EQ(GetPartyMemberTable().canLoot, 0);
    // Leaving the lead removes the leader's controls; 99 closes the window.
    GeneralInfo(6, Members(1, {kMira, kPlayerSerial}));
    EXPECT_EQ(window->leaderButton, nullptr);
    EXPECT_EQ(window->kickButtons[0], nullptr);
    window->OnButton(99);
    EXPECT_EQ(GetPartyGump(), nullptr);
}

TEST_F(PartyTest, ManifestShowsAMemberOrTheLootToggleFromTheNextFrame)
{
    OpenPartyGump();
    PartyGump* window = GetPartyGump();
    ASSERT_NE(window, nullptr);
    auto picture = [window](int32_t index) {
        const uint16_t* block = window->ImageBlock(index);
        const uint16_t* pixels = GumpBlockPixels(block);
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(window->m_stride) * GumpBlockHeight(block));
    };
    Present();
    const std::vector<uint16_t> first = picture(0);
    Present();
    EXPECT_EQ(picture(0), first) << "an unchanged party draws the same rows";
    // A member's name shows in its row, the loot toggle's state in its label, each once drawn.
    PartyMember& member = GetPartyMemberTable().members[2];
    member.serial = kMira;
    std::strcpy(member.name, "Mira");
    Present();
    const std::vector<uint16_t> named = picture(0);
    EXPECT_NE(named, first);
    window->lootToggle->isOn = 0;
    Present();
    EXPECT_NE(picture(0), named);
    // Back to the first label: nothing of the longer one is left, and the frame's ornaments
    // under it have not moved.
    window->lootToggle->isOn = 1;
    Present();
    EXPECT_EQ(picture(0), named);
    member = {};
}

// The manifest lays and saves only the part of its picture anything was drawn on (without the
// frame's art, its rows and texts): all its picture holds is inside that part, what it shows is
// its picture, and each frame puts back all the screen it drew over.
TEST_F(PartyTest, TheManifestLaysAndSavesOnlyThePartDrawnOn)
{
    constexpr uint16_t kUnder = 0x1234;
    for (const bool framed : {true, false}) {
        if (!framed) {
            std::map<int32_t, fixtures::GumpArtSpec> gumps = fixtures::MakeDemoDialogGumpArt();
            gumps.merge(ExtraGumpArt());
            for (int32_t id = 2600; id <= 2620; ++id)
                gumps.erase(id);
            gumps[1141] = fixtures::MakeSolidGump(300, 22, 0x0C63); // the member rows
            m_files.reset();
            fixtures::WriteGumpArt(m_folder.Path(), gumps);
            m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
        }
        std::fill(BackBuffer.pixels, BackBuffer.pixels + 640 * 480, kUnder);
        OpenPartyGump();
        PartyGump* window = GetPartyGump();
        ASSERT_NE(window, nullptr);
        const int32_t height = GumpBlockHeight(window->ImageBlock(0));
        auto step = [&](const char* what) {
            Present();
            Present(); // rows and labels drawn in a frame show from the next
            const ScreenRect b = window->DrawnBounds();
            if (!framed) {
                EXPECT_LT((b.right - b.left) * (b.bottom - b.top), window->m_stride * height * 3 / 4) << what;
            }
            int32_t outside = 0, shownRow = 0;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < window->m_stride; ++x) {
                    const uint16_t p = Pixel(window, 0, x, y);
                    if (p != 0 && (x < b.left || x >= b.right || y < b.top || y >= b.bottom))
                        ++outside;
                    // Right of the buttons, a member row's pixels are on the screen as they are.
                    if (p != 0 && x >= 110 && y >= 50 && y < 290 && Shown(window->m_x + x, window->m_y + y) == p)
                        ++shownRow;
                }
            EXPECT_EQ(outside, 0) << what << " framed " << framed;
            EXPECT_GT(shownRow, framed ? 1000 : 10 * 300 * 22 / 2) << what << " framed " << framed;
            int32_t left = 0;
            for (const uint16_t* p = BackBuffer.pixels; p != BackBuffer.pixels + 640 * 480; ++p)
                left += *p != kUnder;
            EXPECT_EQ(left, 0) << what << " framed " << framed;
        };
        step("opened");
        PartyMember& member = GetPartyMemberTable().members[9];
        member.serial = kMira;
        std::strcpy(member.name, "Mira");
        step("a member named in the last row");
        window->lootToggle->isOn = 0;
        step("the loot label changed");
        GeneralInfo(6, Members(1, {kPlayerSerial, kMira}));
        step("leading");
        GetPartyMemberTable().Clear();
        DeleteAllGumps();
    }
}

// The manifest's picture is its frame and nothing past it, also when it is made from memory a
// closed window left full of its own pixels.
TEST_F(PartyTest, TheManifestsPictureIsClearPastItsFrame)
{
    LeaveAClosedWindowsPixels(464, 480);
    OpenPartyGump();
    PartyGump* manifest = GetPartyGump();
    ASSERT_NE(manifest, nullptr);
    ASSERT_GT(manifest->m_stride, 450);
    int32_t left = 0;
    for (int32_t y = 0; y < GumpBlockHeight(manifest->ImageBlock(0)); ++y)
        for (int32_t x = 450; x < manifest->m_stride; ++x)
            left += Pixel(manifest, 0, x, y) != 0;
    EXPECT_EQ(left, 0);
}

TEST_F(PartyTest, ChatWindowOpensOnlyInAPartyAndShowsItsText)
{
    EXPECT_EQ(OpenPartyChatGump(), nullptr);
    GeneralInfo(6, Members(1, {kPlayerSerial, kMira}));
    Gump* chat = OpenPartyChatGump();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(OpenPartyChatGump(), chat);
    GeneralInfo(6, Chat(kMira, u"hi"));
    TextAreaControl* area = GetPartyChatGump()->area;
    ASSERT_NE(area->lastLine, nullptr);
    EXPECT_EQ(area->firstLine->text, u"Party Chat");
    EXPECT_EQ(area->lastLine->text, u"[<Not Online>]: hi");
}

TEST_F(PartyTest, CloseGumpsOfAKindBySerialOrAll)
{
    Mobile* mira = AddMobile(kMira);
    Mobile* ogre = AddMobile(kOgre);
    struct Case {
        uint32_t kind, serial;
        int32_t statusLeft;
        bool partyLeft;
    };
    const Case cases[] = {
        {0, 0, 2, true},       // outside 1-12: nothing
        {13, 0, 2, true},
        {2, kMira, 1, true},   // the status gumps of one serial
        {2, 0, 0, true},       // every status gump
        {9, 0, 2, false},      // the party window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DeleteAllGumps();
        CreateStatusGump(mira, true);
        CreateStatusGump(ogre, true);
        OpenPartyGump();
        GeneralInfo(0x16, U32(U32({}, c.kind), c.serial));
        int32_t left = 0;
        for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
            left += g->IsKind(GumpKind::Status) ? 1 : 0;
        EXPECT_EQ(left, c.statusLeft);
        EXPECT_EQ(GetPartyGump() != nullptr, c.partyLeft);
    }
}

} // namespace
} // namespace gumptest
