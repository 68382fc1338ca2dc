// The book window: the header and page packets in both storage modes, the editing keys (wrap,
// Enter at a page's foot, Backspace across pages, Delete, page keys across spreads, overflow past
// the last page), and what goes back to the server on a turn and on closing.
#include "gumps/character/ContainerFixture.h"

#include "fixtures/FontWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/interaction/BookGump.h"
#include "net/PacketIds.h"
#include "ui/NameBars.h"
#include "ui/UnicodeInput.h"

#include <string>

namespace gumptest {
namespace {

constexpr uint32_t kBook = 0x40000500;
constexpr int32_t kBookGraphic = 0x0FF0;
constexpr uint16_t kPaper = 0x6B5A;
constexpr uint16_t kCorner = 0x0333;
// Font 4's "Aq" is 10 high: 17 lines a page. Unicode glyphs advance 4: 39 characters a line.
constexpr int32_t kLine = 10;
constexpr int32_t kLinesPerPage = 17;

using Lines = std::vector<std::u16string>;

class BookTest : public ContainerTest {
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
        Add(kBook, kBookGraphic, 20, 20);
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
        g[510] = fixtures::MakeSolidGump(400, 230, kPaper);
        g[511] = fixtures::MakeSolidGump(20, 20, kCorner);
        g[512] = fixtures::MakeSolidGump(20, 20, kCorner);
        return g;
    }

    static Bytes Header93(uint8_t whole, uint8_t editable, uint16_t pages, const std::string& title,
                          const std::string& author)
    {
        Bytes b = U32({0x93}, kBook);
        b.push_back(whole);
        b.push_back(editable);
        b = U16(b, pages);
        for (size_t i = 0; i < 60; ++i)
            b.push_back(i < title.size() ? static_cast<uint8_t>(title[i]) : 0);
        for (size_t i = 0; i < 30; ++i)
            b.push_back(i < author.size() ? static_cast<uint8_t>(author[i]) : 0);
        return b;
    }
    // 0x66 as received: the length field in host order, as the dispatcher hands it on.
    static Bytes Pages(const std::vector<std::pair<uint16_t, std::vector<std::string>>>& pages)
    {
        Bytes b = U16(U32({0x66, 0, 0}, kBook), static_cast<uint32_t>(pages.size()));
        for (const auto& [number, lines] : pages) {
            b = U16(U16(b, number), static_cast<uint32_t>(lines.size()));
            for (const std::string& line : lines) {
                b.insert(b.end(), line.begin(), line.end());
                b.push_back(0);
            }
        }
        b[1] = static_cast<uint8_t>(b.size());
        b[2] = static_cast<uint8_t>(b.size() >> 8);
        return b;
    }
    WritableBookGump* Open(uint8_t whole, uint8_t editable, uint16_t pages)
    {
        HandleBookHeader(Header93(whole, editable, pages, "Tales", "Mira"));
        return FindBookWindow(FindObjectBySerial(kBook));
    }
    static Lines LinesOf(WritableBookGump* book, int32_t page)
    {
        WritableBookGump::Page* p = book->PageAt(page);
        return p != nullptr ? p->lines : Lines{};
    }
    // What was sent on the wire (the recorder keeps variable lengths in host order).
    std::vector<Bytes> SentOnWire(PacketId id) const
    {
        std::vector<Bytes> out;
        for (Bytes b : sent)
            if (!b.empty() && b[0] == ToByte(id)) {
                if (id != PacketId::BookHeader && b.size() >= 3)
                    std::swap(b[1], b[2]);
                out.push_back(b);
            }
        return out;
    }

    std::string m_unifont;
};

TEST_F(BookTest, HeadersOpenOneWindowAndRenewIt)
{
    WritableBookGump* book = Open(1, 1, 4);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Title(), u"Tales");
    EXPECT_EQ(book->Author(), u"Mira");
    EXPECT_EQ(book->m_pageCount, 4);
    EXPECT_TRUE(sent.empty()); // the whole book comes with the header: nothing is asked for

    HandleBookHeader(Header93(1, 1, 4, "Tales of the Marsh", "Mira the weaver"));
    EXPECT_EQ(FindBookWindow(FindObjectBySerial(kBook)), book);
    EXPECT_EQ(book->Title(), u"Tales of the Marsh");
    EXPECT_EQ(book->m_next == nullptr || book->m_next->Kind() != GumpKind::Book, true);

