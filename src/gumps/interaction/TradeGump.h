// The secure trade window between the player and another player: two panes (the player's offer
// and the partner's), an accept box for each side and both names. The server drives it with 0x6F
// (open, close, the accept states); the player's box only asks (0x6F action 2) and shows what the
// server last confirmed; a right click asks to cancel (action 1). Until the container windows can
// be children here, each pane shows the trade container's art (82) only. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <span>
#include <string>

class Mobile;
class ToggleControlGump;

class TradeGump : public Gump {
public:
    TradeGump(Mobile* partner, uint32_t ownContainer, uint32_t partnerContainer, std::string partnerName);
    ~TradeGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override { BeginDrag(m_dragging, x, y); }
    void OnLeftButtonUp(int32_t, int32_t) override { EndDrag(m_dragging); }
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseOver(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override { DragMove(m_dragging, x, y); }
    void OnChildChanged(Gump* child) override;
    static constexpr GumpKind kKind = GumpKind::Trade;
    GumpKind Kind() const override { return kKind; }
    bool ClosesForHouseDesign() const override { return true; }

    // The server's accept states.
    void SetAccepted(bool own, bool partner);
    bool HoldsContainer(uint32_t serial) const { return serial != 0 && (serial == ownContainer || serial == partnerContainer); }

    uint32_t ownContainer = 0, partnerContainer = 0;
    std::string partnerName;
    Gump* ownPane = nullptr;
    Gump* partnerPane = nullptr;
    ToggleControlGump* ownBox = nullptr;
    ToggleControlGump* partnerBox = nullptr;

private:
    int32_t m_dragging = 0;
};

// The open trade window of a trade container, or null.
TradeGump* FindTradeOf(uint32_t container);
// 0x6F: 0 opens (refused at once for an ignored partner), 1 closes, 2 updates the accept boxes.
void HandleSecureTrade(std::span<const uint8_t> packet);
