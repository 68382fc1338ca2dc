// The localized description over an item and the worker of its packet.
#include "OverheadFixture.h"
#include "core/LocalizedText.h"
#include "fixtures/TextWriters.h"
#include "core/Session.h"
#include "gumps/character/ObjectProperties.h"
#include "gumps/interaction/InteractionPackets.h"
#include "gumps/interaction/LocalizedBark.h"
#include "net/Dispatcher.h"
#include "net/Packet.h"
#include "net/Socket.h"

#include <optional>

namespace {

// Builds localized item text packets byte by byte and checks them at three depths: the decoder
// alone, the worker that puts a two-line text over an item and journals it, and the dispatch of
// general-info sub-command 0x10. The byte helpers return fragments that Body joins, so a case can
// end mid-record or carry bytes past an end mark. The fixture loads a small message table and
// places one sword, over which the texts are looked up. The message table, handlers, session and
// property caches are shared state, so tests that change them reset them.
constexpr uint32_t kSword = 0x40000001;

std::vector<uint8_t> Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// The body after the sub-command: serial, title, then the records as given.
std::vector<uint8_t> Body(uint32_t serial, uint32_t title, const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> out = Be32(serial);
    // The one-element list keeps the title's bytes alive as a single vector, so begin and end come
    // from the same object; two separate Be32 calls would give iterators of different vectors.
    for (const auto& part : {Be32(title)})
        out.insert(out.end(), part.begin(), part.end());
    for (const auto& record : records)
        out.insert(out.end(), record.begin(), record.end());
    return out;
}
std::vector<uint8_t> Affix(uint32_t number, int16_t value)
{
    std::vector<uint8_t> r = Be32(number);
    // The cast keeps the sign's bit pattern: -1 goes out as FF FF, and the decoder has to read it
    // back as signed.
    auto v = Be16(static_cast<uint16_t>(value));
    r.insert(r.end(), v.begin(), v.end());
    return r;
}
// The length is passed apart from the text so that a record can claim more bytes than it holds, as
// Extra("Ann", 4) does.
std::vector<uint8_t> Extra(const std::string& text, uint16_t length)
{
    std::vector<uint8_t> r = Be32(0xFFFFFFFD);
    auto n = Be16(length);
    r.insert(r.end(), n.begin(), n.end());
    r.insert(r.end(), text.begin(), text.end());
    return r;
}
// Marks stand where a record's number would, so the first four bytes decide how the rest of a
// record is read.
const std::vector<uint8_t> kEnd = Be32(0xFFFFFFFF);
const std::vector<uint8_t> kUnidentified = Be32(0xFFFFFFFC);

class LocalizedBarkTest : public gumptest::OverheadTextTest {
protected:
    void SetUp() override
    {
        OverheadTextTest::SetUp();
        std::string table = fixtures::MessageTableBytes({{1037009, "by"},
                                                         {1038000, "Unknown"},
                                                         {1050000, "Sword"},
                                                         {1060000, "Fire"},
                                                         {1060001, "Sharp"}});
        // The table is shared by the whole program; entries left from elsewhere could otherwise
        // answer a lookup made here.
        GetMegaCliloc().Clear();
        GetMegaCliloc().LoadBytes({reinterpret_cast<const uint8_t*>(table.data()), table.size()});
        // The placement test depends on this rectangle: 120 is midway between 100 and 140, and 204
        // is four below the top at 200.
        sword = Object(kSword, {100, 200, 140, 260});
    }
    void TearDown() override
    {
        GetMegaCliloc().Clear();
        OverheadTextTest::TearDown();
    }
    // Looks only at the newest text over the sword and does not walk the m_older chain.
    LocalizedBarkGump* Newest() const
    {
        BarkGump* t = NewestBark(sword);
        return GumpCast<LocalizedBarkGump>(t);
    }
    Item* sword = nullptr;
};

TEST(LocalizedItemTextPacket, DecodesRecordsAndDropsCutLists)
{
    // The affix (9, 9) after the end mark would make a third entry if reading went on; the extra
    // text is kept apart and does not count as an affix.
    auto full = DecodeLocalizedItemText(
        Body(kSword, 1050000, {Extra("Ann", 3), Affix(1060000, 5), Affix(1060001, -1), kEnd, Affix(9, 9)}));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->serial, kSword);
    EXPECT_EQ(full->title, 1050000u);
    EXPECT_EQ(full->extraText, "Ann");
    ASSERT_EQ(full->affixes.size(), 2u); // nothing after the end mark is read
    EXPECT_EQ(full->affixes[1].value, -1);
    EXPECT_TRUE(full->identified);

