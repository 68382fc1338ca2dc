// The small windows over the world: popup menus, damage numbers, signs, name bars and the
// game-area frame, on a headless screen with the demo overlay art and solid 3 x 8 glyphs.
#include "OverheadFixture.h"

#include "core/LocalizedText.h"
#include "core/Session.h"
#include "fixtures/FontWriters.h"
#include "fixtures/GraphicsWriters.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/SentPackets.h"
#include "fixtures/TextWriters.h"
#include "graphics/AsciiFonts.h"
#include "graphics/BackBuffer.h"
#include "graphics/Hues.h"
#include "graphics/Spans.h"
#include "gumps/interaction/DamageNumbers.h"
#include "gumps/interaction/GameAreaEdges.h"
#include "gumps/interaction/PopupMenu.h"
#include "gumps/interaction/SignGump.h"
#include "net/GameConnection.h"
#include "ui/Controls.h"
#include "ui/NameBars.h"
#include "world/Mobile.h"

#include <optional>

namespace gumptest {
namespace {

using Bytes = std::vector<uint8_t>;

// The expected packets further down spell this serial out byte by byte as 00 00 03 00, so a new
// value here has to be changed there too.
constexpr uint32_t kVendor = 0x00000300;
constexpr uint32_t kStone = 0x40000003;
constexpr uint16_t kGold = 0x7E60;
// The whole back buffer is filled with this before each test, so a screen pixel that still has it
// was left uncovered by any window.
constexpr uint16_t kBackground = 0x0042;

// Appends the low 16 bits, high byte first, and drops whatever lies above them. Put32 relies on
// that: for 0x40000003 it passes 0x4000 and then the full value, of which only 0x0003 is written.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v);
}

// One row of a menu as a test describes it. The text number n stands for message 3000000 + n of
// the table loaded in SetUp, so 2 is "Train". The colour reaches the packet only when flag 0x20 is
// set.
struct Entry {
    uint16_t tag, text, flags, colour;
};
// The fields of 0xBF 0x14 after the sub-command.
Bytes EntriesBody(uint32_t serial, const std::vector<Entry>& entries)
{
    // The seven bytes before the entries are a word, the serial and a one-byte count, so a list
    // must stay below 256 entries. The optional words follow the flags in a fixed order with the
    // colour last: a plain entry takes 6 bytes, one with only 0x20 takes 8.
    Bytes b;
    Put16(b, 1);
    Put32(b, serial);
    b.push_back(static_cast<uint8_t>(entries.size()));
    for (const Entry& e : entries) {
        Put16(b, e.tag);
        Put16(b, e.text);
        Put16(b, e.flags);
        if (e.flags & 0x84)
            Put16(b, 0x1111);
        if (e.flags & 0x40)
            Put16(b, 0x2222);
        if (e.flags & 0x20)
            Put16(b, e.colour);
    }
    return b;
}

// Adds to the overhead-text fixture what the small windows need: a recorder for sent packets, menu
// texts, enabled features, a known background and three hues. Most of it is set through free
// functions and would outlive the test object, so TearDown has to undo it.
class SmallWindowsTest : public OverheadTextTest {
protected:
    void SetUp() override
    {
        OverheadTextTest::SetUp();
        SetSentPacketSink(&m_recorder);
        const std::string table = fixtures::MessageTableBytes(
            {{3000001, "Talk"}, {3000002, "Train"}, {3000003, "Buy"}, {3000004, "Sell"}});
        GetMegaCliloc().LoadBytes(std::span(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        // RequestPopupMenu sends nothing while the features are reset, so without this line no
        // menu could be opened.
        SetEnabledFeatures(0x8008);
        std::fill(BackBuffer.pixels, BackBuffer.end, kBackground);
        // Damage in red (33) and yellow (52), sign text in green (902).
        const std::string hues = fixtures::MakeHuesMul({fixtures::GradientHue(32, 0x7C00, "red"),
                                                        fixtures::GradientHue(51, 0x7FE0, "yellow"),
                                                        fixtures::GradientHue(901, 0x03E0, "green")});
        // The index given to GradientHue is one below the hue number the windows report: index 32
        // is checked as hue 33, 51 as 52 and 901 as 902.
        LoadHuesFromBytes(std::span(reinterpret_cast<const uint8_t*>(hues.data()), hues.size()));
    }
    void TearDown() override
    {
        ResetPopupMenuState();
        ResetEnabledFeatures();
        LoadHuesFromBytes({});
        GetMegaCliloc().Clear();
        // The recorder is a member of this object, so the sink must let go of it before the object
        // is destroyed.
        SetSentPacketSink(nullptr);
        OverheadTextTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override { return fixtures::DemoOverlayGumpArt(); }

    // A menu of the vendor opened from a press at (x, y).
    PopupMenuGump* OpenMenu(const std::vector<Entry>& entries, int32_t x = 100, int32_t y = 100)
    {
        // The menu opens at the point of the last left press, so the press has to come before the
        // request. The answer must then carry the requested serial, or it is ignored. Each call
        // sends one request packet and closes the menu that was open before.
        Mouse(platform::MessageType::LeftButtonDown, x, y);
        Mouse(platform::MessageType::LeftButtonUp, x, y);
        RequestPopupMenu(kVendor);
        HandlePopupMenuEntries(EntriesBody(kVendor, entries));
        return GetPopupMenuState().menu;
    }
    // Whether a shown row of the menu image has the colour (highlighted: on the highlight band). of the menu image between two columns.
    static bool RowHas(PopupMenuGump* menu, int32_t row, uint16_t colour, bool highlighted = false)
    {
        // Scans the text area of one row and stops at the first pixel with the colour. For a
        // highlighted row that one pixel row decides: its last text column must have the band
        // colour. Rows start at kPopupMargin, and lines are m_stride pixels apart, which need not
        // equal the width.
        const uint16_t* pixels = menu->GetPixels();
        for (int32_t y = kPopupMargin + row * menu->rowHeight; y < kPopupMargin + (row + 1) * menu->rowHeight; ++y)
            for (int32_t x = kPopupMargin; x < kPopupMargin + menu->textWidth; ++x)
                if (pixels[y * menu->m_stride + x] == colour)
                    return !highlighted ||
                           pixels[y * menu->m_stride + kPopupMargin + menu->textWidth - 1] == kPopupHighlightColour;
        return false;
    }
    // The screen rectangle is set by hand because damage numbers and name bars take their place
    // from it: {300, 200, 340, 280} puts them around x = 320, above y = 200.
    Mobile* AddMobile(uint32_t serial, WorldRect rect)
    {
        auto* mobile = new Mobile(serial, 400, 0);
        mobile->m_screenRect = rect;
        return mobile;
    }

    // Must stay declared before m_recorder, which is built on it: members are constructed in this
    // order and destroyed in reverse.
    std::vector<Bytes> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

// --- Popup menus

TEST_F(SmallWindowsTest, ACompactMenuShowsItsRowsInTheirColoursOverAStippledFrame)
{
    Object(kVendor, {100, 100, 140, 160});
    // Flag 0x01 gives a row the disabled colour, 0x02 holds it back for the full menu and 0x20
    // brings a colour of its own. So tag 9 is the one missing from the rows checked below.
    PopupMenuGump* menu = OpenMenu({{1, 1, 0, 0}, {2, 2, 0x01, 0}, {9, 4, 0x02, 0}, {3, 3, 0x20, kGold}});
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(IsPopupMenuOpen());
    // The secondary entry waits behind the "more" button; the shown rows stay in packet order.
    EXPECT_EQ(menu->tags, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_TRUE(menu->hasMore);
    // The widest shown row sets the width: five letters, each 3 pixels wide and advancing 4, make
    // 20.
    EXPECT_EQ(menu->textWidth, 20); // "Train"
    EXPECT_EQ(menu->textHeight, 3 * menu->rowHeight);
    EXPECT_EQ(menu->m_width, 20 + 2 * kPopupMargin);
    // Below the rows and the two margins, a menu with a "more" button is another 8 + kPopupMargin
    // pixels tall.
    EXPECT_EQ(menu->m_height, menu->textHeight + 2 * kPopupMargin + 8 + kPopupMargin);
    EXPECT_TRUE(RowHas(menu, 0, 0xFFFF));
    EXPECT_TRUE(RowHas(menu, 1, kPopupDisabledColour));
    EXPECT_TRUE(RowHas(menu, 2, kGold));

    // Mouse positions passed to the gump are relative to it: this one is one pixel inside the
    // third row, whose index is 2.
    menu->OnMouseOver(kPopupMargin + 1, kPopupMargin + 2 * menu->rowHeight + 1);
    EXPECT_EQ(menu->highlighted, 2);
    // Highlighted, the coloured row is drawn white on the highlight band.
    EXPECT_TRUE(RowHas(menu, 2, 0xFFFF, true));
    EXPECT_FALSE(RowHas(menu, 2, kGold));

    // The checks so far read the menu's own image. Shown reads the screen, so the menu has to be
    // presented first.
    Present();
    // The stipple: odd columns of odd rows let the world through; the frame covers the rest.
    EXPECT_EQ(Shown(menu->m_x + 1, menu->m_y + 1), kBackground);
    EXPECT_EQ(Shown(menu->m_x + 2, menu->m_y + 0), 0x6318);
    EXPECT_EQ(Shown(menu->m_x + 2, menu->m_y + 1), 0x0C63);
    // This is the bottom right pixel of the highlighted row, so the band must span the full text
    // width and row height, not just the letters.
    EXPECT_EQ(Shown(menu->m_x + kPopupMargin + menu->textWidth - 1, menu->m_y + kPopupMargin + 3 * menu->rowHeight - 1),
              kPopupHighlightColour);

    menu->OnMouseLeave();
    EXPECT_EQ(menu->highlighted, -1);
    EXPECT_EQ(WorldViewHoveredObject, 0u);
    EXPECT_TRUE(RowHas(menu, 2, kGold));
}

TEST_F(SmallWindowsTest, AMenuAfterALongerOneIsDrawnAsItsOwn)
{
    // Menus are composed one after another in the same kept picture: nothing of a longer menu
    // before shows in a shorter one, highlighted or not. A menu is composed when its picture is
    // first read, and a row lit before that shows as one lit after.
    Object(kVendor, {100, 100, 140, 160});
    // Copies the pixels, because the next menu is composed in the same picture and would overwrite
    // what a kept pointer refers to.
    auto image = [](PopupMenuGump* menu) {
        const uint16_t* pixels = menu->GetPixels();
        return std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(menu->m_stride) * menu->m_height);
    };
    const std::vector<Entry> shortMenu = {{1, 1, 0, 0}, {2, 2, 0x01, 0}};
    PopupMenuGump* first = OpenMenu(shortMenu);
    ASSERT_NE(first, nullptr);
    // No image block exists before the first read, so the hover on the next line really happens on
    // a menu that is not yet composed.
    EXPECT_EQ(first->ImageBlock(0), nullptr);
    first->OnMouseOver(kPopupMargin + 1, kPopupMargin + 1);
    const std::vector<uint16_t> alone = image(first);
    std::vector<Entry> longMenu;
    for (uint16_t i = 0; i < 12; ++i)
        longMenu.push_back({i, 3, 0x20, kGold});
    // The request inside OpenMenu closes the menu before it, so from here on the first menu lives
    // on only in its copied image.
    PopupMenuGump* longOne = OpenMenu(longMenu);
    ASSERT_NE(longOne, nullptr);
    longOne->OnMouseOver(kPopupMargin + 1, kPopupMargin + 1);
    PopupMenuGump* again = OpenMenu(shortMenu);
    ASSERT_NE(again, nullptr);
    // The result is dropped on purpose: the call composes the picture with no row lit, so the
    // hover after it has to change a finished picture. It must still match the one that was lit
    // before composing.
    image(again);
    again->OnMouseOver(kPopupMargin + 1, kPopupMargin + 1);
    EXPECT_EQ(image(again), alone);
    again->OnMouseLeave();
    EXPECT_TRUE(RowHas(again, 0, 0xFFFF));
    EXPECT_FALSE(RowHas(again, 0, kPopupHighlightColour));
}

TEST_F(SmallWindowsTest, RowClicksSendTheirTagOnceAndAlwaysClose)
{
    Object(kVendor, {100, 100, 140, 160});
    struct Case {
        const char* what;
        // Counts shown rows, not packet entries: in the second case tag 7 is held back, so row 1
        // is the entry with tag 6.
        int32_t row; // -1: outside the rows
        std::vector<Entry> entries;
        std::optional<uint16_t> sent;
    } cases[] = {
        {"a plain row", 1, {{5, 1, 0, 0}, {6, 3, 0, 0}}, 6},
        {"a row after a hidden one", 1, {{5, 1, 0, 0}, {7, 4, 0x02, 0}, {6, 3, 0x20, kGold}}, 6},
        {"a disabled row: the server decides", 0, {{5, 2, 0x01, 0}}, 5},
        {"outside the rows", -1, {{5, 1, 0, 0}}, std::nullopt},
        {"an empty menu", -1, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Drops the packets of the case before, so the request is packet 0 and a row's answer, if
        // there is one, is packet 1.
        m_sent.clear();
        PopupMenuGump* menu = OpenMenu(c.entries);
        ASSERT_NE(menu, nullptr) << c.what;
        ASSERT_EQ(m_sent.size(), 1u) << c.what; // the request
        if (c.entries.empty()) {
            // With no entries there is no text to measure, and the menu still opens as a 24 x 24
            // window that a click can close.
            EXPECT_EQ(menu->m_width, 24) << c.what;
            EXPECT_EQ(menu->m_height, 24) << c.what;
        }
        // For a click outside the rows, y = 2 lies in the margin above the first row, still inside
        // the menu.
        int32_t y = c.row < 0 ? 2 : kPopupMargin + c.row * menu->rowHeight + 1;
        int32_t sx = menu->m_x + kPopupMargin + 1, sy = menu->m_y + y;
        // The press alone must leave the menu open; the release picks the row and closes the menu.
        Mouse(platform::MessageType::LeftButtonDown, sx, sy);
        EXPECT_TRUE(IsPopupMenuOpen()) << c.what;
        Mouse(platform::MessageType::LeftButtonUp, sx, sy);
        EXPECT_FALSE(IsPopupMenuOpen()) << c.what;
        EXPECT_EQ(GetPopupMenuState().menu, nullptr) << c.what;
        if (c.sent) {
            ASSERT_EQ(m_sent.size(), 2u) << c.what;
            // Byte by byte: the id, the length 11 with its low byte first, sub-command 0x0015, the
            // vendor's serial and the tag. The tag's high byte is a literal 0, so the tags in the
            // cases must stay below 256.
            EXPECT_EQ(m_sent[1], (Bytes{0xBF, 0x0B, 0x00, 0x00, 0x15, 0x00, 0x00, 0x03, 0x00, 0x00,
                                        static_cast<uint8_t>(*c.sent)}))
                << c.what;
        } else {
            EXPECT_EQ(m_sent.size(), 1u) << c.what;
        }
    }
}

TEST_F(SmallWindowsTest, RequestsFollowTheFeatureAndAnswersMustMatchTheRequest)
{
    Object(kVendor, {100, 100, 140, 160});
    Object(kStone, {200, 100, 240, 160});
    ResetEnabledFeatures();
    RequestPopupMenu(kVendor);
    EXPECT_TRUE(m_sent.empty());

    SetEnabledFeatures(0x8008);
    PopupMenuGump* first = OpenMenu({{1, 1, 0, 0}});
    ASSERT_NE(first, nullptr);
    // The request is 9 bytes long: id, two length bytes, sub-command 0x0013 and the serial.
    EXPECT_EQ(m_sent.back(), (Bytes{0xBF, 0x09, 0x00, 0x00, 0x13, 0x00, 0x00, 0x03, 0x00}));
    // An answer for another object, or one cut inside its header, leaves the open menu alone.
    HandlePopupMenuEntries(EntriesBody(kStone, {{2, 2, 0, 0}}));
    // Four bytes end inside the serial, short of the seven that stand before the first entry.
    HandlePopupMenuEntries(Bytes{0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(GetPopupMenuState().menu, first);
    // A cut packet reads zeros past its end and still builds every entry it counts: the cut
    // colour reads 0, and a third entry wholly past the end comes as tag 0.
    Bytes cut = EntriesBody(kVendor, {{1, 1, 0, 0}, {2, 3, 0x20, kGold}, {3, 3, 0, 0}});
    // The body is 7 + 6 + 8 + 6 = 27 bytes. Dropping 7 leaves 20: the third entry is gone
    // completely, and the second keeps only the first byte of its colour.
    cut.resize(cut.size() - 7);
    // No new request is made: the one for the vendor still stands, so another answer for that
    // serial replaces the open menu.
    HandlePopupMenuEntries(cut);
    ASSERT_NE(GetPopupMenuState().menu, nullptr);
    EXPECT_EQ(GetPopupMenuState().menu->tags, (std::vector<uint16_t>{1, 2, 0}));
    ASSERT_EQ(GetPopupMenuState().entries.size(), 3u);
    EXPECT_EQ(GetPopupMenuState().entries[1].colour, 0);
    // A new request closes the open menu before any answer.
    RequestPopupMenu(kStone);
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_EQ(GetPopupMenuState().menu, nullptr);
}

TEST_F(SmallWindowsTest, TheMoreButtonShowsTheFullMenuAtTheSamePoint)
{
    Object(kVendor, {100, 100, 140, 160});
    PopupMenuGump* compact = OpenMenu({{1, 1, 0, 0}, {4, 4, 0x02, 0}});
    ASSERT_NE(compact, nullptr);
    // Kept before the button is pressed, because the full menu takes the compact one's place and
    // the old gump should not be read after that.
    int32_t x = compact->m_x, y = compact->m_y;
    OnPopupMoreButton(compact);
    PopupMenuGump* full = GetPopupMenuState().menu;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->mode, 2);
    // The full menu also lists the secondary entry, so nothing is left to wait behind another
    // "more" button.
    EXPECT_EQ(full->tags, (std::vector<uint16_t>{1, 4}));
    EXPECT_FALSE(full->hasMore);
    EXPECT_EQ(full->m_x, x);
    EXPECT_EQ(full->m_y, y);
    EXPECT_TRUE(IsPopupMenuOpen());
}

TEST_F(SmallWindowsTest, AMenuStaysOnTheScreenAtItsEdges)
{
    Object(kVendor, {100, 100, 140, 160});
    struct Case {
        int32_t pressX, pressY;
        int32_t wantX, wantY; // -1: 10 inside the edge
    } cases[] = {{100, 100, 100, 100}, {635, 100, -1, 100}, {100, 475, 100, -1}, {639, 479, -1, -1}, {0, 0, 0, 0}};
    // The two axes are settled apart: a press at (635, 100) moves only x, to 640 - width - 10,
    // while y stays 100. A press at (0, 0) needs no move, so the 10 pixel gap applies only where
    // the menu would run over the right or bottom edge.
    for (const Case& c : cases) {
        PopupMenuGump* menu = OpenMenu({{1, 1, 0, 0}}, c.pressX, c.pressY);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->m_x, c.wantX < 0 ? 640 - menu->m_width - 10 : c.wantX) << c.pressX;
        EXPECT_EQ(menu->m_y, c.wantY < 0 ? 480 - menu->m_height - 10 : c.wantY) << c.pressY;
    }
}

TEST_F(SmallWindowsTest, APressOutsideTheMenuClosesItBeforeTheGumpBelowHearsIt)
{
    Object(kVendor, {100, 100, 140, 160});
    auto* below = new uitest::TestGump(400, 300, 50, 50, 0x1234);
    AttachGump(below, nullptr);
    ASSERT_NE(OpenMenu({{1, 1, 0, 0}}), nullptr);
    // The menu opened at (100, 100), so this press misses it and lands on the gump at (400, 300),
    // which hears it at its own point (10, 10).
    Mouse(platform::MessageType::RightButtonDown, 410, 310);
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_EQ(below->events, (std::vector<std::string>{"rd 10,10"}));
}

// --- Damage numbers

TEST_F(SmallWindowsTest, DamageNumbersRiseStackFadeAndGo)
{
    // All ten fonts get the same solid 5 x 9 glyph, so sizes and pixels do not depend on which
    // font the number is drawn in.
    std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(5, 9, 0, 0x7FFF));
    const std::string bytes = fixtures::MakeFontsMul(fonts);
    ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    Mobile* ogre = AddMobile(0x00000302, {300, 200, 340, 280});
    ogre->m_frameOffset = 0;

    ShowDamageNumber(Bytes{0x0B, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00});
    EXPECT_EQ(NewestDamageNumber(), nullptr) << "damage 0 shows nothing";

    // The sub-command form has a leading byte, the serial and a one-byte amount. The 0x0B packet
    // used above and below has its amount in two bytes after the serial.
    HandleDamageSubcommand(Bytes{0x01, 0x00, 0x00, 0x03, 0x02, 12});
    DamageNumbersGump* first = NewestDamageNumber();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "12");
    EXPECT_EQ(first->hue, 33);
    // The middle of the mobile's rectangle is (300 + 340) / 2 = 320; the number is centred there
    // and moved 10 to the left, with its bottom on the rectangle's top at 200.
    EXPECT_EQ(first->m_x, 320 - first->m_width / 2 - 10);
    EXPECT_EQ(first->m_y, 200 - first->m_height);
    // A second hit at once starts 20 pixels below the first.
    ShowDamageNumber(Bytes{0x0B, 0x00, 0x00, 0x03, 0x02, 0x00, 0x07});
    DamageNumbersGump* second = NewestDamageNumber();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->stackOffset, 20);
    EXPECT_EQ(second->m_y, first->m_y + 20);

    // 50 pixels a second.
    now += 400;
    UpdateGumps();
    // At 50 pixels a second, 400 ms make 20 pixels.
    EXPECT_EQ(first->m_y, 200 - first->m_height - 20);
    Present();
    const uint16_t drawn = Shown(first->m_x + 1, first->m_y + 1);
    EXPECT_EQ(drawn, 0x7C00) << "hue 33";
    EXPECT_FALSE(first->faded);
    // Past a second it is drawn half and half with what lies below.
    now += 700;
    UpdateGumps();
    // The blend mixes with what is already in the buffer, so the solid number from the first
    // Present has to be wiped or it would change the result.
    std::fill(BackBuffer.pixels, BackBuffer.end, kBackground);
    Present();
    EXPECT_TRUE(first->faded);
    uint16_t half = kBackground;
    // The expected pixel is made with the same blend, from the solid pixel seen earlier over the
    // background. The check after it makes sure the two can be told apart at all.
    SpanBlendHalfOpaque(&half, &drawn, 1);
    EXPECT_NE(half, drawn);
    EXPECT_EQ(Shown(first->m_x + 1, first->m_y + 1), half);
    // Gone after a second and a half, by the per-tick expiry.
    now += 401;
    // The first number is now 400 + 700 + 401 = 1501 ms old, just past its life, and the second
    // was made at the same time.
    UpdateGumps();
    EXPECT_EQ(NewestDamageNumber(), nullptr);
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::DamageNumbers), nullptr);
    FreeAsciiFonts();
}

TEST_F(SmallWindowsTest, DamageStacksWithinLimitsAndShowsThePlayersOwnInItsHue)
{
    std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(5, 9, 0, 0x7FFF));
    const std::string bytes = fixtures::MakeFontsMul(fonts);
    ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    AddMobile(0x00000302, {300, 200, 340, 280});
    struct Case {
        uint32_t risenMs; // how long the first number rose before the second
        int32_t offset;
    } cases[] = {{0, 20}, {300, 5}, {1400, 0}};
    // The offset is 20 less what the first number has risen, and not below 0. After 300 ms it has
    // risen 15, which leaves 5; after 1400 ms it has risen 70, which leaves 0.
    for (const Case& c : cases) {
        HandleDamageSubcommand(Bytes{0x01, 0x00, 0x00, 0x03, 0x02, 5});
        now += c.risenMs;
        UpdateGumps();
        HandleDamageSubcommand(Bytes{0x01, 0x00, 0x00, 0x03, 0x02, 6});
        EXPECT_EQ(NewestDamageNumber()->stackOffset, c.offset) << c.risenMs;
        // Two seconds outlast both numbers, so the next case starts with none to stack on.
        now += 2000;
        UpdateGumps();
    }
    // Hits at once stack 20 pixels apart; one that would stand more than 100 below its base
    // starts at its base again.
    std::vector<int32_t> offsets;
    // The clock stands still here, so nothing rises between the hits. The sixth number stands at
    // 100, which is still allowed; the seventh would be at 120 and goes back to 0.
    for (int32_t i = 0; i < 7; ++i) {
        HandleDamageSubcommand(Bytes{0x01, 0x00, 0x00, 0x03, 0x02, 5});
        offsets.push_back(NewestDamageNumber()->stackOffset);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 20, 40, 60, 80, 100, 0}));
    now += 2000;
    UpdateGumps();
    // The player's own damage in its hue; a serial that is no mobile rises from (10, 400).
    CreatePlayerObject(0x00000100)->m_screenRect = {300, 300, 340, 380};
    ShowDamageNumber(Bytes{0x0B, 0x00, 0x00, 0x01, 0x00, 0x00, 0x04});
    EXPECT_EQ(NewestDamageNumber()->hue, 52);
    Object(kStone, {10, 10, 20, 20});
    ShowDamageNumber(Bytes{0x0B, 0x40, 0x00, 0x00, 0x03, 0x00, 0x09});
    EXPECT_EQ(NewestDamageNumber()->hue, 33);
    // The usual sum, 10 - width / 2 - 10, is negative here, so x is held at the screen's left
    // edge.
    EXPECT_EQ(NewestDamageNumber()->m_x, 0);
    EXPECT_EQ(NewestDamageNumber()->m_y, 400 - NewestDamageNumber()->m_height);
    FreeAsciiFonts();
}

