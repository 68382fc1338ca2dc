// The status window and its bar form: the status packet into the record, the bar slots and their
// eviction, docking geometry, the bars' fills, golden pixels of the forms and of a target bar,
// and the scripted input of stat locks, groups and renaming.
#include "StatusFixture.h"
#include "fixtures/StatusArt.h"

#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "net/PacketIds.h"
#include "ui/Controls.h"
#include "ui/MapGump.h"
#include "world/ObjectUpdates.h"
#include "ui/TextEntry.h"
#include "app/WindowProc.h"

namespace gumptest {
namespace {

class StatusGumpTest : public StatusTest {};

TEST_F(StatusGumpTest, BarFillsAndTheWeightMaximum)
{
    struct Case {
        int32_t length, value, maximum, right;
    };
    const Case cases[] = {
        {109, 50, 100, 54}, // ⌊109 × 0.5⌋
        {109, 100, 100, 109},
        {109, 0, 100, 0},
        {109, 150, 100, 109}, // above the maximum: full
        {109, 5, 0, 109},     // a maximum of 0: full
        {34, 1, 3, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarFillRight(c.length, c.value, c.maximum), c.right) << c.value << "/" << c.maximum;
    EXPECT_EQ(WeightMaximum(100), 390);
    EXPECT_EQ(WeightMaximum(101), 393);
}

TEST_F(StatusGumpTest, StatusPacketFillsTheRecordByVersion)
{
    Mobile* other = AddMobile(0x300);
    StatusGump* bar = CreateStatusGump(other, true);
    struct Expect {
        uint8_t version;
        uint16_t strength, stamina, weight;
        int16_t column0;
        uint16_t statCap;
        uint8_t count, maxCount;
        int16_t column4, signedValue;
        uint16_t low, high;
        uint32_t tithing;
    };
    const Expect cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0},
        {1, 100, 50, 88, 7, 225, 0, 5, 0, 0, 0, 0, 0},
        {2, 100, 50, 88, 7, 250, 0, 5, 0, 0, 0, 0, 0},
        {3, 100, 50, 88, 7, 250, 2, 6, 0, 0, 0, 0, 0},
        {4, 100, 50, 88, 7, 250, 2, 6, -14, 15, 3, 9, 4321},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(static_cast<int>(e.version));
        HandleStatus(StatusPacket(0x300, "Mira", 20, 40, e.version));
        const StatusRecord& r = bar->record;
        EXPECT_STREQ(r.name, "Mira");
        EXPECT_EQ(r.hitPoints, 20);
        EXPECT_EQ(r.maxHitPoints, 40);
        EXPECT_EQ(r.strength, e.strength);
        EXPECT_EQ(r.stamina, e.stamina);
        EXPECT_EQ(r.weight, e.weight);
        EXPECT_EQ(r.columnValue0, e.column0);
        EXPECT_EQ(r.versionTwoValue, e.statCap);
        EXPECT_EQ(r.count, e.count);
        EXPECT_EQ(r.maxCount, e.maxCount);
        EXPECT_EQ(r.columnValue4, e.column4);
        EXPECT_EQ(r.signedValue, e.signedValue);
        EXPECT_EQ(r.rangeLow, e.low);
        EXPECT_EQ(r.rangeHigh, e.high);
        EXPECT_EQ(r.tithingPoints, e.tithing);
    }
    // The vitals reach the mobile; a status of another serial leaves this bar alone.
    EXPECT_EQ(other->m_maxStamina, 60);
    HandleStatus(StatusPacket(0x301, "Someone", 1, 2, 0));
    EXPECT_STREQ(bar->record.name, "Mira");
    // A cut packet is dropped whole.
    Bytes cut = StatusPacket(0x300, "Cut", 1, 2, 4);
    cut.resize(cut.size() - 3);
    HandleStatus(cut);
    EXPECT_STREQ(bar->record.name, "Mira");
}

TEST_F(StatusGumpTest, PlayerStatChangesAreToldAfterTheFirstReport)
{
    CreateStatusGump(m_player, false);
    HandleStatus(StatusPacket(kPlayerSerial, "Ann", 10, 10, 1));
    const size_t before = GetJournal().size();
    Bytes next = StatusPacket(kPlayerSerial, "Ann", 10, 10, 1);
    next[45] = 105; // strength 105
    HandleStatus(next);
    ASSERT_EQ(GetJournal().size(), before + 1);
    EXPECT_EQ(GetJournal().back().text, "Your strength has changed by 5.  It is now 105.");
}

TEST_F(StatusGumpTest, BarSlotsFillEvictAndMoveToTheParty)
{
    auto& slots = StatusBarSlots();
    std::vector<Mobile*> mobiles;
    for (uint32_t i = 0; i < 10; ++i) {
        mobiles.push_back(AddMobile(0x400 + i));
        CreateStatusGump(mobiles.back(), true);
    }
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(slots[10 + i], 0x400u + i);
    // The first slot's mobile has a target bar: the eleventh bar takes the second slot, closing
    // that mobile's bar and telling the server.
    OpenTargetGump(mobiles[0]);
    sent.clear();
    const size_t journal = GetJournal().size();
    CreateStatusGump(AddMobile(0x500), true);
    EXPECT_EQ(slots[10], 0x400u);
    EXPECT_EQ(slots[11], 0x500u);
    EXPECT_EQ(FindStatusGump(0x401), nullptr);
    ASSERT_FALSE(SentGeneralInfo(0x0C).empty());
    EXPECT_EQ(SentGeneralInfo(0x0C).front()[8], 0x01);
    ASSERT_GT(GetJournal().size(), journal);
    EXPECT_EQ(GetJournal().back().text,
              "You have too many non-party status bars open, reusing old status bar for new one.");

    // Every slot's mobile has a target bar: a new bar takes no slot and says nothing.
    for (int32_t i = 0; i < 10; ++i) {
        Mobile* holder = static_cast<Mobile*>(FindObjectBySerial(slots[10 + i]));
        AttachGump(new TargetGump(holder), nullptr);
    }
    const size_t quiet = GetJournal().size();
    StatusGump* extra = CreateStatusGump(AddMobile(0x600), true);
    EXPECT_NE(extra, nullptr);
    EXPECT_FALSE(HoldsStatusBarSlot(0x600));
    EXPECT_EQ(GetJournal().size(), quiet);

    // A party member's bar moves from its other-mobile slot to the first party slot.
    GetPartyMemberTable().members[0].serial = kPlayerSerial;
    GetPartyMemberTable().members[1].serial = 0x402;
    StatusGump* member = FindStatusGump(0x402);
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(member->MoveToPartySlot());
    EXPECT_EQ(slots[0], 0x402u);
    EXPECT_EQ(slots[12], 0u);
    EXPECT_FALSE(member->MoveToPartySlot());
}

TEST_F(StatusGumpTest, SnapSidesAndDocking)
{
    StatusGump* a = CreateStatusGump(AddMobile(0x300), true);
    StatusGump* b = CreateStatusGump(AddMobile(0x301), true);
    MoveGumpTo(a, 100, 100, 1, nullptr, 0);
    const int32_t w = b->m_minimisedWidth, h = b->m_minimisedHeight;
    struct Case {
        int32_t dx, dy;
        uint8_t side;
    };
    const Case cases[] = {
        {w - 1, 0, kSnapRight}, {-(w - 1), 5, kSnapLeft}, {3, h - 1, kSnapBelow}, {-3, -(h - 1), kSnapAbove},
        {10, 10, kSnapBelow}, // equal overlap: vertical wins
        {w, 0, 0},            // touching is not overlapping
        {0, -h, 0},
    };
    for (const Case& c : cases) {
        MoveGumpTo(b, 100 + c.dx, 100 + c.dy, 1, nullptr, 0);
        EXPECT_EQ(b->SnapSide(a), c.side) << c.dx << "," << c.dy;
    }
    // Docked to the right, b lies flush against a; a second bar no longer snaps on that side.
    MoveGumpTo(b, 100 + w - 10, 104, 1, nullptr, 0);
    b->snapTarget = a;
    b->snapSide = b->SnapSide(a);
    b->Dock();
    EXPECT_EQ(a->rightBar, b);
    EXPECT_EQ(b->leftBar, a);
    EXPECT_EQ(a->groupHead, a);
    EXPECT_EQ(b->groupHead, a);
    EXPECT_EQ(a->rightmostBar, b);
    StatusGump* c = CreateStatusGump(AddMobile(0x302), true);
    MoveGumpTo(c, 100 + w - 10, 100, 1, nullptr, 0);
    EXPECT_EQ(c->SnapSide(a), 0);
    // Docked below a, c becomes the lower neighbour of b's left neighbour... and b's left of c's right.
    MoveGumpTo(c, 100, 100 + h - 2, 1, nullptr, 0);
    c->snapTarget = a;
    c->snapSide = c->SnapSide(a);
    ASSERT_EQ(c->snapSide, kSnapBelow);
    c->Dock();
    EXPECT_EQ(a->lowerBar, c);
    EXPECT_EQ(c->upperBar, a);
    EXPECT_EQ(c->groupHead, a);
    EXPECT_EQ(a->bottommostBar, c);
    // The head leaving hands the group on; the last two stay together.
    a->LeaveGroup();
    EXPECT_EQ(a->groupHead, nullptr);
    EXPECT_EQ(b->groupHead, b);
    EXPECT_EQ(c->groupHead, b);
    EXPECT_EQ(b->leftBar, nullptr);
    EXPECT_EQ(c->upperBar, nullptr);
}

TEST_F(StatusGumpTest, GoldenPixelsOfTheWindowTheBarAndAPartyBar)
{
    // The player's full window: the art with the name drawn over it in the overlay.
    StatusGump* full = CreateStatusGump(m_player, false);
    HandleStatus(StatusPacket(kPlayerSerial, "Ann", 30, 60, 4));
    EXPECT_EQ(full->m_minimised, 0);
    EXPECT_EQ(Pixel(full, 0, 5, 5), kFullColour);
    // Past the art's width (the window's rows are a multiple of 8 wide) the picture is clear,
    // also when it was made from memory a closed window left full of its own pixels.
    delete full;
    LeaveAClosedWindowsPixels(416, 172);
    full = CreateStatusGump(m_player, false);
    HandleStatus(StatusPacket(kPlayerSerial, "Ann", 30, 60, 4));
    ASSERT_EQ(full->m_stride, 416);
    for (int32_t y = 0; y < 172; y += 19)
        for (int32_t x = 412; x < 416; ++x)
            EXPECT_EQ(Pixel(full, 0, x, y), 0) << x << ", " << y;
    bool text = false;
    for (int32_t x = 40; x < 390 && !text; ++x)
        for (int32_t y = 45; y < 60 && !text; ++y)
            text = Pixel(full, 2, x, y) != 0;
    EXPECT_TRUE(text);

    // Another mobile's bar: background, then hits at y 38 filled to ⌊109 × 30/60⌋ - 1 columns.
    Mobile* other = AddMobile(0x300, 3);
    StatusGump* bar = CreateStatusGump(other, true);
    HandleStatus(StatusPacket(0x300, "Mira", 30, 60, 1));
    EXPECT_EQ(Pixel(bar, 1, 2, 2), kBarColour); // notoriety 3: unhued
    EXPECT_EQ(Pixel(bar, 2, 34, 38), kFillColour);
    EXPECT_EQ(Pixel(bar, 2, 34 + 52, 38), kFillColour);
    EXPECT_EQ(Pixel(bar, 2, 34 + 53, 38), kBackColour);
    EXPECT_EQ(Pixel(bar, 2, 34, 38 + 10), kBackColour); // the fill covers height - 1 rows
    // Poisoned: the poison fill.
    other->m_statusFlags[1] = 1;
    RefreshMobileStatusGumps(other, 1);
    EXPECT_EQ(Pixel(bar, 2, 34, 38), kPoisonFill);

    // A party member's bar: party art, hits hued 368 when poisoned, mana 1153, stamina 16.
    GetPartyMemberTable().members[0].serial = kPlayerSerial;
    GetPartyMemberTable().members[1].serial = 0x300;
    bar->AddPartyButtons();
    EXPECT_EQ(Pixel(bar, 2, 34, 20), kHue368);
    EXPECT_EQ(Pixel(bar, 2, 34, 33), kHue1153);
    EXPECT_EQ(Pixel(bar, 2, 34, 46), kHue16);
    EXPECT_EQ(Pixel(bar, 2, 34 + 108, 46), kPartyBack); // stamina 50 of 60
    EXPECT_NE(bar->partyButtons[0], nullptr);
    EXPECT_NE(bar->partyButtons[1], nullptr);
}

TEST_F(StatusGumpTest, TheOwnBarRestoredWithoutARefreshShowsTheFullWindowsArt)
{
    // A bar shows no full window; restored by a macro or the desktop, which refresh nothing, the
    // window still has its art to show and to hit.
    StatusGump* status = CreateStatusGump(m_player, true);
    HandleStatus(StatusPacket(kPlayerSerial, "Ann", 30, 60, 4));
    ASSERT_EQ(status->m_minimised, 1);
    status->Restore();
    EXPECT_TRUE(status->HitTest(5, 5));
    status->Draw(ScreenRect{0, 0, 640, 480});
    ASSERT_NE(status->ImageBlock(0), nullptr);
    EXPECT_EQ(Pixel(status, 0, 5, 5), kFullColour);
}

TEST_F(StatusGumpTest, TheOwnBarOpenedOutShowsTheFullWindowsValuesBelowTheBarsRows)
{
    // The bar's values take a picture as tall as the bar; the full window's values, drawn far
    // below the bar's rows, show once the bar is opened out, and none of the bar's fills stay.
    StatusGump* status = CreateStatusGump(m_player, true);
    HandleStatus(StatusPacket(kPlayerSerial, "Ann", 30, 60, 4));
    ASSERT_EQ(status->m_minimised, 1);
    EXPECT_LE(GumpBlockHeight(status->ImageBlock(2)), status->m_minimisedHeight);
    EXPECT_EQ(Pixel(status, 2, 34, 12), kFillColour);
    status->Restore();
    status->Refresh();
    ASSERT_EQ(status->m_minimised, 0);
    ASSERT_EQ(GumpBlockHeight(status->ImageBlock(2)), status->m_height);
    EXPECT_EQ(Pixel(status, 2, 34, 12), 0);
    bool text = false;
    for (int32_t x = 88; x < 120 && !text; ++x)
        for (int32_t y = 130; y < 150 && !text; ++y)
            text = Pixel(status, 2, x, y) != 0;
    EXPECT_TRUE(text) << "the intelligence value under the bar's rows";
}

TEST_F(StatusGumpTest, TargetBarBlendsItsHuedFillOverTheBackdrop)
{
    Mobile* target = AddMobile(0x300, 2); // notoriety hue 63
    OpenTargetGump(target);
    auto* bar = GumpCast<TargetGump>(GetTopGumpHead());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind, 1);
    SetTargetBarHits(0x300, 1, 2); // fill ⌊34 / 2⌋ - 1 = 16 columns
    bar->Redraw();
    EXPECT_EQ(Pixel(bar, 0, 0, 0), kHue89);
    EXPECT_EQ(Pixel(bar, 0, 15, 0), kHue89);
    EXPECT_EQ(Pixel(bar, 0, 16, 0), kHue63); // the notoriety-hued background
    target->m_serverFlags |= 0x04;            // poisoned
    bar->Redraw();
    EXPECT_EQ(Pixel(bar, 0, 0, 0), kHue63);
    MoveGumpTo(bar, 200, 200, 1, nullptr, 0);
    Present();
    uint16_t expected = 0;
    const uint16_t source = kHue63;
    SpanBlendThreeQuarters(&expected, &source, 1);
    EXPECT_EQ(Shown(200, 200), expected);
    // Back to health, the whole fill, then half of it again: each change shows at the next redraw.
    target->m_serverFlags &= ~0x04;
    SetTargetBarHits(0x300, 2, 2);
    bar->Redraw();
    EXPECT_EQ(Pixel(bar, 0, 0, 0), kHue89);
    EXPECT_EQ(Pixel(bar, 0, 16, 0), kHue89);
    SetTargetBarHits(0x300, 1, 2);
    bar->Redraw();
    bar->Redraw();
    EXPECT_EQ(Pixel(bar, 0, 15, 0), kHue89);
    EXPECT_EQ(Pixel(bar, 0, 16, 0), kHue63);
    // A second kind-1 bar replaces the first; a combatant bar stands beside it.
    OpenTargetGump(target);
    OpenAttackerGump(target);
    EXPECT_EQ(TargetGumpList().size(), 2u);
    CloseTargetGumpByKind(2);
    EXPECT_EQ(TargetGumpList().size(), 1u);
}

