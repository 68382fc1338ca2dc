// The markup parser: runs (text, style, colour, link, indent), links, title and body settings,
// hostile texts; the mail header routines.
#include "html/Html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Builds HtmlDocument objects from small markup texts and compares their runs, links, title and
// body settings with expected values, then does the same for the mail date parser and the
// delimiter extractor. Runs copies a document's runs into RunSpec values, whose defaulted equality
// lets a whole vector be compared at once, while PrintTo and Narrow make a mismatch readable. The
// date cases depend on the process-wide TZ variable, which their fixture sets before each test and
// puts back afterwards.
struct RunSpec {
    // The tables fill these fields by position, so their order matters. {u"\nq\n", 0, 0x1E0, -1,
    // 20} is a run with no style, colour 0x1E0, no link and indent 20.
    std::u16string text;
    int32_t style = 0;
    // A run without a colour of its own holds -1, as does the link field of a run outside any
    // listed link.
    int32_t colour = -1;
    int32_t link = -1;
    int32_t indent = 0;
    bool operator==(const RunSpec&) const = default;
};

// Lossy, so for messages only: a newline becomes '|' and each code unit from 0x80 up becomes '?',
// which keeps one output character per unit.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c == u'\n' ? '|' : (c < 0x80 ? static_cast<char>(c) : '?'));
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunSpec.
// std::hex is sticky: without the std::dec after the style, a colour of -1 would print as
// ffffffff.
void PrintTo(const RunSpec& r, std::ostream* os)
{
    *os << "{\"" << Narrow(r.text) << "\", 0x" << std::hex << r.style << std::dec << ", " << r.colour << ", "
        << r.link << ", " << r.indent << "}";
}

std::vector<RunSpec> Runs(const HtmlDocument& doc)
{
    std::vector<RunSpec> out;
    for (const HtmlRun& r : doc.runs)
        out.push_back({r.text, r.style, r.colour, r.link, r.indent});
    return out;
}

TEST(HtmlDocumentTest, TextToRuns)
{
    // A tag closes the run before it even when that run is empty, hence the leading {u""} in cases
    // that start with markup. Bold and italic combine, 0x10 | 0x8 = 0x18, but headings, strong/em
    // and small/big replace one another, and closing the inner tag brings the outer style back.
    struct Case {
        const char* name;
        std::u16string text;
        int32_t flags;
        std::vector<RunSpec> runs;
    } cases[] = {
        {"NestedBoldItalic", u"<B>bold<I>both</I>after</B>rest", 0,
         {{u""}, {u"bold", 0x10}, {u"both", 0x18}, {u"after", 0x10}, {u"rest"}}},
        {"LineBreak", u"one<BR>two", 0, {{u"one"}, {u"\ntwo"}}},
        {"Centre", u"<CENTER>mid</CENTER>after", 0, {{u""}, {u"\nmid\n", 0x8000}, {u"after"}}},
        {"UnclosedBold", u"<b>bold forever", 0, {{u""}, {u"bold forever", 0x10}, {u""}}},
        {"EscapedTag", u"\\<B>x", 0, {{u"\\<B>x"}}},
        {"PlainTextKeepsTags", u"<B>x</B>", kHtmlPlainText, {{u"<B>x</B>"}}},
        {"TrailingBackslash", u"abc\\", 0, {{u"abc\\"}}},
        {"Quote", u"<BQ>q</BQ>", 0, {{u""}, {u"\nq\n", 0, 0x1E0, -1, 20}, {u""}}},
        {"RightDiv", u"<DIV ALIGN=\"RIGHT\">r</DIV>", 0, {{u""}, {u"\nr\n", 0x4000}, {u""}}},
        {"ParagraphCentre", u"<P ALIGN=CENTER>c</P>", 0, {{u""}, {u"\nc\n", 0x8000}, {u""}}},
        {"HeadingsDoNotCombine", u"<H2>a<H1>b</H1></H2>", 0,
         {{u""}, {u"a", 0x200}, {u"b", 0x100}, {u"", 0x200}, {u""}}},
        {"StrongThenEm", u"<STRONG>s<EM>e</EM></STRONG>", 0, {{u""}, {u"s", 0x80}, {u"e", 0x40}, {u"", 0x80}, {u""}}},
        {"BaseFontIgnoresOtherClosings", u"<BASEFONT SIZE=7 COLOR=#00FF00>big</B>still", 0,
         {{u""}, {u"big", 0x4, 0x3E0}, {u"still", 0x4, 0x3E0}, {u""}}},
        {"TextAfterTopLevelBaseFontStays", u"<BASEFONT SIZE=2>s</BASEFONT>n", 0, {{u""}, {u"s", 0x2}, {u"n"}}},
        {"SmallThenBig", u"<SMALL>s<BIG>b</BIG></SMALL>", 0, {{u""}, {u"s", 0x2}, {u"b", 0x4}, {u"", 0x2}, {u""}}},
        {"AllBoldWinsOverItalic", u"x", kHtmlAllBold | kHtmlAllItalic, {{u"x", 0x10}}},
        {"AllItalic", u"x", kHtmlAllItalic, {{u"x", 0x8}}},
        {"LinkRuns", u"<A HREF=\"#top\">go</A>.", 0, {{u""}, {u"go", 0x10000, -1, 0}, {u"."}}},
        {"NamedAnchorIsNoLinkStyle", u"<A NAME=\"top\">here</A>", 0, {{u""}, {u"here", 0, -1, 0}, {u""}}},
        {"NoLinksSkipsA", u"<A HREF=\"x\">t</A>", kHtmlNoLinks, {{u""}, {u"t"}, {u""}}},
        {"UnknownTagsSkipped", u"a<FONT>b</FONT>c", 0, {{u"a"}, {u"b"}, {u"c"}}},
    };
    for (const Case& c : cases) {
        // The third argument, 0x7FFF, appears in no expected run: text without its own colour
        // stays at -1.
        HtmlDocument doc(c.text, c.flags, 0x7FFF);
        EXPECT_EQ(Runs(doc), c.runs) << c.name;
    }
}

