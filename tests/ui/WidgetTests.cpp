// The UTF-16 widget family: text areas, scroll bars, panels, popup lists and the game-master
// twins, inside a stand-in chat window.
#include "TextFieldFixture.h"

#include "core/Config.h"
#include "core/Memory.h"
#include "core/Options.h"
#include "graphics/GumpArt.h"
#include "platform/headless/FramePng.h"
#include "ui/GumpDraw.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using platform::MessageType;
using uitest::TextFieldTest;

// A window holding a text area and a scroll bar, answering the family's protocol as chat windows
// do and recording what reaches it.
class ChatTestWindow : public WidgetGump {
public:
    ChatTestWindow()
    {
        m_x = 50;
        m_y = 40;
        m_width = m_stride = 300;
        m_height = 200;
        uint16_t* pixels = GumpBlockPixels(EnsureImageBlock(0, 300, 200));
        std::fill(pixels, pixels + 300 * 200, uint16_t{0x0421});
    }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnChildNotify(const char16_t* code, Gump* child) override
    {
        notified.emplace_back(code != nullptr ? code : u"");
        notifier = child;
    }
    void OnScrollInfo(int32_t position, int32_t total, int32_t) override
    {
        ++scrollInfos;
        lastPosition = position;
        lastTotal = total;
        if (bar != nullptr)
            SetScrollRange(bar, position, total);
    }
    bool OnTextSubmitted(const char16_t* text, Gump*) override
    {
        submitted.emplace_back(text);
        return accept;
    }
    void OnScrollTo(int32_t position, int32_t range, Gump*) override { ScrollTextByRatio(area, position, range); }
    void OnScrollStep(int32_t down, Gump*) override
    {
        steps.push_back(down);
        ScrollTextByLine(area, down);
    }
    void OnPopupClosed(Gump* popup) override { closedPopups.push_back(popup); }

    TextAreaControl* area = nullptr;
    ScrollBarControl* bar = nullptr;
    bool accept = true;
    std::vector<std::u16string> notified;
    Gump* notifier = nullptr;
    std::vector<std::u16string> submitted;
    std::vector<int32_t> steps;
    std::vector<Gump*> closedPopups;
    int32_t scrollInfos = 0, lastPosition = 0, lastTotal = 0;
};

class WidgetTest : public TextFieldTest {
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        SetOption(FontOpt::ChatFontNumber, 1);
        GetConfigSettings().chatSpaceWidth = 6;
        chat = new ChatTestWindow;
        AttachGump(chat, nullptr);
    }
    void TearDown() override
    {
        SetOption(FontOpt::ChatFontNumber, 2);
        GetConfigSettings().chatSpaceWidth = 6;
        TextFieldTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        std::map<int32_t, fixtures::GumpArtSpec> gumps = fixtures::MakeDemoTextControlGumpArt();
        gumps[2700] = fixtures::MakeSolidGump(10, 5, 0x5294);
        gumps[2701] = fixtures::MakeSolidGump(5, 10, 0x4210);
        // Tiles of uneven sizes whose pixels all differ, so that a strip shows where it repeats.
        gumps[2790] = fixtures::MakeGumpFrom(7, 3, [](int32_t x, int32_t y) -> uint16_t { return 1 + x + 8 * y; });
        gumps[2791] = fixtures::MakeGumpFrom(3, 6, [](int32_t x, int32_t y) -> uint16_t { return 1 + x + 4 * y; });
        return gumps;
    }
    TextAreaControl* MakeArea(int32_t maxLines, int32_t height, int32_t selectable = 0)
    {
        chat->area = new TextAreaControl(chat, 0, selectable, maxLines, 7, 0x0010);
        SetTextAreaRect(chat->area, 10, 10, 120, height);
        return chat->area;
    }
    static std::u16string Texts(const TextAreaControl* area)
    {
        std::u16string all;
        for (const TextLine* line = area->firstLine; line != nullptr; line = line->next)
            all += line->text + u"|";
        return all;
    }
    // Writes the screen as a PNG picture for a look (under the build's test output).
    void WritePicture(const std::string& name)
    {
        Present();
        const char* dir = std::getenv("VELMORA_BINARY_DIR");
        std::filesystem::path folder = std::filesystem::path(dir != nullptr ? std::string(dir) : testing::TempDir()) / "widget-pictures";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(platform::WriteFramePng(m_backend->Frames().back(), (folder / (name + ".png")).string()));
    }
    ChatTestWindow* chat = nullptr;
};