// A status of a mobile out of sight (a far party member's, which the server keeps sending) leaves
// the bar of the mobile being fought.
TEST_F(StatusGumpTest, AStatusOfAMobileOutOfSightClosesOnlyItsOwnBar)
{
    Mobile* target = AddMobile(0x300, 2);
    OpenTargetGump(target);
    ASSERT_EQ(TargetGumpList().size(), 1u);
    HandleStatus(StatusPacket(0x777, "Far", 5, 10, 1));
    ASSERT_EQ(TargetGumpList().size(), 1u);
    EXPECT_EQ(TargetGumpList().front()->mobileSerial, 0x300u);
}

// A mobile that turns hidden takes its windows along; the player hiding keeps its own, and a
// window opened while the mobile stays hidden is left alone.
TEST_F(StatusGumpTest, AMobileThatTurnsHiddenLosesItsWindows)
{
    Mobile* other = AddMobile(0x300);
    StatusGump* bar = CreateStatusGump(other, true);
    StatusGump* mine = CreateStatusGump(m_player, false);
    SetServerFlags(other, 0x40);
    EXPECT_TRUE(IsValidObject(bar));
    SetServerFlags(m_player, 0x80);
    EXPECT_TRUE(IsValidObject(mine));
    SetServerFlags(other, 0xC0);
    EXPECT_FALSE(IsValidObject(bar));
    EXPECT_TRUE(IsValidObject(mine));
    StatusGump* again = CreateStatusGump(other, true);
    SetServerFlags(other, 0x80);
    EXPECT_TRUE(IsValidObject(again));
}

