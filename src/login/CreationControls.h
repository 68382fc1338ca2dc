// The controls of the profession screen: a horizontal slider (SliderGump with its SliderThumb)
// whose thumb reports positions through the slider's value listener, and the SliderBalancer that
// keeps a set of sliders at a fixed sum. The three-state SimpleButton and the ChangeListener they
// report through are ui's (ui/Controls.h), shared with the skills window. Main thread only.
#pragma once

#include "ui/Controls.h"

#include <cstdint>
#include <vector>

class SliderGump;

// The track length both mappings use, whatever the track art's width.
inline constexpr int32_t kSliderTrackLength = 96;

// Told each new thumb x; sets the slider's value and tells the slider's target its id.
class SliderValueListener : public ChangeListener {
public:
    explicit SliderValueListener(SliderGump* slider) : m_slider(slider) {}
    void Notify(int32_t thumbX) override;

private:
    SliderGump* m_slider;
};

class SliderThumb : public Gump {
public:
    explicit SliderThumb(SliderGump* slider);

    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }
    bool HitTest(int32_t x, int32_t y) override { return m_visible != 0 && Gump::HitTest(x, y); }
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    bool IsClosable() override { return false; }

    SliderGump* slider = nullptr;
    uint8_t dragging = 0;
};

class SliderGump : public Gump {
public:
    SliderGump();

    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    bool IsClosable() override { return false; }

    // The track: art 213, three of 214, art 215, every pixel copied.
    void Redraw();
    // thumb x = (96 - thumb width) x value / maximum (0 for a maximum of 0).
    void PlaceThumb();
    // The value clamped to [minimum, maximum].
    void SetValue(int32_t v);

    SliderValueListener valueListener{this};
    SliderThumb* thumb = nullptr;
    int32_t id = 0;
    ChangeListener* target = nullptr;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t value = 0;
    int32_t thumbWidth = 0;
};

// Keeps its sliders at a total: a changed slider stays as set and the first two others absorb
// the difference within the shared minimum and maximum; a shortfall then goes whole to the first
// other slider with room for it.
class SliderBalancer : public ChangeListener {
public:
    SliderBalancer(int32_t total, int32_t eventCode, ChangeListener* listener)
        : total(total), fillTarget(total), eventCode(eventCode), listener(listener)
    {
    }
    // A slider of the set with that id changed: balance, then tell the listener the event code.
    void Notify(int32_t sliderId) override;
    void Balance(SliderGump* changed);
    void Add(SliderGump* slider) { members.push_back(slider); }

    int32_t total;
    int32_t fillTarget;
    int32_t eventCode;
    ChangeListener* listener;
    std::vector<SliderGump*> members;
};
