#include "platform/Platform.h"
#include "platform/SystemInventory.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/PresentedRows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace {

TEST(NamedLock, SecondHolderOfTheSameNameIsRefused)
{
    auto dir = std::filesystem::temp_directory_path() / ("velmora-lock-" + std::to_string(getpid()));
    platform::SetRuntimeDirectoryForTesting(dir.string());
    platform::NamedLock first, second;
    EXPECT_EQ(first.Create("QvClientApp"), platform::NamedLockResult::Created);
    EXPECT_TRUE(platform::NamedLock::IsHeldElsewhere("QvClientApp"));
    EXPECT_EQ(second.Create("QvClientApp"), platform::NamedLockResult::AlreadyExists);
    first.Close();
    EXPECT_FALSE(platform::NamedLock::IsHeldElsewhere("QvClientApp"));
    EXPECT_EQ(second.Create("QvClientApp"), platform::NamedLockResult::Created);
    second.Close();
    std::filesystem::remove_all(dir);
    platform::SetRuntimeDirectoryForTesting({});
}

std::atomic<int> g_timerCalls{0};
void CountCall(uint32_t, uintptr_t user) { g_timerCalls += static_cast<int>(user); }

TEST(PeriodicTimer, RunsUntilStoppedAndNeverAfter)
{
    uint32_t id = platform::StartPeriodicTimer(2, CountCall, 1);
    ASSERT_NE(id, 0u);
    while (g_timerCalls < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform::StopPeriodicTimer(id);
    int after = g_timerCalls;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_timerCalls, after);
}

// The process can end through exit() with a timer running (Xlib ends the client so when its
// window is destroyed under it): that must be an orderly end, not an abort at the timer's teardown.
TEST(PeriodicTimerDeathTest, ExitWhileATimerRunsEndsWithTheExitCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::StartPeriodicTimer(1, CountCall, 1);
            while (g_timerCalls < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(Sleep, WaitsAtLeastTheTimeAskedUnlessATestReplacesIt)
{
    auto start = std::chrono::steady_clock::now();
    platform::SleepMs(0);
    platform::SleepMs(5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));

    std::vector<uint32_t> waits;
    platform::SetSleepForTesting([&waits](uint32_t ms) { waits.push_back(ms); });
    start = std::chrono::steady_clock::now();
    platform::SleepMs(60000);
    platform::SetSleepForTesting(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(waits, std::vector<uint32_t>{60000});
}

TEST(HeadlessBackend, WindowCopiesLandWhereTheRectanglesSay)
{
    platform::HeadlessBackend backend;
    backend.CreateMainWindow("t", 2, 2);
    const uint16_t image[4] = {1, 2, 3, 4};
    platform::CopyRect swap[2] = {{1, 0, 1, 2, 0, 0}, {0, 0, 1, 2, 1, 0}};
    backend.PresentToWindow(image, 2, 2, platform::PixelFormat::Rgb555, swap, 2);
    ASSERT_EQ(backend.Frames().size(), 1u);
    EXPECT_EQ(backend.Frames().back().pixels, (std::vector<uint16_t>{2, 1, 4, 3}));
}

// An unchanged image writes nothing to the window; a change writes only its rows, and the window
// still shows the whole image (also through the ring's split copies).
TEST(HeadlessBackend, WindowRowsAreWrittenOnlyWhereTheImageChanged)
{
    platform::HeadlessBackend backend;
    backend.CreateMainWindow("t", 4, 3);
    std::vector<uint16_t> image(12);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint16_t>(i + 1);
    const platform::CopyRect whole{0, 0, 4, 3, 0, 0};
    backend.PresentToWindow(image.data(), 4, 3, platform::PixelFormat::Rgb555, &whole, 1);
    EXPECT_EQ(platform::LastPresentedRowsWritten(), 3);
    backend.PresentToWindow(image.data(), 4, 3, platform::PixelFormat::Rgb555, &whole, 1);
    EXPECT_EQ(platform::LastPresentedRowsWritten(), 0);
    EXPECT_EQ(backend.Frames().back().pixels, image);

    image[6] = 99;
    backend.PresentToWindow(image.data(), 4, 3, platform::PixelFormat::Rgb555, &whole, 1);
    EXPECT_EQ(platform::LastPresentedRowsWritten(), 1);
    EXPECT_EQ(backend.Frames().back().pixels, image);

    // A ring that starts at pixel 6 (row 1, column 2) goes out in four partial-row copies.
    const platform::CopyRect ring[4] = {{2, 1, 2, 2, 0, 0}, {0, 2, 2, 1, 2, 0}, {2, 0, 2, 1, 0, 2}, {0, 0, 2, 2, 2, 1}};
    backend.PresentToWindow(image.data(), 4, 3, platform::PixelFormat::Rgb555, ring, 4);
    std::vector<uint16_t> shown(12);
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = image[(i + 6) % 12];
    EXPECT_EQ(backend.Frames().back().pixels, shown);
    EXPECT_GT(platform::LastPresentedRowsWritten(), 0);
}

TEST(Settings, OverridesWinOverTheFileAndNamesIgnoreCase)
{
    auto file = std::filesystem::temp_directory_path() / ("velmora-settings-" + std::to_string(getpid()) + ".ini");
    setenv("VELMORA_SETTINGS_FILE", file.c_str(), 1);
    EXPECT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "ExePath", "/x"));
    EXPECT_EQ(platform::ReadSettingValue("software\\a", "exepath"), "/x");
    platform::SetSettingOverride("SOFTWARE\\A", "ExePath", "/y");
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "ExePath"), "/y");
    platform::ClearSettingOverrides();
    EXPECT_FALSE(platform::ReadSettingValue("SOFTWARE\\A", "Missing"));
    unsetenv("VELMORA_SETTINGS_FILE");
    std::filesystem::remove(file);
}

