/*
 * Writes small "chardata.mul" files into a sandbox, loads them and checks the speech and emote
 * hues that result, then the bytes a save puts back. The style is global, so each load has to
 * replace what the case before it left there. Names set before the load decide which file is read.
 * The last test looks up figurine art by id and needs no file.
 */
#include "core/CharacterData.h"
#include "core/Config.h"
#include "fixtures/ConfigWriters.h"

#include <gtest/gtest.h>

namespace {

class CharacterDataTest : public ::testing::Test {
protected:
    fixtures::ConfigSandbox sandbox;

    // Each hue becomes two bytes, low byte first: 1000 is 0x03E8 and gives E8 03.
    static std::string Hues(std::initializer_list<uint16_t> hues)
    {
        std::string bytes;
        for (uint16_t hue : hues) {
            bytes += static_cast<char>(hue & 0xFF);
            bytes += static_cast<char>(hue >> 8);
        }
        return bytes;
    }
};

TEST_F(CharacterDataTest, HueFileFormsAndFallbacks)
{
    // The old form has no header and five hues per group, so slot 5 falls back to 690 for speech
    // and 549 for emotes. The short file keeps its one hue, 7, and gets fallbacks for the rest,
    // while the hues after a version 2 header are not taken at all.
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
    // The shared file holds only 1 and 2, which the character's file lacks, so a read of the wrong
    // file would show.
    sandbox.Dir().WriteFile("chardata.mul", " ver 1\n" + Hues({1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
    sandbox.Dir().WriteFile("Desktop/acct/Shard/Ann%20/chardata.mul",
                            " ver 1\n" + Hues({9, 8, 7, 6, 5, 4, 19, 18, 17, 16, 15, 14}));
    SetAccountName("acct");
    SetShardName("Shard");
    SetCharacterName("Ann ");
    // Slot 2 picks the third hue of each group: 7 from 9, 8, 7 and 17 from 19, 18, 17.
    GetConfigSettings().defaultChar = 2;
    LoadCharacterData();
    EXPECT_EQ(GetSpeechStyle().currentSpeechHue, 7);
    EXPECT_EQ(GetSpeechStyle().currentEmoteHue, 17);

    GetSpeechStyle().speechHues[5] = 1000;
    SaveCharacterData();
    EXPECT_EQ(sandbox.Read("Desktop/acct/Shard/Ann%20/chardata.mul"),
              " ver 1\n" + Hues({9, 8, 7, 6, 5, 1000, 19, 18, 17, 16, 15, 14}));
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
