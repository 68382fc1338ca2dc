// The options window over a small "options" table written by the test: the layout language, the
// rows' clicks, apply and reset, and the window's tabs, scrolling, drag and restart notice; and
// the demo's Alt+O.
#include "OverheadFixture.h"

#include "fixtures/DemoShardTest.h"
#include "platform/headless/FramePng.h"
#include "platform/headless/HeadlessBackend.h"

#include "core/Options.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "fixtures/OverlayArt.h"
#include "fixtures/TextWriters.h"
#include "graphics/GumpArt.h"
#include "graphics/Spans.h"
#include "graphics/SurfacePrimitives.h"
#include "gumps/interaction/OptionsGump.h"
#include "ui/MacroEditor.h"
#include "ui/TextEntry.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace gumptest {
namespace {

class OptionsGumpTest : public OverheadTextTest {
protected:
    void TearDown() override
    {
        DeleteAllGumps();
        FreeStringTables();
        SetOption(BoolOpt::Sound, true);
        SetOption(IntOpt::SoundVol, 255);
        OverheadTextTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override { return fixtures::DemoOverlayGumpArt(); }
    void WriteTable(std::vector<std::u16string> entries)
    {
        FreeStringTables();
        fixtures::StringTableContent table;
        table.tableName = "options";
        table.strings = std::move(entries);
        m_folder.WriteFile("options.enu", fixtures::StringTableBytes(table));
    }
    static std::string Kinds(const OptionsGump& gump)
    {
        std::string out;
        for (const auto& row : gump.rows) {
            out += std::to_string(row->tab);
            out += dynamic_cast<CheckboxOptionRow*>(row.get())  ? "c"
                   : dynamic_cast<ColorOptionRow*>(row.get())   ? "h"
                   : dynamic_cast<RadioOptionRow*>(row.get())   ? "r"
                   : dynamic_cast<FontOptionRow*>(row.get())    ? "f"
                   : dynamic_cast<SliderOptionRow*>(row.get())  ? "s"
                                                                 : "d";
        }
        return out;
    }
};

TEST_F(OptionsGumpTest, TheLayoutReadsTabsAndRowsUntilItsEndOrAnUnknownDirective)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> table;
        std::string kinds;
    } cases[] = {
        {"every kind; unknown options skipped",
         {u"restart", u"##", u"#TAB0", u"One", u"first", u"Sound", u"#CHECKBOX%Sound", u"Nope",
          u"#CHECKBOX%NoSuchOption", u"Chat", u"#COLOR%ChatColorText", u"Party", u"#HUE%PartyMessageColor", u"##",
          u"#TAB7", u"Seven", u"seventh", u"Size", u"#RADIO%GamePlayWindowSize[640x480|800x600]", u"Font",
          u"#UNIFONT%BarkFontNumber", u"Volume", u"#SLIDER%SoundVol[0-255]", u"", u"#DUMMY%", u"#END", u"Music",
          u"#CHECKBOX%Music"},
         "0c0h0h7r7f7s7d"},
        {"a row before the first tab ends the reading", {u"restart", u"Sound", u"#CHECKBOX%Sound"}, ""},
        {"an unknown directive ends it, later tabs too",
         {u"restart", u"##", u"#TAB0", u"One", u"first", u"Sound", u"#CHECKBOX%Sound", u"Odd", u"#KNOB%Sound", u"##",
          u"#TAB1", u"Two", u"second", u"Music", u"#CHECKBOX%Music"},
         "0c"},
        {"a tab number past 9 ends it", {u"restart", u"##", u"#TABZ", u"Z", u"z", u"Sound", u"#CHECKBOX%Sound"}, ""},
    };
    for (const Case& c : cases) {
        WriteTable(c.table);
        OptionsGump* gump = CreateOptionsGump();
        EXPECT_EQ(Kinds(*gump), c.kinds) << c.what;
        EXPECT_EQ(gump->restartNotice, u"restart") << c.what;
        delete gump;
    }
    // Without a table the window opens without rows.
    FreeStringTables();
    std::filesystem::remove(m_folder.Path() / "options.enu");
    OptionsGump* bare = CreateOptionsGump();
    EXPECT_TRUE(bare->rows.empty());
}

