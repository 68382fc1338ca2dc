/*
 * Checks the ground that settings files stand on: cutting bytes into lines, turning account, shard
 * and character names into a folder path, and replacing a file by a rename. The three names are
 * process-wide state and must be set before CharacterFilePath or WriteConfigKey, which pick their
 * file from them. Write tests compare the exact bytes on disk inside a sandbox.
 */
#include "core/Config.h"
#include "core/ConfigFiles.h"
#include "core/ConfigKeys.h"
#include "core/DataFiles.h"
#include "fixtures/ConfigWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

TEST(ConfigLines, EveryLineEndFormSplitsOnce)
{
    // "\r\n" and "\n\r" each count as one line end, but two equal bytes count as two and leave an
    // empty line between them. An end that closes the text starts no further line, so "\n" is one
    // empty line and "" is none.
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}},   {"a\n\rb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},     {"a\n\nb", {"a", "", "b"}}, {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},                   {"\n", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const ConfigLine& line : SplitConfigLines(c.bytes))
            got.push_back(line.text);
        EXPECT_EQ(got, c.lines) << c.bytes;
    }
}

TEST(ConfigLines, LongLinesAreKeptWhole)
{
    // The value must come through in full, neither cut nor continued on a second line.
    std::string value(5000, 'v');
    auto lines = SplitConfigLines("JournalSaveFile=" + value + "\r\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(SplitConfigLine(lines[0].text, false).value, value);
}

// Outside names must each stay one folder below "Desktop": the path has exactly five parts,
// none of them a parent reference, and no control character survives.
TEST(CharacterPaths, HostileNamesStayOneHarmlessComponentEach)
{
    fixtures::ConfigSandbox sandbox;
    const char* names[] = {"../x", "a/b", "..", "a\\..\\b", "bell\x07\n", "/", ".", "C:\\Windows"};
    for (const char* hostile : names) {
        // One of the three names is hostile in each round and the other two stay ordinary, so each
        // position is tried by itself.
        for (int which = 0; which < 3; ++which) {
            SetAccountName(which == 0 ? hostile : "acct");
            SetShardName(which == 1 ? hostile : "Shard");
            SetCharacterName(which == 2 ? hostile : "Ann");
            std::string path = CharacterFilePath("qv.cfg", true);
            std::vector<std::string> parts;
            for (const auto& part : std::filesystem::path(path))
                parts.push_back(part.string());
            // The parts are "Desktop", account, shard, character and file name. A wrong count ends
            // the test here, before the fixed indexes below are used.
            ASSERT_EQ(parts.size(), 5u) << path;
            EXPECT_EQ(parts[0], "Desktop");
            EXPECT_EQ(parts[4], "qv.cfg");
            for (const std::string& part : parts) {
                EXPECT_NE(part, "..") << path;
                EXPECT_NE(part, ".") << path;
                // Without the cast, bytes from 0x80 up could be negative and would be taken for
                // control characters.
                for (char ch : part)
                    EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << path;
            }
        }
    }
}

TEST(CharacterPaths, WritesWithHostileNamesLandInsideTheDesktopFolder)
{
    fixtures::ConfigSandbox sandbox;
    // A name made of dots alone has its dots escaped, but in "../victim" escaping the slash is
    // enough, since "..%2Fvictim" is an ordinary folder name.
    std::filesystem::create_directories(sandbox.Dir() / "Desktop" / "%2E%2E" / "..%2Fvictim" / "..%2Fx");
    // Two bystander files hold the old value, so a write that strays out of the character's folder
    // or falls back to the shared file would change one of them.
    sandbox.Dir().WriteFile("victim/qv.cfg", "Sound=on\r\n");
    sandbox.Dir().WriteFile("qv.cfg", "Sound=on\r\n");
    SetAccountName("..");
    SetShardName("../victim");
    SetCharacterName("../x");
    // The character has no "qv.cfg" yet; the write creates it in that folder.
    WriteConfigKey(ConfigKey::Sound, "off");
    EXPECT_EQ(sandbox.Read("victim/qv.cfg"), "Sound=on\r\n");
    EXPECT_EQ(sandbox.Read("Desktop/%2E%2E/..%2Fvictim/..%2Fx/qv.cfg"), "Sound=off\r\n");
    EXPECT_EQ(sandbox.Read("qv.cfg"), "Sound=on\r\n");
}

// Names the server or the player chose that differ must never share a folder, and no account
// may share the folder of the settings stored on the server.
TEST(CharacterPaths, DistinctNamesGetDistinctFoldersApartFromTheServerStoredOne)
{
    fixtures::ConfigSandbox sandbox;
    // Many of these would meet if the escaping lost information. "/" is written as "%2F", so a
    // name that already reads "%2F" must become something else, and the lone byte in "Zo\xEB" must
    // not end up like the literal text "Zo%EB". The empty name needs a folder of its own too, or
    // the path would have only four parts.
    const std::vector<std::string> names = {"", ".", "..", "/", "\\", "_", "%", "%2F", "a/b", "a\\b", "a_b",
                                            "a:b", "a.b", "Ann", "ann", "Ann ", "Ann_", "Ann.", "\x01", "common",
                                            "Zo\xEB", "Zo%EB", "\xC3\xA9", "\xC3", "%C3", "\xC2\x85"};
    for (int which = 0; which < 3; ++which) {
        std::set<std::string> seen;
        // The set drops repeated names, which would otherwise be reported as a shared folder.
        std::set<std::string> distinct(names.begin(), names.end());
        for (const std::string& name : distinct) {
            SetAccountName(which == 0 ? name : "acct");
            SetShardName(which == 1 ? name : "Shard");
            SetCharacterName(which == 2 ? name : "Ann");
            const std::string path = CharacterFilePath("qv.cfg", false);
            EXPECT_TRUE(seen.insert(path).second) << "shared folder: " << path;
            const std::filesystem::path parts(path);
            EXPECT_EQ(std::distance(parts.begin(), parts.end()), 5) << path;
        }
    }
    // Ordinary names keep the folders they always had.
    SetAccountName("bob");
    SetShardName("Great Lakes");
    SetCharacterName("Ann");
    EXPECT_EQ(CharacterFilePath("qv.cfg", false), "Desktop/bob/Great Lakes/Ann/qv.cfg");

    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const char* account : {"common", "Common", "COMMON"}) {
        SetAccountName(account);
        EXPECT_NE(CharacterFilePath("qv.cfg", false).rfind("Desktop/common/", 0), 0u) << account;
        EXPECT_NE(CharacterFilePath("qv.cfg", false).rfind("Desktop/Common/", 0), 0u) << account;
    }
}

