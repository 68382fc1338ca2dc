// The HTML view control: editing keys with the cut buffer and the limits, read-only views, caret
// scrolling, links (browser, anchors) and the link target's narrowing.
#include "html/Html.h"

#include "core/Options.h"
#include "core/Utf16.h"
#include "fixtures/FontWriters.h"
#include "graphics/ColorTables.h"
#include "graphics/UnicodeFonts.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using fixtures::SolidUnicodeGlyph;

// OnKeyDown takes typed characters and these keys through one parameter. The 0xE0xx values lie in
// Unicode's private use area, so no ordinary typed character is mistaken for an arrow or an
// editing key.
constexpr int32_t kLeft = 0xE025, kUp = 0xE026, kRight = 0xE027, kDown = 0xE028, kHome = 0xE024, kEnd = 0xE023,
                  kInsert = 0xE02D, kDelete = 0xE02E;
// The bit lies above the sixteen that a character or key fills, so one integer carries both. Keys
// splits them again: 0x1E025 becomes 0xE025 pressed with the Shift modifier set.
constexpr int32_t kShift = 0x10000; // a key of the table pressed with Shift

// Gives each test known letter widths, a headless platform and an empty cut buffer. Fonts, blank
// width, backend, modifiers and visited links are shared by the whole process, so what SetUp or a
// test changes here is put back in TearDown, or it would reach the next test.
class HtmlGumpTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
        // Each printable character but the blank gets the same solid 5 by 10 glyph, so the tests
        // can work out by hand which letter a pixel position falls on. The blank has no glyph here
        // and takes its width from SetSpaceWidth.
        for (char16_t c = u'!'; c <= u'~'; ++c)
            glyphs[c] = SolidUnicodeGlyph(5, 10);
        // Kept in a member because the fonts are handed a pointer to these bytes. The member
        // outlasts UnloadUnicodeFonts in TearDown, so the pointer holds for the whole test.
        m_font = fixtures::MakeUnicodeFont(glyphs);
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(m_font.data()), m_font.size());
        SetSpaceWidth(4);
        auto backend = platform::CreateHeadlessBackend();
        // Taken before the move below, which leaves the local pointer empty. The tests use it to
        // read back the addresses a view asked to open.
        m_backend = backend.get();
        platform::SetBackend(std::move(backend));
        HtmlCutBuffer().clear();
    }
    void TearDown() override
    {
        platform::SetCurrentEventModifiers(0);
        platform::SetBackend(nullptr);
        SetSpaceWidth(8);
        UnloadUnicodeFonts();
        ClearVisitedHtmlTargets();
    }
    // A frameless view without a scroll bar, width x height, editing from an empty text.
    std::unique_ptr<HtmlGump> View(int32_t flags, int32_t width = 200, int32_t height = 100)
    {
        // Frame and scroll bar are turned off whatever the caller asks, so text coordinates and
        // scroll ranges depend on the given width and height alone.
        auto view = std::make_unique<HtmlGump>(nullptr, 7, flags | kHtmlNoFrame | kHtmlNoScrollBar, 0, false);
        SetHtmlBounds(view.get(), 0, 0, width, height);
        // An editable view drops this first text when editing begins, so typed keys start from
        // nothing. A read-only view keeps it, which is how KeySequences sees that its keys changed
        // nothing.
        SetHtmlText(view.get(), u"hint", 0x7FFF);
        return view;
    }
    void Keys(HtmlGump& view, const std::vector<int32_t>& keys)
    {
        for (int32_t key : keys) {
            // OnKeyDown receives the key alone and Shift comes from the platform's current event,
            // so the modifiers must be set before each call. They are cleared after the last key,
            // so later clicks are not taken as shifted.
            platform::SetCurrentEventModifiers((key & kShift) != 0 ? platform::kModifierShift : 0);
            view.OnKeyDown(key & ~kShift);
        }
        platform::SetCurrentEventModifiers(0);
    }
    static std::vector<int32_t> Typed(const std::u16string& text) { return {text.begin(), text.end()}; }

    std::string m_font;
    platform::HeadlessBackend* m_backend = nullptr;
};

// Makes texts comparable with plain literals, a line break showing as a bar. The cast keeps only
// the low byte, so it suits ASCII text alone.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c == u'\n' ? '|' : static_cast<char>(c));
    return out;
}

