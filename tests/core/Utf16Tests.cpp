/*
 * Checks the UTF-16 helpers against results written out by hand: comparison, number conversion,
 * widening and narrowing, bounded copies, UTF-8 in both directions, folding, searching and line
 * breaking. Most tests run a table of cases through one function, so a new edge case is a new row.
 * The searches are also compared with a simple reference search over generated text. The tests
 * need no fixture or order; the last one alone installs a platform backend and changes the space
 * width, which both outlive it.
 */
#include "core/Utf16.h"

#include "core/Memory.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Utf16, ComparisonFoldsAsciiLettersOnly)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int32_t exact, noCase;
    };
    // Null compares equal to empty text, and units compare as unsigned values, so 0xFFFF comes
    // after 'a'. The last row changes sign with folding: 'Z' (0x5A) is below 'a' (0x61), but 'z'
    // is above it.
    const Case cases[] = {
        {u"ABC", u"abc", -1, 0},       {u"\u00C9", u"\u00E9", -1, -1}, {u"abc", u"abd", -1, -1},
        {u"abc", u"ab", 1, 1},         {u"", u"", 0, 0},               {nullptr, u"", 0, 0},
        {u"\uFFFF", u"a", 1, 1},       {u"Zeta", u"alpha", -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideCompare(c.a, c.b), c.exact);
        EXPECT_EQ(WideCompareNoCase(c.a, c.b), c.noCase);
    }
    EXPECT_EQ(WideCompareNoCaseN(u"HELLO world", u"hello there", 5), 0);
    // Six units match, the space included; the seventh decides, 'w' against 't'.
    EXPECT_EQ(WideCompareNoCaseN(u"HELLO world", u"hello there", 7), 1);
    // A limit beyond both texts is harmless: the comparison ends at the terminators.
    EXPECT_EQ(WideCompareNoCaseN(u"ab", u"AB", 10), 0);
}

TEST(Utf16, IntegerConversions)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // Parsing stops at the first unit that is neither digit nor sign, so "x5" gives 0. A minus
    // after a digit does not stop it but negates the whole number: "1-2" reads as -12.
    const Case cases[] = {{u"-12", -12}, {u"+7x", 7}, {u"1-2", -12}, {u"", 0}, {nullptr, 0}, {u"x5", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WideToInt(c.text), c.value);
    EXPECT_EQ(WideHexToInt(u"-1aF"), -0x1AF);

    char16_t out[16];
    WideFromInt(-305, out, 10);
    EXPECT_EQ(std::u16string(out), u"-305");
    // The magnitude 2147483648 does not fit in int32_t, so negating the value as a signed number
    // would overflow.
    WideFromInt(INT_MIN, out, 10);
    EXPECT_EQ(std::u16string(out), u"-2147483648");
    WideFromInt(255, out, 16);
    EXPECT_EQ(std::u16string(out), u"ff");
    WideFromInt(0, out, 10);
    EXPECT_EQ(std::u16string(out), u"0");
}

TEST(Utf16, WideningIsUnsignedAndNarrowingKeepsLowBytes)
{
    char16_t wide[8];
    WideFromAsciiCopy(wide, "\xE9\x80z");
    EXPECT_EQ(std::u16string(wide), u"\u00E9\u0080z");
    // The text holds three units, so the appended one replaces the terminator at index 3.
    WideConcatAscii(wide, "\xFF");
    EXPECT_EQ(wide[3], 0xFF);
    EXPECT_EQ(WidenByte(0xE9), 0xE9);

    char narrow[8];
    WideToAscii(narrow, u"a\u20ACb");
    // Narrowing keeps 0xAC of 0x20AC. The literal is split because "\xACb" would be read as one
    // longer hex escape.
    EXPECT_EQ(std::string(narrow), "a\xAC" "b");
    // Here units above the ASCII range are dropped, not cut to their low byte: both 0x20AC and
    // 0xE9 vanish.
    WideToAsciiOnly(narrow, u"a\u20AC\u00E9b");
    EXPECT_EQ(std::string(narrow), "ab");

    // High bytes widen unsigned (never to 0xFFxx), and come back as they were.
    EXPECT_EQ(WidenBytes("a\xE9\xFF"), u"a\u00E9\u00FF");
    EXPECT_EQ(NarrowToBytes(u"a\u00E9\u20AC"), "a\xE9\xAC");
}

