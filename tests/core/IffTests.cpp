/*
 * Tests an IFF reader on byte strings built in memory, from well-formed nesting to lengths that
 * lie about what follows. Blocks are entered, read and exited in order, and leaving one puts the
 * cursor on whatever comes after it, even when data was left unread. Failures show as a false or
 * zero result, and several cases also check the diagnostic, which carries the file name, the path
 * of open blocks and the four bytes at the cursor.
 */
#include "core/Iff.h"

#include "fixtures/TextWriters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::IffChunk;
using fixtures::IffForm;

// Owns the bytes a reader walks in place (its cursor can equal Ptr()), so it must outlive every
// reader made from it.
struct Bytes {
    explicit Bytes(std::string text) : data(std::move(text)) {}
    const uint8_t* Ptr() const { return reinterpret_cast<const uint8_t*>(data.data()); }
    std::string data;
};

TEST(Iff, OddChunkIsPaddedAndTheNextChunkFollows)
{
    Bytes file(IffForm("TEST", IffChunk("ODD1", "abc") + IffChunk("NEXT", "wxyz")));
    IffReader reader(file.Ptr(), file.data.size());
    ASSERT_TRUE(reader.EnterForm(IffTag("TEST")));
    ASSERT_TRUE(reader.EnterChunk(IffTag("ODD1")));
    // The length leaves out the pad byte: 3 bytes are left here, yet the exit has to step over 4
    // to land on NEXT.
    EXPECT_EQ(reader.GetBytesLeft(), 3u);
    EXPECT_TRUE(reader.ExitChunk(IffTag("ODD1"), false));
    EXPECT_EQ(reader.PeekTag(), IffTag("NEXT"));
    ASSERT_TRUE(reader.EnterChunk(IffTag("NEXT")));
    // With true the first byte is the highest: 'w' is 0x77 and 'z' is 0x7A.
    EXPECT_EQ(reader.ReadInt32(true), 0x7778797A);
    EXPECT_TRUE(reader.AtEndOfBlock());
    reader.ExitChunk(IffTag("NEXT"), true);
    EXPECT_TRUE(reader.AtEndOfBlock());
    EXPECT_TRUE(reader.ExitForm(IffTag("TEST")));
    EXPECT_EQ(reader.GetDepth(), 0);
    EXPECT_EQ(reader.GetBytesToEndOfFile(), 0u);
}

TEST(Iff, ExitChunkReportsUnreadDataOnlyWhenAskedToCheck)
{
    // Both chunks hold 8 bytes and only 4 are read, so the two exits differ in nothing but the
    // check flag.
    Bytes file(IffChunk("DATA", std::string(8, 'x')) + IffChunk("DATA", std::string(8, 'y')));
    IffReader reader(file.Ptr(), file.data.size());
    reader.SetName("two.iff");
    ASSERT_TRUE(reader.EnterChunk(IffTag("DATA")));
    reader.ReadInt32(false);
    reader.ExitChunk(IffTag("DATA"), false);
    EXPECT_TRUE(reader.LastDiagnostic().empty());
    ASSERT_TRUE(reader.EnterChunk(IffTag("DATA")));
    reader.ReadInt32(false);
    reader.ExitChunk(IffTag("DATA"), true);
    EXPECT_EQ(reader.LastDiagnostic(), "File:two.iff, Path:/DATA: extra data in CHUNK Tag at current position = 'yyyy'.");
}

TEST(Iff, EnterChecksTypesAndTags)
{
    Bytes file(IffForm("ANYT", IffChunk("INFO", "1234")));
    IffReader reader(file.Ptr(), file.data.size());
    EXPECT_FALSE(reader.EnterForm(IffTag("OTHR")));
    EXPECT_NE(reader.LastDiagnostic().find("Cannot enter FORM 'OTHR'"), std::string::npos);
    EXPECT_TRUE(reader.IsChunk(IffTag("FORM")));
    ASSERT_TRUE(reader.EnterForm(0));
    // 4 bytes of type, 8 of INFO's tag and length and 4 of data make 16.
    EXPECT_EQ(reader.GetLastFormLength(), 16);
    // Zero stands for any type in EnterForm, but EnterChunk does not take it as a match here.
    EXPECT_FALSE(reader.EnterChunk(0));
    EXPECT_FALSE(reader.EnterChunk(IffTag("TEXT")));
    EXPECT_EQ(reader.GetDepth(), 1);
    // Only one block is open, so three exits in a row cannot all succeed.
    EXPECT_FALSE(reader.ExitChunk(0, false) && reader.ExitForm(0) && reader.ExitForm(0));
}