TEST(HtmlDocumentTest, LinksTitleAndBody)
{
    // After C++ unescaping the HREF holds a backslash and a quote. The backslash keeps that quote
    // from ending the value and is itself dropped from the target.
    HtmlDocument doc(u"<HTML><HEAD><TITLE>My Page</TITLE></HEAD>"
                     u"<BODY TEXT=\"#FF0000\" BGCOLOR=blue LINK=5 VLINK=#00FF00 LEFTMARGIN=7 TOPMARGIN=\"3\">"
                     u"<A INT HREF=\"http://a.example/x\\\"y\" NAME='n'>one</A><a name=\"top\">t</a></BODY>tail",
                     0, 0x7FFF);
    EXPECT_EQ(doc.title, u"My Page");
    // Colours are packed five bits per channel with red on top: #FF0000 gives 31 << 10 = 0x7C00,
    // and #00FF00 below gives 31 << 5 = 0x03E0.
    EXPECT_EQ(doc.textColour, 0x7C00);
    EXPECT_NE(doc.backgroundColour, 0);
    // A bare number is taken as the packed colour itself, with no conversion.
    EXPECT_EQ(doc.linkColour, 5);
    EXPECT_EQ(doc.visitedLinkColour, 0x03E0);
    EXPECT_EQ(doc.leftMargin, 7);
    EXPECT_EQ(doc.topMargin, 3);
    ASSERT_EQ(doc.links.size(), 2u);
    EXPECT_EQ(doc.links[0].target, u"http://a.example/x\"y");
    EXPECT_TRUE(doc.links[0].internal);
    EXPECT_EQ(doc.links[1].name, u"top");
    EXPECT_TRUE(doc.links[1].target.empty());
    // Only the body becomes runs.
    std::u16string all;
    for (const HtmlRun& r : doc.runs)
        all += r.text;
    // "one" and "t" come from the two anchors; the title before the body and "tail" after it add
    // nothing.
    EXPECT_EQ(all, u"onet");

    // Without a BODY the title's words stay visible; the plain flag keeps the default title.
    HtmlDocument noBody(u"<TITLE>T</TITLE>x", 0, 1);
    EXPECT_EQ(noBody.title, u"T");
    // "T" and "x", one character each.
    EXPECT_EQ(noBody.TextLength(), 2);
    EXPECT_EQ(HtmlDocument(u"<TITLE>T</TITLE>", kHtmlPlainText, 1).title, u"VELMORA ONLINE");
}

