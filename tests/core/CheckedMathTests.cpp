// Arithmetic on outside numbers: in-range results are the plain ones, out-of-range ones are
// "nothing" or the type's limit, never undefined (the sanitizers of the test build would stop).
#include "core/CheckedMath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;

TEST(CheckedMathTest, SumsAndProductsAtTheEdgesOfTheRange)
{
    // An empty optional marks a result outside int32_t, and the saturated columns then hold the
    // nearer limit. kMin times -1 is 2147483648, one above kMax, so it is held at kMax, while kMin
    // times 1 still fits.
    struct Case {
        int32_t a, b;
        std::optional<int32_t> sum, product;
        int32_t saturatedSum, saturatedProduct, saturatedDifference;
    } cases[] = {
        {2, 3, 5, 6, 5, 6, -1},
        {kMax, 0x4000, std::nullopt, std::nullopt, kMax, kMax, kMax - 0x4000},
        {kMax - 8, 8, kMax, std::nullopt, kMax, kMax, kMax - 16},
        {kMin, -1, std::nullopt, std::nullopt, kMin, kMax, kMin + 1},
        {kMin, 1, kMin + 1, kMin, kMin + 1, kMin, kMin},
        {-1, -1, -2, 1, -2, 1, 0},
        {kMax, kMin, -1, std::nullopt, -1, kMin, kMax},
        {65536, 65536, 131072, std::nullopt, 131072, kMax, 0},
        {-65536, 65536, 0, std::nullopt, 0, kMin, -131072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(CheckedAdd(c.a, c.b), c.sum);
        EXPECT_EQ(CheckedMul(c.a, c.b), c.product);
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.saturatedSum);
        EXPECT_EQ(SaturatingMul(c.a, c.b), c.saturatedProduct);
        EXPECT_EQ(SaturatingSub(c.a, c.b), c.saturatedDifference);
    }
    // The sum 0x10010 would fit an int but not uint16_t: the limit is that of the type argument.
    EXPECT_EQ(SaturatingAdd<uint16_t>(0xFFF0, 0x20), 0xFFFF);
    // Plain unsigned subtraction would wrap to 4294967295 here; the lower limit of an unsigned
    // type is 0.
    EXPECT_EQ(SaturatingSub<uint32_t>(1, 2), 0u);
    EXPECT_EQ(ClampToInt32(int64_t{1} << 40), kMax);
    EXPECT_EQ(ClampToInt32(-(int64_t{1} << 40)), kMin);
}

TEST(CheckedMathTest, DecimalTextIsHeldAtTheLimits)
{
    // The end counts the characters consumed, sign and leading zeros included. Digits past the
    // limit are still consumed, so "12345678901" ends at 11 and not where the value stopped
    // growing. Without a digit nothing is consumed, not even the sign: "-" ends at 0.
    struct Case {
        std::string text;
        int32_t value;
        size_t end;
    } cases[] = {
        {"12345", 12345, 5},
        {"-17x", -17, 3},
        {"+4", 4, 2},
        {"2147483647", kMax, 10},
        {"2147483648", kMax, 10},
        {"4294967295", kMax, 10},
        {"12345678901", kMax, 11},
        {"-2147483648", kMin, 11},
        {"-99999999999999999999999", kMin, 24},
        {"00000000000000000000042", 42, 23},
        {"-", 0, 0},
        {"x1", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        // No case ends at 99, so an end that was never written would show.
        size_t end = 99;
        EXPECT_EQ(ParseDecimalSaturating(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        // The texts are plain ASCII, so widening each char gives the same digits in UTF-16.
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(ParseDecimalSaturating(wide), c.value) << c.text;
    }
    int32_t value = 0;
    // Ten digits give 1234567890, which fits; the eleventh would make 12345678901 and is held at
    // the limit.
    for (char d : std::string("12345678901"))
        value = AppendDecimalDigit(value, d - '0');
    EXPECT_EQ(value, kMax);
    EXPECT_EQ(AtoiSaturating("  -99999999999 songs"), kMin);
    EXPECT_EQ(AtoiSaturating("12abc"), 12);
    EXPECT_EQ(AtoiSaturating("x"), 0);
}

} // namespace
