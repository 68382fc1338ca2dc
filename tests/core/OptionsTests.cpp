/*
 * Exercises the option tables by name and by enumerator, the observers told of changes, and the
 * saving of options into configuration files. A setter changes a table row in memory; a save then
 * merges the rows into the text already in the file, and reading that file fills the rows again.
 * The tables, session names and settings are process-wide, so tests put back or reset what would
 * disturb others. Many tests write a file first, because an ordinary save does not create one.
 */
#include "core/CharacterData.h"
#include "core/Session.h"
#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/ConfigObserver.h"
#include "login/LoginFlow.h"
#include "core/OptionTables.h"
#include "core/OptionWriters.h"
#include "core/Options.h"
#include "core/NameValidation.h"
#include "core/FilterPassword.h"
#include "core/PasswordStore.h"
#include "core/ServerConfigFiles.h"
#include "fixtures/ConfigWriters.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fixtures::ConfigText;

// gtest builds a new fixture object for each test, so each one gets its own sandbox.
class OptionsTest : public ::testing::Test {
protected:
    fixtures::ConfigSandbox sandbox;
};

TEST_F(OptionsTest, LookupTakesTheFirstPrefixMatchAndDollarReachesTheAdvancedTable)
{
    // The two rows get opposite values, so the result shows which of them a lookup reached.
    SetBoolOption(u"Sound8Bit$", true);
    SetBoolOption(u"Sound", false);
    struct Case {
        const char16_t* name;
        bool isBool;
        bool value;
    } cases[] = {
        {u"Sound", true, false},      // the Sound row, not Sound8Bit
        {u"Sound8Bit$", true, true},  // the advanced row
        {u"Sound8Bit", false, false}, // advanced rows need the "$"
        {u"Popup", true, true},       // PopupHelpEnabled, the first row with that prefix
        {u"PageFlip$", true, true},
        {u"PageFlip", false, false},
        {u"sound", false, false},     // prefixes compare with case
        {u"Nothing", false, false},
    };
    // A name that matches no boolean row reads as false, so IsBoolOption is needed to tell "off"
    // from "unknown".
    for (const Case& c : cases) {
        EXPECT_EQ(IsBoolOption(c.name), c.isBool) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(GetBoolOption(c.name), c.value);
    }
    // The type of the getter picks the table: the same "Sound" that reached a boolean row above
    // reaches SoundVol here.
    EXPECT_EQ(GetIntOption(u"Sound"), 255); // SoundVol: the first integer row it begins
    EXPECT_EQ(GetIntOption(u"SoundV"), 255);
    EXPECT_EQ(GetStringOption(u"Nothing"), "");
    EXPECT_EQ(GetColorOption(u"HighlightColorE"), 144);
    // Names with "%" do not follow the prefix rule: "%Speech" finds nothing although it begins
    // "%SpeechHue".
    EXPECT_TRUE(IsColorOption(u"%SpeechHue"));
    EXPECT_FALSE(IsColorOption(u"%Speech"));
}

TEST_F(OptionsTest, SettingAnAdvancedOptionMarksAChangeOnlyForANewValue)
{
    // PageFlip is already on by default, so setting it on is no change.
    SetBoolOption(u"PageFlip$", true);
    EXPECT_FALSE(AdvancedOptionsChanged());
    SetBoolOption(u"PageFlip$", false);
    EXPECT_TRUE(AdvancedOptionsChanged());
    EXPECT_FALSE(GetBoolOption(u"PageFlip$"));
    // The default is kept apart from the override and still reads true after the option was turned
    // off.
    EXPECT_TRUE(GetBoolOptionDefault(u"PageFlip$"));
    ClearAdvancedOptionsChanged();
    SetBoolOption(u"PageFlip$", false); // compares with the override, not the variable
    EXPECT_FALSE(AdvancedOptionsChanged());
}

