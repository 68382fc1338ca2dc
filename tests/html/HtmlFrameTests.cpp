// An HTML view's frame: the picture its pieces give laid one by one, in their order, over a clear
// picture, whatever the heights of the side pieces and however many bands the view's height takes,
// and again when the view is placed anew at its size or redrawn where it stands.
#include "ui/UiFixture.h"

#include "fixtures/FontWriters.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/UnicodeFonts.h"
#include "html/Html.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t kBase = 3000;

// Each piece its own colours, with clear pixels through which the pieces under it show.
template <int32_t Piece>
uint16_t Speckled(int32_t x, int32_t y)
{
    return (x * 3 + y + Piece) % 4 == 0 ? 0 : static_cast<uint16_t>(0x0400 * (Piece + 1) + x * 32 + y);
}

// Every Unicode font the pattern font while the test runs, so a view's words draw pixels.
struct PatternFonts {
    PatternFonts()
    {
        for (int32_t f = 0; f < kUnicodeFontCount; ++f)
            SetUnicodeFontData(f, reinterpret_cast<const uint8_t*>(font.data()), font.size());
    }
    ~PatternFonts() { UnloadUnicodeFonts(); }
    PatternFonts(const PatternFonts&) = delete;
    PatternFonts& operator=(const PatternFonts&) = delete;
    const std::string font = fixtures::MakeUnicodeFont(fixtures::PatternUnicodeGlyphs());
};

class HtmlFrameTest : public uitest::UiTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        // The side pieces are taller than the band they step by, and unlike each other.
        return {{kBase + 0, fixtures::MakeGumpFrom(10, 9, Speckled<0>)},
                {kBase + 1, fixtures::MakeGumpFrom(7, 6, Speckled<1>)},
                {kBase + 2, fixtures::MakeGumpFrom(11, 9, Speckled<2>)},
                {kBase + 3, fixtures::MakeGumpFrom(8, 13, Speckled<3>)},
                {kBase + 4, fixtures::MakeGumpFrom(9, 7, Speckled<4>)},
                {kBase + 5, fixtures::MakeGumpFrom(6, 10, Speckled<5>)},
                {kBase + 6, fixtures::MakeGumpFrom(10, 8, Speckled<6>)},
                {kBase + 7, fixtures::MakeGumpFrom(7, 8, Speckled<7>)},
                {kBase + 8, fixtures::MakeGumpFrom(11, 9, Speckled<8>)}};
    }

    // The frame drawn piece by piece: the top row, a row of side and middle pieces at every band
    // down the view, the bottom row; each row its left piece, middles across, its right piece.
    static std::vector<uint16_t> PieceByPiece(int32_t width, int32_t height)
    {
        std::vector<uint16_t> picture(static_cast<size_t>(width) * height, 0);
        const ScreenRect clip{0, 0, width, height};
        auto piece = [&](int32_t i, int32_t x, int32_t y) {
            DrawGumpClipped(SpanCopyOpaque, kBase + i, clip, x, y, picture.data(), width, height);
        };
        auto row = [&](int32_t left, int32_t middle, int32_t right, int32_t y) {
            piece(left, 0, y);
            for (int32_t x = GumpArtWidth(kBase + left); x < width - GumpArtWidth(kBase + right);
                 x += GumpArtWidth(kBase + middle))
                piece(middle, x, y);
            piece(right, width - GumpArtWidth(kBase + right), y);
        };
        const int32_t top = GumpArtHeight(kBase + 1);
        const int32_t band =
            std::min({GumpArtHeight(kBase + 3), GumpArtHeight(kBase + 4), GumpArtHeight(kBase + 5)});
        row(0, 1, 2, 0);
        for (int32_t y = top; y < height - top; y += band)
            row(3, 4, 5, y);
        row(6, 7, 8, height - top);
        return picture;
    }
};

