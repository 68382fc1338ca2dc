// The received world packets, one table per group, against the world model, the journal (every
// text shown lands there) and the packets the client sends back.
#include "WorldPacketFixture.h"

#include "core/Memory.h"
#include "fixtures/TerrainWriters.h"
#include "peer/WorldPackets.h"
#include "gumps/character/StatusGump.h"
#include "gumps/interaction/OverheadText.h"
#include "world/AnimationTicker.h"
#include "world/EffectChains.h"
#include "net/PacketBuilders.h"
#include "world/Multis.h"
#include "world/ObjectPools.h"
#include "world/ObjectUpdates.h"
#include "world/ObjectUse.h"
#include "world/WarMode.h"
#include "world/ServerPresentation.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace worldtest;
using peer::Bytes;

// Copies a built packet into the type that sent holds, so the two can be compared directly.
Bytes Of(const Packet& p) { return Bytes(p.Bytes().begin(), p.Bytes().end()); }

// --- Objects and mobiles

TEST_F(WorldPacketTest, WorldItemReadsOptionalFieldsByTheirBitsAndMasksTheBitsOff)
{
    // Written by hand: 0x8EED is kCoins with bit 0x8000 set, which announces the increment byte 2
    // behind it. Then come x 101, y 102 and z 5. The serial lacks its top bit, so no amount
    // follows and the item gets 1.
    Bytes increment = {0x1A, 0, 0, 0x40, 0, 0, 0x12, 0x8E, 0xED, 2, 0, 101, 0, 102, 5};
    // The packet has 15 bytes, so the low byte of the length is enough and the high one stays 0.
    increment[2] = static_cast<uint8_t>(increment.size());
    struct Case {
        const char* what;
        Bytes packet;
        uint32_t serial;
        uint16_t graphic;
        int8_t offset;
        uint16_t amount;
        int16_t x, y, z;
        uint16_t hue;
        uint8_t flags, direction;
    } cases[] = {
        {"no optional field: amount 1, the rest 0", peer::WorldItemPacket(0x40000010, kCoins, 1, 101, 102, 3),
         0x40000010, kCoins, 0, 1, 101, 102, 3, 0, 0, 0},
        {"amount, direction, hue and flags", peer::WorldItemPacket(0x40000011, kCoins, 50, 101, 100, -2, 0x21, 0x80, 3),
         0x40000011, kCoins, 0, 50, 101, 100, -2, 0x21, 0x80, 3},
        {"graphic increment", increment, 0x40000012, kCoins, 2, 1, 101, 102, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Dispatch(c.packet);
        Item* item = FindObjectBySerial(c.serial);
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(item->m_graphic, c.graphic) << c.what;
        EXPECT_EQ(item->m_graphicOffset, c.offset) << c.what;
        EXPECT_EQ(item->m_amount, c.amount) << c.what;
        EXPECT_EQ(item->m_x, c.x) << c.what;
        EXPECT_EQ(item->m_y, c.y) << c.what;
        EXPECT_EQ(item->m_z, c.z) << c.what;
        EXPECT_EQ(item->m_hue, c.hue) << c.what;
        EXPECT_EQ(item->m_serverFlags, c.flags) << c.what;
        EXPECT_EQ(item->m_direction, c.direction) << c.what;
    }
    // About the player's own serial nothing changes.
    Dispatch(peer::WorldItemPacket(kPlayer, kCoins, 1, 120, 120, 0));
    // The record asked for coins at (120, 120); the player must remain the same object, in its
    // place and with its body.
    EXPECT_EQ(FindObjectBySerial(kPlayer), player);
    EXPECT_EQ(player->m_x, 100);
    EXPECT_EQ(player->m_graphic, 400);
}

// A house from the server stands with its walls: the multi's components are built from the data
// and placed around the item, not the item alone.
TEST_F(WorldPacketTest, AMultiItemStandsWithItsComponents)
{
    // The files are closed before the multis are written and opened again afterwards, since the
    // new data is only seen by a fresh open.
    m_files.reset();
    fixtures::WriteMultis(m_folder.Path(), {{7, {{0x0080, 0, 0, 0, 0}, {0x0080, 1, 0, 0, 1}, {0x0080, 0, 1, 0, 1}}}});
    m_files = std::make_unique<fixtures::OpenedDataFiles>(m_folder.Path());
    // A multi is named by its id plus 0x4000, so 0x4007 is the multi 7 written above.
    Dispatch(peer::WorldItemPacket(0x40000700, 0x4007, 1, 102, 100, 0));
    Item* house = FindObjectBySerial(0x40000700);
    ASSERT_NE(house, nullptr);
    ASSERT_NE(house->m_multiComponents, nullptr);
    EXPECT_EQ(house->m_multiComponents->multiId, 7);
    // Three parts were written. The first ends in 0 where the others end in 1, and it gets no
    // component.
    EXPECT_EQ(house->m_multiComponents->Count(), 2);
    for (MultiComponentNode* node = house->m_multiComponents->first; node != nullptr; node = node->next) {
        ASSERT_NE(node->object, nullptr);
        // Each component stands at the item's cell plus its own offset, so the part with dx 1 is
        // at 103 when the house is at 102.
        EXPECT_EQ(node->object->m_x, 102 + node->dx);
        EXPECT_EQ(node->object->m_y, 100 + node->dy);
    }
}

TEST_F(WorldPacketTest, MobileIncomingDressesOnlyMobilesAndKeepsToItsLayers)
{
    // No records: placed all the same.
    Mobile* bare = AddMobile(0x50);
    ASSERT_NE(bare, nullptr);
    EXPECT_NE(bare->m_placed, 0);

    // An item the world holds moves onto the mobile with the record's hue and keeps its graphic;
    // flag bits of the record's serial and graphic are not part of the values; layer 30 is none.
    Item* coins = AddItem(0x40000060, kCoins);
    ASSERT_NE(coins, nullptr);
    peer::MobileState m;
    m.serial = 0x51;
    m.body = 400;
    m.x = 101;
    m.y = 101;
    m.notoriety = 3;
    // 0xC0000061 is the serial 0x40000061 with the top bit set as a flag, so the hat must be found
    // without it. The third record names layer 30, so its item is neither worn nor created.
    Dispatch(peer::MobileIncomingPacket(m, {{0x40000060, kTunic, 5, 0x21},
                                            {0xC0000061, kHat, 6, 0x22},
                                            {0x40000062, kHat, 30, 0}}));
    Mobile* dressed = MobileAt(0x51);
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(dressed->GetNotoriety(), 3);
    // Comparing pointers shows that the existing coins were moved, not replaced by a new object of
    // the same serial.
    EXPECT_EQ(dressed->GetLayerItem(5), coins);
    EXPECT_EQ(coins->m_graphic, kCoins);
    EXPECT_EQ(coins->m_hue, 0x21);
    Item* hat = FindObjectBySerial(0x40000061);
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(dressed->GetLayerItem(6), hat);
    EXPECT_EQ(hat->m_graphic, kHat);
    EXPECT_EQ(FindObjectBySerial(0x40000062), nullptr);

    // A serial that names an item reads the records and equips nothing.
    m.serial = 0x40000070;
    // The whole record list still has to be read past, but the clothes must not appear in the
    // world without a wearer.
    Dispatch(peer::MobileIncomingPacket(m, {{0x40000071, kHat, 6, 0}}));
    EXPECT_EQ(FindObjectBySerial(0x40000071), nullptr);

    // A record naming the mobile itself is skipped rather than worn.
    m.serial = 0x52;
    Dispatch(peer::MobileIncomingPacket(m, {{0x52, kHat, 6, 0}}));
    ASSERT_NE(MobileAt(0x52), nullptr);
    EXPECT_EQ(MobileAt(0x52)->GetLayerItem(6), nullptr);

    // Records without the closing serial end where the packet ends.
    Bytes open = peer::MobileIncomingPacket({0x53, 400, 102, 101, 0, 0, 0, 0, 1}, {{0x40000072, kHat, 6, 0}});
    // Takes off the four zero bytes that close the list; the length is then rewritten, high byte
    // first as on the wire, so it agrees with the shorter packet.
    open.resize(open.size() - 4);
    open[1] = static_cast<uint8_t>(open.size() >> 8);
    open[2] = static_cast<uint8_t>(open.size());
    Dispatch(open);
    ASSERT_NE(MobileAt(0x53), nullptr);
    EXPECT_NE(MobileAt(0x53)->GetLayerItem(6), nullptr);

    // Whatever the packet, a player without a mount afterwards is not mounted.
    player->m_mounted = 1;
    AddMobile(0x54);
    EXPECT_EQ(player->m_mounted, 0);
}

// A new mobile's record is applied whole: the mobile enters the cell grid once, dressed, with the
// rectangle of its worn layers; one whose serial left texts behind gets them back over it.
TEST_F(WorldPacketTest, ANewMobileEntersTheGridOnceDressedAndGetsItsKeptTextsBack)
{
    // Walks the list of every cell and counts how often the object turns up. A mobile entered
    // again without leaving its old cell would give 2, which looking only at its own cell could
    // miss.
    auto linkedTimes = [](const WorldObject* object) {
        int32_t times = 0;
        for (int32_t cell = 0; cell < kCellCount; ++cell)
            for (WorldObject* o = GetCellHead(cell); o != nullptr; o = o->m_cellNext)
                times += o == object;
        return times;
    };
    // The kept texts are global, so leftovers would spoil the count of 0 expected at the end.
    ClearPendingOverheadTexts();
    OverheadTextRecord kept;
    kept.serial = 0x56;
    kept.text = "Back again";
    kept.timing[1] = 4000;
    AddPendingOverheadText(kept);
    // Only 0x56 has a kept text; 0x55 goes through the same steps as the counterpart. Shifting the
    // serial gives each mobile clothes of its own, 0x55 for example 0x40005501 and 0x40005502.
    for (uint32_t serial : {0x55u, 0x56u}) {
        Mobile* mobile = AddMobile(serial, 101, 101,
                                   {{serial << 8 | 0x40000001, kTunic, 5, 0}, {serial << 8 | 0x40000002, kHat, 6, 0}});
        ASSERT_NE(mobile, nullptr) << serial;
        EXPECT_NE(mobile->GetLayerItem(6), nullptr) << serial;
        EXPECT_NE(mobile->m_placed, 0) << serial;
        EXPECT_EQ(mobile->m_placeable, 1) << serial << ": drawn and picked like any mobile";
        EXPECT_EQ(linkedTimes(mobile), 1) << serial;
        // A copy of the rectangle the mobile was placed with. Computing it anew with the clothes
        // on must change nothing; a mobile placed bare and dressed later could differ.
        const WorldRect placed = mobile->m_screenRect;
        mobile->ComputeScreenRect();
        EXPECT_EQ(placed.left, mobile->m_screenRect.left) << serial << ": the rectangle of the dressed mobile";
        EXPECT_EQ(placed.top, mobile->m_screenRect.top) << serial;
        EXPECT_EQ(placed.right, mobile->m_screenRect.right) << serial;
        EXPECT_EQ(placed.bottom, mobile->m_screenRect.bottom) << serial;
        EXPECT_EQ(mobile->m_overheadText != nullptr, serial == 0x56) << serial;
    }
    EXPECT_EQ(PendingOverheadTextCount(), 0);
    // The kept text hangs where it hung before the record was applied whole: over the rectangle of
    // the body alone, which an undressed mobile there has.
    Mobile* bare = AddMobile(0x57, 101, 101);
    ASSERT_NE(bare, nullptr);
    const WorldRect& body = bare->m_screenRect;
    // GumpCast yields null if the gump is of another class, which the check below catches before
    // the anchor is read.
    auto* text = GumpCast<BarkGump>(MobileAt(0x56)->m_overheadText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_anchorX, (body.left + body.right) / 2 - ViewOffset.x);
    EXPECT_EQ(text->m_anchorY, body.top - ViewOffset.y + 4 + bare->m_frameOffset);
}

// The object is found by its serial and released, but the player's serial is refused: the player
// pointer is held all over the client and must stay valid.
TEST_F(WorldPacketTest, DeleteObjectReleasesWhatItNamesButNotThePlayerOrTheDying)
{
    Item* coins = AddItem(0x40000010, kCoins);
    ASSERT_NE(coins, nullptr);
    Dispatch(peer::DeleteObjectPacket(0x40000010));
    EXPECT_EQ(FindObjectBySerial(0x40000010), nullptr);
    EXPECT_FALSE(IsValidObject(coins)); // released, so the pool knows the slot is free

    Dispatch(peer::DeleteObjectPacket(kPlayer));
    EXPECT_EQ(FindObjectBySerial(kPlayer), player);
}

// A mobile that goes takes every item it wears with it, each released once: an item on two
// layers as well, and no slot is left pointing at a released item while the rest go.
TEST_F(WorldPacketTest, ADeletedMobileReleasesEachWornItemOnce)
{
    Mobile* mobile = AddMobile(0x52, 101, 101, {{0x40000070, kTunic, 5, 0}, {0x40000071, kHat, 6, 0}});
    ASSERT_NE(mobile, nullptr);
    Item* tunic = mobile->GetLayerItem(5);
    Item* hat = mobile->GetLayerItem(6);
    ASSERT_NE(tunic, nullptr);
    ASSERT_NE(hat, nullptr);
    // Two slots now name one item, so going through the slots and releasing each would release the
    // tunic twice.
    mobile->m_layers[20] = tunic; // worn twice

    Dispatch(peer::DeleteObjectPacket(0x52));
    EXPECT_FALSE(IsValidObject(mobile));
    EXPECT_FALSE(IsValidObject(tunic));
    EXPECT_FALSE(IsValidObject(hat));
    for (uint32_t serial : {0x52u, 0x40000070u, 0x40000071u})
        EXPECT_EQ(FindObjectBySerial(serial), nullptr) << std::hex << serial;

    // The pool hands the slots out again whole.
    Mobile* again = AddMobile(0x52, 101, 101, {{0x40000070, kTunic, 5, 0}});
    // The new mobile may get the slot of the old one. Its record fills layer 5 only, so a pointer
    // left from before would show up on layer 20.
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->GetLayerItem(5), nullptr);
    EXPECT_EQ(again->GetLayerItem(20), nullptr);
}