    // Two trailing bytes are too few for a record mark and would drop the whole list, so a decoded
    // result shows that the unidentified mark also ends the reading.
    auto unidentified = DecodeLocalizedItemText(Body(kSword, 1050000, {Affix(1060000, 5), kUnidentified, {1, 2}}));
    ASSERT_TRUE(unidentified.has_value());
    EXPECT_FALSE(unidentified->identified);
    // The bytes' end ends a list that has no end mark.
    EXPECT_TRUE(DecodeLocalizedItemText(Body(kSword, 1050000, {Affix(1060000, 5)})).has_value());

    const std::vector<uint8_t> cut[] = {
        {0, 0, 0},                                               // short serial
        Body(kSword, 1050000, {{0xFF, 0xFF}}),                   // short record mark
        Body(kSword, 1050000, {Be32(1060000), {0}}),             // affix without its value
        Body(kSword, 1050000, {Extra("Ann", 4)}),                // extra text longer than the bytes
    };
    // The sizes 3, 10, 13 and 17 all differ, so the size printed on a failure tells which case
    // broke.
    for (const auto& body : cut)
        EXPECT_FALSE(DecodeLocalizedItemText(body).has_value()) << body.size();
}

TEST_F(LocalizedBarkTest, SecondLineFromAffixesMakerAndIdentification)
{
    struct Case {
        std::vector<std::vector<uint8_t>> records;
        std::u16string second;
    };
    std::vector<std::vector<uint8_t>> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(Affix(i < 10 ? 1060001 : 1060000, -1));
    eleven.push_back(kEnd);
    // A value of -1 shows the affix name alone, while -2 is printed. The maker's text comes first
    // and keeps its trailing space even with no bracket after it, and the unidentified mark
    // replaces any affixes already read.
    const Case cases[] = {
        {{kEnd}, u""},
        {{Affix(1060000, 5), Affix(1060001, -1), kEnd}, u"[Fire: 5/Sharp]"},
        {{kUnidentified}, u"[Unknown]"},
        {{Affix(1060000, 5), kUnidentified}, u"[Unknown]"},
        {{Extra("Ann", 3), kEnd}, u"by Ann "},
        {{Extra("Ann", 3), Affix(1060000, -2), kEnd}, u"by Ann [Fire: -2]"},
        {{Extra("", 0), kEnd}, u""},
        // Ten affixes at most: the eleventh (Fire) is left out.
        {eleven, u"[Sharp/Sharp/Sharp/Sharp/Sharp/Sharp/Sharp/Sharp/Sharp/Sharp]"},
    };
    for (const Case& c : cases) {
        // The journal keeps growing from case to case, so each case counts from its own start.
        size_t before = GetJournal().size();
        ShowLocalizedItemText(Body(kSword, 1050000, c.records));
        LocalizedBarkGump* text = Newest();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_wide, u"Sword");
        EXPECT_EQ(text->SecondLine(), c.second);
        // Both lines are journaled, even an empty second one.
        ASSERT_EQ(GetJournal().size(), before + 2);
        EXPECT_EQ(GetJournal()[before].wide, u"Sword");
        EXPECT_EQ(GetJournal()[before + 1].wide, c.second);
        EXPECT_EQ(GetJournal().back().hue, kLocalizedBarkHue);
    }
}

// Sub-command 0x10 has one handler whatever order the windows register in: a property revision
// with the newer feature set or an edit server, else the description over the item.
TEST_F(LocalizedBarkTest, ArrivesAsGeneralInfoUnlessTheSubCommandCarriesAPropertyRevision)
{
    const std::vector<uint8_t> body = Body(kSword, 1050000, {Affix(1060000, 5), kEnd});
    const Packet packet = PacketWriter(PacketId::GeneralInfo).U16(0x10).Bytes(body).Finish();
    // The handler is looked up on each call, so it is the one registered in the current round.
    auto dispatch = [&] { GetPacketHandler(packet.Id())(packet.Bytes()); };
    for (bool interactionLast : {false, true}) {
        SCOPED_TRACE(interactionLast);
        ClearPacketHandlers();
        ClearGeneralInfoHandlers();
        ResetPropertyCaches();
        RegisterNetPacketHandlers();
        if (!interactionLast)
            RegisterInteractionPacketHandlers();
        RegisterObjectPropertyHandlers();
        if (interactionLast)
            RegisterInteractionPacketHandlers();

        // The newer feature set and an edit server turn the sub-command into a property revision.
        SetFeatureFlags(1u << 5);
        dispatch();
        EXPECT_EQ(Newest(), nullptr);
        EXPECT_EQ(PendingPropertyRequestCount(), 1u) << "the revision asks for the list";
        // The feature flags must be gone here, so that the next dispatch depends on the edit
        // server mode alone.
        ResetSession();
        SetEditServerMode(true);
        dispatch();
        EXPECT_EQ(Newest(), nullptr);
        SetEditServerMode(false);

        dispatch();
        ASSERT_NE(Newest(), nullptr);
        EXPECT_EQ(Newest()->SecondLine(), u"[Fire: 5]");
        // A text left over the sword would fail the next round's checks that none is there.
        delete Newest();
    }
    ResetPropertyCaches();
    ClearGeneralInfoHandlers();
    ClearPacketHandlers();
}

