// The rows of the options window, one kind per directive of the "options" table: each edits a
// working copy of its option, draws itself into the window's page and writes the option on Apply.
// Main thread only.
#pragma once

#include "graphics/ScreenRect.h"
#include "graphics/SurfacePrimitives.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class OptionsGump;

// The picture a row draws into: the window's own, or a picture of its own (a row drawn alone).
struct OptionImage {
    uint16_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t pitch = 0; // pixels from one row to the next

    OptionImage(uint16_t* p, int32_t w, int32_t h, int32_t rowPitch) : pixels(p), width(w), height(h), pitch(rowPitch) {}
    // Implicit: a picture of its own is drawn into as it stands.
    OptionImage(PixelBlock& block)
        : pixels(block.pixels.empty() ? nullptr : block.pixels.data()), width(block.width), height(block.height),
          pitch(block.width)
    {
    }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint16_t& At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
    // Notes that the rectangle may have been drawn over, kept inside the picture.
    // Wide numbers: a row may place art anywhere in 32 bits.
    void MarkDrawn(int64_t left, int64_t top, int64_t right, int64_t bottom) const
    {
        if (drawn == nullptr)
            return;
        const ScreenRect r{static_cast<int32_t>(std::max<int64_t>(left, 0)),
                           static_cast<int32_t>(std::max<int64_t>(top, 0)),
                           static_cast<int32_t>(std::min<int64_t>(right, width)),
                           static_cast<int32_t>(std::min<int64_t>(bottom, height))};
        if (r.left < r.right && r.top < r.bottom)
            drawn->push_back(r);
    }

    // When set, every drawing into the picture adds the rectangle it may have touched: the
    // window puts back only those from its frame before the next picture.
    std::vector<ScreenRect>* drawn = nullptr;
};

class OptionRow {
public:
    virtual ~OptionRow() = default;
    virtual int32_t Height() = 0;
    virtual void Draw(OptionImage image, int32_t y) = 0;
    // A click (or a drag of a captured row) at (x, y) of the gump, the row's top at rowY; true
    // when the row wants the following drag moves.
    virtual bool Click(int32_t x, int32_t y, int32_t rowY) = 0;
    virtual void Apply() = 0;
    virtual void Reset() = 0;

    int32_t tab = 0;
    std::u16string label;
    std::u16string option;
    OptionsGump* gump = nullptr;

protected:
    // The label's height wrapped at the width, in the rows' text settings.
    int32_t LabelHeight(int32_t width) const;
    void DrawLabel(OptionImage image, int32_t x, int32_t y, int32_t width) const;
    void Changed();
};

class CheckboxOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(OptionImage image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    bool value = false;
};

class ColorOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(OptionImage image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    int32_t value = 0;
    bool hue = false;
};

class RadioOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(OptionImage image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    std::u16string value;
    std::vector<std::u16string> choices;
};

class FontOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(OptionImage image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    int32_t value = 0;
};

class SliderOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(OptionImage image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    int32_t value = 0, minimum = 0, maximum = 0;
    // The summed widths of the bar's five pieces.
    static int32_t BarLength();
};

class DummyOptionRow final : public OptionRow {
public:
    int32_t Height() override { return 0; }
    void Draw(OptionImage, int32_t) override {}
    bool Click(int32_t, int32_t, int32_t) override { return false; }
    void Apply() override {}
    void Reset() override {}
};