TEST_F(HtmlFrameTest, TheFrameIsItsPiecesLaidOneByOne)
{
    ASSERT_EQ(GumpArtHeight(kBase + 3), 13) << "the test's pieces are the ones drawn";
    struct Case {
        int32_t width, height;
    } cases[] = {{60, 40}, {33, 7}, {200, 301}, {1000, 900}};
    for (const Case& c : cases) {
        HtmlGump view(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
        SetHtmlBounds(&view, 0, 0, c.width, c.height);
        const uint16_t* pixels = view.GetPixels();
        ASSERT_NE(pixels, nullptr);
        const std::vector<uint16_t> shown(pixels, pixels + static_cast<size_t>(c.width) * c.height);
        EXPECT_EQ(shown, PieceByPiece(c.width, c.height)) << c.width << " x " << c.height;
        // Placed again at its size over a picture marked all over (the selected-row look), the
        // view shows the frame alone: nothing of the old picture stays under its clear pixels.
        view.InvertTextRect();
        SetHtmlBounds(&view, 5, 6, c.width, c.height);
        pixels = view.GetPixels();
        EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(c.width) * c.height),
                  PieceByPiece(c.width, c.height))
            << "placed again, " << c.width << " x " << c.height;
        // Redrawn where it stands (a scroll, a key, a caret move), the same: the old picture does
        // not show through the middle pieces' clear pixels.
        view.InvertTextRect();
        view.Redraw();
        pixels = view.GetPixels();
        EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + static_cast<size_t>(c.width) * c.height),
                  PieceByPiece(c.width, c.height))
            << "redrawn, " << c.width << " x " << c.height;
    }
}

// A framed view's picture is not cleared when made: one opened on the memory a closed view of its
// size left, whatever that shows, shows its frame alone, in the small pictures' lists and in the
// windows' kept large ones.
TEST_F(HtmlFrameTest, AViewOnAClosedViewsMemoryShowsItsFrameAlone)
{
    struct Case {
        int32_t width, height;
    } cases[] = {{60, 40}, {300, 200}, {700, 500}};
    for (const Case& c : cases) {
        const size_t area = static_cast<size_t>(c.width) * c.height;
        auto first = std::make_unique<HtmlGump>(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
        SetHtmlBounds(first.get(), 0, 0, c.width, c.height);
        uint16_t* marked = first->GetPixels();
        ASSERT_NE(marked, nullptr);
        std::fill_n(marked, area, uint16_t{0x1234});
        const uint16_t* picture = first->ImageBlock(0);
        first.reset();
        HtmlGump view(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
        SetHtmlBounds(&view, 0, 0, c.width, c.height);
        ASSERT_EQ(view.ImageBlock(0), picture) << c.width << " x " << c.height << ": the closed view's memory is taken";
        const uint16_t* pixels = view.GetPixels();
        EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + area), PieceByPiece(c.width, c.height))
            << c.width << " x " << c.height;
    }
}

// A view redrawn where it stands lays its frame again over its text area alone: after scrolls,
// keys, caret moves and selections its picture is the one laying the whole frame gives.
TEST_F(HtmlFrameTest, ARedrawOverTheTextAreaAloneShowsWhatAWholeFrameShows)
{
    const PatternFonts fonts;
    HtmlGump view(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
    SetHtmlBounds(&view, 0, 0, 90, 70);
    SetHtmlText(&view, u"", 0x7FFF);
    view.BeginEditing();
    for (char16_t c : std::u16string_view(u"many words to wrap over lines and lines of the view to scroll"))
        view.OnKeyDown(c);
    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"typed", [] {}},
        {"scrolled up", [&] { view.OnScrollStep(0, nullptr); }},
        {"caret moved", [&] { view.OnKeyDown(0xE026); }},
        {"selected", [&] { view.selectionEnd = 3, view.caret = 20, view.Redraw(); }},
        {"selection dropped", [&] { view.caret = view.selectionEnd = 5, view.Redraw(); }},
        {"scrolled down", [&] { view.OnScrollStep(1, nullptr); }},
        {"highlighted", [&] { view.highlighted = 1, view.Redraw(); }},
        {"plain again", [&] { view.highlighted = 0, view.Redraw(); }},
    };
    const size_t area = size_t{90} * 70;
    for (const Step& step : steps) {
        step.act();
        const uint16_t* pixels = view.GetPixels();
        ASSERT_NE(pixels, nullptr);
        ASSERT_NE(view.laidFrame.made, 0u) << step.name << ": the frame is kept as laid";
        const std::vector<uint16_t> kept(pixels, pixels + area);
        view.laidFrame = {};
        view.Redraw();
        pixels = view.GetPixels();
        EXPECT_EQ(kept, std::vector<uint16_t>(pixels, pixels + area)) << step.name;
    }
    EXPECT_GT(view.scrollRange, 1) << "the text is taller than the view";
}

