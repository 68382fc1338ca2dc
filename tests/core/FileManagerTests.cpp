#include "core/FileManager.h"
#include "core/Memory.h"
#include "fixtures/ClientFolder.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

bool ExitedNonZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

std::string ReadStream(FILE* stream)
{
    std::string text;
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, n);
    return text;
}

std::string ReadPath(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileManagerResolve, WindowsNamesFindFilesWhateverTheirCase)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("music/digital/config.txt", "tracks");
    folder.WriteFile("Data/Art.MUL", "art");
    std::string root = folder.Path().string() + "/";
    struct Case {
        const char* given;
        const char* expected; // relative to the folder
    } cases[] = {
        {"MUSIC\\DIGITAL\\CONFIG.TXT", "music/digital/config.txt"},
        {"music/digital/config.txt", "music/digital/config.txt"},
        {"data\\art.mul", "Data/Art.MUL"},
        {"DATA/new.txt", "Data/new.txt"},          // a new file keeps its own spelling
        {"missing\\Deeper\\x.txt", "missing/Deeper/x.txt"},
        // The folder, or the one above it, exists as spelt.
        {"Data\\ART.mul", "Data/Art.MUL"},
        {"Data/Missing/ART.mul", "Data/Missing/ART.mul"},
        {"music/DIGITAL/config.TXT", "music/digital/config.txt"},
        {"Data/../DATA/art.mul", "Data/../Data/Art.MUL"},
        {"Data/Art.MUL/x", "Data/Art.MUL/x"}, // below a file: nothing to match
        {"data//art.mul", "Data/Art.MUL"},    // a doubled separator is dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveFilePath(root + c.given), root + c.expected) << c.given;

    // A path found as spelt hands back the status its look read; one matched without case, or
    // missing, says it has none.
    struct stat status {};
    bool spelt = false;
    EXPECT_EQ(ResolveFilePath(root + "music\\digital\\config.txt", status, spelt), root + "music/digital/config.txt");
    EXPECT_TRUE(spelt);
    EXPECT_EQ(status.st_size, 6);
    for (const char* other : {"MUSIC/DIGITAL/CONFIG.TXT", "DATA/new.txt"}) {
        spelt = true;
        (void)ResolveFilePath(root + other, status, spelt);
        EXPECT_FALSE(spelt) << other;
    }

    FILE* stream = FileOpen("MUSIC\\DIGITAL\\CONFIG.TXT", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadStream(stream), "tracks");
    FileClose(stream);
}

// Many names looked up in one folder at once resolve as each would alone: the name as spelt
// before a case variant, a case variant found, and nothing for a name the folder lacks. A folder
// that cannot be listed, or a name with a folder in it, is left to the full resolution.
TEST(FileManagerResolve, NamesLookedUpTogetherInAFolderResolveAsEachAlone)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("Data/Art.MUL", "art");
    folder.WriteFile("Data/map0.mul", "lower");
    folder.WriteFile("Data/MAP0.MUL", "upper");
    folder.WriteFile("Data/Sub/x.mul", "x");
    const std::string data = folder.Path().string() + "/Data/";
    const char* const names[] = {"art.mul", "Art.MUL", "MAP0.MUL", "map0.mul", "Map0.Mul", "missing.mul", "sub"};
    std::vector<std::string> paths;
    ASSERT_TRUE(ResolveNamesInFolder(data, names, paths));
    ASSERT_EQ(paths.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string alone = ResolveFilePath(data + names[i]);
        EXPECT_EQ(paths[i], std::string(names[i]) == "missing.mul" ? "" : alone) << names[i];
    }
    EXPECT_EQ(paths[2], data + "MAP0.MUL");
    EXPECT_EQ(paths[3], data + "map0.mul");
    EXPECT_EQ(paths[6], data + "Sub");

    paths = {"kept"};
    const char* const nested[] = {"Sub/x.mul"};
    EXPECT_FALSE(ResolveNamesInFolder(data, nested, paths));
    EXPECT_FALSE(ResolveNamesInFolder(folder.Path().string() + "/Missing/", names, paths));
    EXPECT_FALSE(ResolveNamesInFolder(data.substr(0, data.size() - 1), names, paths)); // no closing separator
    EXPECT_EQ(paths, std::vector<std::string>{"kept"});
}