TEST_F(OptionsGumpTest, RowsClickApplyAndReset)
{
    WriteTable({u"restart", u"##", u"#TAB0", u"One", u"first", u"Sound", u"#CHECKBOX%Sound", u"Volume",
                u"#SLIDER%SoundVol[0-100]", u"Flat", u"#SLIDER%MusicVol[5-5]", u"Size",
                u"#RADIO%GamePlayWindowSize[1024x768|800x600]"});
    OptionsGump* gump = CreateOptionsGump();
    ASSERT_EQ(gump->rows.size(), 4u);
    auto* box = static_cast<CheckboxOptionRow*>(gump->rows[0].get());
    auto* slider = static_cast<SliderOptionRow*>(gump->rows[1].get());
    auto* flat = static_cast<SliderOptionRow*>(gump->rows[2].get());
    auto* radio = static_cast<RadioOptionRow*>(gump->rows[3].get());

    EXPECT_TRUE(box->value);
    EXPECT_FALSE(box->Click(60, 110, 104)) << "beside the box";
    EXPECT_TRUE(box->value);
    box->Click(75, 110, 104);
    EXPECT_FALSE(box->value);

    EXPECT_TRUE(slider->Click(70 + SliderOptionRow::BarLength() / 2, 0, 0));
    EXPECT_EQ(slider->value, 50);
    slider->Click(10, 0, 0);
    EXPECT_EQ(slider->value, 0);
    slider->Click(900, 0, 0);
    EXPECT_EQ(slider->value, 100);
    // Equal bounds: the row still draws (its knob at the bar's start) and clicks keep the value.
    PixelBlock image(640, 480);
    flat->Draw(image, 104);
    flat->Click(100, 0, 0);
    EXPECT_EQ(flat->value, 5);

    // The option's text is none of the choices: the first is chosen, and applying writes it.
    EXPECT_EQ(radio->value, u"1024x768");
    gump->ApplyAll();
    EXPECT_EQ(GetStringOption(u"GamePlayWindowSize"), "1024x768");
    EXPECT_FALSE(GetOption(BoolOpt::Sound));
    EXPECT_EQ(GetOption(IntOpt::SoundVol), 100);

    // Defaults and then close leaves the options as they were.
    gump->ResetTab();
    EXPECT_TRUE(box->value);
    EXPECT_EQ(slider->value, 255);
    EXPECT_EQ(radio->value, u"640x480");
    gump->OnButton(20);
    EXPECT_FALSE(GetOption(BoolOpt::Sound));
    EXPECT_EQ(GetOption(IntOpt::SoundVol), 100);
    EXPECT_EQ(GetStringOption(u"GamePlayWindowSize"), "1024x768");
    SetStringOption(u"GamePlayWindowSize", u"640x480");
}

TEST_F(OptionsGumpTest, NumbersInTheTableAreHeldAtTheirLimits)
{
    // Regression: a label number past 32 bits overflowed while it was read.
    WriteTable({u"restart", u"##", u"#TAB0", u"One", u"first", u"#12345678901", u"#CHECKBOX%Sound", u"Wide",
                u"#SLIDER%SoundVol[-2147483648-2147483647]", u"Long", u"#SLIDER%MusicVol[0-99999999999]", u"Upside",
                u"#SLIDER%SoundVol[4294967295-0]"});
    OptionsGump* gump = CreateOptionsGump();
    ASSERT_EQ(Kinds(*gump), "0c0s0s0s");
    auto* wide = static_cast<SliderOptionRow*>(gump->rows[1].get());
    EXPECT_EQ(wide->minimum, -INT32_MAX) << "the digits saturate, then the sign applies";
    EXPECT_EQ(wide->maximum, INT32_MAX);
    EXPECT_EQ(static_cast<SliderOptionRow*>(gump->rows[2].get())->maximum, INT32_MAX);
    PixelBlock image(640, 480);
    for (size_t i = 1; i < gump->rows.size(); ++i) {
        auto* slider = static_cast<SliderOptionRow*>(gump->rows[i].get());
        for (int32_t x : {0, 71, 70 + SliderOptionRow::BarLength() / 2, 70 + SliderOptionRow::BarLength() - 1, 900}) {
            slider->Click(x, 0, 0);
            slider->Draw(image, 104);
        }
    }
    wide->Click(70 + SliderOptionRow::BarLength() / 2, 0, 0);
    EXPECT_NEAR(wide->value, 0, INT32_MAX / SliderOptionRow::BarLength() + 1) << "the middle of the whole range";
    delete gump;
}

