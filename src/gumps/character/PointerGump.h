// The quest arrow: a small top-level gump at the projected screen point of a map tile the server
// points at, kept inside the game area, showing one of eight direction arts from the player toward
// the tile and flashing in a warning hue on every eleventh update. Clicks are reported to the
// server (0xBF 7); the arrow itself stays. There is one arrow at most, made on the first quest
// arrow packet and afterwards only moved, shown and hidden. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

class PointerGump : public Gump {
public:
    PointerGump(int32_t targetX, int32_t targetY, int32_t kind);
    ~PointerGump() override;

    static constexpr GumpKind kKind = GumpKind::Pointer;
    GumpKind Kind() const override { return kKind; }
    bool IsPersistent() const override { return true; }

    // Every frame, shown or not: position, direction art and the warning flash.
    void Update() override;
    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    bool HasTransparency() override { return true; }
    bool IsClosable() override { return false; }

    int32_t BaseArt() const;
    uint16_t Pixel(int32_t x, int32_t y) const;

    int32_t m_targetX = 0, m_targetY = 0;
    int32_t m_kind = 0;
    int32_t m_updateCounter = 0;
    // The direction art the last update drew (tests).
    int32_t m_shownArt = 0;
};

// The one arrow, or null.
// tests only: lets a test read what the program keeps.
PointerGump* GetPointerGump();
// The direction art for an angle of 0-255 (eight sectors of 32) from a base art.
int32_t PointerArtForAngle(int32_t base, int32_t angle256);
