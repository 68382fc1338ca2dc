// The small translucent health bar that floats under a mobile in the game area and follows it:
// kind 1 the target's bar (the player targeted the mobile), kind 2 the combatant's (the server's
// attacker packet). At most one bar of each kind exists. The bar keeps a status bar slot so that
// the server goes on sending the mobile's status while it is up. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <vector>

class Mobile;

class TargetGump : public Gump {
public:
    // The caller attaches the bar.
    explicit TargetGump(Mobile* mobile);
    ~TargetGump() override;

    static constexpr GumpKind kKind = GumpKind::Target;
    GumpKind Kind() const override { return kKind; }

    void Redraw();
    // Moves the top-left corner to a screen point limited to the game area.
    void PlaceAt(int32_t x, int32_t y);

    void Draw(const ScreenRect& clip) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnLeftButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonDown(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void OnRightButtonUp(int32_t x, int32_t y) override { ReleaseCaptureOnUp(x, y); }
    void Update() override;

    int32_t kind = 0;
    int32_t maxHits = 1;
    int32_t hits = 1;
    uint32_t mobileSerial = 0;
    Mobile* mobile = nullptr;

private:
    // What the picture was last drawn with.
    struct DrawnBar {
        bool known = false;
        int32_t barHue = 0;
        int32_t fillHue = 0;
        int32_t fillRight = 0;
        bool is565 = false;
        const uint16_t* block = nullptr;
        bool operator==(const DrawnBar&) const = default;
    };
    DrawnBar m_drawn;
};

// The live bars in creation order.
const std::vector<TargetGump*>& TargetGumpList();
// The first bar of the serial, or null.
TargetGump* FindTargetGump(uint32_t serial);