// The case-blind match keeps the names of folders that have not changed for a while; a folder
// that changes after that (a file added, removed, or the folder replaced) is read again, even when
// its modification time is put back to what it was.
TEST(FileManagerResolve, AFolderChangedSinceItsNamesWereKeptIsReadAgain)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("Data/Art.MUL", "art");
    const std::filesystem::path data = folder / "Data";
    const std::string root = folder.Path().string() + "/";
    // Modified an hour ago, always the same time: its names may be kept. Setting the time is a
    // change of the folder's status too, which must lie a tick of the file system's clock before
    // the names are read.
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    timespec tick{};
    ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
    auto settle = [&] {
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, data.c_str(), times, 0), 0);
        std::this_thread::sleep_for(std::chrono::nanoseconds(tick.tv_nsec) + std::chrono::milliseconds(1));
    };
    settle();
    ASSERT_EQ(ResolveFilePath(root + "Data/art.mul"), root + "Data/Art.MUL");

    struct Change {
        const char* what;
        void (*make)(const std::filesystem::path& data);
        const char* given;
        const char* expected; // relative to the folder
    } changes[] = {
        {"a file added", [](const std::filesystem::path& d) { std::ofstream(d / "Hues.MUL") << "hues"; },
         "data\\HUES.mul", "Data/Hues.MUL"},
        {"a file removed", [](const std::filesystem::path& d) { std::filesystem::remove(d / "Art.MUL"); },
         "Data\\art.mul", "Data/art.mul"},
        {"the folder replaced",
         [](const std::filesystem::path& d) {
             std::filesystem::rename(d, d.string() + ".old");
             std::filesystem::create_directory(d);
             std::ofstream(d / "ART.mul") << "new art";
         },
         "Data\\art.mul", "Data/ART.mul"},
    };
    for (const Change& change : changes) {
        change.make(data);
        settle();
        EXPECT_EQ(ResolveFilePath(root + change.given), root + change.expected) << change.what;
    }
}

TEST(FileManagerSearch, ListHoldsCommandLineFolderTwiceThenTutorialFolders)
{
    fixtures::ClientFolder folder;
    std::string root = folder.Path().string() + "/";
    ASSERT_EQ(GetSearchPathCount(), 4);
    EXPECT_EQ(GetSearchPath(0)->path, root);
    EXPECT_EQ(GetSearchPath(1)->path, root);
    EXPECT_EQ(GetSearchPath(2)->path, root + "tutorial/");
    EXPECT_EQ(GetSearchPath(3)->path, "tutorial/");
    EXPECT_EQ(GetSearchPath(4), nullptr);
    EXPECT_EQ(GetSearchPath(-1), nullptr);
    EXPECT_STREQ(GetExeDirectory(), root.c_str());
}

TEST(FileManagerSearch, DiscDirectoryFromSettingsIsSearchedAfterTheClientDirectory)
{
    fixtures::ClientFolder folder;
    fixtures::TempDir disc;
    disc.WriteFile("client/only-on-disc.txt", "disc");
    platform::SetSettingOverride(kInstallSettingsKey, "InstCDPath", disc.Path().string());
    folder.Restart();
    std::string discClient = disc.Path().string() + "/client/";
    EXPECT_STREQ(GetDiscDirectory(), discClient.c_str());
    EXPECT_EQ(GetSearchPath(2)->path, discClient);
    EXPECT_EQ(GetSearchPath(4)->path, discClient + "tutorial/");
    EXPECT_EQ(std::string(MakeDiscPath("x.mul")), discClient + "x.mul");
    FILE* stream = FileOpen("ONLY-ON-DISC.TXT", "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadStream(stream), "disc");
    FileClose(stream);
}

TEST(FileManagerSearch, ExePathSettingGivesTheProgramsFolderWithoutMinusR)
{
    fixtures::ClientFolder folder;
    ShutdownFileManager();
    SetExeDirectory("");
    platform::SetSettingOverride(kInstallSettingsKey, "ExePath", folder.Path().string() + "/client.exe");
    InitFileManager();
    std::string root = folder.Path().string() + "/";
    EXPECT_STREQ(GetExeDirectory(), root.c_str());
    EXPECT_EQ(GetSearchPathCount(), 3); // the folder once, then the two tutorial folders
}

TEST(FileManagerOpen, CaseVariantOfAKnownNameReusesItsRowAndPlace)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("tutorial/Intro.txt", "tutorial copy");
    FILE* first = FileOpen("intro.txt", "rb");
    ASSERT_NE(first, nullptr);
    FileClose(first);
    int32_t rows = GetOpenFileRowCount();

    // A copy that appears later in an earlier search path is not picked up: known names are
    // never searched again.
    folder.WriteFile("intro.txt", "client copy");
    FILE* second = FileOpen("INTRO.TXT", "rb");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ReadStream(second), "tutorial copy");
    EXPECT_EQ(GetOpenFileRowCount(), rows);
    EXPECT_EQ(GetOpenFileOpenCount("Intro.txt"), 2);
    FileClose(second);
}

