// The small controls every window is built from: the push button ButtonGump (click, toggle or
// repeat), its labelled form TextButtonGump, the draggable ThumbGump of scroll bars and sliders,
// and the two-state ToggleControlGump with its label.
//
// A button reports to its window through a ButtonCallback called with the button's parent (never
// the button); with hasButtonId set it first writes buttonId into the parent's last-button-id
// field. A callback may delete the window and with it the button: the button checks that both
// still live before it touches either again. Right-button presses and releases on a control are
// passed to its window in the control's own coordinates, so a right click acts on the window.
// Constructors leave the control unattached; the creator attaches it to its window.
#pragma once

#include "ui/Gump.h"

#include "core/WString.h"

#include <cstdint>

using ButtonCallback = void (*)(Gump* parent);

class ButtonGump : public Gump {
public:
    // Art button: size from the normal art (the pressed art when normal is 0).
    ButtonGump(int32_t x, int32_t y, int32_t mode, int32_t initialImage, ButtonCallback callback, int32_t normalArt,
               int32_t pressedArt, int32_t visibleWhenMinimised);
    // Rectangle button without art (inclusive corners; the width is made even).
    ButtonGump(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t mode, int32_t initialImage,
               ButtonCallback callback, int32_t visibleWhenMinimised);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    void Update() override;
    static constexpr GumpKind kKind = GumpKind::Button;
    GumpKind Kind() const override { return kKind; }

    enum Mode : int32_t { kClick = 0, kToggle = 1, kRepeat = 2 };

    int32_t mode = kClick;
    int32_t repeatCountdown = 0;
    int32_t buttonId = 0;
    int32_t pressedArt = 0;
    int32_t overArt = 0;
    int32_t flashOffFrames = 10;
    int32_t flashOnFrames = 1;
    int32_t flashArt = 0;
    int32_t hasButtonId = 0;
    int32_t disabled = 0;
    int32_t visibleWhenMinimised = 0;
    int32_t hovering = 0;
    int32_t pixelHitTest = 1;
    ButtonCallback callback = nullptr;
    int32_t pressed = 0;
    int32_t flashOn = 0;
    int32_t flashCounter = 0;

protected:
    // Writes the id and calls the callback; false when the call deleted the button.
    bool Fire();
};

class TextButtonGump : public ButtonGump {
public:
    TextButtonGump(int32_t x, int32_t y, int32_t mode, int32_t initialImage, ButtonCallback callback,
                   int32_t normalArt, int32_t pressedArt, int32_t visibleWhenMinimised);

    void Draw(const ScreenRect& clip) override;
    void Update() override;

    // Assigns and centres the label (measured in Unicode font 1).
    void SetText(const char16_t* text);
    void SetLocalizedText(int32_t number);
    void SetTextColor(int32_t colour) { textColor = colour; }

    int32_t textX = 0;
    int32_t textY = 0;
    int32_t textColor = 1;
    WString label;
    uint8_t drawnState = 0;
};

class ThumbGump : public Gump {
public:
    // The parent is stored: it receives the scroll notifications.
    ThumbGump(int32_t x, int32_t y, int32_t vertical, int32_t trackEnd, Gump* parent, int32_t art);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    static constexpr GumpKind kKind = GumpKind::Thumb;
    GumpKind Kind() const override { return kKind; }

    int32_t Position() const { return vertical != 0 ? m_y - minY : m_x - minX; }
    int32_t Range() const { return vertical != 0 ? maxY - minY : maxX - minX; }

    int32_t vertical = 0;
    int32_t hovering = 0;
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    uint16_t overArt = 0;
    int32_t dragging = 0;
};

// Places the thumb for value / maximum (minimum when maximum is 0), clamped to its track.
void SetThumbPosition(ThumbGump* thumb, int32_t value, int32_t maximum);

class ToggleControlGump : public Gump {
public:
    ToggleControlGump(int32_t x, int32_t y, int32_t offArt, int32_t onArt, int32_t font, int32_t textColor,
                      const char* label, int32_t initiallyOn, int32_t disabledOffArt, int32_t disabledOnArt);

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseLeave() override;
    static constexpr GumpKind kKind = GumpKind::ToggleControl;
    GumpKind Kind() const override { return kKind; }

    int32_t onArt = 0;
    int32_t disabledOffArt = 0;
    int32_t disabledOnArt = 0;
    int32_t overOffArt = 0;
    int32_t overOnArt = 0;
    int32_t pressed = 0;
    int32_t hovering = 0;
    uint8_t isOn = 0;
    int32_t disabled = 0;
    int32_t textColor = 0;
};

// Recomposes the toggle's art area after a change of state or art.
void RedrawToggle(ToggleControlGump* toggle);

// The event sink through which the character-creation controls and the skills window's lock
// buttons report to their window: one code per event, chosen by the window.
class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    virtual void Notify(int32_t code) {}
};

// A three-state image button (normal, hover, pressed art) that reports its event code to its
// listener when the press is released, wherever the pointer then is (it holds the capture from
// the press). The user sets the arts, the listener and the code and gives it one image of its
// size; the button draws its current art straight into the frame.
class SimpleButton : public Gump {
public:
    SimpleButton();

    void Draw(const ScreenRect& clip) override;
    // Inside, but not on the first row or column.
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override { hover = 1; }
    void OnMouseLeave() override { hover = 0; }
    bool IsClosable() override { return false; }

    // The pressed art while pressed, else the hover art while hovered, else the normal art.
    int32_t CurrentArt() const { return pressed != 0 ? pressedArt : hover != 0 ? hoverArt : normalArt; }
    // Clears the own image and draws the current art into it at (10, 7), colour 0 transparent.
    void RenderFace();

    ChangeListener* listener = nullptr;
    int32_t eventCode = 0;
    uint8_t pressed = 0;
    uint8_t hover = 0;
    int32_t pressedArt = 0;
    int32_t hoverArt = 0;
    int32_t normalArt = 0;
};