// A view given its text and its place at once shows, measures and scrolls as one given its text
// and then its place, with and without its scroll bar.
TEST_F(HtmlGumpTest, TextAndPlaceAtOnceShowAsTextThenPlace)
{
    std::u16string text;
    for (int32_t line = 0; line < 30; ++line)
        text += u"line " + std::u16string(static_cast<size_t>(line % 7) + 1, u'x') + u"<br>";
    auto pixels = [](HtmlGump& view) {
        // A copy, not the pointer, since a later redraw may change the pixels behind it. Whole
        // rows are taken by the stride.
        const uint16_t* p = view.GetPixels();
        return std::vector<uint16_t>(p, p + static_cast<size_t>(view.m_stride) * view.m_height);
    };
    // In turn: neither frame nor bar, a bar without a frame on a read-only view, and both frame
    // and bar.
    for (const int32_t flags : {kHtmlNoFrame | kHtmlNoScrollBar, kHtmlNoFrame | kHtmlReadOnly, 0}) {
        SCOPED_TRACE(flags);
        HtmlGump apart(nullptr, 7, flags, 0, false);
        SetHtmlText(&apart, text, 0x7FFF);
        SetHtmlBounds(&apart, 3, 4, 120, 60);
        HtmlGump together(nullptr, 7, flags, 0, false);
        SetHtmlTextAndBounds(&together, text, 0x7FFF, 3, 4, 120, 60);
        EXPECT_EQ((std::vector<int32_t>{together.m_x, together.m_y, together.m_width, together.m_height}),
                  (std::vector<int32_t>{3, 4, 120, 60}));
        EXPECT_EQ(together.scrollRange, apart.scrollRange);
        EXPECT_GT(together.scrollRange, 1) << "the text is taller than the view";
        EXPECT_EQ(pixels(together), pixels(apart));
        // One step on each view shows that the two agree on the text below the first screen too,
        // which the pictures compared so far do not reach.
        apart.OnScrollStep(1, nullptr);
        together.OnScrollStep(1, nullptr);
        EXPECT_EQ(together.scrollPosition, apart.scrollPosition);
        EXPECT_EQ(pixels(together), pixels(apart));
    }
}

// A large framed view takes the picture a closed one left and shows only its own frame and text,
// as it did on a picture of its own.
TEST_F(HtmlGumpTest, ALargeViewOnAClosedViewsPictureShowsOnlyItsOwn)
{
    // Pictures kept from earlier tests would be candidates too, and the pointer comparison below
    // would then depend on which tests ran before.
    ReleaseKeptHtmlViewPictures();
    std::u16string many;
    for (int32_t line = 0; line < 120; ++line)
        many += u"words words words words words<br>";
    auto pixels = [](HtmlGump& view) {
        const uint16_t* p = view.GetPixels();
        return std::vector<uint16_t>(p, p + static_cast<size_t>(view.m_stride) * view.m_height);
    };
    auto open = [](int32_t width, int32_t height, const std::u16string& text) {
        auto view = std::make_unique<HtmlGump>(nullptr, 7, 0, 0, false);
        SetHtmlTextAndBounds(view.get(), text, 0x7FFF, 0, 0, width, height);
        return view;
    };
    auto first = open(2000, 1000, many);
    (void)first->GetPixels();
    // Only compared as an address later. It must not be read through once the view is closed.
    const uint16_t* firstPicture = first->ImageBlock(0);
    // Made while the first holds its picture: on a picture of its own.
    auto second = open(1800, 900, u"short");
    const std::vector<uint16_t> own = pixels(*second);
    second.reset();
    // Takes the picture the second left, the one that fits it best, so the next takes the first's.
    auto holder = open(1800, 900, u"short");
    // The holder still has the second's picture, so the first's is the one left to take. Its 2000
    // x 1000 = 2,000,000 pixels are enough for the 1,620,000 of an 1800 x 900 view.
    first.reset();
    auto again = open(1800, 900, u"short");
    EXPECT_EQ(again->ImageBlock(0), firstPicture);
    EXPECT_EQ(pixels(*again), own);
}