    // 0xD4: counted UTF-8 fields, decoded within their length; a cut packet opens nothing.
    delete book;
    Bytes d4 = U32({0xD4, 0, 0}, kBook);
    d4.push_back(0); // window mode
    d4.push_back(0);
    d4 = U16(d4, 2);
    const std::string title = "R\xC3\xA9gles", author = "Anon";
    d4 = U16(d4, static_cast<uint32_t>(title.size() + 1));
    d4.insert(d4.end(), title.begin(), title.end());
    d4.push_back(0);
    d4 = U16(d4, static_cast<uint32_t>(author.size() + 1));
    d4.insert(d4.end(), author.begin(), author.end());
    d4.push_back(0);
    d4[1] = static_cast<uint8_t>(d4.size());
    Bytes cut = d4;
    cut.resize(cut.size() - 3);
    cut[1] = static_cast<uint8_t>(cut.size());
    HandleBookHeaderVar(cut);
    EXPECT_EQ(FindBookWindow(FindObjectBySerial(kBook)), nullptr);
    HandleBookHeaderVar(d4);
    book = FindBookWindow(FindObjectBySerial(kBook));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Title(), u"R\u00e9gles");
    EXPECT_FALSE(book->m_wholeBook);
    // Window mode asks for the cover spread's page 1, never for page 0.
    EXPECT_EQ(SentOnWire(PacketId::BookPages), (std::vector<Bytes>{{0x66, 0, 13, 0x40, 0, 5, 0, 0, 1, 0, 1, 0xFF, 0xFF}}));
}

// A book opened at the top left again after the player had moved and closed it.
TEST_F(BookTest, AMovedBookOpensWhereItWasClosed)
{
    ClearSavedGumpPositions();
    WritableBookGump* book = Open(1, 0, 2);
    ASSERT_NE(book, nullptr);
    MoveGumpTo(book, 150, 90, 1, nullptr, 0);
    delete book;
    book = Open(1, 0, 2);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->m_x, 150);
    EXPECT_EQ(book->m_y, 90);
    delete book;
    ClearSavedGumpPositions();
}

TEST_F(BookTest, PagesInBothStorageModes)
{
    // No window: nothing is read.
    HandleBookPages(Pages({{1, {"lost"}}}));

    WritableBookGump* whole = Open(1, 0, 6);
    ASSERT_NE(whole, nullptr);
    std::vector<std::string> many(25, "line");
    HandleBookPages(Pages({{0, {"no slot"}}, {5, {"five"}}, {7, {"past the count"}}, {2, many}}));
    EXPECT_EQ(LinesOf(whole, 5), (Lines{u"five"}));
    EXPECT_EQ(LinesOf(whole, 2).size(), 20u);
    EXPECT_TRUE(LinesOf(whole, 7).empty());
    EXPECT_EQ(whole->PageAt(0), nullptr);
    // A line without its NUL ends the packet's reading.
    Bytes unended = Pages({{3, {"three"}}});
    unended.pop_back();
    unended[1] = static_cast<uint8_t>(unended.size());
    HandleBookPages(unended);
    EXPECT_TRUE(LinesOf(whole, 3).empty());
    delete whole;

    WritableBookGump* window = Open(0, 0, 6);
    window->NextSpread(); // pages 2 and 3 held
    HandleBookPages(Pages({{1, {"not held"}}, {3, {"three"}}, {2, {"two"}}}));
    EXPECT_EQ(LinesOf(window, 2), (Lines{u"two"}));
    EXPECT_EQ(LinesOf(window, 3), (Lines{u"three"}));
    EXPECT_EQ(window->PageAt(1), nullptr);
    window->NextSpread(); // the two buffers are emptied for pages 4 and 5
    EXPECT_TRUE(LinesOf(window, 4).empty());
}

struct KeyCase {
    const char* what;
    std::vector<std::pair<int32_t, Lines>> pages; // the book's pages before
    int32_t caretPage, caretLine, caretColumn;
    std::u16string keys; // characters; \b Backspace, \r Enter; navigation keys below
    std::vector<std::pair<int32_t, Lines>> expected;
    int32_t endPage, endLine, endColumn;
    int32_t pageCount = 4;
};
constexpr char16_t kPageUp = 0xE021, kPageDown = 0xE022, kDelete = 0xE02E, kLeft = 0xE025;

Lines Repeat(int32_t n, const std::u16string& line) { return Lines(static_cast<size_t>(n), line); }

