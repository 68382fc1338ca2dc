// Layout, drawing and hit tests of HTML documents, with a font of solid 5 x 10 glyphs (advance 6,
// blank 4) so every position can be worked out by hand.
#include "html/Html.h"

#include "core/Options.h"
#include "core/Utf16.h"
#include "fixtures/FontWriters.h"
#include "graphics/ColorTables.h"
#include "graphics/ScreenRect.h"
#include "graphics/TextStyle.h"
#include "graphics/UnicodeFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using fixtures::SolidUnicodeGlyph;

constexpr uint16_t kCanary = 0x1111;
constexpr int32_t kInk = 0x7C00;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c == u'\n' ? '|' : static_cast<char>(c));
    return out;
}

// Whether every caret place of text lies where it does in both documents; the first that differs.
testing::AssertionResult SameCaretPlaces(HtmlDocument& edited, HtmlDocument& fresh, const std::u16string& text,
                                         ScreenRect clip)
{
    for (int32_t p = 0; p <= static_cast<int32_t>(text.size()); ++p) {
        int32_t ex = -1, ey = -1, fx = -2, fy = -2;
        edited.CaretPosition(p, &ex, &ey, &clip, 0);
        fresh.CaretPosition(p, &fx, &fy, &clip, 0);
        if (ex != fx || ey != fy)
            return testing::AssertionFailure() << Narrow(text) << " at " << p << ": (" << ex << ", " << ey
                                               << ") where a fresh layout has (" << fx << ", " << fy << ")";
    }
    return testing::AssertionSuccess();
}

class HtmlLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = u'!'; c <= u'~'; ++c)
            glyphs[c] = SolidUnicodeGlyph(5, 10);
        glyphs[u'.'] = SolidUnicodeGlyph(1, 1, 0, 9); // a dot sits on the bottom row
        glyphs[u'\u4E00'] = SolidUnicodeGlyph(5, 10);
        m_font = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());
        SetSpaceWidth(4);
        SetTextAntiAlias(0);
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
        ClearVisitedHtmlTargets();
    }
    void TearDown() override
    {
        SetHtmlHelpLinks(nullptr);
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
        SetSpaceWidth(8);
        SetHtmlRunsAtOnceForTesting(true);
        UnloadUnicodeFonts();
        ClearVisitedHtmlTargets();
    }
    // Draws into a fresh buffer; the content height.
    int32_t Draw(HtmlDocument& doc, ScreenRect clip, int32_t scroll = 0, int32_t caret = -1, int32_t selection = -1)
    {
        m_pixels.assign(static_cast<size_t>(kW * kH), kCanary);
        return doc.Render(m_pixels.data(), kW, kH, &clip, scroll, caret, selection, false);
    }
    uint16_t At(int32_t x, int32_t y) const { return m_pixels[static_cast<size_t>(y * kW + x)]; }

    static constexpr int32_t kW = 120, kH = 60;
    std::string m_font;
    std::vector<uint16_t> m_pixels;
};

TEST_F(HtmlLayoutTest, LinesHeightsLinkRectanglesAndMeasures)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t width, flags;
        int32_t height;
        std::vector<HtmlLinkRect> rects; // of the first link
        int32_t measuredWidest, measuredHeight;
    } cases[] = {
        {"WrapsAtBlanks", "aaa bbb ccc", 30, 0, 54, {}, 22, 54},
        {"NoWrap", "aaa bbb ccc", 30, kHtmlNoWrap, 18, {}, 62, 18},
        {"LineBreak", "a<BR>b", 100, 0, 36, {}, 6, 36},
        {"SingleLineSkipsBreaks", "a<BR>b", 100, kHtmlSingleLine, 18, {}, 12, 18},
        {"BlockAtTheStartHasNoEmptyFirstLine", "<CENTER>x</CENTER>", 100, 0, 36, {}, 52, 18},
        {"SingleLineCentredByItsText", "<CENTER><A HREF=\"u\">ab</A></CENTER>", 40, kHtmlSingleLine, 18,
         {{13, 0, 25, 18}}, 25, 18},
        {"Ideographs", "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80", 15, 0, 36, {}, 12, 36},
        {"TruncatedLine", "aaaaaaaaaa<BR>b", 30, kHtmlTruncate, 36, {}, 18, 36},
        {"LinkOverTwoLines", "<A HREF=\"http://x\">aaa bbb</A>", 30, 0, 36, {{0, 0, 18, 18}, {0, 18, 18, 36}}, 22, 36},
        {"RightAlignedEndsOnePixelShort", "<DIV ALIGN=RIGHT><A HREF=\"u\">ab</A></DIV>", 40, 0, 36, {{27, 0, 39, 18}},
         39, 18},
        {"LongWordLeavesNoEmptyLines", "a bbbbbbbbbbbb", 30, 0, 36, {}, 72, 36},
        {"Empty", "", 30, 0, 18, {}, 0, 18},
    };
    for (const Case& c : cases) {
        std::u16string text;
        // The ideograph row is UTF-8 in the table.
        if (c.text.find('\xE4') != std::string::npos)
            text = std::u16string(4, u'\u4E00');
        else
            text = Wide(c.text);
        HtmlDocument doc(text, c.flags, kInk);
        // The height from the layout alone (what a view scrolls by before it draws) is the drawn one.
        const ScreenRect clip{0, 0, c.width, kH};
        EXPECT_EQ(doc.ContentHeight(kW, kH, &clip), c.height) << c.name;
        EXPECT_EQ(Draw(doc, clip), c.height) << c.name;
        if (!c.rects.empty()) {
            ASSERT_FALSE(doc.links.empty()) << c.name;
            ASSERT_EQ(doc.links[0].rects.size(), c.rects.size()) << c.name;
            for (size_t i = 0; i < c.rects.size(); ++i)
                EXPECT_EQ((std::vector<int32_t>{doc.links[0].rects[i].left, doc.links[0].rects[i].top,
                                                doc.links[0].rects[i].right, doc.links[0].rects[i].bottom}),
                          (std::vector<int32_t>{c.rects[i].left, c.rects[i].top, c.rects[i].right, c.rects[i].bottom}))
                    << c.name << " rectangle " << i;
        }
        int32_t widest = -1, height = -1;
        doc.Measure(c.width, &widest, &height, 0, 0, false);
        EXPECT_EQ(widest, c.measuredWidest) << c.name;
        EXPECT_EQ(height, c.measuredHeight) << c.name;
    }
}

