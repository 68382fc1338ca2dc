/*
 * Runs the pending-patch pass on temporary folders, with processes and time supplied by a fake
 * environment. A test writes patpat.def and the files it names, calls Apply, then looks at the
 * files left on disk and at what the fake recorded: programs started, processes terminated and
 * virtual milliseconds slept. Further tests call the wait for the starter, the path resolution and
 * the verinfo reader and writer directly.
 */
#include "core/PendingPatch.h"
#include "fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as an empty string, so a match with non-empty text also shows
// that the file exists.
std::string ReadPath(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A process table on a virtual clock: nothing real is listed, ended or started.
class FakeEnvironment : public PatchEnvironment {
public:
    struct Process {
        int32_t pid;
        std::string name;
        int64_t endsAtMs;      // -1: runs until terminated
        // Terminating such a process sets its terminated flag but leaves it running.
        bool survivesTerminate = false;
        bool terminated = false;
    };
    std::optional<std::string> starterPath = "/opt/velmora/Starter.exe";
    std::vector<Process> processes;
    int64_t nowMs = 0;
    std::vector<std::pair<std::string, std::string>> started;

    bool Running(const Process& p) const
    {
        if (p.terminated && !p.survivesTerminate)
            return false;
        // The end time is exclusive: with endsAtMs 3000 the process runs at 2999 and has ended at
        // 3000.
        return p.endsAtMs < 0 || nowMs < p.endsAtMs;
    }
    std::optional<std::string> ReadStartExePath() override { return starterPath; }
    void EnumerateProcesses(const std::function<bool(int32_t, const std::string&)>& visit) override
    {
        for (const Process& p : processes)
            if (Running(p) && !visit(p.pid, p.name))
                return;
    }
    bool HasProcessEnded(int32_t pid) override
    {
        for (const Process& p : processes)
            if (p.pid == pid)
                return !Running(p);
        // A pid that is not in the table counts as ended.
        return true;
    }
    void TerminateProcess(int32_t pid) override
    {
        for (Process& p : processes)
            if (p.pid == pid)
                p.terminated = true;
    }
    // The clock moves only here, so code that polls without sleeping would never see a timed
    // process end.
    void Sleep(uint32_t ms) override { nowMs += ms; }
    bool StarterMappingExists() override { return false; }
    bool StartProgram(const std::string& path, const std::string& folder) override
    {
        started.emplace_back(path, folder);
        return true;
    }
    const Process& Get(int32_t pid) const
    {
        for (const Process& p : processes)
            if (p.pid == pid)
                return p;
        throw std::runtime_error("no such process");
    }
};

class PendingPatchTest : public testing::Test {
protected:
    bool Apply() { return ApplyPendingPatchIn(m_dir.Path().string(), m_env); }
    void Commands(const std::string& text) { m_dir.WriteFile("patpat.def", text); }
    fixtures::TempDir m_dir;
    FakeEnvironment m_env;
};

TEST_F(PendingPatchTest, NoCommandFileMeansNormalStart)
{
    EXPECT_FALSE(Apply());
    EXPECT_TRUE(m_env.started.empty());
}

TEST_F(PendingPatchTest, BlankCommandFileIsDeletedAndTheStarterRestartedInItsFolder)
{
    // Line ends alone make the file non-empty, so it counts as a patch without commands and the
    // starter is still restarted; a file of zero bytes does not.
    Commands("\r\n\r\n\n");
    EXPECT_TRUE(Apply());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "patpat.def"));
    ASSERT_EQ(m_env.started.size(), 1u);
    EXPECT_EQ(m_env.started[0].first, "/opt/velmora/Starter.exe");
    EXPECT_EQ(m_env.started[0].second, "/opt/velmora");
}

TEST_F(PendingPatchTest, EmptyOrOversizedCommandFileIsDeletedWithoutRestart)
{
    // 1048576 bytes is exactly 1 MiB, and a file of that size is already refused.
    for (size_t size : {size_t{0}, size_t{1048576}}) {
        Commands(std::string(size, '\n'));
        EXPECT_FALSE(Apply()) << size;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "patpat.def")) << size;
    }
    EXPECT_TRUE(m_env.started.empty());
}

