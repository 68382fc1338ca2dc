#include "core/CharacterData.h"
#include "core/Config.h"
#include "core/ProgramState.h"
#include "fixtures/SentPackets.h"
#include "world/Mobile.h"
#include "fixtures/ConfigWriters.h"
#include "net/GameConnection.h"
#include "ui/Cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Packet = std::vector<uint8_t>;

class CharacterDataTest : public ::testing::Test {
protected:
    fixtures::ConfigSandbox sandbox;
    std::vector<Packet> sent;
    fixtures::SentPacketRecorder m_sentRecorder{sent};

    void SetUp() override
    {
        SetSentPacketSink(&m_sentRecorder);
        ResetWarState();
    }

    // Tests of other areas share the process: leave the war state as a fresh client has it.
    void TearDown() override { ResetWarState(); }

    static void ResetWarState()
    {
        FightingStyleValues = {4, 0, 0};
        PendingWarRequest = -1;
        TargetingFlag = 0;
        CurrentTargetCallback = nullptr;
        ApplyPlayerWarFlag(false);
    }

    static std::string Hues(std::initializer_list<uint16_t> hues)
    {
        std::string bytes;
        for (uint16_t hue : hues) {
            bytes += static_cast<char>(hue & 0xFF);
            bytes += static_cast<char>(hue >> 8);
        }
        return bytes;
    }

    // The type and the text of a 0x12 packet.
    static std::pair<int, std::string> TextCommand(const Packet& packet)
    {
        EXPECT_GE(packet.size(), 5u);
        EXPECT_EQ(packet[0], 0x12);
        uint16_t length = static_cast<uint16_t>(packet[1] | (packet[2] << 8)); // host order until queued
        EXPECT_EQ(length, packet.size());
        EXPECT_EQ(packet.back(), 0);
        return {packet[3], std::string(packet.begin() + 4, packet.end() - 1)};
    }
};

TEST_F(CharacterDataTest, HueFileFormsAndFallbacks)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint16_t speech0, speech5, emote4, emote5;
    } cases[] = {
        {"old 20-byte form", Hues({1, 2, 3, 4, 5, 11, 12, 13, 14, 15}), 1, 690, 15, 549},
        {"version 1", " ver 1\n" + Hues({1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}), 1, 6, 15, 16},
        {"version 2", " ver 2\n" + Hues({1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}), 690, 690, 549, 549},
        {"short version 1", " ver 1\n" + Hues({7}), 7, 690, 549, 549},
        {"garbage", "xyz", 690, 690, 549, 549},
    };
    for (const Case& c : cases) {
        sandbox.Dir().WriteFile("chardata.mul", c.bytes);
        LoadCharacterData();
        const SpeechStyle& style = GetSpeechStyle();
        EXPECT_EQ(style.speechHues[0], c.speech0) << c.name;
        EXPECT_EQ(style.speechHues[5], c.speech5) << c.name;
        EXPECT_EQ(style.emoteHues[4], c.emote4) << c.name;
        EXPECT_EQ(style.emoteHues[5], c.emote5) << c.name;
        EXPECT_EQ(style.currentSpeechHue, c.speech0) << c.name; // slot DefaultChar 0
    }
}

TEST_F(CharacterDataTest, PerCharacterHuesWinAndSaveRoundTrips)
{
    sandbox.Dir().WriteFile("chardata.mul", " ver 1\n" + Hues({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
    sandbox.Dir().WriteFile("Desktop/acct/Shard/Ann_/chardata.mul",
                            " ver 1\n" + Hues({9, 8, 7, 6, 5, 4, 19, 18, 17, 16, 15, 14}));
    SetAccountName("acct");
    SetShardName("Shard");
    SetCharacterName("Ann ");
    GetConfigSettings().defaultChar = 2;
    LoadCharacterData();
    EXPECT_EQ(GetSpeechStyle().currentSpeechHue, 7);
    EXPECT_EQ(GetSpeechStyle().currentEmoteHue, 17);

    GetSpeechStyle().speechHues[5] = 1000;
    SaveCharacterData();
    EXPECT_EQ(sandbox.Read("Desktop/acct/Shard/Ann_/chardata.mul"),
              " ver 1\n" + Hues({9, 8, 7, 6, 5, 1000, 19, 18, 17, 16, 15, 14}));
}

TEST_F(CharacterDataTest, WarModeRequestCarriesTheFightingStyleAndWaitsForTheServer)
{
    ToggleWarMode(-1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Packet{0x72, 1, 4, 0, 0}));
    EXPECT_EQ(PendingWarRequest, 1);
    EXPECT_FALSE(GetPlayerWarFlag()); // only the server's answer changes it

    SetPlayerWarMode(1);
    EXPECT_EQ(PendingWarRequest, -1);
    EXPECT_TRUE(GetPlayerWarFlag());

    FightingStyleValues = {0x105, 2, 3};
    ToggleWarMode(-1);
    EXPECT_EQ(sent.back(), (Packet{0x72, 0, 5, 2, 3}));
    SetPlayerWarMode(1); // an answer other than the request keeps it pending
    EXPECT_EQ(PendingWarRequest, 0);
    ToggleWarMode(7);
    EXPECT_EQ(sent.back()[1], 1);
}

TEST_F(CharacterDataTest, CommandTargetsSendTheRightTextCommand)
{
    const CommandTarget ground{0, 100, 200, -5, false};
    const CommandTarget mobile{0x1234, 1, 2, 3, true};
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
            EXPECT_EQ(TargetingFlag, 1);
            EXPECT_EQ(GetCursorKind(), 19);
            ASSERT_EQ(CurrentTargetCallback, &CommandTargetDone);
            CurrentTargetCallback(c.target);
        }
        EXPECT_EQ(CurrentTargetCallback, nullptr);
        EXPECT_EQ(TargetingFlag, 0);
        EXPECT_EQ(GetCursorKind(), 17);
        if (c.type == 0) {
            EXPECT_TRUE(sent.empty()) << c.name << " kind " << c.kind;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(TextCommand(sent[0]), std::make_pair(c.type, std::string(c.text)));
    }
    SetInWorld(false);
}

TEST_F(CharacterDataTest, FigurinesExistOnlyForKnownBodies)
{
    EXPECT_EQ(GumpArtForId(0), 0);
    EXPECT_EQ(GumpArtForId(809), 0);
    EXPECT_EQ(GumpArtForId(-1), 0);
    EXPECT_EQ(GumpArtForId(1), 8415);
    EXPECT_EQ(GumpArtForId(4), 9613);
}

} // namespace