// The receive benchmark's crowd: what arrives is made (clothes included) and what leaves is gone,
// so a second pass of the same packets makes every object again.
TEST_F(WorldPacketTest, ACrowdThatArrivesAndLeavesIsMadeAndReleasedWhole)
{
    const std::vector<Bytes> mix = peer::MakeCrowdPacketMix(48 << 10, 3, 100, 100, 40);
    // 0x78 and 0x1A carry their length first; 0x1D is the serial alone.
    auto serialOf = [](const Bytes& p) {
        const size_t at = p[0] == 0x1D ? 1 : 3;
        // The top bit is a flag in these records and not part of the serial, so it is masked off
        // before the lookup.
        return (uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3]) & 0x7FFFFFFF;
    };
    std::vector<uint32_t> serials;
    for (const Bytes& p : mix)
        if (p[0] == 0x78 || p[0] == 0x1A)
            serials.push_back(serialOf(p));
    // Guards the test itself: with few or no arrivals the checks below would pass without proving
    // much.
    ASSERT_GT(serials.size(), 100u);
    // The second pass meets the serials of the first. Anything that stayed behind would be updated
    // instead of made, and would already have failed the check that closes the first pass.
    for (int pass = 0; pass < 2; ++pass) {
        size_t mostAbout = 0, about = 0;
        for (const Bytes& p : mix) {
            if (p[0] == 0x54) // sounds: not the world's
                continue;
            Dispatch(p);
            // A record is counted only if the world kept its mobile. Deletes are counted below
            // 0x40000000 alone, so items that leave do not lower the number of mobiles.
            if (p[0] == 0x78 && MobileAt(serialOf(p)) != nullptr) {
                EXPECT_NE(MobileAt(serialOf(p))->GetLayerItem(5), nullptr); // dressed
                ++about;
            } else if (p[0] == 0x1D && serialOf(p) < 0x40000000) {
                EXPECT_EQ(FindObjectBySerial(serialOf(p)), nullptr);
                --about;
            }
            mostAbout = std::max(mostAbout, about);
        }
        // Shows that a real crowd stood there at once, rather than mobiles coming and going one by
        // one.
        EXPECT_GE(mostAbout, 40u) << "pass " << pass;
        for (uint32_t serial : serials)
            EXPECT_EQ(FindObjectBySerial(serial), nullptr) << std::hex << serial;
    }
}