TEST_F(WidgetTest, LinesScrollAndNotifyThroughAdditionsUpdatesRemovalsAndRelayout)
{
    TextAreaControl* area = MakeArea(5, 54);
    struct Step {
        const char* what;
        int32_t lines, scroll, maxScroll;
    };
    auto check = [&](const Step& s) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(area->lineCount, s.lines);
        EXPECT_EQ(area->scroll, s.scroll);
        EXPECT_EQ(area->maxScroll, s.maxScroll);
        EXPECT_EQ(chat->lastPosition, s.scroll);
        EXPECT_EQ(chat->lastTotal, s.maxScroll);
    };
    check({"empty", 0, -54, -54});
    for (const char16_t* t : {u"a", u"b", u"c"})
        AddTextLine(area, t, 0x7FFF, 0, -1, -1, nullptr);
    check({"three lines fill the view", 3, 0, 0});
    AddTextLine(area, u"d", 0x7FFF, 0, -1, -1, nullptr);
    check({"added at the bottom keeps the bottom", 4, 18, 18});
    ScrollTextTo(area, 0);
    AddTextLine(area, u"e", 0x7FFF, 0, -1, -1, nullptr);
    check({"added while scrolled up keeps the view", 5, 0, 36});
    ScrollTextTo(area, 36);
    AddTextLine(area, u"f", 0x7FFF, 0, -1, -1, nullptr);
    check({"a full area drops its first line", 5, 36, 36});
    EXPECT_EQ(Texts(area), u"b|c|d|e|f|");
    area->UpdateLine(u"d", 0x001F, 0x03E0, 0, 0, "deu");
    check({"update changes no size", 5, 36, 36});
    EXPECT_EQ(area->firstLine->next->next->color, 0x001F);
    EXPECT_STREQ(area->firstLine->next->next->language, "deu");
    area->UpdateLine(u"g", 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(Texts(area), u"c|d|e|f|g|");
    area->RemoveLine(u"e");
    check({"removal at the bottom", 4, 18, 18});
    area->RemoveLine(u"missing");
    EXPECT_EQ(Texts(area), u"c|d|f|g|");
    ScrollTextByLine(area, 0);
    check({"a line up", 4, 0, 18});
    ScrollTextByLine(area, 0);
    check({"no further than the top", 4, 0, 18});
    SetTextAreaRect(area, 10, 10, 120, 36);
    check({"relayout shows the bottom", 4, 36, 36});
    area->ClearLines();
    check({"clear", 0, 0, -36});

    // A limit below 1 keeps one line.
    TextAreaControl* single = MakeArea(0, 54);
    AddTextLine(single, u"x", 0x7FFF, 0, -1, -1, nullptr);
    AddTextLine(single, u"y", 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(single->lineCount, 1);
    EXPECT_EQ(Texts(single), u"y|");

    // Wrapped lines are as high as their rows: 25 characters of 5 pixels in 116 - 4.
    auto* wrapped = new TextAreaControl(chat, 1, 0, 10, 1, 0);
    SetTextAreaRect(wrapped, 0, 0, 116, 100);
    AddTextLine(wrapped, u"aaaaaaaaaaaaaaaaaaaaaaaaa", 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(wrapped->lastLine->height, 36);
}

TEST_F(WidgetTest, ANewLineAtTheBottomLooksAsAFullRedrawWould)
{
    // A wrapped area of 6 lines at most, 60 high: some lines take two rows.
    auto* area = new TextAreaControl(chat, 1, 0, 6, 0, 0x0010);
    SetTextAreaRect(area, 0, 0, 60, 60);
    auto image = [&] {
        const uint16_t* pixels = area->GetPixels();
        return std::vector<uint16_t>(pixels, pixels + 60 * 60);
    };
    const char16_t* texts[] = {u"ab", u"cdefghijklmn", u"o", u"pq rs tu vw", u"x", u"yz", u"ABCDEFGHIJKLMN", u"O", u"P"};
    int32_t shifted = 0;
    for (const char16_t* text : texts) {
        SCOPED_TRACE(testing::Message() << static_cast<char>(text[0]));
        shifted += area->ImageShowsBottom() ? 1 : 0;
        AddTextLine(area, text, 0x7C00, 0x03E0, 0, 0, nullptr);
        std::vector<uint16_t> quick = image();
        area->Redraw();
        EXPECT_EQ(quick, image());
    }
    EXPECT_GE(shifted, 4);
}

TEST_F(WidgetTest, ATextAreaLaidOutBetweenFramesPaintsOnceWhenReadAsARedrawWouldThen)
{
    // Wrapped lines: a layout at a new width must measure them again even though it paints later.
    auto* area = new TextAreaControl(chat, 1, 0, 10, 0, 0x0010);
    SetTextAreaRect(area, 0, 0, 116, 100);
    AddTextLine(area, u"aaaaaaaaaaaaaaaaaaaaaaaaa", 0x7C00, 0, -1, -1, nullptr);
    AddTextLine(area, u"bb", 0x7C00, 0, -1, -1, nullptr);
    EXPECT_EQ(area->firstLine->height, 36);
    SetTextAreaRect(area, 0, 0, 200, 30);
    EXPECT_EQ(area->firstLine->height, 18);
    ScrollTextTo(area, 4);
    SetTextAreaRect(area, 0, 0, 60, 50);
    EXPECT_EQ(area->firstLine->height, 54);
    // Nothing painted yet; hits already test the new size.
    EXPECT_TRUE(area->ComposePending());
    EXPECT_TRUE(area->HitTest(59, 49));
    EXPECT_FALSE(area->HitTest(60, 10));
    EXPECT_FALSE(area->HitTest(10, 50));

    const uint16_t* read = area->GetPixels();
    EXPECT_FALSE(area->ComposePending());
    ASSERT_EQ(GumpBlockWidth(area->ImageBlock(0)), 60);
    ASSERT_EQ(GumpBlockHeight(area->ImageBlock(0)), 50);
    const std::vector<uint16_t> later(read, read + 60 * 50);
    EXPECT_NE(std::count(later.begin(), later.end(), uint16_t{0x7C00}), 0);
    area->Redraw();
    const uint16_t* now = GumpBlockPixels(area->ImageBlock(0));
    EXPECT_EQ(later, std::vector<uint16_t>(now, now + 60 * 50));

    // Drawing the window paints a waiting area, and the screen shows the new picture.
    SetTextAreaRect(area, 0, 0, 70, 40);
    EXPECT_TRUE(area->ComposePending());
    std::vector<uint16_t> screen(400 * 300, 0);
    SetGumpTarget(screen.data(), 400, 300);
    chat->Draw(ScreenRect{0, 0, 400, 300});
    ResetGumpTarget();
    EXPECT_FALSE(area->ComposePending());
    ASSERT_EQ(GumpBlockWidth(area->ImageBlock(0)), 70);
    const uint16_t* drawn = GumpBlockPixels(area->ImageBlock(0));
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 70; ++x)
            ASSERT_EQ(screen[static_cast<size_t>(chat->m_y + y) * 400 + chat->m_x + x], drawn[y * 70 + x]) << x << "," << y;
}

TEST_F(WidgetTest, AnEditLineGivenWithADollarIsAsHighAsItsRowsTakenOrRefused)
{
    // The given text wraps into three rows in 60 - 4: the submitted (or refused) line must be 54
    // high, or its rows spill over the lines below, where a full redraw, which stops at the first
    // line above the top, no longer draws them but a picture moved up for a new line still shows them.
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "taken" : "refused");
        chat->accept = accept;
        auto* area = new TextAreaControl(chat, 1, 0, 8, 0, 0x0010);
        SetTextAreaRect(area, 0, 0, 60, 60);
        auto image = [&] {
            const uint16_t* pixels = area->GetPixels();
            return std::vector<uint16_t>(pixels, pixels + 60 * 60);
        };
        AddTextLine(area, u"ab", 0x7C00, 0, -1, -1, nullptr);
        AddTextLine(area, u"x", 0x7C00, 0, -1, -1, nullptr);
        AddTextLine(area, u"y", 0x7C00, 0, -1, -1, nullptr);
        area->SetEditText(u"cdefghijklmnopqrstuvwxyzABCDEF$", EditTextOrigin::Client);
        const TextLine* given = accept ? area->lastLine->prev : area->lastLine;
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(given->text, u"cdefghijklmnopqrstuvwxyzABCDEF");
        EXPECT_EQ(given->height, 54);
        area->OnFocusLost();
        // A frame: the picture without the caret is painted when it is next read.
        image();
        int32_t shifted = 0;
        for (const char16_t* text : {u"o", u"pq", u"r"}) {
            SCOPED_TRACE(testing::Message() << static_cast<char>(text[0]));
            shifted += area->ImageShowsBottom() ? 1 : 0;
            AddTextLine(area, text, 0x03E0, 0, -1, -1, nullptr);
            std::vector<uint16_t> quick = image();
            area->Redraw();
            EXPECT_EQ(quick, image());
        }
        EXPECT_EQ(shifted, 3);
    }
    chat->accept = true;
}

