/*
 * Tests how the game's language is chosen and how its texts are found and filled in. Data files
 * are written to a temporary directory, InitLanguage picks a language and loads from there, and
 * the lookups then go through state shared by the whole process, which is why the fixture resets
 * it around each test. Message numbers lead to texts whose tokens are replaced by arguments, while
 * string tables answer by position, key or time. The remaining cases feed the loaders cut or lying
 * bytes directly, without the language setup.
 */
#include "core/DataFiles.h"
#include "core/Language.h"
#include "core/LocalizedText.h"
#include "core/StringTable.h"
#include "core/WString.h"

#include "fixtures/ConfigWriters.h"
#include "fixtures/TempDir.h"
#include "fixtures/TextWriters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>

namespace {

using fixtures::StringTableContent;

// Copies the text into a standard string, so that it can be compared with a u"" literal by value.
std::u16string Text(const WString& s) { return std::u16string(s.View()); }

class LocalizedText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These variables take part in choosing the language, so values from the machine running
        // the tests, or left by an earlier test, would change the results.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(name);
        SetDataDirectory(m_dir.Path());
    }
    void TearDown() override
    {
        // The language, the user's code and the data directory outlive the fixture object. Without
        // this reset the next test would start with this one's language, or with a directory that
        // belongs to a finished test.
        ShutdownLanguage();
        SetUserLanguageCodeString("");
        SetDataDirectory({});
    }
    // Must run before InitLanguage. The German file has just one message, so that gaps show, and
    // the language list leaves out English, which is there without being listed.
    void WriteStandardFiles()
    {
        // The text of 500005 is split after \xA9 because the 'c' of "chest" is a hex digit and
        // would become part of the escape.
        m_dir.WriteFile("cliloc.enu", fixtures::MessageTableBytes({
                                          {500000, "Hello"},
                                          {500001, "Only English"},
                                          {500005, "a wooden \xC3\xA9" "chest"},
                                          {1000001, "You see ~1_NAME~ here."},
                                          {1000002, "~1_A~,~2_B~,~3_C~"},
                                          {1000003, "Tilde \\~1\\~ stays ~1~"},
                                          {1000004, "~#500005~ opened"},
                                          {1000005, "~#42~"},
                                          {1000006, "[~1~][~2~]"},
                                          {1060802, "~1_VAL~"},
                                      }));
        m_dir.WriteFile("cliloc.deu", fixtures::MessageTableBytes({{500000, "Hallo"}}));
        m_dir.WriteFile("Language/LangCode.IFF", fixtures::LanguageListBytes({
                                                     {"DEU", 68, "German", "Germany"},
                                                     {"fra", '?', "French", "France"},
                                                 }));
    }
    fixtures::TempDir m_dir;
};

TEST_F(LocalizedText, ConfiguredLanguageWinsAndEnglishFillsItsGaps)
{
    WriteStandardFiles();
    // The code comes out as three lower-case letters, "deu", and still matches the list's "DEU".
    SetUserLanguageCodeString("DEUTSCH");
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "deu");
    EXPECT_STREQ(GetCurrentLanguageName(), "German");
    WString out;
    GetLocalizedString(out, 500000, false);
    EXPECT_EQ(Text(out), u"Hallo");
    GetLocalizedString(out, 500001, false);
    EXPECT_EQ(Text(out), u"Only English");
    GetLocalizedString(out, 500005, false);
    EXPECT_EQ(Text(out), u"a wooden \u00E9" "chest");

    // Null asks for the current language. Codes match in either case, as "FRA" finds "fra", and a
    // code outside the list gets 101.
    EXPECT_EQ(GetLanguageMark(nullptr), 68);
    EXPECT_EQ(GetLanguageMark("FRA"), 0); // "?" is stored as 0
    EXPECT_EQ(GetLanguageMark("xyz"), 101);
    // The two listed languages and English.
    EXPECT_EQ(GetLanguageList().size(), 3u);
}

