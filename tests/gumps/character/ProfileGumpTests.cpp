// The profile window: the request and update packets, replies cut at every length, editing keys,
// the update on closing and the reply for an open profile.
#include "StatusFixture.h"

#include "fixtures/FontWriters.h"
#include "graphics/UnicodeFonts.h"
#include "gumps/character/ProfileGump.h"
#include "net/PacketIds.h"

#include <vector>

namespace gumptest {
namespace {

// Feeds hand-built reply packets to HandleProfileReply and examines the window they open, which
// FindProfileGump looks up by serial. The fixture gives printable ASCII a solid 3 x 8 glyph and
// each scroll piece one flat colour, so a sampled pixel tells which piece covers it. Typing needs
// the player's own profile and a press and release in the text first. Right-clicking the window
// closes it, and what that sends lands in the list shared with the base fixture, which is cleared
// before counting.
class ProfileTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t c = 0x20; c < 0x80; ++c)
            glyphs[c] = fixtures::SolidUnicodeGlyph(3, 8);
        m_unifont = fixtures::MakeUnicodeFont(glyphs);
        // The font bytes are a member so that they outlive this function and last until TearDown
        // has unloaded the fonts.
        for (int32_t font = 0; font < kUnicodeFontCount; ++font)
            SetUnicodeFontData(font, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
    }
    void TearDown() override
    {
        DeleteAllGumps();
        UnloadUnicodeFonts();
        StatusTest::TearDown();
    }
    // The two length bytes stay 0, so a reply's real size is the vector's. The title has one byte
    // a letter and a single 0; the server text, then the profile text, have 16-bit units and a
    // 16-bit 0. "Mira", "Weaver" and "Hello" make 7 + 5 + 14 + 12 = 38 bytes.
    static Bytes Reply(uint32_t serial, const std::string& title, std::u16string_view server,
                       std::u16string_view profile)
    {
        Bytes b = U32({0xB8, 0, 0}, serial);
        b.insert(b.end(), title.begin(), title.end());
        b.push_back(0);
        for (std::u16string_view text : {server, profile}) {
            for (char16_t c : text)
                b = U16(b, c);
            b = U16(b, 0);
        }
        return b;
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = StatusTest::ExtraGumpArt();
        art[2080] = fixtures::MakeSolidGump(304, 60, 0x6F56);
        art[2081] = fixtures::MakeSolidGump(304, 30, 0x5EF4);
        art[2082] = fixtures::MakeSolidGump(304, 30, 0x4E73);
        art[2083] = fixtures::MakeSolidGump(304, 40, 0x3DEF);
        art[2094] = fixtures::MakeSolidGump(20, 8, 0x2D28);
        art[31] = fixtures::MakeSolidGump(14, 14, 0x1084);
        return art;
    }
    std::string m_unifont;
};

TEST_F(ProfileTest, RequestAndUpdateBytes)
{
    // The length goes low byte first (8, 0) but the serial high byte first. Byte 3 is 0 in a
    // request and 1 in an update.
    const Packet request = BuildProfileRequest(0x00000ABC);
    EXPECT_EQ(Bytes(request.Bytes().begin(), request.Bytes().end()), (Bytes{0xB8, 8, 0, 0, 0, 0, 0x0A, 0xBC}));
    const Packet update = BuildProfileUpdate(0x00000ABC, u"Hi");
    // 16 bytes: the 8 up to the serial's end, a 16-bit 1, the 16-bit letter count 2, and two
    // letters of two bytes each.
    EXPECT_EQ(Bytes(update.Bytes().begin(), update.Bytes().end()),
              (Bytes{0xB8, 16, 0, 1, 0, 0, 0x0A, 0xBC, 0, 1, 0, 2, 0, 'H', 0, 'i'}));
}