TEST_F(WidgetTest, EditKeysStartAnEditLineAndKeepTheCaretInsideIt)
{
    TextAreaControl* area = MakeArea(20, 54);
    SetKeyboardFocusGump(area);
    // On an empty area the first key makes the edit line.
    Type({'h', 'i', 0xE025, '!'});
    EXPECT_EQ(area->GetEditText(), u"h!i");
    EXPECT_EQ(area->caret, 2);
    Type({8, 8, 8});
    EXPECT_EQ(area->GetEditText(), u"i");
    EXPECT_EQ(area->caret, 0);
    Type({0xE023});
    EXPECT_EQ(area->caret, 1);

    // Removing the edit line clamps the caret into the new last line; removing every line makes a
    // new edit line on the next key.
    AddTextLine(area, u"ok", 0x7FFF, 0, -1, -1, nullptr);
    area->CaretToEnd();
    area->SetEditText(u"longer line", EditTextOrigin::Client);
    area->CaretToEnd();
    area->RemoveLine(u"longer line");
    EXPECT_EQ(area->caret, 1);
    area->ClearLines();
    EXPECT_EQ(area->caret, 0);
    Type({0xE027, 'z'});
    EXPECT_EQ(area->GetEditText(), u"z");
    EXPECT_EQ(area->lineCount, 1);

    // At most 1023 characters; a character the font has no glyph for is refused.
    area->SetEditText(std::u16string(1022, u'a').c_str(), EditTextOrigin::Client);
    area->CaretToEnd();
    Type({'b', 'c', 0x4E00});
    EXPECT_EQ(area->GetEditText().size(), 1023u);
    EXPECT_EQ(area->GetEditText().back(), u'b');
    area->SetEditText(u"", EditTextOrigin::Client);
    area->caret = 0;
    Type({0x4E00});
    EXPECT_EQ(area->GetEditText(), u"");

    // Enter submits the edit line; an accepted line is followed by a new empty one of its colour.
    area->lastLine->color = 0x03E0;
    Type({'g', 'o', 13});
    EXPECT_EQ(chat->submitted, (std::vector<std::u16string>{u"go"}));
    EXPECT_EQ(area->GetEditText(), u"");
    EXPECT_EQ(area->lastLine->color, 0x03E0);
    EXPECT_EQ(area->caret, 0);
    chat->accept = false;
    int32_t lines = area->lineCount;
    Type({'n', 13});
    EXPECT_EQ(area->lineCount, lines);
    EXPECT_EQ(area->GetEditText(), u"n");
    chat->accept = true;

    // "$" submits only the client's own text.
    chat->submitted.clear();
    area->SetEditText(u"say$", EditTextOrigin::Client);
    EXPECT_EQ(chat->submitted, (std::vector<std::u16string>{u"say"}));
    EXPECT_EQ(area->GetEditText(), u"");
    area->AppendEditText(u"drop$", EditTextOrigin::Server);
    area->SetEditText(u"all$");
    EXPECT_EQ(chat->submitted.size(), 1u);
    EXPECT_EQ(area->GetEditText(), u"all$");

    // Escape gives up the focus and hides the caret.
    Type({27});
    EXPECT_EQ(GetKeyboardFocusGump(), nullptr);
    EXPECT_EQ(area->caret, -1);
}