// A window's several large views closed together leave their pictures for the views of the next
// window: each picture goes to one view, and each view shows what it did on a fresh picture.
TEST_F(HtmlGumpTest, SeveralLargeViewsClosedTogetherLeaveTheirPicturesToTheNext)
{
    ReleaseKeptHtmlViewPictures();
    auto open = [](int32_t width, int32_t height, const std::u16string& text) {
        auto view = std::make_unique<HtmlGump>(nullptr, 7, 0, 0, false);
        SetHtmlTextAndBounds(view.get(), text, 0x7FFF, 0, 0, width, height);
        return view;
    };
    auto pixels = [](HtmlGump& view) {
        const uint16_t* p = view.GetPixels();
        return std::vector<uint16_t>(p, p + static_cast<size_t>(view.m_stride) * view.m_height);
    };
    // Each size has more pixels than the 1,600,000 of the 1600 x 1000 views opened later
    // (1,700,000, 2,000,000 and 1,980,000), so any of the three pictures can serve any of those
    // views.
    const std::pair<int32_t, int32_t> sizes[] = {{1700, 1000}, {2000, 1000}, {1800, 1100}};
    std::vector<std::unique_ptr<HtmlGump>> views;
    std::vector<const uint16_t*> pictures;
    for (const auto& [width, height] : sizes) {
        views.push_back(open(width, height, u"many <b>words</b> drawn over the frame"));
        (void)views.back()->GetPixels();
        pictures.push_back(views.back()->ImageBlock(0));
    }
    // Made while the others hold their pictures, and kept open: on a picture of its own.
    auto fresh = open(1600, 1000, u"short");
    const std::vector<uint16_t> own = pixels(*fresh);
    views.clear();
    std::vector<const uint16_t*> taken;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        // The view stays open in the list and holds its picture, so the next turn has to take
        // another one.
        views.push_back(open(1600, 1000, u"short"));
        taken.push_back(views.back()->ImageBlock(0));
        EXPECT_EQ(pixels(*views.back()), own) << "view " << i;
    }
    // Which view gets which picture is left open. Once both lists are sorted, equality means that
    // each picture was handed out exactly once.
    std::sort(pictures.begin(), pictures.end());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, pictures);
}

// A frameless view shows its own words on its own ground whatever its picture held: new, after
// new words, placed again at its size, scrolled, and with a coloured ground over words before.
TEST_F(HtmlGumpTest, AFramelessViewShowsItsWordsOnItsGroundAlone)
{
    constexpr int32_t kFlags = kHtmlNoFrame | kHtmlNoScrollBar | kHtmlReadOnly;
    auto pixels = [](HtmlGump& view) {
        const uint16_t* p = view.GetPixels();
        return std::vector<uint16_t>(p, p + static_cast<size_t>(view.m_stride) * view.m_height);
    };
    // The compared view is still open and holds its own picture while this one is made, so the two
    // never share pixels.
    auto fresh = [&](const std::u16string& text, int32_t steps = 0) {
        HtmlGump other(nullptr, 7, kFlags, 0, false);
        SetHtmlTextAndBounds(&other, text, 0x7FFF, 0, 0, 120, 40);
        for (int32_t i = 0; i < steps; ++i)
            other.OnScrollStep(1, nullptr);
        return pixels(other);
    };
    // Five lines of 18 pixels make 90 in a view 40 high, so a scroll step has somewhere to go.
    const std::u16string tall = u"WWWW WWWW<br>x<br>y<br>z<br>w";
    HtmlGump view(nullptr, 7, kFlags, 0, false);
    SetHtmlTextAndBounds(&view, tall, 0x7FFF, 0, 0, 120, 40);
    const std::vector<uint16_t> first = pixels(view);
    // Without this, two blank pictures would compare equal and the checks below would prove
    // nothing.
    EXPECT_NE(std::count(first.begin(), first.end(), 0x7FFF), 0) << "the words show";
    EXPECT_EQ(first, fresh(tall));
    view.OnScrollStep(1, nullptr);
    EXPECT_EQ(pixels(view), fresh(tall, 1)) << "scrolled";
    SetHtmlText(&view, u"ab", 0x7FFF);
    EXPECT_EQ(pixels(view), fresh(u"ab")) << "new words";
    SetHtmlTextAndBounds(&view, u"MMMMMM", 0x7FFF, 0, 0, 120, 40);
    EXPECT_EQ(pixels(view), fresh(u"MMMMMM")) << "placed again at its size";
    const std::u16string ground = u"<body bgcolor=#00ff00>ab</body>";
    SetHtmlTextAndBounds(&view, ground, 0x7FFF, 0, 0, 120, 40);
    const std::vector<uint16_t> green = pixels(view);
    EXPECT_EQ(green, fresh(ground)) << "a coloured ground";
    // Full green in five bits a channel is 31 << 5 = 0x03E0. The last pixel lies far from the two
    // letters, so it shows the ground itself.
    EXPECT_EQ(green.back(), 0x03E0) << "the ground reaches the last pixel";
}

