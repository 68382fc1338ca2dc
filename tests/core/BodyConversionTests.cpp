/*
 * Loads a small body table from text and reads it back by body and column, where -1 answers for an
 * absent entry, before the load as well as after it.
 */
#include "core/BodyConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(BodyConversion, LinesFillTheTableAndBadBodiesAreSkipped)
{
    EXPECT_EQ(GetBodyConversion(5, 0), -1); // before loading
    // Body 16384 reads back as -1 although its line has three values, and the line "7" names no
    // value at all.
    LoadBodyConversionFromText("# comment\r\n"
                               "\r\n"
                               "5 100 -1 200\r\n"
                               "6 300\r\n"
                               "16384 1 2 3\r\n"
                               "-1 1 2 3\r\n"
                               "7\r\n");
    EXPECT_EQ(GetBodyConversion(5, 0), 100);
    EXPECT_EQ(GetBodyConversion(5, 1), -1);
    EXPECT_EQ(GetBodyConversion(5, 2), 200);
    EXPECT_EQ(GetBodyConversion(6, 0), 300);
    EXPECT_EQ(GetBodyConversion(6, 1), -1);
    EXPECT_EQ(GetBodyConversion(7, 0), -1);
    EXPECT_EQ(GetBodyConversion(16384, 0), -1);
    EXPECT_EQ(GetBodyConversion(5, 3), -1);
    FreeBodyConversion();
}

} // namespace
