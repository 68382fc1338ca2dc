// The hue picker and the embedded palette: hue numbers from swatches and shades, the slider and
// the arrows, dragging the window versus picking, the swatches, mark and preview as golden
// pixels in 5-5-5 and 5-6-5, the dye request (0x95) and its reply however the picker closes; the
// palette's layouts, its row starts and what a click tells its listener.
#include "fixtures/GraphicsWriters.h"
#include "fixtures/SentPackets.h"
#include "fixtures/WorldWriters.h"
#include "core/DataFiles.h"
#include "graphics/ColorTables.h"
#include "graphics/Hues.h"
#include "gumps/character/CharacterGumps.h"
#include "gumps/character/HueGump.h"
#include "net/GameConnection.h"
#include "ui/Controls.h"
#include "ui/UiFixture.h"
#include "world/SceneGrid.h"
#include "world/WorldLists.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kPreviewItem = 0x1517;
constexpr uint16_t kGrey = 0x4210;

uint16_t GreyPixel(int32_t, int32_t) { return kGrey; }

class HuePickerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::vector<fixtures::HueFixture> hues;
        for (int32_t i = 0; i < 1100; i += 7)
            hues.push_back(fixtures::GradientHue(i, static_cast<uint16_t>(0x0400 + i), "h"));
        hues.push_back(fixtures::GradientHue(2, 0x7C00, "red"));
        const std::string bytes = fixtures::MakeHuesMul(hues);
        LoadHuesFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        SetSentPacketSink(&m_recorder);
    }
    void TearDown() override
    {
        SetSentPacketSink(nullptr);
        DeleteAllGumps();
        SetBoolOption(u"Use565$", false);
        RefreshDrawingOptions();
        UiTest::TearDown();
    }
    std::map<int32_t, fixtures::GumpArtSpec> ExtraGumpArt() override
    {
        return {{2310, fixtures::MakeSolidGump(270, 170, 0x1111)}, {2311, fixtures::MakeSolidGump(40, 20, 0x2222)},
                {2312, fixtures::MakeSolidGump(40, 20, 0x2223)},   {2313, fixtures::MakeSolidGump(40, 20, 0x2224)},
                {2117, fixtures::MakeSolidGump(10, 14, 0x3333)},   {2118, fixtures::MakeSolidGump(10, 14, 0x3334)},
                {3000, fixtures::MakeSolidGump(4, 4, 0x0C63)}};
    }
    std::map<int32_t, std::vector<uint8_t>> CursorArt() override
    {
        std::map<int32_t, std::vector<uint8_t>> art = fixtures::MakeDemoCursorArt();
        art[0x4000 + kPreviewItem] = fixtures::MakeArtRecordFrom(10, 10, GreyPixel);
        return art;
    }
    HueGump* ServerPicker(uint32_t serial)
    {
        HandleHuePicker(Bytes{0x95, static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                              static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial), 0x12, 0x34,
                              static_cast<uint8_t>(kPreviewItem >> 8), static_cast<uint8_t>(kPreviewItem)});
        return GumpCast<HueGump>(GetTopGumpHead());
    }
    std::vector<Bytes> m_sent;
    fixtures::SentPacketRecorder m_recorder{m_sent};
};

TEST_F(HuePickerTest, SwatchesAndShadesGiveTheHueNumbers)
{
    auto* picker = new HueGump(100, 100, 2);
    AttachGump(picker, nullptr);
    EXPECT_EQ(picker->m_shade, 0);
    picker->OnLeftButtonDown(34, 34);
    picker->OnLeftButtonUp(34, 34);
    EXPECT_EQ(picker->m_hue, 2);
    EXPECT_TRUE(HuePressWasInGrid());
    // The slider's far right: shade 4, the same swatch, the hue raised by the difference.
    picker->OnScroll(picker->m_thumb->Range(), picker->m_thumb->Range(), picker->m_thumb);
    EXPECT_EQ(picker->m_shade, 4);
    EXPECT_EQ(picker->m_hue, 6);
    picker->OnLeftButtonDown(190, 110); // the last swatch
    EXPECT_EQ(picker->m_hue, 1001);
    picker->ShadeUp(); // already at 4
    EXPECT_EQ(picker->m_hue, 1001);
    picker->ShadeDown();
    EXPECT_EQ(picker->m_shade, 3);
    EXPECT_EQ(picker->m_hue, 1000);
    EXPECT_EQ(picker->m_thumb->m_x, 38 + (186 - 10 - 38 + 1) * 3 / 4);
    // A scroll from anything but the thumb, or over an empty range, keeps the shade.
    picker->OnScroll(5, 0, picker->m_thumb);
    picker->OnScroll(0, 10, nullptr);
    EXPECT_EQ(picker->m_shade, 3);
}

