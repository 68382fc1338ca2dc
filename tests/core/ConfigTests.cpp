/*
 * Feeds config lines to the reader and checks where their values land: the option tables,
 * ConfigSettings or the list of config problems. Other tests write keys and compare the file byte
 * by byte. All these stores are process-wide and outlive a read, so tests work in a sandbox and
 * reset between cases where an older value could hide a fault. The account, shard and character
 * names, set before a call, choose between the main file and the character's own.
 */
#include "core/Config.h"
#include "core/ConfigProblems.h"
#include "core/Session.h"
#include "login/LoginFlow.h"
#include "core/ConfigKeys.h"
#include "core/FileManager.h"
#include "core/Options.h"
#include "core/PasswordStore.h"
#include "fixtures/ConfigWriters.h"
#include "fixtures/FileLayers.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

using fixtures::ConfigText;

// GoogleTest builds a new fixture for each test, so each one gets its own sandbox.
class ConfigTest : public ::testing::Test {
protected:
    fixtures::ConfigSandbox sandbox;

    // Reads a "qv.cfg" of the given lines; ClientLogin keeps the first-run switch quiet.
    void ReadMain(std::initializer_list<std::string> lines)
    {
        // The extra line goes last so that the given lines keep their numbers, which problem
        // messages quote. Without it, the reader could append an "ObscenityFilter" line to the
        // file.
        sandbox.Dir().WriteFile("qv.cfg", ConfigText(lines) + "ClientLogin=5\r\n");
        ReadConfigFile("qv.cfg", true);
    }
    void WriteMain(const std::string& bytes) { sandbox.Dir().WriteFile("qv.cfg", bytes); }
};

TEST(ConfigKeyTable, EveryCodeHasOneRowAndNamesMapBothWays)
{
    std::set<int32_t> seen;
    // The table has no count; a row with a null name ends it.
    for (const ConfigKeyRow* row = ConfigKeyTable; row->name != nullptr; ++row) {
        EXPECT_TRUE(seen.insert(row->code).second) << row->name;
        EXPECT_EQ(FindConfigKey(row->name), row->code) << row->name;
        EXPECT_STREQ(ConfigKeyName(row->code), row->name);
    }
    EXPECT_EQ(seen.size(), 159u); // 0-156 but 22, which names no key, and the three service keys
    EXPECT_EQ(FindConfigKey("soUND"), ConfigKey::Sound);
    // A name has to match as a whole, so a known name with something after it is no key.
    EXPECT_EQ(FindConfigKey("Sound8"), ConfigKey::None);
    // The four neighbouring pairs whose codes are crossed.
    EXPECT_EQ(FindConfigKey("OrderCache"), 29);
    EXPECT_EQ(FindConfigKey("OrderCacheOnStartup"), 28);
    EXPECT_EQ(FindConfigKey("Mouse"), 41);
    EXPECT_EQ(FindConfigKey("MouseThread"), 40);
    EXPECT_EQ(FindConfigKey("ToolTipPreDelay"), 99);
    EXPECT_EQ(FindConfigKey("ToolTipFont"), 98);
    EXPECT_EQ(FindConfigKey("AllowWindowResize"), 120);
    EXPECT_EQ(FindConfigKey("SpamLimit"), 119);
}

TEST(ConfigKeyTable, KeysNamingHostsFilesOrSecretsAreLocalOnly)
{
    // Text from a server cannot set a key marked this way. A new key that names a host, a path or
    // a secret needs the same mark, or server text could redirect the client with it.
    for (int32_t code : {ConfigKey::CdRomDataPath, ConfigKey::LoginServerFile, ConfigKey::LoginServer,
                         ConfigKey::BackupLoginServer, ConfigKey::EditServer, ConfigKey::UserCentral,
                         ConfigKey::JournalSaveFile, ConfigKey::FileManagerAddSearchPath,
                         ConfigKey::TranslationServerIPAddress, ConfigKey::UserLanguageCodeString,
                         ConfigKey::AcctPassword, ConfigKey::Password, ConfigKey::ServiceServer,
                         ConfigKey::ServiceStartPageHost})
        EXPECT_TRUE(IsConfigKeyLocalOnly(code)) << ConfigKeyName(code);
    for (int32_t code : {ConfigKey::Sound, ConfigKey::SpamLimit, ConfigKey::GamePlayWindowSize})
        EXPECT_FALSE(IsConfigKeyLocalOnly(code)) << ConfigKeyName(code);
}