// --- Signs

TEST_F(SmallWindowsTest, ASignShowsItsTextInItsLayoutAndOpensOncePerObject)
{
    std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::UniformAsciiFont(5, 9, 0, 0x7FFF));
    const std::string bytes = fixtures::MakeFontsMul(fonts);
    ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    Object(kStone, {10, 10, 20, 20});
    // The layout is the id, two length bytes, the serial, the gump number and then two strings,
    // each after a 16-bit count. The text on the board is the second string.
    Bytes sign = {0x8B, 0, 0};
    Put32(sign, kStone);
    Put16(sign, fixtures::kDemoWoodSign);
    Put16(sign, 2);
    sign.insert(sign.end(), {'x', 'y'});
    const std::string text = "Inn";
    // The count is 7: three letters, the NUL and three stray bytes, so the text has to end at the
    // NUL and not at its count.
    Put16(sign, static_cast<uint32_t>(text.size() + 4));
    sign.insert(sign.end(), text.begin(), text.end());
    sign.insert(sign.end(), {0, 'j', 'u', 'n'}); // the text ends at its NUL
    HandleSignPacket(sign);
    // The same packet again: the object already has its sign open, so the count below must stay 1.
    HandleSignPacket(sign);
    int32_t signs = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        signs += g->IsKind(GumpKind::Sign) ? 1 : 0;
    EXPECT_EQ(signs, 1);
    auto* shown = GumpCast<SignGump>(FindTopGumpOfKind(GumpKind::Sign));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_x, 100);
    EXPECT_EQ(shown->m_width, 170);
    EXPECT_EQ(shown->m_height, 115);
    Present();
    // The layout rectangle of the board starts at (10, 10): three letters of five pixels there,
    // in the sign's hue, and wood past them.
    const uint16_t wood = Shown(100 + 60, 100 + 60);
    EXPECT_NE(wood, kBackground);
    EXPECT_EQ(Shown(100 + 12, 100 + 14), 0x03E0) << "hue 902";
    // The three letters end at 10 + 3 * 5 = 25, so x = 40 on the text line must show the same wood
    // as a point well below it.
    EXPECT_EQ(Shown(100 + 40, 100 + 14), Shown(100 + 40, 100 + 40));

    // A text longer than the packet is dropped.
    Bytes cut = sign;
    cut[4] = 0x00; // another object
    cut.resize(cut.size() - 5);
    HandleSignPacket(cut);
    signs = 0;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        signs += g->IsKind(GumpKind::Sign) ? 1 : 0;
    EXPECT_EQ(signs, 1);
    FreeAsciiFonts();
}

