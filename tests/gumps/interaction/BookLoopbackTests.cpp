// The books against the demo shard on the loopback: the diary (0x93, the whole book) is edited and
// its changed page and header go back on a turn and on closing, and reopening shows the edit; the
// guide (0xD4, window mode) asks for the pages of each spread it shows.
#include "fixtures/DemoShardTest.h"

#include "core/Memory.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/BookGump.h"
#include "gumps/interaction/BulletinBoard.h"
#include "net/PacketIds.h"
#include "ui/GumpManager.h"
#include "ui/SpeechQueue.h"
#include "ui/UnicodeInput.h"
#include "world/Items.h"
#include "world/ObjectUse.h"
#include "world/WorldLists.h"

namespace {

class BookLoopbackTest : public fixtures::DemoShardTest {};

TEST_F(BookLoopbackTest, DiaryEditsComeBackAndTheGuideAsksForItsPages)
{
    EnterDemoWorld();
    const peer::DemoWorld& world = m_server.World();
    const uint32_t diarySerial = world.books[0].serial, guideSerial = world.books[1].serial;
    Item* diary = FindObjectBySerial(diarySerial);
    ASSERT_NE(diary, nullptr);

    UseObject(diary);
    ASSERT_TRUE(RunUntil([diary] {
        WritableBookGump* book = FindBookWindow(diary);
        return book != nullptr && book->PageAt(3) != nullptr;
    }));
    WritableBookGump* book = FindBookWindow(diary);
    EXPECT_EQ(book->Title(), u"Traveller's diary");
    EXPECT_EQ(book->PageAt(1)->lines[1], u"Arrived in Brightwater");
    // A word at the end of page 1, and a new title.
    book->m_hasCaret = true;
    book->m_caretSide = 0;
    book->m_caretLine = 2;
    book->m_caretColumn = 16;
    for (char16_t c : std::u16string(u" Rain."))
        book->OnKeyDown(c);
    book->m_titleEntry->SetText(u"Rainy diary");
    book->OnChildChanged(book->m_titleEntry);
    book->NextSpread();
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::BookPages).empty() && !GameReceived(PacketId::BookHeader).empty(); }));
    std::vector<uint8_t> page = GameReceived(PacketId::BookPages)[0];
    EXPECT_EQ(std::string(page.begin() + 13, page.end()),
              std::string("Day one.\0Arrived in Brightwater\0by the old road. Rain.\0", 55));
    book->OnRightButtonUp(0, 0);

    UseObject(diary);
    ASSERT_TRUE(RunUntil([diary] { return FindBookWindow(diary) != nullptr && FindBookWindow(diary)->PageAt(1); }));
    book = FindBookWindow(diary);
    EXPECT_EQ(book->Title(), u"Rainy diary");
    EXPECT_EQ(book->PageAt(1)->lines[2], u"by the old road. Rain.");
    book->OnRightButtonUp(0, 0);

    Item* guide = FindObjectBySerial(guideSerial);
    ASSERT_NE(guide, nullptr);
    UseObject(guide);
    ASSERT_TRUE(RunUntil([guide] {
        WritableBookGump* g = FindBookWindow(guide);
        return g != nullptr && g->PageAt(1) != nullptr && !g->PageAt(1)->lines.empty();
    }));
    WritableBookGump* g = FindBookWindow(guide);
    EXPECT_EQ(g->Author(), u"The Guild of Scribes");
    g->NextSpread();
    ASSERT_TRUE(RunUntil([g] { return g->PageAt(3) != nullptr && !g->PageAt(3)->lines.empty(); }));
    EXPECT_EQ(g->PageAt(2)->lines[0], u"Chapter 2");
    EXPECT_EQ(g->PageAt(1), nullptr);
    // The guide sends nothing back, and no request names page 0.
    for (const std::vector<uint8_t>& p : GameReceived(PacketId::BookPages)) {
        if (p.size() >= 13 && p[11] == 0xFF) {
            EXPECT_NE(p[10] | p[9] << 8, 0);
        }
    }
    EXPECT_EQ(GameReceived(PacketId::BookHeaderVar).size(), 0u);
}