TEST_F(ConfigTest, KeyAndValueSplitAtBlanksTabsAndEqualsAndIgnoreCase)
{
    struct Case {
        const char* line;
        bool sound;
    } cases[] = {{"sound = off", false}, {"Sound\toff", false}, {"SOUND=Yes", true}, {"Sound=ON", true},
                 {"Sound=maybe", false}};
    for (const Case& c : cases) {
        // Starts from the opposite of the expected value, so a line that is skipped fails the
        // case. "maybe" must therefore switch the option off and not leave it as it was.
        SetBoolOption(u"Sound", !c.sound);
        ReadMain({c.line});
        EXPECT_EQ(GetBoolOption(u"Sound"), c.sound) << c.line;
    }
}

TEST_F(ConfigTest, LimitsAndRangesApply)
{
    // Out-of-range numbers are handled in two ways. Most here are moved into range, as the delay
    // 50 is raised to 100 and the difference 250 is lowered to 100, but DefaultChar=5 is ignored
    // and leaves the 3 from the line before it.
    ReadMain({"ToolTipPreDelay=50", "ToolTipFont=7", "DefaultChar=3", "DefaultChar=5", "SkillReportDiff=250",
              "LastServerID=-4", "PopupHelpPreDelay=20", "HouseCacheSize=12", "SpamLimit=abc"});
    EXPECT_EQ(GetIntOption(u"ToolTipPreDelay"), 100);
    EXPECT_EQ(GetFontOption(u"ToolTipFont"), 2);
    EXPECT_EQ(GetConfigSettings().defaultChar, 3);
    EXPECT_EQ(GetIntOption(u"SkillReportDiff"), 100);
    EXPECT_EQ(GetConfigSettings().lastServerId, 0);
    EXPECT_EQ(GetIntOption(u"PopupHelpPreDelay"), 100);
    EXPECT_EQ(GetIntOption(u"HouseCacheSize"), 12);
    EXPECT_EQ(GetSpamLimit(), 0); // malformed numbers read as 0
}

TEST_F(ConfigTest, SpecialValueFormsOfOnOffKeys)
{
    // Several of these keys take words beside on and off. OrderCache takes a list, in which
    // "startup" switches on a second option, and Mouse=slow switches the mouse thread off.
    ReadMain({"OrderCache=login,startup", "IgnoreAllianceChat=on", "Mouse=slow", "HdUsage=MAX", "use565=on",
              "AllowWindowResize=off", "RuntimeDebugMsg=on", "PopupHelpEnabled=on", "EnableMessenger=0"});
    EXPECT_TRUE(GetBoolOption(u"OrderCacheOnStartup"));
    EXPECT_TRUE(GetBoolOption(u"IgnoreAllianceChat"));
    EXPECT_FALSE(GetBoolOption(u"IgnoreGuildChat"));
    EXPECT_FALSE(GetBoolOption(u"MouseThread$"));
    EXPECT_EQ(GetConfigSettings().hdUsageMax, 1);
    EXPECT_TRUE(GetBoolOption(u"Use565$"));
    EXPECT_EQ(GetConfigSettings().allowWindowResize, 0);
    EXPECT_TRUE(IsRuntimeDebugMsg());
    EXPECT_TRUE(GetBoolOption(u"PopupHelpEnabled")); // the saved choice reads back as written
    ReadMain({"PopupHelpEnabled=off"});
    EXPECT_FALSE(GetBoolOption(u"PopupHelpEnabled"));
    // This still comes from the first read: the second one has no such line, and "0" counts as
    // off.
    EXPECT_FALSE(GetBoolOption(u"EnableMessenger$"));

    // A list without "startup" has to clear the option that the first read set, and not merely
    // leave it alone.
    ReadMain({"OrderCache=login", "Mouse=fast"});
    EXPECT_FALSE(GetBoolOption(u"OrderCacheOnStartup"));
    EXPECT_TRUE(GetBoolOption(u"MouseThread$"));
}