TEST_F(StatusGumpTest, StatLocksCycleAndSendTheirState)
{
    StatusGump* full = CreateStatusGump(m_player, false);
    MoveGumpTo(full, 0, 0, 1, nullptr, 0);
    GeneralInfo(0x19, {2, 0, 0, 0x0A, 0xBC, 0, 0x3C}); // strength 3: discarded
    EXPECT_EQ(full->lockButtons[0]->m_visible, 0);
    GeneralInfo(0x19, {2, 0, 0, 0x0A, 0xBC, 0, 0x24}); // strength 2, dexterity 1, intelligence 0
    EXPECT_EQ(full->lockButtons[0]->m_visible, 1);
    EXPECT_EQ(full->lockButtons[0]->m_artId, 2092);
    EXPECT_EQ(full->lockButtons[1]->m_artId, 2437);
    sent.clear();
    for (int32_t expected : {0, 1, 2}) {
        Click(43, 81 + 27 * 0); // the strength lock
        ASSERT_FALSE(SentGeneralInfo(0x1A).empty());
        const Bytes last = SentGeneralInfo(0x1A).back();
        EXPECT_EQ(last[5], 0);
        EXPECT_EQ(last[6], expected);
    }
    EXPECT_EQ(SentGeneralInfo(0x1A).size(), 3u);
    EXPECT_EQ(full->lockButtons[0]->m_artId, 2092);
}