TEST_F(ProfileTest, RepliesCutAtEveryLengthOpenWithWhatArrived)
{
    const Bytes whole = Reply(0x300, "Mira", u"Weaver", u"Hello");
    for (size_t length = 3; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        DeleteAllGumps();
        HandleProfileReply(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        ProfileGump* window = FindProfileGump(0x300);
        // The id, the length and the serial take 1 + 2 + 4 = 7 bytes; with fewer there is no whole
        // serial to open a window for.
        if (length < 7) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        // Nine bytes carry only "Mi" of the title. Any beginning passes, an empty one too.
        EXPECT_TRUE(std::u16string(u"Mira").starts_with(window->title));
        EXPECT_FALSE(window->isOwn);
    }
    DeleteAllGumps();
    HandleProfileReply(whole);
    EXPECT_EQ(FindProfileGump(0x300)->profileText, u"Hello");
    EXPECT_EQ(FindProfileGump(0x300)->serverText, u"Weaver");
    // A second reply for the open profile leaves its texts.
    HandleProfileReply(Reply(0x300, "Other", u"", u"Changed"));
    EXPECT_EQ(FindProfileGump(0x300)->profileText, u"Hello");
}

TEST_F(ProfileTest, EditingKeysAndTheUpdateOnClosing)
{
    SetMainConnection(&m_connection);
    HandleProfileReply(Reply(kPlayerSerial, "Ann", u"", u"abc"));
    ProfileGump* window = FindProfileGump(kPlayerSerial);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isOwn);
    // This click must leave the caret at 3, behind "abc", because the first case expects the d at
    // the end.
    window->OnLeftButtonDown(50, 100);
    window->OnLeftButtonUp(50, 100);
    ASSERT_EQ(window->editing, 1);
    struct Case {
        int32_t key;
        std::u16string text;
        size_t caret;
    };
    // Each case starts from the text and caret the one before left. From "abcd" with caret 4, left
    // gives 3, backspace takes the c, home gives 0, delete takes the a, Enter puts in a \r, end
    // gives 3, and right stays there with nothing further to pass.
    const Case cases[] = {
        {'d', u"abcd", 4},        {0xE025, u"abcd", 3},    {8, u"abd", 2},     {0xE024, u"abd", 0},
        {0xE02E, u"bd", 0},       {13, u"\rbd", 1},        {0xE023, u"\rbd", 3}, {0xE027, u"\rbd", 3},
        {0x4E00, u"\rbd", 3}, // no glyph
    };
    for (const Case& c : cases) {
        window->OnKeyDown(c.key);
        EXPECT_EQ(window->profileText, c.text) << std::hex << c.key;
        EXPECT_EQ(window->caret, c.caret) << std::hex << c.key;
    }
    // 511 units at most.
    window->profileText.assign(kProfileTextLimit - 1, u'x');
    // Setting the text directly does not go through the key handling, so the caret is put at the
    // end by hand. The y then fills the last free unit and the z is refused.
    window->caret = window->profileText.size();
    window->OnKeyDown('y');
    window->OnKeyDown('z');
    EXPECT_EQ(window->profileText.size(), kProfileTextLimit);
    EXPECT_EQ(window->profileText.back(), u'y');
    // Escape ends editing; keys then do nothing.
    window->OnKeyDown(27);
    EXPECT_EQ(window->editing, 0);
    window->OnKeyDown('q');
    EXPECT_EQ(window->profileText.back(), u'y');
    sent.clear();
    window->profileText = u"New text";
    window->OnRightButtonUp(5, 5);
    ASSERT_EQ(SentWithId(PacketId::ProfileReply).size(), 1u);
    EXPECT_EQ(SentWithId(PacketId::ProfileReply)[0][3], 1);
    // Byte 11 is the low byte of the letter count: "New text" has 8.
    EXPECT_EQ(SentWithId(PacketId::ProfileReply)[0][11], 8);
    // The same text typed again sends nothing.
    HandleProfileReply(Reply(kPlayerSerial, "Ann", u"", u"abc"));
    // The right click closed the earlier window, so the new one has to be looked up.
    window = FindProfileGump(kPlayerSerial);
    window->profileText = u"abc";
    sent.clear();
    window->OnRightButtonUp(5, 5);
    EXPECT_TRUE(SentWithId(PacketId::ProfileReply).empty());
}