TEST_F(ConfigTest, PageFlipGdiSetsGdiFullScreenOnlyWithoutAnEarlierGdiLine)
{
    // The value "gdi" does not count as on for the page flip itself; it selects the other option
    // instead.
    ReadMain({"PageFlip=gdi"});
    EXPECT_TRUE(GetBoolOption(u"GDIFullScreen$"));
    EXPECT_FALSE(GetBoolOption(u"PageFlip$"));

    // Without the reset, the GDI option set by the first half would still be on, and the result
    // would not depend on the explicit "off" line.
    fixtures::ConfigSandbox::ResetAll();
    ReadMain({"GDIFullScreen=off", "PageFlip=gdi"});
    EXPECT_FALSE(GetBoolOption(u"GDIFullScreen$"));
}

TEST_F(ConfigTest, ColourAndHighlightKeys)
{
    ReadMain({"ToolTipTextColor=#ff0000", "HighlightColorEnemy=40", "PartyMessageColor=77", "ProfileColor1=1234"});
    // A colour has 15 bits, five for each part with red on top: 0xFF loses its low three bits and
    // becomes 31.
    EXPECT_EQ(GetColorOption(u"ToolTipTextColor"), 31 << 10);
    EXPECT_EQ(GetColorOption(u"HighlightColorEnemy"), 40); // the hue number
    // A decimal colour is a 24-bit RGB value: 40 is blue 40, i.e. 5 in 5 bits, with bit 0 set.
    EXPECT_EQ(GetConfigSettings().highlightColors[4], 5);
    // This key keeps its number as it stands. Read as an RGB value, 77 would have become blue 9.
    EXPECT_EQ(GetColorOption(u"PartyMessageColor"), 77);
    EXPECT_EQ(GetConfigSettings().profileColor1, 26); // 0x0004D2: green 4 -> 0, blue 210 -> 26
}

TEST(ConfigColor, ParseColorTextReadsHashHexDecimalAndHueNumbers)
{
    // Hex digits fill the parts from the left and missing ones count as 0. "#fff" is thus red FF,
    // green F0 and blue 00, which gives 31, 30 and 0, or 0x7FC0. Digits that are not hex count as
    // 0 as well, so "#zz00ff" is pure blue. Decimal 16711680 is 0xFF0000, and a negative number is
    // returned unchanged.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"#ff0000", 0x7C00}, {"#FFFFFF", 0x7FFF}, {"16711680", 0x7C00}, {"-33", -33},
                 {"#fff", 0x7FC0},   {"#zz00ff", 0x001F}, {"", 0},            {"#", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseColorText(c.text), c.expected) << c.text;
}

TEST_F(ConfigTest, TextValuesKeepBlanksAndLengthButRawValueStopsAtBlank)
{
    std::string longPath(400, 'p');
    // The path of 400 characters must arrive whole, and the blanks inside a file or player name
    // belong to the value.
    ReadMain({"JournalSaveFile=my journal.txt", "CdRomDataPath=" + longPath, "AcctID=", "PlayerName=Ann Lee"});
    EXPECT_EQ(GetConfigSettings().journalSaveFile, "my journal.txt");
    // Naming a journal file also switches the saving of the journal on.
    EXPECT_TRUE(GetBoolOption(u"SaveJournal"));
    EXPECT_EQ(GetConfigSettings().dataPath, longPath);
    EXPECT_EQ(GetConfigSettings().playerName, "Ann Lee");

    // ReadConfigValue fetches a value from the file itself and ends it at the first blank. Code
    // that needs a text with blanks has to take it from the settings.
    std::string raw;
    EXPECT_TRUE(ReadConfigValue(ConfigKey::JournalSaveFile, raw));
    EXPECT_EQ(raw, "my");
    // False means that the file has no line for this key.
    EXPECT_FALSE(ReadConfigValue(ConfigKey::UserLanguageCodeString, raw));
}

