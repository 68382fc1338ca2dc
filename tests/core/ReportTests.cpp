/*
 * Covers three areas: reports and what they leave behind, the check of pointers and registered
 * objects, and the text console's cursor and cell buffer. Fatal reports end the process and so run
 * in death tests; the others store their last text and kind, which the tests read back. That
 * state, like the console, is global, so some tests reset it themselves.
 */
#include "fixtures/ClientTestHarness.h"

#include "core/Memory.h"
#include "core/Report.h"
#include "core/TextConsole.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fixtures::ClientHarness;

TEST(ReportDeathTest, FatalShowsItsTextAndEndsWithAFailureCode)
{
    // The threadsafe style re-executes the test program for the child instead of continuing from a
    // plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReportFatal("disk %d is gone", 3), testing::ExitedWithCode(1), "fatal: disk 3 is gone");
}

TEST(ReportDeathTest, BrokenAssumptionKeepsItsBoxEmptyButNamesTheCallerOnStderr)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReportBrokenAssumption(), testing::ExitedWithCode(1),
                "broken internal assumption at .*ReportTests.cpp:[0-9]+");
}

TEST(Report, OtherKindsShowNothingAndReturn)
{
    ClientHarness client;
    ReportError("e %d", 1);
    EXPECT_STREQ(LastReportText(), "e 1");
    EXPECT_EQ(LastReportKind(), 31);
    ReportMessage("m");
    EXPECT_EQ(LastReportKind(), 21);
    ReportPlain("p");
    EXPECT_STREQ(LastReportText(), "p");
    EXPECT_TRUE(client.Backend().MessageBoxes().empty());
}

TEST(Report, OverlongTextIsCutTo2047Characters)
{
    ClientHarness client;
    std::string longText(3000, 'x');
    ReportError("%s", longText.c_str());
    EXPECT_EQ(std::strlen(LastReportText()), 2047u);
}

TEST(Report, SecondClientCountsItselfAsAFurtherInstance)
{
    ClientHarness client;
    StartReporting();
    EXPECT_EQ(GetReportInstanceCount(), 0);
    ResetReportingForTesting();

    platform::NamedLock first;
    // Holding this lock plays the first client: StartReporting finds the name taken and counts one
    // instance before itself.
    ASSERT_EQ(first.Create("report"), platform::NamedLockResult::Created);
    StartReporting();
    EXPECT_EQ(GetReportInstanceCount(), 1);
}

TEST(ObjectValidity, OnlyRegisteredLiveObjectsAreValidAndTheFreedFillIsNeverFreed)
{
    void* fill = reinterpret_cast<void*>(kFreedMemoryFill);
    MemFree(nullptr);
    MemFree(fill); // would crash the allocator if passed on
    EXPECT_FALSE(IsLivePointer(nullptr));
    EXPECT_FALSE(IsLivePointer(fill));

    int object = 0;
    EXPECT_TRUE(IsLivePointer(&object));
    EXPECT_FALSE(IsValidObject(nullptr));
    EXPECT_FALSE(IsValidObject(fill));
    EXPECT_FALSE(IsValidObject(&object)); // never registered
    RegisterLiveObject(&object);
    EXPECT_TRUE(IsValidObject(&object));
    UnregisterLiveObject(&object);
    EXPECT_FALSE(IsValidObject(&object)); // a stale reference after the object went away

    RegisterLiveObject(fill); // the fill can never become valid
    EXPECT_FALSE(IsValidObject(fill));

    void* block = MemAlloc(16);
    ASSERT_NE(block, nullptr);
    MemFree(block);
}

TEST(TextConsole, RowsWrapAndTheLastRowScrollsOrReturnsHome)
{
    TextConsoleDestroy();
    TextConsoleCreate();
    TextConsoleSetMode(2);
    ASSERT_NE(TextConsoleCells(), nullptr);
    EXPECT_EQ(TextConsoleCells()[0], ' ');
    EXPECT_EQ(TextConsoleCells()[1], 7);

    // A cell is two bytes, character then attribute, and a row has 80 cells, hence 160 bytes. The
    // 80th character wraps the cursor to column 0 of row 1.
    for (int i = 0; i < 80; ++i)
        TextConsolePut('a');
    EXPECT_EQ(TextConsoleCursorColumn(), 0);
    EXPECT_EQ(TextConsoleCursorRow(), 1);

    // Twenty-three line ends take the cursor from row 1 to row 24, the last one.
    for (int row = 1; row < 24; ++row)
        TextConsolePut('\n');
    TextConsolePut('z');
    ASSERT_EQ(TextConsoleCursorRow(), 24);
    TextConsolePut('\n');
    EXPECT_EQ(TextConsoleCursorRow(), 24);
    EXPECT_EQ(TextConsoleCursorColumn(), 0);
    // Row 24 ('z') moved up to row 23 and the new last row is empty.
    EXPECT_EQ(TextConsoleCells()[23 * 160], 'z');
    EXPECT_EQ(TextConsoleCells()[24 * 160], 0);

    // Mode 1 does not scroll: a line end on the last row sends the cursor back to row 0.
    TextConsoleSetMode(1);
    TextConsolePut('\n');
    EXPECT_EQ(TextConsoleCursorRow(), 0);
    EXPECT_EQ(TextConsoleMode(), 1);
    // A mode of 9 is refused and the current one stays.
    TextConsoleSetMode(9);
    EXPECT_EQ(TextConsoleMode(), 1);
    TextConsoleDestroy();
}

} // namespace