TEST_F(StatusGumpTest, GroupsLeaveWithAltAndCloseTogether)
{
    StatusGump* a = CreateStatusGump(AddMobile(0x300), true);
    StatusGump* b = CreateStatusGump(AddMobile(0x301), true);
    StatusGump* c = CreateStatusGump(AddMobile(0x302), true);
    MoveGumpTo(a, 100, 100, 1, nullptr, 0);
    MoveGumpTo(b, 300, 300, 1, nullptr, 0);
    MoveGumpTo(c, 400, 100, 1, nullptr, 0);
    // Drag b by its middle onto a's right half: it snaps to a's right on release.
    const int32_t w = a->m_minimisedWidth;
    Mouse(platform::MessageType::LeftButtonDown, 310, 310);
    MoveTo(100 + w - 20 + 10, 102 + 10);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, 100 + w - 20 + 10, 102 + 10);
    EXPECT_EQ(b->m_x, 100 + w);
    EXPECT_EQ(b->m_y, 100);
    EXPECT_EQ(b->groupHead, a);
    // Dragging a moves b along.
    Mouse(platform::MessageType::LeftButtonDown, 110, 110);
    MoveTo(120, 140);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, 120, 140);
    EXPECT_EQ(a->m_y, 130);
    EXPECT_EQ(b->m_y, 130);
    // Alt held at the release of a drag of b: b leaves the group.
    m_backend->SetKeyDown(platform::vk::Menu, true);
    Mouse(platform::MessageType::LeftButtonDown, b->m_x + 10, b->m_y + 10);
    MoveTo(b->m_x + 10, b->m_y + 60);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, b->m_x + 10, b->m_y + 10);
    m_backend->SetKeyDown(platform::vk::Menu, false);
    EXPECT_EQ(b->groupHead, nullptr);
    EXPECT_EQ(a->groupHead, nullptr);
    // Alt pressed only once the drag has stopped, just before the release, is enough.
    b->snapTarget = a;
    MoveGumpTo(b, a->m_x + w - 5, a->m_y, 1, nullptr, 0);
    b->snapSide = b->SnapSide(a);
    b->Dock();
    ASSERT_EQ(b->groupHead, a);
    Mouse(platform::MessageType::LeftButtonDown, b->m_x + 10, b->m_y + 10);
    MoveTo(b->m_x + 10, b->m_y + 60);
    UpdateMouseHover();
    m_backend->SetKeyDown(platform::vk::Menu, true);
    Mouse(platform::MessageType::LeftButtonUp, b->m_x + 10, b->m_y + 10);
    m_backend->SetKeyDown(platform::vk::Menu, false);
    EXPECT_EQ(b->groupHead, nullptr);
    // Docked again, a right click on one closes the group; c stays.
    b->snapTarget = a;
    MoveGumpTo(b, a->m_x + w - 5, a->m_y, 1, nullptr, 0);
    b->snapSide = b->SnapSide(a);
    b->Dock();
    Mouse(platform::MessageType::RightButtonDown, a->m_x + 10, a->m_y + 10);
    Mouse(platform::MessageType::RightButtonUp, a->m_x + 10, a->m_y + 10);
    EXPECT_EQ(FindStatusGump(0x300), nullptr);
    EXPECT_EQ(FindStatusGump(0x301), nullptr);
    EXPECT_EQ(FindStatusGump(0x302), c);
}