// A large view takes the picture a closed one left, whatever it shows, and lays its frame over it
// as over a clear picture: nothing of the old picture stays under the pieces' clear pixels.
TEST_F(HtmlFrameTest, ALargeViewOnAClosedViewsPictureShowsItsFrameAlone)
{
    ReleaseKeptHtmlViewPictures();
    auto first = std::make_unique<HtmlGump>(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
    SetHtmlBounds(first.get(), 0, 0, 1500, 1200);
    uint16_t* marked = first->GetPixels();
    ASSERT_NE(marked, nullptr);
    std::fill_n(marked, size_t{1500} * 1200, uint16_t{0x1234});
    const uint16_t* picture = first->ImageBlock(0);
    first.reset();
    HtmlGump view(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
    SetHtmlBounds(&view, 0, 0, 1400, 1150);
    ASSERT_EQ(view.ImageBlock(0), picture) << "the closed view's picture is taken";
    const uint16_t* pixels = view.GetPixels();
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + size_t{1400} * 1150), PieceByPiece(1400, 1150));
}

// A large view's frame is not kept whole: a redraw, and a view of the same size and frame taking
// a closed one's picture, lay it again over what was drawn over alone. The picture is the one a
// view on a fresh picture shows, the closed view's words and marks gone.
TEST_F(HtmlFrameTest, ALargeViewRedrawnOrOnAClosedViewsPictureShowsWhatAFreshOneShows)
{
    const PatternFonts fonts;
    constexpr int32_t kWidth = 1800, kHeight = 1000;
    const size_t area = size_t{kWidth} * kHeight;
    auto open = [](std::u16string_view text) {
        auto view = std::make_unique<HtmlGump>(nullptr, 7, kHtmlFrame3000 | kHtmlNoScrollBar, 0, false);
        SetHtmlTextAndBounds(view.get(), text, 0x7FFF, 0, 0, kWidth, kHeight);
        return view;
    };
    auto shown = [&](HtmlGump& view) {
        const uint16_t* pixels = view.GetPixels();
        return pixels == nullptr ? std::vector<uint16_t>() : std::vector<uint16_t>(pixels, pixels + area);
    };
    ReleaseKeptHtmlViewPictures();
    std::unique_ptr<HtmlGump> first = open(u"the first view's words<br>on two lines");
    first->highlighted = 1;
    first->Redraw();
    (void)first->GetPixels();
    const uint16_t* picture = first->ImageBlock(0);
    first.reset();
    const std::u16string words = u"other words, fewer";
    std::unique_ptr<HtmlGump> view = open(words);
    ASSERT_EQ(view->ImageBlock(0), picture) << "the closed view's picture is taken";
    const std::vector<uint16_t> onTaken = shown(*view);
    ReleaseKeptHtmlViewPictures();
    EXPECT_EQ(onTaken, shown(*open(words))) << "on the closed view's picture";
    EXPECT_NE(onTaken, PieceByPiece(kWidth, kHeight)) << "the words are drawn";
    view->BeginEditing();
    struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"typed", [&] { view->OnKeyDown(u'x'); }},
        {"selected", [&] { view->selectionEnd = 2, view->caret = 9, view->Redraw(); }},
        {"highlighted", [&] { view->highlighted = 1, view->Redraw(); }},
        {"plain again", [&] { view->highlighted = 0, view->caret = view->selectionEnd = 0, view->Redraw(); }},
    };
    for (const Step& step : steps) {
        step.act();
        const std::vector<uint16_t> redrawn = shown(*view);
        ASSERT_NE(view->laidFrame.made, 0u) << step.name << ": the frame is known as laid";
        view->laidFrame = {};
        view->Redraw();
        EXPECT_EQ(redrawn, shown(*view)) << step.name;
    }
}

} // namespace