TEST_F(BookTest, EditingKeys)
{
    const std::u16string full(39, u'a');
    const std::u16string spaced = std::u16string(36, u'x') + u" yy";
    const KeyCase cases[] = {
        {"typing past a line's width carries on", {}, 1, 0, 0, std::u16string(45, u'a'),
         {{1, {full, u"aaaaaa"}}}, 1, 1, 6},
        {"the last word moves to the next line", {{1, {spaced}}}, 1, 0, 39, u"yy",
         {{1, {std::u16string(36, u'x') + u" ", u"yyyy"}}}, 1, 1, 4},
        {"a carried word stays apart from the next line's words", {{1, {spaced, u"zz"}}}, 1, 0, 39, u"yy",
         {{1, {std::u16string(36, u'x') + u" ", u"yyyy zz"}}}, 1, 1, 4},
        {"words carried from a wrapped line take no second space",
         {{1, {std::u16string(30, u'x') + u" abc def ", u"gh"}}}, 1, 0, 0, u"xx",
         {{1, {std::u16string(32, u'x') + u" abc ", u"def gh"}}}, 1, 0, 2},
        {"Enter splits the line at the caret", {{1, {u"abcdef", u"gh"}}}, 1, 0, 2, u"\r",
         {{1, {u"ab", u"cdef", u"gh"}}}, 1, 1, 0},
        {"Enter at a page's foot moves on to the next page", {{1, Repeat(kLinesPerPage, u"l")}}, 1,
         kLinesPerPage - 1, 1, u"\r",
         {{1, Repeat(kLinesPerPage, u"l")}, {2, {u""}}}, 2, 0, 0},
        {"Backspace at a page's start joins the previous page", {{1, {u"one", u"two"}}, {2, {u"three", u"four"}}}, 2, 0,
         0, u"\b", {{1, {u"one", u"twothree"}}, {2, {u"four"}}}, 1, 1, 3},
        {"Backspace joins lines and pulls the next page's line up", {{1, {u"ab", u"cd"}}, {2, {u"ef"}}}, 1, 1, 0,
         u"\b", {{1, {u"abcd", u"ef"}}, {2, {}}}, 1, 0, 2},
        {"a joined line too long keeps the rest", {{1, {full, u"bb"}}}, 1, 1, 0, u"\b", {{1, {full, u"bb"}}}, 1, 0, 39},
        {"Delete removes the character after the caret", {{1, {u"abc"}}}, 1, 0, 1, std::u16string(1, kDelete),
         {{1, {u"ac"}}}, 1, 0, 1},
        {"Page Up goes to the page's top, then to the page before", {{1, {u"a"}}, {2, {u"b", u"c"}}, {3, {u"d"}}}, 3, 0, 0,
         std::u16string(1, kPageUp), {}, 2, 0, 0},
        {"Page Down goes to the page's last line, then on", {{1, {u"a", u"b"}}, {2, {u"c", u"d", u"e"}}}, 1, 0, 0,
         std::u16string(2, kPageDown), {}, 2, 2, 0},
        {"Left at a page's start goes to the previous page's end", {{2, {u"ab"}}, {3, {u"c"}}}, 3, 0, 0,
         std::u16string(1, kLeft), {}, 2, 0, 2},
        {"overflow past the last page is dropped", {{1, Repeat(kLinesPerPage, u"z")}}, 1, kLinesPerPage - 1, 1,
         u"\r", {{1, Repeat(kLinesPerPage, u"z")}}, 1, kLinesPerPage - 1, 0, 1},
    };
    for (const KeyCase& c : cases) {
        DeleteAllGumps();
        WritableBookGump* book = Open(1, 1, static_cast<uint16_t>(c.pageCount));
        ASSERT_NE(book, nullptr) << c.what;
        for (const auto& [number, lines] : c.pages) {
            std::vector<std::string> narrow;
            for (const std::u16string& l : lines)
                narrow.emplace_back(l.begin(), l.end());
            HandleBookPages(Pages({{static_cast<uint16_t>(number), narrow}}));
        }
        // The caret goes where a click on its page would put it.
        while (c.caretPage > book->m_leftPage + 1)
            book->NextSpread();
        const bool left = c.caretPage == book->m_leftPage;
        book->m_hasCaret = true;
        book->m_caretSide = left ? 1 : 0;
        book->m_caretLine = c.caretLine;
        book->m_caretColumn = c.caretColumn;
        for (char16_t key : c.keys)
            book->OnKeyDown(key == u'\b' ? 8 : key == u'\r' ? 13 : key);
        for (const auto& [number, lines] : c.expected)
            EXPECT_EQ(LinesOf(book, number), lines) << c.what << ", page " << number;
        EXPECT_EQ(book->CaretPage(), c.endPage) << c.what;
        EXPECT_EQ(book->m_caretLine, c.endLine) << c.what;
        EXPECT_EQ(book->m_caretColumn, c.endColumn) << c.what;
    }
}