// Large frameless views leave their pictures to the next large frameless view, of any size, which
// clears only what the closed one drew: opened, given new words, a ground, an inverted look,
// placed again and with a selection, each view shows what it shows on a fresh picture.
TEST_F(HtmlGumpTest, LargeFramelessViewsOnClosedViewsPicturesShowWhatFreshOnesShow)
{
    constexpr int32_t kFlags = kHtmlNoFrame | kHtmlNoScrollBar | kHtmlReadOnly;
    // The order of sizes decides which picture can be reused. The first's 1,800,000 pixels cannot
    // hold the second's 1,870,000; the third's 1,650,000 fit either, the first's more closely; the
    // fourth's 2,100,000 fit neither.
    struct Case {
        int32_t width, height;
        std::u16string text;
    } cases[] = {
        {1800, 1000, u"first WWW<br>on two lines"},
        {1700, 1100, u"a taller one"},
        {1650, 1000, u"narrower, on the first's picture"},
        {2100, 1000, u"a wider one"},
        {1800, 1000, u"the first's size again"},
    };
    auto shown = [](HtmlGump& view) {
        const uint16_t* p = view.GetPixels();
        return std::vector<uint16_t>(p, p + static_cast<size_t>(view.m_stride) * view.m_height);
    };
    // The view's pictures after each step, and the picture it drew into.
    auto run = [&](const Case& c, const uint16_t** picture) {
        std::vector<std::vector<uint16_t>> seen;
        auto view = std::make_unique<HtmlGump>(nullptr, 7, kFlags, 0, false);
        SetHtmlTextAndBounds(view.get(), c.text, 0x7FFF, 0, 0, c.width, c.height);
        *picture = view->ImageBlock(0);
        seen.push_back(shown(*view));
        // The ground colours the whole view, so the plain text set next shows whether all of it is
        // cleared again, not just the area of the words.
        SetHtmlText(view.get(), u"<body bgcolor=#00ff00>green</body>", 0x7FFF);
        seen.push_back(shown(*view));
        SetHtmlText(view.get(), c.text + u"<br>more", 0x7FFF);
        seen.push_back(shown(*view));
        view->highlighted = 1;
        view->Redraw();
        seen.push_back(shown(*view));
        // No Redraw here: placing the view with new text on the next line has to remove the
        // inverted look by itself.
        view->highlighted = 0;
        SetHtmlTextAndBounds(view.get(), u"MMMM MMMM", 0x7FFF, 4, 5, c.width, c.height);
        seen.push_back(shown(*view));
        // Set directly because a read-only view takes no caret from keys. The fields alone change
        // no pixels, hence the Redraw.
        view->selectionEnd = 1, view->caret = 7;
        view->Redraw();
        seen.push_back(shown(*view));
        return seen;
    };
    std::vector<std::vector<std::vector<uint16_t>>> fresh;
    const uint16_t* picture = nullptr;
    for (const Case& c : cases) {
        // Emptied before every run, so none starts on a picture left by the run before. These
        // results are the reference for the second loop, which leaves the kept pictures in place
        // between runs.
        ReleaseKeptHtmlViewPictures();
        fresh.push_back(run(c, &picture));
    }
    ReleaseKeptHtmlViewPictures();
    std::vector<const uint16_t*> pictures;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::vector<uint16_t>> seen = run(cases[i], &picture);
        pictures.push_back(picture);
        ASSERT_EQ(seen.size(), fresh[i].size());
        for (size_t step = 0; step < seen.size(); ++step)
            EXPECT_EQ(seen[step], fresh[i][step]) << cases[i].width << " x " << cases[i].height << ", step " << step;
    }
    EXPECT_EQ(pictures[2], pictures[0]) << "a smaller view takes the first's picture";
    EXPECT_EQ(pictures[4], pictures[0]) << "and a view of the first's size after it";
    ReleaseKeptHtmlViewPictures();
}