// The name is asked for with a single click packet, and only for a mobile that is new, visible,
// has a body and is not the player. The second case depends on the first having left 0x60 in the
// world.
TEST_F(WorldPacketTest, NewVisibleMobilesAreAskedForTheirNamesOnce)
{
    struct Case {
        const char* what;
        peer::MobileState mobile;
        bool asked;
    } cases[] = {
        {"a new mobile", {0x60, 400, 101, 100, 0, 0, 0, 0, 1}, true},
        {"the same again", {0x60, 400, 101, 100, 0, 0, 0, 0, 1}, false},
        {"a hidden one", {0x61, 400, 101, 100, 0, 0, 0, 0x80, 1}, false},
        {"no body", {0x62, 0, 101, 100, 0, 0, 0, 0, 1}, false},
        {"the player", {kPlayer, 400, 100, 100, 0, 0, 0, 0, 1}, false},
        // Asked all the same, though the world does not keep a mobile outside the update range.
        {"one outside the update range", {0x63, 400, 100 + kDefaultUpdateRange + 1, 100, 0, 0, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        // Each case compares all that was sent, so what the case before sent must be gone.
        sent.clear();
        Dispatch(peer::MobileIncomingPacket(c.mobile, {}));
        const std::vector<Bytes> expected = {Of(BuildSingleClick(c.mobile.serial))};
        EXPECT_EQ(sent, c.asked ? expected : std::vector<Bytes>{}) << c.what;
    }
    EXPECT_EQ(FindObjectBySerial(0x63), nullptr);
}

// A mobile record asks for the mobile's status when a status window shows it, also one kept
// for the mobile while it was gone, and never for the mobile's other gumps, such as its text.
TEST_F(WorldPacketTest, MobileIncomingAsksForTheStatusOfMobilesAStatusWindowShows)
{
    const peer::MobileState record{0x50, 400, 101, 100, 0, 2, 0, 0, 1};
    Mobile* speaker = AddMobile(0x50);
    ASSERT_NE(speaker, nullptr);
    // Gives the mobile a gump that is no status window. A record must not take it for one, so
    // nothing may be sent below.
    speaker->AddOverheadText("Hail", 0, 3, nullptr, 0);
    ASSERT_NE(speaker->m_overheadText, nullptr);
    sent.clear();
    Dispatch(peer::MobileIncomingPacket(record, {}));
    EXPECT_EQ(sent, std::vector<Bytes>{});

    StatusGump* bar = CreateStatusGump(speaker, true);
    ASSERT_NE(bar, nullptr);
    // One request of type 4 for this serial is the whole answer to a record while the bar is open;
    // the mobile is known already, so no name is asked for.
    const std::vector<Bytes> asked = {Of(BuildStatusRequest(4, 0x50))};
    sent.clear();
    Dispatch(peer::MobileIncomingPacket(record, {}));
    EXPECT_EQ(sent, asked);

    // The mobile leaves; its bar stays, and asks when the mobile comes back.
    Dispatch(peer::DeleteObjectPacket(0x50));
    ASSERT_EQ(MobileAt(0x50), nullptr);
    ASSERT_TRUE(IsValidObject(bar));
    sent.clear();
    Dispatch(peer::MobileIncomingPacket(record, {}));
    // Counted rather than compared as a whole, because the returning mobile is new to the world
    // and its name is asked for as well.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), asked.front()), 1);
}

// Each packet is checked by the global it drives: the swing names the player's opponent, the
// attacker packet sets the attacker and clears it with serial 0, and the war mode packet carries
// the flag followed by the three fighting style values.
TEST_F(WorldPacketTest, FightingStateFollowsThePackets)
{
    AddMobile(0x50);
    Dispatch(PacketWriter(PacketId::Swing).U8(0).U32(kPlayer).U32(0x50).Finish().WireBytes());
    EXPECT_EQ(CurrentCombatantSerial, 0x50u);
    Dispatch(PacketWriter(PacketId::Attacker).U32(0x50).Finish().WireBytes());
    EXPECT_EQ(GetAttackerSerial(), 0x50u);
    Dispatch(PacketWriter(PacketId::Attacker).U32(0).Finish().WireBytes());
    EXPECT_EQ(GetAttackerSerial(), 0u);
    Dispatch(PacketWriter(PacketId::WarMode).U8(1).U8(7).U8(8).U8(9).Finish().WireBytes());
    EXPECT_TRUE(GetPlayerWarFlag());
    EXPECT_EQ(GetFightingStyleValues(), (std::array<int32_t, 3>{7, 8, 9}));
    Dispatch(PacketWriter(PacketId::WarMode).U8(0).U8(4).U8(0).U8(0).Finish().WireBytes());
    EXPECT_FALSE(GetPlayerWarFlag());
    Dispatch(peer::LightLevelPacket(12));
    EXPECT_EQ(GlobalLightLevel, 12);
    // Reset by hand, since the fixture's TearDown does not cover this global.
    CurrentCombatantSerial = 0;
}

// --- Speech

TEST_F(WorldPacketTest, AsciiSpeechGoesOverItsSpeakerAsASystemLineOrNowhere)
{
    AddMobile(0x50);
    // A text that runs to the end of the packet without a NUL must be read up to that end and no
    // further. The length is corrected to match; the packet is short enough for its low byte
    // alone.
    Bytes noEnd = peer::AsciiSpeechPacket(0x50, 0, "Aldric", "no end");
    noEnd.pop_back(); // the text's NUL
    noEnd[2] = static_cast<uint8_t>(noEnd.size());
    // Thirty letters fill the name field and leave no room for a NUL, so the reader has to stop by
    // itself and 29 letters are shown.
    const std::string longName(30, 'N');
    // A speaker the world knows gives "name: text" in the journal, any other only the text. An
    // empty list means that nothing is shown, as for type 5 and while the player is dead.
    struct Case {
        const char* what;
        Bytes packet;
        bool dead;
        std::vector<std::string> journal;
    } cases[] = {
        {"speech over a speaker", peer::AsciiSpeechPacket(0x50, 0, "Aldric", "hail"), false, {"Aldric: hail"}},
        {"a speaker the world lacks", peer::AsciiSpeechPacket(0x99, 0, "Aldric", "hail"), false, {"hail"}},
        {"a label of no object", peer::AsciiSpeechPacket(0xFFFFFFFF, 6, "sign", "a sign"), false, {"a sign"}},
        {"a broadcast of a speaker", peer::AsciiSpeechPacket(0x50, 1, "Aldric", "news"), false, {"Aldric: news"}},
        {"a broadcast of the server", peer::AsciiSpeechPacket(0xFFFFFFFF, 1, "System", "news"), false, {"news"}},
        {"a text without its NUL", noEnd, false, {"Aldric: no end"}},
        {"a name that fills its field", peer::AsciiSpeechPacket(0x50, 0, longName, "hi"), false,
         {std::string(29, 'N') + ": hi"}},
        {"type 5", peer::AsciiSpeechPacket(0x50, 5, "Aldric", "hail"), false, {}},
        {"while dead", peer::AsciiSpeechPacket(0x50, 0, "Aldric", "hail"), true, {}},
    };
    for (const Case& c : cases) {
        DeathFadeCounter = c.dead ? 1 : 0;
        // The journal keeps growing across the cases, so each one looks only at the lines added
        // after this point.
        const size_t before = GetJournal().size();
        Dispatch(c.packet);
        EXPECT_EQ(JournalFrom(before), c.journal) << c.what;
    }
    DeathFadeCounter = 0;
}

// Bit 1 puts the affix before the message instead of after it, and bit 2 leaves the speaker's name
// out. Message 1000002 with argument 5 is "gold: 5", so flags 0 give "Aldric: gold: 5 coins" and
// flags 3 " coinsgold: 5". Flags 6 show nothing.
TEST_F(WorldPacketTest, AffixFlagsPlaceTheAffixAndChooseTheSpeaker)
{
    AddMobile(0x50);
    auto affixPacket = [](uint8_t flags) {
        PacketWriter w(PacketId::LocalizedMessageAffix);
        w.U32(0x50).U16(0).U8(0).U16(0).U16(3).U32(1000002).U8(flags).FixedText("Aldric", 30).ZText(" coins");
        // The argument is big-endian here, unlike in the plain localized message, and the zero
        // unit ends it.
        w.Utf16BigEndian(u"5").U16(0);
        return w.Finish().WireBytes();
    };
    struct Case {
        uint8_t flags;
        std::vector<std::string> journal;
    } cases[] = {
        {0, {"Aldric: gold: 5 coins"}}, {1, {"Aldric:  coinsgold: 5"}}, {2, {"gold: 5 coins"}},
        {3, {" coinsgold: 5"}},         {6, {}},
    };
    for (const Case& c : cases) {
        const size_t before = GetJournal().size();
        Dispatch(affixPacket(c.flags));
        EXPECT_EQ(JournalFrom(before), c.journal) << "flags " << int{c.flags};
    }
}

// --- Containers, dragged items and equipment

TEST_F(WorldPacketTest, ContainerContentsRefillTheFirstRecordsContainerOnly)
{
    Item* chest = AddItem(0x40000100, kBackpack);
    ASSERT_NE(chest, nullptr);
    ASSERT_TRUE(chest->IsContainer());
    auto* box = static_cast<ContainerItem*>(chest);
    // One item to begin with, so the refill below has something to empty.
    Dispatch(peer::ContainerItemPacket({0x40000101, kCoins, 10, 40, 50, 0x40000100, 0}));
    ASSERT_EQ(box->ChildCount(), 1);

    // Without a record there is no container to name, so nothing may be emptied.
    Dispatch(peer::ContainerContentsPacket({}));
    EXPECT_EQ(box->ChildCount(), 1) << "no records change nothing";

    Bytes contents = peer::ContainerContentsPacket({{0x40000102, kCoins, 3, 10, 10, 0x40000100, 0},
                                                    {0x40000103, kHat, 1, 20, 20, 0x40000100, 0x21}});
    // The count claims more records than the packet holds.
    contents[4] = 9;
    // Nine records are claimed and two are there, so reading has to stop at the end of the packet
    // and keep the two it got.
    Dispatch(contents);
    EXPECT_EQ(box->ChildCount(), 2);
    EXPECT_EQ(FindObjectBySerial(0x40000101), nullptr) << "emptied before the first record";
    ASSERT_NE(FindObjectBySerial(0x40000103), nullptr);
    EXPECT_EQ(FindObjectBySerial(0x40000103)->m_parent, box);
    // The flag that marks a refill in progress must be off again although the packet ended before
    // its count did.
    EXPECT_FALSE(ContainerBulkUpdate);
}

// The item being dragged exists only as the DraggedItem record. On a refusal it is made again from
// there and goes back to where it came from: ground, container or layer. Reason 5 drops it without
// a word, reason 7 restores it without one.
TEST_F(WorldPacketTest, PickUpRejectionPutsTheItemBackAndSaysWhy)
{
    Item* chest = AddItem(0x40000100, kBackpack);
    Mobile* wearer = AddMobile(0x50);
    struct Case {
        uint8_t reason;
        int from; // 0 ground, 1 container, 2 mobile
        bool restored;
        std::vector<std::string> journal;
    } cases[] = {
        {0, 0, true, {"You can not pick that up."}},
        {1, 1, true, {"That is too far away."}},
        {2, 2, true, {"That is out of sight."}},
        {3, 0, true, {"That item does not belong to you.  You'll have to steal it."}},
        {4, 0, true, {"You are already holding an item."}},
        {5, 0, false, {}},
        {7, 0, true, {}},
    };
    for (const Case& c : cases) {
        // Begins from an empty record, so no holder or layer of the previous case is left in it.
        DraggedItem = {};
        DraggedItem.serial = 0x40000200;
        DraggedItem.graphic = kHat;
        DraggedItem.amount = 1;
        DraggedItem.hue = 0x21;
        // The position means a place inside the container when there is one, here (30, 40), and a
        // map cell otherwise.
        DraggedItem.xy = c.from == 1 ? PackXY(30, 40) : PackXY(103, 100);
        // Holder 0 means the ground. For a mobile the layer set below decides where the item is
        // worn again.
        DraggedItem.holderSerial = c.from == 1 ? 0x40000100 : c.from == 2 ? 0x50 : 0;
        DraggedItem.layer = c.from == 2 ? 6 : 0;
        WorldDragging = 1;
        PickUpPending = true;
        const size_t before = GetJournal().size();
        Dispatch(peer::PickUpRejectedPacket(c.reason));
        Item* item = FindObjectBySerial(0x40000200);
        EXPECT_EQ(item != nullptr, c.restored) << "reason " << int{c.reason};
        EXPECT_EQ(JournalFrom(before), c.journal) << "reason " << int{c.reason};
        // The drag ends for every reason, including the one that does not restore the item.
        EXPECT_EQ(WorldDragging, 0);
        EXPECT_FALSE(PickUpPending);
        if (item == nullptr)
            continue;
        EXPECT_EQ(item->m_hue, 0x21);
        if (c.from == 1)
            EXPECT_EQ(item->m_parent, chest);
        else if (c.from == 2)
            EXPECT_EQ(wearer->GetLayerItem(6), item);
        else
            EXPECT_EQ(item->m_x, 103);
        // All cases use one serial, so the item has to go before the next one; otherwise reason 5
        // would find the item of the case before it.
        item->Release();
    }
}

// Both packets ask for the hat's graphic and a hue. The hue is taken on either mobile, the graphic
// only on the player, so the other mobile goes on wearing something with the graphic of coins.
TEST_F(WorldPacketTest, EquipItemChangesTheGraphicOnlyOfThePlayersItems)
{
    Mobile* other = AddMobile(0x50);
    Item* mine = AddItem(0x40000010, kCoins);
    Item* theirs = AddItem(0x40000011, kCoins);
    ASSERT_TRUE(other && mine && theirs);
    Dispatch(peer::EquipItemPacket(0x40000010, kHat, 6, kPlayer, 0x21));
    Dispatch(peer::EquipItemPacket(0x40000011, kHat, 6, 0x50, 0x22));
    EXPECT_EQ(player->GetLayerItem(6), mine);
    EXPECT_EQ(mine->m_graphic, kHat);
    EXPECT_EQ(mine->m_hue, 0x21);
    EXPECT_EQ(other->GetLayerItem(6), theirs);
    EXPECT_EQ(theirs->m_graphic, kCoins);
    EXPECT_EQ(theirs->m_hue, 0x22);

    // Layers above 29 and unknown mobiles change nothing.
    Item* ground = AddItem(0x40000012, kCoins);
    // The layer is refused first, then the unknown wearer 0x99. Either way the item has to stay on
    // the ground with its graphic, so nothing may be changed before both are checked.
    Dispatch(peer::EquipItemPacket(0x40000012, kHat, 30, kPlayer));
    Dispatch(peer::EquipItemPacket(0x40000012, kHat, 6, 0x99));
    EXPECT_EQ(ground->m_parent, nullptr);
    EXPECT_EQ(ground->m_graphic, kCoins);
    // A mobile never wears itself.
    Dispatch(peer::EquipItemPacket(0x50, kHat, 25, 0x50));
    EXPECT_EQ(other->GetLayerItem(25), nullptr);
}

// A full turn is 256 steps with 0 to the north, 64 east, 128 south and 192 west. North-west is -32
// rather than 224, so the jump lies at due west: exactly west gives 192, a hair north of it about
// -64. Code that needs 0 to 255 has to wrap the value itself.
TEST_F(WorldPacketTest, DirectionAngleRunsFromMinus64To192WithoutWrapping)
{
    struct Case {
        int32_t x, y, angle;
    } cases[] = {{1, 0, 64},   {0, 1, 128},     {-1, 0, 192},     {0, -1, 0},
                 {-1, -1, -32}, {1, 1, 96},      {-1000, -1, -63}, {-20000, -1, -64}};
    for (const Case& c : cases)
        EXPECT_EQ(DirectionAngle256(10, 20, 10 + c.x, 20 + c.y), c.angle) << c.x << "," << c.y;
}

// --- Combat

TEST_F(WorldPacketTest, VitalsGoToMobilesOnly)
{
    Mobile* m = AddMobile(0x50);
    Item* coins = AddItem(0x40000010, kCoins);
    Dispatch(
        PacketWriter(PacketId::Vitals).U32(0x50).U16(100).U16(90).U16(50).U16(40).U16(60).U16(55).Finish().WireBytes());
    EXPECT_EQ(m->m_maxHits, 100);
    EXPECT_EQ(m->m_hits, 90);
    EXPECT_EQ(m->m_maxMana, 50);
    EXPECT_EQ(m->m_mana, 40);
    EXPECT_EQ(m->m_maxStamina, 60);
    EXPECT_EQ(m->m_stamina, 55);
    // The single packet may touch its own pair only, so the hits stay at 90.
    Dispatch(PacketWriter(PacketId::Mana).U32(0x50).U16(70).U16(65).Finish().WireBytes());
    EXPECT_EQ(m->m_mana, 65);
    EXPECT_EQ(m->m_hits, 90);
    Dispatch(
        PacketWriter(PacketId::Vitals).U32(0x40000010).U16(1).U16(1).U16(1).U16(1).U16(1).U16(1).Finish().WireBytes());
    // An item has no vitals to write to, so the packet must be turned away before the object is
    // treated as a mobile.
    EXPECT_EQ(FindObjectBySerial(0x40000010), coins);
}

// Follower 0 first ends the present following. After that a followed mobile the world knows starts
// a new one, so 0 with 0x50 says both lines in that order. The unknown 0x99 starts nothing.
TEST_F(WorldPacketTest, FollowSaysWhoFollowsWhom)
{
    AddMobile(0x50);
    struct Case {
        uint32_t follower, followed;
        std::vector<std::string> journal;
        int32_t following;
    } cases[] = {
        {0, 0x99, {"No longer following."}, 0},
        {5, 0x99, {}, 0},
        {0, 0x50, {"No longer following.", "Now following."}, 1},
        {5, 0x50, {"Now following."}, 1},
    };
    for (const Case& c : cases) {
        // Reset each time, so a 1 in the result comes from this case's packet.
        player->m_following = 0;
        const size_t before = GetJournal().size();
        Dispatch(PacketWriter(PacketId::Follow).U32(c.follower).U32(c.followed).Finish().WireBytes());
        EXPECT_EQ(JournalFrom(before), c.journal) << c.follower << " " << c.followed;
        EXPECT_EQ(player->m_following, c.following) << c.follower << " " << c.followed;
    }
}

// The dying mobile's serial gets the top bit, 0x50 becoming 0x80000050, which frees the old serial
// while the animation plays. The corpse's serial goes into the death table. For the player neither
// the bit nor any other change of serial is allowed.
TEST_F(WorldPacketTest, DeathAnimationMarksTheMobileButNeverThePlayer)
{
    Mobile* m = AddMobile(0x50);
    Dispatch(peer::DeathAnimationPacket(0x50, 0x40000500, 0));
    EXPECT_EQ(m->Serial(), 0x80000050u);
    EXPECT_TRUE(IsInDeathTable(0x40000500, 0));
    // The dying mobile's serial no longer finds it: a delete of it waits for the death.
    Dispatch(peer::DeathAnimationPacket(kPlayer, 0x40000501, 0));
    EXPECT_EQ(player->Serial(), kPlayer);
}

// --- Presentation

Bytes MobileActionPacket(uint32_t serial, uint16_t action, uint16_t frames, uint16_t repeats, uint8_t backward,
                         uint8_t bounce, uint8_t delay)
{
    // The delay is the last byte, so it is what the shortened packet in the test below lacks.
    return PacketWriter(PacketId::MobileAction)
        .U32(serial).U16(action).U16(frames).U16(repeats).U8(backward).U8(bounce).U8(delay)
        .Finish().WireBytes();
}

TEST_F(WorldPacketTest, MobileActionMakesTheNamedMobilePlayIt)
{
    // The fixture does not install this group, and Dispatch would fail without a handler.
    RegisterWorldPresentationHandlers();
    Mobile* m = AddMobile(0x50);
    ASSERT_NE(AddItem(0x40000010, kCoins), nullptr);
    ASSERT_NE(m, nullptr);
    // Counted beforehand, so the checks speak only of what this test adds.
    const int32_t animating = AnimatingMobileCount();

    Bytes cut = MobileActionPacket(0x50, 12, 5, 2, 1, 1, 3);
    cut.pop_back();
    Dispatch(cut);
    Dispatch(MobileActionPacket(0x40000010, 12, 5, 2, 1, 1, 3)); // an item plays nothing
    Dispatch(MobileActionPacket(0x77, 12, 5, 2, 1, 1, 3));       // nor does a serial nobody has
    // Covers all three packets above: the shortened one must not start the action with the fields
    // it did have.
    EXPECT_EQ(m->m_actionPlaying, 0);
    EXPECT_EQ(AnimatingMobileCount(), animating);

    Dispatch(MobileActionPacket(0x50, 12, 5, 2, 1, 1, 3));
    EXPECT_EQ(m->m_actionPlaying, 1);
    EXPECT_EQ(m->m_action, 12);
    EXPECT_EQ(m->m_actionFrameCount, 5);
    EXPECT_EQ(m->m_actionRepeatCount, 2);
    EXPECT_EQ(m->m_actionBackward, 1);
    EXPECT_EQ(m->m_actionBounce, 1);
    EXPECT_EQ(m->m_actionDelay, 3);
    // Backward play starts at the last frame of the last repetition.
    EXPECT_EQ(m->m_actionFrame, 4);
    EXPECT_EQ(m->m_actionRepeatIndex, 1);
    EXPECT_EQ(AnimatingMobileCount(), animating + 1);

    // While the server records a sequence the action waits in it instead of playing.
    m->StopServerAnimation();
    // From here on actions are recorded as steps, which is why the step count rises while the
    // mobile stays still.
    BeginEffectSequence();
    Dispatch(MobileActionPacket(0x50, 9, 3, 1, 0, 0, 0));
    EXPECT_EQ(GetRecordedStepCount(), 1);
    EXPECT_EQ(m->m_actionPlaying, 0);
    // Recording is global; left open, it would swallow the actions of later tests.
    EndAllEffectChains();
}

TEST_F(WorldPacketTest, PersonalLightSetsThePlayersOwnLevelOnly)
{
    RegisterWorldPresentationHandlers();
    Mobile* m = AddMobile(0x50);
    auto light = [](uint32_t serial, uint8_t level) {
        return PacketWriter(PacketId::PersonalLight).U32(serial).U8(level).Finish().WireBytes();
    };
    // The global level may already hold something, so the checks below are relative to it.
    const int32_t before = PersonalLightLevel;
    Dispatch(light(0x50, 9));
    Bytes cut = light(kPlayer, 9);
    cut.pop_back();
    Dispatch(cut);
    EXPECT_EQ(m->m_personalLight, 0);
    EXPECT_EQ(player->m_personalLight, 0);
    EXPECT_EQ(PersonalLightLevel, before);

    // The player goes from 0 to 9 and the global level rises by 9. The next packet goes from 9 to
    // 4 and moves it by -5, which leaves it 4 above the start.
    Dispatch(light(kPlayer, 9));
    EXPECT_EQ(player->m_personalLight, 9);
    EXPECT_EQ(PersonalLightLevel, before + 9);
    Dispatch(light(kPlayer, 4));
    EXPECT_EQ(player->m_personalLight, 4);
    EXPECT_EQ(PersonalLightLevel, before + 4) << "the level moves by the change, not by the new value";
}

// --- Targeting

TEST_F(WorldPacketTest, TargetRepliesCarryTheStoredRequest)
{
    ASSERT_NE(AddMobile(0x50, 103, 101), nullptr);
    sent.clear(); // the new mobile's name request
    // A cancel while nothing is asked still answers, with what is stored.
    Dispatch(peer::TargetRequestPacket(0, 0x1234, 3));
    ASSERT_EQ(sent.size(), 1u);
    // Nothing has been asked yet, so the stored request is all zero, and the position 0xFFFF,
    // 0xFFFF marks a cancel. The 0x1234 of the cancelling packet is not echoed.
    EXPECT_EQ(sent[0], Of(BuildTargetReply(0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0)));
    EXPECT_FALSE(IsTargetCursorUp());

    StaticObject* wall = AllocStaticObject(fixtures::kSceneWall);
    wall->PlaceAt(PackXY(104, 100), 0);
    // The reply begins with 1 for a place and 0 for an object, and repeats the stored id 0x77 and
    // flags 1. Height -5 travels as 0xFFFB. A mobile's cell and body are looked up, as its target
    // holds only zeros there. The player's row expects kind 3, which is simply what the static
    // before it left.
    struct Case {
        const char* what;
        CommandTarget target;
        Bytes reply;
        uint8_t lastKind;
    } cases[] = {
        {"land", {0, 101, 102, -5, false, nullptr}, Of(BuildTargetReply(1, 0x77, 1, 0, 101, 102, 0xFFFB, 0)), 2},
        {"a mobile", {0x50, 0, 0, 0, true, nullptr}, Of(BuildTargetReply(0, 0x77, 1, 0x50, 103, 101, 0, 400)), 1},
        {"a static", {0, 0, 0, 0, false, wall}, Of(BuildTargetReply(1, 0x77, 1, 0, 104, 100, 0, fixtures::kSceneWall)), 3},
        {"the player", {kPlayer, 0, 0, 0, true, nullptr}, Of(BuildTargetReply(0, 0x77, 1, kPlayer, 100, 100, 0, 400)), 3},
    };
    struct NewTargets : TargetObserver {
        std::vector<uint32_t> serials;
        void OnNewMobileTargeted(Mobile& mobile) override { serials.push_back(mobile.Serial()); }
    } newTargets;
    AddTargetObserver(&newTargets);
    for (const Case& c : cases) {
        sent.clear();
        // Every answer takes the cursor down and clears the request, so each case has to be asked
        // anew.
        Dispatch(peer::TargetRequestPacket(1, 0x77, 1));
        ASSERT_TRUE(IsTargetCursorUp()) << c.what;
        EXPECT_EQ(GetTargetType(), 1);
        EXPECT_EQ(GetTargetKind(), 1);
        ASSERT_NE(GetTargetCallback(), nullptr) << c.what;
        // Calls the stored callback directly, in place of a click on the target.
        GetTargetCallback()(&c.target);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0], c.reply) << c.what;
        EXPECT_FALSE(IsTargetCursorUp()) << c.what;
        EXPECT_EQ(GetTargetRequest().flags, 0) << c.what;
        EXPECT_EQ(GetLastTarget().kind, c.lastKind) << c.what << ": the player is never the last target";
    }
    // The observer is a local and must leave the list before it is destroyed.
    RemoveTargetObserver(&newTargets);
    // Only the mobile was new to the targeting (its health bar opens); the player never is.
    EXPECT_EQ(newTargets.serials, std::vector<uint32_t>{0x50});
}

