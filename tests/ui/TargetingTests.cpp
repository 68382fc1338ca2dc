// The commands that wait for a target: the text command a command scroll or a macro starts, sent
// with the place or mobile the target cursor chose.
#include "core/ProgramState.h"
#include "fixtures/SentPackets.h"
#include "net/GameConnection.h"
#include "net/PacketIds.h"
#include "ui/Cursor.h"
#include "ui/Targeting.h"
#include "world/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Packet = std::vector<uint8_t>;

// Plays the part of the target cursor: a test starts a command, takes the callback it has set and
// calls it with a chosen target. Cursor and callback are global, so they are reset on both sides
// of each test.
class CommandTargetTest : public ::testing::Test {
protected:
    std::vector<Packet> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};

    void SetUp() override
    {
        SetSentPacketSink(&m_sentRecorder);
        ResetTargetCursor();
    }
    void TearDown() override
    {
        ResetTargetCursor();
        SetSentPacketSink(nullptr);
    }

    static void ResetTargetCursor()
    {
        SetTargetCursorUp(false);
        SetTargetCallback(nullptr);
    }

    // The type and the text of a 0x12 packet.
    static std::pair<int, std::string> TextCommand(const Packet& packet)
    {
        // The shortest packet has five bytes: id, two of length, type and the closing 0.
        EXPECT_GE(packet.size(), 5u);
        EXPECT_EQ(packet[0], ToByte(PacketId::TextCommand));
        uint16_t length = static_cast<uint16_t>(packet[1] | (packet[2] << 8)); // host order until queued
        EXPECT_EQ(length, packet.size());
        EXPECT_EQ(packet.back(), 0);
        return {packet[3], std::string(packet.begin() + 4, packet.end() - 1)};
    }
};

TEST_F(CommandTargetTest, CommandTargetsSendTheRightTextCommand)
{
    const CommandTarget ground{0, 100, 200, -5, false};
    // The mobile also has a place, 1 2 3, so a command that sent coordinates instead of the serial
    // would be noticed. 0x1234 is the 4660 expected below.
    const CommandTarget mobile{0x1234, 1, 2, 3, true};
    // Kind 0 sends at once, kind 1 wants a place and kind 2 a mobile. A value of 0 sends the name
    // with type 39; any other value replaces the name and uses type 47, so "tele" with 3 sends "3
    // 100 200 -5".
    struct Case {
        const char* name;
        int32_t kind, value;
        const CommandTarget* target;
        int type; // 0 for nothing sent
        const char* text;
    } cases[] = {
        {"x", 0, 0, nullptr, 39, "x"},
        {"x", 0, 12, nullptr, 47, "12"},
        {"tele", 1, 0, &ground, 39, "tele 100 200 -5"},
        {"tele", 1, 3, &ground, 47, "3 100 200 -5"},
        {"tele", 1, 0, nullptr, 0, ""},
        {"kill", 2, 0, &mobile, 39, "kill 4660"},
        {"kill", 2, 8, &mobile, 47, "8 4660"},
        {"kill", 2, 0, &ground, 0, ""},
    };
    SetInWorld(true); // the targeting cursor shows only in the world
    for (const Case& c : cases) {
        sent.clear();
        BeginCommandTarget(c.name, c.kind, c.value);
        if (c.kind != 0) {
            EXPECT_TRUE(IsTargetCursorUp());
            EXPECT_EQ(GetCursorKind(), 19);
            ASSERT_EQ(GetTargetCallback(), &CommandTargetDone);
            // A null target stands for a cancelled cursor. Neither that nor a target of the wrong
            // kind sends anything, but the checks below demand that the callback and the cursor
            // are cleared all the same.
            GetTargetCallback()(c.target);
        }
        EXPECT_EQ(GetTargetCallback(), nullptr);
        EXPECT_FALSE(IsTargetCursorUp());
        EXPECT_EQ(GetCursorKind(), 17);
        if (c.type == 0) {
            EXPECT_TRUE(sent.empty()) << c.name << " kind " << c.kind;
            // Nothing was sent, so there is no packet to look into.
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(TextCommand(sent[0]), std::make_pair(c.type, std::string(c.text)));
    }
    SetInWorld(false);
}

} // namespace