TEST(Utf16, BoundedCopiesStayWithinTheirLimits)
{
    char16_t buffer[8];
    // The filler makes a write beyond the expected terminator visible.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The limit counts text units only: three are copied and the terminator goes to index 3, so
    // the destination needs room for one more than the limit.
    WideCopyN(buffer, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(buffer[4], u'#');

    // Unlike the copy above, this limit is the size of the whole result, so only "de" of the
    // second text fits after "abc".
    WideConcatN(buffer, u"defghijk", 6); // 5 units and the terminator
    EXPECT_EQ(std::u16string(buffer), u"abcde");
    WideFromAsciiN(buffer, "xyz", 2);
    EXPECT_EQ(std::u16string(buffer), u"xy");

    char16_t* copy = WideDuplicate(u"dup");
    EXPECT_EQ(std::u16string(copy), u"dup");
    // The duplicate belongs to the caller, who releases it with MemFree.
    MemFree(copy);
}

TEST(Utf16, Utf8DecodingOfValidAndInvalidInput)
{
    struct Case {
        const char* bytes;
        std::u16string units;
    };
    // Incomplete sequences at the end produce no unit. The four-byte row matches a three-byte
    // reading kept to 16 bits: F0 9F 98 gives 0x1F << 6 | 0x18 = 0x07D8, and the remaining 0x80 is
    // cut short by the terminator.
    const Case cases[] = {
        {"a\xC3\xA9", u"a\u00E9"},
        {"\xE2\x82\xAC!", u"\u20AC!"},
        {"\xED\xA0\x80", std::u16string(1, char16_t(0xD800))}, // a lone surrogate passes through
        {"ab\xC3", u"ab"},                                     // cut short by the terminator
        {"\xE2\x82", u""},
        {"\x80\x80", std::u16string(1, char16_t(0xF000))},     // a stray continuation byte as lead
        {"\xF0\x9F\x98\x80", std::u16string(1, char16_t(0x07D8))}, // four-byte form: no surrogates
    };
    for (const Case& c : cases) {
        char16_t out[16];
        std::fill(std::begin(out), std::end(out), u'#');
        Utf8ToWide(out, c.bytes, 16);
        EXPECT_EQ(std::u16string(out), c.units) << c.bytes;
    }
}

TEST(Utf16, Utf8DecodingStopsAtTheDestinationSize)
{
    char16_t out[4];
    // The size includes the terminator, leaving room for three units. The returned pointer is one
    // past the terminator, hence out + 4; with size 0 it is the start of the destination.
    char16_t* end = Utf8ToWide(out, "abcdef", 4);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(end, out + 4);
    EXPECT_EQ(Utf8ToWide(out, "x", 0), out);
}

TEST(Utf16, Utf8EncodingCountsAndFits)
{
    const char16_t text[] = {u'a', 0xE9, 0x20AC, 0};
    // With no destination the call only counts: 1 + 2 + 3 bytes for the three units and 1 for the
    // terminator.
    EXPECT_EQ(WideToUtf8(nullptr, text, 0), 7u);

    char out[16];
    EXPECT_EQ(WideToUtf8(out, text, sizeof out), 7u);
    EXPECT_EQ(std::string(out), "a\xC3\xA9\xE2\x82\xAC");

    char small[4] = {'#', '#', '#', '#'};
    // Four bytes would just hold "abc" and its terminator, yet the text ends after "ab"; the
    // result 3 is those two bytes plus the terminator.
    EXPECT_EQ(WideToUtf8(small, u"abc", 4), 3u);
    EXPECT_EQ(std::string(small), "ab");

    const char16_t lone[] = {0xDC00, 0};
    // A lone surrogate is encoded like any other three-byte unit, plus the terminator. A null
    // source gives 0, without even a terminator counted.
    EXPECT_EQ(WideToUtf8(out, lone, sizeof out), 4u);
    EXPECT_EQ(std::string(out), "\xED\xB0\x80");
    EXPECT_EQ(WideToUtf8(out, nullptr, sizeof out), 0u);
}

TEST(Utf16, FoldTable)
{
    // The fold has no single offset: 0xC0 moves by 0x20, 0x179 by 1, and 0x80 goes to 0xE7. 0xDE
    // and 0x3042 stay as they are.
    const std::pair<char16_t, char16_t> cases[] = {
        {0x130, 0x131}, {0x80, 0xE7}, {u'A', u'a'}, {u'a', u'a'}, {0xC0, 0xE0}, {0xDE, 0xDE},
        {0x179, 0x17A}, {0x17A, 0x17A}, {0x17D, 0x17E}, {0x9A, 0xFC}, {0x3042, 0x3042}};
    for (const auto& [unit, folded] : cases)
        EXPECT_EQ(FoldWideChar(unit), folded) << std::hex << int(unit);
}

TEST(Utf16, SearchFindsFoldedOccurrences)
{
    EXPECT_EQ(WideFindNoCase(u"MOON", u"the moonlight"), 4);
    EXPECT_EQ(WideFindNoCase(u"moonlights", u"moonlight"), -1);
    EXPECT_EQ(WideFindNoCase(u"", u"abc"), 0);
    // The search folds accented letters too, so these match here although WideCompareNoCase tells
    // them apart.
    EXPECT_EQ(WideFindNoCase(u"\u00C9T\u00C9", u"un \u00E9t\u00E9"), 3);
    EXPECT_EQ(FindNoCase("LORD", "warlord"), 3);
    EXPECT_EQ(FindNoCase("abc", "ab"), -1);
    EXPECT_EQ(FindNoCase("", "ab"), 0);
}

// Checks both Boyer-Moore searches against a plain scan over texts from a small alphabet,
// where repeated suffixes exercise the good-suffix shifts; some patterns exceed 100 units.
TEST(Utf16, SearchAgreesWithAPlainScan)
{
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    const char alphabet[] = "aAbB";
    auto make = [&](size_t length) {
        std::string s;
        for (size_t i = 0; i < length; ++i)
            s += alphabet[random() % 4];
        return s;
    };
    auto plain = [](const std::string& pattern, const std::string& text) -> int32_t {
        auto lower = [](std::string s) {
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        size_t at = lower(text).find(lower(pattern));
        return at == std::string::npos ? -1 : static_cast<int32_t>(at);
    };
    for (int round = 0; round < 3000; ++round) {
        // Every fiftieth round allows patterns of up to 130 units, the others up to 6. Patterns
        // have at least one unit, while the text may be empty.
        std::string pattern = make(1 + random() % (round % 50 == 0 ? 130 : 6));
        std::string text = make(random() % 200);
        std::u16string widePattern(pattern.begin(), pattern.end()), wideText(text.begin(), text.end());
        int32_t expected = plain(pattern, text);
        ASSERT_EQ(FindNoCase(pattern.c_str(), text.c_str()), expected) << pattern << " in " << text;
        ASSERT_EQ(WideFindNoCase(widePattern.c_str(), wideText.c_str()), expected) << pattern << " in " << text;
    }
}

TEST(Utf16, LineBreakRule)
{
    struct Case {
        char16_t first, second;
        bool canBreak;
    };
    // The first unit stands before the possible break, the second after it. 0x3002, 0xFF09 and
    // 0x309D may not begin a line here, and 0x3008 and 0x300C may not end one, whereas 0x30FC may
    // begin one.
    const Case cases[] = {
        {0x4E00, 0x4E8C, true},  {0x4E00, 0x3002, false}, {u'a', u'b', false},   {u' ', u'b', true},
        {0x3008, 0x4E00, false}, {0x4E00, 0, true},       {u'a', 0x4E00, true},   {0xAC00, 0xFF09, false},
        {0x300C, u'a', false},   {0x4E00, 0x309D, false}, {0xF900, 0x30FC, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanBreakLineBetween(c.first, c.second), c.canBreak) << std::hex << int(c.first) << " " << int(c.second);
}

TEST(Utf16, UnreasonableSpaceWidthIsShownAndStillStored)
{
    // The headless backend records message boxes for the checks below, and must be in place before
    // the first width is set. The cast on the next line relies on it.
    platform::SetBackend(platform::CreateHeadlessBackend());
    auto& backend = static_cast<platform::HeadlessBackend&>(platform::GetBackend());
    SetSpaceWidth(12);
    EXPECT_TRUE(backend.MessageBoxes().empty());
    SetSpaceWidth(25);
    ASSERT_EQ(backend.MessageBoxes().size(), 1u);
    EXPECT_EQ(backend.MessageBoxes()[0].text, "Unreasonable width of space character.");
    EXPECT_EQ(GetSpaceWidth(), 25);
    // The width is shared state, so the unreasonable 25 must not remain for later tests.
    SetSpaceWidth(8);
}

} // namespace