TEST_F(HtmlLayoutTest, MarginsShrinkAndMaskedMeasures)
{
    HtmlDocument margins(u"<BODY LEFTMARGIN=5 TOPMARGIN=2 BOTTOMMARGIN=3>aaa", 0, kInk);
    EXPECT_EQ(Draw(margins, ScreenRect{0, 0, 100, kH}), 2 + 3 + 18);
    EXPECT_EQ(At(4, 5), kCanary);
    EXPECT_EQ(At(5, 2), kInk);

    // A big run that does not fit loses its size and then takes the small font (3 pixels wide
    // here); without shrinking it is drawn in the big font.
    std::map<char16_t, fixtures::UnicodeGlyphSpec> small{{u'a', SolidUnicodeGlyph(3, 10)}};
    std::string smallFont = fixtures::MakeUnicodeFont(small);
    SetUnicodeFontData(2, reinterpret_cast<const uint8_t*>(smallFont.data()), smallFont.size());
    HtmlDocument shrink(u"<BIG>aaaaaaaaaa</BIG>", kHtmlShrink | kHtmlReadOnly, kInk);
    EXPECT_EQ(Draw(shrink, ScreenRect{0, 0, 30, kH}), 18);
    EXPECT_EQ((std::vector<uint16_t>{At(3, 0), At(4, 0)}), (std::vector<uint16_t>{kCanary, kInk}));
    HtmlDocument big(u"<BIG>aaaaaaaaaa</BIG>", kHtmlReadOnly, kInk);
    Draw(big, ScreenRect{0, 0, 30, kH});
    EXPECT_EQ((std::vector<uint16_t>{At(3, 0), At(5, 0)}), (std::vector<uint16_t>{kInk, kCanary}));
    SetUnicodeFontData(2, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());

    HtmlDocument password(u"a b", kHtmlPlainText, kInk);
    int32_t widest = 0, height = 0;
    password.Measure(100, &widest, &height, 0, 0, true);
    EXPECT_EQ(widest, 18); // three stars, the blank measured as a star
    password.Measure(100, &widest, &height, 0, 2, false);
    EXPECT_EQ(widest, 6);

    // A measure after that of a longer text of several runs and lines sees only its own text.
    int32_t alone[2] = {};
    password.Measure(100, &alone[0], &alone[1], 0, 0, true);
    HtmlDocument longer(u"<B>aaaa aaaa</B><BR>aaaa aaaa aaaa <I>aa</I>", 0, kInk);
    longer.Measure(40, &widest, &height, 0, 0, false);
    EXPECT_GT(height, alone[1]);
    password.Measure(100, &widest, &height, 0, 0, true);
    EXPECT_EQ((std::vector<int32_t>{widest, height}), (std::vector<int32_t>{alone[0], alone[1]}));
}

