// A sign or plaque: a gump-art background with an 8-bit text laid into the background's layout
// rectangle, opened by 0x8B. One sign per object: a second 0x8B for an object whose sign is open
// changes nothing. It drags by any drawn pixel and closes on a right click. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int32_t kSignFont = 1;
inline constexpr int32_t kSignHue = 902;

class SignGump : public Gump {
public:
    SignGump(int32_t x, int32_t y, int32_t backgroundArt, std::string_view text, WorldObject* owner);

    void Draw(const ScreenRect& clip) override { DrawImageOnly(clip); }
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override { BeginDrag(m_dragging, x, y); }
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(m_dragging); }
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override { DragMove(m_dragging, x, y); }
    static constexpr GumpKind kKind = GumpKind::Sign;
    GumpKind Kind() const override { return kKind; }

private:
    int32_t m_dragging = 0;
};

// 0x8B: u32 serial, u16 background art, u16 length + unused text, u16 length + text.
void HandleSignPacket(std::span<const uint8_t> packet);