TEST_F(WidgetTest, ScrollBarTrackPressRepeatsWhileHeldAndThumbDragScrolls)
{
    TextAreaControl* area = MakeArea(100, 90);
    chat->bar = new ScrollBarControl(chat);
    // The bar at (150, 10) in the window, 100 long: arrows of 21, thumb of 16 from 21 to 63.
    ResizeScrollBar(chat->bar, 150, 10, 100);
    EXPECT_EQ(chat->bar->downButton->m_y, 79);
    EXPECT_EQ(chat->bar->m_width, 15);
    for (int32_t i = 0; i < 20; ++i)
        AddTextLine(area, u"line", 0x7FFF, 0, -1, -1, nullptr);
    ASSERT_EQ(area->scroll, 270);
    EXPECT_EQ(chat->bar->thumb->m_y, 63);

    // A press on the track above the thumb scrolls up 18 at once and repeats while held.
    const int32_t bx = 50 + 150 + 5, by = 40 + 10;
    Mouse(MessageType::LeftButtonDown, bx, by + 30);
    EXPECT_EQ(chat->steps, (std::vector<int32_t>{0}));
    EXPECT_EQ(area->scroll, 252);
    for (int32_t tick = 0; tick < 8; ++tick)
        UpdateMouseHover();
    EXPECT_GT(chat->steps.size(), 1u);
    int32_t held = area->scroll;
    EXPECT_LT(held, 252);
    Mouse(MessageType::LeftButtonUp, bx, by + 30);
    for (int32_t tick = 0; tick < 8; ++tick)
        UpdateMouseHover();
    EXPECT_EQ(area->scroll, held);

    // Below the thumb: down.
    int32_t before = area->scroll;
    Mouse(MessageType::LeftButtonDown, bx, by + 78);
    Mouse(MessageType::LeftButtonUp, bx, by + 78);
    EXPECT_EQ(area->scroll, before + 18);

    // Dragging the thumb to the top scrolls to the top.
    SetScrollRange(chat->bar, area->scroll, area->maxScroll);
    int32_t thumbY = by + chat->bar->thumb->m_y + 4;
    Mouse(MessageType::LeftButtonDown, bx, thumbY);
    MoveTo(bx, by);
    UpdateMouseHover();
    Mouse(MessageType::LeftButtonUp, bx, by);
    EXPECT_EQ(chat->bar->thumb->m_y, 21);
    EXPECT_EQ(area->scroll, 0);
}

