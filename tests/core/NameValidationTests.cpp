/*
 * Checks character-name validation, the reversible text rotation and the bounded random draw.
 * Validation returns 0 for an accepted name and 1 for a refused one.
 */
#include "core/NameValidation.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameValidation, NamesAreCheckedForCharactersTitlesAndReservedWords)
{
    struct Case {
        const char* name;
        int32_t result;
    };
    // Titles and reserved words count only as whole words: "Lordan" and "Gmork" pass, "Lord Brit"
    // and "Jo the GM" do not. A hyphen also separates words, so "Big-Admin" is refused.
    const Case cases[] = {
        {"Ann-Marie", 0}, {"O'Neil", 0},   {"Bob.", 0},        {"Lordan", 0},     {"Guardian Angel", 1},
        {"1abc", 1},      {"ab--cd", 1},   {"Ab -cd", 1},      {"Lord Brit", 1},  {"LADY Jane", 1},
        {"", 1},          {" Ann", 1},     {"Ann3", 1},        {"Ann\xE9", 1},    {"Jo the GM", 1},
        {"Gmork", 0},     {"Big-Admin", 1}, {"Sysop.", 1},     {"Helpers", 0},    {"Kingsley", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateCharacterName(c.name), c.result) << c.name;
    EXPECT_EQ(ValidateCharacterName(nullptr), 1);
}

TEST(NameValidation, RotationMapsPrintableTextOneToOne)
{
    char text[] = "abc";
    RotateText13(text);
    EXPECT_STREQ(text, "nop");
    UnrotateText13(text);
    EXPECT_STREQ(text, "abc");
    // 'r' is 114, and 114 + 13 = 127 is the top of the output range; higher characters must wrap
    // round.
    char r[] = "r";
    RotateText13(r);
    EXPECT_EQ(static_cast<uint8_t>(r[0]), 127);

    std::string all;
    for (int c = 32; c <= 126; ++c)
        all += static_cast<char>(c);
    std::string rotated = all;
    RotateText13(rotated.data());
    for (char c : rotated)
        EXPECT_TRUE(static_cast<uint8_t>(c) >= 33 && static_cast<uint8_t>(c) <= 127);
    UnrotateText13(rotated.data());
    EXPECT_EQ(rotated, all);
}

TEST(NameValidation, RandomBelowDrawsFromTheProcessSequence)
{
    // RandomBelow must take exactly one draw per call: an extra one would shift it against the
    // sequence recorded from the same seed.
    RandomSeed(12345);
    int32_t expected[5];
    for (int32_t& value : expected)
        value = RandomNext() % 7;
    RandomSeed(12345);
    for (int32_t value : expected)
        EXPECT_EQ(RandomBelow(7), value);
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-3), 0);
}

} // namespace