TEST_F(HtmlLayoutTest, GoldenPixelsInBothFormatsStayInsideTheClip)
{
    const ScreenRect clip{10, 10, 110, 50};
    for (bool is565 : {false, true}) {
        SetBoolOption(u"Use565$", is565);
        RefreshDrawingOptions();
        const uint16_t ink = is565 ? Convert555To565(kInk) : kInk;
        const uint16_t mask = is565 ? 0xFFFF : 0x7FFF;
        const uint16_t inverted = static_cast<uint16_t>(~kCanary & mask);
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");

        HtmlDocument bold(u"<B>a</B>", kHtmlReadOnly, kInk);
        Draw(bold, clip);
        EXPECT_EQ(At(10, 10), ink);
        EXPECT_EQ(At(15, 19), ink); // widened by one column
        EXPECT_EQ(At(16, 10), kCanary);
        EXPECT_EQ(At(10, 20), kCanary);

        HtmlDocument italic(u"<I>a</I>", kHtmlReadOnly, kInk);
        Draw(italic, clip);
        EXPECT_EQ(At(10, 10), kCanary); // the top row moves right by (10 - 1) / 2
        EXPECT_EQ(At(14, 10), ink);
        EXPECT_EQ(At(10, 19), ink);

        HtmlDocument underline(u"<U>a</U> ", kHtmlReadOnly, kInk);
        Draw(underline, clip);
        EXPECT_EQ(At(15, 24), ink); // across the advance, the gap column included
        EXPECT_EQ(At(16, 24), kCanary);

        // The outline's left and top pixels fall outside the clip and are not written.
        HtmlDocument outline(u"a", kHtmlReadOnly | kHtmlOutline, kInk);
        Draw(outline, clip);
        EXPECT_EQ(At(15, 12), 1);
        EXPECT_EQ(At(12, 20), 1);
        EXPECT_EQ(At(9, 12), kCanary);
        EXPECT_EQ(At(12, 9), kCanary);
        HtmlDocument shadow(u"a", kHtmlReadOnly | kHtmlShadow, kInk);
        Draw(shadow, ScreenRect{0, 0, kW, kH});
        EXPECT_EQ(At(5, 3), 1);
        EXPECT_EQ(At(3, 10), 1);

        HtmlDocument link(u"<A HREF=\"http://v\">a</A>", kHtmlReadOnly, kInk);
        Draw(link, clip);
        EXPECT_EQ(At(10, 10), is565 ? Convert555To565(RgbTo16(200, 200, 255)) : RgbTo16(200, 200, 255));

        HtmlDocument caret(u"ab", 0, kInk);
        Draw(caret, clip, 0, 1, 1);
        EXPECT_EQ(At(16, 10), static_cast<uint16_t>(~ink & mask));
        EXPECT_EQ(At(16, 27), inverted);
        EXPECT_EQ(At(16, 28), kCanary);
        EXPECT_EQ(At(17, 27), kCanary);

        HtmlDocument selection(u"ab", 0, kInk);
        Draw(selection, clip, 0, 1, 0);
        EXPECT_EQ(At(10, 10), static_cast<uint16_t>(~ink & mask));
        EXPECT_EQ(At(15, 27), inverted);
        EXPECT_EQ(At(16, 10), ink);

        // A caret at the very end of the text, and a text scrolled half out of the clip.
        HtmlDocument end(u"ab", 0, kInk);
        Draw(end, clip, 0, 2, 2);
        EXPECT_EQ(At(22, 12), inverted);
        HtmlDocument scrolled(u"a", kHtmlReadOnly, kInk);
        Draw(scrolled, clip, 5);
        EXPECT_EQ(At(10, 9), kCanary);
        EXPECT_EQ(At(10, 10), ink);
        EXPECT_EQ(At(10, 15), kCanary);

        HtmlDocument dots(u"aaaaaaaaaa", kHtmlReadOnly | kHtmlTruncate, kInk);
        Draw(dots, ScreenRect{0, 0, 30, kH});
        EXPECT_EQ(At(6, 0), ink);
        EXPECT_EQ(At(12, 0), kCanary);
        // Three dots of the dot's own advance (2) where the third character would have started.
    EXPECT_EQ((std::vector<uint16_t>{At(12, 9), At(14, 9), At(16, 9)}), (std::vector<uint16_t>(3, ink)));
        EXPECT_EQ(At(29, 0), kCanary);
    }
}

// Glyphs past the clip's right edge are left out of the drawing, but one whose offset reaches
// back into the view is still drawn, plain and styled.
TEST_F(HtmlLayoutTest, AGlyphReachingBackIntoTheViewIsDrawn)
{
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        glyphs[c] = SolidUnicodeGlyph(5, 10);
    glyphs[u'Q'] = SolidUnicodeGlyph(3, 4, -120, 12);
    const std::string font = fixtures::MakeUnicodeFont(glyphs);
    for (int32_t f = 0; f < kUnicodeFontCount; ++f)
        SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    // 35 letters of advance 6 put the pen of Q at 210, its ink at 90-92.
    for (int32_t style : {0, int32_t{kHtmlOutline}}) {
        SCOPED_TRACE(style);
        HtmlDocument doc(std::u16string(35, u'a') + u"Q", kHtmlReadOnly | kHtmlNoWrap | style, kInk);
        Draw(doc, ScreenRect{0, 0, kW, kH});
        EXPECT_EQ(At(90, 12), kInk);
        EXPECT_EQ(At(92, 15), kInk);
        EXPECT_EQ(At(93, 13), style != 0 ? 1 : kCanary);
        EXPECT_EQ(At(118, 0), kInk) << "the letters cut at the edge";
    }
}

