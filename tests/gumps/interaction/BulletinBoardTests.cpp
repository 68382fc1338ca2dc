// Bulletin boards: the 0x71 sequence into the board window (threads, replies under collapsed and
// expanded threads, a message item leaving), the one-request-at-a-time rule, a long message, the
// composer's keys, posting and replying.
#include "gumps/character/ContainerFixture.h"

#include "fixtures/FontWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/BulletinBoard.h"
#include "net/PacketIds.h"
#include "ui/UnicodeInput.h"
#include "world/WorldPackets.h"

#include <string>

namespace gumptest {
namespace {

constexpr uint32_t kBoard = 0x40000600;
constexpr uint32_t kFirst = 0x40000601, kSecond = 0x40000602, kReply = 0x40000603;

class BulletinBoardTest : public ContainerTest {
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(4, 10, 2, 0x6318));
        const std::string ascii = fixtures::MakeFontsMul(fonts);
        ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size()), 0);
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = 0x21; c < 0x80; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
        m_unifont = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
        Add(kBoard, kChestGraphic, 20, 20);
        for (uint32_t message : {kFirst, kSecond, kReply})
            Add(message, kGemGraphic, 1, 1, 1, 0, kBoard);
    }
    void TearDown() override
    {
        DeleteAllGumps();
        UnloadUnicodeFonts();
        FreeAsciiFonts();
        ContainerTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> g = ContainerTest::ExtraGumpArt();
        g[2170] = fixtures::MakeSolidGump(400, 350, 0x2108);
        g[2080] = fixtures::MakeSolidGump(280, 50, 0x3DEF);
        for (int32_t id : {2084, 2085, 2091, 2179, 2180, 2182, 5411, 55, 56, 5401})
            g[id] = fixtures::MakeSolidGump(14, 14, 0x0111);
        g[2094] = fixtures::MakeSolidGump(20, 8, kGripColour);
        g[2095] = fixtures::MakeSolidGump(20, 8, 0x0333);
        g[2101] = fixtures::MakeSolidGump(20, 2, 0x0222);
        return g;
    }

    // 0x71 as received: the length field in host order.
    static Bytes Board(uint8_t command, const Bytes& fields)
    {
        Bytes b = {0x71, 0, 0, command};
        b = U32(b, kBoard);
        b.insert(b.end(), fields.begin(), fields.end());
        b[1] = static_cast<uint8_t>(b.size());
        b[2] = static_cast<uint8_t>(b.size() >> 8);
        return b;
    }
    static Bytes Text(Bytes b, const std::string& text)
    {
        b.push_back(static_cast<uint8_t>(text.size() + 1));
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        return b;
    }
    static Bytes Summary(uint32_t message, uint32_t parent, const std::string& subject)
    {
        return Board(1, Text(Text(Text(U32(U32({}, message), parent), "Mira"), subject), "today"));
    }
    static Bytes Message(uint32_t message, const std::string& subject, int32_t lines)
    {
        Bytes b = Text(Text(Text(U32({}, message), "Mira"), subject), "today");
        b = U16(U16(b, 400), 0);
        b.push_back(1); // one worn item, read and not shown
        b = U16(U16(b, 0x1517), 0);
        b.push_back(static_cast<uint8_t>(lines));
        for (int32_t i = 0; i < lines; ++i)
            b = Text(b, "line " + std::to_string(i + 1));
        return Board(2, b);
    }
    BulletinBoardGump* OpenBoard()
    {
        Bytes name(30, 0);
        const std::string text = "Town board";
        std::copy(text.begin(), text.end(), name.begin());
        HandleBulletinBoard(Board(0, name));
        return FindBoardWindow(FindObjectBySerial(kBoard));
    }
    static BbLineGump* LineOf(BulletinBoardGump* board, uint32_t message)
    {
        for (BbLineGump* line : board->Lines())
            if (line->m_messageSerial == message)
                return line;
        return nullptr;
    }
    std::vector<Bytes> BoardRequests() const
    {
        std::vector<Bytes> out;
        for (const Bytes& b : sent)
            if (b.size() > 3 && b[0] == ToByte(PacketId::BulletinBoard))
                out.push_back(b);
        return out;
    }
    // A double click on a line's text.
    void DoubleClick(BbLineGump* line)
    {
        line->OnLeftButtonDown(40, 5);
        line->OnLeftButtonUp(40, 5);
        line->OnLeftButtonDown(40, 5);
        line->OnLeftButtonUp(40, 5);
    }

    std::string m_unifont;
    static constexpr uint16_t kGripColour = 0x0444;
};