TEST(FileManagerOpen, ReopeningAnOpenNameClosesTheEarlierStreamFirst)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("a.txt", "abc");
    FILE* first = FileOpen("a.txt", "rb");
    ASSERT_NE(first, nullptr);
    FILE* second = FileOpen("a.txt", "rb");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetOpenFileSize(second), 3);
    EXPECT_EQ(ReadStream(second), "abc");
    FileClose(second);
    FileClose(second); // already closed: nothing happens
    FileClose(nullptr);
}

TEST(FileManagerOpen, MissingNameGivesNullAndNewFilesGoToTheClientDirectory)
{
    fixtures::ClientFolder folder;
    EXPECT_EQ(FileOpen("nowhere.txt", "rb"), nullptr);
    EXPECT_EQ(GetOpenFileRowCount(), 0);
    FILE* out = FileOpen("Desktop.cfg", "wb");
    ASSERT_NE(out, nullptr);
    FileWrite("x", 1, 1, out);
    FileClose(out);
    EXPECT_EQ(ReadPath(folder / "Desktop.cfg"), "x");
}

TEST(FileManagerOpen, ConfiguredSearchPathWithoutSeparatorIsJoinedDirectly)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("prefix-name.txt", "joined");
    AddSearchPath(folder.Path().string() + "/prefix-");
    const char* found = FindInSearchPath(GetSearchPath(GetSearchPathCount() - 1), "name.txt");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), folder.Path().string() + "/prefix-name.txt");
}

TEST(FileManagerReadAll, ReadsWholeFilesAndLeavesTheBufferAloneForEmptyOrMissingOnes)
{
    fixtures::ClientFolder folder;
    folder.WriteFile("full.bin", "0123456789");
    folder.WriteFile("empty.bin", "");
    void* buffer = nullptr;
    ASSERT_EQ(FileReadAll("FULL.BIN", &buffer), 10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::memcmp(buffer, "0123456789", 10), 0);
    MemFree(buffer);

    char own[4] = {};
    void* ownPointer = own;
    folder.WriteFile("four.bin", "wxyz");
    EXPECT_EQ(FileReadAll("four.bin", &ownPointer), 4);
    EXPECT_EQ(std::memcmp(own, "wxyz", 4), 0);

    void* untouched = nullptr;
    EXPECT_EQ(FileReadAll("empty.bin", &untouched), 0);
    EXPECT_EQ(FileReadAll("missing.bin", &untouched), 0);
    EXPECT_EQ(untouched, nullptr);
}

TEST(FileManagerPaths, ExePathInsertsOneSeparatorOnly)
{
    fixtures::ClientFolder folder;
    std::string root = folder.Path().string() + "/";
    EXPECT_EQ(std::string(MakeExePath("map0.mul")), root + "map0.mul");
}

TEST(FileManagerDeathTest, BrokenAssumptionsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fixtures::ClientFolder folder;
    EXPECT_EXIT(
        {
            for (int i = 0; i < 10; ++i)
                AddSearchPath("extra/");
        },
        ExitedNonZero, "");
    EXPECT_EXIT(FileSeek(stdin, 0, SEEK_SET), ExitedNonZero, "");
    EXPECT_EXIT(AddSearchPath(std::string(512, 'a')), ExitedNonZero, "");
}

TEST(FileManagerDeathTest, NoDiscDirectoryLeavesTheNameAloneAndOnlyAnEmptyDiscPathIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fixtures::ClientFolder folder;
    ASSERT_STREQ(GetDiscDirectory(), "");
    EXPECT_STREQ(MakeDiscPath("music\\x.mid"), "music\\x.mid");
    EXPECT_EXIT(MakeDiscPath(""), ExitedNonZero, "No support for this hardware version");
}

} // namespace
