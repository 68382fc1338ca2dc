// The resend check box of the character list while the shard keeps the settings: its place and
// label, the double click that alone takes it into the resend flag, the play request's byte
// that carries the flag, and the shared desktop entered as the default one while it is set.
#include "login/LoginFixture.h"

#include "core/Memory.h"
#include "core/Options.h"
#include "core/ServerConfigFiles.h"
#include "ui/Controls.h"
#include "ui/TextEntry.h"
#include "ui/Desktop.h"
#include "ui/WindowServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace logintest {
namespace {

using peer::Side;

// The resend flag in the play request 0x5D: byte 9 of the client block that starts at byte 35.
constexpr size_t kPlayResendByte = 35 + 9;

class ResendCheckBoxTest : public LoginClientTest {
protected:
    void TearDown() override
    {
        LoginClientTest::TearDown();
        ServerConfigFiles::SetEnabled(false);
        ServerConfigFiles::SetResendFlag(false);
    }

    // The character list of a shard that keeps the settings (0xB9 bit 1).
    void ReachTheListWithServerSettings()
    {
        peer::LoginSequenceScript script;
        script.features |= 2;
        m_server.ServeLoginSequence(script);
        Type("\taccount\tsecret\r");
        ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
        Type("\r");
        ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 1; }));
        ASSERT_TRUE(ServerConfigFiles::IsEnabled());
    }

    void Click(int32_t x, int32_t y)
    {
        m_client.Backend().SetCursorPosition(x, y);
        for (platform::MessageType type : {platform::MessageType::LeftButtonDown, platform::MessageType::LeftButtonUp})
            m_client.Backend().PostMessage({type, 0, 0, x, y});
        Pass();
    }

    // The first row's middle, on screen.
    static std::pair<int32_t, int32_t> FirstRow()
    {
        const Gump* row = Login().loginGump->rows[0];
        return {row->m_x + row->m_width / 2, row->m_y + row->m_height / 2};
    }

    uint8_t ResendByteOfPlay()
    {
        EXPECT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x5D) == 1; }));
        const std::vector<uint8_t>& play = m_server.Received(Side::Game).back().bytes;
        return play.size() > kPlayResendByte ? play[kPlayResendByte] : 0xFF;
    }
};

TEST_F(ResendCheckBoxTest, TheListHasTheBoxOnlyWhileTheShardKeepsTheSettings)
{
    ReachTheListWithServerSettings();
    ToggleControlGump* box = ResendCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_parent, Login().loginGump);
    EXPECT_EQ(box->m_x, 200);
    EXPECT_EQ(box->m_y, 420);
    EXPECT_EQ(box->m_artId, 210);
    EXPECT_EQ(box->onArt, 211);
    EXPECT_EQ(box->isOn, 0);
    // Its label is drawn beside it, in the list's own picture.
    const Gump* list = Login().loginGump;
    const uint16_t* pixels = GumpBlockPixels(list->ImageBlock(0));
    int32_t ink = 0;
    for (int32_t y = 420; y < 440; ++y)
        for (int32_t x = 230; x < 480; ++x)
            ink += pixels[static_cast<size_t>(y) * list->m_stride + x] == 0x7BDE;
    EXPECT_GT(ink, 20);

    // A list of a shard that keeps nothing has none.
    Type("\x1b");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump == nullptr; }));
    EXPECT_EQ(ResendCheckBox(), nullptr);
    ServerConfigFiles::SetEnabled(false);
    m_server.ServeLoginSequence(peer::LoginSequenceScript{});
    Type("user\r");
    ASSERT_TRUE(RunUntil([] { return Login().serverList != nullptr; }));
    Type("\r");
    ASSERT_TRUE(RunUntil([] { return Login().loginGump != nullptr && Login().loginGump->RowCount() == 1; }));
    EXPECT_EQ(ResendCheckBox(), nullptr);
}

TEST_F(ResendCheckBoxTest, ADoubleClickOnACharacterTakesTheBoxIntoTheFlagThePlayRequestCarries)
{
    platform::SetDoubleClickTimeForTesting(500);
    ReachTheListWithServerSettings();
    ASSERT_NE(ResendCheckBox(), nullptr);
    Click(205, 425);
    ASSERT_EQ(ResendCheckBox()->isOn, 1);
    EXPECT_FALSE(ServerConfigFiles::ResendFlag()); // the box alone changes nothing

    const auto [x, y] = FirstRow();
    Click(x, y);
    Click(x, y);
    EXPECT_EQ(ResendByteOfPlay(), 1);
    EXPECT_TRUE(ServerConfigFiles::ResendFlag());
}

TEST_F(ResendCheckBoxTest, EnterPlaysWithTheFlagAsItWas)
{
    ReachTheListWithServerSettings();
    ASSERT_NE(ResendCheckBox(), nullptr);
    Click(205, 425);
    ASSERT_EQ(ResendCheckBox()->isOn, 1);
    Type("\r");
    EXPECT_EQ(ResendByteOfPlay(), 0);
    EXPECT_FALSE(ServerConfigFiles::ResendFlag());
}

// The shared desktop file exists; with the resend flag it is the default desktop, and full
// screen is left for the window. Without the flag it is the character's own.
class SharedDesktopTest : public ResendCheckBoxTest, public testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        SetOption(BoolOpt::FullScreen, false);
        GetDisplayModes().LeaveFullScreen();
        ResendCheckBoxTest::TearDown();
    }
};

TEST_P(SharedDesktopTest, WithTheResendFlagIsTheDefaultOneAndFullScreenIsLeft)
{
    const bool resend = GetParam();
    ReachTheListWithServerSettings();
    std::filesystem::create_directories("Desktop/common");
    std::ofstream("Desktop/common/desktop.qvs", std::ios::binary).write("\0\0\0\0", 4);
    // The character's settings (read on entering) ask for full screen.
    std::ofstream("Desktop/common/qv.cfg", std::ios::binary) << "FullScreen=on\r\n";
    ServerConfigFiles::SetResendFlag(resend);
    Type("\r");
    ASSERT_TRUE(RunUntil([this] { return m_server.CountReceived(Side::Game, 0x5D) == 1; }));
    m_server.Send(Side::Game, std::vector<uint8_t>{0x55});
    ASSERT_TRUE(RunUntil([] { return IsInWorld(); }));
    EXPECT_EQ(IsDefaultDesktopInUse(), resend);
    EXPECT_EQ(GetOption(BoolOpt::FullScreen), !resend);
    EXPECT_EQ(GetDisplayModes().IsFullScreen(), !resend);
}

INSTANTIATE_TEST_SUITE_P(ResendFlag, SharedDesktopTest, testing::Bool());

} // namespace
} // namespace logintest