TEST_F(BulletinBoardTest, ThreadsRepliesAndAMessageLeaving)
{
    BulletinBoardGump* board = OpenBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(OpenBoard(), board);
    EXPECT_EQ(board->m_next == nullptr || !board->m_next->IsKind(GumpKind::BulletinBoard), true);

    HandleBulletinBoard(Summary(kFirst, 0, "Wolves"));
    HandleBulletinBoard(Summary(kSecond, 0, "Market day"));
    HandleBulletinBoard(Summary(kReply, kFirst, "Re: Wolves"));
    BbLineGump* first = LineOf(board, kFirst);
    BbLineGump* second = LineOf(board, kSecond);
    BbLineGump* reply = LineOf(board, kReply);
    ASSERT_TRUE(first && second && reply);
    EXPECT_EQ(reply->m_x, 129); // indented under its thread
    EXPECT_EQ(first->m_expansion, 0);
    // Collapsed: the reply stays hidden and the second thread keeps the second row.
    EXPECT_EQ(reply->m_visible, 0);
    EXPECT_EQ(second->m_y, 159 + 18);
    board->Toggle(first);
    EXPECT_EQ(reply->m_visible, 1);
    EXPECT_EQ(reply->m_y, 159 + 18);
    EXPECT_EQ(second->m_y, 159 + 36);
    board->Toggle(first);
    EXPECT_EQ(reply->m_visible, 0);
    EXPECT_EQ(second->m_y, 159 + 18);
    // A press on the box toggles at its release.
    first->OnLeftButtonDown(5, 5);
    first->OnLeftButtonUp(5, 5);
    EXPECT_EQ(first->m_expansion, 1);

    // The reply's item leaves: its line goes and the thread has no replies any more.
    Receive(HandleDeleteObject, U32({0x1D}, kReply));
    EXPECT_EQ(LineOf(board, kReply), nullptr);
    EXPECT_EQ(first->m_expansion, -1);
    EXPECT_EQ(second->m_y, 159 + 18);
    // Scrolling moves the first listed line.
    board->ScrollBy(1);
    EXPECT_EQ(first->m_visible, 0);
    EXPECT_EQ(second->m_y, 159);
}

TEST_F(BulletinBoardTest, OneRequestAtATimeAndALongMessage)
{
    BulletinBoardGump* board = OpenBoard();
    HandleBulletinBoard(Summary(kFirst, 0, "Wolves"));
    HandleBulletinBoard(Summary(kSecond, 0, "Market day"));
    DoubleClick(LineOf(board, kFirst));
    DoubleClick(LineOf(board, kSecond));
    ASSERT_EQ(BoardRequests().size(), 1u);
    Bytes expected = U32(U32({0x71, 12, 0, 3}, kBoard), kFirst);
    EXPECT_EQ(BoardRequests()[0], expected);

    HandleBulletinBoard(Message(kFirst, "Wolves", 85));
    auto* msg = GumpCast<BbMsgGump>(FindTopGumpOfKind(GumpKind::BbMsg));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->m_lines.size(), 80u);
    EXPECT_EQ(msg->m_lines[79], u"line 80");
    EXPECT_EQ(msg->m_subject, u"Wolves");
    DoubleClick(LineOf(board, kSecond));
    EXPECT_EQ(BoardRequests().size(), 2u);
    // Unanswered, the request stops blocking after ten seconds.
    DoubleClick(LineOf(board, kFirst));
    EXPECT_EQ(BoardRequests().size(), 2u);
    now += BulletinBoardGump::kRequestTimeout;
    DoubleClick(LineOf(board, kFirst));
    EXPECT_EQ(BoardRequests().size(), 3u);
    // Closing the board with a request pending leaves nothing behind.
    delete board;
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::BulletinBoard), nullptr);
}

