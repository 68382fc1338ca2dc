// Overhead texts over objects whose screen rectangles the test sets, and incoming speech by type.
#include "OverheadFixture.h"
#include "graphics/AsciiFonts.h"
#include "graphics/Screen.h"
#include "gumps/interaction/OverheadText.h"
#include "gumps/interaction/SystemMessages.h"
#include "world/ObjectUpdates.h"

#include <tuple>

namespace {

using gumptest::kLineImage;
using gumptest::OverheadTextTest;

TEST_F(OverheadTextTest, TextsStackOverTheirObjectAndTrimToThree)
{
    Item* stone = Object(0x40000001, {100, 200, 140, 260});
    BarkGump* first = CreateUnicodeBark(stone, u"ab", 0, 0, "enu", nullptr);
    ASSERT_NE(first, nullptr);
    // Centred on the rectangle, its foot 4 pixels below the rectangle's top.
    EXPECT_EQ(first->m_width, 2 * 4 + 2);
    EXPECT_EQ(first->m_height, kLineImage);
    EXPECT_EQ(first->m_x, 120 - 5);
    EXPECT_EQ(first->m_y, 204 - kLineImage);

    for (const char16_t* line : {u"cd", u"ef", u"gh"})
        ShowIncomingSpeech(0x40000001, 0, 0, 0, "enu", "Stone", line);
    std::vector<BarkGump*> texts = Chain(stone);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->m_wide, u"gh");
    EXPECT_EQ(texts[2]->m_wide, u"cd");
    EXPECT_EQ(texts[0]->m_y, 204 - kLineImage);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i]->m_y + texts[i]->m_height, texts[i - 1]->m_y);
    EXPECT_EQ(LastJournal(), "Stone: gh");

    // Moving the object moves its chain; type 7 clears it first.
    stone->m_screenRect = {300, 300, 340, 360};
    RepositionOverheadTexts(stone);
    EXPECT_EQ(NewestBark(stone)->m_x, 320 - 5);
    EXPECT_EQ(NewestBark(stone)->m_y, 304 - kLineImage);
    ShowIncomingSpeech(0x40000001, 7, 0, 0, "enu", "Stone", u"solo");
    EXPECT_EQ(Chain(stone).size(), 1u);
}

// An object's release takes all its texts with it. The windows hear of the release first and
// drop their owner pointers; the texts must keep theirs, as each unlinks itself from its owner's
// chain through it on the way out.
TEST_F(OverheadTextTest, AReleasedObjectTakesAllItsTextsWithIt)
{
    RegisterUiWorldNotices();
    Item* stone = Object(0x40000004, {100, 200, 140, 260});
    for (const char16_t* line : {u"ab", u"cd", u"ef"})
        ASSERT_NE(CreateUnicodeBark(stone, line, 0, 0, "enu", nullptr), nullptr);
    ASSERT_EQ(Chain(stone).size(), 3u);
    stone->Release();
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Bark), nullptr);
}

TEST_F(OverheadTextTest, TextsExpireByLinesAndAtLeastOneLine)
{
    Item* stone = Object(0x40000001, {100, 200, 140, 260});
    // Scaling on: two lines live twice one line's 4 s; scaling off: one line's time still.
    BarkGump* oneLine = CreateUnicodeBark(stone, u"ab", 0, 0, "enu", nullptr);
    Item* other = Object(0x40000002, {400, 200, 440, 260});
    BarkGump* twoLines = CreateUnicodeBark(other, u"ab\ncd", 0, 0, "enu", nullptr);
    ASSERT_EQ(twoLines->m_height, 2 * 18 + 2);
    EXPECT_EQ(oneLine->m_lifetime, 4000u);
    EXPECT_EQ(twoLines->m_lifetime, 8000u);
    SetOption(BoolOpt::ScaleBarkTimes, false);
    BarkGump* unscaled = CreateUnicodeBark(nullptr, u"ab\ncd", 0, 0, "enu", nullptr);
    EXPECT_EQ(unscaled->m_lifetime, 4000u);
    SetOption(IntOpt::BarkTimeModifier, 0);
    EXPECT_EQ(CreateUnicodeBark(nullptr, u"x", 0, 0, "enu", nullptr)->m_lifetime, 0u);

    // A text lives until its lifetime is exceeded.
    now += 4000;
    ExpireOverheadTexts();
    EXPECT_EQ(NewestBark(stone), oneLine);
    EXPECT_EQ(NewestBark(nullptr), unscaled);
    now += 1;
    ExpireOverheadTexts();
    EXPECT_EQ(NewestBark(stone), nullptr);
    EXPECT_EQ(NewestBark(nullptr), nullptr);
    EXPECT_EQ(NewestBark(other), twoLines);
    now += 4000;
    ExpireOverheadTexts();
    EXPECT_EQ(NewestBark(other), nullptr);
}