// A value stored again unchanged leaves the file as it is (no rewrite, which flushes it to disk);
// an empty value where none was stored still counts as a change, and a write not flushed keeps
// the other values.
TEST(Settings, StoringAnUnchangedValueLeavesTheFileAlone)
{
    auto file = std::filesystem::temp_directory_path() / ("velmora-settings-same-" + std::to_string(getpid()) + ".ini");
    setenv("VELMORA_SETTINGS_FILE", file.c_str(), 1);
    auto inode = [&file] {
        struct stat st {};
        return stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    ASSERT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Shown", "1"));
    const ino_t first = inode();
    EXPECT_TRUE(platform::WriteSettingValue("software\\a", "SHOWN", "1"));
    EXPECT_EQ(inode(), first);
    EXPECT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Empty", ""));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Empty"), "");
    EXPECT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Shown", "2", platform::SettingDurability::ProcessOnly));
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "2");
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Empty"), "");
    unsetenv("VELMORA_SETTINGS_FILE");
    std::filesystem::remove(file);
}

// Values are read again from a file another program replaced or edited in place after this one
// read or wrote it, whether it changed size or only its modification time.
TEST(Settings, AnotherProgramsChangesAreRead)
{
    auto file = std::filesystem::temp_directory_path() / ("velmora-settings-other-" + std::to_string(getpid()) + ".ini");
    setenv("VELMORA_SETTINGS_FILE", file.c_str(), 1);
    auto writeOver = [&file](const char* text, bool inPlace) {
        const auto target = inPlace ? file : std::filesystem::path(file.string() + ".other");
        std::ofstream(target, std::ios::binary | std::ios::trunc) << text;
        if (!inPlace)
            std::filesystem::rename(target, file);
    };
    // Both the kept settled file and the kept own write are checked.
    writeOver("[software\\a]\nshown=1\n", false);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "1");
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "1");
    writeOver("[software\\a]\nshown=22\n", true);
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "22");
    ASSERT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Shown", "3", platform::SettingDurability::ProcessOnly));
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "3");
    writeOver("[software\\a]\nshown=4\nother=5\n", false);
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "4");
    ASSERT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Shown", "6"));
    // The same size in place, told apart by its modification time alone.
    writeOver("[software\\a]\nother=5\nshown=7\n", true);
    const struct timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "7");
    std::filesystem::remove(file);
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), std::nullopt);
    unsetenv("VELMORA_SETTINGS_FILE");
}

// The inventory's files are read whole up to 64 KiB, over several blocks, and cut there.
TEST(SystemSource, ReadsAFileWholeUpTo64KiB)
{
    const auto root = std::filesystem::temp_directory_path() / ("velmora-inventory-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    platform::SystemSource source;
    source.root = root.string();
    std::string text;
    for (int i = 0; text.size() < 70000; ++i)
        text += "line " + std::to_string(i) + "\n";
    for (size_t size : {size_t{0}, size_t{9}, size_t{4096}, size_t{10000}, size_t{65536}, size_t{70000}}) {
        SCOPED_TRACE(size);
        FILE* file = std::fopen((root / "info").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, size, file);
        std::fclose(file);
        EXPECT_EQ(source.ReadFile("info"), text.substr(0, std::min<size_t>(size, 65536)));
    }
    EXPECT_EQ(source.ReadFile("missing"), std::nullopt);
    std::filesystem::remove_all(root);
}

// A user folder that does not exist yet is made by the first write, folders above it included;
// later writes find it there.
TEST(Settings, TheFirstWriteMakesTheSettingsFolder)
{
    const auto top = std::filesystem::temp_directory_path() / ("velmora-settings-new-" + std::to_string(getpid()));
    const auto file = top / "config" / "velmora" / "settings.ini";
    std::filesystem::remove_all(top);
    setenv("VELMORA_SETTINGS_FILE", file.c_str(), 1);
    EXPECT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Shown", "1"));
    EXPECT_TRUE(platform::WriteSettingValue("SOFTWARE\\A", "Other", "2", platform::SettingDurability::ProcessOnly));
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Shown"), "1");
    EXPECT_EQ(platform::ReadSettingValue("SOFTWARE\\A", "Other"), "2");
    unsetenv("VELMORA_SETTINGS_FILE");
    std::filesystem::remove_all(top);
}

} // namespace