TEST_F(PendingPatchTest, MoveAndReplaceReplacesOnlyWhenBothFilesExistInsideTheFolder)
{
    fixtures::TempDir outside;
    outside.WriteFile("secret.txt", "outside");
    m_dir.WriteFile("Client.exe", "old client");
    m_dir.WriteFile("patch/client.new", "new client");
    m_dir.WriteFile("keep.txt", "kept");
    m_dir.WriteFile("other.new", "other");
    // The target comes first and the source second. Names match whatever their case, and a
    // backslash separates folders, so the first line moves patch/client.new over Client.exe. The
    // five lines after it must each change nothing.
    Commands("MoveAndReplaceFile CLIENT.EXE PATCH\\CLIENT.NEW\r\n"
             "moveandreplacefile keep.txt missing.new\r\n"          // no source: target stays
             "moveandreplacefile absent.txt other.new\r\n"          // no target: nothing moved
             "moveandreplacefile ..\\escape.txt other.new\r\n"      // leaves the folder
             "moveandreplacefile " + (outside / "secret.txt").string() + " other.new\r\n"
             "moveandreplacefile keep.txt\r\n");                   // missing argument
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ReadPath(m_dir / "Client.exe"), "new client");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "patch/client.new"));
    EXPECT_EQ(ReadPath(m_dir / "keep.txt"), "kept");
    EXPECT_EQ(ReadPath(m_dir / "other.new"), "other");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "absent.txt"));
    EXPECT_EQ(ReadPath(outside / "secret.txt"), "outside");
}

TEST_F(PendingPatchTest, ChangePatchNumberUpdatesEveryEntryOfTheNameAndKeepsTheRest)
{
    // The eight words before Extra belong to that entry as skipped text and must be written back
    // unchanged. Base occurs twice, and both take 12; the second command has no valid number and
    // leaves that value alone.
    m_dir.WriteFile("verinfo", "Base 3\r\n0 word1 word2 1 2 3 4 5 Extra 7\r\nBase 4\r\nOther 9\r\n");
    Commands("changepatchnumber Base 12\r\nchangepatchnumber Base notanumber\r\n");
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ReadPath(m_dir / "verinfo"), "Base 12\r\n0 word1 word2 1 2 3 4 5 Extra 7\r\nBase 12\r\nOther 9\r\n");
}

TEST_F(PendingPatchTest, ChangePatchNumberForAnUnknownNameLeavesVerinfoUntouched)
{
    // Both entries share one line and no line end closes it, so comparing the bytes would also
    // expose a rewrite that changed nothing but the layout.
    const std::string original = "Base 3 Other 9";
    m_dir.WriteFile("verinfo", original);
    Commands("changepatchnumber Missing 12\n");
    EXPECT_TRUE(Apply());
    EXPECT_EQ(ReadPath(m_dir / "verinfo"), original);
}

TEST_F(PendingPatchTest, StarterThatEndsByItselfIsWaitedFor)
{
    // The name differs in case from the Starter.exe of starterPath and still has to match, while
    // bash must be left alone.
    m_env.processes = {{10, "bash", -1}, {11, "starter.EXE", 3000}};
    Commands("\n");
    EXPECT_TRUE(Apply());
    EXPECT_FALSE(m_env.Get(11).terminated);
    EXPECT_EQ(m_env.nowMs, 3000);
    EXPECT_FALSE(m_env.Get(10).terminated);
}

TEST_F(PendingPatchTest, StarterStillRunningAfterFifteenSecondsIsTerminated)
{
    m_env.processes = {{11, "Starter.exe", -1}};
    EXPECT_TRUE(WaitForStarterExit(m_env));
    EXPECT_TRUE(m_env.Get(11).terminated);
    // The clock still stands at 15000 on return, so no sleep follows the termination.
    EXPECT_EQ(m_env.nowMs, 15000);
}

TEST_F(PendingPatchTest, StarterThatSurvivesTerminationOrNoStarterPathFailsTheWait)
{
    m_env.processes = {{11, "Starter.exe", -1, true}};
    EXPECT_FALSE(WaitForStarterExit(m_env));
    FakeEnvironment noPath;
    noPath.starterPath.reset();
    EXPECT_FALSE(WaitForStarterExit(noPath));
}

using PendingPatchDeathTest = PendingPatchTest;

TEST_F(PendingPatchDeathTest, LeftoverCommandFileWithoutAStarterFailsOnceThenTheClientStarts)
{
    // The death statement must run in a fork of this process, so that the folder it cleans is
    // the one checked below.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    m_env.starterPath.reset();
    Commands("changepatchnumber Base 12\r\n");
    // The child process deletes patpat.def on the shared disk, so the parent sees it gone, but
    // changes the child makes to m_env are lost.
    EXPECT_EXIT(Apply(), testing::ExitedWithCode(1), "fatal: A patch could not be finished");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "patpat.def"));
    // This call runs in the parent and finds no command file, which is a normal start.
    EXPECT_FALSE(Apply());
    EXPECT_TRUE(m_env.started.empty());
    // The flag is global to the test program, so the style found at the start is put back for
    // later tests.
    GTEST_FLAG_SET(death_test_style, style);
}