// --- Every handler against packets cut short

TEST_F(WorldPacketTest, SeasonPacketTakesDesolationOnlyWhenAllowedAndRebuildsTheView)
{
    const int32_t savedSeason = CurrentSeason;
    // A static the terrain placed goes with a rebuild; an unchanged season leaves it.
    auto marker = [] {
        StaticObject* s = AllocStaticObject(0x80);
        s->PlaceAt(PackXY(101, 101), 0);
        return s;
    };
    // Season 4 is desolation and needs the option; 7 is out of range and becomes 0. Whether the
    // view is rebuilt depends on the packet's season differing from the current one, even if it is
    // then refused. Once desolation holds, a packet with flag 0 changes nothing and flag 1 is
    // needed to leave it.
    struct {
        bool desolation;
        uint8_t season, flag;
        int32_t before, after;
        bool rebuilt;
    } cases[] = {
        {false, 2, 0, 1, 2, true},  {false, 1, 0, 1, 1, false}, {false, 7, 0, 1, 0, true},
        {false, 4, 0, 2, 2, true},  // refused, yet the view is rebuilt as the value differs
        {true, 4, 0, 2, 4, true},   {true, 2, 0, 4, 4, false},  {true, 2, 1, 4, 2, true},
    };
    for (const auto& c : cases) {
        SetOption(BoolOpt::Desolation, c.desolation);
        CurrentSeason = c.before;
        StaticObject* placed = marker();
        Dispatch({0xBC, c.season, c.flag});
        EXPECT_EQ(CurrentSeason, c.after) << int(c.season) << " from " << c.before;
        // A rebuild shows in the marker being released or no longer placed. Validity is asked
        // first, because a released object must not be read.
        EXPECT_EQ(!IsValidObject(placed) || placed->m_placed == 0, c.rebuilt) << int(c.season) << " from " << c.before;
        if (IsValidObject(placed) && placed->m_placed != 0)
            placed->Release();
        EXPECT_EQ(player->m_placed, 1) << "the player is placed again";
    }
    // A background shard's season waits in its record.
    auto* background = new GameConnection;
    // Makes a second connection's record the current one, so the season has to go there and leave
    // the global alone.
    ConnectionRecord* record = AddConnectionRecord("other", background);
    ConnectionRecord* current = GetCurrentConnectionRecord();
    SetCurrentConnectionRecord(record);
    CurrentSeason = 1;
    Dispatch({0xBC, 3, 0});
    EXPECT_EQ(CurrentSeason, 1);
    EXPECT_EQ(record->season, 3);
    // The order matters: the former record becomes current again, then the borrowed one is
    // removed, and only then is the connection it refers to deleted.
    SetCurrentConnectionRecord(current);
    RemoveConnectionRecord(record);
    delete background;
    SetOption(BoolOpt::Desolation, true);
    CurrentSeason = savedSeason;
}