// --- Name bars

TEST_F(SmallWindowsTest, ALongNameEndsInDotsAndAShortOneIsNeverCut)
{
    // Names are cut by width, not by length. "Miralda!" takes 8 * 10 = 80 pixels and stays, but at
    // 18 a letter it takes 144 and becomes "Mira...", 126 wide. "Mira" at 41 a letter is 164 wide
    // and still stays whole, while "Miras" becomes "M...".
    struct Case {
        int8_t glyphWidth; // a character advances one more
        std::string name, shown;
    } cases[] = {
        {40, "Mira", "Mira"},
        {40, "Miras", "M..."},
        {9, "Miralda!", "Miralda!"},
        {17, "Miralda!", "Mira..."},
        {9, "Abcdefghijklmnopqrstuvwxyzabcd", "Abcdefghij..."},
    };
    for (const Case& c : cases) {
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        for (char16_t ch = 0x21; ch < 0x80; ++ch)
            glyphs[ch] = fixtures::SolidUnicodeGlyph(c.glyphWidth, 8);
        std::string font = fixtures::MakeUnicodeFont(glyphs);
        SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(font.data()), font.size());
        NameBarGump bar(nullptr);
        bar.SetText(c.name);
        EXPECT_EQ(std::string(bar.Text().begin(), bar.Text().end()), c.shown) << c.name;
    }
    // The loop leaves its last test font in slot 1; this puts the fixture's own back.
    SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
}