TEST_F(OverheadTextTest, TextsStayInsideTheGameArea)
{
    struct Case {
        WorldRect rect;
        int32_t x, y;
    };
    const Case cases[] = {
        {{100, 200, 140, 260}, 115, 184},          // no clamp
        {{-40, 200, 0, 260}, 0, 184},              // left edge
        {{630, 200, 650, 260}, 639 - 10, 184},     // right edge: its right end on the last column
        {{100, -40, 140, 0}, 115, 0},              // top edge
        // Bottom edge: the stack pass puts the newest text's foot on the last row.
        {{100, 500, 140, 560}, 115, 479 - 20 + 1},
    };
    uint32_t serial = 0x40000001;
    for (const Case& c : cases) {
        Item* item = Object(serial++, c.rect);
        BarkGump* t = CreateUnicodeBark(item, u"ab", 0, 0, "enu", nullptr);
        EXPECT_EQ(t->m_x, c.x) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(t->m_y, c.y) << c.rect.left << "," << c.rect.top;
    }
}

// Texts without an owner stack up from the bottom of the game area. After each new text the
// stack holds the newest texts whose heights fit the area (the newest at least), edge to edge
// and inside the area, also once a text in its middle was closed.
TEST_F(OverheadTextTest, SystemTextsKeepTheNewestThatFitTheArea)
{
    const int32_t bottom = GetGameAreaHeight() - 1;
    std::vector<int32_t> heights; // every text still possible in the stack, oldest first
    auto fitting = [&] {
        size_t n = 0;
        int32_t sum = 0;
        for (auto it = heights.rbegin(); it != heights.rend() && (n == 0 || sum + *it <= bottom); ++it, ++n)
            sum += *it;
        return n;
    };
    for (int i = 0; i < 80; ++i) {
        BarkGump* made = CreateUnicodeBark(nullptr, i % 3 == 0 ? u"ab\ncd" : u"ab", 0, 0, "enu", nullptr);
        ASSERT_NE(made, nullptr);
        heights.push_back(made->m_height);
        const std::vector<BarkGump*> stack = Chain(nullptr);
        ASSERT_EQ(stack.size(), fitting()) << i;
        heights.erase(heights.begin(), heights.end() - static_cast<std::ptrdiff_t>(stack.size()));
        EXPECT_GE(stack.back()->m_y, 0) << i;
        EXPECT_LE(stack.front()->m_y + stack.front()->m_height, bottom + 1) << i;
        if (i < 70) {
            for (size_t k = 1; k < stack.size(); ++k)
                EXPECT_EQ(stack[k]->m_y + stack[k]->m_height, stack[k - 1]->m_y) << i << " text " << k;
        } else {
            // A text closed in the middle (right click) leaves the stack; the rest still count.
            const size_t middle = stack.size() / 2;
            stack[middle]->OnRightButtonUp(0, 0);
            heights.erase(heights.end() - 1 - static_cast<std::ptrdiff_t>(middle));
            ASSERT_EQ(Chain(nullptr).size(), stack.size() - 1) << i;
        }
    }
}