// Passing mostly means getting through: every handler is given its packet at each length from one
// byte up to one short of whole and must not read past the end.
TEST_F(WorldPacketTest, EveryHandledIdSurvivesBeingCutShortAtEveryLength)
{
    // The mobile and the backpack exist so that handlers get beyond looking up the serial and
    // reach the reading of the later fields.
    AddMobile(0x50);
    AddItem(0x40000100, kBackpack);
    std::vector<Bytes> packets = {
        peer::WorldItemPacket(0x40000010, kCoins, 5, 101, 101, 0, 0x21, 0x80, 2),
        peer::LoginConfirmPacket(kPlayer, 400, 100, 100, 0, 2),
        peer::AsciiSpeechPacket(0x50, 0, "Aldric", "hail"),
        peer::DeleteObjectPacket(0x40000100),
        peer::PlayerUpdatePacket({kPlayer, 400, 100, 100, 0, 2, 0, 0, 1}),
        peer::MoveAcceptPacket(1),
        peer::OpenContainerPacket(0x40000100, 0x3C),
        peer::LightLevelPacket(5),
        peer::MobileMovingPacket({0x50, 400, 102, 100, 0, 2, 0, 0, 1}),
        peer::MobileIncomingPacket({0x50, 400, 102, 100, 0, 2, 0, 0, 1}, {{0x40000011, kHat, 6, 0x21}}),
        peer::CorpseEquipmentPacket(0x40000100, {{5, 0x40000011}}),
        peer::MoveRejectPacket(1, 100, 100, 2, 0),
        peer::ContainerItemPacket({0x40000012, kCoins, 1, 10, 10, 0x40000100, 0}),
        peer::ContainerContentsPacket({{0x40000013, kCoins, 1, 10, 10, 0x40000100, 0}}),
        peer::PickUpRejectedPacket(1),
        peer::EquipItemPacket(0x40000014, kHat, 6, 0x50),
        peer::TargetRequestPacket(0, 5, 0),
        peer::DeathAnimationPacket(0x50, 0x40000020),
    };
    // The rest at their table length, filled with a pattern.
    for (uint8_t id : {0x15, 0x21, 0x28, 0x29, 0x2C, 0x2D, 0x2F, 0x30, 0x38, 0x39, 0x72, 0x76, 0x90, 0x97, 0x99, 0xA1,
                       0xA2, 0xA3, 0xAA, 0xD2}) {
        // A filler other than zero gives serials, counts and offsets that are large, which asks
        // more of the length checks than an empty packet would.
        Bytes p(PacketLengthTable[id], 0x41);
        p[0] = id;
        packets.push_back(p);
    }
    // This message has its argument low byte first, the affix message below high byte first, so
    // both ways of reading text are cut.
    packets.push_back(PacketWriter(PacketId::LocalizedMessage)
                          .U32(0x50).U16(0).U8(0).U16(0).U16(3).U32(1000002).FixedText("A", 30)
                          .Utf16LowByteFirst(u"5").U16(0).Finish().WireBytes());
    packets.push_back(PacketWriter(PacketId::MarkMobile).U32(0x50).U8(1).Finish().WireBytes());
    packets.push_back(PacketWriter(PacketId::LocalizedMessageAffix)
                          .U32(0x50).U16(0).U8(0).U16(0).U16(3).U32(1000002).U8(0).FixedText("A", 30)
                          .ZText("x").Utf16BigEndian(u"5").U16(0).Finish().WireBytes());
    packets.push_back(PacketWriter(PacketId::MobileIncomingEx)
                          .U32(0x55).U16(400).U16(101).U16(101).U8(0).U8(0).U16(0).U8(0).U8(1)
                          .Zeros(6).U32(0x40000030).U16(kHat).U8(6).U32(0).Finish().WireBytes());
    packets.push_back(PacketWriter(PacketId::ObjectListPlacement)
                          .U8(0).U32(5).U16(0).U16(0).U16(0).U16(0xFFFF).U16(1).Finish().WireBytes());
    for (const Bytes& full : packets) {
        ASSERT_NE(GetPacketHandler(full[0]), nullptr) << std::hex << int{full[0]};
        // At least the id must remain, as Dispatch chooses the handler by it.
        for (size_t length = 1; length < full.size(); ++length) {
            Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            // The length field is made to agree with the cut, so the handler cannot turn the
            // packet away for a wrong length and has to notice the missing fields. Below three
            // bytes there is no field to correct.
            if (IsVariableLengthId(cut[0]) && cut.size() >= 3) {
                cut[1] = static_cast<uint8_t>(cut.size() >> 8);
                cut[2] = static_cast<uint8_t>(cut.size());
            }
            Dispatch(cut);
        }
    }
    // A world item cut anywhere before its last field made nothing.
    EXPECT_EQ(FindObjectBySerial(0x40000010), nullptr);
}

} // namespace