// A mobile pulled out of the world (the world's press held past the drag start): its bar comes
// centred under the pointer, goes with the pointer while the press lasts and stays at the release;
// the world's next click is a first click again, not the end of that drag.
TEST_F(StatusGumpTest, ABarTornOffTheWorldIsCarriedByThePointerUntilTheRelease)
{
    MapGump* view = CreateMapGump();
    ASSERT_NE(view, nullptr);
    view->m_visible = 1;
    Mobile* mobile = AddMobile(0x300);
    Mouse(platform::MessageType::LeftButtonDown, 300, 200);
    // Held past the double-click time, the press drags the pressed mobile out (named here, as no
    // scene is drawn for the pick).
    PressedSerial = mobile->Serial();
    now += 600;
    view->OnMouseTick();
    StatusGump* bar = FindStatusGump(0x300);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->m_minimised, 1);
    const int32_t w = bar->m_minimisedWidth, h = bar->m_minimisedHeight;
    EXPECT_EQ(std::make_pair(bar->m_x, bar->m_y), std::make_pair(300 - w / 2, 200 - h / 2));
    for (auto [x, y] : {std::pair{302, 201}, std::pair{420, 330}, std::pair{150, 260}}) {
        MoveTo(x, y);
        UpdateMouseHover();
        EXPECT_EQ(std::make_pair(bar->m_x, bar->m_y), std::make_pair(x - w / 2, y - h / 2)) << x << "," << y;
    }
    Mouse(platform::MessageType::LeftButtonUp, 150, 260);
    MoveTo(500, 400);
    UpdateMouseHover();
    EXPECT_EQ(std::make_pair(bar->m_x, bar->m_y), std::make_pair(150 - w / 2, 260 - h / 2));
    Mouse(platform::MessageType::LeftButtonDown, 500, 400);
    Mouse(platform::MessageType::LeftButtonUp, 500, 400);
    EXPECT_EQ(view->m_clickState, 1);
}