TEST_F(SmallWindowsTest, ANameBarAsksForItsMobilesNameAndGoesWhenItsObjectLeavesTheView)
{
    Mobile* weaver = AddMobile(kVendor, {100, 100, 140, 160});
    auto* bar = new NameBarGump(weaver);
    AttachGump(bar, nullptr);
    ASSERT_EQ(m_sent.size(), 1u);
    // The name request is 7 bytes: id, length with the low byte first, and the serial.
    EXPECT_EQ(m_sent[0], (Bytes{0x98, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00}));
    EXPECT_EQ(weaver->m_nameBar, bar);
    Present();
    EXPECT_EQ(bar->m_x, 120 - kNameBarWidth / 2);
    EXPECT_EQ(bar->m_y, 100 - kNameBarHeight);

    // The rectangle now starts at 900, beyond the 640 wide screen. Present only marks the bar as
    // ending and UpdateGumps removes it, so the bar must not be read after that call.
    weaver->m_screenRect = {900, 100, 940, 160};
    Present();
    EXPECT_TRUE(bar->IsEnding());
    UpdateGumps();
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::NameBar), nullptr);
    // The mobile outlives its bar, so its pointer back to the bar has to be cleared.
    EXPECT_EQ(weaver->m_nameBar, nullptr);
}