// A mobile's record is read in one piece: each field lands where it belongs, and a record cut
// short anywhere changes nothing.
TEST_F(WorldPacketTest, AMovingMobilesRecordIsReadWholeOrNotAtAll)
{
    Mobile* mobile = AddMobile(0x50);
    ASSERT_NE(mobile, nullptr);
    // Kept from before the cuts, since the notoriety is written to the mobile directly while the
    // rest of the record goes into its movement queue.
    const int32_t notoriety = mobile->GetNotoriety();
    // Every field has a value of its own, so two fields read in the wrong order cannot pass.
    const Bytes whole = peer::MobileMovingPacket({0x50, 401, 103, 99, -3, 0x84, 0x0021, 0x40, 5});
    for (size_t length = 1; length < whole.size(); ++length) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        // No length has to be rewritten here, as this packet has a fixed size and carries none.
        Dispatch(cut);
        EXPECT_EQ(mobile->m_moveQueueCount, 0) << "cut to " << length;
        EXPECT_EQ(mobile->GetNotoriety(), notoriety) << "cut to " << length;
    }
    Dispatch(whole);
    // The record waits as one queued step instead of moving the mobile at once; exactly one also
    // shows that none of the cut packets left a step behind.
    ASSERT_EQ(mobile->m_moveQueueCount, 1);
    const MovementQueueEntry& step = mobile->m_moveQueue[0];
    EXPECT_EQ(step.x, 103);
    EXPECT_EQ(step.y, 99);
    EXPECT_EQ(step.z, -3);
    EXPECT_EQ(step.body, 401);
    // The direction byte is queued as it came, with its top bit still set beside the direction 4.
    EXPECT_EQ(step.direction, 0x84);
    EXPECT_EQ(step.serverFlags, 0x40);
    EXPECT_EQ(mobile->GetNotoriety(), 5);
}