TEST_F(HtmlGumpTest, KeySequences)
{
    struct Case {
        const char* name;
        int32_t flags;
        std::vector<int32_t> keys;
        std::string text;
        // Shifted movement leaves the caret where the selection began and moves the other end:
        // after abc, two shifted Lefts give caret 3 and selection 1. Equal values mean nothing is
        // selected, and -1 in both means there is no caret.
        int32_t caret, selection;
    } cases[] = {
        {"Typing", 0, Typed(u"abc"), "abc", 3, 3},
        {"LeftLeft", 0, {'a', 'b', 'c', kLeft, kLeft}, "abc", 1, 1},
        {"LeftAtTheStartStays", 0, {'a', kHome, kLeft}, "a", 0, 0},
        {"RightAtTheEndStays", 0, {'a', kRight}, "a", 1, 1},
        {"ShiftLeftSelects", 0, {'a', 'b', 'c', kShift | kLeft, kShift | kLeft}, "abc", 3, 1},
        {"CutThenPaste", 0, {'a', 'b', 'c', kShift | kLeft, kShift | kLeft, kShift | kDelete, kHome, kShift | kInsert},
         "bca", 2, 2},
        {"PasteOfAnEmptyBufferDoesNothing", 0, {'a', kShift | kInsert}, "a", 1, 1},
        {"DeleteAtCaret", 0, {'a', 'b', 'c', kHome, kDelete}, "bc", 0, 0},
        {"Backspace", 0, {'a', 'b', 'c', 8}, "ab", 2, 2},
        {"BackspaceAtTheStart", 0, {'a', kHome, 8}, "a", 0, 0},
        {"TabInsertsBlanks", 0, {'a', 9}, "a    ", 5, 5},
        {"EnterBreaksTheLine", 0, {'a', 13, 'b'}, "a|b", 3, 3},
        {"EnterInASingleLineView", kHtmlSingleLine, {'a', 13, kUp, kDown}, "a", 1, 1},
        {"TypingReplacesTheSelection", 0, {'a', 'b', 'c', kEnd, kShift | kHome, 'x'}, "x", 1, 1},
        {"ShiftEnd", 0, {'a', 'b', kHome, kShift | kEnd}, "ab", 0, 2},
        {"UpAndDownKeepTheColumn", 0, {'a', 'b', 13, 'c', 'd', kLeft, kUp}, "ab|cd", 1, 1},
        {"DownFromTheLastLineCollapses", 0, {'a', 'b', 13, 'c', 'd', kShift | kLeft, kDown}, "ab|cd", 5, 5},
        {"EscapeDropsTheCaret", 0, {'a', 27}, "a", -1, -1},
        {"ReadOnlyIgnoresAll", kHtmlReadOnly, {'a', 8, kDelete, kShift | kInsert}, "hint", -1, -1},
    };
    for (const Case& c : cases) {
        // The cut row leaves "bc" in the shared buffer, and the row after it expects a paste to
        // insert nothing.
        HtmlCutBuffer().clear();
        auto view = View(c.flags);
        if (view->IsEditable())
            view->BeginEditing();
        Keys(*view, c.keys);
        EXPECT_EQ(Narrow(view->Text()), c.text) << c.name;
        EXPECT_EQ((std::vector<int32_t>{view->caret, view->selectionEnd}), (std::vector<int32_t>{c.caret, c.selection}))
            << c.name;
    }
}

TEST_F(HtmlGumpTest, LengthLimits)
{
    auto single = View(kHtmlSingleLine, 4000);
    single->BeginEditing();
    // The length is checked before a letter goes in: at 100 letters one more is still accepted, at
    // 101 the remaining four are refused.
    Keys(*single, std::vector<int32_t>(105, 'a'));
    EXPECT_EQ(single->Text().size(), 101u); // more than 100 refuses the next insertion

    auto body = View(0);
    body->BeginEditing();
    // One insertion into an empty text passes whole, however close to the limit it ends. Only the
    // next key meets the longer text and is refused.
    body->InsertText(std::u16string(30001, u'a'));
    Keys(*body, {'b'});
    EXPECT_EQ(body->Text().size(), 30001u);
}