TEST_F(BulletinBoardTest, ComposerKeysPostAndReply)
{
    BulletinBoardGump* board = OpenBoard();
    HandleBulletinBoard(Summary(kFirst, 0, "Wolves"));
    BbMsgGump* composer = ComposeBoardMessage(board, 0, u"Hello");
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->m_time, u"-/-");
    // Glyphs advance 4: 53 characters fit in 213 pixels; the word that passes moves down.
    const std::u16string words = std::u16string(50, u'a') + u" bbbb";
    for (char16_t c : words)
        composer->OnKeyDown(c);
    // The break comes after the last space that fits.
    EXPECT_EQ(composer->m_lines, (std::vector<std::u16string>{std::u16string(50, u'a') + u" ", u"bbbb"}));
    EXPECT_EQ(composer->m_caretLine, 1);
    EXPECT_EQ(composer->m_caretColumn, 4);
    composer->OnKeyDown(0xE024); // Home
    composer->OnKeyDown(8);      // joins the line back, which wraps again
    EXPECT_EQ(composer->m_lines.size(), 2u);
    EXPECT_EQ(composer->m_caretLine, 0);
    EXPECT_EQ(composer->m_caretColumn, 51);
    composer->OnKeyDown(13);
    composer->OnKeyDown('c');
    EXPECT_EQ(composer->m_lines[1], u"c");
    for (int32_t i = 0; i < 100; ++i)
        composer->OnKeyDown(13);
    EXPECT_EQ(composer->m_lines.size(), 79u); // Enter stops at 79 lines

    sent.clear();
    while (composer->m_lines.size() > 2)
        composer->m_lines.pop_back();
    composer->Post();
    ASSERT_EQ(BoardRequests().size(), 1u);
    const Bytes post = BoardRequests()[0];
    EXPECT_EQ(post[3], 5);
    EXPECT_EQ(Bytes(post.begin() + 4, post.begin() + 12), U32(U32({}, kBoard), 0));
    EXPECT_EQ(post[12], 6); // the subject with its length: "Hello" and its NUL
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::BbMsg), nullptr);

    // Reply: "Re: " and the subject, the message's own serial as the thread.
    DoubleClick(LineOf(board, kFirst));
    HandleBulletinBoard(Message(kFirst, "Wolves", 2));
    auto* shown = GumpCast<BbMsgGump>(FindTopGumpOfKind(GumpKind::BbMsg));
    ASSERT_NE(shown, nullptr);
    shown->Reply();
    auto* answer = GumpCast<BbMsgGump>(FindTopGumpOfKind(GumpKind::BbMsg));
    ASSERT_NE(answer, shown);
    EXPECT_EQ(answer->Subject(), u"Re: Wolves");
    EXPECT_EQ(answer->m_threadSerial, kFirst);

    // A taller window: the buttons below move with the bottom, the text area grows; never below
    // 260 pixels.
    Gump* button = nullptr;
    for (Gump* child = shown->m_firstChild; child != nullptr; child = child->m_next)
        if (child->m_artId == 2180)
            button = child;
    ASSERT_NE(button, nullptr);
    const int32_t buttonY = button->m_y, bottom = shown->m_textBottom;
    shown->SetSize(280, 400, 0);
    EXPECT_EQ(shown->m_height, 400);
    EXPECT_EQ(button->m_y, buttonY + 100);
    EXPECT_EQ(shown->m_textBottom, bottom + 100);
    EXPECT_EQ(GumpBlockHeight(shown->ImageBlock(0)), 400);
    shown->SetSize(280, 100, 0);
    EXPECT_EQ(shown->m_height, BbMsgGump::kMinHeight);
}

TEST_F(BulletinBoardTest, TheMessageWindowsGripIsDrawnAndADragMakesItTaller)
{
    BulletinBoardGump* board = OpenBoard();
    HandleBulletinBoard(Summary(kFirst, 0, "Wolves"));
    DoubleClick(LineOf(board, kFirst));
    HandleBulletinBoard(Message(kFirst, "Wolves", 30));
    auto* shown = GumpCast<BbMsgGump>(FindTopGumpOfKind(GumpKind::BbMsg));
    ASSERT_NE(shown, nullptr);
    // The grip sits under the text at x 139, 3 pixels above its own height from the bottom.
    const int32_t gripX = shown->m_x + 139 + 5, gripY = shown->m_y + 300 - 8 - 3 + 4;
    Present();
    EXPECT_EQ(Shown(gripX, gripY), kGripColour);
    // A press and release without a drag keeps the size.
    Mouse(platform::MessageType::LeftButtonDown, gripX, gripY);
    Mouse(platform::MessageType::LeftButtonUp, gripX, gripY);
    EXPECT_EQ(shown->m_height, 300);
    Mouse(platform::MessageType::LeftButtonDown, gripX, gripY);
    MoveTo(gripX, gripY + 40);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, gripX, gripY + 40);
    EXPECT_EQ(shown->m_height, gripY + 40 - shown->m_y); // the height under the pointer
}

} // namespace
} // namespace gumptest