TEST(Iff, DeepNestingKeepsEveryBlockInTheDiagnosticPath)
{
    std::string contents = IffChunk("LEAF", "");
    for (int i = 0; i < 65; ++i)
        contents = IffForm("NEST", contents);
    Bytes file(contents);
    IffReader reader(file.Ptr(), file.data.size());
    for (int i = 0; i < 65; ++i)
        ASSERT_TRUE(reader.EnterForm(IffTag("NEST")));
    EXPECT_EQ(reader.GetDepth(), 65);
    reader.ReportIffError("deep", true);
    std::string path;
    for (int i = 0; i < 65; ++i)
        path += "/NEST";
    // No name was set, so nothing stands after "File:".
    EXPECT_EQ(reader.LastDiagnostic(), "File:, Path:" + path + ": deep Tag at current position = 'LEAF'.");
}

TEST(Iff, TruncatedFileIsReadOnlyUpToItsEnd)
{
    // The chunk says 100 bytes; the file holds 6 of them and no NUL.
    std::string bytes = IffChunk("TEXT", std::string(100, 'a')).substr(0, 14);
    Bytes file(bytes);
    IffReader reader(file.Ptr(), file.data.size());
    // 14 bytes are the 8 of tag and length plus 6 of data, so the claimed 100 is cut to 6.
    ASSERT_TRUE(reader.EnterChunk(IffTag("TEXT")));
    EXPECT_EQ(reader.GetBytesLeft(), 6u);
    EXPECT_EQ(reader.ReadInt32(false), 0x61616161);
    char text[8];
    // Two bytes are left and no NUL: the read fails but still ends the text it copied.
    EXPECT_FALSE(reader.ReadString(text, sizeof text));
    EXPECT_EQ(std::string(text), "aa");
    EXPECT_EQ(reader.ReadInt32(false), 0);
    EXPECT_NE(reader.LastDiagnostic().find("Not enough data"), std::string::npos);
    EXPECT_TRUE(reader.ExitChunk(IffTag("TEXT"), false));
    EXPECT_EQ(reader.GetBytesToEndOfFile(), 0u);
    EXPECT_EQ(reader.PeekTag(), 0u);
}

TEST(Iff, LyingLengthsAreRefusedOrClampedToTheFile)
{
    // A negative chunk length and a FORM too short to hold its type.
    std::string negative = "TEXT" + std::string("\xFF\xFF\xFF\xF0", 4) + "abcd";
    // As a signed number the length is -16; the refusal must leave the cursor where it was.
    Bytes a(negative);
    IffReader reader(a.Ptr(), a.data.size());
    EXPECT_FALSE(reader.EnterChunk(IffTag("TEXT")));
    EXPECT_EQ(reader.GetCursor(), a.Ptr());
    EXPECT_FALSE(reader.SkipBlock());

    Bytes b("FORM" + std::string("\0\0\0\x02", 4) + "TYPE");
    IffReader shortForm(b.Ptr(), b.data.size());
    EXPECT_FALSE(shortForm.EnterForm(0));

    // A chunk whose length runs far past the end of its form and of the file.
    Bytes c(IffForm("OUTR", "HUGE" + std::string("\x7F\xFF\xFF\xFF", 4) + "xy"));
    IffReader huge(c.Ptr(), c.data.size());
    ASSERT_TRUE(huge.EnterForm(0));
    ASSERT_TRUE(huge.EnterChunk(IffTag("HUGE")));
    // Only "xy" is really there. The exit goes by this clamped end, not by the claimed length.
    EXPECT_EQ(huge.GetBytesLeft(), 2u);
    huge.ExitChunk(0, false);
    EXPECT_EQ(huge.GetBytesLeft(), 0u);
    EXPECT_TRUE(huge.ExitForm(0));
}

TEST(Iff, StringsAreCutToTheirDestination)
{
    Bytes file(IffChunk("STRS", std::string("longer text") + '\0' + "ok" + '\0'));
    IffReader reader(file.Ptr(), file.data.size());
    ASSERT_TRUE(reader.EnterChunk(IffTag("STRS")));
    char text[5];
    EXPECT_FALSE(reader.ReadString(text, sizeof text));
    // Five bytes hold four characters and the NUL. The rest of the long string is skipped, or the
    // next read would start at "er text".
    EXPECT_EQ(std::string(text), "long");
    EXPECT_TRUE(reader.ReadString(text, sizeof text));
    EXPECT_EQ(std::string(text), "ok");
    EXPECT_TRUE(reader.AtEndOfBlock());
}

} // namespace