TEST_F(OptionsTest, HueNamesReachTheCurrentCharacterSlot)
{
    // defaultChar selects the element of speechHues that "%SpeechHue" reads and writes, here index
    // 2.
    GetConfigSettings().defaultChar = 2;
    SetColorOption(u"%SpeechHue", 1200);
    // The party hue is a single value, not one per character slot, and is reachable both with and
    // without the "%".
    SetColorOption(u"%PartyMessageColor", 55);
    EXPECT_EQ(GetColorOption(u"%SpeechHue"), 1200);
    EXPECT_EQ(GetSpeechStyle().speechHues[2], 1200);
    EXPECT_EQ(GetSpeechStyle().partySpeechHue, 55);
    EXPECT_EQ(GetColorOption(u"PartyMessageColor"), 55);
    // No single default is promised, only the range 1 to 1000, so it is asked for repeatedly.
    for (int i = 0; i < 50; ++i) {
        int32_t hue = GetColorOptionDefault(u"%EmoteHue");
        EXPECT_GE(hue, 1);
        EXPECT_LE(hue, 1000);
    }
}

TEST_F(OptionsTest, LargerGameWindowRaisesTheFullScreenResolution)
{
    SetStringOption(u"GamePlayWindowSize", u"800x600");
    EXPECT_EQ(GetStringOption(u"FullScreenRes"), "800x600");
    SetStringOption(u"Language", u"Fran\u00e7ais\u0141"); // narrowed to low bytes
    // U+0141 keeps just its low byte 0x41, 'A'. The literal is split because "\xe7a" would read
    // the 'a' as another hex digit.
    EXPECT_EQ(GetStringOption(u"Language"), "Fran\xe7" "ais\x41");
    // The game area follows the option; later tests start from the smallest one.
    SetStringOption(u"GamePlayWindowSize", u"640x480");
}

// Records what the configuration tells its observers, with what the option's row holds by then.
class RecordingConfigObserver final : public ConfigObserver {
public:
    std::vector<std::string> told;

    void OnConfigKeyApplied(int32_t key, const std::string& value) override
    {
        told.push_back(std::string("key ") + ConfigKeyName(key) + "=" + value);
    }
    void OnBoolOptionSet(BoolOpt option, bool value) override
    {
        // The row is read back inside the callback, which proves that it was updated before the
        // observer was told.
        Tell(OptionRow(option).name, value, GetOption(option));
    }
    void OnColorOptionSet(ColorOpt option, int32_t value) override
    {
        Tell(OptionRow(option).name, value, GetOption(option));
    }
    void OnIntOptionSet(IntOpt option, int32_t value) override { Tell(OptionRow(option).name, value, GetOption(option)); }
    void OnFontOptionSet(FontOpt option, int32_t value) override
    {
        Tell(OptionRow(option).name, value, GetOption(option));
    }
    void OnStringOptionSet(StringOpt option, const std::string& value, const std::string& previous) override
    {
        told.push_back(std::string(OptionRow(option).name) + " " + value + " was " + previous + " row " +
                       GetOption(option));
    }

private:
    // Booleans arrive here converted to integers, so they are recorded as 1 or 0.
    void Tell(const char* name, int32_t value, int32_t row)
    {
        told.push_back(std::string(name) + " " + std::to_string(value) + " row " + std::to_string(row));
    }
};