TEST_F(ConfigTest, SearchPathLinesReachTheFileManagerUntilItsListIsFull)
{
    SetExeDirectory(sandbox.Dir().Path().string());
    InitFileManager();
    // Starting the file manager may add paths of its own, so the test counts from here.
    int32_t before = GetSearchPathCount();
    std::string tooLong(600, 'x');
    // A folder name of 600 characters is too long for the list and its line is skipped, so three
    // lines add only two paths.
    ReadMain({"FileManagerAddSearchPath=/opt/extra", "FileManagerAddSearchPath=/opt/more/",
              "FileManagerAddSearchPath=/" + tooLong});
    // Stops here on a wrong count, since the entries looked up next might not exist.
    ASSERT_EQ(GetSearchPathCount(), before + 2);
    EXPECT_EQ(GetSearchPath(before)->path, "/opt/extra/"); // names are appended to it
    EXPECT_EQ(GetSearchPath(before + 1)->path, "/opt/more/");

    // A list already full skips further lines instead of ending the client.
    for (int32_t i = GetSearchPathCount(); i < kMaxSearchPaths; ++i)
        AddSearchPath("/opt/filler/");
    ApplyConfigKey(ConfigKey::FileManagerAddSearchPath, "/opt/late", true);
    EXPECT_EQ(GetSearchPathCount(), kMaxSearchPaths);
    // The full list and the folder are global and would otherwise be handed on to the next test.
    ShutdownFileManager();
    SetExeDirectory("");
}

TEST_F(ConfigTest, LoginServersComeOnlyFromTheLoginFileAndStopAtEight)
{
    // The main file may not name login servers; this line is well formed and still has no effect.
    ReadMain({"LoginServer=10.0.0.1,7775"});
    EXPECT_TRUE(GetConfigSettings().loginServers.empty());

    std::string lines;
    lines += "LoginServer=10.0.0.1,7775\r\nLoginServer=login.example.net,2593\r\n";
    // These eight lines follow two others, which makes ten for eight places, so the last two are
    // dropped.
    for (int i = 0; i < 8; ++i)
        lines += "LoginServer=10.0.0." + std::to_string(i + 2) + ",1000" + std::to_string(i) + "\r\n";
    lines += "BackupLoginServer=10.1.2.3,80\r\n";
    sandbox.Dir().WriteFile("login.cfg", lines);
    ReadConfigFile("login.cfg", false);

    const ConfigSettings& s = GetConfigSettings();
    ASSERT_EQ(s.loginServers.size(), kMaxLoginServers);
    EXPECT_EQ(s.currentLoginServer, 0);
    // The first group is the top byte: 10 shifted left by 24, plus 1, is 0x0A000001.
    EXPECT_EQ(s.loginServers[0].address, 0x0A000001u);
    EXPECT_EQ(s.loginServers[0].port, 7775);
    EXPECT_TRUE(s.loginServers[0].host.empty());
    EXPECT_EQ(s.loginServers[1].host, "login.example.net,2593"); // resolved when used
    EXPECT_EQ(s.loginServers[1].address, 0u);
    ASSERT_EQ(s.backupLoginServers.size(), 1u);
    EXPECT_EQ(s.backupLoginServers[0].host, "10.1.2.3,80"); // a two-digit port is not the dotted form
}