TEST_F(LocalizedBarkTest, BuiltTextSitsOverTheItemAndReplacesTheEarlierOne)
{
    ShowLocalizedItemText(Body(kSword, 1050000, {Affix(1060000, 5), kEnd}));
    LocalizedBarkGump* first = Newest();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IsBuilt());
    // "[Fire: 5]" is the wider line: 9 characters of 4 pixels (the space advances its own width).
    int32_t w2 = GetUnicodeTextWidth(u"[Fire: 5]");
    EXPECT_EQ(first->m_width, w2 + 4);
    EXPECT_EQ(first->m_height, 36 + 18);
    // The text is centred on 120 and its lower edge stays at 204 whatever its height.
    EXPECT_EQ(first->m_x, 120 - first->m_width / 2);
    EXPECT_EQ(first->m_y, 204 - first->m_height);

    // A plain text now lies above the first localized one, so the replacement has to find its
    // predecessor further down the chain. The plain text survives, giving two texts in all, one of
    // them localized.
    CreateUnicodeBark(sword, u"hi", 0, 0, "enu", nullptr);
    ShowLocalizedItemText(Body(kSword, 1050000, {kEnd}));
    int32_t localized = 0, all = 0;
    for (BarkGump* t = NewestBark(sword); t != nullptr; t = t->m_older) {
        ++all;
        localized += t->IsKind(GumpKind::LocalizedBark);
    }
    EXPECT_EQ(localized, 1);
    EXPECT_EQ(all, 2);
    EXPECT_NE(Newest(), nullptr);
}

TEST_F(LocalizedBarkTest, UnbuiltDrawsNothingAndHoverNeverRedraws)
{
    LocalizedBarkGump* text = CreateLocalizedBark(1050000, nullptr, sword);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsBuilt());
    EXPECT_EQ(text->ImageBlock(0), nullptr);
    text->Build();
    const uint16_t* pixels = GumpBlockPixels(text->ImageBlock(0));
    // The pixels are copied because the block may be the same one after the hover, and comparing
    // it with itself would prove nothing.
    std::vector<uint16_t> before(pixels, pixels + text->m_stride * text->m_height);
    text->OnMouseOver(1, 1);
    text->OnMouseLeave();
    pixels = GumpBlockPixels(text->ImageBlock(0));
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + text->m_stride * text->m_height), before);
    EXPECT_TRUE(text->IsHighlightable());
}

TEST_F(LocalizedBarkTest, NoTextForMissingObjectsOrHoldersWithoutAGump)
{
    ShowLocalizedItemText(Body(0x40000077, 1050000, {kEnd}));
    EXPECT_TRUE(GetJournal().empty());
    auto* bag = new ContainerItem(0x40000002, gumptest::kBagGraphic, 0, true);
    Item* gem = Object(0x40000003, {0, 0, 10, 10});
    ASSERT_TRUE(gem->MoveIntoContainer(bag, 0, 0));
    EXPECT_EQ(CreateLocalizedBark(1050000, nullptr, gem), nullptr);
    // The packet's path must stop before the journal too, not just fail to make a text.
    ShowLocalizedItemText(Body(0x40000003, 1050000, {kEnd}));
    EXPECT_EQ(NewestBark(gem), nullptr);
    EXPECT_TRUE(GetJournal().empty());
}

TEST_F(LocalizedBarkTest, ExpiresOnlyWhileTimed)
{
    ShowLocalizedItemText(Body(kSword, 1050000, {kEnd}));
    LocalizedBarkGump* text = Newest();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_lifetime, 4000u);
    text->m_timed = false;
    // 5000 is past the lifetime of 4000, so only the cleared flag keeps the text.
    now += 5000;
    ExpireOverheadTexts();
    EXPECT_EQ(Newest(), text);
    // The clock does not move again: the lifetime kept running while the flag was off, so the text
    // goes at once. The pointer is not used after that.
    text->m_timed = true;
    ExpireOverheadTexts();
    EXPECT_EQ(NewestBark(sword), nullptr);
}

} // namespace