TEST_F(OverheadTextTest, OutlinedTextAndHalfBlendBehindANewerText)
{
    auto* background = new uitest::TestGump(0, 0, 640, 480, 0x001F);
    background->transparent = false;
    AttachGump(background, nullptr);
    Item* a = Object(0x40000001, {100, 200, 140, 260});
    Item* b = Object(0x40000002, {104, 200, 144, 260});
    BarkGump* older = CreateUnicodeBark(a, u"a\nb", 0, 0, "enu", nullptr);
    BarkGump* newer = CreateUnicodeBark(b, u"c", 0, 0, "enu", nullptr);
    // Two lines "a" and "b": 4 + 2 wide, two 18-pixel lines and the border high.
    ASSERT_EQ(older->m_width, 6);
    ASSERT_EQ(older->m_height, 38);
    EXPECT_TRUE(IsBarkOverlapped(older));
    EXPECT_FALSE(IsBarkOverlapped(newer));
    Present();

    int32_t ox = older->m_x, oy = older->m_y;
    const uint16_t* image = GumpBlockPixels(older->ImageBlock(0));
    // Ink of each line, its outline, and the image's own transparent pixels.
    std::vector<std::pair<int32_t, int32_t>> ink, outline;
    for (int32_t y = 0; y < older->m_height; ++y) {
        for (int32_t x = 0; x < older->m_width; ++x) {
            uint16_t p = image[y * older->m_stride + x];
            if (p == 0x7FFF)
                ink.emplace_back(x, y);
            else if (p == 1)
                outline.emplace_back(x, y);
        }
    }
    ASSERT_EQ(ink.size(), 2u * 3 * 8);
    EXPECT_EQ(ink.front().second < 18, true);
    EXPECT_EQ(ink.back().second >= 18, true);
    ASSERT_FALSE(outline.empty());

    // Half source, half screen, per channel, never 0; transparent pixels leave the screen alone.
    auto half = [](uint16_t s, uint16_t d) {
        return static_cast<uint16_t>((((s & 0x7BDE) + (d & 0x7BDE)) >> 1) | 1);
    };
    ASSERT_EQ(half(0x7FFF, 0x001F), 0x3DFF);
    auto [ix, iy] = ink.front();
    EXPECT_EQ(Shown(ox + ix, oy + iy), half(0x7FFF, 0x001F));
    auto [lx, ly] = outline.front();
    EXPECT_EQ(Shown(ox + lx, oy + ly), half(1, 0x001F));
    EXPECT_EQ(Shown(ox, oy + older->m_height - 1), 0x001F);
    // The newer text is drawn as it stands, over the older one.
    const uint16_t* front = GumpBlockPixels(newer->ImageBlock(0));
    int32_t covered = 0;
    for (int32_t y = 0; y < newer->m_height; ++y) {
        for (int32_t x = 0; x < newer->m_width; ++x) {
            uint16_t p = front[y * newer->m_stride + x];
            if (p != 0) {
                EXPECT_EQ(Shown(newer->m_x + x, newer->m_y + y), p) << x << "," << y;
                covered += newer->m_x + x < ox + older->m_width;
            }
        }
    }
    EXPECT_GT(covered, 0);
}

TEST_F(OverheadTextTest, IncomingSpeechByType)
{
    Object(0x40000001, {100, 200, 140, 260});
    SetOption(ColorOpt::GuildChatColor, 63);
    SetOption(ColorOpt::AllianceChatColor, 89);
    struct Case {
        uint32_t serial;
        int32_t type;
        std::string journal; // empty: nothing shown
        int32_t hue;
        bool overSpeaker;
    };
    const Case cases[] = {
        {0x40000001, 0, "Ann: hi", 5, true},
        {0x40000001, 2, "Ann: hi", 5, true},
        {0x40000001, 9, "Ann: hi", 5, true},
        {0x40000001, 6, "You see: hi", 5, true},
        {0x40000009, 0, "hi", 5, false},   // speaker not in the world: a system text without the name
        {0xFFFFFFFF, 6, "hi", 5, false},
        {0x40000001, 13, "[Guild][Ann]: hi", 63, false},
        {0x40000001, 14, "[Alliance][Ann]: hi", 89, false},
        {0x40000001, 16, "[GM][Ann]: hi", 34, false},
        {0x40000001, 1, "", 0, false},
        {0x40000001, 5, "", 0, false},
        {0x40000001, 17, "", 0, false},
    };
    for (const Case& c : cases) {
        size_t before = GetJournal().size();
        BarkGump* newestOver = NewestBark(FindObjectBySerial(0x40000001));
        BarkGump* newestSystem = NewestBark(nullptr);
        ShowIncomingSpeech(c.serial, c.type, 5, 0, "enu", "Ann", u"hi");
        if (c.journal.empty()) {
            EXPECT_EQ(GetJournal().size(), before) << c.type;
            continue;
        }
        ASSERT_EQ(GetJournal().size(), before + 1) << c.type;
        EXPECT_EQ(LastJournal(), c.journal) << c.type;
        EXPECT_EQ(GetJournal().back().hue, c.hue) << c.type;
        if (c.overSpeaker)
            EXPECT_NE(NewestBark(FindObjectBySerial(0x40000001)), newestOver) << c.type;
        else
            EXPECT_NE(NewestBark(nullptr), newestSystem) << c.type;
    }
}