TEST_F(ConfigTest, PerCharacterFileReplacesMainAndCannotSetAccountKeys)
{
    // Sound is on by default, so this "off" would show if the main file were read as well.
    WriteMain("Sound=off\r\nClientLogin=5\r\n");
    sandbox.Dir().WriteFile("Desktop/acct/Shard/Ann/qv.cfg",
                            ConfigText({"Music=off", "ClientLogin=7", "NextLoginKey=9", "FullScreen=on"}));
    // Once all three names are set they decide which file is read, even over the name passed to
    // ReadConfigFile.
    SetAccountName("acct");
    SetShardName("Shard");
    SetCharacterName("Ann");
    SetAccountPasswordRemembered(true);
    ReadConfigFile("ignored.cfg", true);

    EXPECT_TRUE(GetBoolOption(u"Sound")); // the main file was not read
    EXPECT_FALSE(GetBoolOption(u"Music"));
    // Account keys keep their defaults although the character's file gives 7 and 9. FullScreen is
    // refused there in the same way, while Music from the same file applies.
    EXPECT_EQ(GetConfigSettings().clientLogin, 0);
    EXPECT_EQ(GetConfigSettings().nextLoginKey, 0);
    EXPECT_FALSE(GetBoolOption(u"FullScreen"));
}

TEST_F(ConfigTest, FirstReadOfANewPlayerTurnsTheObscenityFilterOffOnce)
{
    // Written without ReadMain, whose ClientLogin line would prevent the first-run step.
    WriteMain("Sound=on\r\n");
    ReadConfigFile("qv.cfg", true);
    EXPECT_FALSE(GetBoolOption(u"ObscenityFilter"));
    EXPECT_EQ(sandbox.Read("qv.cfg"), "Sound=on\r\nObscenityFilter=off\r\n");

    // Sets the opposite of what the file holds, so the value after the second read can come only
    // from the file. The bytes must stay the same, with no second filter line.
    SetBoolOption(u"ObscenityFilter", true);
    ReadConfigFile("qv.cfg", true);
    EXPECT_FALSE(GetBoolOption(u"ObscenityFilter")); // read from the file, not switched again
    EXPECT_EQ(sandbox.Read("qv.cfg"), "Sound=on\r\nObscenityFilter=off\r\n");
}

TEST_F(ConfigTest, WriteConfigKeyReplacesOneLineInPlaceOrAppends)
{
    // A key is found whatever its case and rewritten in the spelling of the table. The new line
    // ends in "\r\n" even in a file with plain "\n", while the other lines keep their ends. A last
    // line without an end gets one before a new line is added, or the two would run together.
    // OrderCache is not mistaken for the longer OrderCacheOnStartup. Line ends inside a value are
    // removed, so a player name cannot bring in a "Sound" line of its own.
    struct Case {
        const char* before;
        int32_t code;
        const char* value;
        const char* after;
    } cases[] = {
        {"; mine\r\nspamlimit=5\r\nSound=on\r\n", ConfigKey::SpamLimit, "9", "; mine\r\nSpamLimit=9\r\nSound=on\r\n"},
        {"a=1\nSpamLimit=5\nb=2\n", ConfigKey::SpamLimit, "9", "a=1\nSpamLimit=9\r\nb=2\n"},
        {"a=1\r\n", ConfigKey::SpamLimit, "7", "a=1\r\nSpamLimit=7\r\n"},
        {"a=1", ConfigKey::SpamLimit, "7", "a=1\r\nSpamLimit=7\r\n"},
        {"OrderCache=startup\r\n", ConfigKey::OrderCacheOnStartup, "on",
         "OrderCache=startup\r\nOrderCacheOnStartup=on\r\n"},
        {"x=1\r\n", ConfigKey::PlayerName, "a\r\nSound=off", "x=1\r\nPlayerName=aSound=off\r\n"},
    };
    for (const Case& c : cases) {
        WriteMain(c.before);
        WriteConfigKey(c.code, c.value);
        EXPECT_EQ(sandbox.Read("qv.cfg"), c.after) << c.before;
    }
}