TEST_F(LocalizedText, UserLanguageCodeStringOfQvCfgOverridesTheSystemLanguage)
{
    WriteStandardFiles();
    fixtures::ConfigSandbox sandbox; // "qv.cfg" in the working directory
    fixtures::WriteConfigFile(sandbox.Dir() / "qv.cfg", {"Sound=on", "UserLanguageCodeString=DEU"});
    // French is in the list too, so the German result shows that the configured key wins over a
    // usable system language.
    setenv("LANG", "fr_FR.UTF-8", 1);
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "deu");
    WString out;
    GetLocalizedString(out, 500000, false);
    EXPECT_EQ(Text(out), u"Hallo");
    ShutdownLanguage();

    // Without the key the system's language stands.
    fixtures::WriteConfigFile(sandbox.Dir() / "qv.cfg", {"Sound=on"});
    // The code read from the earlier file must not survive the shutdown, or this would give "deu"
    // again.
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "fra");
}

TEST_F(LocalizedText, SystemLocaleChoosesTheLanguageAndUnknownCodesFallBackToEnglish)
{
    WriteStandardFiles();
    setenv("LANG", "fr_FR.UTF-8", 1);
    // LC_MESSAGES is set as well as LANG and has to win over it.
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "deu");
    ShutdownLanguage();

    // LC_ALL goes before LC_MESSAGES, which still says German. The result is English rather than
    // "fra": a regional code is not reduced to its main language.
    setenv("LC_ALL", "fr_CA.UTF-8", 1); // "frc" is not in the list
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "enu");
    EXPECT_STREQ(GetCurrentLanguage()->name.c_str(), "English");
}

// The fuzz targets' quick table writer must make the very bytes of the fixtures' own writer.
TEST(StringTableWriters, LinesMakeTheSameTableAsTheStringWriter)
{
    // A newline ends one string and starts another, so "one\ntwo\n" makes three strings, the last
    // one empty, and an empty text still makes one.
    const struct {
        std::string_view text;
        std::string_view name;
    } cases[] = {{"", "options"}, {"one\ntwo\n", "options"}, {"\n\n#END", "ab"}, {"x", "abc"}};
    for (const auto& c : cases) {
        fixtures::StringTableContent table;
        table.tableName = c.name;
        // The first string has to exist before the loop, which appends to back().
        table.strings.emplace_back();
        for (char byte : c.text) {
            if (byte == '\n')
                table.strings.emplace_back();
            else
                table.strings.back().push_back(static_cast<char16_t>(byte));
        }
        const std::string expected = fixtures::StringTableBytes(table);
        std::vector<uint8_t> laid;
        fixtures::LinesAsStringTable(c.text, c.name, laid);
        EXPECT_EQ(std::string(laid.begin(), laid.end()), expected) << c.text << " in " << c.name;
    }
}

TEST(LanguageCodes, LocaleNamesMapToThreeLetterCodes)
{
    // The region can decide the code, as en_US and en_GB differ, while the encoding after '.' and
    // the modifier after '@' do not count. A locale without a known language gives an empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "enu"}, {"en_GB", "eng"}, {"de_DE.UTF-8@euro", "deu"}, {"de_AT", "dea"},
        {"pt_BR", "ptb"},       {"zh_TW.Big5", "cht"}, {"ja_JP", "jpn"},  {"es", "esp"},
        {"C", ""},              {"POSIX", ""},    {"", ""},               {"xx_YY", ""}};
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(LanguageCodeFromLocale(locale), code) << locale;
}

TEST_F(LocalizedText, MissingFilesLeaveOnlyEnglishAndErrorTexts)
{
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "enu");
    EXPECT_EQ(GetLanguageList().size(), 1u);
    // Starts with old text to show that a quiet lookup that fails empties the string instead of
    // leaving it alone.
    WString out(u"old");
    GetLocalizedString(out, 1234567, true);
    EXPECT_EQ(Text(out), u"");
    // With false the same failed lookup gives an error text that names the number.
    GetLocalizedString(out, 1234567, false);
    EXPECT_EQ(Text(out), u"Error (MegaCliloc) : StringId Not Found : 1234567");
}