TEST_F(BookTest, TheCaretStaysInsideTextTheServerOrATurnReplaces)
{
    // Whole book: the server shortens the text the caret stands at the end of.
    WritableBookGump* whole = Open(1, 1, 4);
    ASSERT_NE(whole, nullptr);
    HandleBookPages(Pages({{1, {"abcdefgh", "ij"}}}));
    whole->m_hasCaret = true;
    whole->m_caretSide = 0; // page 1, right of the cover
    whole->m_caretLine = 1;
    whole->m_caretColumn = 2;
    HandleBookPages(Pages({{1, {"ab"}}}));
    whole->OnKeyDown('x');
    EXPECT_EQ(LinesOf(whole, 1), (Lines{u"abx"}));
    EXPECT_EQ(whole->m_caretLine, 0);
    EXPECT_EQ(whole->m_caretColumn, 3);
    DeleteAllGumps();

    // A turn puts the caret on another page, here an empty one: it starts that page.
    WritableBookGump* window = Open(1, 1, 6);
    ASSERT_NE(window, nullptr);
    HandleBookPages(Pages({{1, {"abcdef"}}}));
    window->m_hasCaret = true;
    window->m_caretSide = 0;
    window->m_caretColumn = 6;
    window->NextSpread();
    window->OnKeyDown('y');
    EXPECT_EQ(window->CaretPage(), 3);
    EXPECT_EQ(LinesOf(window, 3), (Lines{u"y"}));
    EXPECT_EQ(window->m_caretColumn, 1);
}

TEST_F(BookTest, ChangesGoBackOnTurnAndCloseOnlyWhenTheWholeBookIsHeld)
{
    WritableBookGump* book = Open(1, 1, 4);
    HandleBookPages(Pages({{1, {"hi"}}}));
    book->m_hasCaret = true;
    book->m_caretSide = 0;
    book->m_caretColumn = 2;
    book->OnKeyDown('!');
    book->m_titleEntry->SetText(u"New title");
    book->OnChildChanged(book->m_titleEntry);
    sent.clear();
    book->NextSpread();
    ASSERT_EQ(SentOnWire(PacketId::BookHeader).size(), 1u);
    const Bytes header = SentOnWire(PacketId::BookHeader)[0];
    EXPECT_EQ(std::string(header.begin() + 9, header.begin() + 18), "New title");
    EXPECT_EQ(SentOnWire(PacketId::BookPages), (std::vector<Bytes>{{0x66, 0, 17, 0x40, 0, 5, 0, 0, 1, 0, 1, 0, 1, 'h', 'i', '!', 0}}));
    sent.clear();
    book->NextSpread(); // nothing changed since
    EXPECT_TRUE(SentOnWire(PacketId::BookPages).empty());
    book->m_hasCaret = true;
    book->m_caretSide = 1;
    book->m_caretColumn = 0;
    book->m_caretLine = 0;
    book->OnKeyDown('Q');
    sent.clear();
    book->OnRightButtonUp(0, 0);
    EXPECT_EQ(SentOnWire(PacketId::BookPages).size(), 1u);

    // With the first flag clear nothing is ever sent back, whatever is typed.
    WritableBookGump* window = Open(0, 1, 4);
    window->m_hasCaret = true;
    window->OnKeyDown('x');
    sent.clear();
    window->NextSpread();
    window->OnRightButtonUp(0, 0);
    EXPECT_TRUE(SentOnWire(PacketId::BookPages).size() == 2u); // only the page requests of the next spread
    EXPECT_TRUE(SentOnWire(PacketId::BookHeader).empty());
}