TEST_F(OverheadTextTest, IgnoredSpeakerIsSilentButGuildLinesStillShow)
{
    Item* speaker = Object(0x40000001, {100, 200, 140, 260});
    ASSERT_TRUE(AddIgnoreEntry("Ann", 0x40000001));
    for (int32_t type : {0, 6, 7}) {
        ShowIncomingSpeech(0x40000001, type, 5, 0, "enu", "Ann", u"hi");
        EXPECT_TRUE(GetJournal().empty()) << type;
    }
    EXPECT_EQ(NewestBark(speaker), nullptr);
    ShowIncomingSpeech(0x40000001, 13, 5, 0, "enu", "Ann", u"hi");
    EXPECT_EQ(LastJournal(), "[Guild][Ann]: hi");
    SetOption(BoolOpt::IgnoreGuildChat, true);
    ShowIncomingSpeech(0x40000002, 13, 5, 0, "enu", "Bob", u"hi");
    EXPECT_EQ(GetJournal().size(), 1u);
    // While the death screen fades in, nothing is shown or journaled.
    DeathFadeCounter = 1;
    ShowIncomingSpeech(0x40000002, 14, 5, 0, "enu", "Bob", u"hi");
    DeathFadeCounter = 0;
    EXPECT_EQ(GetJournal().size(), 1u);
}

} // namespace

namespace {

// The server may delete an object and send it again (a mobile leaving and re-entering range):
// its texts come back on the new object, in their order, with the time they had left.
TEST_F(OverheadTextTest, KeptTextsReturnOnTheNextObjectOfTheSerial)
{
    Item* stone = Object(0x40000002, {100, 200, 140, 260});
    stone->AddOverheadText("plain", 33, 3, nullptr, 0);
    ASSERT_NE(CreateUnicodeBark(stone, u"wide", 44, 0, "deu", nullptr), nullptr);
    BarkGump* wide = NewestBark(stone);
    wide->m_startTime -= 1000;
    uint32_t start = wide->m_startTime, lifetime = wide->m_lifetime;

    ClearPendingOverheadTexts();
    KeepOverheadTexts(stone);
    EXPECT_EQ(PendingOverheadTextCount(), 2);
    stone->Release();
    EXPECT_EQ(PendingOverheadTextCount(), 2);

    const size_t journalled = GetJournal().size();
    Item* again = Object(0x40000002, {300, 300, 340, 360});
    RestoreOverheadTexts(again);
    EXPECT_EQ(PendingOverheadTextCount(), 0);
    EXPECT_EQ(GetJournal().size(), journalled) << "the returning texts were journalled when first said";
    AddJournalLine("after", 0);
    EXPECT_EQ(GetJournal().back().text, "after") << "the journal records again afterwards";
    std::vector<BarkGump*> texts = Chain(again);
    ASSERT_EQ(texts.size(), 2u);
    // Restored oldest first, so the newest stays newest.
    EXPECT_EQ(texts[0]->m_wide, u"wide");
    EXPECT_EQ(texts[0]->m_language, "deu");
    EXPECT_EQ(texts[0]->m_hue, 44);
    EXPECT_EQ(texts[0]->m_startTime, start);
    EXPECT_EQ(texts[0]->m_lifetime, lifetime);
    EXPECT_EQ(texts[1]->m_text.view(), "plain");
    EXPECT_EQ(texts[1]->m_font, 3);
    EXPECT_EQ(texts[0]->m_x, 320 - texts[0]->m_width / 2);
}

// A text keeps short lines in itself and longer ones elsewhere: whatever the length, the text, its
// journal line and the record kept when its speaker leaves hold every character, and a text made
// after a long one holds only its own.
TEST_F(OverheadTextTest, SpokenLinesOfEveryLengthKeepAllTheirCharacters)
{
    Item* stone = Object(0x40000006, {100, 200, 140, 260});
    std::vector<std::string> said;
    for (size_t length : {1u, 95u, 96u, 97u, 300u, 2u}) {
        std::string line;
        for (size_t i = 0; i < length; ++i)
            line.push_back(static_cast<char>('a' + i % 26));
        ShowAsciiSpeech(0x40000006, 0x80, 0, 0, 3, "Stone", line);
        BarkGump* text = NewestBark(stone);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_text.view(), line) << length;
        EXPECT_EQ(text->m_text.size(), length);
        EXPECT_EQ(std::string_view(text->m_text.c_str()), line) << "ends at its own length";
        EXPECT_EQ(LastJournal(), "Stone: " + line);
        said.push_back(line);
    }
    ClearPendingOverheadTexts();
    KeepOverheadTexts(stone);
    stone->Release();
    Item* again = Object(0x40000006, {100, 200, 140, 260});
    RestoreOverheadTexts(again);
    std::vector<BarkGump*> texts = Chain(again);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->m_text.view(), said[5]);
    EXPECT_EQ(texts[1]->m_text.view(), said[4]);
}

} // namespace