TEST_F(StatusGumpTest, RenameIsRefusedThenSent)
{
    Mobile* pet = AddMobile(0x300, 3);
    StatusGump* bar = CreateStatusGump(pet, true);
    HandleStatus(StatusPacket(0x300, "a horse", 10, 10, 1, 1));
    ASSERT_NE(bar->nameEntry, nullptr);
    EXPECT_STREQ(bar->nameEntry->text, "a horse");
    EXPECT_EQ(bar->record.name[0], 0);
    bar->nameEntry->SetText("9lives");
    sent.clear();
    bar->OnEnterKey();
    EXPECT_TRUE(SentWithId(PacketId::RenameRequest).empty());
    ASSERT_NE(ModalGump, nullptr);
    delete ModalGump;
    bar->nameEntry->SetText("Swift");
    bar->OnEnterKey();
    ASSERT_EQ(SentWithId(PacketId::RenameRequest).size(), 1u);
    const Bytes rename = SentWithId(PacketId::RenameRequest)[0];
    EXPECT_EQ(rename[3], 0x03);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rename[5])), "Swift");
}

// The whole name field takes a click, right of its letters too (where the bar's own art may be
// see-through): a typed name must go to the field, never to the speech line.
class DemoArtStatusTest : public StatusGumpTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = StatusGumpTest::ExtraGumpArt();
        for (auto& [id, spec] : fixtures::DemoStatusGumpArt())
            art[id] = spec;
        return art;
    }

    // A pet's bar named "Zu", whose name field the player may edit.
    InputControlGump* PetNameField()
    {
        Mobile* pet = AddMobile(0x300, 3);
        StatusGump* bar = CreateStatusGump(pet, true);
        HandleStatus(StatusPacket(0x300, "Zu", 10, 10, 1, 1));
        return bar->nameEntry;
    }
};

