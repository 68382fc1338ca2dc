// Every builder against its byte layout: one table of packets and their expected bytes.
#include "core/Utf16.h"
#include "net/Ciphers.h"
#include "net/Packet.h"
#include "net/PacketBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Expected bytes from pieces: numbers of a given width, texts, fixed fields.
struct Layout {
    // Every method appends at the end of this buffer, so the order of the calls in a chain is the
    // order of the bytes in the packet.
    Bytes bytes;
    // Keeps only the low eight bits of v; the wider methods rely on this instead of masking.
    // Returning *this is what lets the calls be chained.
    Layout& u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); return *this; }
    // High byte first: 0x0FAB becomes 0F AB. Bits above the sixteenth are dropped by u8, so u32
    // can pass its whole value for the low half.
    Layout& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    // Also high byte first, through two halves: 0x40000009 becomes 40 00, then 00 09.
    Layout& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    // Adds no terminator, so a row whose packet carries a NUL says so with u8(0). Zeros inside s
    // are kept, because the whole std::string range is copied.
    Layout& text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); return *this; }
    // A fixed-width text: shorter texts are filled with zeros and longer ones cut at width, in
    // which case no NUL remains. "pw" in a width of 30 gives two characters and 28 zeros.
    Layout& field(const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    // A variable-length packet: id and the total length in host order, as builders leave it.
    static Layout Var(uint8_t id, uint16_t total)
    {
        // total counts the whole packet, these three bytes included. For the text command "21"
        // that is 3 for the header, 1 for 0x24, 2 for the characters and 1 for the NUL, so 7.
        Layout l;
        l.u8(id);
        uint8_t host[2];
        // Copies the length as the machine stores it, unlike u16, which would put the high byte
        // first. On a little-endian machine a total of 7 is 07 00 here, where u16 would give 00
        // 07.
        std::memcpy(host, &total, 2);
        l.u8(host[0]).u8(host[1]);
        return l;
    }
};

// One row of the table. The expected bytes are finished when the table is made, but the builder
// runs later, inside the test's loop.
struct BuilderCase {
    const char* name;
    // Called after Cases() has returned, so it must not refer to that function's automatic
    // variables: a row copies what it needs or uses static data.
    std::function<Packet()> build;
    Bytes expected;
};

// These buffers have static storage, so the rows' lambdas can name them without a capture. The
// bytes after each text are zero, which matches the padding that Layout::field writes.
char g_account[30] = "acct";
char g_password[30] = "pw";
char g_name[30] = "Lady Ashe";
// Three set bytes and 27 zeros; the rows that use it expect all 30 in the packet.
uint8_t g_block[30] = {9, 8, 7};
char g_title[60] = "Title";
char g_author[30] = "Author";

