/*
 * Checks how WString and StringBuilder size and keep their buffers, and what their text operations
 * return. Capacities include the terminator: WString grows to exactly what it needs, while
 * StringBuilder adds 64 to the text length. A WString may hold null or an empty buffer; GetText
 * tells the two apart, while IsEmpty and GetLength do not. Several tests compare buffer pointers,
 * because reuse of a buffer does not show in the text.
 */
#include "core/WString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(const WString& s) { return std::u16string(s.View()); }

TEST(WString, DefaultHoldsEmptyTextWhileCopyOfNullStaysNull)
{
    WString empty;
    ASSERT_NE(empty.GetText(), nullptr);
    EXPECT_EQ(empty.GetText()[0], 0);
    EXPECT_EQ(empty.GetCapacity(), 1);

    WString null(static_cast<const char16_t*>(nullptr));
    WString copy(null);
    EXPECT_EQ(copy.GetText(), nullptr);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetLength(), 0);
}

TEST(WString, AssigningNullKeepsTheBufferAndEmptiesIt)
{
    WString s(u"hello");
    const char16_t* buffer = s.GetText();
    s.AssignWide(nullptr);
    EXPECT_EQ(s.GetText(), buffer);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(), 0);
}

// A sign-extended 0xE9 would become 0xFFE9 and no longer equal the expected unit.
TEST(WString, HighBytesWidenAsLatin1InConstructorAndAssignment)
{
    WString built("\xE9t\xE9");
    WString assigned;
    assigned.AssignAscii("\xE9t\xE9");
    EXPECT_EQ(Text(built), u"\u00E9t\u00E9");
    EXPECT_EQ(Text(assigned), u"\u00E9t\u00E9");
}

TEST(WString, GrowsToExactlyTheNeededLengthPlusOne)
{
    WString s;
    s.AssignWide(u"abc");
    EXPECT_EQ(s.GetCapacity(), 4);
    s.AssignWide(u"ab"); // fits: no growth
    EXPECT_EQ(s.GetCapacity(), 4);
    // Five units and the terminator make 6; the single character after that adds exactly one more.
    s.AppendWide(u"cde");
    EXPECT_EQ(s.GetCapacity(), 6);
    s.AppendChar(u'f');
    EXPECT_EQ(s.GetCapacity(), 7);
    EXPECT_EQ(Text(s), u"abcdef");
    s.AppendInt(-42).AppendString(WString(u"!"));
    EXPECT_EQ(Text(s), u"abcdef-42!");
    EXPECT_EQ(s.GetLength(), 10);
}

TEST(WString, AssigningOrAppendingItsOwnTextAfterAn8BitConstructionIsSafe)
{
    // The 8-bit constructor records no capacity, so the next assignment reallocates: the old
    // buffer must outlive the copy out of it.
    WString s("abcdef");
    s.AssignWide(s.GetText() + 2);
    EXPECT_EQ(Text(s), u"cdef");
    WString t("xy");
    // The source is the string's own text, so its length must be settled before the first appended
    // unit overwrites the terminator.
    t.Append(t.GetText());
    EXPECT_EQ(Text(t), u"xyxy");
}

TEST(WString, CharAtOutsideTheTextGivesTheSharedZero)
{
    WString s(u"ab");
    EXPECT_EQ(*s.CharAt(1), u'b');
    EXPECT_EQ(*s.CharAt(-1), 0);
    // Index 2 is where the terminator stands, yet it counts as outside: the pointer equals the one
    // for -1.
    EXPECT_EQ(*s.CharAt(2), 0);
    EXPECT_EQ(s.CharAt(-1), s.CharAt(2));
}

TEST(WString, PrependConcatAndTextAfter)
{
    WString s(u"world");
    s.Prepend(WString(u"hello "));
    EXPECT_EQ(Text(s), u"hello world");

    // Concat leaves its string alone and returns a reference to one shared result. The second
    // call, made on another string, overwrites what the first returned, so a caller must copy the
    // text before the next Concat.
    const WString& first = s.Concat(u"!");
    const WString& second = WString(u"x").Concat(u"y");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Text(first), u"xy");

    WString after;
    s.GetTextAfter(after, u' ');
    EXPECT_EQ(Text(after), u"world");
    // When the character is missing, the output is emptied; the earlier "world" does not remain.
    s.GetTextAfter(after, u'#');
    EXPECT_EQ(Text(after), u"");
}