// Long lines past the clip: the view shows what a view wide enough for them shows of its left
// part, carets and selections that start or end out of sight included.
TEST_F(HtmlLayoutTest, LinesPastTheRightEdgeShowWhatAWideViewShows)
{
    const std::u16string text = std::u16string(60, u'a') + u"\nbb\n" + std::u16string(60, u'c');
    constexpr int32_t kWide = 400;
    auto draw = [&](int32_t clipRight, int32_t caret, int32_t selection) {
        std::vector<uint16_t> pixels(static_cast<size_t>(kWide * kH), kCanary);
        HtmlDocument doc(text, kHtmlNoWrap, kInk);
        const ScreenRect clip{0, 0, clipRight, kH};
        doc.Render(pixels.data(), kWide, kH, &clip, 0, caret, selection, false);
        std::vector<uint16_t> left;
        for (int32_t y = 0; y < kH; ++y)
            left.insert(left.end(), pixels.begin() + y * kWide, pixels.begin() + y * kWide + kW);
        return left;
    };
    const struct {
        int32_t caret, selection;
    } cases[] = {{-1, -1}, {45, 45}, {61, 61}, {40, 62}, {62, 40}, {64, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caret << "-" << c.selection);
        EXPECT_EQ(draw(kW, c.caret, c.selection), draw(kWide, c.caret, c.selection));
    }
}

class RecordingHelpLinks : public HtmlHelpLinks {
public:
    void OpenTopic(int32_t topic, bool force) override { calls.push_back((force ? "force " : "topic ") + std::to_string(topic)); }
    void ContextLink(std::u16string_view target) override
    {
        calls.push_back("context " + std::string(target.begin(), target.end()));
    }
    std::vector<std::string> calls;
};

TEST_F(HtmlLayoutTest, LinksAnchorsExternalAndHelpTargets)
{
    RecordingHelpLinks help;
    SetHtmlHelpLinks(&help);
    HtmlDocument doc(u"x<BR><A NAME=\"top\">T</A><BR><BR><A HREF=\"#top\">a</A> <A HREF=\"#none\">b</A> "
                     u"<A INT HREF=\"http://in\">c</A> <A HREF=\"http://out\">d</A> <A HREF=\"?ForceTopic12\">e</A> "
                     u"<A HREF=\"?Topic3\">f</A> <A HREF=\"?Index\">g</A>",
                     kHtmlReadOnly, kInk);
    Draw(doc, ScreenRect{0, 0, kW, kH});
    struct Case {
        int32_t x;
        int32_t result;
        std::u16string target;
    } cases[] = {
        {2, 18, u""}, {12, -1, u""}, {22, 1, u"http://in"}, {32, 0, u"http://out"},
        {42, -1, u""}, {52, -1, u""}, {62, -1, u""}, {7, -1, u""} /* the blank between links */,
    };
    for (const Case& c : cases) {
        std::u16string target = u"stale";
        EXPECT_EQ(doc.LinkAt(c.x, 3 * 18 + 9, &target), c.result) << c.x;
        EXPECT_EQ(target, c.target) << c.x;
    }
    EXPECT_EQ(help.calls, (std::vector<std::string>{"force 12", "topic 3", "context ?Index"}));
    EXPECT_EQ(doc.LinkAt(32, 3 * 18 + 18, nullptr), -1) << "bottom edge excluded";
    EXPECT_TRUE(doc.links[4].visited);
    EXPECT_TRUE(IsVisitedHtmlTarget(u"HTTP://OUT"));

    // The ring keeps the newest 500 targets; a visited target is drawn in the visited colour.
    for (int i = 0; i <= 500; ++i) {
        HtmlDocument one(u"<A HREF=\"http://h/" + Wide(std::to_string(i)) + u"\">x</A>", kHtmlReadOnly, kInk);
        Draw(one, ScreenRect{0, 0, kW, kH});
        ASSERT_EQ(one.LinkAt(1, 1, nullptr), 0);
    }
    EXPECT_FALSE(IsVisitedHtmlTarget(u"http://h/0"));
    EXPECT_TRUE(IsVisitedHtmlTarget(u"http://h/1"));
    HtmlDocument again(u"<A HREF=\"http://h/500\">x</A>", kHtmlReadOnly, kInk);
    Draw(again, ScreenRect{0, 0, kW, kH});
    EXPECT_EQ(At(0, 0), 0x7C00);
}