TEST_F(HuePickerTest, APressOutsideTheSwatchesDragsTheWindowAndOneInsideKeepsPicking)
{
    auto* picker = new HueGump(100, 100, 2);
    AttachGump(picker, nullptr);
    picker->OnLeftButtonDown(5, 5);
    picker->OnMouseDrag(25, 15);
    picker->OnLeftButtonUp(25, 15);
    EXPECT_EQ(picker->m_x, 120);
    EXPECT_EQ(picker->m_y, 110);
    EXPECT_EQ(picker->m_hue, 2);
    EXPECT_FALSE(HuePressWasInGrid());
    picker->OnLeftButtonDown(42, 34);
    EXPECT_EQ(picker->m_hue, 7);
    picker->OnMouseDrag(50, 42);
    picker->OnLeftButtonUp(50, 42);
    EXPECT_EQ(picker->m_hue, 112);
    EXPECT_EQ(picker->m_x, 120);
}

TEST_F(HuePickerTest, SwatchesMarkAndPreviewInBothPixelFormats)
{
    for (bool use565 : {false, true}) {
        SCOPED_TRACE(use565);
        SetBoolOption(u"Use565$", use565);
        RefreshDrawingOptions();
        auto convert = [use565](uint16_t c) { return use565 ? Convert555To565(c) : c; };
        HueGump* picker = ServerPicker(0x40000001 + use565);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->m_x, (640 - 270) / 2);
        EXPECT_EQ(picker->m_hue, 3);
        EXPECT_EQ(picker->m_shade, 1);
        // Swatch (0, 0) with shade 1 shows entry 2, swatch (1, 2) entry 112.
        EXPECT_EQ(picker->Pixel(34, 34), convert(GetHueColors(2)[16]));
        EXPECT_EQ(picker->Pixel(34 + 16, 34 + 8), convert(GetHueColors(112)[16]));
        // The mark of hue 3 is a plus around (38, 38).
        for (auto [x, y] : {std::pair{37, 38}, {38, 38}, {39, 38}, {38, 37}, {38, 39}})
            EXPECT_EQ(picker->Pixel(x, y), convert(0x7FFF)) << x << "," << y;
        EXPECT_EQ(picker->Pixel(37, 37), convert(GetHueColors(2)[16]));
        // The preview: the grey item in hue 3 (entry 2), centred right of the swatches; in 5-5-5
        // drawn 10 pixels left of that, in 5-6-5 at the place itself.
        const int32_t px = 193 + (270 - 193 - 10) / 2, py = 85 - 5;
        const int32_t drawnAt = use565 ? px : px - 10;
        EXPECT_EQ(picker->Pixel(drawnAt, py), convert(GetHueColors(2)[16]));
        EXPECT_EQ(picker->Pixel(drawnAt + 9, py + 9), convert(GetHueColors(2)[16]));
        EXPECT_EQ(picker->Pixel(drawnAt - 1, py), convert(0x1111));
        delete picker;
    }
}

TEST_F(HuePickerTest, TheServerIsAnsweredHoweverThePickerCloses)
{
    HueGump* picker = ServerPicker(0x40000220);
    ASSERT_NE(picker, nullptr);
    // A second request for the same serial makes no second picker.
    EXPECT_EQ(ServerPicker(0x40000220), picker);
    EXPECT_EQ(picker->m_next, nullptr);
    picker->OnLeftButtonDown(34 + 8 * 3, 34 + 8 * 2); // swatch (2, 3): 200 + 15 + shade 1 + 2
    EXPECT_EQ(picker->m_hue, 218);
    // A right click does not close a server's picker; its OK button does, and the reply follows.
    picker->OnRightButtonUp(5, 5);
    EXPECT_EQ(GumpCast<HueGump>(GetTopGumpHead()), picker);
    EXPECT_TRUE(m_sent.empty());
    ButtonGump* ok = nullptr;
    for (Gump* c = picker->m_firstChild; c != nullptr; c = c->m_next)
        if (c->m_artId == 2311)
            ok = GumpCast<ButtonGump>(c);
    ASSERT_NE(ok, nullptr);
    ok->OnLeftButtonDown(1, 1);
    ok->OnLeftButtonUp(1, 1);
    EXPECT_EQ(GetTopGumpHead(), nullptr);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], (Bytes{0x95, 0x40, 0x00, 0x02, 0x20, 0x12, 0x34, 0x00, 218}));
    // Deleted by anything else, it answers as well.
    m_sent.clear();
    ServerPicker(7);
    DeleteAllGumps();
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], (Bytes{0x95, 0, 0, 0, 7, 0x12, 0x34, 0x00, 3}));
    // An options picker closed by a right click is cancelled and sends nothing.
    m_sent.clear();
    auto* options = new HueGump(100, 100, 3);
    AttachGump(options, nullptr);
    options->OnRightButtonUp(5, 5);
    EXPECT_EQ(GetTopGumpHead(), nullptr);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_FALSE(HuePickWasCancelled()); // cleared by the destructor once reported
}

class ListenerGump : public Gump {
public:
    void OnChildChanged(Gump* child) override { changes.push_back(GumpCast<HueControl>(child)->m_selectedHue); }
    std::vector<int32_t> changes;
};