TEST_F(OptionsTest, ObserversHearSettersOfWholeNamesAndAppliedKeysOnceTheRowHoldsTheValue)
{
    RecordingConfigObserver observer;
    AddConfigObserver(&observer);
    AddConfigObserver(&observer); // once is enough
    // The cases run in order and build on each other: the resolution set to 1024x768 in one is the
    // previous value reported in the next. An empty list means the change must go unreported, as
    // for advanced rows, names given only as a prefix and the "%" party hue.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> told;
    } cases[] = {
        {"a bool", [] { SetBoolOption(u"FullScreen", true); }, {"FullScreen 1 row 1"}},
        {"by enumerator", [] { SetOption(BoolOpt::Music, false); }, {"Music 0 row 0"}},
        {"an advanced row", [] { SetBoolOption(u"Use565$", true); }, {}},
        {"a prefix", [] { SetIntOption(u"Sound", 9); }, {}},
        {"an integer", [] { SetIntOption(u"SoundVol", 7); }, {"SoundVol 7 row 7"}},
        {"a font", [] { SetFontOption(u"ToolTipFont", 2); }, {"ToolTipFont 2 row 2"}},
        {"a colour", [] { SetColorOption(u"PopupHelpTextColor", 5); }, {"PopupHelpTextColor 5 row 5"}},
        {"the party hue", [] { SetColorOption(u"%PartyMessageColor", 6); }, {}},
        {"a text", [] { SetStringOption(u"FullScreenRes", u"1024x768"); },
         {"FullScreenRes 1024x768 was 640x480 row 1024x768"}},
        {"a text raising another",
         [] {
             // Lowering the resolution first lets the 800x600 window exceed it. The window is then
             // reported before the resolution it raised.
             SetStringOption(u"FullScreenRes", u"640x480");
             SetStringOption(u"GamePlayWindowSize", u"800x600");
         },
         {"FullScreenRes 640x480 was 1024x768 row 640x480", "GamePlayWindowSize 800x600 was 640x480 row 800x600",
          "FullScreenRes 800x600 was 640x480 row 800x600"}},
        {"a file key", [] { ApplyConfigText("ToolTipFont=7\r\nNoSuchKey=1\r\n", true, false); }, {"key ToolTipFont=7"}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison sees only what this one change reported.
        observer.told.clear();
        c.change();
        EXPECT_EQ(observer.told, c.told) << c.what;
    }
    EXPECT_EQ(GetOption(FontOpt::ToolTipFont), 2); // the key's value limited before it was told
    // The observer is a local registered by address, so it must be removed before the test
    // returns. One removal is enough even though it was added twice.
    RemoveConfigObserver(&observer);
    observer.told.clear();
    SetBoolOption(u"FullScreen", false);
    EXPECT_TRUE(observer.told.empty());
    SetStringOption(u"GamePlayWindowSize", u"640x480");
    SetStringOption(u"FullScreenRes", u"640x480");
    ResetOptionTablesForTesting();
}

TEST(SanitizeFileName, SeparatorsSplitIntoPiecesEachFollowedByUnderscore)
{
    // "Mr. Bones" splits at the dot into "Mr" and " Bones", giving "Mr_ Bones_". Empty pieces add
    // nothing, so "../x" becomes "x_" and ".." becomes an empty name. A name without separators
    // gets no underscore.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"Aldric", "Aldric"}, {"Mr. Bones", "Mr_ Bones_"}, {"Ann ", "Ann_"}, {"../x", "x_"},
                 {"a/b", "a_b_"},      {"..", ""},                  {"C:\\x", "C_x_"}};
    for (const Case& c : cases) {
        std::string name = c.in;
        SanitizeFileName(name);
        EXPECT_EQ(name, c.out) << c.in;
    }
}

TEST_F(OptionsTest, SaveConfigKeepsForeignLinesAheadOfOneSeparatorAndIsStable)
{
    // A line of 307 characters without "=" must come through a save whole.
    const std::string longLine = "Comment" + std::string(300, 'x');
    for (const char* lineEnd : {"\r\n", "\n"}) {
        // The file mixes option lines with foreign ones on both sides of the separator. SpamLimit
        // stands below it and must move above.
        fixtures::WriteConfigFile(sandbox.Dir() / "qv.cfg",
                                  {"AcctID=alice", "; a comment", "Sound=off", ";------------------------------",
                                   "Sound8Bit=on", longLine, "SpamLimit=12", "", ""},
                                  lineEnd);
        SetBoolOption(u"Music", false);
        SetColorOption(u"ToolTipTextColor", 0x7FFF - 1);
        SetIntOption(u"SoundVol", 100);
        SaveConfig();
        std::string first = sandbox.Read("qv.cfg");
        // Foreign lines come first in their old order, then one separator, then the options. Sound
        // is written as on because a save takes the value in the table, not the "off" in the file,
        // which was never read in. The output ends its lines with CRLF for either input.
        std::string expectedHead =
            ConfigText({"AcctID=alice", "; a comment", longLine, "SpamLimit=12", ";------------------------------",
                        "Sound=on", "Music=off"});
        EXPECT_EQ(first.substr(0, expectedHead.size()), expectedHead) << "line end " << lineEnd[0];
        EXPECT_EQ(first.find("Sound8Bit"), std::string::npos);
        EXPECT_EQ(first.find("RememberAcctPW"), std::string::npos);
        EXPECT_NE(first.find("\r\nSoundVol=100\r\n"), std::string::npos);
        EXPECT_NE(first.find("\r\nPartyMessageColor=368\r\n"), std::string::npos);
        // Saving over its own output must change nothing: no second separator and no growing tail
        // of blank lines.
        SaveConfig();
        EXPECT_EQ(sandbox.Read("qv.cfg"), first);
        // Both rounds run inside one test, so the state has to be reset by hand between them.
        fixtures::ConfigSandbox::ResetAll();
    }
}

