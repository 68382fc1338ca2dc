/*
 * Checks the text side of speech: the journal, in memory and in its save file, the decoding of
 * Unicode speech packets, and the outline drawn around overhead text. The journal tests share
 * global settings and options, so their fixture resets them after each test. Saved files are read
 * back byte by byte once the journal has closed them. The packet and outline tests need no fixture
 * and work on buffers they build themselves.
 */
#include "core/Config.h"
#include "core/Options.h"
#include "fixtures/TempDir.h"
#include "gumps/interaction/InteractionGumps.h"
#include "gumps/interaction/Journal.h"
#include "gumps/interaction/OverheadText.h"
#include "gumps/interaction/SystemMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Binary mode keeps the line endings and NUL bytes as they were written. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class JournalTest : public testing::Test {
protected:
    void SetUp() override { JournalInit(); }
    void TearDown() override
    {
        // The file is closed first, while its directory still exists: dir is a member and is
        // destroyed only after TearDown.
        CloseJournalSaveFile();
        GetConfigSettings().journalSaveFile.clear();
        SetOption(BoolOpt::SaveJournal, false);
        SetOption(BoolOpt::JournalSaveUnicode, false);
        JournalShutdown();
    }
    fixtures::TempDir dir;
};

TEST_F(JournalTest, FileModesWriteLinesWithTheirEndings)
{
    struct Case {
        bool unicodeFile;
        bool wideLine;
        std::string expected;
    };
    // In an 8-bit file the wide \xe9 is lost and leaves an empty line. The Unicode file has two
    // bytes per character, low byte first: 4 + 8 + 6 = 18 bytes for the three lines. That length
    // must be given, or the string would end at its first NUL.
    const Case cases[] = {
        {false, false, std::string("\r\nab\r\n\xe9\r\n")},
        {false, true, std::string("\r\nab\r\n\r\n")},
        {true, false, std::string("\r\0\n\0a\0b\0\r\0\n\0\xe9\0\r\0\n\0", 18)},
        {true, true, std::string("\r\0\n\0a\0b\0\r\0\n\0\xe9\0\r\0\n\0", 18)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new file for each case, so that the lines of one do not turn up in the next.
        auto path = dir.Path() / ("journal" + std::to_string(n++) + ".txt");
        GetConfigSettings().journalSaveFile = path.string();
        SetOption(BoolOpt::SaveJournal, true);
        SetOption(BoolOpt::JournalSaveUnicode, c.unicodeFile);
        for (const char* line : {"", "ab", "\xe9"}) {
            if (c.wideLine) {
                std::u16string wide;
                // Goes through uint8_t because char may be signed: \xe9 would otherwise widen to
                // 0xFFE9.
                for (const char* p = line; *p; ++p)
                    wide.push_back(static_cast<uint8_t>(*p));
                AddJournalLineW(wide, 0);
            } else {
                AddJournalLine(line, 0);
            }
        }
        CloseJournalSaveFile();
        EXPECT_EQ(ReadAll(path), c.expected) << c.unicodeFile << c.wideLine;
    }
}

TEST_F(JournalTest, HundredAndFirstLineDropsTheOldestAndSuppressionSkips)
{
    struct CountingView final : JournalView {
        void OnDroppingOldest() override { ++dropped; }
        int dropped = 0;
    } view;
    SetJournalView(&view);
    // Lines "0" to "100" are 101, one more than the journal keeps, so "0" goes and the view is
    // told once.
    for (int i = 0; i < 101; ++i)
        AddJournalLine(std::to_string(i), 0);
    ASSERT_EQ(GetJournal().size(), 100u);
    EXPECT_EQ(GetJournal().front().text, "1");
    EXPECT_EQ(view.dropped, 1);
    JournalSuppressed = 1;
    AddJournalLine("hidden", 0);
    JournalSuppressed = 0;
    EXPECT_EQ(GetJournal().back().text, "100");
    // The view is a local object, so the journal must let go of it before the test returns.
    SetJournalView(nullptr);
}

std::vector<uint8_t> SpeechPacket(uint8_t type, const std::string& name, const std::vector<uint8_t>& text)
{
    // These 18 bytes and the 30 of the name make the 48-byte header. The length bytes stay 0, and
    // the decoder still finds the text's end, from the size of the buffer.
    std::vector<uint8_t> p = {0xAE, 0, 0, 0, 0, 0, 5, 0, 0x190 & 0xFF, type, 0, 0x22, 0, 3, 'e', 'n', 'u', 0};
    std::string padded = name;
    padded.resize(30, '\0');
    p.insert(p.end(), padded.begin(), padded.end());
    p.insert(p.end(), text.begin(), text.end());
    return p;
}

TEST(UnicodeSpeechPacket, DecodesBoundedFields)
{
    // No terminator: the text ends at the packet's end; an odd last byte is left out.
    auto speech = DecodeUnicodeSpeech(SpeechPacket(0, "Ann", {0, 'h', 0, 'i', 0}));
    ASSERT_TRUE(speech.has_value());
    EXPECT_EQ(speech->serial, 5u);
    EXPECT_EQ(speech->name, "Ann");
    EXPECT_EQ(speech->text, u"hi");
    EXPECT_EQ(std::string(speech->language), "enu");
    // A full 30-byte name without a NUL stays 30 characters.
    speech = DecodeUnicodeSpeech(SpeechPacket(0, std::string(30, 'n'), {0, 'a', 0, 0, 0, 'b'}));
    ASSERT_TRUE(speech.has_value());
    EXPECT_EQ(speech->name.size(), 30u);
    EXPECT_EQ(speech->text, u"a");
    // Shorter than the header: dropped.
    std::vector<uint8_t> shortPacket = SpeechPacket(0, "A", {});
    // Leaves 47 bytes, one short of the header.
    shortPacket.pop_back();
    EXPECT_FALSE(DecodeUnicodeSpeech(shortPacket).has_value());
    // At most 2048 units.
    std::vector<uint8_t> longText;
    for (int i = 0; i < 3000; ++i) {
        longText.push_back(0);
        longText.push_back('x');
    }
    EXPECT_EQ(DecodeUnicodeSpeech(SpeechPacket(0, "A", longText))->text.size(), 2048u);
}

TEST(OverheadText, OutlineMarksZeroNeighboursOnly)
{
    uint16_t pixels[5 * 5] = {};
    pixels[2 * 5 + 2] = 0x7FFF;
    OutlinePixels(pixels, 5, 5, 1);
    // The single ink pixel is in the middle of the 5 x 5 buffer, so all its 8 neighbours exist and
    // are empty, while the corner is two steps away.
    int keyed = 0;
    for (uint16_t p : pixels)
        keyed += p == 1;
    EXPECT_EQ(keyed, 8);
    EXPECT_EQ(pixels[2 * 5 + 2], 0x7FFF);
    EXPECT_EQ(pixels[0], 0);

    // A wider buffer, its ink before, inside and after runs of empty pixels: every empty pixel
    // next to ink (diagonals too) is keyed, and nothing else.
    constexpr int kW = 14, kH = 5;
    std::vector<uint16_t> wide(kW * kH, 0);
    // The gaps leave columns 3, 8 and 9 out of reach of any ink, while the keyed pixels reach the
    // left, right, top and bottom edges. (11, 2) and (12, 3) touch at a corner, so ink next to ink
    // must keep its colour.
    const std::pair<int, int> ink[] = {{1, 2}, {5, 1}, {6, 3}, {11, 2}, {12, 3}};
    for (const auto& [x, y] : ink)
        wide[static_cast<size_t>(y * kW + x)] = 0x4210;
    OutlinePixels(wide.data(), kW, kH, 1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Works out the expected pixel the slow way, by comparing it with every ink point. Ink
            // is asked first, since an ink pixel is also near itself.
            bool isInk = false, nearInk = false;
            for (const auto& [ix, iy] : ink) {
                isInk = isInk || (ix == x && iy == y);
                nearInk = nearInk || (std::abs(ix - x) <= 1 && std::abs(iy - y) <= 1);
            }
            EXPECT_EQ(wide[static_cast<size_t>(y * kW + x)], isInk ? 0x4210 : nearInk ? 1 : 0) << x << "," << y;
        }
}

} // namespace
