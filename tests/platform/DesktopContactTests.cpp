// What the platform layer does where the client meets the user's desktop: where its locks live,
// how a message box reads on a terminal, and which frames are really shown.
#include "platform/Platform.h"
#include "platform/PresentFilter.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned. The name is kept as a bare pointer and must outlive the object; the
    // uses here pass literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // An empty optional means the variable did not exist, which is different from an empty
        // value, so it is removed again.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Gives each test a user folder of its own and an environment without runtime folders. The
// variables are members, so they are set before SetUp runs and restored after TearDown.
class LockFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A previous run with the same process id may have left its folder behind.
        fs::remove_all(m_user);
        platform::SetRuntimeDirectoryForTesting({});
    }
    void TearDown() override { fs::remove_all(m_user); }

    // Must stay declared before m_userDir, whose initializer reads it. The process id keeps test
    // processes running side by side apart.
    fs::path m_user = fs::temp_directory_path() / ("velmora-user-" + std::to_string(getpid()));
    ScopedEnv m_noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    ScopedEnv m_noOwnRuntime{"VELMORA_RUNTIME_DIR", std::nullopt};
    ScopedEnv m_userDir{"VELMORA_USER_DIR", m_user.string()};
};

TEST_F(LockFolderTest, WithoutARuntimeFolderLocksLiveInTheUsersOwnFolder)
{
    platform::NamedLock lock;
    ASSERT_EQ(lock.Create("QvClientApp"), platform::NamedLockResult::Created) << lock.FailureReason();
    EXPECT_TRUE(fs::exists(m_user / "run" / "QvClientApp.lock"));
    // The lock object above is still alive, so a holder within the same process counts as well.
    EXPECT_TRUE(platform::NamedLock::IsHeldElsewhere("QvClientApp"));
}

TEST_F(LockFolderTest, ALockThatCannotBeTakenSaysWhyAndWhere)
{
    fs::create_directories(m_user);
    // A plain file under the name of the lock folder makes creating that folder impossible. The
    // temporary stream closes at the end of the statement, so the file is in place before Create
    // runs.
    std::ofstream(m_user / "run") << "a file where the folder should be";
    platform::NamedLock lock;
    EXPECT_EQ(lock.Create("QvClientApp"), platform::NamedLockResult::Failed);
    EXPECT_NE(lock.FailureReason().find((m_user / "run").string()), std::string::npos) << lock.FailureReason();
    EXPECT_NE(lock.FailureReason().find("not a folder"), std::string::npos) << lock.FailureReason();
}

struct BoxLineCase {
    const char* text;
    const char* caption;
    const char* line;
};

TEST(MessageBoxLine, CaptionAndTextAreSeparatedAndTheTextKeepsItsLines)
{
    // A caption already ending in a colon or exclamation mark gets no second separator, while a
    // colon inside it does not count, as in "Error: Color Mode". An empty caption adds nothing. In
    // the text, line breaks at both ends and spaces before a break go, CRLF becomes LF, and a run
    // of blank lines shrinks to one: the four breaks after "CD-ROM" become two.
    for (const BoxLineCase& c : {
             BoxLineCase{"Another instance of QV is already running.", "ERROR",
                         "ERROR: Another instance of QV is already running."},
             BoxLineCase{"Cannot open 'fonts.mul'.\n", "fatal: ", "fatal: Cannot open 'fonts.mul'."},
             BoxLineCase{"Another copy of QV is already running!", "", "Another copy of QV is already running!"},
             BoxLineCase{"First.\n\nSecond.", "Error: Color Mode", "Error: Color Mode: First.\n\nSecond."},
             BoxLineCase{"Failed to create primary surface.", "Note!", "Note! Failed to create primary surface."},
             BoxLineCase{"\non your CD-ROM  \r\n\r\n\r\n\nName the folder.\r\n", "ERROR",
                         "ERROR: on your CD-ROM\n\nName the folder."},
         })
        EXPECT_EQ(platform::FormatMessageBoxLine(c.text, c.caption), c.line);
}

TEST(PresentFilter, OnlyChangedImagesOfAVisibleWindowAreShown)
{
    platform::PresentFilter filter;
    std::vector<uint16_t> image(16, 0);
    // The same buffer is passed every time, so the filter cannot tell a change by the address; it
    // has to judge the pixels.
    auto show = [&](bool minimized = false, platform::PixelFormat format = platform::PixelFormat::Rgb555) {
        return filter.ShouldShow(image.data(), 4, 4, format, minimized);
    };
    EXPECT_TRUE(show()) << "the first image";
    EXPECT_FALSE(show()) << "the same black frame again";
    // The last of the 16 pixels is changed, so a comparison that stops short of the image's end
    // would fail here.
    image[15] = 0x7FFF;
    EXPECT_TRUE(show()) << "one pixel changed";
    EXPECT_TRUE(show(false, platform::PixelFormat::Rgb565)) << "the same pixels in another format";
    EXPECT_FALSE(show(true)) << "minimised";
    EXPECT_TRUE(show()) << "back from minimised, the window needs its image again";
    filter.Invalidate();
    EXPECT_TRUE(show()) << "exposed";
    // The repeated frame and the minimised one; a frame held back for either reason is counted.
    EXPECT_EQ(filter.SkippedCount(), 2u);
}

TEST(HeadlessBackend, LikeAWindowSystemIgnoresABorderChangeWhileFullScreen)
{
    platform::HeadlessBackend backend;
    backend.CreateMainWindow("t", 640, 480);
    backend.SetPopupStyle(true);
    ASSERT_TRUE(backend.SetDisplayMode(640, 480, 16));
    // Ignored without an error while the display mode is set; the same call works once full screen
    // is released.
    backend.SetPopupStyle(false);
    EXPECT_TRUE(backend.IsPopup());
    backend.ReleaseFullScreen();
    backend.SetPopupStyle(false);
    EXPECT_FALSE(backend.IsPopup());
}

TEST(IdleWait, EndsForAReadableSocketOrAPostedMessageAndOtherwiseWaitsItsTime)
{
    auto backend = platform::CreateHeadlessBackend();
    int pair[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const platform::WaitHandle watched[] = {{pair[0], false}};
    auto waited = [&](uint32_t timeoutMs) {
        const auto start = std::chrono::steady_clock::now();
        backend->WaitForMessagesOrSockets(timeoutMs, watched);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    // The limit is a little under 60 because the measured time is cut to whole milliseconds and
    // timers are not exact.
    EXPECT_GE(waited(60), 55) << "nothing to read: the whole time";
    ASSERT_EQ(::write(pair[1], "x", 1), 1);
    EXPECT_LT(waited(2000), 500) << "a readable socket ends the wait";
    char byte = 0;
    // The byte has to be read: a socket still readable would end the next wait at once, and the
    // posted message would prove nothing.
    ASSERT_EQ(::read(pair[0], &byte, 1), 1);
    std::thread poster([&] {
        // The delay lets the wait below begin first, so that the message normally has to wake a
        // sleeping thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        backend->PostMessage({platform::MessageType::Paint});
    });
    EXPECT_LT(waited(2000), 500) << "a message posted from another thread ends the wait";
    // The check above is an EXPECT, so a failure still gets here; destroying a thread that was not
    // joined would end the whole test program.
    poster.join();
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace
