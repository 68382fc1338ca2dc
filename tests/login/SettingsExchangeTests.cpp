// Settings kept by the server, against the demo shard: log-out waits for the shard's 0xD1 after
// sending what changed, a stray 0xD1 changes nothing, and a downloaded qv.cfg sets preferences
// but never a local-only key.
#include "fixtures/DemoShardTest.h"

#include "core/Config.h"
#include "core/ConfigKeys.h"
#include "core/Options.h"
#include "core/ProgramState.h"
#include "core/ServerConfigFiles.h"
#include "net/PacketIds.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// Builds the shard's settings packet: id, two-byte length with the high byte first, the file kind,
// then the zlib-compressed text. The length counts the whole packet, its four header bytes
// included, so 300 bytes in all give p[1] = 1 and p[2] = 44. Two bytes hold at most 65535, so the
// texts must stay small.
std::vector<uint8_t> ConfigFilePacket(uint8_t kind, const std::string& text)
{
    // compressBound gives the worst case, so the buffer is large enough. compress then overwrites
    // size with the real length, and the resize drops the unused tail.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> compressed(size);
    compress(compressed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
    compressed.resize(size);
    std::vector<uint8_t> p = {ToByte(PacketId::ConfigFile), 0, 0, kind};
    p.insert(p.end(), compressed.begin(), compressed.end());
    p[1] = static_cast<uint8_t>(p.size() >> 8);
    p[2] = static_cast<uint8_t>(p.size());
    return p;
}

class SettingsExchangeTest : public fixtures::DemoShardTest {
protected:
    void TearDown() override
    {
        // Both settings outlive the fixture object, and a test may end with the mode still on, so
        // they are reset here for the next one.
        ServerConfigFiles::SetEnabled(false);
        ServerConfigFiles::SetLogoutHandshake(false, false);
        DemoShardTest::TearDown();
    }
    // The test's login does not run EnterWorld; the in-world flag is what the settings code asks.
    void EnterWorld()
    {
        EnterDemoWorld();
        SetInWorld(true);
    }
    void EnterWithServerSettings()
    {
        EnterWorld();
        ServerConfigFiles::SetEnabled(true);
    }
    static void WriteFile(const std::string& relative, const std::string& text)
    {
        // A bare name such as "qv.cfg" has no parent, and create_directories on an empty path
        // would throw.
        if (fs::path(relative).has_parent_path())
            fs::create_directories(fs::path(relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the client reads it. Binary mode keeps "\r\n" as written.
        std::ofstream(relative, std::ios::binary) << text;
    }
    // Position of the first packet received with this id, or -1. A kind of 0 or more must also
    // equal byte 3; packets too short to have that byte never match it.
    int32_t IndexOf(uint8_t id, int32_t kind = -1) const
    {
        const auto& packets = m_server.Received(peer::Side::Game);
        for (size_t i = 0; i < packets.size(); ++i)
            if (packets[i].id == id && (kind < 0 || (packets[i].bytes.size() > 3 && packets[i].bytes[3] == kind)))
                return static_cast<int32_t>(i);
        return -1;
    }
};

TEST_F(SettingsExchangeTest, LogOutSendsTheChangedFilesThenWaitsForTheShardsConfirmation)
{
    bool confirm = false;
    // With confirm false the handler replies with no packet, so the shard stays silent until the
    // test itself sends the 0xD1.
    m_server.OnGamePacket(ToByte(PacketId::LogoutRequest), [&](const peer::ClientPacket&) {
        return confirm ? std::vector<std::vector<uint8_t>>{{ToByte(PacketId::LogoutRequest), 1}}
                       : std::vector<std::vector<uint8_t>>{};
    });
    EnterWithServerSettings();
    WriteFile("Desktop/common/qv.cfg", "AlwaysRun=on\r\n");

    LogOutToLoginScreen();
    ASSERT_TRUE(RunUntil([this] { return IndexOf(ToByte(PacketId::LogoutRequest)) >= 0; }, 200));
    // These passes give a client that does not wait the time to leave; checked at once, IsInWorld
    // would prove little.
    for (int i = 0; i < 20; ++i)
        Pass();
    EXPECT_TRUE(IsInWorld()) << "left before the shard confirmed";
    EXPECT_TRUE(ServerConfigFiles::LogoutHandshake());
    const int32_t upload = IndexOf(ToByte(PacketId::ConfigFile), 3);
    // Needed before the order check: a missing upload is -1, which is less than any index and
    // would pass it.
    ASSERT_GE(upload, 0);
    EXPECT_LT(upload, IndexOf(ToByte(PacketId::LogoutRequest)));
    EXPECT_EQ(GameReceived(PacketId::LogoutRequest)[0], (std::vector<uint8_t>{0xD1, 1}));

    // The confirmation resumes the log-out and ends the mode.
    m_server.Send(peer::Side::Game, std::vector<uint8_t>{ToByte(PacketId::LogoutRequest), 1});
    ASSERT_TRUE(RunUntil([] { return !IsInWorld(); }, 200));
    EXPECT_FALSE(ServerConfigFiles::IsEnabled());
    EXPECT_FALSE(ServerConfigFiles::LogoutHandshake());
}

// Every file of the client's folder but the server-kept ones.
std::set<std::string> LocalFiles()
{
    // Holds names only, so comparing two sets shows files added or removed, not changed contents.
    // lexically_normal strips the leading "./", which lets the prefix test match at position 0.
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator("."))
        if (e.is_regular_file() && e.path().lexically_normal().string().rfind("Desktop/common/", 0) != 0)
            files.insert(e.path().lexically_normal().string());
    return files;
}

// One way of leaving the world. The name becomes the test's suffix, so it must be unique and made
// of letters, digits or underscores.
struct LeavingCase {
    const char* name;
    bool serverSettings;
    bool connectionLost;
    const char* accountAfter;
};

class LeavingTest : public SettingsExchangeTest, public testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingTest, TheAccountNameGoesWithTheServerKeptSettingsAndNothingIsSavedLocally)
{
    const LeavingCase& c = GetParam();
    if (c.serverSettings)
        EnterWithServerSettings();
    else
        EnterWorld();
    SetAccountName("demo");
    // Closed before the log-out starts, so no confirmation can arrive and the client has to leave
    // without one.
    if (c.connectionLost)
        GetMainConnection()->Close();
    std::set<std::string> before = LocalFiles();

    LogOutToLoginScreen();
    if (c.serverSettings && !c.connectionLost) {
        // What the first step saves is the player's; the confirmation must add nothing local.
        ASSERT_TRUE(RunUntil([this] { return IndexOf(ToByte(PacketId::LogoutRequest)) >= 0; }, 200));
        before = LocalFiles();
        m_server.Send(peer::Side::Game, std::vector<uint8_t>{ToByte(PacketId::LogoutRequest), 1});
    }
    ASSERT_TRUE(RunUntil([] { return !IsInWorld(); }, 200));
    EXPECT_EQ(GetAccountName(), c.accountAfter);
    if (c.serverSettings) {
        EXPECT_EQ(LocalFiles(), before) << "a local copy of the server-kept settings was written";
        // The confirmation turns the mode off; after a lost connection it is still on.
        EXPECT_EQ(ServerConfigFiles::IsEnabled(), c.connectionLost);
    }
}

INSTANTIATE_TEST_SUITE_P(Leaving, LeavingTest,
                         testing::Values(LeavingCase{"LocalSettings", false, false, "demo"},
                                         LeavingCase{"ServerConfirmed", true, false, ""},
                                         LeavingCase{"ConnectionLost", true, true, ""}),
                         [](const testing::TestParamInfo<LeavingCase>& info) { return info.param.name; });

TEST_F(SettingsExchangeTest, AStrayConfirmationAndAFileWithTheModeOffChangeNothing)
{
    EnterWorld();
    m_server.Send(peer::Side::Game, {ConfigFilePacket(11, "Say hi\n"), {ToByte(PacketId::LogoutRequest), 1}});
    for (int i = 0; i < 20; ++i)
        Pass();
    EXPECT_TRUE(IsInWorld());
    EXPECT_FALSE(fs::exists("Desktop/common/macros.txt"));

    // Now the mode is on but no log-out has begun, so the same packet must still be ignored.
    ServerConfigFiles::SetEnabled(true);
    m_server.Send(peer::Side::Game, std::vector<uint8_t>{ToByte(PacketId::LogoutRequest), 1});
    for (int i = 0; i < 20; ++i)
        Pass();
    EXPECT_TRUE(IsInWorld()) << "a confirmation nobody asked for logged the player out";
}

TEST_F(SettingsExchangeTest, ADownloadedSettingsFileSetsPreferencesButNoLocalOnlyKey)
{
    EnterWithServerSettings();
    // Makes sure the option starts off, so that its later value can only come from the download.
    ASSERT_FALSE(GetOption(BoolOpt::AlwaysRun));
    m_server.Send(peer::Side::Game, ConfigFilePacket(3, "AlwaysRun=on\r\nEditServer=10.0.0.1,2593\r\n"));
    ASSERT_TRUE(RunUntil([] { return fs::exists("Desktop/common/qv.cfg"); }, 200));
    // The wait ends when the file exists, which does not show that its options are applied yet;
    // hence one more pass.
    Pass();
    EXPECT_TRUE(GetOption(BoolOpt::AlwaysRun));
    EXPECT_EQ(GetConfigSettings().editServerAddress, 0u);

    // What came down is not sent back by the next check.
    ServerConfigFiles::Check(1);
    for (int i = 0; i < 5; ++i)
        Pass();
    EXPECT_LT(IndexOf(ToByte(PacketId::ConfigFile), 3), 0);
}

TEST_F(SettingsExchangeTest, SecretsStayInTheLocalMainFile)
{
    EnterWithServerSettings();
    WriteFile("qv.cfg", "AcctPassword=kept-locally\r\nAlwaysRun=off\r\n");
    fs::create_directories("Desktop/common");
    // Without a shared file at the start, whatever it holds later was put there by the two writes
    // below.
    fs::remove("Desktop/common/qv.cfg");
    WriteConfigKey(ConfigKey::AlwaysRun, "on");
    WriteConfigKey(ConfigKey::Password, "hunter2");
    std::ifstream in("Desktop/common/qv.cfg", std::ios::binary);
    const std::string shared((std::istreambuf_iterator<char>(in)), {});
    // Also guards the two checks after it: an unreadable file would give an empty string, in which
    // no password is found either.
    EXPECT_NE(shared.find("AlwaysRun=on"), std::string::npos);
    EXPECT_EQ(shared.find("Password"), std::string::npos) << shared;
    EXPECT_EQ(shared.find("kept-locally"), std::string::npos) << shared;
}

} // namespace
