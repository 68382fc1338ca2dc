/*
 * Checks the word filters and the ignore list: masking of listed words in 8-bit and 16-bit text,
 * list limits, and saving and loading. The lists live outside the fixture, so both are emptied
 * before and after each test. A test fills a list, by adding entries or loading bytes built in
 * memory, then filters a buffer in place or reads the list back.
 */
#include "core/WordFilters.h"

#include "core/DataFiles.h"

#include "fixtures/TempDir.h"
#include "fixtures/TextWriters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The span borrows the string's bytes, so a temporary argument must be consumed in the same
// statement.
std::span<const uint8_t> Span(const std::string& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

class WordFilters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearObsceneWords();
        ClearIgnoreList();
    }
    void TearDown() override
    {
        ClearObsceneWords();
        ClearIgnoreList();
        SetDataDirectory({});
    }
};

TEST_F(WordFilters, ListedWordsAreReplacedByCharacterCode)
{
    for (const char16_t* word : {u"ab", u"\u00E9t\u00E9", u"@", u"aa"})
        AddObsceneWord(word);
    // The mark comes from the text character's own code modulo 7, so case shows in the output
    // though not in the match: 97 % 7 = 6 gives '*', 65 % 7 = 2 gives '#'. In "aaa" the search
    // resumes after the two matched letters, leaving a lone 'a'.
    struct Case {
        std::u16string text, expected;
    };
    // a=97 -> '*', b=98 -> '!', A=65 -> '#', B=66 -> '$', E-acute=201 -> '&', T=84 -> '!', @=64 -> '@'.
    const Case cases[] = {
        {u"xAbx", u"x#!x"},
        {u"ab AB aB", u"*! #$ *$"},
        {u"un \u00C9T\u00C9!", u"un &!&!"},
        {u"mail @ home @@", u"mail @ home @@"}, // the replacement spells the word again
        {u"aaa", u"**a"},
        {u"clean", u"clean"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        FilterObscenityWideText(text.data());
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(WordFilters, EightBitFilterTakesAnyLength)
{
    AddObsceneWord(u"ab");
    std::string text = std::string(20000, 'x') + "AB";
    FilterObscenity(text.data());
    EXPECT_EQ(text.substr(20000), "#$");
    // Split literal: a hex escape takes every hex digit after it, and 'a' and 'b' are hex digits.
    std::string latin = "\xE9" "ab";
    FilterObscenity(latin.data());
    EXPECT_EQ(latin, "\xE9*!");
}

TEST_F(WordFilters, CombinedFilterSeesWordsAroundNonAsciiCharacters)
{
    AddObsceneWord(u"ab");
    AddObsceneWord(u"\u20AC\u20AC");
    std::u16string text = u"\u4E00ab\u20AC\u20ACx";
    FilterObscenityWide(text.data());
    EXPECT_EQ(text, u"\u4E00*!**x"); // 0x20AC % 7 = 6
}

TEST_F(WordFilters, WordListFileReadsTheSameWithEitherLineEnd)
{
    const std::vector<std::u16string> words = {u"one", u"two", u"\u00E9t\u00E9"};
    for (bool crlf : {false, true}) {
        LoadObsceneWordsFromBytes(Span(fixtures::ObsceneWordListBytes(words, crlf)));
        // Still 3 on the second pass, so a load replaces the list. The assert also keeps the loop
        // from building a string from a null pointer.
        ASSERT_EQ(GetObsceneWordCount(), 3) << crlf;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::u16string(GetObsceneWord(i)), words[i]);
    }
    EXPECT_EQ(GetObsceneWord(3), nullptr);
}

TEST_F(WordFilters, ListsKeepTheirLimits)
{
    std::vector<std::u16string> words;
    for (int i = 0; i < 81; ++i)
        words.push_back(u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    words[0] = std::u16string(40, u'x');
    LoadObsceneWordsFromBytes(Span(fixtures::ObsceneWordListBytes(words)));
    EXPECT_EQ(GetObsceneWordCount(), kMaxObsceneWords);
    EXPECT_EQ(std::u16string(GetObsceneWord(0)), std::u16string(29, u'x'));

    std::string ignore;
    // Each record is 30 name bytes and a 4-byte number. Numbers run from 1 to 21, so 20 is the
    // last one kept.
    for (int i = 0; i < 21; ++i)
        ignore += std::string(30, 'n') + fixtures::LittleInt32(i + 1); // names without a NUL
    LoadIgnoreListFromBytes(Span(ignore));
    ASSERT_EQ(GetIgnoreList().size(), static_cast<size_t>(kMaxIgnoreEntries));
    EXPECT_EQ(std::string(GetIgnoreList()[0].name), std::string(29, 'n'));
    EXPECT_TRUE(IsOnIgnoreList(20));
    EXPECT_FALSE(IsOnIgnoreList(21));
}

TEST_F(WordFilters, SavedListsLoadBackFromTheDataFolder)
{
    fixtures::TempDir dir;
    SetDataDirectory(dir.Path());
    AddObsceneWord(u"bad");
    AddObsceneWord(u"w\u00F6rd");
    AddIgnoreEntry("Spammer", 0x01020304);
    EXPECT_TRUE(SaveWordList(0));
    EXPECT_TRUE(SaveWordList(1));
    EXPECT_FALSE(SaveWordList(2));
    // Emptied in between, so the entries checked below can only come from the saved files.
    ClearObsceneWords();
    ClearIgnoreList();

    LoadWordLists();
    ASSERT_EQ(GetObsceneWordCount(), 2);
    EXPECT_EQ(std::u16string(GetObsceneWord(1)), u"w\u00F6rd");
    ASSERT_EQ(GetIgnoreList().size(), 1u);
    EXPECT_STREQ(GetIgnoreList()[0].name, "Spammer");
    EXPECT_TRUE(IsOnIgnoreList(0x01020304));
    EXPECT_EQ(std::filesystem::file_size(dir / "ignore.lst"), 34u);
    EXPECT_EQ(std::filesystem::file_size(dir / "qvbscene.lst"), 18u);
}

} // namespace
