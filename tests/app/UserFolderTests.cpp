// The user's folder: where every file the client keeps for the user lands, whatever folder the
// client was started from, and what a start finds there.
#include "fixtures/ClientTestHarness.h"
#include "fixtures/DemoData.h"
#include "fixtures/FileLayers.h"

#include "app/UserFolder.h"
#include "core/DataFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixtures::ClientHarness;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the bytes are flushed and the file closed before the function
// returns. Binary mode keeps the line ends as given.
void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a private data folder and a user folder beneath it, then runs the whole client
// with Run. Files written before Run are what the start finds; files read afterwards are what it
// left.
class UserFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Each reading adds 7, so the two frames of a run fall due without real waiting.
        platform::SetTickSourceForTesting([this] { return m_ticks += 7; });
        // This data folder is changed below, so it is a private copy of the demo data set.
        fixtures::WriteDemoDataSet(m_client.Dir().Path());
        // The data folder keeps Windows spellings; the user's copies get the client's names.
        fs::rename(m_client.Dir() / "qv.cfg", m_client.Dir() / "QV.CFG");
        Write(m_client.Dir() / "QV.CFG", "SaveMsgs=on\r\n");
        Write(m_client.Dir() / "login.cfg", "LoginServer=127.0.0.1,2593\r\n");
    }

    // A whole run of the program from another folder, as a user starts it.
    int Run()
    {
        // The start folder is separate from both the data and the user folder, so a file written
        // relative to it would show up there.
        fs::create_directories(m_client.Dir() / "elsewhere");
        fixtures::ScopedWorkingDirectory start(m_client.Dir() / "elsewhere");
        std::string data = m_client.Dir().Path().string();
        const char* argv[] = {"velmora", "--headless", "--frames", "2", "-r", data.c_str()};
        int code = RunClient(6, const_cast<char**>(argv));
        // Read while the scoped folder change is still in force; afterwards the path would no
        // longer tell where the client had moved to.
        m_cwdDuringRun = fs::current_path();
        ResetApplicationForTesting();
        return code;
    }

    fs::path User() const { return m_client.Dir() / "user"; }

    ClientHarness m_client;
    uint32_t m_ticks = 0;
    fs::path m_cwdDuringRun;
};

TEST_F(UserFolderTest, FirstRunTakesTheDataFoldersFilesAsDefaultsAndWritesOnlyIntoTheUserFolder)
{
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(m_cwdDuringRun, User());
    EXPECT_EQ(Read(User() / "login.cfg"), "LoginServer=127.0.0.1,2593\r\n");
    std::string qv = Read(User() / "qv.cfg");
    // Only the beginning is compared, since the client may add settings of its own behind the
    // copied default.
    EXPECT_EQ(qv.rfind("SaveMsgs=on\r\n", 0), 0u) << qv;
    EXPECT_TRUE(fs::is_empty(m_client.Dir() / "elsewhere")) << "nothing lands where the client was started";
    EXPECT_EQ(Read(m_client.Dir() / "QV.CFG"), "SaveMsgs=on\r\n") << "the data folder stays read-only";
    struct stat st {};
    ASSERT_EQ(::stat(User().c_str(), &st), 0);
    // The mask leaves just the permission bits: the owner has full access, group and others have
    // none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UserFolderTest, AUserFolderThatTakesNoFilesIsNamedAndTheRunGoesOn)
{
    // The fault layer has to exist before Run and last through it, because the copying happens
    // during start-up.
    fixtures::FailingFileLayer readOnly(fixtures::FailingFileLayer::Fault::ReadOnlyFolder);
    testing::internal::CaptureStderr();
    int code = Run();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_NE(err.find("could not copy qv.cfg into the user folder"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(User() / "qv.cfg"));
}

TEST_F(UserFolderTest, LaterRunsKeepTheUsersOwnFiles)
{
    Write(User() / "qv.cfg", "AcctID=bob\r\nClientFirstLaunch=no\r\n");
    Write(User() / "login.cfg", "LoginServer=10.9.8.7,1\r\n");
    ASSERT_EQ(Run(), 0);
    EXPECT_NE(Read(User() / "qv.cfg").find("AcctID=bob"), std::string::npos);
    // SaveMsgs stands only in the data folder's file, so finding it here would mean that the
    // default had been merged in or copied over the user's file.
    EXPECT_EQ(Read(User() / "qv.cfg").find("SaveMsgs"), std::string::npos);
    EXPECT_EQ(Read(User() / "login.cfg"), "LoginServer=10.9.8.7,1\r\n");
}

TEST_F(UserFolderTest, TemporaryFilesOfAKilledSaveAreRemovedAtTheNextStart)
{
    // The names to be removed end in ".tmp" and six more characters, at whatever depth they lie.
    // "tmpAb12" has only four and "notes.tmp" none, so both must stay.
    Write(User() / "qv.cfg.tmpAb12Cd", "half");
    Write(User() / "Desktop" / "acct" / "shard" / "hero" / "qv.cfg.tmpZZ9x0q", "half");
    Write(User() / "settings.ini.tmp4Fq8Lp", "half");
    Write(User() / "notes.tmp", "mine");           // not the writer's shape
    Write(User() / "qv.cfg.tmpAb12", "mine");      // too short a tail
    Write(m_client.Dir() / "outside" / "x.tmpAAAAAA", "not ours");
    // The target carries a removable name but lies outside the user folder, reachable only through
    // this link.
    fs::create_symlink(m_client.Dir() / "outside", User() / "link");

    ASSERT_EQ(Run(), 0);
    EXPECT_FALSE(fs::exists(User() / "qv.cfg.tmpAb12Cd"));
    EXPECT_FALSE(fs::exists(User() / "Desktop" / "acct" / "shard" / "hero" / "qv.cfg.tmpZZ9x0q"));
    EXPECT_FALSE(fs::exists(User() / "settings.ini.tmp4Fq8Lp"));
    EXPECT_TRUE(fs::exists(User() / "notes.tmp"));
    EXPECT_TRUE(fs::exists(User() / "qv.cfg.tmpAb12"));
    EXPECT_TRUE(fs::exists(m_client.Dir() / "outside" / "x.tmpAAAAAA")) << "links are not followed";
}

TEST_F(UserFolderTest, AFifoUnderTheConfigurationsNameIsRefusedInsteadOfHangingStartUp)
{
    fs::create_directories(User());
    // Opening a FIFO for reading blocks until a writer comes, so both the reader and the copying
    // of defaults must check what kind of entry it is.
    ASSERT_EQ(::mkfifo((User() / "login.cfg").c_str(), 0600), 0);
    EXPECT_EQ(ReadTextFile(User() / "login.cfg"), std::nullopt);
    // Nobody ever writes into the FIFO: a start that opened it for reading would wait for ever.
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(fs::is_fifo(User() / "login.cfg")) << "the user's entry is not replaced by the default";
}

TEST_F(UserFolderTest, AUserFolderThatIsAFileIsNamedInTheRefusal)
{
    Write(User(), "not a folder");
    // The folder's path is taken by a plain file, so the run ends with code 1, unlike a folder
    // that merely takes no files.
    EXPECT_EQ(Run(), 1);
    ASSERT_FALSE(m_client.Backend().MessageBoxes().empty());
    EXPECT_NE(m_client.Backend().MessageBoxes().back().text.find(User().string() + "\" is not a folder"),
              std::string::npos);
}

} // namespace