std::vector<BuilderCase> Cases()
{
    // The address is asked for at run time, as it belongs to the machine running the test. The
    // rows for creating, playing and deleting a character expect it in their bytes.
    const uint32_t local = GetLocalAddress();
    // The explicit length matters: without it the string would end at the first zero, after three
    // bytes instead of 30.
    const std::string block(reinterpret_cast<const char*>(g_block), 30);
    // Captured by copy in its row, since v is gone when the builder runs. The widths differ by
    // field: serverIndex and startingLocation are expected as one byte each, slot as four, and the
    // hues and styles as two.
    CharacterCreationValues v;
    v.sex = 1;
    v.strength = 60, v.dexterity = 10, v.intelligence = 10;
    v.skill1 = 1, v.value1 = 50, v.skill2 = 2, v.value2 = 30, v.skill3 = 3, v.value3 = 20;
    v.skinHue = 0x83EA, v.hairStyle = 0x203B, v.hairHue = 0x44E, v.facialHairStyle = 0, v.facialHairHue = 0;
    v.serverIndex = 2, v.startingLocation = 3, v.slot = 1, v.shirtHue = 0x100, v.pantsHue = 0x200;
    // Static because the lambdas read it after this function has returned; the same holds for the
    // arrays below. The second line has three characters but five UTF-8 bytes, so the page takes
    // 13 + (4 + 1) + (5 + 1) = 24 bytes.
    static const std::u16string pageLines[] = {u"Once", u"\u00e9t\u00e9"};
    static const std::u16string boardLines[] = {u"line"};
    // A bought line is expected as 1 + 4 + 2 = 7 bytes, which with the 8 bytes before it makes the
    // 15 of the row.
    static const BuyReplyLine buy[] = {{0x1A, 0x40000001, 5}};
    // A sold line is expected as 4 + 2 = 6 bytes, so two of them after the 9 leading bytes make
    // 21.
    static const SellReplyLine sell[] = {{0x40000002, 3}, {0x40000003, 1}};
    static uint8_t mapBlock[196];
    // Each byte holds its own index, 0 to 195, so a shifted or repeated copy shows up in the
    // comparison.
    for (int i = 0; i < 196; ++i)
        mapBlock[i] = static_cast<uint8_t>(i);
    Bytes mapBlockBytes(mapBlock, mapBlock + 196);
    Layout mapExpected = Layout().u8(0xC5).u32(77).u16(3);
    // The block follows 1 + 4 + 2 leading bytes, for 203 in all. The packet has no length field,
    // so the size must come from the length table.
    mapExpected.bytes.insert(mapExpected.bytes.end(), mapBlockBytes.begin(), mapBlockBytes.end());

    // Some rows pin down conversions. The course pin's 100 and 20 go out as 76 and 0xFFF5, that is
    // less 24 and less 31, the second wrapping below zero. The map file mask 0x1FF is cut to 0xFF.
    // Counted texts include their NUL, so "Hi" counts 3, yet an empty board subject is a lone 0.
    // UTF-16 units go high byte first in party messages but low byte first in the prompt reply and
    // the GM queue command.
    return {
        {"CreateCharacter", [v] { return BuildCreateCharacter(g_name, g_block, v); },
         Layout().u8(0x00).u32(0xEDEDEDED).u16(0xFFFF).u16(0xFFFF).u8(0).field("Lady Ashe", 30).text(block)
             .u8(1).u8(60).u8(10).u8(10).u8(1).u8(50).u8(2).u8(30).u8(3).u8(20)
             .u16(0x83EA).u16(0x203B).u16(0x44E).u16(0).u16(0).u8(2).u8(3).u32(1).u32(local).u16(0x100).u16(0x200).bytes},
        {"LogoutNotice", [] { return BuildLogoutNotice(); }, Layout().u8(0x01).u32(0xFFFFFFFF).bytes},
        {"WalkRequest", [] { return BuildWalkRequest(0x82, 7, 0xDEADBEEF); },
         Layout().u8(0x02).u8(0x82).u8(7).u32(0xDEADBEEF).bytes},
        {"AttackRequest", [] { return BuildAttackRequest(0x1234); }, Layout().u8(0x05).u32(0x1234).bytes},
        {"DoubleClick", [] { return BuildDoubleClick(0x80000005); }, Layout().u8(0x06).u32(0x80000005).bytes},
        {"PickUpItem", [] { return BuildPickUpItem(0x40000009, 12); }, Layout().u8(0x07).u32(0x40000009).u16(12).bytes},
        {"DropItem", [] { return BuildDropItem(0x40000009, 0xFFFF, 0xFFFF, 0, 0x4000000A); },
         Layout().u8(0x08).u32(0x40000009).u16(0xFFFF).u16(0xFFFF).u8(0).u32(0x4000000A).bytes},
        {"SingleClick", [] { return BuildSingleClick(42); }, Layout().u8(0x09).u32(42).bytes},
        {"TextCommand", [] { return BuildTextCommand(0x24, "21"); }, Layout::Var(0x12, 7).u8(0x24).text("21").u8(0).bytes},
        {"TextCommandEmpty", [] { return BuildTextCommand(0x24, ""); }, Layout::Var(0x12, 5).u8(0x24).u8(0).bytes},
        {"WearItem", [] { return BuildWearItem(0x40000001, 5, 0x00000002); },
         Layout().u8(0x13).u32(0x40000001).u8(5).u32(2).bytes},
        {"WalkResync", [] { return BuildWalkResyncRequest(); }, Layout().u8(0x22).u8(0).u8(0).bytes},
        {"DeathReply", [] { return BuildDeathReply(2); }, Layout().u8(0x2C).u8(2).bytes},
        {"StatusRequest", [] { return BuildStatusRequest(4, 0x99); }, Layout().u8(0x34).u32(0xEDEDEDED).u8(4).u32(0x99).bytes},
        {"SkillLock", [] { return BuildSkillLock(17, 2); }, Layout::Var(0x3A, 6).u16(17).u8(2).bytes},
        {"BuyReply", [] { return BuildBuyReply(0x77, 2, buy); },
         Layout::Var(0x3B, 15).u32(0x77).u8(2).u8(0x1A).u32(0x40000001).u16(5).bytes},
        {"BuyReplyEmpty", [] { return BuildBuyReply(0x77, 0, {}); }, Layout::Var(0x3B, 8).u32(0x77).u8(0).bytes},
        {"CoursePin", [] { return BuildCoursePinCommand(0x40000004, 1, 2, 100, 20); },
         Layout().u8(0x56).u32(0x40000004).u8(1).u8(2).u16(76).u16(0xFFF5).bytes},
        {"PlayCharacter", [] { return BuildPlayCharacter("Lady Ashe", g_block, 3); },
         Layout().u8(0x5D).u32(0xEDEDEDED).field("Lady Ashe", 30).text(block).u32(3).u32(local).bytes},
        {"BookPageRequest", [] { return BuildBookPageRequest(0x40000010, 4); },
         Layout::Var(0x66, 13).u32(0x40000010).u16(1).u16(4).u16(0xFFFF).bytes},
        {"BookPageText", [] { return BuildBookPageText(0x40000010, 2, pageLines, 2); },
         Layout::Var(0x66, 24).u32(0x40000010).u16(1).u16(2).u16(2).text("Once").u8(0).text("\xC3\xA9t\xC3\xA9").u8(0).bytes},
        {"BookPageTextWithoutBook", [] { return BuildBookPageText(0x40000010, 2, nullptr, 0); }, Layout::Var(0x66, 3).bytes},
        {"TargetReply", [] { return BuildTargetReply(1, 0xABCD, 3, 0x40000011, 10, 20, 0xFFFB, 0x0EED); },
         Layout().u8(0x6C).u8(1).u32(0xABCD).u8(3).u32(0x40000011).u16(10).u16(20).u16(0xFFFB).u16(0x0EED).bytes},
        {"TradeCommand", [] { return BuildTradeCommand(2, 1, 2, 3); },
         Layout::Var(0x6F, 17).u8(2).u32(1).u32(2).u32(3).u8(0).bytes},
        {"BoardRequest", [] { return BuildBoardRequest(3, 0x40000020, 0x40000021); },
         Layout::Var(0x71, 12).u8(3).u32(0x40000020).u32(0x40000021).bytes},
        {"BoardPost", [] { return BuildBoardPost(5, 0x40000020, 0, u"Hi", boardLines); },
         Layout::Var(0x71, 23).u8(5).u32(0x40000020).u32(0).u8(3).text("Hi").u8(0).u8(1).u8(5).text("line").u8(0).bytes},
        {"BoardPostEmptySubject", [] { return BuildBoardPost(5, 0, 7, u"", {}); },
         Layout::Var(0x71, 14).u8(5).u32(0).u32(7).u8(0).u8(0).bytes},
        {"WarMode", [] { return BuildWarModeRequest(1, 4, 0, 0); }, Layout().u8(0x72).u8(1).u8(4).u8(0).u8(0).bytes},
        {"KeepAlive", [] { return BuildKeepAlive(0); }, Layout().u8(0x73).u8(0).bytes},
        {"Rename", [] { return BuildRenameRequest(0x55, g_name); }, Layout().u8(0x75).u32(0x55).field("Lady Ashe", 30).bytes},
        {"MenuChoice", [] { return BuildMenuChoice(0x66, 1, 2, 3, 4); },
         Layout().u8(0x7D).u32(0x66).u16(1).u16(2).u16(3).u16(4).bytes},
        {"AccountLogin", [] { return BuildAccountLogin(g_account, g_password, 0x5A); },
         Layout().u8(0x80).field("acct", 30).field("pw", 30).u8(0x5A).bytes},
        {"DeleteCharacter", [] { return BuildDeleteCharacter(g_password, 2); },
         Layout().u8(0x83).field("pw", 30).u32(2).u32(local).bytes},
        {"GameServerLogin", [] { return BuildGameServerLogin(0x11223344, g_account, g_password); },
         Layout().u8(0x91).u32(0x11223344).field("acct", 30).field("pw", 30).bytes},
        {"BookHeader", [] { return BuildBookHeader(0x40000030, g_title, g_author); },
         Layout().u8(0x93).u32(0x40000030).u8(0).u8(0).u16(0).field("Title", 60).field("Author", 30).bytes},
        {"HueChoice", [] { return BuildHueChoice(0x40000031, 0x0FAB, 0x0481); },
         Layout().u8(0x95).u32(0x40000031).u16(0x0FAB).u16(0x0481).bytes},
        {"NameRequest", [] { return BuildNameRequest(0x1234); }, Layout::Var(0x98, 7).u32(0x1234).bytes},
        {"PromptReply", [] { return BuildPromptReply(1, 2, 3, "yes"); },
         Layout::Var(0x9A, 19).u32(1).u32(2).u32(3).text("yes").u8(0).bytes},
        {"HelpRequest", [] { return BuildHelpRequest(0, "stuck"); }, Layout().u8(0x9B).u8(0).field("stuck", 256).bytes},
        {"SellReply", [] { return BuildSellReply(0x88, sell); },
         Layout::Var(0x9F, 21).u32(0x88).u16(2).u32(0x40000002).u16(3).u32(0x40000003).u16(1).bytes},
        {"SellReplyEmpty", [] { return BuildSellReply(0x88, {}); }, Layout::Var(0x9F, 9).u32(0x88).u16(0).bytes},
        {"ServerSelect", [] { return BuildServerSelect(3); }, Layout().u8(0xA0).u16(3).bytes},
        {"TipRequest", [] { return BuildTipRequest(9, 1); }, Layout().u8(0xA7).u16(9).u8(1).bytes},
        {"TextEntryReply", [] { return BuildTextEntryReply(0x40000040, 3, 1, "42"); },
         Layout::Var(0xAC, 15).u32(0x40000040).u16(3).u8(1).u16(3).text("42").u8(0).bytes},
        {"ClientVersion", [] { return BuildClientVersion("4.0.11e"); }, Layout::Var(0xBD, 11).text("4.0.11e").u8(0).bytes},
        {"VersionQueryReply", [] { return BuildVersionQueryReply(0x10203040, "4.0.11e"); },
         Layout::Var(0xBE, 15).u32(0x10203040).text("4.0.11e").u8(0).bytes},
        {"ScreenSize", [] { return BuildScreenSizeInfo(640, 480); }, Layout::Var(0xBF, 13).u16(5).u32(640).u32(480).bytes},
        {"Language", [] { return BuildLanguageInfo("ENU"); }, Layout::Var(0xBF, 9).u16(11).text("ENU").u8(0).bytes},
        {"MapFileMask", [] { return BuildMapFileMaskInfo(0x1FF); }, Layout::Var(0xBF, 10).u16(15).u8(10).u32(0xFF).bytes},
        {"UnicodePromptReply", [] { return BuildUnicodePromptReply(1, 2, 3, "ENU", u"h\u00e9"); },
         Layout::Var(0xC2, 23).u32(1).u32(2).u32(3).text("ENU").u8(0).u8('h').u8(0).u8(0xE9).u8(0).bytes},
        {"MapBlock", [] { return BuildMapBlockPacket(77, 3, mapBlock); }, mapExpected.bytes},
        {"UpdateRange", [] { return BuildUpdateRange(18); }, Layout().u8(0xC8).u8(18).bytes},
        {"BookHeaderEx", [] { return BuildBookHeaderEx(0x40000050, "T", "Ann"); },
         Layout::Var(0xD4, 21).u32(0x40000050).u8(0).u8(0).u16(0).u16(2).text("T").u8(0).u16(4).text("Ann").u8(0).bytes},
        {"PartyAdd", [] { return BuildPartyAddMember(0); }, Layout::Var(0xBF, 10).u16(6).u8(1).u32(0).bytes},
        {"PartyRemove", [] { return BuildPartyRemoveMember(0x300); }, Layout::Var(0xBF, 10).u16(6).u8(2).u32(0x300).bytes},
        {"PartyPrivate", [] { return BuildPartyPrivateMessage(u"hi", 0x300); },
         Layout::Var(0xBF, 16).u16(6).u8(3).u32(0x300).u16('h').u16('i').u16(0).bytes},
        {"PartyMessage", [] { return BuildPartyMessage(u"yo"); }, Layout::Var(0xBF, 12).u16(6).u8(4).u16('y').u16('o').u16(0).bytes},
        // 130 characters: 118 go out, then the 0 unit.
        {"PartyMessageCut", [] { return BuildPartyMessage(std::u16string(130, u'a')); },
         [] {
             // Six bytes come before the text: the three of the header, the two of u16(6) and the
             // 4. With 118 characters and the closing 0 unit, 119 units of two bytes, the total is
             // 244.
             Layout l = Layout::Var(0xBF, 6 + 2 * 119);
             l.u16(6).u8(4);
             for (int i = 0; i < 118; ++i)
                 l.u16('a');
             return l.u16(0).bytes;
         }()},
        {"PartyLoot", [] { return BuildPartyLootPermission(false); }, Layout::Var(0xBF, 7).u16(6).u8(6).u8(0).bytes},
        {"PartyAccept", [] { return BuildPartyAccept(0x301); }, Layout::Var(0xBF, 10).u16(6).u8(8).u32(0x301).bytes},
        {"PartyDecline", [] { return BuildPartyDecline(0x301); }, Layout::Var(0xBF, 10).u16(6).u8(9).u32(0x301).bytes},
        {"StatLock", [] { return BuildStatLock(2, 1); }, Layout::Var(0xBF, 7).u16(0x1A).u8(2).u8(1).bytes},
        {"GmQueueCommand", [] { return BuildGmQueueCommand("page", "Ann", u"hi", u""); },
         Layout::Var(0x12, 26).u8(0xF7).text("page").u8(0).u16(3).text("Ann").u16(6).u8('h').u8(0).u8('i').u8(0).u8(0).u8(0)
             .u16(2).u8(0).u8(0).bytes},
    };
}