TEST_F(DemoArtStatusTest, AClickAnywhereInTheNameFieldFocusesIt)
{
    InputControlGump* field = PetNameField();
    ASSERT_NE(field, nullptr);
    int32_t fx = 0, fy = 0;
    GumpToScreen(field, fx, fy);
    for (int32_t dy : {1, field->m_height / 2, field->m_height - 2})
        for (int32_t dx : {2, field->m_width / 2, field->m_width - 2}) {
            SetFocusGump(nullptr);
            Mouse(platform::MessageType::LeftButtonDown, fx + dx, fy + dy);
            Mouse(platform::MessageType::LeftButtonUp, fx + dx, fy + dy);
            EXPECT_EQ(FocusGump, field) << "click at (" << dx << ", " << dy << ") in the field";
        }
}

// Escape in the rename field kept its caret and every key after it; it leaves the field as Enter
// does, without sending the name, and what is typed next goes to the speech line.
TEST_F(DemoArtStatusTest, EscapeLeavesTheNameFieldWithoutRenaming)
{
    InputControlGump* field = PetNameField();
    ASSERT_NE(field, nullptr);
    int32_t fx = field->m_width / 2, fy = field->m_height / 2;
    GumpToScreen(field, fx, fy);
    Mouse(platform::MessageType::LeftButtonDown, fx, fy);
    Mouse(platform::MessageType::LeftButtonUp, fx, fy);
    ASSERT_EQ(FocusGump, field);
    sent.clear();
    DispatchCharInput('x');
    DispatchCharInput(27);
    EXPECT_EQ(FocusGump, nullptr);
    DispatchCharInput('y');
    EXPECT_STREQ(field->text, "Zux");
    EXPECT_TRUE(SentWithId(PacketId::RenameRequest).empty());
}

} // namespace
} // namespace gumptest