TEST_F(LocalizedText, ArgumentsFillTheirTokens)
{
    WriteStandardFiles();
    InitLanguage();
    struct Case {
        int32_t number;
        const char16_t* arguments;
        bool raw;
        const char16_t* expected;
    };
    // Arguments are separated by tabs and ~1_NAME~ takes the first; the part after the number is
    // only a label. An argument such as "#500005" is replaced by that message unless raw is set.
    // An empty middle or leading argument counts, so "a\t\tc" fills three tokens, but a trailing
    // tab adds none, so "a\t" leaves token 2 without a value. An error replaces the whole text,
    // and an empty argument string leaves the tokens as they are.
    const Case cases[] = {
        {1000001, u"dog", false, u"You see dog here."},
        {1000001, u"", false, u"You see ~1_NAME~ here."},
        {1000001, u"#500005", false, u"You see a wooden \u00E9chest here."},
        {1000001, u"#500005", true, u"You see #500005 here."},
        {1060802, u"#500005", false, u"#500005"}, // raw whatever the caller says
        {1000001, u"#42", false, u"Error (TID): Provided Token Out of Range : 42 : 1000001"},
        {1000002, u"a\tb", false, u"Error (TID): Token Out of Range : 3 : 1000002"},
        {1000002, u"a\t\tc", false, u"a,,c"},
        {1000006, u"a\t", false, u"Error (TID): Token Out of Range : 2 : 1000006"},
        {1000006, u"\tb", false, u"[][b]"},
        {1000003, u"x", false, u"Tilde \\~1\\~ stays x"},
        {1000004, u"x", false, u"a wooden \u00E9chest opened"},
        {1000005, u"x", false, u"Error (TID): Token Out of Range : 42 : 1000005"},
    };
    for (const Case& c : cases) {
        WString out;
        GetLocalizedString(out, c.number, false);
        // Works in place on the text just looked up; the number is passed along for the error
        // texts.
        FormatLocalizedArgs(out, c.arguments, c.number, c.raw);
        EXPECT_EQ(Text(out), c.expected) << c.number;
    }
}

TEST_F(LocalizedText, MoreThan32ArgumentsKeepTheFirst32)
{
    std::u16string arguments;
    for (int i = 1; i <= 40; ++i) {
        // Each argument is the last digit of its position, so the 32nd is "2" and the 33rd would
        // be "3" if it were kept.
        arguments += (i > 1 ? u"\t" : u"") + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    }
    m_dir.WriteFile("cliloc.enu", fixtures::MessageTableBytes({{1000010, "~32~"}, {1000011, "~33~"}}));
    InitLanguage();
    WString out;
    GetLocalizedString(out, 1000010, false);
    FormatLocalizedArgs(out, arguments.c_str(), 1000010, false);
    EXPECT_EQ(Text(out), u"2");
    GetLocalizedString(out, 1000011, false);
    FormatLocalizedArgs(out, arguments.c_str(), 1000011, false);
    EXPECT_EQ(Text(out), u"Error (TID): Token Out of Range : 33 : 1000011");
}

TEST_F(LocalizedText, MessageFileRecordsCutByTheEndAreDropped)
{
    std::string bytes = fixtures::MessageTableBytes({{1, "one"}, {2, "two"}, {3, std::string(300, 'x')}});
    MegaCliloc table;
    // The missing 10 bytes fall inside the 300 characters of record 3, so records 1 and 2 are
    // whole and only the third is dropped.
    table.LoadBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 10});
    EXPECT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(*table.Find(2), "two");
    EXPECT_EQ(table.Find(3), nullptr);

    std::string longText = fixtures::MessageTableBytes({{4, std::string(5000, 'y')}, {5, "after"}});
    table.LoadBytes({reinterpret_cast<const uint8_t*>(longText.data()), longText.size()});
    // The text is cut to 4080 bytes, but the loader still steps over all 5000; otherwise record 5
    // would not be found.
    EXPECT_EQ(table.Find(4)->size(), 4080u);
    EXPECT_EQ(*table.Find(5), "after");
}