TEST(PacketBuilderTest, EveryBuilderWritesItsLayoutByteForByte)
{
    for (const BuilderCase& c : Cases()) {
        // Adds the row's name to any failure inside the loop body, as the line number is the same
        // for every row.
        SCOPED_TRACE(c.name);
        const Packet packet = c.build();
        // Stops the whole test at the first differing row, so later rows are not tried. The length
        // checks below therefore run only on bytes already known to match.
        ASSERT_EQ(Bytes(packet.Bytes().begin(), packet.Bytes().end()), c.expected);
        // The length agrees with the packet's size (the table's for fixed ids).
        EXPECT_EQ(PacketLength(packet.Bytes().data()), c.expected.size());
        // Packets with a variable-length id have no single size to compare: the two text command
        // rows share 0x12 but take 7 and 5 bytes.
        if (!IsVariableLengthId(packet.Id())) {
            EXPECT_EQ(PacketLengthTable[packet.Id()], c.expected.size());
        }
    }
}

// The length byte counts the NUL too, so at most 254 bytes of text fit. 254 is not a multiple of
// 3: a cut by bytes alone would leave two bytes of an 85th character behind.
TEST(PacketBuilderTest, CountedTextsTooLongForTheirLengthByteAreCutAtACharacterBoundary)
{
    // 100 units of a 3-byte character: 300 bytes, more than a u8 length can count.
    std::u16string subject(100, u'\u20AC');
    const Packet packet = BuildBoardPost(5, 1, 0, subject, {});
    // The span only views the packet's bytes, so the packet has to stay alive as long as it is
    // used.
    const std::span<const uint8_t> bytes = packet.Bytes();
    // Offset 12 follows the id (1), the length (2), the command (1) and two 32-bit numbers (8).
    const uint8_t length = bytes[12];
    // One character more would need 85 * 3 + 1 = 256, just past what the byte can hold.
    EXPECT_EQ(length, 253); // 84 characters of 3 bytes and the NUL
    // The text starts at offset 13, so its last counted byte, the NUL, is at 12 + 253 = 265.
    EXPECT_EQ(bytes[12 + length], 0);
    // 13 bytes up to and including the length byte, 253 of text, and one for the count of lines,
    // which is 0 here: 267. The sum is done in int, so it does not wrap at 255.
    EXPECT_EQ(PacketLength(bytes.data()), 13 + length + 1);
    EXPECT_EQ(packet.Size(), 13u + length + 1);
    // The unpaired unit becomes U+FFFD, three bytes in UTF-8, and the letters around it survive.
    // The literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800" "b", 10), "a\xEF\xBF\xBD" "b"); // a lone surrogate
}

} // namespace
