// Choosing a hue (a colour ramp of the hue table, shown by its middle colour).
//
// HueGump is the top-level picker window: 200 swatches of 8 x 8 pixels in 10 rows of 20, a shade
// slider with two arrows that shifts every swatch by one of five shades, a preview of an item in
// the chosen hue and an OK button. The server opens it with its dye request (0x95) and gets the
// chosen hue back in 0x95 however the picker closes; an options colour row opens it too and gets
// the hue, or -1 after a right click, when it closes.
//
// HueControl is a palette embedded in another window, a grid of hue cells in one of six layouts:
// the pointer over it previews the cell under it, a click picks it and hides the control, and
// each change is told to a listener gump through Gump::OnChildChanged. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <vector>

class ButtonGump;
class ThumbGump;

// The last picker was closed by a right click (cleared by every picker's destructor).
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
bool HuePickWasCancelled();
// The last left press on a picker began inside the swatch area.
// tests only: tests reach this step alone; the program reaches it inside a larger one or through a sibling.
bool HuePressWasInGrid();

class HueGump : public Gump {
public:
    // Options form: at (x, y) with an initial hue number.
    HueGump(int32_t x, int32_t y, int32_t initialHue);
    // Server form: centred, hue 3, with the item preview; answers 0x95 when it closes.
    HueGump(uint32_t serial, uint16_t echoValue, uint16_t previewGraphic);
    ~HueGump() override;

    static constexpr GumpKind kKind = GumpKind::Hue;
    GumpKind Kind() const override { return kKind; }
    bool ScreenClampSize(int32_t& width, int32_t& height) const override
    {
        width = 290, height = 170;
        return true;
    }

    void Draw(const ScreenRect& clip) override { DrawWithinImage(clip); }
    bool HitTest(int32_t x, int32_t y) override { return HitTestBounds(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnScroll(int32_t position, int32_t range, Gump* source) override;
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return true; }

    // Repaints the swatches, the selection mark and the preview into the image.
    void PaintSwatches();
    void ShadeDown();
    void ShadeUp();
    bool InSwatchArea(int32_t x, int32_t y) const;
    uint16_t Pixel(int32_t x, int32_t y) const;

    ThumbGump* m_thumb = nullptr;
    ButtonGump* m_shadeDownButton = nullptr;
    ButtonGump* m_shadeUpButton = nullptr;
    int32_t m_pressed = 0;
    int32_t m_itemPreview = 0;
    int32_t m_serverRequest = 0;
    uint8_t m_optionRowPick = 0;
    uint32_t m_serial = 0;
    uint16_t m_echoValue = 0;
    uint16_t m_previewGraphic = 0;
    int32_t m_swatchLeft = 34, m_swatchTop = 34, m_swatchRight = 193, m_swatchBottom = 113;
    uint16_t m_hue = 3;
    uint16_t m_shade = 0;

private:
    void Build();
    void PickAt(int32_t x, int32_t y);
};

// The repaint of a picker (the name the options row calls).
void PaintHueSwatches(HueGump* picker);

class HueControl : public Gump {
public:
    // kind 0-5 (any other value gives 0); listener may be null; with randomStart a random cell is
    // selected, else cell (0, 0).
    HueControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, Gump* listener, int32_t backgroundArt,
               bool randomStart);

    static constexpr GumpKind kKind = GumpKind::HuePalette;
    GumpKind Kind() const override { return kKind; }

    // The grid is painted when the control is next drawn or its picture read, once however many
    // selections came before: the appearance screen makes five palettes, hidden until one is
    // opened, and the pointer moving over a palette changes the selection at every step.
    void Draw(const ScreenRect& clip) override
    {
        if (m_visible != 0)
            ComposeIfPending();
        DrawWithinImage(clip);
    }
    uint16_t* GetPixels() override
    {
        ComposeIfPending();
        return Gump::GetPixels();
    }
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnMouseOver(int32_t x, int32_t y) override;
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return true; }

    // Paints the grid and the selection mark into the picture now.
    void PaintGrid();
    int32_t CellValue(int32_t row, int32_t column) const { return m_cellHues[static_cast<size_t>(row) * 100 + column]; }
    // The row start of kinds 3-5 (the first cell of each row).
    static std::vector<int32_t> RowStarts(int32_t rows);

    int32_t m_paletteLeft = 0, m_paletteTop = 0;
    int32_t m_paletteWidth = 0, m_paletteHeight = 0;
    int32_t m_selectedRow = 0, m_selectedColumn = 0;
    uint16_t m_selectedHue = 0;
    int32_t m_rows = 0, m_columns = 0;
    int32_t m_cellWidth = 1, m_cellHeight = 1;
    int32_t m_firstHue = 0, m_lastHue = 0;
    int32_t m_paletteKind = 0;
    Gump* m_listener = nullptr;
    int32_t m_backgroundArt = 0;
    std::vector<int32_t> m_cellHues; // rows x 100

protected:
    void Compose() override { PaintGrid(); }

private:
    void SelectAt(int32_t x, int32_t y);
};