TEST(HtmlDocumentTest, HostileTextsStayBounded)
{
    std::u16string deep;
    for (int i = 0; i < 10000; ++i)
        deep += u"<B>";
    deep += u"x";
    HtmlDocument nested(deep, 0, 1);
    EXPECT_LE(nested.runs.size(), static_cast<size_t>(kHtmlMaxRuns));
    // Repeating a tag sets the same style bit again, so the depth of nesting does not show in the
    // style.
    EXPECT_EQ(nested.runs.back().style, 0x10);

    std::u16string many;
    for (int i = 0; i < 2001; ++i)
        many += u"a<BR>";
    EXPECT_EQ(HtmlDocument(many, 0, 1).runs.size(), static_cast<size_t>(kHtmlMaxRuns));

    std::u16string links;
    for (int i = 0; i < 501; ++i)
        links += u"<A HREF=\"u\">x</A>";
    HtmlDocument linked(links, 0, 1);
    EXPECT_EQ(linked.links.size(), static_cast<size_t>(kHtmlMaxLinks));
    // Searched from the back because closing the last A leaves an empty run after its "x".
    auto lastX = std::find_if(linked.runs.rbegin(), linked.runs.rend(), [](const HtmlRun& r) { return r.text == u"x"; });
    ASSERT_NE(lastX, linked.runs.rend());
    EXPECT_EQ(lastX->link, -1); // the 501st A is an ordinary tag
    EXPECT_TRUE(std::any_of(linked.runs.begin(), linked.runs.end(),
                            [](const HtmlRun& r) { return r.link == kHtmlMaxLinks - 1; }));

    std::u16string longValue(300, u'v');
    HtmlDocument titled(u"<TITLE>" + longValue + u"</TITLE><BODY><A HREF=\"" + longValue + u"\">x</A>", 0, 1);
    // Title and link target share one length limit; the 300 characters must stay above it for
    // these checks to mean anything.
    EXPECT_EQ(titled.title.size(), kHtmlMaxAttribute);
    ASSERT_EQ(titled.links.size(), 1u);
    EXPECT_EQ(titled.links[0].target.size(), kHtmlMaxAttribute);

    for (std::u16string text : {u"<A HREF=\"abc", u"<", u"<BASEFONT SIZE=", u"<BODY TEXT=", u"\\", u"<TITLE>x",
                                u"<DIV ALIGN=", u"</"})
        HtmlDocument(text, 0, 1); // must simply not read past the end (sanitizers watch)
}

TEST(HtmlDocumentTest, AddRunRefusesBackwardRangesAndTheLimit)
{
    HtmlDocument doc(u"", 0, 1);
    const char16_t text[] = u"abc";
    EXPECT_FALSE(doc.AddRun(text + 2, text + 1, 0, -1, -1, 0));
    // Counts by size, since the constructor may already have added runs. The ASSERT also ends the
    // loop if a run is refused early, when the size would stop growing.
    while (doc.runs.size() < static_cast<size_t>(kHtmlMaxRuns))
        ASSERT_TRUE(doc.AddRun(text, text + 3, 0, -1, -1, 0));
    // The same arguments succeeded in the loop, so only the limit can cause this refusal.
    EXPECT_FALSE(doc.AddRun(text, text + 3, 0, -1, -1, 0));
}

class MailDateTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        m_saved = tz != nullptr ? tz : "";
        m_had = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library read TZ again; changing the variable alone need not affect its time
        // conversions.
        tzset();
    }
    void TearDown() override
    {
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string m_saved;
    // Tells an unset TZ from an empty one, which the C library can treat differently, so TearDown
    // restores the right state.
    bool m_had = false;
};