TEST_F(SmallWindowsTest, ASingleClickOnANameBarAsksForTheMenuOnlyAfterTheDoubleClickTime)
{
    // Fixes the wait at 300 ms, so the outcome does not depend on the platform's setting: the tick
    // right after the click sends nothing, the one 301 ms later sends the request.
    platform::SetDoubleClickTimeForTesting(300);
    Mobile* weaver = AddMobile(kVendor, {100, 100, 140, 160});
    auto* bar = new NameBarGump(weaver);
    AttachGump(bar, nullptr);
    // Drops the name request that the new bar has already sent.
    m_sent.clear();
    const int32_t x = bar->m_x + 5, y = bar->m_y + 5;
    Mouse(platform::MessageType::LeftButtonDown, x, y);
    Mouse(platform::MessageType::LeftButtonUp, x, y);
    bar->OnMouseTick();
    EXPECT_TRUE(m_sent.empty());
    now += 301;
    bar->OnMouseTick();
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], (Bytes{0xBF, 0x09, 0x00, 0x00, 0x13, 0x00, 0x00, 0x03, 0x00}));
    int32_t px = 0, py = 0;
    // The menu will open where the button went down, although the request is sent later from a
    // tick.
    GetMouseDownPoint(px, py);
    EXPECT_EQ(GetPopupMenuState().x, px);
    EXPECT_EQ(GetPopupMenuState().y, py);
}