TEST_F(WidgetTest, PopupListsSizeToTheirItemsFitTheParentAndReportAChoice)
{
    // Frame edges 5, arrows 15 x 21, thumb 16: at least 16 + 10 + 42 = 68 high.
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < 30; ++i)
        texts.push_back(i == 2 ? u"three" : u"one");
    chat->m_height = 300; // room for 11 rows
    std::vector<const char16_t*> items;
    for (const std::u16string& t : texts)
        items.push_back(t.c_str());
    struct Case {
        int32_t count, width, height;
    } cases[] = {{3, 25 + 10 + 15 + 4, 68}, {30, 54, 10 + 18 * 11}, {1, 15 + 29, 68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto* popup = new PopupListControl(chat, items.data(), c.count, 0x0000);
        EXPECT_EQ(popup->m_width, c.width);
        EXPECT_EQ(popup->m_height, c.height);
        EXPECT_EQ(popup->area->lineCount, c.count);
        EXPECT_EQ(popup->area->scroll, 0);
        EXPECT_EQ(popup->area->m_width, c.width - 10 - 15);
        delete popup;
    }

    // Too small a parent: the list shrinks to it, never below one pixel.
    auto* small = new ChatTestWindow;
    small->m_width = 40;
    small->m_height = 50;
    AttachGump(small, nullptr);
    auto* fitted = new PopupListControl(small, items.data(), 30, 0);
    EXPECT_EQ(fitted->m_width, 40);
    EXPECT_EQ(fitted->m_height, 50 - 21 - 5);
    small->m_width = small->m_height = 10;
    fitted->FitToParent();
    EXPECT_EQ(fitted->m_width, 10);
    EXPECT_EQ(fitted->m_height, 1);
    EXPECT_GE(fitted->area->m_height, 1);
    EXPECT_GE(fitted->bar->m_height, 1);
    delete small;

    // A release on the third line reaches the window as (text, list); a right click closes it.
    auto* popup = new PopupListControl(chat, items.data(), 3, 0);
    popup->m_x = 20;
    popup->m_y = 30;
    const int32_t x = 50 + 20 + 25 + 10, y = 40 + 30 + 5 + 36 + 4;
    chat->closedPopups.clear();
    MoveTo(x, y);
    Mouse(MessageType::LeftButtonDown, x, y);
    Mouse(MessageType::LeftButtonUp, x, y);
    EXPECT_EQ(chat->notified, (std::vector<std::u16string>{u"three"}));
    EXPECT_EQ(chat->notifier, popup);
    EXPECT_EQ(FindGumpAt(x, y, nullptr, 0), popup->area);
    Mouse(MessageType::RightButtonDown, x, y);
    Mouse(MessageType::RightButtonUp, x, y);
    EXPECT_FALSE(IsValidObject(popup));
    EXPECT_EQ(chat->closedPopups, (std::vector<Gump*>{popup}));
}

