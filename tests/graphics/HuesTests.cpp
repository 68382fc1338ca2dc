#include "core/DataFiles.h"
#include "core/FileManager.h"
#include "fixtures/ClientFolder.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/TempDir.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace {

void Load(const std::string& bytes) { LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}); }

fixtures::HueFixture Ended(int32_t number, uint16_t start, uint16_t end)
{
    fixtures::HueFixture hue;
    hue.number = number;
    hue.tableStart = start;
    hue.tableEnd = end;
    hue.colors[5] = 0x1234;
    return hue;
}

TEST(Hues, EntriesAreReadInFileOrderAcrossGroupHeaders)
{
    fixtures::HueFixture h9 = fixtures::GradientHue(9, 0x7C00, "Crimson");
    fixtures::HueFixture last = fixtures::GradientHue(2999, 0x001F, "Last");
    Load(fixtures::MakeHuesMul({h9, last}));
    EXPECT_EQ(HueColor(9, 31), 0x7C00);
    EXPECT_EQ(HueColor(2999, 31), 0x001F);
    ASSERT_NE(GetHueEntry(9), nullptr);
    EXPECT_STREQ(GetHueEntry(9)->name, "Crimson");
    EXPECT_EQ(GetHueEntry(9)->tableEnd, 0x7C00);
}

TEST(Hues, ZeroAndHighBitColoursBecomeVisibleBlack)
{
    fixtures::HueFixture hue;
    hue.number = 3;
    hue.colors[0] = 0x8001;
    hue.colors[1] = 0x7FFF;
    Load(fixtures::MakeHuesMul({hue}));
    EXPECT_EQ(HueColor(3, 0), 1);
    EXPECT_EQ(HueColor(3, 1), 0x7FFF);
    EXPECT_EQ(HueColor(3, 2), 1);
    EXPECT_EQ(HueColor(4, 17), 1);
}

TEST(Hues, AShortOrMissingFileDrawsBlack)
{
    Load(fixtures::MakeHuesMul({fixtures::GradientHue(1, 0x7FFF, "White")}, 10));
    EXPECT_EQ(HueColor(1, 31), 0x7FFF);
    EXPECT_EQ(HueColor(11, 31), 1);
    fixtures::TempDir dir;
    SetDataDirectory(dir.Path());
    LoadHues();
    EXPECT_EQ(HueColor(1, 31), 1);
    dir.WriteFile("hues.mul", fixtures::MakeHuesMul({fixtures::GradientHue(1, 0x7FFF, "White")}));
    LoadHues();
    EXPECT_EQ(HueColor(1, 31), 0x7FFF);
    SetDataDirectory({});
}

TEST(Hues, LoadHuesReadsTheClientFolderOfTheStartedFileManager)
{
    // As "velmora -r folder" started elsewhere: the working directory holds no data.
    fixtures::ClientFolder client;
    client.WriteFile("HUES.MUL", fixtures::MakeHuesMul({fixtures::GradientHue(2, 0x7C00, "Red")}));
    LoadHues();
    EXPECT_EQ(HueColor(2, 31), 0x7C00);
    ShutdownFileManager();
    LoadHues(); // now looked up in the working directory, which has no "hues.mul"
    EXPECT_EQ(HueColor(2, 31), 1);
}

TEST(Hues, NumbersOutsideTheTableReadHueZero)
{
    fixtures::HueFixture hue0 = fixtures::GradientHue(0, 0x03E0, "Zero");
    Load(fixtures::MakeHuesMul({hue0}));
    for (int32_t number : {3000, 3001, 0xFFFF, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_FALSE(IsValidHueNumber(number)) << number;
        EXPECT_EQ(GetHueEntry(number), nullptr) << number;
        EXPECT_EQ(HueColor(number, 31), 0x03E0) << number;
        EXPECT_EQ(GetHueColors(number), GetHueColors(0)) << number;
    }
    EXPECT_TRUE(IsValidHueNumber(0));
    EXPECT_TRUE(IsValidHueNumber(2999));
    EXPECT_EQ(HueColor(0, 31 + 32), 0x03E0); // intensity taken mod 32
}

TEST(Hues, FindNearestHueTakesTheClosestTableEndUpToHue1000)
{
    struct Case {
        std::vector<fixtures::HueFixture> hues;
        uint16_t color;
        int32_t expected;
    } cases[] = {
        {{Ended(5, 1, 0x4210), Ended(9, 1, 0x4210)}, 0x4210, 5},       // a tie keeps the lower number
        {{Ended(5, 1, 0x7C00), Ended(9, 1, 0x4210)}, 0x4211, 9},
        {{Ended(1500, 1, 0x4210), Ended(7, 0, 0x0001)}, 0x4210, 7},    // 1500 is never chosen
        {{Ended(1000, 0x0001, 0)}, 0, 1000},                            // start alone qualifies
        {{}, 0x4210, 0},
    };
    for (const Case& c : cases) {
        Load(fixtures::MakeHuesMul(c.hues));
        EXPECT_EQ(FindNearestHue(c.color), c.expected) << c.color;
    }
}

} // namespace

namespace {

TEST(Hues, TheDemoPickerRangeIsColouredAndVaried)
{
    // The hue picker shows the middle colour of hues 1..1000: they may not be black, and the
    // groups of five must not repeat one colour.
    fixtures::TempDir folder;
    ASSERT_TRUE(fixtures::WriteDemoGraphicsData(folder.Path()));
    ASSERT_TRUE(LoadHuesFromFile(folder / "hues.mul"));
    std::set<uint16_t> groups;
    int32_t black = 0;
    for (int32_t hue = 1; hue <= 1000; ++hue) {
        const uint16_t middle = GetHueColors(hue)[16] & 0x7FFF;
        const int32_t brightest = std::max({middle >> 10, (middle >> 5) & 31, middle & 31});
        black += brightest <= 2 ? 1 : 0;
        if ((hue - 1) % 5 == 2)
            groups.insert(middle);
    }
    EXPECT_LE(black, 2) << "only the sign ink (its records 901 and 902) is meant to be that dark";
    EXPECT_GE(groups.size(), 180u);
    EXPECT_EQ(GetHueColors(0x454)[31], fixtures::GradientHue(0x454, 0x1958, "").colors[31]) << "a named hue stays";
}

TEST(Hues, TheDemoNotorietyHuesReadAlikeForTheNameBarsAndTheHealthBars)
{
    // The name bars take a hue's record less one, the health and target bars the hue's own record:
    // in the demo both show the notoriety's colour (the murderer's 0x22 is red either way), and a
    // target bar's poisoned fill (63) is green where the healthy one (89) is blue.
    fixtures::TempDir folder;
    ASSERT_TRUE(fixtures::WriteDemoGraphicsData(folder.Path()));
    ASSERT_TRUE(LoadHuesFromFile(folder / "hues.mul"));
    for (int32_t hue : {0x59, 0x3F, 0x3B2, 0x90, 0x35})
        EXPECT_EQ(GetHueColors(hue)[31], GetHueColors(hue - 1)[31]) << hue;
    auto channels = [](int32_t hue) {
        const uint16_t c = GetHueColors(hue)[16];
        return std::array<int32_t, 3>{c >> 10 & 31, c >> 5 & 31, c & 31};
    };
    const auto poisoned = channels(63), healthy = channels(89), murderer = channels(0x22);
    EXPECT_GT(poisoned[1], std::max(poisoned[0], poisoned[2]));
    EXPECT_GT(healthy[2], std::max(healthy[0], healthy[1]));
    EXPECT_GT(murderer[0], std::max(murderer[1], murderer[2]));
}

} // namespace