TEST_F(OptionsTest, SavedOptionsReadBackToTheSameValues)
{
    // The file has to exist beforehand, or the save would write nothing.
    sandbox.Dir().WriteFile("qv.cfg", "ClientLogin=3\r\n");
    SetBoolOption(u"AlwaysRun", true);
    SetBoolOption(u"UnicodeSpeech$", true);
    // As five-bit fields 0x1234 is 4, 17 and 20. All three differ, so channels swapped on only one
    // side of the round trip would show.
    SetColorOption(u"ChatColorInput", 0x1234);
    SetColorOption(u"HighlightColorEnemy", 946);
    SetFontOption(u"ChatFontNumber", 5);
    SetStringOption(u"ItemPropsMode", u"Single Click");
    SaveConfig();
    std::string saved = sandbox.Read("qv.cfg");
    EXPECT_NE(saved.find("\r\nHighlightColorEnemy=946\r\n"), std::string::npos);

    // With the tables reset, the values checked below can come only from the file.
    ResetOptionTablesForTesting();
    ReadConfigFile("qv.cfg", true);
    EXPECT_TRUE(GetBoolOption(u"AlwaysRun"));
    EXPECT_TRUE(GetBoolOption(u"UnicodeSpeech$"));
    EXPECT_EQ(GetColorOption(u"ChatColorInput"), 0x1234);
    EXPECT_EQ(GetColorOption(u"HighlightColorEnemy"), 946);
    EXPECT_EQ(GetFontOption(u"ChatFontNumber"), 5);
    EXPECT_EQ(GetStringOption(u"ItemPropsMode"), "Single Click");
}

TEST_F(OptionsTest, ColoursAreWrittenAsHashRgbOrDecimalHue)
{
    sandbox.Dir().WriteFile("qv.cfg", "");
    // Each five-bit channel is widened by a shift of three: 31 becomes 248, or f8, hence "#f8f8f8"
    // for 0x7FFF.
    SetColorOption(u"ChatColorInput", 0x7FFF);
    SetColorOption(u"ChatColorMutedName", 0);
    SaveConfig();
    std::string saved = sandbox.Read("qv.cfg");
    EXPECT_NE(saved.find("\r\nChatColorInput=#f8f8f8\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nChatColorMutedName=#000000\r\n"), std::string::npos);
}

TEST_F(OptionsTest, AccountPasswordLinesSurviveOnlyInTheMainFileWhileRemembered)
{
    std::string withAccount = ConfigText({"AcctPassword=enc1:xyz", "NumPassTries=2", "AcctID=bob"});
    sandbox.Dir().WriteFile("qv.cfg", withAccount);
    // Both files start with the same account lines, so any difference after the save comes from
    // which file it is.
    sandbox.Dir().WriteFile("Desktop/bob/Shard/Ann/qv.cfg", withAccount);
    SetAccountName("bob");
    SetShardName("Shard");
    SetCharacterName("Ann");

    SetAccountPasswordRemembered(true);
    SetBoolOption(u"RememberAcctPW", true);
    SaveCharacterConfig();
    std::string mainFile = sandbox.Read("qv.cfg");
    std::string perCharacter = sandbox.Read("Desktop/bob/Shard/Ann/qv.cfg");
    EXPECT_EQ(mainFile.substr(0, withAccount.size()), withAccount);
    EXPECT_NE(mainFile.find("RememberAcctPW=on"), std::string::npos);
    // The password and attempt lines stood before AcctID, so finding AcctID in the first 12
    // characters shows that both are gone.
    EXPECT_EQ(perCharacter.substr(0, 12), "AcctID=bob\r\n");
    EXPECT_EQ(perCharacter.find("RememberAcctPW"), std::string::npos);
    EXPECT_EQ(perCharacter.find("NumPassTries"), std::string::npos);

    // Once the password is no longer remembered, the next save strips these lines from the main
    // file too.
    SetAccountPasswordRemembered(false);
    SaveConfig();
    EXPECT_EQ(sandbox.Read("qv.cfg").substr(0, 12), "AcctID=bob\r\n");
}