TEST_F(HtmlLayoutTest, CharacterIndexAndCaretFollowTheDrawnLines)
{
    HtmlDocument doc(u"aaa bbb", 0, kInk);
    const ScreenRect clip{0, 0, 30, kH};
    struct Case {
        int32_t x, y, scroll, index;
    } cases[] = {
        {7, 5, 0, 1}, {29, 5, 0, 3}, {3, 20, 0, 4}, {29, 20, 0, 7}, {0, 200, 0, 7}, {0, -5, 0, -1}, {7, 5, 18, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.CharIndexAt(c.x, c.y, &clip, c.scroll), c.index) << c.x << "," << c.y;
    int32_t x = -1, y = -1;
    ASSERT_TRUE(doc.CaretPosition(4, &x, &y, &clip, 0));
    EXPECT_EQ((std::vector<int32_t>{x, y}), (std::vector<int32_t>{0, 18}));
    ASSERT_TRUE(doc.CaretPosition(7, &x, &y, &clip, 18));
    EXPECT_EQ((std::vector<int32_t>{x, y}), (std::vector<int32_t>{18, 0}));

    // Editing the first run lays the text out again.
    doc.SetFirstRunText(u"aaaaaaaaa");
    EXPECT_EQ(doc.CharIndexAt(29, 5, &clip, 0), 4);

    HtmlDocument readOnly(u"aaa", kHtmlReadOnly, kInk);
    EXPECT_EQ(readOnly.CharIndexAt(1, 1, &clip, 0), -1);
    EXPECT_FALSE(readOnly.CaretPosition(0, &x, &y, &clip, 0));
}

TEST_F(HtmlLayoutTest, AnEditedTextIsLaidOutAsAFreshOne)
{
    // Edits at the end, in the middle, across a wrap and at the start, each compared with a
    // document made from the edited text: same drawing, same caret places. Truncated lines and
    // shrinking runs (which change font as the text grows past the view and back) keep their
    // earlier lines too.
    std::map<char16_t, fixtures::UnicodeGlyphSpec> narrow;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        narrow[c] = SolidUnicodeGlyph(3, 10);
    std::string smallFont = fixtures::MakeUnicodeFont(narrow);
    SetUnicodeFontData(2, reinterpret_cast<const uint8_t*>(smallFont.data()), smallFont.size());
    for (int32_t flags : std::initializer_list<int32_t>{0, kHtmlTruncate, kHtmlTruncate | kHtmlSingleLine, kHtmlShrink,
                                                      kHtmlShrink | kHtmlNoWrap}) {
        SCOPED_TRACE(flags);
        HtmlDocument edited(u"", flags, kInk);
        std::u16string text;
        struct Edit {
            size_t at, erase;
            std::u16string insert;
        } edits[] = {
            {0, 0, u"aaa bbb ccc ddd"}, {15, 0, u" eee"}, {4, 3, u"b"}, {1, 0, u"aaaaaaa "}, {0, 2, u""},
            {10, 0, u"\nnew line\n"},  {12, 1, u"zz zz zz zz zz"}, {0, 0, u"x"}, {3, 20, u""},
            // Into and before a word wider than the view, which stays on one line.
            {0, 0, u"wwwwwwwwwwww "}, {4, 0, u"qqqqqqqq"}, {0, 0, u"\n"}, {1, 0, u"y"},
            // In the middle of many lines: the lines after the edit, moved down, up or kept.
            {0, 0, u"aa bb cc dd ee ff\ngg hh ii jj "}, {3, 0, u"b\nb "}, {3, 0, u"x"}, {3, 4, u""},
            {20, 0, u"kkkk "}, {9, 1, u"zzzzzzzz"},
        };
        const ScreenRect clip{0, 0, 40, kH};
        for (const Edit& e : edits) {
            Draw(edited, clip);
            size_t at = std::min(e.at, text.size());
            text.erase(at, e.erase);
            text.insert(at, e.insert);
            // Both ways an editor changes the text: the whole text, or the edit in place.
            if ((&e - edits) % 2 == 0)
                edited.SetFirstRunText(text);
            else
                edited.EditFirstRun(at, e.erase, e.insert);
            int32_t height = Draw(edited, clip);
            std::vector<uint16_t> drawn = m_pixels;
            HtmlDocument fresh(text, flags | kHtmlPlainText, kInk);
            EXPECT_EQ(Draw(fresh, clip), height);
            EXPECT_EQ(drawn, m_pixels) << Narrow(text);
            ASSERT_TRUE(SameCaretPlaces(edited, fresh, text, clip));
        }
    }
    SetUnicodeFontData(2, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());
}

TEST_F(HtmlLayoutTest, AGlyphThatStepsBackIsLaidOutAsInAFreshTextWhenTypedAndTakenOut)
{
    // Z moves the pen back: while one is in the text, lines are placed without resuming
    // mid-line and every character is looked at when drawn; once the last goes, as before.
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        glyphs[c] = SolidUnicodeGlyph(5, 10);
    glyphs[u'Z'] = SolidUnicodeGlyph(2, 10, -110); // advance -107
    const std::string font = fixtures::MakeUnicodeFont(glyphs);
    for (int32_t f = 0; f < kUnicodeFontCount; ++f)
        SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    for (int32_t flags : std::initializer_list<int32_t>{0, kHtmlNoWrap}) {
        SCOPED_TRACE(flags);
        const ScreenRect clip{0, 0, kW, kH};
        // A word far wider than the view: what follows two Zs typed past its right edge steps
        // back into sight.
        std::u16string text = std::u16string(45, u'a') + u" bbbb";
        HtmlDocument edited(text, flags | kHtmlPlainText, kInk);
        struct Edit {
            size_t at, erase;
            std::u16string insert;
        } edits[] = {{43, 0, u"ZZ"}, {47, 0, u"cccc"}, {43, 1, u""}, {49, 0, u"d"}, {43, 1, u""}, {3, 0, u"ee"}};
        for (const Edit& e : edits) {
            Draw(edited, clip);
            text.replace(e.at, e.erase, e.insert);
            edited.EditFirstRun(e.at, e.erase, e.insert);
            const int32_t height = Draw(edited, clip);
            const std::vector<uint16_t> drawn = m_pixels;
            HtmlDocument fresh(text, flags | kHtmlPlainText, kInk);
            EXPECT_EQ(Draw(fresh, clip), height);
            EXPECT_EQ(drawn, m_pixels) << Narrow(text);
            ASSERT_TRUE(SameCaretPlaces(edited, fresh, text, clip));
        }
    }
}

TEST_F(HtmlLayoutTest, ADocumentLaidOutAfterALongerOneWentShowsNothingOfIt)
{
    // A document's layout hands its arrays to the next one laid out: nothing of the longer text,
    // its runs, links, shrinking font or lines may show in the one after it, edited or not.
    const ScreenRect clip{0, 0, 40, kH};
    const std::u16string shortText = u"ab cd ef";
    auto picture = [&](HtmlDocument& doc) {
        const int32_t height = Draw(doc, clip, 0, 2);
        std::vector<int32_t> carets;
        for (int32_t p = 0; p <= static_cast<int32_t>(shortText.size()); ++p) {
            int32_t x = -1, y = -1;
            doc.CaretPosition(p, &x, &y, &clip, 0);
            carets.insert(carets.end(), {x, y});
        }
        return std::make_tuple(height, m_pixels, carets);
    };
    HtmlDocument first(shortText, kHtmlPlainText, kInk);
    const auto expected = picture(first);
    for (int32_t flags : std::initializer_list<int32_t>{0, kHtmlShrink, kHtmlNoWrap}) {
        SCOPED_TRACE(flags);
        {
            HtmlDocument longer(u"<a href=\"t\">go</a> wwwwwwwwwwwwwwwwwwww <b>bold</b> and\nmore words here", flags,
                                kInk);
            Draw(longer, clip);
            longer.EditFirstRun(0, 0, u"typed ");
            Draw(longer, clip);
        }
        HtmlDocument next(shortText, kHtmlPlainText, kInk);
        EXPECT_EQ(picture(next), expected);
        next.EditFirstRun(3, 0, u"x");
        next.EditFirstRun(3, 1, u"");
        EXPECT_EQ(picture(next), expected);
    }
}

TEST_F(HtmlLayoutTest, ATextGrownIntoTheRoomALongerOneLeftHoldsItsOwnUnits)
{
    // A text edited past its room takes the room a longer text let go: nothing of the longer one
    // shows, and a text inserted into itself is inserted whole.
    {
        HtmlDocument longer(u"", kHtmlPlainText, kInk);
        longer.EditFirstRun(0, 0, std::u16string(5000, u'w'));
    }
    HtmlDocument doc(u"ab", kHtmlPlainText, kInk);
    std::u16string expected = u"ab";
    for (int32_t i = 0; i < 8; ++i) {
        doc.EditFirstRun(1, 0, doc.runs[0].text);
        expected.insert(1, std::u16string(expected));
    }
    EXPECT_EQ(doc.runs[0].text, expected);
}

TEST_F(HtmlLayoutTest, LongWordsEditedAnywhereAreLaidOutAsAFreshText)
{
    // Words wider than the view, typed at, into and before, with blanks, breaks, characters that
    // break anywhere, characters the font lacks and deletions across them, in wrapping,
    // truncated and unwrapped views, alone or before runs with links, one at a time or several
    // before the next drawing: each edit resumes the placing as close to it as it can, and must
    // end where a fresh layout of the text does.
    const char16_t pieces[] = {u'a', u'b', u' ', u'\n', u'\u4E00', u'\u0001', u'.'};
    auto rects = [](const HtmlDocument& doc) {
        std::vector<int32_t> all;
        for (const HtmlLink& link : doc.links)
            for (const HtmlLinkRect& r : link.rects)
                all.insert(all.end(), {r.left, r.top, r.right, r.bottom});
        return all;
    };
    for (const char16_t* after :
         {u"", u"<b>dd</b> ee", u"<a href=\"t\">go on bb</a> cc <b>dd</b><a href=\"u\">ee</a>"}) {
        for (int32_t flags : std::initializer_list<int32_t>{0, kHtmlTruncate, kHtmlTruncate | kHtmlSingleLine,
                                                          kHtmlNoWrap, kHtmlSingleLine, kHtmlShrink}) {
            for (int32_t width : {9, 40, 97}) {
                SCOPED_TRACE(testing::Message() << "flags " << flags << " width " << width << " after "
                                                << Narrow(after));
                HtmlDocument edited(after, flags, kInk);
                const ScreenRect clip{0, 0, width, kH};
                std::u16string text;
                uint32_t seed = 12345u + static_cast<uint32_t>(flags * 31 + width);
                auto next = [&](uint32_t bound) {
                    seed = seed * 1103515245u + 12345u;
                    return (seed >> 16) % bound;
                };
                for (int32_t step = 0; step < 120; ++step) {
                    if (next(4) != 0)
                        Draw(edited, clip);
                    const size_t at = next(4) == 0 ? text.size() : next(static_cast<uint32_t>(text.size() + 1));
                    const size_t erase = next(5) == 0 ? next(12) : 0;
                    std::u16string insert(next(3) == 0 ? 1 + next(30) : next(3), pieces[next(std::size(pieces))]);
                    if (next(3) == 0)
                        insert.push_back(pieces[next(std::size(pieces))]);
                    const size_t end = std::min(text.size(), at + erase);
                    text.replace(at, end - at, insert);
                    if (step % 3 == 0)
                        edited.SetFirstRunText(text);
                    else
                        edited.EditFirstRun(at, erase, insert);
                    const int32_t height = Draw(edited, clip);
                    const std::vector<uint16_t> drawn = m_pixels;
                    HtmlDocument fresh(text + after, after[0] != 0 ? flags : flags | kHtmlPlainText, kInk);
                    ASSERT_EQ(Draw(fresh, clip), height) << step;
                    ASSERT_EQ(drawn, m_pixels) << step;
                    ASSERT_EQ(rects(edited), rects(fresh)) << step;
                    ASSERT_TRUE(SameCaretPlaces(edited, fresh, text, clip));
                }
            }
        }
    }
}

// A font for comparing layouts: the solid glyphs, W wide, z without advance, Z stepping back,
// and an ideograph comma, which no line may start with although lines break around ideographs.
std::string RunFont()
{
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        glyphs[c] = SolidUnicodeGlyph(5, 10);
    glyphs[u'W'] = SolidUnicodeGlyph(30, 10);
    glyphs[u'z'] = SolidUnicodeGlyph(1, 10, -2);
    glyphs[u'Z'] = SolidUnicodeGlyph(2, 10, -12);
    glyphs[u'\u4E00'] = SolidUnicodeGlyph(5, 10);
    glyphs[u'\u3001'] = SolidUnicodeGlyph(3, 10);
    return fixtures::MakeUnicodeFont(glyphs);
}

class HtmlRunLayoutTest : public HtmlLayoutTest {
protected:
    void SetUp() override
    {
        HtmlLayoutTest::SetUp();
        m_runFont = RunFont();
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(m_runFont.data()), m_runFont.size());
    }
    // Everything the layout shows, laid out with runs taken at once or one character at a time:
    // the drawing with a selection and with a caret and their heights, every caret place, the
    // character under a grid of points, the links' rectangles and the measures.
    std::vector<int32_t> Shown(HtmlDocument& doc, ScreenRect clip, bool atOnce)
    {
        SetHtmlRunsAtOnceForTesting(atOnce);
        const int32_t length = doc.runs.empty() ? 0 : static_cast<int32_t>(doc.runs[0].text.size());
        std::vector<int32_t> shown;
        for (int32_t selection : {length / 2, -1}) {
            shown.push_back(Draw(doc, clip, 0, length / 3, selection));
            shown.insert(shown.end(), m_pixels.begin(), m_pixels.end());
        }
        for (int32_t p = 0; p <= length; ++p) {
            int32_t x = -1, y = -1;
            doc.CaretPosition(p, &x, &y, &clip, 0);
            shown.insert(shown.end(), {x, y});
        }
        for (int32_t y = 0; y < kH; y += 5)
            for (int32_t x = -2; x < clip.right + 4; x += 3)
                shown.push_back(doc.CharIndexAt(x, y, &clip, 0));
        for (const HtmlLink& link : doc.links)
            for (const HtmlLinkRect& r : link.rects)
                shown.insert(shown.end(), {r.left, r.top, r.right, r.bottom});
        for (bool mask : {false, true}) {
            int32_t widest = -1, height = -1;
            doc.Measure(clip.right, &widest, &height, 0, 0, mask);
            shown.insert(shown.end(), {widest, height});
        }
        SetHtmlRunsAtOnceForTesting(true);
        return shown;
    }

    std::string m_runFont;
};