// Text in other languages typed into the diary as the window system delivers it: the page goes
// out as UTF-8, the shard keeps it, and the book opened again shows it, every character drawable
// in the book's font.
TEST_F(BookLoopbackTest, APageInOtherLanguagesGoesOutAsUtf8AndComesBackWhole)
{
    const std::u16string typed = u"caf\u00e9 Gr\u00f6\u00dfe \u20ac \u041f\u0440\u0438\u0432\u0435\u0442";
    const std::string utf8 = "caf\xC3\xA9 Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    EnterDemoWorld();
    Item* diary = FindObjectBySerial(m_server.World().books[0].serial);
    ASSERT_NE(diary, nullptr);
    UseObject(diary);
    ASSERT_TRUE(RunUntil([diary] {
        WritableBookGump* book = FindBookWindow(diary);
        return book != nullptr && book->PageAt(3) != nullptr;
    }));
    WritableBookGump* book = FindBookWindow(diary);
    book->NextSpread();
    book->NextSpread(); // pages 4 and 5: page 5 is empty
    book->m_hasCaret = true;
    book->m_caretSide = 0;
    book->m_caretLine = 0;
    book->m_caretColumn = 0;
    SetFocusGump(book);
    for (char16_t c : typed)
        m_client.Backend().PostMessage({platform::MessageType::Char, c, 0, 0, 0});
    ASSERT_TRUE(RunUntil([&] {
        const WritableBookGump::Page* page = book->PageAt(5);
        return page != nullptr && !page->lines.empty() && page->lines[0] == typed;
    }));
    book->OnRightButtonUp(0, 0);
    ASSERT_TRUE(RunUntil([this] { return !GameReceived(PacketId::BookPages).empty(); }));
    const std::vector<uint8_t> page = GameReceived(PacketId::BookPages).back();
    EXPECT_EQ(std::string(page.begin() + 13, page.end()), utf8 + std::string(1, '\0'));

    UseObject(diary);
    ASSERT_TRUE(RunUntil([diary] { return FindBookWindow(diary) != nullptr && FindBookWindow(diary)->PageAt(5); }));
    book = FindBookWindow(diary);
    ASSERT_FALSE(book->PageAt(5)->lines.empty());
    EXPECT_EQ(book->PageAt(5)->lines[0], typed);
    SetUnicodeFont(1); // the book's font
    for (char16_t c : typed)
        EXPECT_TRUE(HasUnicodeGlyph(c)) << "U+" << std::hex << static_cast<int>(c);
    SetUnicodeFont(0);
    book->OnRightButtonUp(0, 0);
}

} // namespace

namespace {

class BoardLoopbackTest : public fixtures::DemoShardTest {
protected:
    // In the world, the demo board opened by a double-click, its four messages listed; null when
    // it does not show.
    BulletinBoardGump* OpenDemoBoard()
    {
        EnterDemoWorld();
        Item* boardItem = FindObjectBySerial(m_server.World().board);
        if (boardItem == nullptr)
            return nullptr;
        UseObject(boardItem);
        const bool shown = RunUntil([boardItem] {
            BulletinBoardGump* b = FindBoardWindow(boardItem);
            return b != nullptr && b->Lines().size() == 4;
        });
        return shown ? FindBoardWindow(boardItem) : nullptr;
    }
};

TEST_F(BoardLoopbackTest, ThreadsAMessageAndAPostedReply)
{
    BulletinBoardGump* board = OpenDemoBoard();
    ASSERT_NE(board, nullptr);
    const peer::DemoWorld& world = m_server.World();
    EXPECT_EQ(board->ListedLines().size(), 2u); // the replies wait under collapsed threads

    BbLineGump* market = nullptr;
    for (BbLineGump* line : board->Lines())
        if (line->m_messageSerial == world.boardMessages[2].serial)
            market = line;
    ASSERT_NE(market, nullptr);
    board->RequestMessage(market);
    ASSERT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::BbMsg) != nullptr; }));
    auto* message = GumpCast<BbMsgGump>(FindTopGumpOfKind(GumpKind::BbMsg));
    EXPECT_EQ(message->m_lines.size(), 80u);
    EXPECT_FALSE(board->m_requestPending);

    message->Reply();
    auto* reply = GumpCast<BbMsgGump>(FindTopGumpOfKind(GumpKind::BbMsg));
    ASSERT_NE(reply, message);
    for (char16_t c : std::u16string(u"I will bring bread."))
        reply->OnKeyDown(c);
    reply->Post();
    ASSERT_TRUE(RunUntil([board] { return board->Lines().size() == 5; }));
    const BbLineGump* posted = board->Lines().back();
    EXPECT_EQ(posted->m_parentSerial, world.boardMessages[2].serial);
    EXPECT_EQ(m_server.World().boardMessages.back().lines, (std::vector<std::string>{"I will bring bread."}));
    EXPECT_EQ(m_server.World().boardMessages.back().subject, "Re: Market day");
}

TEST_F(BoardLoopbackTest, PostsKeepTheirOwnSerialsAndUnpostTakesTheNewestOff)
{
    BulletinBoardGump* board = OpenDemoBoard();
    ASSERT_NE(board, nullptr);
    const peer::DemoWorld& world = m_server.World();
    // A dozen posts: the serials after the board's messages belong to the signpost and the chart.
    for (size_t count = 5; count <= 16; ++count) {
        BbMsgGump* composer = ComposeBoardMessage(board, 0, u"For sale");
        ASSERT_NE(composer, nullptr);
        composer->Post();
        ASSERT_TRUE(RunUntil([board, count] { return board->Lines().size() == count; })) << count;
    }
    for (uint32_t serial : {world.signpost, world.chart}) {
        auto* item = static_cast<Item*>(FindObjectBySerial(serial));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_parent, nullptr) << std::hex << serial << " stays on the ground";
    }

    const uint32_t newest = m_server.World().boardMessages.back().serial;
    SendUnicodeSpeech(u"unpost", 0);
    ASSERT_TRUE(RunUntil([board] { return board->Lines().size() == 15; }));
    for (const BbLineGump* line : board->Lines())
        EXPECT_NE(line->m_messageSerial, newest);
}

} // namespace