TEST_F(OptionsTest, ASaveWritesPasswordsLeftInClearOrRotatedTextBackProtected)
{
    // An older client stored the filter password rotated; a save used to copy the line as it was.
    std::string rotated = "kids-safe";
    RotateText13(rotated.data());
    // The same rotated text goes under two keys that are protected differently: one reversibly,
    // one as a hash.
    sandbox.Dir().WriteFile("qv.cfg", ConfigText({"FilterPassword=" + rotated, "Password=" + rotated, "AcctID=bob"}));
    SaveConfig();
    std::string saved = sandbox.Read("qv.cfg");
    EXPECT_EQ(saved.find(rotated), std::string::npos) << saved;
    EXPECT_NE(saved.find("AcctID=bob\r\n"), std::string::npos);
    std::map<std::string, std::string> values;
    std::istringstream lines(saved);
    // getline splits at the line feed, which leaves the carriage return of each CRLF to be removed
    // here.
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Splitting at the first "=" keeps any further ones as part of the value.
        if (size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_TRUE(IsProtectedSecret(values["Password"])) << values["Password"];
    EXPECT_EQ(UnprotectSecret(values["Password"]), "kids-safe");
    // The filter password is only ever checked, so it goes back as a salted hash.
    EXPECT_TRUE(IsFilterPasswordHash(values["FilterPassword"])) << values["FilterPassword"];
    // The check works against the configured setting, so the saved hash is placed there first.
    GetConfigSettings().filterPassword = values["FilterPassword"];
    EXPECT_TRUE(CheckFilterPassword("kids-safe"));
    GetConfigSettings().filterPassword.clear();
    // Already protected lines are kept byte for byte.
    SaveConfig();
    // The hash is salted, so hashing it again would be expected to change the line; equality shows
    // it was left alone.
    EXPECT_EQ(sandbox.Read("qv.cfg"), saved);
}

TEST_F(OptionsTest, WithServerKeptSettingsTheOptionsGoToTheSharedFileTheServerReceives)
{
    sandbox.Dir().WriteFile("qv.cfg", "");
    // This file exists but is empty, so a write to it would show in the last check.
    sandbox.Dir().WriteFile("Desktop/bob/Shard/Ann/qv.cfg", "");
    SetAccountName("bob");
    SetShardName("Shard");
    SetCharacterName("Ann");
    ServerConfigFiles::SetEnabled(true);
    SetBoolOption(u"AlwaysRun", true);
    SaveCharacterConfig();
    // The switch is static state that outlasts the test, so it is turned off straight after the
    // save.
    ServerConfigFiles::SetEnabled(false);
    // Created though the server sent none yet; the character's local file is not the one kept.
    EXPECT_NE(sandbox.Read("Desktop/common/qv.cfg").find("\r\nAlwaysRun=on\r\n"), std::string::npos);
    EXPECT_EQ(sandbox.Read("Desktop/bob/Shard/Ann/qv.cfg"), "");
}

TEST_F(OptionsTest, WritersCreateNoFileThatDoesNotExist)
{
    // No account name is set here, and the path checked below has "%" in its place. Unlike the
    // shared file of server-kept settings, neither of these files may be created by a save.
    SetShardName("Shard");
    SetCharacterName("Ann");
    SaveCharacterConfig();
    EXPECT_EQ(sandbox.Read("qv.cfg"), "<missing>");
    EXPECT_EQ(sandbox.Read("Desktop/%/Shard/Ann/qv.cfg"), "<missing>");
}

} // namespace