TEST_F(ConfigTest, SettingsThatCannotBeSavedAreReportedOnceAndTheClientGoesOn)
{
    using Fault = fixtures::FailingFileLayer::Fault;
    for (Fault fault : {Fault::ReadOnlyFolder, Fault::DiskFull}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // The second fault must start like the first one.
        ResetConfigSettings();
        // The message is given once until this is reset; without it the second fault would stay
        // silent.
        ResetSaveFailureReportForTesting();
        WriteMain("SpamLimit=5\r\nSound=on\r\n");
        // Created only after the starting file is written, as its faults would hit that write too.
        fixtures::FailingFileLayer layer(fault);
        testing::internal::CaptureStderr();
        // Rewriting a key, adding one, and rewriting again: the run goes on and says so once.
        WriteConfigKey(ConfigKey::SpamLimit, "9");
        WriteConfigKey(ConfigKey::Music, "off");
        WriteConfigKey(ConfigKey::Sound, "off");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("qv.cfg: "), std::string::npos) << err;
        // Finding the text at the same place from both ends means that it is not repeated.
        EXPECT_EQ(err.find("could not be saved"), err.rfind("could not be saved")) << err;
        // A failed save must leave the old file whole, neither emptied nor half written.
        EXPECT_EQ(sandbox.Read("qv.cfg"), "SpamLimit=5\r\nSound=on\r\n");
        // Reporting once does not mean trying once: each of the three writes still goes to the
        // disk.
        EXPECT_GE(layer.Attempts(), 3);
    }
    // Leaves the report ready for later tests in the same process.
    ResetSaveFailureReportForTesting();
}

TEST_F(ConfigTest, AccountPasswordLinesAreWrittenOnlyWhileRemembered)
{
    WriteMain("RememberAcctPW=on\r\nSound=on\r\n");
    // The file says "on", but the client's own flag is still off, and the flag decides. Writing
    // the key then removes its old line, and the password after it adds none.
    WriteConfigKey(ConfigKey::RememberAcctPW, "on");
    WriteConfigKey(ConfigKey::AcctPassword, "hunter2");
    EXPECT_EQ(sandbox.Read("qv.cfg"), "Sound=on\r\n");

    SetAccountPasswordRemembered(true);
    WriteConfigKey(ConfigKey::AcctPassword, "hunter2");
    std::string file = sandbox.Read("qv.cfg");
    EXPECT_EQ(file.find("hunter2"), std::string::npos); // never in clear
    EXPECT_NE(file.find("AcctPassword=enc1:"), std::string::npos);

    // Reading the line back has to give the clear text again, which proves that the stored form
    // can be undone. The flag must still be on, or the value would be dropped.
    ReadConfigFile("qv.cfg", true);
    EXPECT_EQ(GetConfigSettings().accountPassword, "hunter2");
}

TEST_F(ConfigTest, RotatedPasswordsOfOlderFilesStillLoad)
{
    SetAccountPasswordRemembered(true);
    // A value without the "enc1:" mark is taken as the older form, in which letters are moved by
    // 13 places: n, o, p become a, b, c.
    ReadMain({"AcctPassword=nop", "Password=nop"});
    EXPECT_EQ(GetConfigSettings().accountPassword, "abc");
    EXPECT_EQ(GetConfigSettings().password, "abc");
}

TEST_F(ConfigTest, AccountPasswordIsNotAppliedWhileNotRemembered)
{
    // This is the line that loads in the test above, but without the flag its value is dropped.
    ReadMain({"AcctPassword=nop"});
    EXPECT_EQ(GetConfigSettings().accountPassword, "");
}