TEST_F(HuePickerTest, ThePaletteLayoutsAndWhatAClickTellsTheListener)
{
    EXPECT_EQ(HueControl::RowStarts(9), (std::vector<int32_t>{201, 401, 801, 102, 202, 402, 802, 103, 203}));
    const std::vector<int32_t> starts = HueControl::RowStarts(50);
    EXPECT_TRUE(std::all_of(starts.begin(), starts.end(), [](int32_t s) { return s <= 1001; }));

    auto* listener = new ListenerGump;
    AttachGump(listener, nullptr);
    struct Case {
        int32_t kind, rows, columns, cell00, cell10, cell01, last;
    };
    for (Case c : {Case{0, 8, 8, 1001, 1002, 1009, 1057}, Case{2, 8, 6, 1101, 1102, 1109, 1148},
                   Case{4, 50, 20, 201, 401, 206, 0}, Case{9, 8, 8, 1001, 1002, 1009, 1057}}) {
        SCOPED_TRACE(c.kind);
        auto* control = new HueControl(0, 0, 160, 100, c.kind, listener, 3000, false);
        AttachGump(control, listener);
        EXPECT_EQ(control->m_rows, c.rows);
        EXPECT_EQ(control->m_columns, c.columns);
        EXPECT_EQ(control->CellValue(0, 0), c.cell00);
        EXPECT_EQ(control->CellValue(1, 0), c.cell10);
        EXPECT_EQ(control->CellValue(0, 1), c.cell01);
        if (c.last != 0) { // cells past the last hue hold the last hue
            EXPECT_EQ(control->CellValue(c.rows - 1, c.columns - 1), c.last);
        }
        EXPECT_EQ(control->m_selectedHue, c.cell00);
    }
    // Kind 0, 160 x 100: cells of 20 x 12, centred 2 pixels down.
    auto* control = new HueControl(0, 0, 160, 100, 0, listener, 3000, false);
    AttachGump(control, listener);
    EXPECT_EQ(control->m_paletteTop, 2);
    // Painted when its picture is first read, not while it is made.
    EXPECT_TRUE(control->ComposePending());
    const uint16_t* pixels = control->GetPixels();
    EXPECT_FALSE(control->ComposePending());
    EXPECT_EQ(pixels[0], 0x0C63);                                        // the background art
    EXPECT_EQ(pixels[2 * control->m_stride + 25], GetHueColors(1009)[16]); // cell (0, 1)
    EXPECT_EQ(pixels[(2 + 6) * control->m_stride + 9], 0x7FFF);          // the selected cell's dot
    // Every pixel of the palette shows its cell's colour, the dot aside.
    auto expectCells = [](HueControl* c) {
        const uint16_t* px = c->GetPixels();
        const int32_t dotX = c->m_paletteLeft + c->m_selectedColumn * c->m_cellWidth + c->m_cellWidth / 2 - 1;
        const int32_t dotY = c->m_paletteTop + c->m_selectedRow * c->m_cellHeight + c->m_cellHeight / 2;
        int32_t checked = 0;
        for (int32_t y = 0; y < c->m_height; ++y)
            for (int32_t x = 0; x < c->m_width; ++x) {
                const int32_t column = (x - c->m_paletteLeft) / c->m_cellWidth;
                const int32_t row = (y - c->m_paletteTop) / c->m_cellHeight;
                if (x < c->m_paletteLeft || y < c->m_paletteTop || column >= c->m_columns || row >= c->m_rows ||
                    (x == dotX && y == dotY))
                    continue;
                ASSERT_EQ(px[static_cast<size_t>(y) * c->m_stride + x], GetHueColors(c->CellValue(row, column))[16])
                    << x << ", " << y;
                ++checked;
            }
        EXPECT_GT(checked, 0);
    };
    expectCells(control);
    listener->changes.clear();
    control->OnMouseOver(45, 20); // cell (1, 2): 1001 + 1 + 16
    EXPECT_EQ(listener->changes, (std::vector<int32_t>{1018}));
    EXPECT_EQ(control->m_visible, 1);
    // The mark follows the selection when the picture is next read.
    expectCells(control);
    EXPECT_EQ(control->GetPixels()[(2 + 12 + 6) * control->m_stride + 2 * 20 + 9], 0x7FFF);
    control->OnLeftButtonDown(500, -30); // clamped to cell (0, 7)
    EXPECT_EQ(listener->changes.back(), 1057);
    EXPECT_EQ(control->m_visible, 0);
    EXPECT_FALSE(control->HitTest(10, 10));

    // A control narrower than its columns still names a cell under every point.
    auto* tiny = new HueControl(0, 0, 3, 3, 3, nullptr, 3000, true);
    AttachGump(tiny, listener);
    EXPECT_EQ(tiny->m_cellWidth, 1);
    expectCells(tiny);
    tiny->OnMouseOver(2, 2); // the 20 x 50 cells are centred: (2 + 8, 2 + 23)
    EXPECT_EQ(tiny->m_selectedRow, 25);
    EXPECT_EQ(tiny->m_selectedColumn, 10);
}

} // namespace
