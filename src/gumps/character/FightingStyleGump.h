// The fighting-style window: two mode buttons acting as a pair of radio buttons and, in mode 1,
// two sliders (0 to 100) with step arrows. The store buttons write the fighting-style values that
// every war-mode request carries and send them at once (0x72 with the player's war flag); the
// received 0x72 changes the values but not an open window. One window at most, made by the
// desktop restore. Main thread only.
#pragma once

#include "ui/Gump.h"
#include "ui/WindowPress.h"

#include <cstdint>

class ButtonGump;
class ThumbGump;

class FightingStyleGump : public Gump {
public:
    // Builds the images and children from the current values; the caller attaches it.
    FightingStyleGump(int32_t x, int32_t y);
    ~FightingStyleGump() override;

    static constexpr GumpKind kKind = GumpKind::FightingStyle;
    GumpKind Kind() const override { return kKind; }

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseTick() override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnChildChanged(Gump* child) override;
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return true; }

    // A thumb's value: its distance from the start of its travel in hundredths of the travel.
    static int32_t SliderValue(const ThumbGump* slider);
    void Apply();
    void SelectSecondMode();
    static void StepDown(ThumbGump* slider);
    static void StepUp(ThumbGump* slider);

    ThumbGump* m_upper = nullptr;
    ThumbGump* m_lower = nullptr;
    ButtonGump* m_modeOne = nullptr;
    ButtonGump* m_modeZero = nullptr;
    WindowPress m_press;
};

// tests only: lets a test read what the program keeps.
FightingStyleGump* GetFightingStyleGump();