TEST_F(LocalizedText, StringTablesLoadAtStartupAndAnswerByPositionKeyAndTime)
{
    StringTableContent gumps;
    gumps.tableName = "gt_0000";
    gumps.strings = {u"zero", u"one", u"two"};
    // Each entry is a string index followed by the keys that lead to it: 100 and 101 both give
    // string 2, "two". Index 7 lies past the three strings, so key 300 must give null.
    gumps.keys = {{2, {100, 101}}, {0, {200}}, {7, {300}}};
    m_dir.WriteFile("language/gt_0000.enu", fixtures::StringTableBytes(gumps));

    StringTableContent intro;
    intro.tableName = "intro";
    // This table stores one byte per character; its texts still come back as UTF-16.
    intro.charSize = 1;
    intro.strings = {u"first", u"second"};
    intro.times = {{0, 99}, {100, 250}};
    intro.positions = {{10, 20}, {30, 40}};
    m_dir.WriteFile("intro.enu", fixtures::StringTableBytes(intro));
    InitLanguage();

    // The name is asked for in upper case although the table was written in lower case.
    StringTable* table = GetStringTable("GT_0000", "enu", "gt_0000", false, false, false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 3);
    EXPECT_EQ(Text(*table->GetString(100)), u"two");
    EXPECT_EQ(Text(*table->GetString(200)), u"zero");
    EXPECT_EQ(table->GetString(0), nullptr);   // keys, not positions
    EXPECT_EQ(table->GetString(300), nullptr); // its string index is out of range

    StringTable* subtitles = GetStringTable("intro", "enu", "intro", false, false, false);
    ASSERT_NE(subtitles, nullptr);
    // Neither call may leave -2 behind: a hit stores the string's index and a miss stores -1.
    int32_t index = -2;
    // 150 lies between 100 and 250, the second range; 251 is just past its end.
    EXPECT_EQ(Text(*subtitles->FindByRange(150, index)), u"second");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(subtitles->FindByRange(251, index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(subtitles->GetPositionsY()[1], 40);
    // Without a key list the number is the string's position.
    EXPECT_EQ(Text(*subtitles->GetString(0)), u"first");
}

TEST_F(LocalizedText, StringTableLookupFallsBackToTheDefaultLanguageUnlessExact)
{
    WriteStandardFiles();
    StringTableContent chat;
    chat.tableName = "chat";
    chat.strings = {u"Hello"};
    m_dir.WriteFile("chat.enu", fixtures::StringTableBytes(chat));
    SetUserLanguageCodeString("deu");
    InitLanguage();
    // Only chat.enu exists, so the German request gets the English table. The last argument asks
    // for an exact language and turns that fallback off.
    EXPECT_NE(GetStringTable("chat", "deu", "chat", false, false, false), nullptr);
    EXPECT_EQ(GetStringTable("chat", "deu", "chat", false, false, true), nullptr);
    EXPECT_EQ(GetStringTable("missing", "enu", "missing", false, false, false), nullptr);

    // A reload reads the file again; without it the cached table stays.
    ASSERT_NE(GetStringTable("chat", "enu", "chat", false, false, false), nullptr);
    chat.strings = {u"Welcome"};
    m_dir.WriteFile("chat.enu", fixtures::StringTableBytes(chat));
    StringTable* cached = GetStringTable("chat", "enu", "chat", false, false, false);
    ASSERT_NE(cached, nullptr);
    // The file already says "Welcome", so "Hello" can only come from the table in memory.
    EXPECT_EQ(cached->GetString(0)->View(), u"Hello");
    StringTable* reloaded = GetStringTable("chat", "enu", "chat", true, false, false);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetString(0)->View(), u"Welcome");
}

TEST_F(LocalizedText, StringTableAddedFromMemoryIsFoundOnlyUnderTheNamesItsBytesGive)
{
    InitLanguage();
    StringTableContent options;
    options.tableName = "options";
    options.strings = {u"Restart", u"##"};
    const std::string bytes = fixtures::StringTableBytes(options);
    // The span only points into the string, which must live until the call that uses it is over. A
    // temporary passed inside that call lasts long enough.
    auto span = [](const std::string& b) { return std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()); };
    StringTable* added = AddStringTable("options", span(bytes), "options.enu");
    ASSERT_NE(added, nullptr);
    // The same pointer is expected, so the lookup finds the added table itself and not a second
    // copy.
    EXPECT_EQ(FindLoadedStringTable("options", "enu", "options", false), added);
    // No file is read for it: the data folder holds none.
    EXPECT_EQ(GetStringTable("options", "enu", "options", false, false, false), added);
    EXPECT_EQ(added->GetString(1)->View(), u"##");

    FreeStringTables();
    // The bytes now say German while the file name still ends in .enu. The language in the bytes
    // decides, so the English lookup finds nothing.
    options.language = "deu";
    const std::string german = fixtures::StringTableBytes(options);
    ASSERT_NE(AddStringTable("options", span(german), "options.enu"), nullptr);
    EXPECT_EQ(FindLoadedStringTable("options", "enu", "options", false), nullptr);

    // Bytes that are not a table add nothing.
    FreeStringTables();
    EXPECT_EQ(AddStringTable("options", span(std::string("FORM")), "options.enu"), nullptr);
    EXPECT_EQ(FindLoadedStringTable("options", "enu", "options", false), nullptr);
}