// The menus' labels are measured once while the font stays: whatever the width depends on
// changing between two menus must size the second anew.
TEST_F(WidgetTest, APopupListIsMeasuredInTheFontAsItIsWhenItOpens)
{
    const std::u16string label = u"ab cd";
    const char16_t* items[] = {label.c_str()};
    auto width = [&] {
        auto* popup = new PopupListControl(chat, items, 1, 0);
        // The label's width: the list's text column less its margin.
        const int32_t w = popup->area->m_width - 4;
        delete popup;
        return w;
    };
    // Four glyphs advancing 5 and a space of 6.
    EXPECT_EQ(width(), 26);
    EXPECT_EQ(width(), 26);
    GetConfigSettings().chatSpaceWidth = 9;
    EXPECT_EQ(width(), 29);
    // Bold text advances a pixel more a glyph.
    SetTextStyle(kStyleBold);
    EXPECT_EQ(width(), 33);
    RestoreTextStyle();
    // The same font's data replaced by wider glyphs.
    std::map<char16_t, fixtures::UnicodeGlyphSpec> glyphs;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        glyphs[c] = fixtures::SolidUnicodeGlyph(7, 5);
    const std::string wide = fixtures::MakeUnicodeFont(glyphs);
    SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(wide.data()), wide.size());
    EXPECT_EQ(width(), 41);
    // Another font picked for chat.
    SetUnicodeFontData(2, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
    SetOption(FontOpt::ChatFontNumber, 2);
    EXPECT_EQ(width(), 29);
    SetUnicodeFontData(2, nullptr, 0);
    SetUnicodeFontData(1, reinterpret_cast<const uint8_t*>(m_unifont.data()), m_unifont.size());
}