TEST_F(MailDateTest, ZonesMonthsAndRefusals)
{
    // Results are 0 for a date, -1 for blank text and -2 for a malformed one. Months count from 0,
    // and times are expected in UTC: 10:20 at +0130 is 08:50, and 10:20 EST, five hours behind, is
    // 15:20. The shift can carry through the date: 23:00 on Dec 31 at -0100 becomes 00:00 on Jan
    // 1.
    struct Case {
        const char* text;
        int32_t result;
        int32_t month = 0, day = 0, hour = 0, minute = 0;
    } cases[] = {
        {"Tue Mar 5 10:20:30 2024", 0, 2, 5, 10, 20},
        {"Tue Mar 5 10:20:30 2024 +0130", 0, 2, 5, 8, 50},
        {"Tue Mar 5 10:20:30 2024 -0200", 0, 2, 5, 12, 20},
        {"Tue Mar 5 10:20:30 2024 EST", 0, 2, 5, 15, 20},
        {"Tue Mar 5 10:20:30 2024 PDT", 0, 2, 5, 17, 20},
        {"Tue Mar 5 10:20:30 2024 GMT", 0, 2, 5, 10, 20},
        {"Tue Mar 5 10:20:30 2024 Z", 0, 2, 5, 10, 20},
        {"  Sat jan 1 00:00:00 2000 UT", 0, 0, 1, 0, 0},
        {"Sat Jun 1 00:00:00 2000", 0, 5, 1, 0, 0},
        {"Sat Jul 1 00:00:00 2000", 0, 6, 1, 0, 0},
        {"Sat Apr 1 00:00:00 2000", 0, 3, 1, 0, 0},
        {"Sat Aug 1 00:00:00 2000", 0, 7, 1, 0, 0},
        {"Sat Dec 31 23:00:00 2000 -0100", 0, 0, 1, 0, 0},
        {"", -1},
        {"   ", -1},
        {"Tue 5 Mar 10:20:30 2024", -2},
        {"Tue Xyz 5 10:20:30 2024", -2},
        {"Tue Mar 5 10:20", -2},
        {"Tue Mar 5 10:20:30 2024 J", -2},
        {"Tue Mar 5 10:20:30 2024 XST", -2},
        {"Tue Mar 5 10:20:30 2024 +01x0", -2},
        {"Tue Mar 5 10:20:30 2024 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", -2},
    };
    for (const Case& c : cases) {
        std::tm record{};
        EXPECT_EQ(ParseMailDate(&record, c.text), c.result) << c.text;
        // The record's fields are compared only after a success.
        if (c.result != 0)
            continue;
        EXPECT_EQ((std::vector<int>{record.tm_mon, record.tm_mday, record.tm_hour, record.tm_min}),
                  (std::vector<int>{c.month, c.day, c.hour, c.minute}))
            << c.text;
    }
}

TEST(ExtractDelimitedTest, PartnersLineBreaksAndCapacity)
{
    // A line break stops the scan, giving nothing before the opening character and a cut result
    // after it. A missing partner yields the rest of the text. Capacity includes the terminator,
    // so 4 leaves room for "abc".
    struct Case {
        std::u16string text;
        char16_t opening;
        size_t capacity;
        std::u16string out;
    } cases[] = {
        {u"Ann <ann@x> wrote", u'<', 64, u"ann@x"},
        {u"a (b) c", u'(', 64, u"b"},
        {u"a {b} [c]", u'[', 64, u"c"},
        {u"a \"quoted\" b", u'"', 64, u"quoted"},
        {u"line\n<not here>", u'<', 64, u""},
        {u"<open to the end", u'<', 64, u"open to the end"},
        {u"<cut\rrest>", u'<', 64, u"cut"},
        {u"<abcdef>", u'<', 4, u"abc"},
    };
    for (const Case& c : cases) {
        // Filled with '#' so that the empty result of the line-break case proves a terminator was
        // written. The four spare units keep a small overrun inside the vector, where it would
        // show as a longer string.
        std::vector<char16_t> out(c.capacity + 4, u'#');
        ExtractDelimited(out.data(), c.text.c_str(), c.opening, c.capacity);
        EXPECT_EQ(std::u16string(out.data()), c.out) << Narrow(c.text);
    }
}

} // namespace