TEST_F(HtmlRunLayoutTest, RunsOfOneCharacterAreLaidOutAsOneByOne)
{
    const std::u16string many(90, u'a');
    const std::u16string texts[] = {
        many,
        u"aaaaa bbbbbbbbbbbbbbbbbbbbbbbb cc dddddddd eeeeeeeeeeeeeeeeeeeeeeee",
        u"<b>aaaaaaaaaa</b>aaaaaaaaaa<big>aaaaaaaa</big> aaaa<i>aaaaaaaaa</i><u>aaaaaaa</u>",
        u"aaaa\n\n\naaaaaaaaaaaaaaaaaaaaaaaa\naa" + many,
        u"aaaa        aaaa\t\t\t\t\taaaa     ",
        u"WWWWWWWW aaWWWW aWa",
        std::u16string(20, u'\u4E00') + u"aaaa" + std::u16string(12, u'\u3001') + u"\u4E00\u4E00",
        u"a\u0001\u0001\u0001\u0001\u0001aaaaazzzzzzzzzzzzaaaaaaaa ZZZZZZZZZaaaaaaaaa",
        u"<a href=\"t\">aaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbb</a> cccccccccccc<a href=\"u\">dddddddddddddddd</a>",
        u"<center>aaaaaaaaaaaaaaaaaaaa aaaa bbbbbbbbbbbbbbbbbbbbbbbb</center>"
        u"<div align=right>cccccccccc cccccccc</div>",
        u"((((((((((((((((( ......................... ))))))))))",
    };
    for (const std::u16string& text : texts) {
        for (int32_t flags :
             std::initializer_list<int32_t>{0, kHtmlNoWrap, kHtmlSingleLine, kHtmlTruncate, kHtmlShrink}) {
            for (int32_t width : {9, 40, 97}) {
                SCOPED_TRACE(testing::Message() << Narrow(text) << " flags " << flags << " width " << width);
                const int32_t plain = text[0] == u'<' ? 0 : kHtmlPlainText;
                const ScreenRect clip{0, 0, width, kH};
                SetHtmlRunsAtOnceForTesting(false);
                HtmlDocument oneByOne(text, flags | plain, kInk);
                SetHtmlRunsAtOnceForTesting(true);
                HtmlDocument atOnce(text, flags | plain, kInk);
                ASSERT_EQ(Shown(atOnce, clip, true), Shown(oneByOne, clip, false));
            }
        }
    }
}