TEST_F(OptionsGumpTest, TabsScrollingDragAndTheRestartNotice)
{
    std::vector<std::u16string> table = {u"Restart to see it.", u"##", u"#TAB0", u"One", u"first"};
    for (int i = 0; i < 30; ++i) {
        table.push_back(u"Sound " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
        table.push_back(u"#CHECKBOX%Sound");
    }
    for (auto text : {u"##", u"#TAB1", u"Two", u"second", u"Thread", u"#CHECKBOX%MouseThread$"})
        table.push_back(text);
    WriteTable(table);
    OptionsGump* gump = CreateOptionsGump();
    EXPECT_EQ(gump->currentTab, 0);
    // The scroll stops with the last row first.
    for (int i = 0; i < 40; ++i)
        gump->ScrollStep(true);
    EXPECT_EQ(gump->firstShown, 29);

    // A tab's transparent corner selects nothing; its drawn middle does.
    const int32_t tabX = gump->m_x + 10, tabY = gump->m_y + 45 + 66;
    Mouse(platform::MessageType::LeftButtonDown, tabX + 1, tabY + 1);
    Mouse(platform::MessageType::LeftButtonUp, tabX + 1, tabY + 1);
    EXPECT_EQ(gump->currentTab, 0);
    Mouse(platform::MessageType::LeftButtonDown, tabX + 20, tabY + 20);
    Mouse(platform::MessageType::LeftButtonUp, tabX + 20, tabY + 20);
    EXPECT_EQ(gump->currentTab, 1);

    // Dragging the page outside the rows moves the window.
    const int32_t x0 = gump->m_x;
    Mouse(platform::MessageType::LeftButtonDown, gump->m_x + 300, gump->m_y + 30);
    MoveTo(gump->m_x + 320, gump->m_y + 30);
    UpdateMouseHover();
    Mouse(platform::MessageType::LeftButtonUp, gump->m_x + 320, gump->m_y + 30);
    EXPECT_EQ(gump->m_x, x0 + 20);

    // An advanced option changed and applied asks for a restart, once.
    ASSERT_EQ(gump->RowsOf(1).size(), 1u);
    const bool before = GetOption(AdvancedOpt::MouseThread);
    static_cast<CheckboxOptionRow*>(gump->RowsOf(1)[0])->value = !before;
    gump->ApplyAll();
    EXPECT_NE(ModalGump, nullptr);
    delete ModalGump;
    gump->ApplyAll();
    EXPECT_EQ(ModalGump, nullptr);
    SetBoolOption(u"MouseThread$", before);
}

// The window's picture as its rows show it, without the stride's spare pixels.
std::vector<uint16_t> WindowPicture(const OptionsGump* gump)
{
    const uint16_t* pixels = GumpBlockPixels(gump->ImageBlock(0));
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < gump->m_height; ++y)
        out.insert(out.end(), pixels + static_cast<size_t>(y) * gump->m_stride,
                   pixels + static_cast<size_t>(y) * gump->m_stride + gump->m_width);
    return out;
}

// The window's picture laid afresh: the whole frame first, then everything over it.
std::vector<uint16_t> PictureLaidAfresh(OptionsGump* gump)
{
    gump->composedPixels = nullptr;
    gump->ComposeLater();
    gump->ComposeIfPending();
    return WindowPicture(gump);
}

TEST_F(OptionsGumpTest, APictureLaidOverTheLastOneIsTheWholePictureLaidAfresh)
{
    // Pages of different lengths, wrapped descriptions (one a word too long for the page, over
    // the right-hand tabs) and every kind of row, so each picture leaves rows, swatches, knobs
    // and text where the next has none.
    WriteTable({u"restart", u"##", u"#TAB0", u"One",
                u"A first page whose description runs on past the width of the page and onto a second line",
                u"Sound", u"#CHECKBOX%Sound", u"Chat", u"#COLOR%ChatColorText", u"Party", u"#HUE%PartyMessageColor",
                u"Volume", u"#SLIDER%SoundVol[0-255]", u"Size", u"#RADIO%GamePlayWindowSize[640x480|800x600]", u"##",
                u"#TAB1", u"Two", u"Second" + std::u16string(120, u'w'),
                u"Font", u"#UNIFONT%BarkFontNumber", u"##", u"#TAB2", u"Three", u"", u"##", u"#TAB5", u"Six", u"sixth",
                u"Music", u"#CHECKBOX%Music", u"Sound", u"#CHECKBOX%Sound"});
    OptionsGump* gump = CreateOptionsGump();
    const std::function<void()> steps[] = {
        [&] { gump->SelectTab(1); },
        [&] { gump->SelectTab(0); },
        [&] { gump->ScrollStep(true); },
        [&] { static_cast<SliderOptionRow*>(gump->RowsOf(0)[3])->value = 200; gump->ComposeLater(); },
        [&] { gump->ScrollStep(false); },
        [&] { static_cast<CheckboxOptionRow*>(gump->RowsOf(0)[0])->value ^= true; gump->ComposeLater(); },
        [&] { gump->SelectTab(2); },
        [&] { gump->SelectTab(5); },
        [&] { gump->SelectTab(9); },
        [&] { gump->SelectTab(0); },
    };
    gump->ComposeIfPending();
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i]();
        gump->ComposeIfPending();
        const std::vector<uint16_t> laid = WindowPicture(gump);
        EXPECT_TRUE(laid == PictureLaidAfresh(gump)) << "step " << i;
    }
}