TEST(WString, ComparisonsAndPrefixes)
{
    EXPECT_TRUE(WString(u"Hello").EqualsNoCase(WString(u"hELLO")));
    EXPECT_TRUE(WString(u"\u00C9").DiffersNoCase(WString(u"\u00E9")));
    EXPECT_TRUE(WString(static_cast<const char16_t*>(nullptr)).EqualsNoCase(WString(u"")));

    WString s(u"cat");
    // The two methods ask opposite questions: whether this string begins the argument, or the
    // argument begins this string.
    EXPECT_TRUE(s.IsPrefixOfAscii("catalog"));
    EXPECT_FALSE(s.IsPrefixOfAscii("ca"));
    EXPECT_TRUE(s.StartsWithAscii("ca"));
    EXPECT_FALSE(s.StartsWithAscii("cats"));
    EXPECT_TRUE(WString(u"\u00E9t\u00E9").StartsWithAscii("\xE9t"));
    // Null text starts with nothing, not even the empty prefix, although it compares equal to
    // empty text above.
    EXPECT_FALSE(WString(static_cast<const char16_t*>(nullptr)).StartsWithAscii(""));
}

TEST(WString, CaseChangesTouchAsciiLettersOnly)
{
    WString s(u"the quick-brown\nfox \u00E9t\u00E9");
    // A space, a hyphen and a newline each start a new word. The accented letter does not, so the
    // 't' after it stays small.
    s.CapitalizeWords();
    EXPECT_EQ(Text(s), u"The Quick-Brown\nFox \u00E9t\u00E9");
    s.ToUpper();
    EXPECT_EQ(Text(s), u"THE QUICK-BROWN\nFOX \u00E9T\u00E9");
    s.ToLower();
    EXPECT_EQ(Text(s), u"the quick-brown\nfox \u00E9t\u00E9");
}

TEST(WString, ParseRangeReadsBracketedPairs)
{
    struct Case {
        const char16_t* text;
        int32_t first, second;
    };
    const Case cases[] = {{u"[12-34]", 12, 34}, {u"level [5-9] only", 5, 9}, {u"12-34", 0, 0}, {u"[7-", 7, 0}};
    for (const Case& c : cases) {
        // Starting from -1 shows that both outputs are written even when no bracket is found; a
        // missing second number gives 0.
        int32_t a = -1, b = -1;
        WString(c.text).ParseRange(a, b);
        // The failure message reads three units whatever the text's length, so each case text has
        // at least three.
        EXPECT_EQ(a, c.first) << std::string(c.text, c.text + 3);
        EXPECT_EQ(b, c.second);
    }
}

TEST(WString, RemoveTrailingCharOnlyWhenItMatches)
{
    WString s(u"ab");
    // The result is the number of characters removed, 0 or 1.
    EXPECT_EQ(s.RemoveTrailingChar(u'a'), 0);
    EXPECT_EQ(s.RemoveTrailingChar(u'b'), 1);
    EXPECT_EQ(Text(s), u"a");
    WString empty;
    // The terminator of an empty string does not count as a trailing character, even when 0 is
    // asked for.
    EXPECT_EQ(empty.RemoveTrailingChar(0), 0);
}

TEST(StringBuilder, GrowsBy64BytesAndAppendsInPlaceWhileItFits)
{
    StringBuilder b;
    EXPECT_EQ(b.GetText(), nullptr);
    b.Append("ab");
    // Two characters plus 64. The next two appends need only six characters, so the buffer stays
    // where it is.
    EXPECT_EQ(b.GetCapacity(), 66);
    const char* buffer = b.GetText();
    b.AppendText("cd").AppendInt(-7);
    EXPECT_EQ(b.GetText(), buffer);
    EXPECT_EQ(b.View(), "abcd-7");

    b.AssignText(std::string(100, 'x').c_str());
    // 100 characters exceed the old capacity of 66, so the buffer grows to 100 + 64.
    EXPECT_EQ(b.GetCapacity(), 164);
    EXPECT_EQ(b.GetLength(), 100);
    // Assigning null empties the text but leaves a buffer, unlike a new builder, whose text is
    // null.
    b.AssignText(nullptr);
    EXPECT_EQ(b.View(), "");
    ASSERT_NE(b.GetText(), nullptr);

    StringBuilder copy(StringBuilder("path"));
    EXPECT_EQ(copy.View(), "path");
    EXPECT_EQ(copy.GetCapacity(), 68);
}

} // namespace