TEST_F(ConfigTest, WriteConfigKeyTargetsThePerCharacterFileWhenOneIsChosen)
{
    WriteMain("Sound=on\r\n");
    // Each file holds only one of the two keys, so a write to the wrong file would add a line
    // there and show in the comparison.
    sandbox.Dir().WriteFile("Desktop/acct/Shard/Ann/qv.cfg", "Music=on\r\n");
    SetAccountName("acct");
    SetShardName("Shard");
    SetCharacterName("Ann");
    WriteConfigKey(ConfigKey::Music, "off");
    // The global form goes to the main file even though a character is chosen.
    WriteGlobalConfigKey(ConfigKey::Sound, "off");
    EXPECT_EQ(sandbox.Read("Desktop/acct/Shard/Ann/qv.cfg"), "Music=off\r\n");
    EXPECT_EQ(sandbox.Read("qv.cfg"), "Sound=off\r\n");
}

TEST_F(ConfigTest, ServerSuppliedTextCannotSetLocalOnlyKeys)
{
    // Sound is the control: it is applied, so the other lines are refused for their keys and not
    // because the whole text was dropped. The password line would load as a value if it were
    // accepted.
    ApplyConfigText("Sound=off\r\nLoginServerFile=/etc/passwd\r\nCdRomDataPath=/\r\nPassword=nop\r\n"
                    "FileManagerAddSearchPath=/tmp\r\n",
                    true, true, true);
    EXPECT_FALSE(GetBoolOption(u"Sound"));
    EXPECT_EQ(GetLoginServerFile(), "login.cfg");
    EXPECT_EQ(GetConfigSettings().dataPath, "");
    EXPECT_EQ(GetConfigSettings().password, "");
}