TEST_F(OptionsGumpTest, AWindowHandedTheLastWindowsPictureShowsItsOwnWholePicture)
{
    // The second window is handed the first one's block, which still holds the first one's
    // page, tabs and text: only what differs is put back, and the result is the picture laid
    // afresh. When another picture took the block and cleared it in between, the window lays its
    // picture whole.
    WriteTable({u"restart", u"##", u"#TAB0", u"One", u"first", u"Sound", u"#CHECKBOX%Sound", u"##", u"#TAB5",
                u"Six", u"A sixth page with a longer description than the first", u"Volume",
                u"#SLIDER%SoundVol[0-255]", u"Size", u"#RADIO%GamePlayWindowSize[640x480|800x600]"});
    for (const bool between : {false, true}) {
        OptionsGump* first = CreateOptionsGump();
        first->SelectTab(5);
        first->ComposeIfPending();
        const uint16_t* block = first->ImageBlock(0);
        const int32_t width = first->m_width, height = first->m_height, stride = first->m_stride;
        delete first;
        if (between) {
            uint16_t* other = AllocGumpBlock(width, height, stride, BlockPixels::Cleared);
            ASSERT_EQ(other, block);
            FreeGumpBlock(other);
        }
        OptionsGump* second = CreateOptionsGump();
        ASSERT_EQ(second->ImageBlock(0), block) << "the block kept for the next window";
        second->ComposeIfPending();
        const std::vector<uint16_t> laid = WindowPicture(second);
        EXPECT_TRUE(laid == PictureLaidAfresh(second)) << (between ? "another picture between" : "handed straight");
        delete second;
    }
}

// The frame with ornaments along its edges (art 2611..2618), which fall at random per window.
class OptionsFrameTest : public OptionsGumpTest {
protected:
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        auto art = OptionsGumpTest::ExtraGumpArt();
        for (int32_t id = 2611; id <= 2618; ++id)
            art[id] = fixtures::MakeSolidGump(12, 12, static_cast<uint16_t>(0x7C00 | id));
        return art;
    }
};

TEST_F(OptionsFrameTest, AWindowsFrameShowsItsOwnOrnamentsWhateverWindowsCameBefore)
{
    WriteTable({u"restart", u"##", u"#TAB0", u"One", u"first"});
    const auto opened = [](uint32_t seed) {
        RandomSeed(seed);
        OptionsGump* gump = CreateOptionsGump();
        gump->ComposeIfPending();
        std::vector<uint16_t> out = WindowPicture(gump);
        delete gump;
        return out;
    };
    const std::vector<uint16_t> first = opened(7);
    const std::vector<uint16_t> other = opened(12345);
    ASSERT_NE(first, other) << "the ornaments fell in the same places";
    EXPECT_EQ(std::count(other.begin(), other.end(), uint16_t{0x7C00 | 2611}), 144);
    // The same draws give the same frame, none of the last window's ornaments left on it (each
    // window is handed the last one's picture).
    EXPECT_TRUE(opened(7) == first);
    EXPECT_TRUE(opened(12345) == other);
}

} // namespace
} // namespace gumptest

// --- The demo: Alt+O, the demo macro, opens the window over the demo's own table.