TEST_F(HtmlGumpTest, TheCaretStaysInViewAndScrollStepsAre18)
{
    auto view = View(0, 100, 40);
    view->BeginEditing();
    Keys(*view, {'a', 13, 'b', 13, 'c', 13, 'd'});
    EXPECT_EQ(view->scrollRange, 4 * 18 - 40);
    // The caret is on the fourth line, which ends at 72, so the view is scrolled to its full range
    // of 72 - 40 = 32.
    EXPECT_EQ(view->scrollPosition, 32);
    // Home goes to the start of the whole text, not of the caret's line, so the view returns to
    // the top.
    Keys(*view, {kHome});
    EXPECT_EQ(view->scrollPosition, 0);
    view->OnScrollStep(1, nullptr);
    EXPECT_EQ(view->scrollPosition, 18);
    view->OnScrollStep(1, nullptr);
    // A full step would give 18 + 18 = 36; the position stops at the range.
    EXPECT_EQ(view->scrollPosition, 32);

    auto shortText = View(kHtmlReadOnly, 100, 40);
    // A text that fits has a range of 1, not 0, which is why other tests check for more than 1 to
    // know that a text scrolls.
    EXPECT_EQ(shortText->scrollRange, 1);
}

TEST_F(HtmlGumpTest, LinksOpenTheBrowserOrScrollToAnAnchor)
{
    auto view = View(kHtmlReadOnly, 200, 40);
    SetHtmlText(view.get(),
                u"<A HREF=\"http://shard.example/\u00E9\">go</A> <A HREF=\"http://bad x\">bad</A> <A HREF=\"#end\">end</A>"
                u"<BR><BR><BR><BR><A NAME=\"end\">here</A><BR><BR>",
                0x7FFF);
    // With letters some six pixels apart and blanks of four, x = 2 falls on "go", 20 on "bad" and
    // 50 on "end".
    view->OnLeftButtonDown(2, 5);
    view->OnLeftButtonUp(2, 5);
    EXPECT_EQ(m_backend->OpenedAddresses(), std::vector<std::string>{"http://shard.example/%C3%A9"});
    view->OnLeftButtonUp(20, 5); // a target with a blank opens nothing
    EXPECT_EQ(m_backend->OpenedAddresses().size(), 1u);
    view->OnLeftButtonUp(50, 5);
    // The anchor stands four line breaks down, at 4 * 18 = 72, unless the range ends sooner.
    EXPECT_EQ(view->scrollPosition, std::min(4 * 18, view->scrollRange));
    EXPECT_GT(view->scrollPosition, 0);

    // The low bytes of U+0122 and U+010A are a quote and a line feed, so cutting characters to a
    // byte would show here. They are written as percent-escaped UTF-8 instead, while a blank or
    // control character makes the whole target empty.
    struct Case {
        std::u16string target;
        std::string narrowed;
    } cases[] = {
        {u"http://a/\u0122", "http://a/%C4%A2"},
        {u"http://a/\u010A", "http://a/%C4%8A"},
        {u"http://a/\u00E9", "http://a/%C3%A9"},
        {u"http://a b", ""},
        {u"http://a\u007F", ""},
        {u"http://a\u0009", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowLinkTarget(c.target), c.narrowed) << c.narrowed;
}

TEST_F(HtmlGumpTest, ClicksPlaceTheCaretAndHighlightInverts)
{
    auto view = View(0, 200, 40);
    SetHtmlText(view.get(), u"hint text", 0x7FFF);
    view->OnLeftButtonDown(7, 5);
    EXPECT_EQ(view->Text(), u""); // the hint goes on the first press
    EXPECT_EQ(view->caret, 0);
    Keys(*view, Typed(u"abcd"));
    view->OnLeftButtonDown(7, 5);
    EXPECT_EQ((std::vector<int32_t>{view->caret, view->selectionEnd}), (std::vector<int32_t>{1, 1}));
    // Dragging moves only the selection's end: x = 19 is nearest the edge after the third letter,
    // at 18, while the caret stays at 1 where the button went down.
    view->OnMouseDrag(19, 5);
    EXPECT_EQ((std::vector<int32_t>{view->caret, view->selectionEnd}), (std::vector<int32_t>{1, 3}));

    auto plain = View(kHtmlReadOnly, 20, 20);
    SetHtmlText(plain.get(), u"", 0x7FFF);
    plain->highlighted = 1;
    plain->Redraw();
    const uint16_t* pixels = plain->GetPixels();
    EXPECT_EQ(pixels[0], 1); // transparent becomes black, not transparent
}

} // namespace
