// The settings files kept on the server: what the periodic check sends and when, what a download
// writes and reloads, and the downloads and uploads that must change nothing.
#include "core/ServerConfigFiles.h"

#include "core/ProgramState.h"
#include "fixtures/TempDir.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ServerConfigFiles;

struct Sent {
    int32_t kind;
    std::vector<uint8_t> compressed;
};

// Stands in for the connection and the client's reload code: calls are kept in order of arrival so
// that a test can compare them, and nothing leaves the process.
struct RecordingTransport final : Transport {
    void SendConfigFile(uint8_t kind, std::span<const uint8_t> compressed) override
    {
        sent.push_back({kind, {compressed.begin(), compressed.end()}});
    }
    void ReloadKind(int32_t kind) override { reloaded.push_back(kind); }
    void ShowNotice(const char* text) override { notices.emplace_back(text); }
    std::vector<Sent> sent;
    std::vector<int32_t> reloaded;
    std::vector<std::string> notices;
};

std::vector<uint8_t> Compress(const std::string& text)
{
    // compressBound gives the largest size the result can need; compress then stores the real size
    // in the same variable, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())), Z_OK);
    out.resize(size);
    return out;
}

std::string Inflate(const std::vector<uint8_t>& compressed)
{
    // The output must fit in 1 MiB, or uncompress fails. An empty upload is no zlib stream, so
    // that case is checked with empty() and not through here.
    std::string out(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    out.resize(size);
    return out;
}

class ServerConfigFilesTest : public ::testing::Test {
protected:
    // The module's state outlives a test, so it is reset before the transport, the clock and the
    // two switches are set.
    void SetUp() override
    {
        Reset();
        SetTransport(&transport);
        platform::SetTickSourceForTesting([this] { return now; });
        SetInWorld(true);
        SetEnabled(true);
    }
    // The module holds a pointer to this fixture's transport and the tick source captures the
    // fixture, so both are detached before the fixture is destroyed.
    void TearDown() override
    {
        SetInWorld(false);
        SetTransport(nullptr);
        Reset();
        platform::SetTickSourceForTesting(nullptr);
    }
    void Write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((dir.Path() / relative).parent_path());
        std::ofstream(dir.Path() / relative, std::ios::binary) << text;
    }
    std::string Read(const std::string& relative)
    {
        std::ifstream in(dir.Path() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs the check each 10 s up to the given tick.
    void AdvanceTo(uint32_t target)
    {
        while (now < target) {
            now += 10000;
            Check(0);
        }
    }

    fixtures::TempDir dir;
    // The module finds its files relative to the working directory, so each test runs inside its
    // own folder. The member is declared after dir because it needs the path, and is destroyed
    // before it.
    fixtures::ScopedWorkingDirectory cwd{dir.Path()};
    RecordingTransport transport;
    uint32_t now = 1000;
};

TEST_F(ServerConfigFilesTest, AChangedFileGoesOutOnlyOnTheFirstCheckAfterThreeHundredSeconds)
{
    Check(1); // nothing on disk yet: nothing sent
    EXPECT_TRUE(transport.sent.empty());
    const uint32_t lastCheck = now;
    now += 10000;
    Write("Desktop/common/macros.txt", "Say hello\n");
    // The last forced check was at tick 1000, so this loop ends on a check at exactly 301000, and
    // 300000 ms elapsed is not yet enough to send.
    AdvanceTo(lastCheck + 300000);
    EXPECT_TRUE(transport.sent.empty()) << "sent before the 300 seconds passed";
    now += 10000;
    Check(0); // marks due
    Check(0); // does the work
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].kind, 11);
    EXPECT_EQ(Inflate(transport.sent[0].compressed), "Say hello\n");
    EXPECT_EQ(transport.reloaded, std::vector<int32_t>{11}) << "a file changed on disk is taken in";

    // Deleting it sends an empty file; a forced check does not reload.
    fs::remove(dir.Path() / "Desktop/common/macros.txt");
    Check(1);
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[1].kind, 11);
    EXPECT_TRUE(transport.sent[1].compressed.empty());
    EXPECT_EQ(transport.reloaded.size(), 1u);
}

TEST_F(ServerConfigFilesTest, OnlyTheExchangedKindsAreWatchedAndOutOfTheWorldNothingIsChecked)
{
    Write("ignore.lst", "someone\n");
    Write("qvbscene.lst", "word\n");
    Write("Desktop/common/qv.cfg", "Music=off\n");
    Write("Desktop/common/chardata.mul", "x");
    Write("Desktop/common/skillgrp.mul", "y");
    Write("Desktop/common/desktop.qvs", "z");
    Write("Desktop/common/macros.txt", "m");
    // Even a forced check does nothing outside the world, and it must not take the files as seen,
    // or the check after entering would find no change to send.
    SetInWorld(false);
    Check(1);
    EXPECT_TRUE(transport.sent.empty());
    SetInWorld(true);
    Check(1);
    std::vector<int32_t> kinds;
    for (const Sent& s : transport.sent)
        kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 3, 5, 7, 9, 11}));
}

TEST_F(ServerConfigFilesTest, AReceivedFileIsWrittenReloadedAndNotEchoedUnlessResendIsSet)
{
    std::string macros;
    // The fixed seed gives the same text on each run, and its random digits keep the compressed
    // form from shrinking to a trivial size.
    std::mt19937 random(7);
    while (macros.size() < 20000)
        macros += "Macro " + std::to_string(random()) + "\n";
    Receive(11, Compress(macros));
    EXPECT_EQ(Read("Desktop/common/macros.txt"), macros);
    EXPECT_EQ(transport.reloaded, std::vector<int32_t>{11});
    // The received contents count as already exchanged, so even a forced check finds nothing to
    // send.
    Check(1);
    EXPECT_TRUE(transport.sent.empty()) << "a downloaded file was sent back";

    SetResendFlag(true);
    // With the flag set, Receive itself sends the file back; no check runs in between.
    Receive(3, Compress("Music=off\n"));
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].kind, 3);
    EXPECT_EQ(Inflate(transport.sent[0].compressed), "Music=off\n");

    // The round trip: what goes up inflates to the file.
    Upload(11);
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(Inflate(transport.sent[1].compressed), macros);
}

TEST_F(ServerConfigFilesTest, DownloadsThatMustChangeNothing)
{
    Write("Desktop/common/macros.txt", "old\n");
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> truncated = Compress(std::string(5000, 'a'));
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> garbage{1, 2, 3, 4, 5, 6, 7, 8};
    // The cases run in turn on the same folder, so a write by one would show in those after it.
    // The oversized one inflates to a single byte more than the cap.
    const std::vector<Case> cases = {
        {"corrupt", 11, garbage},
        {"truncated", 11, truncated},
        {"over the 1 MiB cap", 11, Compress(std::string(kMaxInflatedSize + 1, 'b'))},
        {"kind 10 (not exchanged)", 10, Compress("new\n")},
        {"kind 12", 12, Compress("new\n")},
        {"kind 2", 2, Compress("Music=off\n")},
    };
    for (const Case& c : cases) {
        Receive(c.kind, c.data);
        EXPECT_EQ(Read("Desktop/common/macros.txt"), "old\n") << c.what;
        EXPECT_FALSE(fs::exists(dir.Path() / "Desktop/common/qv.cfg")) << c.what;
    }
    EXPECT_TRUE(transport.reloaded.empty());

    // An empty download empties the file.
    Receive(11, {});
    EXPECT_EQ(Read("Desktop/common/macros.txt"), "");
}

TEST_F(ServerConfigFilesTest, WithTheModeOffNothingIsSentAndATooLargeFileIsReportedOnce)
{
    // Random bytes hardly compress, so 200000 of them stay too large to send. The check and the
    // upload both meet the file, yet a single notice appears.
    std::string noise;
    std::mt19937 random(3);
    while (noise.size() < 200000)
        noise += static_cast<char>(random());
    Write("Desktop/common/desktop.qvs", noise);
    Check(1);
    Upload(9);
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_EQ(transport.notices.size(), 1u);

    // Upload obeys the switch too, not just the periodic check.
    SetEnabled(false);
    Write("Desktop/common/macros.txt", "m");
    Upload(11);
    EXPECT_TRUE(transport.sent.empty());
}

} // namespace