// A pass follows its folder's links once and resolves every name against that: the same answer
// as resolving each name from the folder, for a folder reached through a link, names in any
// case, and names that leave the folder (up, absolute, or through a link inside it).
TEST(PendingPatchPaths, NamesResolveAgainstTheFolderFollowedOnceAsFromTheFolder)
{
    fixtures::TempDir root;
    root.WriteFile("install/Art.mul", "art");
    root.WriteFile("install/sub/Sound.mul", "sound");
    root.WriteFile("outside/secret.txt", "secret");
    std::filesystem::create_directory_symlink(root / "install", root / "linked");
    // install/away leads out of the folder from within, so a name can look contained and still
    // resolve outside.
    std::filesystem::create_directory_symlink(root / "outside", root / "install/away");
    const std::string folder = (root / "linked").string();
    const std::optional<std::string> base = PatchFolderBase(folder);
    ASSERT_TRUE(base);
    // The temporary folder may itself be reached through a link, so expected paths are built from
    // its resolved form.
    const std::string inside = std::filesystem::weakly_canonical(root / "install").string();
    EXPECT_EQ(*base, inside);

    // An existing name takes its spelling on disk, so art.MUL gives Art.mul; a name with no file,
    // such as new.txt, keeps its own. An empty optional marks a refused name.
    const struct {
        std::string name;
        std::optional<std::string> resolved;
    } cases[] = {
        {"art.MUL", inside + "/Art.mul"},
        {"SUB\\sound.mul", inside + "/sub/Sound.mul"},
        {"new.txt", inside + "/new.txt"},
        {"..\\outside\\secret.txt", std::nullopt},
        {(root / "outside/secret.txt").string(), std::nullopt},
        {"away/secret.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePatchPathIn(*base, c.name), c.resolved) << c.name;
        EXPECT_EQ(ResolvePatchPath(folder, c.name), c.resolved) << c.name;
    }
    EXPECT_EQ(ResolvePatchPathIn("", "Art.mul"), std::nullopt);

    // Names spelt as on disk resolve as the library's resolution of the whole path does: missing
    // folders, a file taken for a folder, empty and "." steps, a trailing separator, and links
    // below the folder that stay inside it.
    std::filesystem::create_directory_symlink(root / "install/sub", root / "install/back");
    for (const std::string name : {"sub/Sound.mul", "sub", "none/deeper/x.txt", "Art.mul/x", "sub//Sound.mul",
                                   "./Art.mul", "sub/./Sound.mul", "sub/", "none/", "back/Sound.mul", "back",
                                   "back/none/x", "sub/.", "sub//", "none/.", "none//x/", "Art.mul/", "Art.mul/.",
                                   "Art.mul/./x", "sub/Sound.mul/", "./none/./", "back/", "back/."}) {
        const std::string expected = std::filesystem::weakly_canonical(root / "install" / name).string();
        EXPECT_EQ(ResolvePatchPathIn(*base, name), expected) << name;
    }

    // Absolute names and the folder itself take the links of their existing part followed as the
    // library does it: through links, into missing steps, with doubled separators, "." steps and
    // a trailing separator.
    for (const std::string name : {"/Art.mul", "/sub/Sound.mul", "/back/Sound.mul", "/back/none/x/", "//sub/./Sound.mul",
                                   "/none/./x", "/sub/", "/Art.mul/x", "/back/."}) {
        const std::string path = inside + name;
        const std::string expected = std::filesystem::weakly_canonical(path).string();
        EXPECT_EQ(ResolvePatchPathIn(*base, path), expected) << name;
    }
    // The link is followed before the step up: linked leads to install, whose parent is root, so
    // linked/../outside is root/outside. The base may lie anywhere, so install/away/secret.txt
    // resolves although it leaves install.
    for (const std::string name : {"linked", "linked/", "linked/sub", "linked/./back/", "linked/none/x", "linked//back/none",
                                   "install/Art.mul/x", "linked/../outside", "install/away/secret.txt"}) {
        const std::filesystem::path path = root / name;
        EXPECT_EQ(PatchFolderBase(path.string()), std::filesystem::weakly_canonical(path).string()) << name;
    }
}

TEST(PendingPatchVerInfo, WritingThenReadingKeepsEveryField)
{
    fixtures::TempDir dir;
    // The skipped text includes its trailing blank, and the negative number has to survive as
    // well.
    std::vector<VerInfoEntry> entries = {{"", "Base", 3}, {"0 a b 1 2 3 4 5 ", "Extra", -1}};
    auto path = (dir / "verinfo").string();
    ASSERT_TRUE(WriteVerInfoEntries(path, entries));
    auto read = ReadVerInfoEntries(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1].skipped, "0 a b 1 2 3 4 5 ");
    EXPECT_EQ((*read)[1].name, "Extra");
    EXPECT_EQ((*read)[1].number, -1);
    // A missing file gives no value, not an empty list.
    EXPECT_FALSE(ReadVerInfoEntries((dir / "none").string()));
}

} // namespace
