// The rows of the options window, one kind per directive of the "options" table: each edits a
// working copy of its option, draws itself into the window's page and writes the option on Apply.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PixelBlock;
class OptionsGump;

class OptionRow {
public:
    virtual ~OptionRow() = default;
    virtual int32_t Height() = 0;
    virtual void Draw(PixelBlock& image, int32_t y) = 0;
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
    void DrawLabel(PixelBlock& image, int32_t x, int32_t y, int32_t width) const;
    void Changed();
};

class CheckboxOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(PixelBlock& image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    bool value = false;
};

class ColorOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(PixelBlock& image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    int32_t value = 0;
    bool hue = false;
};

class RadioOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(PixelBlock& image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    std::u16string value;
    std::vector<std::u16string> choices;
};

class FontOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(PixelBlock& image, int32_t y) override;
    bool Click(int32_t x, int32_t y, int32_t rowY) override;
    void Apply() override;
    void Reset() override;
    int32_t value = 0;
};

class SliderOptionRow final : public OptionRow {
public:
    int32_t Height() override;
    void Draw(PixelBlock& image, int32_t y) override;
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
    void Draw(PixelBlock&, int32_t) override {}
    bool Click(int32_t, int32_t, int32_t) override { return false; }
    void Apply() override {}
    void Reset() override {}
};