TEST(StringTableFile, CountsThatLieLeaveMissingStringsNull)
{
    StringTableContent content;
    content.tableName = "t";
    content.strings = {u"only", u"two"};
    std::string bytes = fixtures::StringTableBytes(content);
    // Claim a million strings in INFO: the count is the last value of the chunk.
    size_t info = bytes.find("INFO") + 8;
    // info is already past INFO's tag and length; the values before the count take another 18
    // bytes. Replacing four bytes with four keeps the chunk lengths right, so only the count lies.
    size_t countAt = info + 4 + 4 + 4 + 2 + 4;
    bytes.replace(countAt, 4, fixtures::LittleInt32(1000000));

    StringTable table;
    ASSERT_TRUE(table.LoadBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "t.enu"));
    // The count is held down to what a file of this size could contain, so a false million cannot
    // make the table that large.
    EXPECT_LE(table.GetCount(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(Text(*table.GetString(1)), u"two");
    EXPECT_EQ(table.GetString(2), nullptr);
    EXPECT_NE(table.LastDiagnostic().find("NOT ENOUGH DATA"), std::string::npos);

    // A key list that claims two billion keys, cut by the end of the chunk.
    content.keys = {{1, {5}}};
    bytes = fixtures::StringTableBytes(content);
    // Skips the tag, the length and the first four data bytes to reach the number of keys. The one
    // key really present must still work.
    bytes.replace(bytes.find("TKEY") + 12, 4, fixtures::LittleInt32(0x7FFFFFFF));
    StringTable keyed;
    ASSERT_TRUE(keyed.LoadBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "k.enu"));
    EXPECT_EQ(Text(*keyed.GetString(5)), u"two");

    // 30 bytes end before any string data. Whether the load reports success is left open; what
    // counts is that a lookup afterwards gives null.
    std::string truncated = bytes.substr(0, 30);
    StringTable broken;
    broken.LoadBytes({reinterpret_cast<const uint8_t*>(truncated.data()), truncated.size()}, "b.enu");
    EXPECT_EQ(broken.GetString(0), nullptr);
}

} // namespace