TEST_F(HtmlRunLayoutTest, RunsTypedAnywhereAreLaidOutAsOneByOne)
{
    // Runs typed at the end, into and before the runs already there, across line ends and
    // breaks, and taken out again: the edited layouts match after every edit.
    struct Edit {
        size_t at, erase;
        std::u16string insert;
    } edits[] = {
        {0, 0, std::u16string(120, u'a')}, {60, 0, std::u16string(40, u'b')}, {0, 0, u"    "},
        {5, 0, u"\n"},                    {200, 0, u" " + std::u16string(30, u'c')},
        {30, 0, std::u16string(10, u'\u4E00')}, {100, 0, std::u16string(25, u'W')}, {2, 0, u"ZZZZ"},
        {2, 4, u""},                       {10, 80, u""}, {0, 0, std::u16string(16, u'z')},
        {50, 0, std::u16string(64, u'a')},
    };
    for (int32_t flags : std::initializer_list<int32_t>{0, kHtmlNoWrap, kHtmlTruncate, kHtmlShrink}) {
        for (int32_t width : {9, 40, 97}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " width " << width);
            const ScreenRect clip{0, 0, width, kH};
            SetHtmlRunsAtOnceForTesting(false);
            HtmlDocument oneByOne(u"", flags | kHtmlPlainText, kInk);
            SetHtmlRunsAtOnceForTesting(true);
            HtmlDocument atOnce(u"", flags | kHtmlPlainText, kInk);
            for (const Edit& e : edits) {
                SCOPED_TRACE(&e - edits);
                for (bool fast : {false, true}) {
                    HtmlDocument& doc = fast ? atOnce : oneByOne;
                    SetHtmlRunsAtOnceForTesting(fast);
                    const size_t at = std::min(e.at, doc.runs.empty() ? 0 : doc.runs[0].text.size());
                    doc.EditFirstRun(at, e.erase, e.insert);
                }
                ASSERT_EQ(Shown(atOnce, clip, true), Shown(oneByOne, clip, false));
            }
        }
    }
}

} // namespace
