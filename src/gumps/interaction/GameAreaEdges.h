// The frame around the game area: four pieces (top, bottom, left, right) in game-area
// coordinates, tiled from gump art 2700 (top and bottom) and 2701 (sides). Dragging any piece
// moves the whole game area on the screen, never past the screen's edges. The pieces live as long
// as the gump tree and are laid out again when the game area changes size. Main thread only.
#pragma once

#include "ui/Gump.h"

#include <cstdint>

inline constexpr int32_t kEdgeTopArt = 2700;
inline constexpr int32_t kEdgeSideArt = 2701;

class GameAreaEdgeGump : public Gump {
public:
    explicit GameAreaEdgeGump(int32_t side);
    ~GameAreaEdgeGump() override;

    void Draw(const ScreenRect& clip) override;
    bool HitTest(int32_t x, int32_t y) override;
    void OnLeftButtonDown(int32_t x, int32_t y) override;
    void OnLeftButtonUp(int32_t x, int32_t y) override;
    void OnRightButtonDown(int32_t x, int32_t y) override;
    void OnRightButtonUp(int32_t x, int32_t y) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    bool IsInGameArea() override { return true; }
    bool HasTransparency() override { return false; }
    bool IsClosable() override { return false; }
    static constexpr GumpKind kKind = GumpKind::GameAreaEdge;
    GumpKind Kind() const override { return kKind; }
    bool IsPersistent() const override { return true; }

    // Size, place and image for the current game-area size.
    void Layout();

    int32_t side = 0; // 0 top, 1 bottom, 2 left, 3 right
    int32_t dragging = 0;
    int32_t pressX = 0, pressY = 0; // relative to the game area's corner

private:
    // The press point as the game area's corner sees it.
    void StorePress(int32_t x, int32_t y);
};

// The four pieces, created once with the world view and attached at the front.
void CreateGameAreaEdges();
// The piece of a side, or null.
// tests only: lets a test read what the program keeps.
GameAreaEdgeGump* GetGameAreaEdge(int32_t side);
