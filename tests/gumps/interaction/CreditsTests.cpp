// The credits: the file's directives, the scroll from below the screen, the frame clock's
// catching up, and the messages that end the credits or start the next song.
#include "DialogFixture.h"

#include "gumps/interaction/Credits.h"

namespace gumptest {
namespace {

// Feeds credits text straight to a screen object, then drives it by hand with scroll amounts and
// posted messages, so nothing depends on real time. Colour and font defaults live outside the
// screen object, so teardown resets them before the base fixture goes, or one test's default
// colour would reach the next.
class CreditsTest : public DialogTest {
protected:
    void TearDown() override
    {
        ResetCreditsDefaults();
        DialogTest::TearDown();
    }
};

TEST_F(CreditsTest, DirectivesColourTheNextLineAndDefaultsLast)
{
    CreditsScreen credits;
    // A plain directive holds for one line: "Red" gets 0x7C00 and font 1, "Plain" falls back. A
    // default holds from there on, even for the blank line, which is kept. The unknown word is
    // skipped without losing the songs after it, and a song without a number adds none.
    ASSERT_TRUE(credits.LoadText("! color #ff0000 font 1\nRed\nPlain\n! defaultcolor #00ff00 bogus song 3 song 4\n"
                                 "Green\n\n! song\n"));
    ASSERT_EQ(credits.lines.size(), 4u);
    const struct {
        const char16_t* text;
        uint16_t colour;
        int32_t font;
    } expected[] = {{u"Red", 0x7C00, 1}, {u"Plain", 0x7777, 0}, {u"Green", 0x03E0, 0}, {u"", 0x03E0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(credits.lines[i].text, expected[i].text) << i;
        EXPECT_EQ(credits.lines[i].colour, expected[i].colour) << i;
        EXPECT_EQ(credits.lines[i].font, expected[i].font) << i;
    }
    EXPECT_EQ(credits.lines[0].width, 3 * 4);
    EXPECT_EQ(credits.songs.Count(), 2);
    EXPECT_EQ(credits.songs.Current(), 3);

    CreditsScreen empty;
    EXPECT_FALSE(empty.LoadText("! song 5\n"));
    EXPECT_FALSE(empty.Load()) << "no credits.dat";
}

TEST_F(CreditsTest, LinesEnterFromBelowAndTheClockCatchesUp)
{
    CreditsScreen credits;
    ASSERT_TRUE(credits.LoadText("One\nTwo\n"));
    EXPECT_EQ(480 - credits.offset, 510) << "the first line starts below the screen";
    credits.Scroll(30);
    EXPECT_EQ(480 - credits.offset, 480);
    // The offset is now 498; the first line, 18 high, drops off and takes its height along,
    // leaving 480.
    credits.Scroll(480 + 18);
    EXPECT_EQ(credits.firstLine, 1) << "the first line left the top";
    EXPECT_EQ(credits.offset, 480);
    credits.Scroll(18);
    EXPECT_TRUE(credits.done);

    FrameTimer timer;
    timer.start = 1000;
    timer.end = 1100;
    timer.Account();
    // A step is worth 33: 33 - 100 = -67. Two missed steps pay back 66, and the remaining -1
    // carries over.
    EXPECT_EQ(timer.balance, -67);
    EXPECT_TRUE(timer.IsBehind());
    EXPECT_EQ(timer.TakeMissed() + 1, 3) << "three pixels in the next step";
    EXPECT_EQ(timer.balance, -1);
}

TEST_F(CreditsTest, KeysEndTheCreditsAndACloseQuitsThroughTheMainLoop)
{
    CreditsScreen credits;
    ASSERT_TRUE(credits.LoadText("! song 7 song 8\nLine\n"));
    // Empties the queue so that TakeMessage meets the posted message first.
    for (platform::Message pending; m_backend->PeekMessage(pending);) {
    }
    m_backend->PostMessage({platform::MessageType::MidiNotify});
    credits.TakeMessage();
    EXPECT_FALSE(credits.done);
    EXPECT_EQ(credits.songs.Current(), 8) << "the next song plays";
    m_backend->PostMessage({platform::MessageType::KeyDown, 65});
    credits.TakeMessage();
    EXPECT_TRUE(credits.done);

    CreditsScreen closing;
    ASSERT_TRUE(closing.LoadText("Line\n"));
    m_backend->PostMessage({platform::MessageType::Close});
    closing.TakeMessage();
    EXPECT_TRUE(closing.done);
    platform::Message next;
    ASSERT_TRUE(m_backend->PeekMessage(next));
    EXPECT_EQ(next.type, platform::MessageType::Quit);
}

} // namespace
} // namespace gumptest