namespace {

// An 8-bit text draws its glyphs inside its own image: every row of a one-line text of full-height
// letters carries pixels (the letters once landed below the image, leaving a row of dots).
TEST_F(OverheadTextTest, AnAsciiTextDrawsWhollyInsideItsImage)
{
    std::vector<std::optional<fixtures::AsciiFontSpec>> fonts(10, fixtures::PatternAsciiFont(0x7BDE));
    const std::string bytes = fixtures::MakeFontsMul(fonts);
    ASSERT_GT(LoadAsciiFontsFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    Item* stone = Object(0x40000003, {100, 200, 140, 260});
    BarkGump* text = CreateBark(stone, "HIH", 0, 3, nullptr, false);
    ASSERT_NE(text, nullptr);
    const uint16_t* pixels = text->GetPixels();
    for (int32_t y = 0; y < text->m_height; ++y) {
        bool any = false;
        for (int32_t x = 0; x < text->m_width; ++x)
            any = any || pixels[y * text->m_stride + x] != 0;
        EXPECT_TRUE(any) << "row " << y;
    }
    FreeAsciiFonts();
}

} // namespace

namespace {

// Texts shown over a window (labels of an open container's items) stay in front of it and go
// where it goes.
TEST_F(OverheadTextTest, TextsAnchoredToAWindowComeToTheFrontAndMoveWithIt)
{
    auto* window = new uitest::TestGump(100, 100, 120, 90, 0x1111);
    AttachGump(window, nullptr);
    Item* stone = Object(0x40000003, {100, 200, 140, 260});
    BarkGump* older = CreateBark(stone, "one", 0, 3, window, false);
    BarkGump* newer = CreateBark(stone, "two", 0, 3, window, false);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    auto* other = new uitest::TestGump(0, 0, 50, 50, 0x2222);
    AttachGump(other, nullptr);
    ASSERT_EQ(GetTopGumpHead(), other);
    window->BringToFront(0);
    std::vector<Gump*> order;
    for (Gump* g = GetTopGumpHead(); g != nullptr; g = g->m_next)
        order.push_back(g);
    EXPECT_EQ(order, (std::vector<Gump*>{newer, older, window, other}));

    const int32_t x = newer->m_x, y = newer->m_y, oldX = older->m_x;
    ScreenRect repaint{};
    MoveGumpBy(window, 30, -20, 1, &repaint, 0);
    EXPECT_EQ(newer->m_x, x + 30);
    EXPECT_EQ(newer->m_y, y - 20);
    EXPECT_EQ(older->m_x, oldX + 30);
    // The repaint covers where the texts were.
    EXPECT_LE(repaint.left, x);
    EXPECT_LE(repaint.top, std::max(0, y - 20));
    // A text of another window stays.
    BarkGump* elsewhere = CreateBark(stone, "three", 0, 3, other, false);
    ASSERT_NE(elsewhere, nullptr);
    const int32_t ex = elsewhere->m_x;
    MoveGumpBy(window, 5, 0, 1, &repaint, 0);
    EXPECT_EQ(elsewhere->m_x, ex);
}

} // namespace

// A full journal gives its oldest line up for the newest: nothing of the old line (its kind, its
// text, the height a view measured for it) shows through the new one.
TEST_F(OverheadTextTest, AFullJournalsNewestLineCarriesNothingOfTheOldest)
{
    AddJournalLineW(u"wide and old", 7);
    GetJournal().back().measuredWidth = 100;
    GetJournal().back().measuredHeight = 30;
    while (static_cast<int32_t>(GetJournal().size()) < kJournalMaxEntries)
        AddJournalLine("filler", 1);
    AddJournalLine(std::string_view("narrow\0tail", 11), 3);
    ASSERT_EQ(static_cast<int32_t>(GetJournal().size()), kJournalMaxEntries);
    const JournalEntry& newest = GetJournal().back();
    EXPECT_EQ(std::make_tuple(newest.text, newest.wide, newest.hue, newest.unicode, newest.measuredWidth,
                              newest.measuredHeight),
              std::make_tuple(std::string("narrow"), std::u16string(), 3, false, -1, 0));
    EXPECT_EQ(GetJournal().front().text, "filler");
}