TEST(AtomicWrite, ReplacesTheFileAndKeepsItsMode)
{
    fixtures::ConfigSandbox sandbox;
    std::string path = (sandbox.Dir() / "qv.cfg").string();
    sandbox.Dir().WriteFile("qv.cfg", "old\r\n");
    // The rename puts a new file in place of the old one, so the mode has to be carried over to
    // it.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(WriteFileAtomically(path, "new\r\n"));
    EXPECT_EQ(sandbox.Read("qv.cfg"), "new\r\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Dir().Path()))
        EXPECT_EQ(entry.path().filename(), "qv.cfg"); // no temporary file left behind
}

TEST(AtomicWriteDeathTest, CrashBeforeTheRenameLeavesTheOldFile)
{
    // In this style the child process starts the program afresh rather than going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fixtures::ConfigSandbox sandbox;
    sandbox.Dir().WriteFile("qv.cfg", "SpamLimit=5\r\nSound=on\r\n");
    struct CrashBeforeRename final : AtomicWriteObserver {
        // _exit ends the process at once, with no destructors or exit handlers, as a crash would.
        // The code 3 tells this exit from other ways to end.
        void BeforeRename() override { _exit(3); }
    } crash;
    EXPECT_EXIT(
        {
            SetAtomicWriteObserver(&crash);
            WriteConfigKey(ConfigKey::SpamLimit, "9");
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(sandbox.Read("qv.cfg"), "SpamLimit=5\r\nSound=on\r\n");
}

} // namespace