TEST_F(SmallWindowsTest, TheNameReplyNamesTheBarOfItsSerialWithinItsField)
{
    AddMobile(kVendor, {100, 100, 140, 160});
    ShowAllNameBars(true);
    NameBarGump* bar = FindNameBar(kVendor);
    ASSERT_NE(bar, nullptr);
    // The length 0x25 is 37: seven bytes up to the end of the serial and 30 for the name.
    Bytes reply = {0x98, 0x25, 0x00};
    Put32(reply, kVendor);
    std::string name(30, 'W'); // a name filling its field without a NUL
    reply.insert(reply.end(), name.begin(), name.end());
    HandleNameReply(reply);
    // All 30 letters stay without dots, since at 4 pixels each they take only 120.
    EXPECT_EQ(bar->Text().size(), 30u);
    // A reply cut inside its field names nothing.
    Bytes cut(reply.begin(), reply.begin() + 12);
    // The stated length is changed to match the 12 bytes left, so only the short name field, 5
    // bytes of 30, is wrong with this reply.
    cut[1] = 12;
    bar->SetText("Mira");
    HandleNameReply(cut);
    EXPECT_EQ(std::string(bar->Text().begin(), bar->Text().end()), "Mira");
    ShowAllNameBars(false);
    EXPECT_EQ(FindNameBar(kVendor), nullptr);
}