TEST_F(ProfileTest, TheThumbTravelsBesideTheTextInsideTheWindow)
{
    // 400 letters overflow the text area at both heights tried below, which gives the thumb room
    // to travel.
    HandleProfileReply(Reply(0x300, "Mira", u"Weaver", std::u16string(400, u'w')));
    ProfileGump* window = FindProfileGump(0x300);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->thumb, nullptr);
    // The grip stands at the height less its own height less 3: the thumb stops above it.
    for (int32_t height : {300, 420}) {
        window->SetSize(window->m_width, height, 0);
        EXPECT_EQ(window->thumb->minY, 72);
        // With the grip 8 high, the thumb's lower edge may reach 289 in a window of 300 and 409 in
        // one of 420.
        EXPECT_LE(window->thumb->maxY + window->thumb->m_height, window->m_height - 8 - 3) << height;
        EXPECT_GT(window->thumb->maxY, window->thumb->minY) << height;
    }
}

TEST_F(ProfileTest, EachLayoutStartsFromAScrollOfTheWindowsSize)
{
    HandleProfileReply(Reply(kPlayerSerial, "Ann", u"", u"abc"));
    ProfileGump* window = FindProfileGump(kPlayerSerial);
    ASSERT_NE(window, nullptr);
    // Copies the pixels, so a picture taken earlier can be compared after the window has drawn
    // itself again.
    auto picture = [&] {
        const uint16_t* block = window->ImageBlock(0);
        const uint16_t* pixels = GumpBlockPixels(block);
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(window->m_stride) * GumpBlockHeight(block));
    };
    auto at = [&](const std::vector<uint16_t>& pixels, int32_t x, int32_t y) {
        // Uses the window's present stride even for older copies; that holds because every resize
        // here keeps the width.
        return pixels[static_cast<size_t>(y) * window->m_stride + x];
    };
    const std::vector<uint16_t> opened = picture();
    // A caret and a letter typed, then taken back: the picture is the one it opened with.
    window->OnLeftButtonDown(50, 100);
    window->OnLeftButtonUp(50, 100);
    window->OnKeyDown('d');
    // Shows that typing does alter the picture; without this the equality below could pass with
    // nothing drawn.
    EXPECT_NE(picture(), opened);
    window->OnKeyDown(8);
    window->OnKeyDown(27);
    EXPECT_EQ(picture(), opened);
    // Taller: the scroll's bottom piece moves down with the bottom, middle pieces above it.
    window->SetSize(window->m_width, 420, 0);
    const std::vector<uint16_t> taller = picture();
    ASSERT_EQ(taller.size(), static_cast<size_t>(window->m_stride) * 420);
    // Both samples lie 20 rows above the window's bottom edge, 300 - 20 and 420 - 20, inside the
    // 40-row bottom piece.
    EXPECT_EQ(at(opened, 20, 280), 0x3DEF);
    EXPECT_EQ(at(taller, 20, 400), 0x3DEF);
    EXPECT_NE(at(taller, 20, 280), 0x3DEF);
    window->SetSize(window->m_width, 300, 0);
    // Shrinking again must leave no trace of the taller layout.
    EXPECT_EQ(picture(), opened);
}

// The scroll kept for the program across windows is not the one of another data folder: the
// same window sizes as above, other art.
class ProfileOtherArtTest : public ProfileTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = ProfileTest::ExtraGumpArt();
        // Only the bottom piece differs, so the window's layout is the same as in ProfileTest.
        art[2083] = fixtures::MakeSolidGump(304, 40, 0x1CE7);
        return art;
    }
};

TEST_F(ProfileOtherArtTest, TheScrollComesFromThisFoldersArt)
{
    HandleProfileReply(Reply(kPlayerSerial, "Ann", u"", u"abc"));
    ProfileGump* window = FindProfileGump(kPlayerSerial);
    ASSERT_NE(window, nullptr);
    const uint16_t* pixels = GumpBlockPixels(window->ImageBlock(0));
    // The same spot reads 0x3DEF with ProfileTest's art, so a scroll carried over from there would
    // show here.
    EXPECT_EQ(pixels[static_cast<size_t>(280) * window->m_stride + 20], 0x1CE7);
}

} // namespace
} // namespace gumptest