TEST(ConfigAddress, DottedFormNeedsFourGroupsAndAFourOrFiveDigitPort)
{
    struct Case {
        const char* text;
        bool dotted;
    } cases[] = {{"10.0.0.1,7775", true},  {"127.0.0.1,2593", true},  {"1.2.3.4,65535", true},
                 {"10.0.0.1,80", false},   {"10.0.0.1,123456", false}, {"10.0.0,7775", false},
                 {"1000.0.0.1,7775", false}, {"10.0.0.1,7775x", false}, {"host,7775", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDottedAddressWithPort(c.text), c.dotted) << c.text;
}

// Before, port 99999 connected to 34463, port 68129 to 2593 and 383.0.0.1 to 127.0.0.1: the
// values were cut down to 16 and 8 bits. Such a line is refused, naming the file and the line,
// and the lines around it are read as before.
TEST_F(ConfigTest, AServerOutOfRangeIsRefusedWithItsFileAndLine)
{
    struct Case {
        const char* value;
        const char* reason; // "" when the line is used
    } cases[] = {{"127.0.0.1,2593", ""},
                 {"login.example.net,2593", ""},
                 {"10.0.0.1,80", ""},
                 {"1.2.3.4,65535", ""},
                 {"127.0.0.1,99999", "the port 99999 is not a number from 1 to 65535"},
                 {"127.0.0.1,68129", "the port 68129 is not a number from 1 to 65535"},
                 {"127.0.0.1,0", "the port 0 is not a number from 1 to 65535"},
                 {"127.0.0.1,123456", "the port 123456 is not a number from 1 to 65535"},
                 {"host.example.net,70000", "the port 70000 is not a number from 1 to 65535"},
                 {"383.0.0.1,2593", "the address 383.0.0.1 is not an IPv4 address"},
                 {"383.0.0.1,80", "the address 383.0.0.1 is not an IPv4 address"},
                 {"1.2.3,2593", "the address 1.2.3 is not an IPv4 address"},
                 {"127.0.0.1", "no port is given"},
                 {",2593", "no address is given"}};
    for (const Case& c : cases) {
        ResetConfigSettings();
        sandbox.Dir().WriteFile("login.cfg", std::string("; shard\r\nLoginServer=") + c.value +
                                                 "\r\nLoginServer=10.9.8.7,7775\r\n");
        ReadConfigFile("login.cfg", false);
        const ConfigSettings& s = GetConfigSettings();
        const bool used = c.reason[0] == '\0';
        ASSERT_EQ(s.loginServers.size(), used ? 2u : 1u) << c.value;
        EXPECT_EQ(s.loginServers.back().address, 0x0A090807u) << c.value;
        EXPECT_EQ(s.loginServers.back().port, 7775) << c.value;
        if (used) {
            EXPECT_TRUE(GetConfigProblems().empty()) << c.value;
            continue;
        }
        // One bad line gives one problem, and the check must stop here if there is none to index.
        ASSERT_EQ(GetConfigProblems().size(), 1u) << c.value;
        const std::string& problem = GetConfigProblems()[0];
        EXPECT_EQ(problem.rfind(std::string("login.cfg, line 2: LoginServer=") + c.value + " is not used: ", 0), 0u)
            << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
    // The same check holds for the other server settings.
    ResetConfigSettings();
    ReadMain({"EditServer=10.0.0.1,70000", "TranslationServerIPAddress=300.1.1.1,28888"});
    ASSERT_EQ(GetConfigProblems().size(), 2u);
    EXPECT_EQ(GetConfigSettings().editServerAddress, 0u);
    EXPECT_EQ(GetConfigProblems()[0].rfind("qv.cfg, line 1: EditServer=", 0), 0u) << GetConfigProblems()[0];
}

// An empty login.cfg ended in "Couldn't connect... try again in a few moments"; the file is
// named instead.
TEST_F(ConfigTest, ALoginFileWithoutAServerIsNamed)
{
    sandbox.Dir().WriteFile("login.cfg", "");
    ReadConfigFile("login.cfg", false);
    // Reading an empty file reports nothing by itself. This separate check looks at the servers
    // gathered so far and so has to come after the read.
    CheckLoginServerNamed("login.cfg");
    ASSERT_EQ(GetConfigProblems().size(), 1u);
    EXPECT_EQ(GetConfigProblems()[0], "login.cfg names no login server: a line LoginServer=address,port is needed");
    // The text for the player is the same sentence that the problem list holds.
    EXPECT_EQ(NoLoginServerText(), GetConfigProblems()[0]);

    // Clears the problem of the first half, which would otherwise still be listed at the end.
    ResetConfigSettings();
    sandbox.Dir().WriteFile("login.cfg", "LoginServer=127.0.0.1,2593\r\n");
    ReadConfigFile("login.cfg", false);
    CheckLoginServerNamed("login.cfg");
    EXPECT_TRUE(GetConfigProblems().empty());
}

TEST(ConfigAddress, ResolveHostPortSplitsAtTheCommaAndLeavesOutputsOnFailure)
{
    // 9 occurs in none of the expected results, so an output that was not written can be
    // recognised.
    int32_t a = 9, b = 9, c = 9, d = 9, port = 9;
    ResolveHostPort("127.0.0.1,2593", a, b, c, d, port);
    EXPECT_EQ((std::array<int32_t, 5>{a, b, c, d, port}), (std::array<int32_t, 5>{127, 0, 0, 1, 2593}));

    // A port no connection can have is none, never cut to 16 bits.
    ResolveHostPort("127.0.0.1,99999", a, b, c, d, port);
    EXPECT_EQ(port, 0);

    // The calls above have changed the outputs. The ending ".invalid" is reserved and never
    // resolves, so the failure does not depend on the network.
    a = b = c = d = port = 9;
    ResolveHostPort("no-such-host.invalid,2593", a, b, c, d, port);
    // Even the port stays at 9, although its text was readable: the outputs change together or not
    // at all.
    EXPECT_EQ((std::array<int32_t, 5>{a, b, c, d, port}), (std::array<int32_t, 5>{9, 9, 9, 9, 9}));
}

} // namespace