TEST_F(WidgetTest, PanelsPassTheMouseToTheirWindow)
{
    struct DragWindow : ChatTestWindow {
        void OnLeftButtonDown(int32_t x, int32_t y) override { presses.emplace_back(x, y); }
        std::vector<std::pair<int32_t, int32_t>> presses;
    };
    auto* window = new DragWindow;
    AttachGump(window, nullptr);
    auto* panel = new PanelControl(window);
    SetTiledGump(panel, 0, 2700, 30, 20, 25);
    EXPECT_EQ(panel->m_width, 25);
    EXPECT_EQ(panel->m_height, 5);
    EXPECT_EQ(GumpBlockPixels(panel->ImageBlock(0))[24], 0x5294);
    Mouse(MessageType::LeftButtonDown, 50 + 30 + 3, 40 + 20 + 2);
    Mouse(MessageType::LeftButtonUp, 50 + 30 + 3, 40 + 20 + 2);
    EXPECT_EQ(window->presses, (std::vector<std::pair<int32_t, int32_t>>{{33, 22}}));
}

TEST_F(WidgetTest, TiledPanelsRepeatTheirArtAlongTheWholeStrip)
{
    struct Strip {
        int32_t vertical, art, length;
    };
    // Strips that end inside a tile, hold one tile exactly, or only part of one.
    for (const Strip strip : {Strip{0, 2790, 53}, Strip{1, 2791, 41}, Strip{0, 2790, 7}, Strip{1, 2791, 4}}) {
        auto* panel = new PanelControl(chat);
        SetTiledGump(panel, strip.vertical, strip.art, 0, 0, strip.length);
        const int32_t w = strip.vertical != 0 ? 3 : strip.length, h = strip.vertical != 0 ? strip.length : 3;
        ASSERT_EQ(panel->m_width, w);
        ASSERT_EQ(panel->m_height, h);
        const uint16_t* pixels = GumpBlockPixels(panel->ImageBlock(0));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t tx = strip.vertical != 0 ? x : x % 7, ty = strip.vertical != 0 ? y % 6 : y;
                ASSERT_EQ(pixels[static_cast<size_t>(y) * panel->m_stride + x], GetGumpPixel(strip.art, tx, ty))
                    << "strip " << strip.length << " at " << x << "," << y;
            }
    }
}

TEST_F(WidgetTest, GameMasterTwinsDifferInKindSpacingAndBarWidth)
{
    GetConfigSettings().chatSpaceWidth = 12;
    TextAreaControl* plain = MakeArea(10, 54);
    auto* gm = new GMChatTextAreaControl(chat, 0, 0, 10, 2, 0);
    SetTextAreaRect(gm, 0, 0, 120, 54);
    for (TextAreaControl* area : {plain, static_cast<TextAreaControl*>(gm)})
        area->SetEditText(u"a b", EditTextOrigin::Client);
    EXPECT_EQ(plain->MeasureEditText(), 5 + 12 + 5 + 4);
    EXPECT_EQ(gm->MeasureEditText(), 5 + 6 + 5 + 4);
    EXPECT_TRUE(plain->IsKind(GumpKind::Widget));
    EXPECT_FALSE(gm->IsKind(GumpKind::Widget));
    EXPECT_TRUE(gm->IsKind(GumpKind::GMChatPart));

    // Losing the focus hides the caret of the plain area only.
    for (TextAreaControl* area : {plain, static_cast<TextAreaControl*>(gm)}) {
        area->CaretToEnd();
        SetKeyboardFocusGump(area);
        ReleaseFocus();
    }
    EXPECT_EQ(plain->caret, -1);
    EXPECT_EQ(gm->caret, 3);

    auto* bar = new GMChatScrollBarControl(chat);
    bar->SetBounds(0, 0, 80);
    EXPECT_EQ(bar->m_width, 17);

    AppendNamedChatLine(plain, 0, u"Ann", u"hello");
    EXPECT_EQ(plain->lastLine->text, u"Ann: hello");
    AppendNamedGMChatLine(gm, 0, nullptr, u"note");
    EXPECT_EQ(gm->lastLine->text, u"note");
    int32_t count = plain->lineCount;
    AppendNamedChatLine(plain, 0, nullptr, u"");
    EXPECT_EQ(plain->lineCount, count);
}