namespace {

class OptionsDemoTest : public fixtures::DemoShardTest {
protected:
    void SetUp() override
    {
        DemoShardTest::SetUp();
        SetPacketHandler(PacketId::LoginComplete, [](std::span<const uint8_t> packet) {
            RecordPacket(packet);
            HandleLoginComplete(packet);
        });
    }
};

TEST_F(OptionsDemoTest, AltOOpensTheOptionsWithTheDemoTabs)
{
    EnterDemoWorld();
    m_client.Backend().SetKeyDown(platform::vk::Menu, true);
    m_client.Backend().PostMessage({platform::MessageType::SysKeyDown, 'O', 0, 0, 0});
    ASSERT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::Options) != nullptr; }, 200));
    m_client.Backend().SetKeyDown(platform::vk::Menu, false);
    auto* options = static_cast<OptionsGump*>(FindTopGumpOfKind(GumpKind::Options));
    EXPECT_EQ(options->titles[0], u"Sound and Music");
    EXPECT_EQ(options->RowsOf(0).size(), 4u);
    EXPECT_EQ(options->RowsOf(1).size(), 10u);
    // Every tab shown, selected or not, is a whole tab. Each carries its name (dark ink in its
    // middle) and opens a page with a title and rows: three right-hand tabs were blank and opened
    // empty pages. Tab 5 is left out (its art 225 is the properties window's icon) and so shows
    // no tab.
    EXPECT_EQ(GetGumpSize(OptionTabArt(5, false), nullptr, nullptr), 0);
    for (int32_t tab = 0; tab < kOptionTabs; ++tab)
        for (bool selected : {false, true})
            if (const int32_t art = OptionTabArt(tab, selected);
                art != 0 && GetGumpSize(OptionTabArt(tab, false), nullptr, nullptr) != 0) {
                int32_t w = 0, h = 0;
                GetGumpSize(art, &w, &h);
                EXPECT_EQ(std::make_pair(w, h), std::make_pair(40, 60)) << "tab art " << art;
                std::vector<uint16_t> pixels(40 * 60, 0);
                DrawGump(SpanCopy, art, 0, 0, pixels.data(), 40, 60);
                EXPECT_GT(std::count(pixels.begin() + 20 * 40, pixels.begin() + 50 * 40, uint16_t{0x0421}), 10)
                    << "tab " << tab << " shows no name";
                EXPECT_FALSE(options->titles[tab].empty()) << "tab " << tab;
                EXPECT_FALSE(options->RowsOf(tab).empty()) << "tab " << tab << " opens an empty page";
            }
    // The right-hand tabs end before the scroll bar, which lies within the window (a part outside
    // it stays on the screen when the window closes).
    ASSERT_NE(options->scrollBar, nullptr);
    EXPECT_LE(options->m_width - 57 + 40, options->scrollBar->m_x);
    EXPECT_LE(options->scrollBar->m_x + options->scrollBar->m_width, options->m_width);

    // The macro page shows the demo's own macro; a new one bound to F8 that opens the journal
    // works as soon as OK is pressed.
    options->SelectTab(4);
    // The key field ends left of the Shift, Alt and Ctrl boxes beside it.
    EXPECT_LE(options->keyField->m_x + options->keyField->m_width, 258);
    EXPECT_TRUE(std::any_of(options->macros.begin(), options->macros.end(),
                            [](const MacroRecord& m) { return m.virtualKey == 'O' && m.alt == 1; }));
    options->OnButton(10);
    SetFocusGump(options->keyField);
    m_client.Backend().PostMessage({platform::MessageType::KeyDown, 0x77, 0x42u << 16, 0, 0});
    ASSERT_TRUE(RunUntil([options] { return options->macros.back().virtualKey == 0x77; }, 50));
    options->macroList->AddCommandRow(8, 3, nullptr); // Open Journal
    options->OnChildChanged(options->macroList);
    // Each page as a picture to look at, with VELMORA_OPTIONS_PNG naming a folder.
    if (const char* folder = std::getenv("VELMORA_OPTIONS_PNG")) {
        for (int32_t tab : {0, 1, 3, 4, 6, 9}) {
            options->SelectTab(tab);
            RunUntil([] { return false; }, 2);
            EXPECT_TRUE(platform::WriteFramePng(m_client.Backend().Frames().back(),
                                                std::string(folder) + "/demo-options-tab" + std::to_string(tab) + ".png"));
        }
    }
    options->OnButton(21);
    ASSERT_FALSE(MacroList().empty());
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Options), nullptr);
    EXPECT_EQ(FindTopGumpOfKind(GumpKind::Text), nullptr);
    m_client.Backend().PostMessage({platform::MessageType::KeyDown, 0x77, 0x42u << 16, 0, 0});
    EXPECT_TRUE(RunUntil([] { return FindTopGumpOfKind(GumpKind::Text) != nullptr; }, 100));
}

} // namespace