TEST_F(BookTest, CoverAndCorners)
{
    WritableBookGump* book = Open(1, 1, 3);
    auto pixel = [&](int32_t x, int32_t y) { return GumpBlockPixels(book->ImageBlock(0))[y * book->m_stride + x]; };
    EXPECT_EQ(pixel(5, 5), kPaper);          // no left corner on the cover
    EXPECT_EQ(pixel(400 - 5, 5), kCorner);   // the right corner
    EXPECT_NE(pixel(41 + 1, 132 + kLine + 2), kPaper); // "by"
    EXPECT_EQ(book->m_titleEntry->m_visible, 1);
    // A press on page 1 places the caret there, drawn while the book has the focus: the title
    // taking the keyboard takes it off the page.
    book->OnLeftButtonDown(230, 32 + 2);
    book->OnLeftButtonUp(230, 32 + 2);
    EXPECT_EQ(FocusGump, book);
    EXPECT_EQ(book->CaretPage(), 1);
    EXPECT_EQ(pixel(224 + 1, 32 + 4 + 1), 0x9821);
    SetFocusGump(book->m_titleEntry);
    EXPECT_EQ(pixel(224 + 1, 32 + 4 + 1), kPaper);
    book->OnClick(400 - 5, 5);
    EXPECT_EQ(book->m_leftPage, 2);
    EXPECT_EQ(book->m_titleEntry->m_visible, 0);
    // An odd page count: the last spread's right side is empty and its corner does nothing.
    EXPECT_EQ(pixel(400 - 5, 5), kPaper);
    EXPECT_EQ(pixel(5, 5), kCorner);
    book->OnClick(400 - 5, 5);
    EXPECT_EQ(book->m_leftPage, 2);
    book->OnDoubleClick(5, 5);
    EXPECT_EQ(book->m_leftPage, 0);
    // Back on the cover its corners are as they were, and keys redraw the pages over the same
    // kept cover, which holds none of their text.
    EXPECT_EQ(pixel(5, 5), kPaper);
    EXPECT_EQ(pixel(400 - 5, 5), kCorner);
    const uint16_t* cover = book->ImageBlock(1);
    ASSERT_NE(cover, nullptr);
    SetFocusGump(book);
    book->m_hasCaret = true;
    book->m_caretSide = 0;
    for (int32_t key : {'x', 'y', 'z'})
        book->OnKeyDown(key);
    EXPECT_EQ(book->ImageBlock(1), cover);
    EXPECT_NE(pixel(224 + 1, 32 + 1), kPaper) << "the typed text";
    EXPECT_EQ(GumpBlockPixels(book->ImageBlock(1))[(32 + 1) * book->m_stride + 224 + 1], kPaper);
    book->OnDoubleClick(400 - 5, 5);
    EXPECT_EQ(book->m_leftPage, 2);
}

TEST_F(BookTest, TheTitleAndAuthorShowTheWholeLineOfTheirUnicodeFont)
{
    // Letters at the foot of the Unicode font's 18-pixel line, lower than the ASCII font's lines
    // (10 here) reach: the entries must still show their last row.
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = 0x21; c < 0x80; ++c)
        glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8, 0, kUnicodeLineHeight - 8);
    const std::string low = fixtures::MakeUnicodeFont(glyphs);
    for (int32_t f = 0; f < kUnicodeFontCount; ++f)
        SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(low.data()), low.size());
    WritableBookGump* book = Open(1, 1, 3);
    ASSERT_NE(book, nullptr);
    for (UnicodeInputControl* entry : {book->m_titleEntry, book->m_authorEntry}) {
        entry->textColor = 0x7FFF;
        entry->Layout();
        const uint16_t* pixels = GumpBlockPixels(entry->ImageBlock(0));
        const int32_t lastRow = entry->marginY + kUnicodeLineHeight - 1;
        ASSERT_LT(lastRow, entry->m_height) << (entry == book->m_authorEntry ? "author" : "title");
        EXPECT_EQ(pixels[lastRow * entry->m_stride + entry->marginX + 1], 0x7FFF)
            << (entry == book->m_authorEntry ? "author" : "title");
    }
}

// A cover from the data files smaller than the pages' text areas: the pages' text, the caret and
// "by" stay inside the window's picture.
class SmallCoverBookTest : public BookTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> g = BookTest::ExtraGumpArt();
        g[510] = fixtures::MakeSolidGump(120, 60, kPaper);
        return g;
    }
};

TEST_F(SmallCoverBookTest, TextStaysInsideThePicture)
{
    WritableBookGump* book = Open(1, 1, 4);
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->m_height, 60);
    const std::vector<std::string> full(20, std::string(39, 'W'));
    HandleBookPages(Pages({{1, full}, {2, full}, {3, full}}));
    SetFocusGump(book);
    book->m_hasCaret = true;
    book->m_caretSide = 1;
    book->NextSpread(); // page 2, full, on the left
    book->OnKeyDown('x');
    ASSERT_EQ(book->m_leftPage, 2);
    // Lines wider than the picture do not run on into the next row's start (left of the page,
    // under the 20-pixel corner), nor do lines below it past the picture's end.
    const uint16_t* pixels = GumpBlockPixels(book->ImageBlock(0));
    for (int32_t y = 20; y < book->m_height; ++y)
        for (int32_t x = 0; x < 38; ++x)
            ASSERT_EQ(pixels[y * book->m_stride + x], kPaper) << x << "," << y;
    bool drawn = false;
    for (int32_t x = 38; x < book->m_width; ++x)
        drawn |= pixels[(32 + 4) * book->m_stride + x] != kPaper;
    EXPECT_TRUE(drawn) << "the page's first line";
}

} // namespace
} // namespace gumptest