// The area's pixels as characters: '.' background, '#' text, '_' caret, 'i' inverted
// background, 'I' inverted text.
std::vector<std::string> AreaPicture(TextAreaControl* area)
{
    std::vector<std::string> rows;
    const uint16_t* pixels = area->GetPixels();
    for (int32_t y = 0; y < area->m_height; ++y) {
        std::string row;
        for (int32_t x = 0; x < area->m_width; ++x) {
            uint16_t p = pixels[y * area->m_stride + x];
            char c = '?';
            switch (p) {
            case 0x0010: c = '.'; break;
            case 0x7C00: c = '#'; break;
            case 0x7FFF: c = '_'; break;
            case 0x7FEF: c = 'i'; break;
            case 0x03FF: c = 'I'; break;
            default: break;
            }
            row.push_back(c);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(WidgetTest, GoldenTextAreaWithHighlightAndCaretAndAPopupList)
{
    // Glyphs 4 x 5 in 0x7C00; two selectable 18-row lines in a 24 x 36 area.
    chat->area = new TextAreaControl(chat, 0, 1, 5, 0, 0x0010);
    TextAreaControl* area = chat->area;
    SetTextAreaRect(area, 10, 10, 24, 36);
    AddTextLine(area, u"ab", 0x7C00, 0x7C00, -1, -1, nullptr);
    AddTextLine(area, u"c", 0x7C00, 0x7C00, -1, -1, nullptr);
    area->CaretToEnd();
    MoveTo(50 + 10 + 5, 40 + 10 + 3); // over the first line
    area->Redraw();
    std::vector<std::string> picture = AreaPicture(area);
    // The line under the pointer is inverted between x 2 and 22, text and background alike.
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_EQ(picture[row], "..IIIIiIIIIiiiiiiiiiii..");
    for (int32_t row = 5; row < 18; ++row)
        EXPECT_EQ(picture[row], "..iiiiiiiiiiiiiiiiiiii..");
    // The edit line "c" with the caret after it (the test font's "_" is a full glyph).
    for (int32_t row = 18; row < 23; ++row)
        EXPECT_EQ(picture[row], "..####.____.............");
    for (int32_t row = 23; row < 36; ++row)
        EXPECT_EQ(picture[row], "........................");
    // Without the pointer over it nothing is inverted; without the focus no caret.
    MoveTo(0, 0);
    area->OnFocusLost();
    EXPECT_EQ(AreaPicture(area)[0], "..####.####.............");
    EXPECT_EQ(AreaPicture(area)[18], "..####..................");
    WritePicture("text-area");

    const char16_t* items[] = {u"one", u"two", u"three"};
    auto* popup = new PopupListControl(chat, items, 3, 0x0010);
    popup->m_x = 100;
    popup->m_y = 20;
    WritePicture("popup-list");
    EXPECT_EQ(Shown(50 + 100 + 2, 40 + 20 + 2), 0x5294);      // the top edge
    EXPECT_EQ(Shown(50 + 100 + 1, 40 + 20 + 30), 0x4210);     // the left edge
    // Items in the menu-option colour from the top, 18 rows apart, right of the scroll bar.
    auto row = [&](int32_t y) {
        std::string line;
        for (int32_t col = 0; col < 40; ++col)
            line += Shown(150 + col, y) == 0x7FE0 ? '#' : '.';
        return line;
    };
    EXPECT_EQ(row(65), std::string(22, '.') + "####.####.####" + std::string(4, '.'));
    EXPECT_EQ(row(83), std::string(22, '.') + "####.####.####" + std::string(4, '.'));
    EXPECT_EQ(row(101), std::string(22, '.') + "####.####.####.###");
    EXPECT_EQ(row(64), std::string(40, '.'));
}

} // namespace