// --- The game-area frame

TEST_F(SmallWindowsTest, DraggingTheFrameMovesTheGameAreaWithinTheScreen)
{
    // A 640 x 480 game area on an 800 x 600 screen leaves 160 pixels of play across and 120 down,
    // which are the limits in the cases below.
    SetBackBufferSize(800, 600);
    ResetGdiDC();
    SetGameAreaSize(640, 480);
    CreateGameAreaEdges();
    GameAreaEdgeGump* top = GetGameAreaEdge(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->m_width, 640 + 2 * 6);
    EXPECT_EQ(top->m_height, 6);
    EXPECT_EQ(GetGameAreaEdge(3)->m_x, 640);
    EXPECT_FALSE(top->IsClosable());
    EXPECT_FALSE(top->HasTransparency());
    struct Case {
        int32_t startX, startY, dx, dy; // the corner before, the pointer's move
        int32_t wantX, wantY;
    } cases[] = {{50, 50, 20, 10, 70, 60}, {50, 50, -80, 0, 0, 50}, {50, 50, 200, 0, 160, 50}, {10, 10, 30, 300, 40, 120}};
    for (const Case& c : cases) {
        GameAreaPositionX = c.startX;
        GameAreaPositionY = c.startY;
        // The drag counts from the point where the frame was grabbed, so only the difference
        // matters: from x = 50, a move by 200 would give 250 and stops at 160. The release point
        // (0, 0) must not move the area again.
        top->OnLeftButtonDown(100, 3);
        top->OnMouseDrag(100 + c.dx, 3 + c.dy);
        top->OnLeftButtonUp(0, 0);
        EXPECT_EQ(GameAreaPositionX, c.wantX) << c.dx;
        EXPECT_EQ(GameAreaPositionY, c.wantY) << c.dy;
    }
    // The position and the screen size are global, so they are put back for the tests that follow.
    GameAreaPositionX = GameAreaPositionY = 0;
    SetBackBufferSize(640, 480);
    ResetGdiDC();
}

} // namespace
} // namespace gumptest
